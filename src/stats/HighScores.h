#pragma once
// The high-score table: for every displayed category and every weapon, the displayed rows
// that hold the best value, one entry per holder, sorted by holder name.

#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <span>
#include <string>

namespace stats {

// Rebuilds results.HighScores from the rows of the current table (displayList, in display
// order, as FindPlayersToDisplay leaves it) and the displayed category columns
// (displayColumns, in column order, the sort column first).
// Categories: "Maps Played" never has an entry, nor a category whose best displayed value is
// not above 0; ties give one entry per holder. Then the net frags, the deaths and the
// suicides of every weapon (the weapon filter does not apply). The entries are sorted by
// name, descending by character code and stable, so one holder's entries keep their order.
void CalculateHighScores(const store::Collection& collection, StatisticsResults& results,
                         std::span<const Index> displayList, std::span<const Id> displayColumns);

// The name a row of the result tables is listed under: the player's name, or for a clan row
// (clans listed as players) the clan's name.
std::string RowName(const store::Collection& collection, Index row);

} // namespace stats
