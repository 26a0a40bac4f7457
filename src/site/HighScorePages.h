#pragma once
// The high-score section of the plain site: a "Top 20" page "highs<id>.html" for every category
// that has a leader in the export range, the weapon rankings, every player's current high
// scores on "highs.html", and the index "highsma.html" of them all.

#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

#include <string>
#include <vector>

namespace site {

inline constexpr shared::Index TopRows = 20;

// One written category page: its category's name (as stored) and its page name.
struct HighScorePageLink
{
    std::string Name;
    std::string Page;
};

// Writes "highsma.html": the weapon links and the category pages side by side, one row more
// than the longer list (the last holds only empty cells), and the link to "highs.html".
bool IndexOfHighScoresToHTML(const store::KVOptions& options, const PageStyle& style,
                             const std::vector<std::string>& weaponLinks, const std::vector<HighScorePageLink>& pages,
                             PageWriting& writing);

// Recalculates the Ranking view for the export range, sorted by the export's category, and
// writes the whole section. A page that cannot be written is reported and gets no link; the
// others go on. False when some page could not be written.
bool HTMLHighScores(const store::KVOptions& options, const PageStyle& style,
                    const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view, PageWriting& writing);

} // namespace site
