// Recalculating and redrawing the Ranking view of a synthetic collection: 5,000 players,
// 10,000,000 frags over 20,000 maps, every category shown, all maps selected. One iteration is
// what the main window does after a change of selection: DisplayData with recalculate and
// redraw. A second benchmark times the part after the replay alone (sort category, rows,
// grades, weapons and the drawing of the grid), and a third the TAB export text of the drawn
// grid.

#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/BuiltInCategories.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "views/DisplayHub.h"
#include "views/GridExports.h"
#include "views/RankingView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

// Players in communities of 50 regulars; each map draws 8 to 16 of them, mostly from one
// community. Kills with eight weapons, a few suicides, connects and leaves.
std::unique_ptr<store::Collection> MakeCollection()
{
    auto c = std::make_unique<store::Collection>();
    stats::InitData(*c);
    for (Index id = 1; id <= c->LastTypeOfScoreID; ++id)
        c->TypeDisplay[static_cast<std::size_t>(id)] = true;
    c->SortTypeID = shared::TypeOfScoreId::Frags;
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
            const auto time = static_cast<std::int32_t>(f * 2);
            const std::int32_t killer = players[random.Below(present)];
            const Index roll = random.Below(100);
            if (roll < 3) {
                c->FragList.push_back({killer, 0, shared::FragKind::Suicide,
                                       static_cast<std::int32_t>(1 + random.Below(WeaponCount)), -1, time});
            } else if (roll < 4) {
                c->FragList.push_back(
                    {killer, 0, roll % 2 ? shared::EventCode::PlayerLeft : shared::EventCode::PlayerConnected, 0, 0,
                     time});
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

store::Collection& Collection()
{
    static const std::unique_ptr<store::Collection> collection = MakeCollection();
    return *collection;
}

struct RankingState
{
    RankingState() : context{Collection(), selection, results, display, controls, ui, {}}
    {
        selection.CurrentView = shared::TableView::Ranking;
    }
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    shared::SilentUserInterface ui;
    views::ViewContext context;
};

void BM_RecalculateAndRedrawRanking(benchmark::State& state)
{
    RankingState s;
    for (auto _ : state) {
        views::DisplayData(s.context, true, true);
        benchmark::DoNotOptimize(s.controls.Players.TextMatrix(1, 2));
    }
    state.counters["rows"] = static_cast<double>(s.display.DisplayCount);
    state.counters["frags_per_second"] =
        benchmark::Counter(static_cast<double>(Collection().FragListCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalculateAndRedrawRanking)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawRankingOnly(benchmark::State& state)
{
    RankingState s;
    views::DisplayData(s.context, true, false);
    for (auto _ : state) {
        views::DisplayData(s.context, false, true);
        benchmark::DoNotOptimize(s.controls.Players.TextMatrix(1, 2));
    }
    state.counters["rows"] = static_cast<double>(s.display.DisplayCount);
}
BENCHMARK(BM_RedrawRankingOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RankingAsTabTable(benchmark::State& state)
{
    RankingState s;
    views::DisplayData(s.context, true, true);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = views::GridAsTabTable(s.controls.Players, "All Games", "All Maps");
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_RankingAsTabTable)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
