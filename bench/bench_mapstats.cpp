// Map Statistics of a 5,000-map collection whose maps bear 2,000 different names, at three numbers
// of players (the same frags, spread over more or fewer players). One iteration is what switching
// the mode on does: DisplayData with recalculate and redraw in the Map Statistics view. The time
// should follow the frags and the rows in use per name, not the number of players.

#include "SyntheticCollection.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "views/DisplayHub.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

store::Collection& Collection(shared::Index players)
{
    static std::map<shared::Index, std::unique_ptr<store::Collection>> made;
    auto& slot = made[players];
    if (!slot) {
        bench::SyntheticShape shape;
        shape.Maps = 5000;
        shape.MapNames = 2000;
        shape.Players = players;
        shape.FragsPerMap = 200;
        shape.Seed = 0x5851F42D4C957F2Dull;
        slot = bench::MakeSyntheticCollection(shape);
    }
    return *slot;
}

void BM_MapStatistics(benchmark::State& state)
{
    store::Collection& collection = Collection(state.range(0));
    shared::SelectionState selection;
    selection.CurrentView = shared::TableView::MapStatistics;
    selection.SelectionMode = shared::DataSelectionMode::MapStatistics;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    shared::SilentUserInterface ui;
    views::ViewContext context{collection, selection, results, display, controls, ui, {}};
    for (auto _ : state) {
        views::DisplayData(context, true, true);
        benchmark::DoNotOptimize(controls.Players.TextMatrix(1, 1));
    }
    state.counters["names"] = static_cast<double>(display.MapStats.MapStatRowCount);
    state.counters["frags"] = static_cast<double>(collection.FragListCount);
}
BENCHMARK(BM_MapStatistics)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
