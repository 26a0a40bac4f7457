#pragma once
// The high-score section of the template site: "high<position>.html" per displayed category that
// has a leader, "highw<position>.html" per weapon with which some listed player has net frags,
// every holder's high scores on "highpl.html", and the index "indhigh.html" of them all.

#include "shared/Types.h"
#include "templatesite/TemplateExport.h"

#include <string>
#include <vector>

namespace templatesite {

// Rows of a high-score or weapon page when TopXPlayer is 0.
inline constexpr shared::Index HighScoreRows = 20;

// One written category page: the category's name (as stored) and its page.
struct HighscoreIndexRow
{
    std::string Name;
    std::string File;
};

// One listed player of a weapon page.
struct WeaponRankingRow
{
    float Frags = 0;           // kills minus suicides with the weapon
    shared::Index Row = 0;     // the player's row
    float Deaths = 0;          // deaths by the weapon
    float Efficiency = 0;      // of the frags and deaths with the weapon
    float ShareOfOwnScore = 0; // per cent of the player's own score (or frags) made with the weapon
};

// The ranking of one weapon over the current table.
struct WeaponRanking
{
    std::vector<WeaponRankingRow> Rows; // highest frags first, cut to the page length
    std::int64_t TotalFrags = 0;        // the listed players' net frags with the weapon
    float AverageShare = 0;             // TotalFrags as per cent of the listed players' score
};

// The ranking of weapon over the listed rows of the current calculation, measured against the
// category sortType (Total or Frags), whose totals are in the table totals.
WeaponRanking CalcWeaponRanking(const TemplateSiteRun& run, shared::Id weapon, shared::Id sortType);

// The whole section over the export range. The template pair of the high-score pages is loaded.
// False when a page could not be written.
bool WriteHighscorePages(TemplateSiteRun& run);

// The weapon pages; returns the link of each page written, in page order.
std::vector<std::string> WriteWeaponPages(TemplateSiteRun& run, bool& ok);

// "highpl.html": every holder's high scores under the holder's name.
bool WritePlayerHighscoresPage(TemplateSiteRun& run);

// "indhigh.html": the weapon links and the category pages side by side.
bool WriteHighscoreIndexPage(TemplateSiteRun& run, const std::vector<std::string>& weaponLinks,
                             const std::vector<HighscoreIndexRow>& categoryPages);

} // namespace templatesite
