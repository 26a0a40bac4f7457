#pragma once
// The opponents grid of the Single Player view, beyond its first level: a double click on an
// opponent's name shows the two players' scores against each other per weapon (level 2); a
// double click on a weapon name shows, per map name both played, how the two did (level 3);
// the next double click returns to the opponents. A header click sorts the grid at any level.

#include "views/DisplayState.h"

namespace views {

inline constexpr const char* OpponentWeaponsGridTip = "Double click to go back";

// A double click on the opponents grid: steps the levels. At level 1 only a double click on a
// name (column 0, below the header) counts; at level 2 one on a name draws the maps, any other
// only moves to level 3 with the weapons still shown; at level 3 every double click goes back
// to the opponents.
void flxOpponents_DblClick(ViewContext& context);

// A click on the opponents grid. Only a click on a column's header cell counts: names sort A to
// Z first, numbers highest first; a second click on the same column reverses.
void flxOpponents_Click(ViewContext& context);

// Takes the opponent named in column 0 of the given grid row as SelectedOpponent and draws the
// two players' scores against each other per weapon: only weapons with a score either way.
// A name that is no listed row's leaves no opponent (-1) and the header row alone.
void DisplayPlayerVsPlayerWeapons(ViewContext& context, Index gridRow);

// Builds OpponentMapTable: the chosen player's record against SelectedOpponent per map name
// (case-blind), over the maps both have a result in, in the order the names first occur in the
// player's series.
void CalculateSinglePlayerOppMap(ViewContext& context);

// Draws OpponentMapTable into the opponents grid.
void DisplaySinglePlayerOppMaps(ViewContext& context);

} // namespace views
