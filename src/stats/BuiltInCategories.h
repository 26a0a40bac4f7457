#pragma once
// The 22 categories (types of score) that every collection has, with fixed ids and names.

#include "shared/Types.h"
#include "store/Collection.h"

#include <string_view>

namespace stats {

// The pickup categories the Quake III Arena reader writes; a loaded collection keeps these ids.
inline constexpr shared::Id ArmorTypeID = shared::TypeOfScoreId::Armor;
inline constexpr shared::Id HealthTypeID = shared::TypeOfScoreId::Health;

// Kind of a new category row by its name: computed (2) for the derived columns, the sums and the
// pickups, else a score event met in logs (1).
shared::TypeOfScoreType NewCategoryKind(std::string_view name);
// Totals-row treatment of a new category row by its name: average or sum.
shared::TypeOfScoreAvOrSumTotal NewCategoryAvOrSum(std::string_view name);

// Sets up the built-in categories in memory: ids 1 .. 22 with their names, kinds and totals
// treatment, each at its own display position, none displayed yet (a new collection's rows, or a
// loaded collection's rows, say what is displayed); Mod Total, Total and the first custom id located.
// Slots up to LastTypeOfScoreID + 3 exist afterwards.
void InitData(store::TypeOfScoreTable& table);

} // namespace stats
