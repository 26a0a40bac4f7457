#pragma once
// Where the parts of a drawn chart go, worked out from the chart's size and the measures of its
// texts before the chart is laid out: the legend (beside the plot or under it, in as many columns
// as it needs, its names shortened only when no size of the font lets them fit, and then so that no
// two read alike), the footer broken to the chart's width and cut to its share of the height, the
// room the header and the axes take, and the labels of both axes: as many as stand whole on the
// plot's width and height and read apart, the value axis' ends rounded to them, the axis titles
// shown where they fit whole. The window layer measures the texts in the font it draws them with (TextMeasure),
// hands the chart library the margins, the axes' ends and label counts, and paints the legend and
// the footer as laid out here; the map numbers are laid out on the drawn plot by LayOutMapGrid
// (MapGridLayout.h) with the same measure.

#include "stats/graph/ChartModel.h"
#include "stats/graph/MapGridLayout.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stats::graph {

// The widths and heights of texts in the chart's text font at a scale of its size (1: the font
// itself), in pixels.
class TextMeasure
{
public:
    virtual ~TextMeasure() = default;
    virtual double Width(std::string_view text, double scale) const = 0;
    virtual double LineHeight(double scale) const = 0;
    // A width function at one scale, for the routines that take one.
    std::function<double(std::string_view)> WidthAt(double scale) const
    {
        return [this, scale](std::string_view text) { return Width(text, scale); };
    }
};

// The scale of the header's font to the chart's text font.
inline constexpr double HeaderScale = 1.2;
// The smallest scale the legend's font shrinks to before its names are shortened.
inline constexpr double SmallestLegendScale = 0.7;
// The blank around the chart's parts, between the legend and the plot and between the legend's
// columns, and between a marker and its name (pixels).
inline constexpr double ChartEdge = 6.0;
inline constexpr double LegendGap = 8.0;
inline constexpr double MarkerGap = 4.0;
// The blank the chart library keeps around an axis label, on each side.
inline constexpr double AxisLabelPadding = 5.0;
// The chart library's box around a label or an axis title is this much wider and higher than its
// text.
inline constexpr double TextBoxMargin = 1.0;
// The most of the chart's room (beside the header, the legend and the footer) the chart library
// lets an axis take across: a wider left axis or a higher bottom one is squeezed and its texts cut.
inline constexpr double AxisRoomShare = 0.4;
// The most labels the value axis shows, however high the chart.
inline constexpr int MostLeftLabels = 6;
// The 3D view's depth: the back wall stands this share of the front plane's smaller side away at
// 100 percent, and at DefaultDepthPercent where the model sets none.
inline constexpr double DepthScale = 0.5;
inline constexpr int DefaultDepthPercent = 15;
// The least of the chart's width the plot keeps beside a legend; a small chart (narrower than
// SmallChartWidth, a quarter of the graphs window) lends its legend more.
inline constexpr double PlotWidthShare = 0.5;
inline constexpr double SmallPlotWidthShare = 0.35;
inline constexpr double SmallChartWidth = 480.0;
// The least of the chart's height the plot keeps over a legend under it.
inline constexpr double PlotHeightShare = 0.5;

// A rectangle in pixels, its top left corner first.
struct Box
{
    double Left = 0.0;
    double Top = 0.0;
    double Width = 0.0;
    double Height = 0.0;
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
};

struct LegendSlot
{
    Box Marker;
    Box Label;
    std::string Text;   // the series' title, shortened around an ellipsis when its column is too narrow
    std::size_t Series; // its place in the model's series
};

struct LegendLayout
{
    double Scale = 1.0; // of the chart's text font
    int Rows = 0;
    int Columns = 0;
    bool Below = false;     // under the plot rather than beside it
    bool Shortened = false; // some names did not fit whole
    Box Area;
    std::vector<LegendSlot> Entries; // filling a column from the top, then the next one
};

struct FooterLayout
{
    std::vector<std::string> Lines; // each centred on the area (the plot's side of a legend beside it)
    Box Area;
    double LineHeight = 0.0;
};

// The value axis' span before the layout rounds it: the ends of the shown points, or those the
// model fixes (or a click on the axis caps). A fixed end stays where it is; a free one moves out to
// a round number.
struct ValueSpan
{
    double Low = 0.0;
    double High = 1.0;
    bool LowFixed = false;
    bool HighFixed = false;
    bool Whole = false; // every value a whole number (counts): no step below 1
};

