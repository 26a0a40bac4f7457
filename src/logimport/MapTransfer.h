#pragma once
// Storing the map the import has just finished: the import state's rows, names and teams turned
// into a map of the collection (see store/MapWriter.h for how a map is stored whole or not at all).

#include "logimport/ImportState.h"
#include "store/Collection.h"
#include "store/MapWriter.h"
#include "store/dao/Error.h"

#include <functional>
#include <string>
#include <string_view>

namespace logimport {

// Turns a name from the game's character set into plain text (the log import's name conversion).
using NameConverter = std::function<std::string(std::string_view)>;

// Stores the map the import has just finished: rows 0 .. TempFragCount - 1 of TempFragList under
// the game ImportGameID, with the import's weapon and category names turned into collection ids
// (registering those the collection lacks). Map name and team member strings go through
// convertName. Whether it succeeds or fails, the per-map state is cleared afterwards (LogMapName,
// LogPatchName, the member strings, TempFragCount), while the import-wide name lists stay. Returns
// the MapID; the caller makes it the selected map (SelectStoredMap).
store::dao::Result<shared::Id> TransferMapToDataBase(store::Collection& collection, ImportState& state,
                                                     const NameConverter& convertName);
// Makes the map just stored (mapId, the last map in memory) the chosen map of state.Selection, when
// there is one: SelectedMapID and SelectedMapIndex name it, the chosen game stays as it is. Every
// map writer calls it once its map is in memory.
void SelectStoredMap(ImportState& state, const store::Collection& collection, shared::Id mapId);
// The same in the steps of MapWrite: the map is begun, and the per-map state cleared, on return.
store::dao::Result<store::MapWrite> BeginTransferMap(store::Collection& collection, ImportState& state,
                                                     const NameConverter& convertName);

} // namespace logimport
