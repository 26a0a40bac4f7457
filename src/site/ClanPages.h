#pragma once
// The clan section of the plain site: the ranking of the clans over the export range
// "clrank.html", one page "clmap<mapIndex>.html" for every map of the collection that was a
// match of exactly two clans, and "clmain.html" with each clan's won and lost matches.

#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

#include <string>
#include <vector>

namespace site {

// How many characters of a map's name the match links show.
inline constexpr std::size_t ClanMatchMapNameLength = 15;

// One match of a clan: the match page and the link text (the opponent and the map).
struct ClanMatchPage
{
    std::string Page;
    std::string Text;
};

// The won and lost matches of every clan, by ClanID 0 .. ClanCount, in map order.
struct ClanMatchRecord
{
    std::vector<std::vector<ClanMatchPage>> Won;
    std::vector<std::vector<ClanMatchPage>> Lost;
};

// Writes "clmain.html": every clan, most won matches first (equal counts in ClanID order, a
// deleted clan among them as an empty row), with its score and the links to its matches.
bool ClanFrontPage(const store::KVOptions& options, const PageStyle& style, const store::ClanTable& clans,
                   const std::vector<std::string>& htmlClanNames, const ClanMatchRecord& record, PageWriting& writing);

// Writes the clan section when the collection has clans (nothing otherwise). It stops at the
// first page that cannot be written (the pages before stay) and returns false then. Leaves the
// clans as rows of their own.
bool ClanTeamTablesToHTML(const store::KVOptions& options, const PageStyle& style,
                          const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view,
                          PageWriting& writing);

} // namespace site
