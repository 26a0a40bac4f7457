#pragma once
// Putting a player of a single map into the blue or the red team, or out of both, by hand: the
// map's member strings change in memory and in its stored Maps record. The replay reads them at
// the next recalculation, so the team colours follow then.

#include "views/DisplayState.h"

#include <string>
#include <string_view>

namespace views {

inline constexpr std::string_view AssignNeedsAMapMessage =
    "You can only assign players to maps, not to games!\rSelect a map first! Then select a player!";
inline constexpr std::string_view AssignNotWithClansAsPlayersMessage =
    "You may not assign players to teams while clans are listed as players!";
inline constexpr std::string_view AssignNeedsNormalViewMessage =
    "You may only assign players in Ranking or Regular tables (normal view)!";

// Map index `map` (-1: nothing happens), the player's row, team 0 Blue, 1 Red, 2 neither. The
// player leaves both teams and joins the asked one at its end; an empty team is stored as "None".
// Both strings are written to the map's Maps record and DataBaseChanged is set. When the record
// cannot be written the failure is reported, the strings in memory stay as stored, and the result
// is false.
bool AssignPlayerToBlueOrRedTeam(ViewContext& context, Index map, Index player, int team);

// "Assign Player to" > "Blue Team" (0), "Red Team" (1), "No Team" (2) for the player of the main
// grid's current row: only with a single map selected, in the Ranking or Regular view and with no
// clans listed as players (a clan's name must not become a team member). The table is redrawn
// without recalculating.
void mnPopUpAssignTeam_Click(ViewContext& context, int index);

} // namespace views
