#pragma once
// A synthetic collection for the statistics and view benchmarks, built straight into memory.
//
// Players form communities of regulars; each map draws 8 to 16 players, mostly from one
// community and a few from anywhere, as servers with their regulars do. Frags are kills with a
// few weapons, some suicides and (optionally) connects and leaves; every map starts and ends with
// a game event.

#include "stats/BuiltInCategories.h"
#include "store/Collection.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace bench {

using shared::Index;

struct SyntheticShape
{
    Index Maps = 20000;
    Index Players = 5000;
    Index FragsPerMap = 500; // game start and end included
    Index Weapons = 8;
    Index CommunitySize = 50;
    Index MapNames = 0; // 0: every map is "dm"; else maps bear one of this many names
    std::int32_t SecondsPerFrag = 2;
    bool ConnectsAndLeaves = true;
    std::uint64_t Seed = 0x9E3779B97F4A7C15ull;
};

struct Random
{
    std::uint64_t state;
    std::uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    Index Below(Index n) { return static_cast<Index>(Next() % static_cast<std::uint64_t>(n)); }
};

// Every category is displayed and the sort category is Frags.
inline std::unique_ptr<store::Collection> MakeSyntheticCollection(const SyntheticShape& shape)
{
    auto c = std::make_unique<store::Collection>();
    stats::InitData(*c);
    for (Index id = 1; id <= c->LastTypeOfScoreID; ++id)
        c->TypeDisplay[static_cast<std::size_t>(id)] = true;
    c->SortTypeID = c->SortByTypeOfScore = shared::TypeOfScoreId::Frags;

    store::ReDimPlayerArray(*c, shape.Players, false);
    c->PlayerCount = shape.Players;
    for (Index p = 1; p <= shape.Players; ++p) {
        c->PlayerNames[static_cast<std::size_t>(p)] = "Player" + std::to_string(p);
        c->PlayerVisibleFlags[static_cast<std::size_t>(p)] = true;
    }
    c->WeaponCount = shape.Weapons;
    c->WeaponNames.assign(static_cast<std::size_t>(shape.Weapons + 2), "w");

    // Every map belongs to the one game.
    c->GameCount = 1;
    c->GameIDs = {1};
    c->GameNames = {"Synthetic"};
    store::ReDimMapArray(*c, shape.Maps, false);
    store::ReDimFragListArray(*c, shape.Maps * shape.FragsPerMap, false);
    Random random{shape.Seed};
    Index next = 0;
    auto add = [&](shared::FragRecord frag) { c->FragList[static_cast<std::size_t>(next++)] = frag; };
    for (Index m = 0; m < shape.Maps; ++m) {
        const auto map = static_cast<std::size_t>(m);
        c->MapIDs[map] = static_cast<shared::Id>(m + 1);
        c->MapGameIDs[map] = 1;
        c->MapNames[map] = shape.MapNames > 0 ? "map" + std::to_string(random.Below(shape.MapNames)) : "dm";
        c->MapTeam1[map] = c->MapTeam2[map] = c->MapTeam3[map] = c->MapTeam4[map] = "None";
        const Index community = random.Below(shape.Players / shape.CommunitySize);
        const Index present = 8 + random.Below(9);
        std::int32_t players[16];
        for (Index i = 0; i < present; ++i)
            players[i] = static_cast<std::int32_t>(random.Below(10) == 0 ? 1 + random.Below(shape.Players)
                                                                         : 1 + community * shape.CommunitySize +
                                                                               random.Below(shape.CommunitySize));
        const Index first = next;
        add({0, 0, shared::EventCode::GameStart, 0, 0, 0});
        for (Index f = 1; f < shape.FragsPerMap - 1; ++f) {
            const auto time = static_cast<std::int32_t>(f) * shape.SecondsPerFrag;
            const std::int32_t killer = players[random.Below(present)];
            const auto weapon = static_cast<std::int32_t>(1 + random.Below(shape.Weapons));
            const Index roll = random.Below(100);
            if (roll < 3) {
                add({killer, 0, shared::FragKind::Suicide, weapon, -1, time});
            } else if (roll < 4 && shape.ConnectsAndLeaves) {
                add({killer, 0, roll % 2 ? shared::EventCode::PlayerLeft : shared::EventCode::PlayerConnected, 0, 0,
                     time});
            } else {
                std::int32_t target = players[random.Below(present)];
                if (target == killer)
                    target = players[(random.Below(present - 1) + 1) % present];
                add({killer, target, shared::FragKind::Kill, weapon, 1, time});
            }
        }
        add({0, 0, shared::EventCode::GameEnd, 0, 0,
             static_cast<std::int32_t>(shape.FragsPerMap) * shape.SecondsPerFrag});
        c->MapFragRange[map] = {first, next - 1};
    }
    c->MapCount = shape.Maps;
    c->FragListCount = next;
    return c;
}

// Peak resident memory of this process, from /proc.
inline double PeakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

} // namespace bench
