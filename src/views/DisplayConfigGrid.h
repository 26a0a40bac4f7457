#pragma once
// The display configuration's grid: one row per display position with the category shown there,
// whether it is shown as a column, how its totals row totals it and its limits.

#include "shared/Types.h"
#include "store/Collection.h"
#include "views/GridModel.h"

namespace views {

namespace DisplayConfigColumn {
constexpr Index Name = 0;
constexpr Index Visible = 1;
constexpr Index Total = 2;
constexpr Index Min = 3;
constexpr Index Max = 4;
} // namespace DisplayConfigColumn

// Fills the grid: the header ("Type Of Score", "Visible", "Total", "Min", "Max") and, for each
// display position p from 1 to LastTypeOfScoreID, the category TypeOrder(p): its name, "Yes" or
// "No", "Average" or "Sum", its minimum and maximum. The name column is 1.2 times its widest text
// (header included); the current cell stays where it was, within the grid, and is the selection.
void FillDisplayConfigGrid(GridModel& grid, const store::Collection& collection,
                           const TextWidthFunction& textWidth = ApproximateTextWidth);

// The category at a grid row; 0 for the header and rows outside the grid.
shared::Id DisplayConfigTypeOfRow(const store::Collection& collection, Index row);

} // namespace views
