#pragma once
// Where the parts of a drawn chart go, worked out from the chart's size and the measures of its
// texts before the chart is laid out: the legend (beside the plot or under it, in as many columns
// as it needs, its names shortened only when no size of the font lets them fit), the footer broken
// to the chart's width and cut to its share of the height, the room the header and the axes take,
// and how many labels the bottom axis has room for. The window layer measures the texts in the
// font it draws them with (TextMeasure), hands the chart library the margins and the label count,
// and paints the legend and the footer as laid out here; the map numbers are laid out on the drawn
// plot by LayOutMapGrid (MapGridLayout.h) with the same measure.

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
    std::string Text;   // the series' title, shortened with an ellipsis when its column is too narrow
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

// What the chart library has made of the model before the layout: the value axis' labels and the
// span of the bottom axis.
struct AxisTexts
{
    std::vector<std::string> LeftLabels;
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
    // The labels of the bottom axis as they will stand, evenly from the left end to the right one;
    // their count is the axis' tick count (0: the axis keeps its own, for groups of bars).
    int BottomTickCount = 0;
    std::vector<PlacedText> BottomLabels;
};

// The layout of a drawable model in a chart of width x height pixels. An undrawable model is laid
// out as an empty chart.
ChartLayout LayOutChart(const ChartModel& model, double width, double height, const AxisTexts& axes,
                        const TextMeasure& measure);

// text shortened to at most width at scale: its start and an ellipsis ("…"), or the whole of it
// when it fits; empty when not even the ellipsis fits.
std::string ShortenedText(const std::string& text, double width, double scale, const TextMeasure& measure);

// The bottom axis' label of value x, as the chart writes it.
std::string BottomLabelText(double x);

} // namespace stats::graph
