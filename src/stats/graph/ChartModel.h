#pragma once
// What one chart shows after a graph run: everything a renderer needs, in the chart's own data
// units (X in frags of the run, Y in the values of the chosen category). A renderer places the
// pixels; nothing here depends on a drawing library.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stats::graph {

// The message shown in place of a chart that cannot be drawn.
inline constexpr const char* DisplayNotPossibleText =
    "Display not possible because either too few or too many players.";

struct Rgb
{
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class SeriesKind { Line, Bar };
enum class PenStyle { Solid, Dashed, Dotted };
// What a series shows: the run's own values or a function of another series' points.
enum class DerivedKind { None, Trend, Curve, MovingAverage };

struct ChartPoint
{
    double X = 0.0;
    double Y = 0.0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct ChartSeries
{
    std::string Title; // the legend text
    SeriesKind Kind = SeriesKind::Line;
    Rgb Colour;
    int PenWidth = 2; // 0: the thinnest line the renderer draws
    PenStyle Pen = PenStyle::Solid;
    bool Visible = true; // a hidden series keeps its place (and its number) among the series
    DerivedKind Derived = DerivedKind::None;
    int Source = -1; // a derived series: the chart series it is computed from
    std::vector<ChartPoint> Points;
    // Bars: the group name of each point (the same count as Points); lines carry none.
    std::vector<std::string> Labels;
};

struct ChartAxis
{
    std::string Title;
    bool TitleTurned = false; // turned by 90 degrees, reading upwards
    bool AutomaticMinimum = true;
    double Minimum = 0.0; // when AutomaticMinimum is off
    bool AutomaticMaximum = true;
    double Maximum = 0.0; // when AutomaticMaximum is off
    bool GridVisible = true;
};

// A number written between two map starts: at the middle of FromX and ToX (the right edge of the
// plot area when ToX is empty), 5 pixels to the left, at the top of the plot area.
struct MapGridNumber
{
    std::string Text;
    double FromX = 0.0;
    std::optional<double> ToX;
};

// Painted over the plot area after the chart: a vertical line from the bottom to the top of the plot
// area at each X of LineX (black, width 1, in the style of the value axis' grid), and the numbers.
struct MapGridOverlay
{
    bool Visible = false;
    std::vector<double> LineX;
    std::vector<MapGridNumber> Numbers;
};

struct ChartModel
{
    // False: the chart is hidden and Message is shown in its place; nothing else applies.
    bool Drawable = false;
    std::string Message;

    std::vector<std::string> Header; // one line per entry
    bool FooterVisible = false;
    std::vector<std::string> Footer; // one line per entry, broken to the chart's width when made
    // The list the footer names (maps, weapons): the first line's own text and the entries after
    // it, broken again for the chart's size whenever it is laid out. None: Footer stands as it is
    // (a footer edited by hand).
    std::string FooterLead;
    std::vector<std::string> FooterEntries;
    bool LegendVisible = true;
    // Behind the chart where no wallpaper is shown.
    Rgb BackgroundColour{255, 255, 255};
    bool ThreeD = false;
    int ThreeDPercent = 0; // depth of the 3D view in percent of the chart; 0: the renderer's own
    ChartAxis LeftAxis;
    ChartAxis BottomAxis;
    // In creation order: a derived series comes after its source.
    std::vector<ChartSeries> Series;
    MapGridOverlay MapGrid;
    // What the weapon chooser shows after a line chart (its chosen weapon, or "All Weapons").
    std::string WeaponChooserText;
};

} // namespace stats::graph
