#pragma once
// Turning the names of a log line into numbers: players into PlayerIDs of the collection
// (through a case-blind index over the player names; new players are added at once),
// weapons and categories into numbers of the import's own name lists.

#include "logimport/ImportContext.h"

#include <string>
#include <string_view>

namespace store {
struct Collection;
}

namespace logimport {

// Builds the case-blind name index over PlayerNames 1 .. PlayerCount (a name equal, apart from
// letter case, to an earlier one is left out, so a lookup finds the lowest id; deleted players,
// with empty names, are not in it) and clears the import's name caches. Hash look-ups: the order
// the names arrive in costs nothing.
void SortPlayersForLogAnalysis(store::Collection& collection, ImportState& state);

// Converts `name` (log bytes) in place to its plain UTF-8 form and returns the player's id,
// adding a new player when no player has that name; 0 for a name that is empty after the
// conversion or when the player could not be added.
shared::Id FindPlayerID(ImportContext& context, std::string& name);

// The id of the player named by a log field (trailing blanks do not count); 0 for an empty name.
shared::Id FindLogPlayer(ImportContext& context, std::string_view field);

// The import's number of a weapon name (1 on; letter case does not count), appended when new;
// 0 for an empty name.
shared::Index FindLogWeapon(ImportState& state, std::string_view field);

// The import's number of a category name (0 on; letter case counts), appended when new;
// 0 for an empty name; -1 when the import already holds MaxLogTypeCount category names (the
// numbers from 10000 on are event codes).
constexpr shared::Index MaxLogTypeCount = 10000;
shared::Index FindLogTypeofScore(ImportState& state, std::string_view field);

} // namespace logimport
