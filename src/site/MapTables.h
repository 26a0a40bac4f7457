#pragma once
// The tables that the plain site's game, map, clan and high-score pages share, printed into the
// page's open table from the current calculation: the ranking table and the kill matrix.

#include "site/PageFrame.h"
#include "shared/SelectionState.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "views/DisplayState.h"

#include <set>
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
    // When set, a name links only a page this export has written (PageWriting::WrittenPages).
    const std::set<std::string>* WrittenPages = nullptr;
};

// The source of the current calculation of view: its rows, columns, results and sort category.
TableSource CurrentTable(const views::ViewContext& view, const std::vector<std::string>& htmlPlayerNames,
                         const std::vector<std::string>& htmlClanNames);

// The ranking table of the first n listed rows (all when n is the row count or more), sort
// category first, and the table end.
void ExportMapAsRanking(HtmlPage& page, const TableSource& source, shared::Index n);
// The kill matrix of all listed rows (rows the victims, columns the killers), then one row per
// shown category, and the table end.
void ExportMapAsMatrix(HtmlPage& page, const TableSource& source);
// The CTF team table of the selected map (the Blue and Red members and their sums for every
// category), then the heading "Individual Players" and tableStart for the caller's player table.
// Nothing when no listed row has a team. results must be source.Results; the team sums are
// recalculated into it.
void ExportTeamScores(HtmlPage& page, const TableSource& source, store::Collection& collection,
                      stats::StatisticsResults& results, shared::SelectionState& selection,
                      const std::string& tableStart);
// True when some listed row belongs to a CTF team in the last replayed map.
bool TeamScoresAvailable(const TableSource& source);

} // namespace site
