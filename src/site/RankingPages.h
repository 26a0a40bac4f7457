#pragma once
// The ranking section of the plain site: every listed player in ranking order, twenty to a page
// ("rank0.html", "rank1.html", ...), the export's sort category first, then the other shown
// categories.

#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "stats/StatisticsResults.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

#include <string>
#include <vector>

namespace site {

inline constexpr shared::Index RankingRowsPerPage = 20;

struct RankingTable
{
    std::vector<shared::Index> Rows; // rows of FragTot in ranking order
    std::vector<shared::Id> Columns; // the shown categories in column order
    const stats::FragTotTable* FragTot = nullptr;
    const std::vector<std::string>* TypeOfScoreNames = nullptr;
    const std::vector<std::string>* HTMLPlayerNames = nullptr; // safe names by row
    shared::Id SortTypeID = 0;                                 // the export's sort category, the first value column
    shared::Id SortedBy = 0;      // the category the calculation actually sorted by (the title)
    bool LinkPlayerPages = false; // names link to "pl<row>.html", those this export has written
};

// Writes the pages; nothing when there are no rows. A page ends with a "Next 20 Players" link
// only when another page follows. False when a page could not be written.
bool WriteRankingPages(const store::KVOptions& options, const PageStyle& style, const RankingTable& table,
                       PageWriting& writing);

// Recalculates the Ranking view for the export range, sorted by the export's category, and
// writes its pages.
bool RankingToHTML(const store::KVOptions& options, const PageStyle& style,
                   const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view, PageWriting& writing);

} // namespace site
