/*
 * Counts what the Database Info dialog shows. UpDateInfo widens the selection to everything, runs
 * DisplayData with recalculation and redraw, and then CountDatabaseInfo reads the collection sizes
 * and sums FragTot over the players.
 */
#include "views/DatabaseInfo.h"

#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "views/DisplayHub.h"

#include <cmath>

namespace views {

DatabaseInfoCounts CountDatabaseInfo(const store::Collection& c, const stats::StatisticsResults& results)
{
    DatabaseInfoCounts counts;
    counts.Games = c.GameCount;
    counts.Maps = c.MapCount;
    // Player rows start at 1. The loop is bounded by both PlayerCount and the name vector, and
    // rows with empty names are not counted.
    for (shared::Index p = 1; p <= c.PlayerCount && p < static_cast<shared::Index>(c.PlayerNames.size()); ++p)
        if (!c.PlayerNames[static_cast<std::size_t>(p)].empty())
            ++counts.Players;
    double frags = 0;
    double ctf = 0;
    for (shared::Index p = 1; p <= c.PlayerCount; ++p) {
        frags += results.FragTot.Get(p, shared::TypeOfScoreId::Frags);
        ctf += results.FragTot.Get(p, shared::TypeOfScoreId::ModTotal);
    }
    // The sums are kept as doubles and rounded half away from zero, so 12.5 gives 13.
    counts.TotalFrags = std::llround(frags);
    counts.TotalCTF = std::llround(ctf);
    counts.TotalPoints = counts.TotalFrags + counts.TotalCTF;
    counts.DbEntries = c.FragListCount;
    return counts;
}

DatabaseInfoCounts UpDateInfo(ViewContext& context)
{
    shared::SelectionState& s = context.Selection;
    s.SelectedGameID = -1;
    s.SelectedMapID = -1;
    s.SelectedMapIndex = -1;
    s.WeaponFilter = 0;
    // The selection is reset first so that the recalculation covers every game, map and weapon.
    // The counts read whatever results stand afterwards.
    DisplayData(context, true, true);
    return CountDatabaseInfo(context.Collection, context.Results);
}

} // namespace views
