#pragma once
// The player debriefs of the plain site: one "mission de-briefing" page "debrief<PlayerID>.html"
// per player of the exported ranking, the index "pldebrief.html" and "dblist.txt", a plain list
// of name TAB page file per line for use outside the program.

#include "site/ExportSession.h"
#include "views/DisplayState.h"

#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace site {

// The debrief page of a player row: "debrief<PlayerID>.html".
std::string DebriefPageName(shared::Index row);

// The credit line at the foot of a debrief page.
std::string DebriefCreditLine(const PageStyle& style);

// The table of the player's best weapons (at most five) with his kills, deaths and efficiency,
// from the single-player tables calculated for him.
std::string DebriefWeaponTable(const ExportSession& session, const views::ViewContext& view, shared::Index row);
// The six mission parameters of the site, two to a row, written as the person set them.
std::string DebriefMissionParameters(const ExportSession& session);

// "hh:mm AM, Mon. DD, YYYY" of a local time: AM or PM in every locale, the month's short name
// in the C library's current LC_TIME locale.
std::string MissionLogStamp(const std::tm& local);

// The categories of the ranking excerpt after the sort column: the shown columns (at most the
// first nine and then the two categories of the highest ids when there are more than eleven),
// without the sort category and "Maps Played".
std::vector<shared::Id> DebriefColumns(std::span<const shared::Id> shown, shared::Id sortId, shared::Id lastTypeId);

// The places (0-based, first .. last) of the ranking excerpt of the player at position of count
// rows: everybody up to five, else the top five for the first four places, else the places
// around the player (the last two above the last place). The leader heads an excerpt that does
// not start at 0.
struct DebriefExcerptRange
{
    shared::Index First = 0;
    shared::Index Last = -1;
};
DebriefExcerptRange DebriefExcerptRows(shared::Index count, shared::Index position);

// The ranking excerpt around the player at position of rows: everybody when there are fewer than
// six, else the leader and the places around the player. Other players' names link their debrief
// page unless their row is in unlinked. Adds the rows linked to linked.
std::string DebriefRankingExcerpt(const ExportSession& session, const views::ViewContext& view,
                                  const std::vector<shared::Index>& rows, const std::vector<shared::Id>& columns,
                                  shared::Index position, bool teamColumn, const std::set<shared::Index>& unlinked,
                                  std::set<shared::Index>& linked);

// Writes the section over the export range. A page that cannot be written is reported, no other
// page, the index or "dblist.txt" names it, and the section goes on; false then.
bool PlayerDebriefToHTML(ExportSession& session, views::ViewContext& view);

} // namespace site
