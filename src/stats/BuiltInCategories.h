#pragma once
// The categories (types of score) that every collection has, set up in memory from the table of
// built-in categories.

#include "shared/CategoryTable.h"
#include "shared/Types.h"
#include "store/Collection.h"

namespace stats {

// The pickup categories the Quake III Arena reader writes; a loaded collection keeps these ids.
inline constexpr shared::Id ArmorTypeID = shared::TypeOfScoreId::Armor;
inline constexpr shared::Id HealthTypeID = shared::TypeOfScoreId::Health;

// Whether a frag row is an armour or health pickup, whose Score is the amount picked up: no kill
// and no point of a score. The collection's own kind of the category is asked too: in a collection
// older than the pickups those ids may belong to categories of its logs, which are summed scores.
bool IsPickupRow(const store::TypeOfScoreTable& table, const shared::FragRecord& frag);

// Kind and totals-row treatment of a new category row by its name, from the table of built-in
// categories.
using shared::NewCategoryAvOrSum;
using shared::NewCategoryKind;

// Sets up the built-in categories in memory: ids 1 .. BuiltInCount with their names, kinds and totals
// treatment, each at its own display position, none displayed yet (a new collection's rows, or a
// loaded collection's rows, say what is displayed); Mod Total, Total and the first custom id located.
// Slots up to LastTypeOfScoreID + 3 exist afterwards.
void InitData(store::TypeOfScoreTable& table);

} // namespace stats
