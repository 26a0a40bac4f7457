#pragma once
// The Player vs Player view: two listed rows side by side, per listed category with their
// difference, and their kills on each other. The two player lists choose the rows; list 0 is
// also the Single Player view's player list.

#include "views/DisplayState.h"

namespace views {

// Fills both player lists with the listed rows' names in list order and selects the first entry
// of each, which draws the comparison. With no listed row the lists keep what they held.
void UpdatePlayerList(ViewContext& context);

// Draws the comparison of the rows selected in the two lists into the main grid.
void DisplayPlayerVSPlayer(ViewContext& context);

// A click on either list (index is the list's, not read). Player vs Player view: redraws the
// comparison when both lists have a selection. Single Player view: takes the chosen entry's
// item data as SelectedPlayer and draws the view (hook DisplaySinglePlayer), which computes the
// player's debrief.
void PlayerList_Click(ViewContext& context, int index);

} // namespace views
