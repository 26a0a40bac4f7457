#pragma once
// Where the map grid of a drawn chart stands in pixels: a line at every map start, and the map
// numbers above the plot. A chart of many maps has no room for every number: only every k-th map
// is numbered then, so the numbers stay readable; and where map starts stand closer than two
// pixels, only the numbered maps keep their lines, so the lines shade the plot lightly.

#include "stats/graph/ChartModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stats::graph {

// The plot area of a drawn chart in pixels, and the X values at its left and right edges.
struct PlotFrame
{
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
    double MinX = 0.0;
    double MaxX = 0.0;
};

// A text placed on the chart: its box in pixels, the top left corner first.
struct PlacedText
{
    std::string Text;
    double Left = 0.0;
    double Top = 0.0;
    double Width = 0.0;
    double Height = 0.0;
    double Right() const { return Left + Width; }
};

struct MapGridLayout
{
    std::vector<double> LineX; // pixels, one per line drawn, in order and MinMapLinesApart apart at least
    std::vector<PlacedText> Numbers;
    // Every Step-th map is numbered (the numbers that are multiples of it); 1: every map.
    int Step = 1;
};

// The blank kept between two map numbers, in pixels.
inline constexpr double MapNumberGap = 4.0;
// The least distance between two lines drawn, in pixels.
inline constexpr double MinMapLinesApart = 2.0;

// The overlay of a chart laid out on its plot area. Each number stands 5 pixels left of the middle
// of its map's span, at the top of the plot, moved inside the plot where it would pass its edge. When the numbers would
// not fit side by side, Step is the smallest of 1, 2, 5, 10, 20, 50, ... that leaves an average map span room for the
// widest number; a number that still touches the one before it (a run of short maps) is left out. No two numbers laid
// out overlap. A line whose start stands under MinMapLinesApart from a neighbouring start is drawn only
// when its map is numbered, and never under that distance from the line before. Nothing is laid out for an overlay that
// is not visible or a plot without width or span.
MapGridLayout LayOutMapGrid(const MapGridOverlay& grid, const PlotFrame& plot,
                            const std::function<double(std::string_view)>& textWidth, double textHeight);

} // namespace stats::graph
