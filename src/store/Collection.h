#pragma once
// The collection held in memory while a database is open.
//
// Every table is a set of parallel vectors. The database is the authority; these tables are its
// image for fast reading. Conventions that all readers rely on:
// - Tables keyed by a database id (players, clans, weapons, categories) hold id k at index k;
//   index 0 stays empty.
// - Games and maps are held by position (game index, map index) in database order; the position
//   is not the GameID / MapID.
// - The "capacity" numbers are inclusive upper bounds: a table with capacity n has n + 1 slots.
// - Clans listed as players follow the players: clan c is player row PlayerCount + c.

#include "shared/Types.h"
#include "store/DataBaseHandles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace store {

// Headroom kept behind each table after a load and added at each growth.
inline constexpr shared::Index GameHeadroom = 100;
inline constexpr shared::Index MapHeadroom = 100;
inline constexpr shared::Index FragListHeadroom = 20000;
inline constexpr shared::Index PlayerHeadroom = 500;
inline constexpr shared::Index PlayerSpareRows = 5;
inline constexpr shared::Index ClanHeadroom = 200;
// Upper bounds of the fixed formula tables.
inline constexpr shared::Index FormularTop = 51;
inline constexpr shared::Index FormularElementTop = 301;

// Field lengths of the name columns; longer names are cut before they are looked up or stored.
inline constexpr std::size_t NameFieldLength = 50;
// The map writers keep map and patch names one character shorter than the field.
inline constexpr std::size_t MapNameStoredLength = 49;

// Games by game index 0 .. GameCount - 1.
struct GameTable
{
    shared::Index GameCount = 0;
    std::vector<std::string> GameNames;
    std::vector<shared::Id> GameIDs;
    shared::Index GameCapacity = -1; // upper bound of both vectors
};

// First and last FragList index of one map's frags, inclusive. A map without frags has
// Last == First - 1.
struct FragRange
{
    shared::Index First = 0;
    shared::Index Last = -1;
    shared::Index Count() const { return Last - First + 1; }
    friend bool operator==(const FragRange&, const FragRange&) = default;
};

// Maps by map index 0 .. MapCount - 1; every vector has MapCapacity + 1 slots.
struct MapTable
{
    shared::Index MapCount = 0;
    std::vector<shared::Id> MapGameIDs;
    std::vector<std::string> MapNames;
    std::vector<shared::Id> MapIDs; // its decimal digits name the map's frag table
    std::vector<shared::Id> MapPatchIDs;
    std::vector<std::string> MapTeam1; // Blue members, each followed by TeamMemberSeparator; "None"
    std::vector<std::string> MapTeam2; // Red members
    std::vector<std::string> MapTeam3;
    std::vector<std::string> MapTeam4;
    std::vector<std::string> MapPatchNames; // "" when the map has none
    std::vector<FragRange> MapFragRange;
    shared::Index MapCapacity = -1;
};

// Every frag of all loaded maps, grouped by map. After a load the frags fill 0 .. FragListCount - 1;
// maps stored afterwards go from FragListCount + 1 on, so an entry can belong to no map (the zero
// entry before the first stored map, the frags of maps deleted since the load). Readers go map by
// map through MapFragRange.
struct FragListTable
{
    std::vector<shared::FragRecord> FragList;
    shared::Index FragListCount = 0;
    shared::Index FragListCapacity = -1; // upper bound of FragList
};

// Players by PlayerID 1 .. PlayerCount, then the clans as rows PlayerCount + 1 .. + ClanCount.
struct PlayerTable
{
    shared::Index PlayerCount = 0;         // the highest PlayerID
    std::vector<std::string> PlayerNames;  // "" for an id without a Players row
    std::vector<shared::Id> PlayerClanIDs; // 0 = no clan
    std::vector<bool> PlayerVisibleFlags;
    shared::Index PlayerArrayTop = 0; // the last counter given to ReDimPlayerArray + 500
};

struct ClanName
{
    std::string Name;
    std::string Abr;
};

// Clans by ClanID 1 .. ClanCount; ClanCount + 200 slots behind for clans added while the database
// is open and for the team groups the statistics write at ClanCount + 1 .. + 3.
struct ClanTable
{
    shared::Index ClanCount = 0; // ClanID of the last Clans row
    std::vector<ClanName> ClanNames;
};

