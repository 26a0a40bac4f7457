#pragma once
// Registering a new game, player, weapon or category: one row in the database and the matching
// entry in the in-memory table, and the new id back. Finding an existing entry of the same name is
// the caller's job.
//
// Each writes the database first and touches memory only once the row is stored, so a failure
// leaves both as they were. Names are cut to their field's length first (the caller's lookups must
// use the same cut name, see CutToField).

#include "shared/Types.h"
#include "store/Collection.h"
#include "store/dao/Error.h"

#include <cstdint>
#include <string_view>

namespace store {

// A new game, also when one of the same name exists. Returns its GameID (the id the database gave
// the row); the game becomes the last entry of the game table. The caller makes it the selected
// game and the game of the running import.
dao::Result<shared::Id> GameNameToDataBase(Collection& collection, std::string_view name);

// A new visible player without a clan; returns its PlayerID, which becomes PlayerCount.
dao::Result<shared::Id> AddPlayerToPlayerDataBase(Collection& collection, std::string_view name);

// A new weapon with the id WeaponCount + 1; returns that id.
dao::Result<shared::Id> AddWeaponToWeaponDataBase(Collection& collection, std::string_view name);

// A new category with the id "number of category rows + 1": displayed, not the sort category, at the
// display position equal to its id, without limits. kind is a TypeOfScoreType, avOrSum a
// TypeOfScoreAvOrSumTotal. Returns the id, which becomes LastTypeOfScoreID.
dao::Result<shared::Id> AddTypeofScoreToTypeofScoreDataBase(Collection& collection, std::string_view name,
                                                            std::int32_t kind, std::int32_t avOrSum);

} // namespace store
