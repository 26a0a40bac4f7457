// Recalculating and redrawing the Ranking view of a synthetic collection: 5,000 players,
// 10,000,000 frags over 20,000 maps, every category shown, all maps selected. One iteration is
// what the main window does after a change of selection: DisplayData with recalculate and
// redraw. A second benchmark times the part after the replay alone (sort category, rows,
// grades, weapons and the drawing of the grid), and a third the TAB export text of the drawn
// grid. The last two time the Single Player view's redraw and its drill-down to the maps.

#include "SyntheticCollection.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "views/DisplayHub.h"
#include "views/GridExports.h"
#include "views/OpponentDrillDown.h"
#include "views/RankingView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace {

// 10,000,000 frags over 20,000 maps and 5,000 players.
store::Collection& Collection()
{
    static const std::unique_ptr<store::Collection> collection = [] {
        bench::SyntheticShape shape;
        shape.Seed = 0x2545F4914F6CDD1Dull;
        return bench::MakeSyntheticCollection(shape);
    }();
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

namespace {

// The Single Player view of the same collection, after one recalculation in that view: the
// redraw computes the debrief of the chosen player (twice, as the list's selection and the hub
// each draw it) and fills both grids and the lists.
struct SinglePlayerState : RankingState
{
    SinglePlayerState()
    {
        selection.CurrentView = shared::TableView::SinglePlayer;
        views::DisplayData(context, true, true);
    }
};

void BM_RedrawSinglePlayer(benchmark::State& state)
{
    SinglePlayerState s;
    for (auto _ : state) {
        views::DisplayData(s.context, false, true);
        benchmark::DoNotOptimize(s.controls.Players.TextMatrix(1, 1));
    }
    state.counters["weapon_rows"] = static_cast<double>(s.results.SinglePlayerWeaponRows);
    state.counters["opponents"] = static_cast<double>(s.results.SinglePlayerOpponentCount + 1);
}
BENCHMARK(BM_RedrawSinglePlayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The drill-down to the maps both players played: the chosen player against his first opponent.
void BM_OpponentMaps(benchmark::State& state)
{
    SinglePlayerState s;
    s.display.SelectedOpponent =
        s.display.ListedRow(static_cast<shared::Index>(std::get<double>(s.results.SinglePlayerOpponents.at(0)[0])));
    for (auto _ : state) {
        views::CalculateSinglePlayerOppMap(s.context);
        views::DisplaySinglePlayerOppMaps(s.context);
        benchmark::DoNotOptimize(s.controls.flxOpponents.TextMatrix(1, 1));
    }
    state.counters["player_maps"] = static_cast<double>(s.results.SinglePlayerMapCount(s.display.SelectedPlayerRow));
    state.counters["rows"] = static_cast<double>(s.display.SinglePlayer.OpponentMapRows);
}
BENCHMARK(BM_OpponentMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
