#pragma once
// The HighScores view: one block per holder, the holder's name on a row of its own, then one
// row per category the holder leads with the value beside it.

#include "store/KVOptions.h"
#include "views/DisplayState.h"

namespace views {

// Rebuilds the main grid from the high-score table of the results. With no player or no listed
// row the grid is hidden and nothing else changes. Hides both player lists. The grid's width is
// the column width option x 1.5 x 3 + 400 twips.
void DisplayHighScores(ViewContext& context, const store::KVOptions& options);

} // namespace views
