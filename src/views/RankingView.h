#pragma once
// The Ranking view: one line per listed row in rank order with its values, the best of each
// column in red, and a totals line.

#include "views/DisplayState.h"

namespace views {

// Draws the view into the main grid from the current lists, grades and results. With no
// player, no listed row or no listed category the grid is hidden and nothing else changes.
void DisplayFragRanking(ViewContext& context);

// Rebuilds TableTotals: per listed category the sum over the listed rows, or their average for a
// category averaged in totals. Other entries are 0.
void CalcTableTotals(ViewContext& context);

// The text of a totals cell: Efficiency, Skill and Rel. Frags with two decimals, Time as
// "h:mm:ss" (or "0"), any other category as a whole number.
std::string TotalsCellText(Id typeId, float total);

} // namespace views
