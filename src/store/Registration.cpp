/*
 * Registers games, players, weapons and categories by inserting one row through the collection's
 * database and, only after the insert succeeds, filling the collection's parallel in-memory
 * arrays. Games are placed at position GameCount, so their arrays grow by a capacity with
 * headroom. Players, weapons and categories are placed at the index equal to their id, so their
 * arrays must first be made long enough for that id. Games and players take the id the database
 * assigns, while weapons and categories compute theirs from stored values before the insert.
 */
#include "store/Registration.h"

#include "store/NameFields.h"
#include "store/StoreDatabase.h"

#include <algorithm>

namespace store {

namespace {

// Lengthens v just enough that index is a valid position, keeping existing entries; a negative
// index or one already inside does nothing. For example, size 3 with index 5 becomes size 6.
template <typename T>
void EnsureSlot(std::vector<T>& v, shared::Index index)
{
    if (index >= 0 && static_cast<shared::Index>(v.size()) <= index)
        v.resize(static_cast<std::size_t>(index) + 1);
}

} // namespace

dao::Result<shared::Id> GameNameToDataBase(Collection& collection, std::string_view name)
{
    const std::string cut = CutToField(name, NameFieldLength);
    auto id = InsertRow(collection.DB, "INSERT INTO Games (GameName) VALUES (?1)", {dao::Value(cut)});
    if (!id)
        return tl::unexpected(id.error());

    // Grows before the last spare slot is used. With GameCount 9 and GameCapacity 10 the test
    // holds, capacity becomes 9 + GameHeadroom and both arrays get capacity + 1 slots. std::max
    // keeps arrays that are already longer from shrinking.
    if (collection.GameCount >= collection.GameCapacity - 1) {
        collection.GameCapacity = collection.GameCount + GameHeadroom;
        const auto slots = static_cast<std::size_t>(collection.GameCapacity) + 1;
        collection.GameNames.resize(std::max(slots, collection.GameNames.size()));
        collection.GameIDs.resize(std::max(slots, collection.GameIDs.size()));
    }
    // Covers arrays shorter than GameCount even when the capacity test did not fire, so the writes
    // below stay in range.
    EnsureSlot(collection.GameNames, collection.GameCount);
    EnsureSlot(collection.GameIDs, collection.GameCount);
    collection.GameNames[static_cast<std::size_t>(collection.GameCount)] = cut;
    collection.GameIDs[static_cast<std::size_t>(collection.GameCount)] = *id;
    ++collection.GameCount;
    return *id;
}

dao::Result<shared::Id> AddPlayerToPlayerDataBase(Collection& collection, std::string_view name)
{
    const std::string cut = CutToField(name, NameFieldLength);
    auto id = InsertRow(collection.DB, "INSERT INTO Players (PlayerName, PlayerClan, PlayerVisible) VALUES (?1, 0, -1)",
                        {dao::Value(cut)});
    if (!id)
        return tl::unexpected(id.error());

    if (collection.PlayerCount > collection.PlayerArrayTop - 1)
        ReDimPlayerArray(collection, collection.PlayerCount, true);
    // The database may hand out an id beyond the room the growth rule made (rows deleted at the end
    // of the table keep their numbers); the new player must still get its own row.
    if (*id + collection.ClanCount + PlayerSpareRows >= static_cast<shared::Index>(collection.PlayerNames.size()))
        ReDimPlayerArray(collection, *id, true);
    // An id below the current count leaves PlayerCount as it is (count 12 with id 8 keeps 12); an
    // id above it, such as 15, becomes the count.
    collection.PlayerCount = std::max<shared::Index>(collection.PlayerCount, *id);
    const auto row = static_cast<std::size_t>(*id);
    collection.PlayerNames[row] = cut;
    collection.PlayerVisibleFlags[row] = true;
    collection.PlayerClanIDs[row] = 0;
    return *id;
}

dao::Result<shared::Id> AddWeaponToWeaponDataBase(Collection& collection, std::string_view name)
{
    const std::string cut = CutToField(name, NameFieldLength);
    auto highest = QueryLong(collection.DB, "SELECT max(WeaponID) FROM Weapon");
    if (!highest)
        return tl::unexpected(highest.error());
    // One past the larger of the in-memory count and the highest stored id: WeaponCount 31 with a
    // stored maximum of 33 gives 34, so the new id clashes with neither.
    const auto id = static_cast<shared::Id>(std::max<std::int64_t>(collection.WeaponCount, *highest) + 1);
    auto stored = collection.DB.Execute("INSERT INTO Weapon (WeaponName, WeaponID) VALUES (?1, ?2)",
                                        {dao::Value(cut), dao::Value(static_cast<std::int64_t>(id))});
    if (!stored)
        return tl::unexpected(stored.error());

    // Set to the new id rather than incremented, so a jump over a gap carries into the count.
    collection.WeaponCount = id;
    // Passing id + 1 leaves WeaponNames at least id + 2 long, so index id is valid.
    EnsureSlot(collection.WeaponNames, id + 1);
    collection.WeaponNames[static_cast<std::size_t>(id)] = cut;
    return id;
}

dao::Result<shared::Id> AddTypeofScoreToTypeofScoreDataBase(Collection& collection, std::string_view name,
                                                            std::int32_t kind, std::int32_t avOrSum)
{
    const std::string cut = CutToField(name, NameFieldLength);
    // Category rows are never deleted, so the row count gives the next id; the highest stored id is
    // taken as well, so that a table with a gap can never get a second category of the same id.
    auto rows = QueryLong(collection.DB, "SELECT count(*) FROM TypeOfScore");
    if (!rows)
        return tl::unexpected(rows.error());
    auto highest = QueryLong(collection.DB, "SELECT max(TypeOfScoreID) FROM TypeOfScore");
    if (!highest)
        return tl::unexpected(highest.error());
    // For example, 20 rows with a highest id of 22 give 23.
    const auto id = static_cast<shared::Id>(std::max(*rows, *highest) + 1);

    // An older table (one being upgraded) may not have every field yet: write those it has.
    auto fields = collection.DB.Fields("TypeOfScore");
    if (!fields)
        return tl::unexpected(fields.error());
    const std::vector<std::pair<const char*, dao::Value>> wanted = {
        {"TypeOfScore", dao::Value(cut)},
        {"TypeOfScoreID", dao::Value(static_cast<std::int64_t>(id))},
        {"Display", dao::Value(true)},
        {"SortBy", dao::Value(false)},
        {"TypeOfScoreOrder", dao::Value(static_cast<std::int64_t>(id))},
        {"TypeOfScoreType", dao::Value(static_cast<std::int64_t>(kind))},
        {"TypeOfScoreAvOrSumTotal", dao::Value(static_cast<std::int64_t>(avOrSum))},
        {"TypeOfScoreDispMin", dao::Value(0)},
        {"TypeOfScoreDispMax", dao::Value(0)},
    };
    // Only fields the table has are named, and each kept value gets a placeholder numbered by its
    // position in params. With just TypeOfScore and TypeOfScoreID present, the statement reads
    // (TypeOfScore, TypeOfScoreID) VALUES (?1, ?2).
    std::string columns, marks;
    std::vector<dao::Value> params;
    for (const auto& [field, value] : wanted) {
        if (!HasField(*fields, field))
            continue;
        params.push_back(value);
        columns += (columns.empty() ? "" : ", ") + std::string(field);
        marks += (marks.empty() ? "?" : ", ?") + std::to_string(params.size());
    }
    auto stored = collection.DB.Execute("INSERT INTO TypeOfScore (" + columns + ") VALUES (" + marks + ")", params);
    if (!stored)
        return tl::unexpected(stored.error());

    collection.LastTypeOfScoreID = id;
    // The writes below index every category array at id, so the arrays are sized for it first.
    GrowTypeOfScoreArrays(collection, id);
    const auto i = static_cast<std::size_t>(id);
    collection.TypeOfScoreNames[i] = cut;
    collection.TypeDisplay[i] = true;
    collection.TypeHasData[i] = false;
    collection.TypeOrder[i] = id;
    collection.TypeKind[i] = kind;
    collection.TypeAvOrSum[i] = avOrSum;
    collection.TypeDispMin[i] = 0;
    collection.TypeDispMax[i] = 0;
    return id;
}

} // namespace store
