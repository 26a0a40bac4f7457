#pragma once
// Colour grades of the listed values and how a grade colours a grid cell.

#include "views/DisplayState.h"

namespace views {

// Rebuilds CellGrade over the listed rows and columns: 1 for a value equal to its column's
// maximum (which starts at 0, so a column of negative values has none), 2 at or above the
// column average, 3 below it.
void CalculateFragTotColor(ViewContext& context);

// Makes (row, col) the grid's current cell and colours its text by the grade: 1 red, 2 black;
// any other grade leaves the colour as it is.
void SetCellFormat(GridModel& grid, Index row, Index col, std::int32_t grade);

// True when some listed row was in a team in the map replayed last.
bool TeamsPresent(const ViewContext& context);

} // namespace views
