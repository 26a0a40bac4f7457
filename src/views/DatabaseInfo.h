#pragma once
// What Help > "Database Info" counts: the games, maps, named players and loaded frag records of
// the open collection, and the frag and capture sums over all of it.

#include "views/DisplayState.h"

#include <cstdint>

namespace views {

struct DatabaseInfoCounts
{
    shared::Index Games = 0;
    shared::Index Maps = 0;
    shared::Index Players = 0; // players whose name is not empty (deleted players have none)
    std::int64_t TotalFrags = 0;
    std::int64_t TotalCTF = 0;    // the "Mod Total" column
    std::int64_t TotalPoints = 0; // frags and CTF together
    shared::Index DbEntries = 0;  // the frag records loaded
    friend bool operator==(const DatabaseInfoCounts&, const DatabaseInfoCounts&) = default;
};

// Selects all games, all maps and all weapons, recalculates and redraws the table for that
// selection, and counts; the sums come from that recalculation, so they cover every map whatever
// was shown before.
DatabaseInfoCounts UpDateInfo(ViewContext& context);

// The counts of the results as they stand, without recalculating.
DatabaseInfoCounts CountDatabaseInfo(const store::Collection& collection, const stats::StatisticsResults& results);

} // namespace views
