#pragma once
// Which rows and columns the table views list, in which order, and which weapons have data.

#include "views/DisplayState.h"

namespace views {

// Rebuilds DisplayList and DisplayCount: the visible rows with any Total, Kill, Deaths or
// Suicide that pass the frag limit and the category limits, ordered by the category
// SortByTypeOfScore (highest first while "&Ascending" is checked), cut to the top-rows limit.
// With clans listed as players the rows are the clans, whose rows get their names and are made
// visible first.
void FindPlayersToDisplay(ViewContext& context);
// The same over the candidate rows only (ascending): for a caller that knows every other row of
// the result tables holds nothing, so the work follows the rows in use, not all players.
void FindPlayersToDisplay(ViewContext& context, std::span<const Index> candidateRows);

// Rebuilds DisplayColumns, DisplayColumnCount and TypeHasData: the shown categories with data
// in the selection, in display order. "Skill" is listed whenever it is shown (never in Map
// Statistics, nor "Rel. Frags"), "Maps Played" only while no single map is selected.
void DataPresentInTypeOfScore(ViewContext& context);

// Runs DataPresentInTypeOfScore, then settles the sort category: SortTypeID when it has data
// (moved to the first column position; added there when it is not shown), else the first listed
// category. Checks the category's item of the sort menu.
void CheckSortCrit(ViewContext& context);

// Rebuilds ShownWeapons and ShownWeaponCount: the weapons some player killed, died or committed
// suicide with in the selection, ascending by id.
void FindWeaponsToDisplay(ViewContext& context);

} // namespace views
