#pragma once
// The Regular view: the kill matrix of the listed rows, then one line per listed category.

#include "views/DisplayState.h"

namespace views {

// Draws the view into the main grid. Column k + 1 and row r + 1 stand for list entries k and r;
// the cell tells how often the column's player killed the row's player, red when more often
// than the reverse. With no player or no listed row the grid is hidden.
void DisplayFragDisplay(ViewContext& context);

} // namespace views
