#pragma once
// The player section of the plain site: one page "pl<PlayerID>.html" per listed player (his
// values, his weapons, whom he killed and who killed him most, his current high scores) and
// their index "plmain.html".

#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

#include <string>
#include <vector>

namespace site {

// The page name of a player row.
std::string PlayerPageName(shared::Index row);

// Recalculates the Ranking view for the export range, sorted by the export's category, and
// writes a page for every listed player, then the index. A page that cannot be written is
// reported and left out (the index and the other players' pages name the player without a
// link); the others go on. False when some page could not be written.
bool PlayersToHTML(const store::KVOptions& options, const PageStyle& style,
                   const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view, PageWriting& writing);

} // namespace site
