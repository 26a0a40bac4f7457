#pragma once

namespace graphs {

// What the graphs window keeps while the program runs: a window closed and opened again starts
// with the "Add" entries as they were.
struct GraphsKept
{
    bool ShowTrend = false;
    bool ShowCurves = false;
    bool ShowMovingAverage = false;
    bool OriginalToBackground = false;
};

} // namespace graphs
