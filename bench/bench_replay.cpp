// Frags replayed per second by a full recalculation (fresh tables, every map replayed, derived
// columns) over a synthetic collection: 10,000,000 frags over 20,000 maps and 5,000 players.
//
// The players form 100 communities of 50 regulars; each map draws 8 to 16 players, mostly from
// one community and a few from anywhere, as servers with their regulars do. Frags are kills with
// eight weapons, a few suicides, and connects and leaves; every map starts and ends with a game
// event. Besides the rate the benchmark reports the pairs in PlayerVsPlayer and the peak resident
// memory of the process (which includes the 240 MB frag list itself).

#include "SyntheticCollection.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/CalculationContext.h"
#include "stats/DerivedColumns.h"
#include "stats/Recalculation.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using shared::FragRecord;

// 10,000,000 frags over 20,000 maps and 5,000 players.
const store::Collection& Collection()
{
    static const std::unique_ptr<store::Collection> collection =
        bench::MakeSyntheticCollection(bench::SyntheticShape{});
    return *collection;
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
    state.counters["peak_MB"] = bench::PeakResidentMegabytes();
    state.counters["frag_list_MB"] =
        static_cast<double>(collection.FragList.size() * sizeof(FragRecord)) / (1024.0 * 1024.0);
}
// Argument: the weapon filter (0 = all weapons).
BENCHMARK(BM_FullRecalculation)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
