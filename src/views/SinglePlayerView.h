#pragma once
// The Single Player view: the debrief of one listed player. The main grid shows his weapons
// followed by his value in every listed category, or (after a double click) one row per map
// name he played; the opponents grid lists whom he fought; the list Fav(2) holds the high
// scores he holds. The player is chosen in PlayerList(0).

#include "views/DisplayState.h"

namespace views {

// Texts of the grids' tooltips.
inline constexpr const char* SinglePlayerGridTip = "Double click for map details";
inline constexpr const char* OpponentsGridTip =
    "Favourite targets and worst enemies of the selected player. Click column header to sort. "
    "Double player names for details.";

// Draws the whole view for the chosen player (SelectedPlayer): computes his debrief, draws the
// weapon summary or the per-map table into the main grid, the opponents into the opponents
// grid (back at level 1) and his high scores into Fav(2). With no player, no listed row or no
// chosen entry of the list the main grid is hidden and nothing else changes.
void DisplaySinglePlayer(ViewContext& context);

// Draws the per-map table of the debrief already computed into the main grid: one row per
// map name, highest "Total" first.
void DisplaySinglePlayerMapData(ViewContext& context);

// Draws the debrief's opponents into the opponents grid and sets it to level 1.
void DisplaySinglePlayerOpponents(ViewContext& context);

// Chooses the listed rows again and refills PlayerList(0) with them; selects the entry of the
// player chosen before when he is still listed, else the first, which draws the view. With no
// listed row the list keeps what it held.
void UpDateSinglePlayerList(ViewContext& context);

// A click on the main grid. Only a click on a column's header cell (the whole column
// selected) counts. Single Player view: sorts the rows below the header by that column,
// highest first, and the other way round when the same column is clicked again. Ranking view:
// sorts the table by the column's category through the sort command (hook
// mnPopUpSortBy_Click; "Names" asks for category 0, which has no data) and scrolls to the first
// category column. Map Statistics: a header click on a category column sorts by that category
// the same way. Every header click is remembered as the last one.
void Players_Click(ViewContext& context);

// A double click on the main grid: in the Single Player view switches between the weapon
// summary (computed afresh) and the per-map table. Does nothing in any other view.
void Players_DblClick(ViewContext& context);

} // namespace views
