/*
 * Resizes the parallel vectors of the in-memory tables and looks rows up by id or by position.
 * Capacities are inclusive upper bounds that Slots turns into vector lengths. Size either
 * recreates a vector or only grows it, and GrowTo only grows. The finders scan just the filled
 * part of a table. FragsOfMap hands out a pointer span into FragList only after checking the map's
 * range against FragList's real size.
 */
#include "store/Collection.h"

#include <algorithm>

namespace store {

namespace {

// Turns an inclusive upper bound into a slot count: 5 gives 6 slots, and any negative bound gives
// 0.
std::size_t Slots(shared::Index upperBound) { return upperBound < 0 ? 0 : static_cast<std::size_t>(upperBound) + 1; }

// Without preserve the vector is recreated empty; with it, it keeps its contents and never shrinks
// (an import may have made a table larger than the growth rule asks for).
template <typename T>
void Size(std::vector<T>& v, std::size_t slots, bool preserve)
{
    if (!preserve)
        v.clear();
    // Without preserve, clear then resize fills every slot with a default element. With preserve,
    // a vector already at or past slots keeps its length.
    if (!preserve || v.size() < slots)
        v.resize(slots);
}

template <typename T>
void GrowTo(std::vector<T>& v, std::size_t slots)
{
    if (v.size() < slots)
        v.resize(slots);
}

} // namespace

void ReDimFragListArray(FragListTable& table, shared::Index counter, bool preserve)
{
    // For example, counter 300 gives top 20300, so FragList gets 20301 slots and FragListCapacity
    // records 20300.
    const shared::Index top = counter + FragListHeadroom;
    Size(table.FragList, Slots(top), preserve);
    table.FragListCapacity = top;
}

void ReDimMapArray(MapTable& table, shared::Index counter, bool preserve)
{
    const shared::Index top = counter + MapHeadroom;
    // All ten map vectors get the same slot count, so they stay parallel by map index. Counter 7
    // gives top 107 and 108 slots.
    const std::size_t slots = Slots(top);
    Size(table.MapGameIDs, slots, preserve);
    Size(table.MapNames, slots, preserve);
    Size(table.MapIDs, slots, preserve);
    Size(table.MapPatchIDs, slots, preserve);
    Size(table.MapTeam1, slots, preserve);
    Size(table.MapTeam2, slots, preserve);
    Size(table.MapTeam3, slots, preserve);
    Size(table.MapTeam4, slots, preserve);
    Size(table.MapPatchNames, slots, preserve);
    Size(table.MapFragRange, slots, preserve);
    table.MapCapacity = top;
}

void ReDimPlayerArray(Collection& collection, shared::Index counter, bool preserve)
{
    // PlayerArrayTop must be set before the slot count reads it. Counter 40 with ClanCount 3 gives
    // top 540 and Slots(3 + 540 + 5) = 549 rows.
    collection.PlayerArrayTop = counter + PlayerHeadroom;
    const std::size_t slots = Slots(collection.ClanCount + collection.PlayerArrayTop + PlayerSpareRows);
    Size(collection.PlayerNames, slots, preserve);
    Size(collection.PlayerClanIDs, slots, preserve);
    Size(collection.PlayerVisibleFlags, slots, preserve);
}

void GrowTypeOfScoreArrays(TypeOfScoreTable& table, shared::Id lastId)
{
    // Names and flags reach lastId + 2, the other vectors lastId + 1. For example, lastId 20 gives
    // 23 and 22 slots.
    const std::size_t wide = Slots(static_cast<shared::Index>(lastId) + 2);
    const std::size_t narrow = Slots(static_cast<shared::Index>(lastId) + 1);
    GrowTo(table.TypeOfScoreNames, wide);
    GrowTo(table.TypeDisplay, wide);
    GrowTo(table.TypeHasData, wide);
    GrowTo(table.TypeKind, narrow);
    GrowTo(table.TypeAvOrSum, narrow);
    GrowTo(table.TypeDispMin, narrow);
    GrowTo(table.TypeDispMax, narrow);
    GrowTo(table.TypeOrder, narrow);
}

shared::Index FindGameIndex(const GameTable& table, shared::Id gameId)
{
    // The scan stops at GameCount or the vector's length, whichever is smaller, so spare capacity
    // slots are never matched. With duplicate ids the first position wins.
    for (shared::Index i = 0; i < table.GameCount && i < static_cast<shared::Index>(table.GameIDs.size()); ++i)
        if (table.GameIDs[static_cast<std::size_t>(i)] == gameId)
            return i;
    return -1;
}

shared::Index FindMapIndex(const MapTable& table, shared::Id mapId)
{
    for (shared::Index i = 0; i < table.MapCount && i < static_cast<shared::Index>(table.MapIDs.size()); ++i)
        if (table.MapIDs[static_cast<std::size_t>(i)] == mapId)
            return i;
    return -1;
}

MapFrags FragsOfMap(const Collection& collection, shared::Index mapIndex)
{
    MapFrags frags;
    // An index outside 0 .. MapCount - 1, or past MapFragRange, gives an empty span with both
    // pointers null.
    if (mapIndex < 0 || mapIndex >= collection.MapCount ||
        mapIndex >= static_cast<shared::Index>(collection.MapFragRange.size()))
        return frags;
    const FragRange range = collection.MapFragRange[static_cast<std::size_t>(mapIndex)];
    const shared::Index size = static_cast<shared::Index>(collection.FragList.size());
    // A negative First, an empty range (Last == First - 1) or a range ending past FragList gives
    // an empty span.
    if (range.First < 0 || range.Last < range.First || range.Last >= size)
        return frags;
    // Range {First 10, Last 12} gives Begin at entry 10 and End one past entry 12, so size is 3.
    frags.Begin = collection.FragList.data() + range.First;
    frags.End = collection.FragList.data() + range.Last + 1;
    return frags;
}

} // namespace store
