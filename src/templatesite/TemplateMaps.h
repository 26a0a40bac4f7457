#pragma once
// The games-and-maps section of the template site: "gameall.html", "game<i>.html" per game and
// "map<k>.html" per map with more than one player (i and k are positions in the game and map
// tables), then the pages a reader finds them through: the list "indmap.html", the select boxes
// "selboxga.html", "selboxag.html" and "selboxm<row>.html", and the frameset "indmap2.html".

#include "shared/Types.h"
#include "templatesite/TemplateExport.h"

#include <string>
#include <string_view>
#include <vector>

namespace templatesite {

// The matrix shows at most this many players as rows and as columns.
inline constexpr shared::Index MatrixMaxPlayers = 100;
inline constexpr std::string_view MapIndexPageName = "indmap.html";
inline constexpr std::string_view MapFramesetPageName = "indmap2.html";

std::string GamePageName(shared::Index gameIndex);
std::string MapPageName(shared::Index mapIndex);
// The map chooser page of the game entry at row (counted from 1) of the index list.
std::string MapChooserPageName(shared::Index row);

// The whole section over the export range, ending with the index pages unless stopped by Escape.
// The template pair of the game and map pages is loaded. The index list is left in
// run.MapIndexTable. False when a page could not be written.
bool WriteGameAndMapPages(TemplateSiteRun& run);

// The body of the page that is open, for the current selection and its calculated table.
// gameIndex is the position of the selected game (unused for all games).
void WriteMapPageBody(TemplateSiteRun& run, shared::Index gameIndex);

// The kill matrix of the first MatrixMaxPlayers listed rows and a row per shown category.
void WriteMapMatrix(TemplateSiteRun& run);

// The blue and red teams of the selected map with their sums in every category; nothing when
// no listed player has a team.
void WriteTeamTables(TemplateSiteRun& run);

// "indmap.html", the select boxes and "indmap2.html" from run.MapIndexTable.
bool WriteMapIndexPages(TemplateSiteRun& run);

} // namespace templatesite
