#pragma once
// Loading an open database wholly into the in-memory tables.
//
// The full load runs the eight loaders in this order (each needs what the one before read):
// clans, players, games, maps, weapons, categories, formulas, frags. The loaders also mend two kinds
// of damage on the way: a map whose game is gone, and a missing "Mod Total" or "Total" category.

#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/dao/Error.h"

namespace store {

inline constexpr const char* MapsDamagedMessage = "The database has errors. Korvalo atempts to create a new one!";
inline constexpr const char* RepairingDatabaseMessage = "Repairing Database!\nSave database to save the repair!";

// Ids above this are taken as damage: such a row is not loaded (the tables are indexed by id).
inline constexpr std::int64_t MaxLoadedId = 10'000'000;

enum class LoadEnd {
    Complete,
    Aborted, // Escape while the frags were read: the maps after the one being read have no frags
};

// The full load. An error means the database cannot be used (a table or field the load needs is
// missing or unreadable); its description is the text to show. The caller then starts a new
// database; for a damaged Maps table the text is MapsDamagedMessage.
dao::Result<LoadEnd> LoadTables(Collection& collection, shared::UserInterface& ui);

dao::Status LoadClans(Collection& collection, shared::UserInterface& ui);
dao::Status LoadPlayers(Collection& collection, shared::UserInterface& ui);
dao::Status LoadGames(Collection& collection);
dao::Status LoadMaps(Collection& collection, shared::UserInterface& ui);
dao::Status LoadWeapons(Collection& collection);
dao::Status LoadTypeOfScore(Collection& collection, shared::UserInterface& ui);
dao::Status LoadFormularData(Collection& collection);
// A map whose frag table is missing or unreadable is reported, skipped and given an empty range.
dao::Result<LoadEnd> LoadFragList(Collection& collection, shared::UserInterface& ui);

} // namespace store