// The value axis' labels: Count of them evenly from Minimum (the lowest) to Maximum, each written
// with Decimals places.
struct ValueTicks
{
    double Minimum = 0.0;
    double Maximum = 1.0;
    int Count = 2;
    int Decimals = 0;
    std::vector<std::string> Labels; // from the bottom up
};

// What the layout needs of the axes beside the model: the value axis' span and the span of the
// bottom axis.
struct AxisTexts
{
    ValueSpan Left;
    double MinX = 0.0;
    double MaxX = 1.0;
    bool Categories = false; // the bottom axis names groups (bars): one label each, never thinned
};

struct ChartLayout
{
    Box Chart;
    double HeaderHeight = 0.0;
    // The margins the chart library leaves around its title, axes and plot: the legend's and the
    // footer's room included.
    double MarginLeft = 0.0;
    double MarginTop = 0.0;
    double MarginRight = 0.0;
    double MarginBottom = 0.0;
    // Where the plot will be once the axes have taken their room (the box, in 3D).
    Box Plot;
    LegendLayout Legend;
    FooterLayout Footer;
    // The labels of the bottom axis as they will stand, each at the value it reads, no two alike,
    // each written with BottomDecimals places (none unless the axis' ends would read alike). They
    // stand every BottomTickInterval from BottomTickAnchor (a whole step of 1, 2 or 5 times a power
    // of ten); where no such step leaves two labels room, at the axis' two ends
    // (BottomTickInterval 0). Their count is the axis' tick count (0: the axis keeps its own, for
    // groups of bars).
    int BottomTickCount = 0;
    int BottomDecimals = 0;
    double BottomTickInterval = 0.0;
    double BottomTickAnchor = 0.0;
    std::vector<PlacedText> BottomLabels;
    // The value axis: its ends and as many labels as stand whole one above the other (its ends at
    // least). A chart too small even for those shows none rather than cut them.
    ValueTicks LeftTicks;
    bool LeftLabelsShown = true;
    // An axis title shows only where it fits whole: the value axis' along the plot's height (in a
    // font down to SmallestLegendScale of the text font's size), the bottom axis' with its labels
    // under the plot.
    bool LeftTitleShown = true;
    double LeftTitleScale = 1.0;
    bool BottomTitleShown = true;
    bool BottomLabelsShown = true;
};

// The layout of a drawable model in a chart of width x height pixels. An undrawable model is laid
// out as an empty chart.
ChartLayout LayOutChart(const ChartModel& model, double width, double height, const AxisTexts& axes,
                        const TextMeasure& measure);

// text shortened to at most width at scale: its start and an ellipsis ("…"), or the whole of it
// when it fits; empty when not even the ellipsis fits.
std::string ShortenedText(const std::string& text, double width, double scale, const TextMeasure& measure);

// Each of texts shortened to at most width at scale, so that no two read alike where their texts
// differ: a text that fits stays whole, one that does not keeps its start before the ellipsis, and
// where such starts meet, each keeps the end that tells it from the others after the ellipsis
// ("NyxO…Rune", "NyxO…une2").
std::vector<std::string> ShortenedApart(const std::vector<std::string>& texts, double width, double scale,
                                        const TextMeasure& measure);

// The span of a model's value axis: its shown points' ends (bars from 0), or the ends the model
// fixes, widened by 1 where they meet; whole when every shown value and end is a whole number.
ValueSpan ValueSpanOf(const ChartModel& model);

// The value axis' labels for span, at most most of them (2 at least): a free end is moved out to a
// multiple of a round step (1, 2 or 5 times a power of ten, 1 at least for whole numbers), as many
// labels as the step gives; with both ends fixed, evenly between them.
ValueTicks RoundTicks(const ValueSpan& span, int most);

// How far the 3D view's back wall stands from the front plane (right and up) in a plot box of that
// size, at percent depth (0: DefaultDepthPercent).
double FrontPlaneDepth(double boxWidth, double boxHeight, int percent);

// The bottom axis' label of value x, as the chart writes it with that many decimal places.
std::string BottomLabelText(double x, int decimals = 0);

// The fewest decimal places (up to MostBottomDecimals) at which the bottom axis' ends are written
// as they are and read apart: none for whole numbers.
inline constexpr int MostBottomDecimals = 6;
int BottomDecimals(double minX, double maxX);

// The values at which a bottom axis from minX to maxX labels every interval from anchor: from the
// first step at or after minX up to maxX, reckoned step by step as the chart library reckons them,
// so that both find the same labels.
std::vector<double> BottomTickValues(double minX, double maxX, double interval, double anchor);

} // namespace stats::graph
