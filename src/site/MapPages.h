#pragma once
// The maps-and-games section of the plain site: the frameset "mapmain.html" with the index frame
// "indexm.html" on the left and one content page per entry on the right: "g-1.html" (all games
// and maps), "g<GameID>.html" (a game) and "g<GameID>m<MapID>.html" (a map), each with the
// ranking or kill matrix of its selection, a map's CTF team table when asked, and its graph
// image when the graph-image service wrote one.

#include "site/ExportSession.h"
#include "views/DisplayState.h"

#include <string>
#include <string_view>

namespace site {

// The text of "Korvalo: ..." in the index frame's title.
inline constexpr std::string_view IndexFrameTitle = "Korvalo: The ultimate analysis / stats tool for Quake";

// A map's name as the index and the page title show it: whole when shorter than 18 characters,
// otherwise its first 13 characters and "...". Not escaped.
std::string ShownMapName(std::string_view name);

// The head of "indexm.html", up to and including the body tag.
std::string IndexFrameHead(const store::KVOptions& options, const PageStyle& style);

// The frameset page with firstPage in the content frame.
std::string MapMainPage(std::string_view quote, std::string_view firstPage);

// Writes the section over the export range. A page that cannot be written is reported, is not
// listed in the index, and the section goes on; false then. With OnlyUpdate an existing page (and
// its graph) is left as it is and still listed.
bool MapsAndGamesToHTML(ExportSession& session, views::ViewContext& view);

} // namespace site
