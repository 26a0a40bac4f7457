#pragma once
// Storing an analysed map: its Maps row, its own frag table with one row per frag, and the map and
// its frags appended to the in-memory tables, so the map shows without a reload.
//
// A map is stored in one transaction. When any step fails, nothing of the map remains: no Maps
// row, no frag table, no weapon or category registered for it, in the database or in memory, and
// the failure is returned.

#include "shared/Types.h"
#include "store/Collection.h"
#include "store/dao/Error.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace store {

inline constexpr std::string_view UnknownMapName = "Unknown Map Name";

// The Maps row of a map to store; names as they are to be stored (already converted and cut).
struct NewMap
{
    shared::Id GameID = 0;
    std::string MapName;
    std::string PatchName; // "" = none: the row's patch name stays empty
    std::string Team1 = std::string(shared::NoTeamMembers);
    std::string Team2 = std::string(shared::NoTeamMembers);
};

// Gives the map's frags in their final form (database ids). It runs inside the map's transaction,
// after the Maps row and the frag table exist, so it may register weapons and categories: those are
// taken back with the map when a later step fails. Other changes to memory are its own to undo.
using FragRowsBuilder = std::function<dao::Result<std::vector<shared::FragRecord>>()>;

// Stores one map; returns its MapID. The map becomes the last map entry, with a MapFragRange that
// covers exactly its frags at FragListCount + 1 onwards.
dao::Result<shared::Id> StoreMap(Collection& collection, const NewMap& map, const FragRowsBuilder& rows);

// A map on its way into the database, for writers that go on with other work while its frag rows
// are written. BeginMap opens the map's transaction and adds its Maps row and frag table (and any
// weapon or category its rows need); WriteRows adds the frag rows and commits, and touches nothing
// but the collection's database, so it may run on another thread as long as nothing else uses
// that database meanwhile; FinishMap, back with the collection, puts the map in memory as StoreMap
// does, or, when any step failed, takes all of it back and returns the failure. Every begun map
// must be finished.
class MapWrite
{
public:
    MapWrite();
    MapWrite(MapWrite&&) noexcept;
    MapWrite& operator=(MapWrite&&) noexcept;
    ~MapWrite();
    dao::Status WriteRows();
    shared::Id MapID() const;

private:
    friend dao::Result<MapWrite> BeginMap(Collection&, const NewMap&, const FragRowsBuilder&);
    friend dao::Result<shared::Id> FinishMap(Collection&, MapWrite&&, const dao::Status&);
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

dao::Result<MapWrite> BeginMap(Collection& collection, const NewMap& map, const FragRowsBuilder& rows);
dao::Result<shared::Id> FinishMap(Collection& collection, MapWrite&& write, const dao::Status& rowsWritten);

} // namespace store
