#pragma once
// What the chart editor of the graphs window changes on one drawn chart: texts, legend, each
// series' look, the axes' ranges and grids, the 3D view and the background. The editor starts from
// a chart's model, the person edits these values, and OK gives the chart a model with them. Nothing
// of it is stored: the chart's next drawing starts from the run's own settings again.

#include "stats/graph/ChartModel.h"

#include <optional>
#include <string>
#include <vector>

namespace stats::graph {

inline constexpr int MaxPenWidth = 20;
inline constexpr int MaxThreeDPercent = 100;

struct SeriesSettings
{
    std::string Title;
    Rgb Colour;
    int PenWidth = 2; // 0 to MaxPenWidth; 0 is the thinnest line
    bool Visible = true;
};

struct AxisSettings
{
    // Both ends follow the points; otherwise the axis runs from Minimum to Maximum.
    bool Automatic = true;
    double Minimum = 0.0;
    double Maximum = 0.0;
    // False for an axis of named groups (the bars' weapons), whose ends cannot be set.
    bool RangeEditable = true;
    bool GridVisible = true;
};

struct ChartSettings
{
    std::string Header; // its lines separated by '\n'
    std::string Footer; // its lines separated by '\n'; empty: no footer
    bool LegendVisible = true;
    std::vector<SeriesSettings> Series; // the chart's series, in the chart's order
    AxisSettings LeftAxis;
    AxisSettings BottomAxis;
    bool ThreeD = false;
    int ThreeDPercent = 0; // 0 to MaxThreeDPercent; 0: the renderer's own depth
    Rgb BackgroundColour{255, 255, 255};
    // The axes as they were offered: a range taken back as it was keeps the axis' own ends.
    AxisSettings OfferedLeftAxis;
    AxisSettings OfferedBottomAxis;
};

// The ends an axis shows now, for an axis whose ends follow the points: the editor offers them as
// the fixed ends to start from.
struct AxisRange
{
    double Minimum = 0.0;
    double Maximum = 0.0;
};

// The settings a drawn chart has, with the ends its axes show now.
ChartSettings SettingsOf(const ChartModel& model, AxisRange shownLeft, AxisRange shownBottom);

// Why the settings cannot be applied (for the person to correct), or nothing when they can.
std::optional<std::string> SettingsProblem(const ChartSettings& settings);

// The chart's model with the settings applied. A footer whose text the person left as it was keeps
// its lines and visibility; an edited one is shown when it has text.
ChartModel WithSettings(ChartModel model, const ChartSettings& settings);

} // namespace stats::graph
