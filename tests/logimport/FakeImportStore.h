/*
 * Implements the five ImportStore calls by recording into memory. GameNameToDataBase numbers games
 * in the order given. The player and weapon calls take the next id from the Collection's count and
 * write the name into its table. StoreMap and TransferMapToDataBase each append a StoredMap,
 * keeping the raw rows and also turning them back into names. Tests read games and maps
 * afterwards, and can set failGame, failPlayersFrom or failMapNamed beforehand to make a call
 * return an error.
 */
#pragma once
// An ImportStore that keeps what an import stores in memory, so the reader and the line handler
// can be checked without a database.

#include "logimport/ConvertName.h"
#include "shared/CategoryTable.h"
#include "logimport/ImportContext.h"
#include "store/Collection.h"
#include "store/MapWriter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

// A stored row with the import's numbers replaced by the names they stand for.
struct NamedRow
{
    std::string Killer;
    std::string Target;
    std::string Weapon;
    std::string Art; // the category name, or the event code as digits
    int Score = 0;
    int Time = 0;
    friend bool operator==(const NamedRow&, const NamedRow&) = default;
};

struct StoredMap
{
    shared::Id GameID = 0;
    std::string Name;
    std::string Patch;
    std::string Team1;
    std::string Team2;
    std::vector<logimport::TempFragRow> Rows;
    std::vector<NamedRow> Named;
};

class FakeImportStore : public logimport::ImportStore
{
public:
    std::vector<std::string> games;
    std::vector<StoredMap> maps;
    int failPlayersFrom = 0; // > 0: adding this many-th player and later ones fails

    bool failGame = false;
    std::string failMapNamed; // a map of this (converted) name fails to store

    logimport::StoreOutcome GameNameToDataBase(store::Collection&, logimport::ImportState& state,
                                               const std::string& name) override
    {
        // A failure returns id 0 with the error text and records nothing.
        if (failGame)
            return {0, "disk full"};
        games.push_back(name);
        // Game ids are 1-based positions in games. The id is also written into state.ImportGameID.
        state.ImportGameID = static_cast<shared::Id>(games.size());
        return {state.ImportGameID, ""};
    }

    logimport::StoreOutcome AddPlayerToPlayerDataBase(store::Collection& c, const std::string& name) override
    {
        // With failPlayersFrom = 3, players 1 and 2 get their ids and the third call fails, since
        // PlayerCount + 1 is then 3.
        if (failPlayersFrom > 0 && c.PlayerCount + 1 >= failPlayersFrom)
            return {0, "locked"};
        const auto id = static_cast<shared::Id>(c.PlayerCount + 1);
        c.PlayerCount = id;
        // The name table grows 500 slots past the new id so it can be indexed directly by id; slot
        // 0 stays unused.
        if (c.PlayerNames.size() <= static_cast<std::size_t>(id))
            c.PlayerNames.resize(id + 500);
        c.PlayerNames[id] = name;
        return {id, ""};
    }

    logimport::StoreOutcome AddWeaponToWeaponDataBase(store::Collection& c, const std::string& name) override
    {
        const auto id = static_cast<shared::Id>(c.WeaponCount + 1);
        c.WeaponCount = id;
        if (c.WeaponNames.size() <= static_cast<std::size_t>(id))
            c.WeaponNames.resize(id + 100);
        c.WeaponNames[id] = name;
        return {id, ""};
    }

