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

#include <span>

namespace stats {

// Empties the map series (rows 0 .. RowTop) and the killer-target weapon tables before a
// recalculation in the Single Player view.
void ReDimSinglePlayerData(const store::Collection& collection, StatisticsResults& results);

// After a map replayed in the Single Player view: derives the map's computed columns, then
// appends the map to the series of every player who took part in it.
void AddMapToSinglePlayerMaps(CalculationContext& context, Index mapIndex);

// The appending step alone, on derived columns: each active player row (clan rows never) whose
// value of the sort category in this map is a result (not the untouched start value: 1500 for
// Skill, 0 for any other category) gets an entry. Costs the rows active in the map.
void AppendMapToSinglePlayerSeries(const store::Collection& collection, StatisticsResults& results, Index mapIndex);

// Builds every debrief table for the row displayList[position] of the current table.
// displayList and displayColumns are the rows and category columns of the current table, as
// CalculateHighScores takes them; the high-score table is rebuilt on the way. Overwrites
// WeaponStats kind 3 of the row for its listed weapons with their whole-number efficiency.
// A position outside the list leaves every debrief table empty.
void CalculateSinglePlayer(Index position, const store::Collection& collection, StatisticsResults& results,
                           std::span<const Index> displayList, std::span<const Id> displayColumns);

} // namespace stats
