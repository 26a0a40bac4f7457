#pragma once
// The tables that the plain site's game, map, clan and high-score pages share, printed into the
// page's open table from the current calculation: the ranking table and the kill matrix.

#include "site/PageFrame.h"
#include "stats/StatisticsResults.h"
#include "views/DisplayState.h"

#include <string>
#include <vector>

namespace site {

// What the tables read. The row names are the safe page names.
struct TableSource
{
    const views::DisplayState& Display;
    const stats::StatisticsResults& Results;
    const std::vector<std::string>& TypeOfScoreNames;
    shared::Id SortByTypeOfScore = 0;
    const std::vector<std::string>& HTMLPlayerNames;
    const std::vector<std::string>& HTMLClanNames;
    shared::Index PlayerCount = 0;
    bool ClansAsPlayers = false;
    bool LinkPlayerPages = false; // player pages are written (names link to "pl<row>.html")
    bool ColourTeams = false;     // CTF tables are on and a single map is selected
    std::string Quote = "\"";
};

// The ranking table of the first n listed rows (all when n is the row count or more), sort
// category first, and the table end.
void ExportMapAsRanking(HtmlPage& page, const TableSource& source, shared::Index n);
// The kill matrix of all listed rows (rows the victims, columns the killers), then one row per
// shown category, and the table end.
void ExportMapAsMatrix(HtmlPage& page, const TableSource& source);
// True when some listed row belongs to a CTF team in the last replayed map.
bool TeamScoresAvailable(const TableSource& source);

} // namespace site