    // A map with collection ids: Weapon names the collection's weapon, Art a kill, a suicide, a
    // built-in category or an event code.
    logimport::StoreOutcome StoreMap(store::Collection& c, const store::NewMap& newMap,
                                     const std::vector<shared::FragRecord>& frags) override
    {
        // Here the failing map is matched on the name exactly as NewMap gives it.
        if (!failMapNamed.empty() && newMap.MapName == failMapNamed)
            return {0, "constraint failed"};
        StoredMap map;
        map.GameID = newMap.GameID;
        map.Name = newMap.MapName;
        map.Patch = newMap.PatchName;
        map.Team1 = newMap.Team1;
        map.Team2 = newMap.Team2;
        map.Rows.reserve(frags.size());
        map.Named.reserve(frags.size());
        for (const shared::FragRecord& f : frags) {
            // Rows keep the raw ids, and Named resolves them against the Collection's tables.
            map.Rows.push_back({f.Killer, f.Target, f.Weapon, f.Art, f.Score, f.Time});
            NamedRow n;
            n.Killer = Player(c, f.Killer);
            n.Target = Player(c, f.Target);
            // Weapon 0, or an id outside the table, gives an empty name.
            n.Weapon = f.Weapon > 0 && static_cast<std::size_t>(f.Weapon) < c.WeaponNames.size()
                           ? c.WeaponNames[f.Weapon]
                           : "";
            // Art is checked against the suicide kind first. Then 1 to BuiltInCount are looked up
            // in the 1-based BuiltInTypeOfScoreNames, hence the - 1. Anything else is kept as
            // digits.
            if (f.Art == shared::FragKind::Suicide)
                n.Art = "Suicide";
            else if (f.Art >= 1 && f.Art <= shared::TypeOfScoreId::BuiltInCount)
                n.Art = std::string(shared::BuiltInTypeOfScoreNames[f.Art - 1]);
            else
                n.Art = std::to_string(f.Art);
            n.Score = f.Score;
            n.Time = f.Time;
            map.Named.push_back(n);
        }
        maps.push_back(std::move(map));
        return {static_cast<shared::Id>(maps.size()), ""};
    }

    logimport::StoreOutcome TransferMapToDataBase(store::Collection& c, logimport::ImportState& s) override
    {
        // On failure the map name, patch, team members and frag count are cleared all the same,
        // just as on success.
        if (!failMapNamed.empty() && logimport::ConvertName(s.LogMapName) == failMapNamed) {
            s.LogMapName.clear();
            s.LogPatchName.clear();
            for (auto& members : s.LogTeamMembers)
                members.clear();
            s.TempFragCount = 0;
            return {0, "constraint failed"};
        }
        StoredMap map;
        map.GameID = s.ImportGameID;
        // An empty map name is stored as "Unknown Map Name" and raises UnknownMapNameFound.
        map.Name = s.LogMapName.empty() ? "Unknown Map Name" : logimport::ConvertName(s.LogMapName);
        if (s.LogMapName.empty())
            s.UnknownMapNameFound = true;
        map.Patch = s.LogPatchName;
        // Teams use slots 1 and 2 of LogTeamMembers. A team beyond LogTeamCount, or an empty one,
        // is stored as None.
        map.Team1 =
            s.LogTeamCount >= 1 && !s.LogTeamMembers[1].empty() ? logimport::ConvertName(s.LogTeamMembers[1]) : "None";
        map.Team2 =
            s.LogTeamCount >= 2 && !s.LogTeamMembers[2].empty() ? logimport::ConvertName(s.LogTeamMembers[2]) : "None";
        // A negative TempFragCount reserves nothing, and the loop then adds no rows.
        map.Rows.reserve(static_cast<std::size_t>(std::max<shared::Index>(s.TempFragCount, 0)));
        map.Named.reserve(map.Rows.capacity());
        for (shared::Index i = 0; i < s.TempFragCount; ++i) {
            const auto& r = s.TempFragList[i];
            map.Rows.push_back(r);
            NamedRow n;
            n.Killer = Player(c, r.Killer);
            n.Target = Player(c, r.Target);
            // Unlike StoreMap, Weapon and Art here index the import's own LogWeaponNames and
            // LogTypeNames. An Art of 10000 or more is an event code and is shown as digits.
            n.Weapon = r.Weapon == 0 ? "" : s.LogWeaponNames[r.Weapon];
            n.Art = r.Art >= 10000 ? std::to_string(r.Art) : s.LogTypeNames[r.Art];
            n.Score = r.Score;
            n.Time = r.Time;
            map.Named.push_back(n);
        }
        maps.push_back(std::move(map));
        s.LogMapName.clear();
        s.LogPatchName.clear();
        for (auto& members : s.LogTeamMembers)
            members.clear();
        s.TempFragCount = 0;
        return {static_cast<shared::Id>(maps.size()), ""};
    }

    // Id 0, a negative id or one past the table gives an empty name.
    static std::string Player(const store::Collection& c, shared::Id id)
    {
        if (id <= 0 || static_cast<std::size_t>(id) >= c.PlayerNames.size())
            return "";
        return c.PlayerNames[id];
    }
};

} // namespace testsupport
