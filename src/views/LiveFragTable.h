#pragma once
// The live table of a real-time run: per player of the run's game, kills, deaths, suicides,
// frags, efficiency and the total of the other scores, counted from the rows of the open map as
// they come and recounted from the stored maps of the game after each map line. It is the real-
// time window's own count, apart from the statistics engine's results.

#include "logimport/ImportState.h"
#include "shared/Sort.h"
#include "store/Collection.h"
#include "views/GridModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace views {

// Columns of a LiveFragTable row (column 0 holds nothing).
namespace LiveColumn {
constexpr std::size_t Kills = 1;
constexpr std::size_t Deaths = 2;
constexpr std::size_t Suicides = 3;
constexpr std::size_t Frags = 4;      // kills - suicides
constexpr std::size_t Efficiency = 5; // whole percent
constexpr std::size_t TotalScore = 6; // the scores of every category but kill and suicide
} // namespace LiveColumn

// The table shows at most this many players, then the totals.
inline constexpr Index MaxLivePlayerRows = 32;

enum class LiveDisplayMode { Nothing = -1, Table = 0, Graph = 1 };

// A point of the live graph: the game's elapsed time and a player's frags or total score.
struct LiveGraphPoint
{
    std::int64_t Seconds = 0;
    std::int64_t Value = 0;
};

// A line of the live graph; the line of PlayerID p is series p - 1, titled with the name.
struct LiveGraphSeries
{
    std::string Title;
    std::vector<LiveGraphPoint> Points;
};

struct LiveFragTableState
{
    using Row = std::array<std::int64_t, 7>;
    // By PlayerID; row 0 holds the totals of the players.
    std::vector<Row> LiveFragTable;
    // Rows of the open map already counted, and the restart count of the line handler they
    // belong to.
    Index CountedTempRows = 0;
    std::uint64_t CountedRestarts = 0;
    std::int64_t CurMapTime = 0;   // seconds: the newest row of the open map
    std::int64_t GameTimeBase = 0; // seconds: the stored maps of the game, each to its last frag
    // The rows chosen for the table: key (frags or total score) and PlayerID in carried.
    shared::SortTable ShownPlayers;
    Index LastShownRow = -1;
    bool SortByFrags = true;
    LiveDisplayMode DisplayMode = LiveDisplayMode::Nothing;
    GridModel FragTable;
    std::vector<LiveGraphSeries> Series;
    // Counts the times every series was removed, so that a chart knows to draw afresh.
    std::uint64_t SeriesRemovals = 0;
};

// What a new run resets: the counts, the game's time and the counted rows.
void ResetLiveTableForRun(LiveFragTableState& live);

// Counts the rows of the open map added since the last count. After a map line (RealTimeNewMap,
// which it clears), and whenever the line handler began the rows again from row 0 (a map, game
// start or game end line), the whole table is counted again from the stored maps of the run's game
// (state.ImportGameID) first and then the open map from row 0: every frag of the stored maps and
// of the open map is in the table after each count.
void UpDateFragTableCalc(LiveFragTableState& live, logimport::ImportState& state, const store::Collection& collection);
void CalcAllMapsOfGame(LiveFragTableState& live, const store::Collection& collection, shared::Id gameId);
// Frags and efficiency of every player, and the totals row.
void CalcTableTotals(LiveFragTableState& live, const store::Collection& collection);
// Frags per hour of the whole game so far; nullopt before any game time.
std::optional<std::int64_t> FragsPerHour(const LiveFragTableState& live);
// Chooses and orders the players to show (those with any count), at most MaxLivePlayerRows.
void FindPlayersToDisplay(LiveFragTableState& live, const store::Collection& collection);
// Writes FragTable: the header, the chosen players in order with their places, the totals.
void UpdateFragTableDisplay(LiveFragTableState& live, const store::Collection& collection,
                            const TextWidthFunction& textWidth = ApproximateTextWidth);

// The live graph: every line removed; the points of the current moment added (a player's value
// below 2 gives no point); the drawing step of a recount over the stored maps of the game, about
// a hundredth of their summed length in seconds, at least 1.
void RemoveAllSeries(LiveFragTableState& live);
void UpdataGraphDisplay(LiveFragTableState& live, const store::Collection& collection);
std::int64_t CalcIntervalForGraphUpdate(const store::Collection& collection, shared::Id gameId);

// A refresh in the chosen display mode. Returns the frags per hour to show, nullopt when the
// shown text stays. With nothing shown, nothing is counted until a mode is chosen.
std::optional<std::string> LiveDisplayData(LiveFragTableState& live, logimport::ImportState& state,
                                           const store::Collection& collection,
                                           const TextWidthFunction& textWidth = ApproximateTextWidth);

} // namespace views
