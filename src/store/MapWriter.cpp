/*
 * Stores an analysed map in one transaction and undoes both database and memory when any step
 * fails. BeginMap snapshots the weapons, categories and frag count, opens the transaction, inserts
 * the Maps row, creates the frag table and runs the builder; WriteRows inserts the frags and
 * commits; FinishMap either rolls back and restores the snapshot, or appends the frags and the map
 * to memory. The state carried between these calls lives in MapWrite::Parts, which FinishMap takes
 * out of the write, so a write can be finished only once. StoreMap runs all three steps in a row.
 */
#include "store/MapWriter.h"

#include "shared/Text.h"
#include "store/NameFields.h"
#include "store/Registration.h"
#include "store/Schema.h"
#include "store/StoreDatabase.h"

#include <algorithm>
#include <utility>

namespace store {

namespace {

std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

// What a failed map must give back in memory.
struct MemorySnapshot
{
    shared::Index WeaponCount;
    std::vector<std::string> WeaponNames;
    TypeOfScoreTable Types;
    shared::Index FragListCount;

    explicit MemorySnapshot(const Collection& c)
        : WeaponCount(c.WeaponCount), WeaponNames(c.WeaponNames), Types(c), FragListCount(c.FragListCount)
    {
    }

    void Restore(Collection& c) const
    {
        c.WeaponCount = WeaponCount;
        c.WeaponNames = WeaponNames;
        // The category tables are the collection's TypeOfScoreTable base, so assigning through the
        // base restores all of them at once.
        static_cast<TypeOfScoreTable&>(c) = Types;
        // Frags written past the saved count are reset to default records, bounded by the list's
        // size: with a saved count of 100, 105 now and 200 entries, indexes 101 to 105 are
        // cleared.
        const auto written =
            std::min<shared::Index>(c.FragListCount + 1, static_cast<shared::Index>(c.FragList.size()));
        if (written > FragListCount + 1)
            std::fill(c.FragList.begin() + FragListCount + 1, c.FragList.begin() + written, shared::FragRecord{});
        c.FragListCount = FragListCount;
    }
};

} // namespace

struct MapWrite::Parts
{
    explicit Parts(Collection& c) : before(c), db(&c.DB) {}
    MemorySnapshot before;
    dao::Database* db;
    NewMap map;
    shared::Id mapId = 0;
    std::vector<shared::FragRecord> frags;
};

MapWrite::MapWrite() = default;
MapWrite::MapWrite(MapWrite&&) noexcept = default;
MapWrite& MapWrite::operator=(MapWrite&&) noexcept = default;
MapWrite::~MapWrite() = default;

// Gives 0 when there is no begun map, including after FinishMap has taken the parts.
shared::Id MapWrite::MapID() const { return parts_ ? parts_->mapId : 0; }

dao::Status MapWrite::WriteRows()
{
    if (!parts_)
        return dao::Fail(dao::ErrorNumber::Generic, "No map is being stored.");
    const std::vector<shared::FragRecord>& rows = parts_->frags;
    static constexpr std::string_view fields[] = {"Killer", "Target", "Art", "Weapon", "Score", "Time"};
    auto stored = parts_->db->InsertRows(FragTableName(parts_->mapId), fields, rows.size(),
                                         [&rows](std::size_t i, dao::RowValues& values) {
                                             const shared::FragRecord& f = rows[i];
                                             // Killer and Target are text fields: they store the ids' digits.
                                             values.Digits(f.Killer);
                                             values.Digits(f.Target);
                                             values.Integer(f.Art);
                                             values.Integer(f.Weapon);
                                             values.Integer(f.Score);
                                             values.Integer(f.Time);
                                         });
    // On a failed insert the transaction stays open; FinishMap, given this status, rolls it back.
    if (!stored)
        return stored;
    return parts_->db->CommitTrans();
}

dao::Result<MapWrite> BeginMap(Collection& c, const NewMap& map, const FragRowsBuilder& build)
{
    MapWrite write;
    write.parts_ = std::make_unique<MapWrite::Parts>(c);
    MapWrite::Parts& p = *write.parts_;
    p.map = map;
    // If the transaction cannot begin, nothing has changed yet, so no restore is needed.
    if (auto begun = c.DB.BeginTrans(); !begun)
        return tl::unexpected(begun.error());

    // Every failure after the transaction has begun goes through here: the rollback removes the
    // Maps row and frag table, and the restore takes back weapons and categories the builder
    // registered in memory.
    const auto fail = [&](const dao::Error& error) -> dao::Result<MapWrite> {
        (void)c.DB.Rollback();
        p.before.Restore(c);
        return tl::unexpected(error);
    };
    // PatchID is stored as 0 and teams 3 and 4 as NoTeamMembers; an empty patch name is stored as
    // Null.
    std::vector<dao::Value> row = {dao::Value(map.MapName),
                                   dao::Value(static_cast<std::int64_t>(map.GameID)),
                                   dao::Value(0),
                                   dao::Value(map.Team1),
                                   dao::Value(map.Team2),
                                   dao::Value(shared::NoTeamMembers),
                                   dao::Value(shared::NoTeamMembers)};
    row.push_back(map.PatchName.empty() ? dao::Value() : dao::Value(map.PatchName));
    auto id = InsertRow(c.DB,
                        "INSERT INTO Maps (MapName, GameID, PatchID, Team1, Team2, Team3, Team4, PatchName) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                        row);
    if (!id)
        return fail(id.error());
    // The frag table is named after the id the Maps row got, so the row must be inserted first.
    p.mapId = *id;
    if (auto made = c.DB.CreateTable(FragTableDef(p.mapId)); !made)
        return fail(made.error());
    auto frags = build();
    if (!frags)
        return fail(frags.error());
    p.frags = std::move(*frags);
    return write;
}

dao::Result<shared::Id> FinishMap(Collection& c, MapWrite&& write, const dao::Status& rowsWritten)
{
    // The parts are moved out first, so a second FinishMap on the same write fails with "No map is
    // being stored."
    const std::unique_ptr<MapWrite::Parts> parts = std::move(write.parts_);
    if (!parts)
        return dao::Fail(dao::ErrorNumber::Generic, "No map is being stored.");
    if (!rowsWritten) {
        (void)c.DB.Rollback();
        parts->before.Restore(c);
        return tl::unexpected(rowsWritten.error());
    }

    const std::vector<shared::FragRecord>& rows = parts->frags;
    const auto count = static_cast<shared::Index>(rows.size());
    // The list is grown only when the new frags would not fit below the last entry of its
    // capacity.
    if (c.FragListCount + count > c.FragListCapacity - 1)
        ReDimFragListArray(c, c.FragListCount + std::max<shared::Index>(0, count - FragListHeadroom), true);
    FragRange range;
    // The frags are written after the current count, so the range is First = FragListCount + 1 to
    // the count after the last frag.
    range.First = c.FragListCount + 1;
    for (const auto& f : rows) {
        ++c.FragListCount;
        c.FragList[At(c.FragListCount)] = f;
    }
    range.Last = c.FragListCount;

    const NewMap& map = parts->map;
    // The map goes in at index MapCount, growing the map arrays first when that index would reach
    // their last entry.
    if (c.MapCount >= c.MapCapacity - 1)
        ReDimMapArray(c, c.MapCount, true);
    const auto m = At(c.MapCount);
    c.MapNames[m] = map.MapName;
    c.MapGameIDs[m] = map.GameID;
    c.MapPatchIDs[m] = 0;
    c.MapPatchNames[m] = map.PatchName;
    c.MapTeam1[m] = map.Team1;
    c.MapTeam2[m] = map.Team2;
    c.MapTeam3[m] = std::string(shared::NoTeamMembers);
    c.MapTeam4[m] = std::string(shared::NoTeamMembers);
    c.MapIDs[m] = parts->mapId;
    c.MapFragRange[m] = range;
    ++c.MapCount;
    return parts->mapId;
}

namespace {

// A begun map's rows written at once, and the map finished.
dao::Result<shared::Id> WriteAndFinishMap(Collection& c, dao::Result<MapWrite> write)
{
    // A failed BeginMap has already rolled back and restored memory, so its error is only passed
    // on.
    if (!write)
        return tl::unexpected(write.error());
    const dao::Status written = write->WriteRows();
    return FinishMap(c, std::move(*write), written);
}

} // namespace

dao::Result<shared::Id> StoreMap(Collection& c, const NewMap& map, const FragRowsBuilder& rows)
{
    return WriteAndFinishMap(c, BeginMap(c, map, rows));
}

} // namespace store
