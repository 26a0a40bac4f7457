#pragma once
// The weapon rankings of the plain site: one page "wrank<n>.html" per weapon with data in the
// export range, the top 20 players by the export's category counting only that weapon's frags,
// with the weapon's share of everybody's score (or frags) and each player's own share.

#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "stats/StatisticsResults.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace site {

inline constexpr shared::Index WeaponRankingRows = 20;

// The weapon's share of grandTotal in per cent, rounded to two decimals: the listed rows' kills
// minus suicides with the weapon over grandTotal; 0 when either is not above 0.
double CalcAvWeaponScore(const stats::StatisticsResults& results, const views::DisplayState& display, shared::Id weapon,
                         std::int64_t grandTotal);

struct WeaponRankingResult
{
    bool Ok = true;
    // One link per page written, the weapon's name as its text, in page order.
    std::vector<std::string> Links;
};

// Recalculates the Ranking view for the export range, then once per shown weapon with the
// weapon filter set, and writes its page. Nothing when the range lists no row. A page that
// cannot be written is reported and gets no link; the other weapons go on.
WeaponRankingResult WeaponRankingsToHTML(const store::KVOptions& options, const PageStyle& style,
                                         const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view,
                                         PageWriting& writing);

} // namespace site
