// The Single Player view's recalculation over a synthetic collection of 5,000 players and 20,000
// maps (4,000,000 frags): the map-by-map replay from cleared tables that fills every player's map
// series, then the accumulated replay; and one player's debrief built from it.
//
// Players form 100 communities of 50 regulars; each map draws 8 to 16 players, mostly from one
// community, and bears one of 200 map names. Frags are kills with eight weapons and a few
// suicides, between a game start and a game end. Besides the time the benchmark reports the
// series entries and the peak resident memory of the process (the frag list included).

#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/BuiltInCategories.h"
#include "stats/CalculationContext.h"
#include "stats/DerivedColumns.h"
#include "stats/Recalculation.h"
#include "stats/SinglePlayer.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using shared::FragRecord;
using shared::Index;

constexpr Index MapCount = 20000;
constexpr Index PlayerCount = 5000;
constexpr Index FragsPerMap = 200;
constexpr Index WeaponCount = 8;
constexpr Index CommunitySize = 50;
constexpr Index MapNameCount = 200;

struct Random
{
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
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
    for (Index id = 1; id <= c->LastTypeOfScoreID; ++id) {
        c->TypeDisplay[static_cast<std::size_t>(id)] = true;
    }
    c->SortTypeID = c->SortByTypeOfScore = shared::TypeOfScoreId::Frags;
    store::ReDimPlayerArray(*c, PlayerCount, false);
    c->PlayerCount = PlayerCount;
    for (Index p = 1; p <= PlayerCount; ++p) {
        c->PlayerNames[static_cast<std::size_t>(p)] = "Player" + std::to_string(p);
        c->PlayerVisibleFlags[static_cast<std::size_t>(p)] = true;
    }
    c->WeaponCount = WeaponCount;
    c->WeaponNames.assign(WeaponCount + 2, "w");

    store::ReDimMapArray(*c, MapCount, false);
    store::ReDimFragListArray(*c, MapCount * FragsPerMap, false);
    Random random;
    Index next = 0;
    for (Index m = 0; m < MapCount; ++m) {
        const auto map = static_cast<std::size_t>(m);
        c->MapIDs[map] = static_cast<shared::Id>(m + 1);
        c->MapGameIDs[map] = 1;
        c->MapNames[map] = "map" + std::to_string(random.Below(MapNameCount));
        c->MapTeam1[map] = c->MapTeam2[map] = c->MapTeam3[map] = c->MapTeam4[map] = "None";
        const Index community = random.Below(PlayerCount / CommunitySize);
        const Index present = 8 + random.Below(9);
        std::int32_t players[16];
        for (Index i = 0; i < present; ++i) {
            players[i] = static_cast<std::int32_t>(random.Below(10) == 0
                                                       ? 1 + random.Below(PlayerCount)
                                                       : 1 + community * CommunitySize + random.Below(CommunitySize));
        }
        const Index first = next;
        c->FragList[static_cast<std::size_t>(next++)] = {0, 0, shared::EventCode::GameStart, 0, 0, 0};
        for (Index f = 1; f < FragsPerMap - 1; ++f) {
            const auto time = static_cast<std::int32_t>(f * 3);
            const std::int32_t killer = players[random.Below(present)];
            const auto weapon = static_cast<std::int32_t>(1 + random.Below(WeaponCount));
            if (random.Below(100) < 3) {
                c->FragList[static_cast<std::size_t>(next++)] = {killer, 0, shared::FragKind::Suicide, weapon, -1, time};
            } else {
                std::int32_t target = players[random.Below(present)];
                if (target == killer) {
                    target = players[(random.Below(present - 1) + 1) % present];
                }
                c->FragList[static_cast<std::size_t>(next++)] = {killer, target, shared::FragKind::Kill, weapon, 1, time};
            }
        }
        c->FragList[static_cast<std::size_t>(next++)] = {0, 0, shared::EventCode::GameEnd, 0, 0,
                                                         static_cast<std::int32_t>(FragsPerMap * 3)};
        c->MapFragRange[map] = {first, next - 1};
    }
    c->MapCount = MapCount;
    c->FragListCount = next;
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
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// As the display hub runs it: the map-by-map replay in the Single Player view, then the
// accumulated replay as the Ranking view, then the derived columns of the totals.
void SinglePlayerRecalculation(stats::CalculationContext& context)
{
    shared::SelectionState& selection = context.Selection;
    selection.CurrentView = shared::TableView::SinglePlayer;
    stats::PrepareArraysForCalculation(context);
    stats::ReDimSinglePlayerData(context.Collection, context.Results);
    stats::ReplaySelection(context);
    selection.CurrentView = shared::TableView::Ranking;
    stats::PrepareArraysForCalculation(context);
    stats::ReplaySelection(context);
    stats::CalculateTotofFragDisplay(context);
    selection.CurrentView = shared::TableView::SinglePlayer;
    stats::CalculateTotofFragDisplay(context);
}

stats::CalculationContext MakeContext(const store::Collection& collection, shared::SelectionState& selection,
                                      stats::StatisticsResults& results, shared::UserInterface& ui)
{
    stats::CalculationContext context{collection, selection, results, ui};
    context.Hooks.AddMapToSinglePlayerMaps = stats::AddMapToSinglePlayerMaps;
    return context;
}

void BM_SinglePlayerRecalculation(benchmark::State& state)
{
    const store::Collection& collection = Collection();
    shared::SelectionState selection;
    stats::StatisticsResults results;
    shared::SilentUserInterface ui;
    stats::CalculationContext context = MakeContext(collection, selection, results, ui);
    for (auto _ : state) {
        SinglePlayerRecalculation(context);
        benchmark::DoNotOptimize(results.SinglePlayerMaps.data());
    }
    std::size_t entries = 0;
    for (const auto& series : results.SinglePlayerMaps) {
        entries += series.size();
    }
    state.counters["frags"] = static_cast<double>(collection.FragListCount);
    state.counters["series_entries"] = static_cast<double>(entries);
    state.counters["peak_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_SinglePlayerRecalculation)->Unit(benchmark::kMillisecond)->UseRealTime();

// One debrief: weapons, opponents, high scores and the per-map tables of a player, over all
// 5,000 players listed.
void BM_SinglePlayerDebrief(benchmark::State& state)
{
    const store::Collection& collection = Collection();
    shared::SelectionState selection;
    stats::StatisticsResults results;
    shared::SilentUserInterface ui;
    stats::CalculationContext context = MakeContext(collection, selection, results, ui);
    SinglePlayerRecalculation(context);
    std::vector<Index> display(static_cast<std::size_t>(PlayerCount));
    std::iota(display.begin(), display.end(), Index{1});
    std::vector<shared::Id> columns(11);
    std::iota(columns.begin(), columns.end(), shared::Id{1});
    Index position = 0;
    for (auto _ : state) {
        stats::CalculateSinglePlayer(position, collection, results, display, columns);
        position = (position + 97) % PlayerCount;
        benchmark::DoNotOptimize(results.SinglePlayerMapRows);
    }
    state.counters["map_rows"] = static_cast<double>(results.SinglePlayerMapRows);
    state.counters["peak_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_SinglePlayerDebrief)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
