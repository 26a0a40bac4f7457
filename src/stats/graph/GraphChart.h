#pragma once
// A graph run turned into the chart model that the graphs window and the site images draw: the line
// chart of the series with its legends, axes, map footer, map grid and derived series, or the
// weapons-and-players bar chart. Drawing reads only what the run left: it never replays frags, so
// the window can draw the last run again with other options.

#include "stats/graph/ChartModel.h"
#include "stats/graph/GraphRun.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stats::graph {

// The graphs window's drawing options.
struct ChartOptions
{
    bool ShowTrend = false;
    bool ShowCurves = false;
    bool ShowMovingAverage = false;
    bool OriginalToBackground = false; // the drawn series become thin dashed lines
    bool GraphMapGrid = true;          // a line at each map start
    bool GraphMapLegend = true;        // the map list in the footer
    bool ThreeD = false;               // "3D Line Chart"
    // The chart's width and the width of a text in the chart's footer font, in the same units; the
    // footer lines are broken to four fifths of the width. Without a measure a character counts 7.
    double ChartWidth = 800.0;
    std::function<double(std::string_view)> TextWidth;
    // The chart's height and the height of one footer line, in the same units: the footer keeps at
    // most FooterHeightShare of the height and says how many entries it left out. A height of 0
    // puts no limit on the footer.
    double ChartHeight = 0.0;
    double FooterLineHeight = 16.0;
};

// The footer's share of the chart's height at most, and the blank above and below its lines (in
// the units of the chart's height).
inline constexpr double FooterHeightShare = 0.2;
inline constexpr double FooterPadding = 4.0;

// The last footer line's note on the entries that did not fit: " ... and N more".
std::string MoreEntriesText(std::size_t count);

// How many footer lines fit in the chart's height (no limit when the height is 0).
std::size_t FooterLineLimit(const ChartOptions& options);

// The colour of the chart's n-th series (0 first) in creation order.
Rgb SeriesColour(std::size_t n);

// The footer's lines: the entries one after the other behind the text of the first line, a line
// broken before an entry that would make it wider than four fifths of the chart (so a first entry
// too wide for an empty first line leaves that line empty).
std::vector<std::string> BreakFooterLines(std::string firstLine, const std::vector<std::string>& entries,
                                          const ChartOptions& options);

// The footer's lines as BreakFooterLines gives them, cut to FooterLineLimit lines: the last line
// kept ends with MoreEntriesText of the entries left out (as many entries before it as fit). No
// lines at all when not even one fits.
std::vector<std::string> FitFooterLines(std::string firstLine, const std::vector<std::string>& entries,
                                        const ChartOptions& options);

// The series the line chart shows, in drawing order: those with a value (Skill: one that ever left
// 1500), visible players only in player runs, cut to the collection's MaxGraphPlayer highest last
// values.
std::vector<Index> ShownSeries(const store::Collection& collection, const GraphRun& run);

// The title of series n of a run: the clan ("No Clan" for 0), the CTF team, the weapon ("All Frags"
// for the share of all frags) or the player.
std::string SeriesTitle(const store::Collection& collection, const GraphRun& run, Index series);

// The line chart of a run (over time, single player, maps by map names). Not drawable, with
// DisplayNotPossibleText, when fewer than two series or fewer than two samples are left.
ChartModel DisplayNewChart(const store::Collection& collection, const GraphRun& run, const ChartOptions& options);

// The weapons-and-players chart: one bar series per player (the best MaxGraphPlayer by total), one
// group per weapon, "All Frags" first, at most 10 groups. Not drawable when no shown row has frags.
ChartModel DisplayPlayerWeaponChart(const store::Collection& collection, const GraphRun& run,
                                    const ChartOptions& options);

// The chart of the run's mode: the bars for weapons and players, else the line chart.
ChartModel DrawGraph(const store::Collection& collection, const GraphRun& run, const ChartOptions& options);

} // namespace stats::graph
