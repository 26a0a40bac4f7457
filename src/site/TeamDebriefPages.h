#pragma once
// The team debriefs of the plain site: when the last map was played in teams, one page
// "team<PlayerID>.html" per player of its ranking (won, lost or drawn, the teams' sums, the
// ranking excerpt with everybody's team, the player's weapons and the mission parameters), the
// two team graphs "Team1.<format>" and "Team2.<format>" and the index "teamdb.html".

#include "site/ExportSession.h"
#include "views/DisplayState.h"

#include <string>

namespace site {

// The page of a player row: "team<PlayerID>.html".
std::string TeamDebriefPageName(shared::Index row);

// Writes the section for the last loaded map (with its own game), whatever the export range.
// A last map without teams writes nothing. A page that cannot be written is reported, the index
// does not link it, and the section goes on; false then.
bool TeamDebriefToHTML(ExportSession& session, views::ViewContext& view);

} // namespace site
