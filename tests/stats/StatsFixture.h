/*
 * Builds in-memory collections for the statistics tests and wraps a recalculation around them. The
 * frag helpers fill FragRecord fields in the order killer, target, kind or event code, weapon,
 * score, time. CollectionBuilder keeps its Collection the way a load leaves it: 1-based player and
 * clan rows share the player arrays, the per-map arrays grow together, and FragList ends in one
 * zeroed entry past the newest frag. Calculation binds a selection, results and a recording
 * interface into a CalculationContext, and Recalculate runs the three steps of a recalculation in
 * their needed order.
 */
#pragma once
// Small in-memory collections for the statistics tests: players, clans, maps and their frags are
// added directly to the tables, no database involved.

#include "shared/SelectionState.h"
#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "stats/BuiltInCategories.h"
#include "stats/CalculationContext.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "support/RecordingUserInterface.h"
#include "stats/DerivedColumns.h"
#include "stats/Recalculation.h"

#include <string>
#include <vector>

namespace statstest {

using shared::FragRecord;
using shared::Id;
using shared::Index;

// Weapon and score default to 1; time comes before the defaulted arguments, although it is the
// last field of the record.
inline FragRecord Kill(Id killer, Id target, std::int32_t time, std::int32_t weapon = 1, std::int32_t score = 1)
{
    return {killer, target, shared::FragKind::Kill, weapon, score, time};
}
// A suicide has no target (0) and always scores -1.
inline FragRecord Suicide(Id player, std::int32_t time, std::int32_t weapon = 1)
{
    return {player, 0, shared::FragKind::Suicide, weapon, -1, time};
}
// The event code goes where a kill keeps its kind, and the weapon is 0.
inline FragRecord Event(std::int32_t code, Id player, std::int32_t time, std::int32_t score = 0)
{
    return {player, 0, code, 0, score, time};
}
// The category id fills the kind field, so user-category scores travel through the same record as
// kills.
inline FragRecord ScoreEvent(Id category, Id scorer, Id target, std::int32_t score, std::int32_t time,
                             std::int32_t weapon = 0)
{
    return {scorer, target, category, weapon, score, time};
}
inline FragRecord GameStart(std::int32_t time = 0) { return Event(shared::EventCode::GameStart, 0, time); }
inline FragRecord GameEnd(std::int32_t time) { return Event(shared::EventCode::GameEnd, 0, time); }

// Every name, the last one included, is followed by the separator; an empty list gives an empty
// string.
inline std::string Members(std::initializer_list<const char*> names)
{
    std::string s;
    for (const char* name : names) {
        s += name;
        s += shared::TeamMemberSeparator;
    }
    return s;
}

class CollectionBuilder
{
public:
    // Starts from an empty collection with every score category shown and weapons 1 to weaponCount
    // named. WeaponNames has weaponCount + 2 entries, so index 0 and the slot after the last
    // weapon stay empty.
    explicit CollectionBuilder(Index weaponCount = 3)
    {
        stats::InitData(c);
        for (Id id = 1; id <= c.LastTypeOfScoreID; ++id)
            c.TypeDisplay[static_cast<std::size_t>(id)] = true;
        c.WeaponCount = weaponCount;
        c.WeaponNames.assign(static_cast<std::size_t>(weaponCount) + 2, "");
        for (Index w = 1; w <= weaponCount; ++w)
            c.WeaponNames[static_cast<std::size_t>(w)] = "Weapon" + std::to_string(w);
        SizePlayers();
        // The free slot after the newest frag holds zeros, as after a load.
        c.FragList.assign(1, FragRecord{});
        c.FragListCount = 0;
    }

    // Players get ids 1, 2, 3 … in the order they are added; the arrays are grown before the new
    // row is written.
    Id AddPlayer(const std::string& name, Id clan = 0)
    {
        ++c.PlayerCount;
        SizePlayers();
        c.PlayerNames[static_cast<std::size_t>(c.PlayerCount)] = name;
        c.PlayerClanIDs[static_cast<std::size_t>(c.PlayerCount)] = clan;
        c.PlayerVisibleFlags[static_cast<std::size_t>(c.PlayerCount)] = true;
        return static_cast<Id>(c.PlayerCount);
    }

    // ClanNames keeps 201 spare slots past the newest clan, and each clan also widens the player
    // arrays by one slot, since those arrays are sized by players plus clans.
    Id AddClan(const std::string& name)
    {
        ++c.ClanCount;
        c.ClanNames.resize(static_cast<std::size_t>(c.ClanCount) + 201);
        c.ClanNames[static_cast<std::size_t>(c.ClanCount)] = {name, name};
        SizePlayers();
        return static_cast<Id>(c.ClanCount);
    }

