// Frags replayed per second by a full recalculation (fresh tables, every map replayed, derived
// columns) over a synthetic collection: 10,000,000 frags over 20,000 maps and 5,000 players.
//
// The players form 100 communities of 50 regulars; each map draws 8 to 16 players, mostly from
// one community and a few from anywhere, as servers with their regulars do. Frags are kills with
// eight weapons, a few suicides, and connects and leaves; every map starts and ends with a game
// event. Besides the rate the benchmark reports the pairs in PlayerVsPlayer and the peak resident
// memory of the process (which includes the 240 MB frag list itself).

#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/BuiltInCategories.h"
#include "stats/CalculationContext.h"
#include "stats/DerivedColumns.h"
#include "stats/Recalculation.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

using shared::FragRecord;
using shared::Index;

constexpr Index MapCount = 20000;
constexpr Index PlayerCount = 5000;
constexpr Index FragCount = 10000000;
constexpr Index WeaponCount = 8;
constexpr Index CommunitySize = 50;

struct Random
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    Index Below(Index n) { return static_cast<Index>(Next() % static_cast<std::uint64_t>(n)); }
};

std::unique_ptr<store::Collection> MakeCollection()
{
    auto c = std::make_unique<store::Collection>();
    stats::InitData(*c);
    for (Index id = 1; id <= c->LastTypeOfScoreID; ++id)
        c->TypeDisplay[static_cast<std::size_t>(id)] = true;
    c->PlayerCount = PlayerCount;
    c->PlayerNames.resize(PlayerCount + 6);
    c->PlayerClanIDs.assign(PlayerCount + 6, 0);
    c->PlayerVisibleFlags.assign(PlayerCount + 6, true);
    for (Index p = 1; p <= PlayerCount; ++p)
        c->PlayerNames[static_cast<std::size_t>(p)] = "Player" + std::to_string(p);
    c->WeaponCount = WeaponCount;
    c->WeaponNames.assign(WeaponCount + 2, "w");

    c->MapCount = MapCount;
    const auto maps = static_cast<std::size_t>(MapCount);
    c->MapGameIDs.assign(maps, 1);
    c->MapNames.assign(maps, "dm");
    c->MapIDs.resize(maps);
    c->MapPatchIDs.assign(maps, 0);
    c->MapTeam1.assign(maps, "None");
    c->MapTeam2.assign(maps, "None");
    c->MapTeam3.assign(maps, "None");
    c->MapTeam4.assign(maps, "None");
    c->MapPatchNames.assign(maps, "");
    c->MapFragRange.resize(maps);
    c->FragList.reserve(static_cast<std::size_t>(FragCount) + 1);

    Random random;
    const Index perMap = FragCount / MapCount;
    for (Index m = 0; m < MapCount; ++m) {
        c->MapIDs[static_cast<std::size_t>(m)] = static_cast<shared::Id>(m + 1);
        const Index community = random.Below(PlayerCount / CommunitySize);
        const Index present = 8 + random.Below(9);
        std::int32_t players[16];
        for (Index i = 0; i < present; ++i)
            players[i] = static_cast<std::int32_t>(random.Below(10) == 0
                                                       ? 1 + random.Below(PlayerCount)
                                                       : 1 + community * CommunitySize + random.Below(CommunitySize));
        const Index first = static_cast<Index>(c->FragList.size());
        c->FragList.push_back({0, 0, shared::EventCode::GameStart, 0, 0, 0});
        for (Index f = 1; f < perMap - 1; ++f) {
            const std::int32_t time = static_cast<std::int32_t>(f * 2);
            const std::int32_t killer = players[random.Below(present)];
            const Index roll = random.Below(100);
            if (roll < 3) {
                c->FragList.push_back({killer, 0, shared::FragKind::Suicide,
                                       static_cast<std::int32_t>(1 + random.Below(WeaponCount)), -1, time});
            } else if (roll < 4) {
                c->FragList.push_back({killer, 0, roll % 2 ? shared::EventCode::PlayerLeft
                                                          : shared::EventCode::PlayerConnected,
                                       0, 0, time});
            } else {
                std::int32_t target = players[random.Below(present)];
                if (target == killer)
                    target = players[(random.Below(present - 1) + 1) % present];
                c->FragList.push_back({killer, target, shared::FragKind::Kill,
                                       static_cast<std::int32_t>(1 + random.Below(WeaponCount)), 1, time});
            }
        }
        c->FragList.push_back({0, 0, shared::EventCode::GameEnd, 0, 0, static_cast<std::int32_t>(perMap * 2)});
        c->MapFragRange[static_cast<std::size_t>(m)] = {first, static_cast<Index>(c->FragList.size()) - 1};
    }
    c->FragListCount = static_cast<Index>(c->FragList.size());
    c->FragList.push_back(FragRecord{});
    c->FragListCapacity = c->FragListCount;
    return c;
}

const store::Collection& Collection()
{
    static const std::unique_ptr<store::Collection> collection = MakeCollection();
    return *collection;
}

double PeakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

void BM_FullRecalculation(benchmark::State& state)
{
    const store::Collection& collection = Collection();
    shared::SelectionState selection;
    selection.WeaponFilter = static_cast<shared::Id>(state.range(0));
    stats::StatisticsResults results;
    shared::SilentUserInterface ui;
    stats::CalculationContext context{collection, selection, results, ui};
    for (auto _ : state) {
        stats::PrepareArraysForCalculation(context);
        stats::ReplaySelection(context);
        stats::CalculateTotofFragDisplay(context);
        benchmark::DoNotOptimize(results.FragTot(1, shared::TypeOfScoreId::Skill));
    }
    state.counters["frags_per_second"] =
        benchmark::Counter(static_cast<double>(collection.FragListCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["pairs"] = static_cast<double>(results.PlayerVsPlayer.PairCount());
    state.counters["peak_MB"] = PeakResidentMegabytes();
    state.counters["frag_list_MB"] =
        static_cast<double>(collection.FragList.size() * sizeof(FragRecord)) / (1024.0 * 1024.0);
}
// Argument: the weapon filter (0 = all weapons).
BENCHMARK(BM_FullRecalculation)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
