#pragma once
// Sums of the statistics of groups of rows: clans (Clan / Team Scores view) and the blue and
// red teams of one map (CTF Team Scores view), and the record of two-clan match results.

#include "shared/SelectionState.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <span>

namespace stats {

// Field 4 of a ClanMatches row: the first listed clan's value in the sort category is
// higher, lower, or equal to the second's.
namespace ClanMatchResult {
constexpr std::int32_t FirstHigher = 0;
constexpr std::int32_t FirstLower = 1;
constexpr std::int32_t Equal = 5;
} // namespace ClanMatchResult

// Rebuilds the ClanScoreTable part of results from the rows of the current table
// (displayList, in display order, as FindPlayersToDisplay leaves it).
// Clan / Team Scores view: the displayed players grouped by clan, the groups in the order of
// their first member. CTF Team Scores view, with one map selected and a team on some displayed
// row: every player with a team in the last replayed map, displayed or not, in the blue
// (group 0) or the red group (group 1); ClanNames at ClanCount + 1 and + 2 become "Blue" and
// "Red". Any other case: no group.
// Sums are whole numbers, rounded (halves to even) after each addition; Efficiency is that of
// the summed Frags and Deaths, Skill the members' average, Total the sum of Mod Total and Frags.
void CalculateClanScores(store::Collection& collection, StatisticsResults& results,
                         const shared::SelectionState& selection, std::span<const Index> displayList);

// With exactly two rows listed (clans listed as players) and more than one clan in the
// collection, adds one row to ClanMatches: the two ClanIDs and which of them leads in the
// sort category (SortByTypeOfScore).
void CalcWinLooseClan(const store::Collection& collection, StatisticsResults& results,
                      std::span<const Index> displayList);

} // namespace stats