// Weapons by WeaponID 1 .. WeaponCount.
struct WeaponTable
{
    shared::Index WeaponCount = 0;
    std::vector<std::string> WeaponNames;
};

// Categories (types of score) by id 1 .. LastTypeOfScoreID, except TypeOrder, which is indexed by
// display position 1 .. LastTypeOfScoreID and holds the id shown at that position.
struct TypeOfScoreTable
{
    shared::Id LastTypeOfScoreID = 0;
    std::vector<std::string> TypeOfScoreNames;
    std::vector<bool> TypeDisplay;
    std::vector<bool> TypeHasData;         // filled by the table views; all false after a load
    std::vector<std::int32_t> TypeKind;    // a shared::TypeOfScoreType
    std::vector<std::int32_t> TypeAvOrSum; // a shared::TypeOfScoreAvOrSumTotal
    std::vector<std::int32_t> TypeDispMin; // 0 = no limit
    std::vector<std::int32_t> TypeDispMax; // 0 = no limit
    std::vector<shared::Id> TypeOrder;
    shared::Id ModTotalTypeID = 0;    // 0 = none found
    shared::Id TotalTypeID = 0;       // 0 = none found
    shared::Id FirstCustomTypeID = 0; // the id after "Maps Played"
    shared::Id SortTypeID = 0;        // the category asked for as sort key
    shared::Id SortByTypeOfScore = 0; // the category actually sorted by
};

struct FormularElement
{
    shared::Id FormularID = 0;    // -1 marks a free slot
    std::int32_t ElementType = 0; // a shared::ElementType
    std::int32_t ElementContent = 0;
    shared::Id FElementID = 0;
};

// Formulas by position 1 .. FormularCount, elements by position 1 .. FormularElementCount; both
// tables have the fixed upper bounds FormularTop and FormularElementTop.
struct FormularTable
{
    shared::Index FormularCount = 0;
    std::vector<std::string> FormularNames;
    std::vector<shared::Id> FormularIDs; // a formula's id is its category id
    shared::Index FormularElementCount = 0;
    std::vector<FormularElement> FormularElements;
};

// The whole in-memory collection. The tables are bases so that a routine can take only the table it
// needs while everyone else reads the members by their plain names (collection.MapFragRange).
struct Collection : DataBaseHandles,
                    GameTable,
                    MapTable,
                    FragListTable,
                    PlayerTable,
                    ClanTable,
                    WeaponTable,
                    TypeOfScoreTable,
                    FormularTable
{
};

// Growth. Each takes a counter and resizes to counter + headroom; with preserve the contents stay,
// otherwise the table is recreated empty ("", 0, false in every slot).

// FragList to 0 .. counter + 20000; sets FragListCapacity.
void ReDimFragListArray(FragListTable& table, shared::Index counter, bool preserve);
// Every map vector to 0 .. counter + 100; sets MapCapacity.
void ReDimMapArray(MapTable& table, shared::Index counter, bool preserve);
// Player rows to 0 .. ClanCount + counter + 505; sets PlayerArrayTop to counter + 500.
void ReDimPlayerArray(Collection& collection, shared::Index counter, bool preserve);

// Resizes every category vector, keeping contents, so that id lastId and the spare slots the loader
// provides (names and flags to lastId + 2, the rest to lastId + 1) exist. Never shrinks.
void GrowTypeOfScoreArrays(TypeOfScoreTable& table, shared::Id lastId);

// Position of a game / map by its id; -1 when not loaded.
shared::Index FindGameIndex(const GameTable& table, shared::Id gameId);
shared::Index FindMapIndex(const MapTable& table, shared::Id mapId);

// The frags of map index m (inside MapFragRange; empty range gives an empty span).
struct MapFrags
{
    const shared::FragRecord* Begin = nullptr;
    const shared::FragRecord* End = nullptr;
    const shared::FragRecord* begin() const { return Begin; }
    const shared::FragRecord* end() const { return End; }
    std::size_t size() const { return static_cast<std::size_t>(End - Begin); }
};
MapFrags FragsOfMap(const Collection& collection, shared::Index mapIndex);

} // namespace store