    // A new category takes the next id, and GrowTypeOfScoreArrays must run before any per-category
    // slot is written. The category then sorts by its own id.
    Id AddCategory(const std::string& name, shared::TypeOfScoreType kind)
    {
        const Id id = ++c.LastTypeOfScoreID;
        store::GrowTypeOfScoreArrays(c, id);
        c.TypeOfScoreNames[static_cast<std::size_t>(id)] = name;
        c.TypeKind[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(kind);
        c.TypeDisplay[static_cast<std::size_t>(id)] = true;
        c.TypeOrder[static_cast<std::size_t>(id)] = id;
        return id;
    }

    // Appends a map with its frags; returns its map index.
    Index AddMap(const std::vector<FragRecord>& frags, Id gameId = 1, const std::string& name = "dm1",
                 const std::string& patch = "", const std::string& team1 = "None", const std::string& team2 = "None")
    {
        // m is the map's zero-based index; its stored id is 100 + m, so the first map has id 100.
        const Index m = c.MapCount++;
        // Every per-map array grows to the new count together so they stay the same length;
        // MapPatchIDs is not set below and keeps its default.
        const auto grow = [&](auto& v) { v.resize(static_cast<std::size_t>(c.MapCount)); };
        grow(c.MapGameIDs);
        grow(c.MapNames);
        grow(c.MapIDs);
        grow(c.MapPatchIDs);
        grow(c.MapTeam1);
        grow(c.MapTeam2);
        grow(c.MapTeam3);
        grow(c.MapTeam4);
        grow(c.MapPatchNames);
        grow(c.MapFragRange);
        const auto i = static_cast<std::size_t>(m);
        c.MapGameIDs[i] = gameId;
        c.MapNames[i] = name;
        c.MapIDs[i] = static_cast<Id>(100 + m);
        c.MapTeam1[i] = team1;
        c.MapTeam2[i] = team2;
        c.MapTeam3[i] = "None";
        c.MapTeam4[i] = "None";
        c.MapPatchNames[i] = patch;
        // Maps follow one another in FragList; the entry after the newest frag stays zero.
        const Index first = c.FragListCount;
        // Truncating to FragListCount drops the zero entry past the last frag before the new frags
        // are appended; a fresh zero entry is pushed afterwards.
        c.FragList.resize(static_cast<std::size_t>(first));
        c.FragList.insert(c.FragList.end(), frags.begin(), frags.end());
        c.FragListCount = static_cast<Index>(c.FragList.size());
        c.FragList.push_back(FragRecord{});
        // Capacity counts the usable entries, not the trailing zero one.
        c.FragListCapacity = static_cast<Index>(c.FragList.size()) - 1;
        // The range is inclusive. An empty frag list gives {first, first - 1}, e.g. {5, 4}, which
        // FragsOfMap treats as empty.
        c.MapFragRange[i] = {first, c.FragListCount - 1};
        return m;
    }

    store::Collection c;

private:
    void SizePlayers()
    {
        // Player and clan rows share these arrays, so their size follows both counts plus six
        // spare slots.
        const auto slots = static_cast<std::size_t>(c.PlayerCount + c.ClanCount + 6);
        c.PlayerNames.resize(slots);
        c.PlayerClanIDs.resize(slots);
        c.PlayerVisibleFlags.resize(slots);
    }
};

// A recalculation's state around a collection: selection, results and a silent user interface.
struct Calculation
{
    // context takes references to the three members above it. They are declared first, so they are
    // constructed before it; that declaration order must stay.
    explicit Calculation(const store::Collection& collection) : context{collection, selection, results, ui} {}

    shared::SelectionState selection;
    stats::StatisticsResults results;
    testsupport::RecordingUserInterface ui;
    stats::CalculationContext context;

    // Reads one result cell by player row and category id.
    float Cell(Index row, Id category) const { return results.FragTot.Get(row, category); }

    // What the display hub does on a recalculation: fresh tables, the selection's maps, the
    // derived columns.
    void Recalculate()
    {
        // ReplaySelection writes into the tables that PrepareArraysForCalculation sizes, and
        // CalculateTotofFragDisplay reads what the replay wrote, so this order cannot change.
        stats::PrepareArraysForCalculation(context);
        stats::ReplaySelection(context);
        stats::CalculateTotofFragDisplay(context);
    }
};

} // namespace statstest
