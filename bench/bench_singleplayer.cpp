// The Single Player view's recalculation over a synthetic collection of 5,000 players and 20,000
// maps (4,000,000 frags): the map-by-map replay from cleared tables that fills every player's map
// series, then the accumulated replay; and one player's debrief built from it.
//
// Players form 100 communities of 50 regulars; each map draws 8 to 16 players, mostly from one
// community, and bears one of 200 map names. Frags are kills with eight weapons and a few
// suicides, between a game start and a game end. Besides the time the benchmark reports the
// series entries and the peak resident memory of the process (the frag list included).

#include "SyntheticCollection.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/CalculationContext.h"
#include "stats/DerivedColumns.h"
#include "stats/Recalculation.h"
#include "stats/SinglePlayer.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using shared::Index;

// 4,000,000 frags over 20,000 maps (bearing 200 map names) and 5,000 players.
const store::Collection& Collection()
{
    static const std::unique_ptr<store::Collection> collection = [] {
        bench::SyntheticShape shape;
        shape.FragsPerMap = 200;
        shape.MapNames = 200;
        shape.SecondsPerFrag = 3;
        shape.ConnectsAndLeaves = false;
        shape.Seed = 0x2545F4914F6CDD1Dull;
        return bench::MakeSyntheticCollection(shape);
    }();
    return *collection;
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
    state.counters["peak_MB"] = bench::PeakResidentMegabytes();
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
    std::vector<Index> display(static_cast<std::size_t>(collection.PlayerCount));
    std::iota(display.begin(), display.end(), Index{1});
    std::vector<shared::Id> columns(11);
    std::iota(columns.begin(), columns.end(), shared::Id{1});
    Index position = 0;
    for (auto _ : state) {
        stats::CalculateSinglePlayer(position, collection, results, display, columns);
        position = (position + 97) % collection.PlayerCount;
        benchmark::DoNotOptimize(results.SinglePlayerMapRows);
    }
    state.counters["map_rows"] = static_cast<double>(results.SinglePlayerMapRows);
    state.counters["peak_MB"] = bench::PeakResidentMegabytes();
}
BENCHMARK(BM_SinglePlayerDebrief)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
