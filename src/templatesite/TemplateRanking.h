#pragma once
// The ranking of the template site: the ranking table every ranking-like page prints, the
// overall ranking pages "rank<k>.html" and the rankings by map name "rankmn<i>-<k>.html" with
// their index "indmbn.html".

#include "shared/Types.h"
#include "templatesite/TemplateExport.h"

#include <string>
#include <vector>

namespace templatesite {

inline constexpr shared::Index RankingRowsPerPage = 20;
inline constexpr std::string_view MapNameIndexPageName = "indmbn.html";

// "rank<k>.html" and "rankmn<node>-<k>.html".
std::string RankingPageName(shared::Index page);
std::string MapNameRankingPageName(shared::Index node, shared::Index page);

// Prints the heading and the rows first .. last (display positions from 0; last is cut to the
// end of the list) of the last calculated table into the open page.
void WriteRankingTable(TemplateSiteRun& run, shared::Index first, shared::Index last);

// The overall ranking of the export range, twenty players to a page; nothing when the table
// is empty. The template pair of the ranking is loaded. False when a page could not be written.
bool WriteRankingPages(TemplateSiteRun& run);

// One ranking per distinct map name of the chosen patch (the collection's map-name list, in its
// order, names compared case-blind) over all maps of that name; a name with fewer than two
// players gets no page. Fills MapNameIndexTable and ends with "indmbn.html" unless stopped by
// Escape.
bool WriteRankingByMapNamePages(TemplateSiteRun& run);

// "indmbn.html" from MapNameIndexTable: a link per ranking by map name.
bool WriteMapNameIndexPage(TemplateSiteRun& run);

} // namespace templatesite
