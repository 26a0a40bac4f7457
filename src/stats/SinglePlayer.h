#pragma once
// The debrief of one player: his weapons and their shares, his opponents and how the duels
// went, who killed him most, the high scores he holds, and how he did on each map of the selection.
//
// A recalculation in the Single Player view replays every map into cleared result tables;
// after each map the players' results in it are appended to their map series. A second,
// accumulated replay then leaves the totals, from which CalculateSinglePlayer builds the
// debrief tables of one row.

#include "stats/CalculationContext.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace stats {

// Empties the map series (rows 0 .. RowTop) and the killer-target weapon tables before a
// recalculation in the Single Player view.
void ReDimSinglePlayerData(const store::Collection& collection, StatisticsResults& results);

// After a map replayed in the Single Player view: derives the map's computed columns (not which
// columns have data: the accumulated pass settles that), then
// appends the map to the series of every player who took part in it.
void AddMapToSinglePlayerMaps(CalculationContext& context, Index mapIndex);

// The appending step alone, on derived columns: each active player row (clan rows never) whose
// value of the sort category in this map is a result (not the untouched start value: 1500 for
// Skill, 0 for any other category) gets an entry. Costs the rows active in the map.
void AppendMapToSinglePlayerSeries(const store::Collection& collection, StatisticsResults& results, Index mapIndex);

// What the debriefs of all rows of one table share, computed once for all of them: the
// high-score table, the totals the shares are taken of, and who met whom.
struct DebriefCommon
{
    // The lines "category [value]" of the high scores, by holder name, in high-score order.
    std::unordered_map<std::string, std::vector<std::string>> HighScoreLines;
    // The score of all active players together, rounded after each addition.
    double AllPlayersScore = 0;
    // Per weapon id, the net frags of the active players.
    std::vector<std::int64_t> WeaponNet;
    // The list position of each row (the rows of a list are distinct); -1 for a row not listed.
    std::vector<Index> PositionOf;
    // Per row, the list positions of the rows it shares a pair count with (either way), ascending.
    std::vector<std::vector<Index>> Partners;
};

// Rebuilds the high-score table of the list (as CalculateHighScores) and gathers the rest of
// what CalculateSinglePlayer needs for any row of it. Stays valid until the results change.
DebriefCommon PrepareDebriefs(const store::Collection& collection, StatisticsResults& results,
                              std::span<const Index> displayList, std::span<const Id> displayColumns);

// As PrepareDebriefs, with the partners of the row displayList[position] alone: enough for that
// row's debrief, at a cost of the list rather than of every pair of the table.
DebriefCommon PrepareOneDebrief(Index position, const store::Collection& collection, StatisticsResults& results,
                                std::span<const Index> displayList, std::span<const Id> displayColumns);

// CalculateSinglePlayer for one row of a list whose shared part was prepared once: the debriefs
// of a whole list cost in proportion to the list, not to its square.
void CalculateSinglePlayer(Index position, const store::Collection& collection, StatisticsResults& results,
                           std::span<const Index> displayList, const DebriefCommon& common);

// Builds every debrief table for the row displayList[position] of the current table.
// displayList and displayColumns are the rows and category columns of the current table, as
// CalculateHighScores takes them; the high-score table is rebuilt on the way. Overwrites
// WeaponStats kind 3 of the row for its listed weapons with their whole-number efficiency.
// A position outside the list leaves every debrief table empty. Prepares for this row alone: a list
// of debriefs prepares once (PrepareDebriefs) and takes the overload above.
void CalculateSinglePlayer(Index position, const store::Collection& collection, StatisticsResults& results,
                           std::span<const Index> displayList, std::span<const Id> displayColumns);

} // namespace stats
