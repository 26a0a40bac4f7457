// A graph run over the whole synthetic collection (10,000,000 frags over 20,000 maps and 5,000
// players): all games, one series per player, sampled at the window's 400 points plus the end of
// every map. Reports frags replayed per second, the samples taken, the changes the sample table
// holds, the peak resident memory of the process and how far the runs raised it above the peak of
// building the collection (whose frag list alone takes 229 MB). A second benchmark times the chart
// model of such a run: the 20 best of the 5,000 series with their trends.

#include "SyntheticCollection.h"
#include "shared/UserInterface.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"
#include "store/Collection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace TypeId = shared::TypeOfScoreId;

const store::Collection& Collection()
{
    static const std::unique_ptr<store::Collection> collection =
        bench::MakeSyntheticCollection(bench::SyntheticShape{});
    return *collection;
}

stats::graph::GraphChoices AllGames(shared::Id typeId)
{
    stats::graph::GraphChoices choices;
    choices.TypeOfScoreId = typeId;
    choices.WindowWidthPixels = 800;
    return choices;
}

void BM_GraphRunAllGames(benchmark::State& state)
{
    const store::Collection& collection = Collection();
    const double peakBefore = bench::PeakResidentMegabytes();
    const stats::graph::GraphChoices choices = AllGames(static_cast<shared::Id>(state.range(0)));
    shared::SilentUserInterface ui;
    stats::graph::GraphRun run;
    for (auto _ : state) {
        run = stats::graph::DisplayData(collection, choices, ui);
        benchmark::DoNotOptimize(run.GraphStep);
    }
    state.counters["frags_per_second"] =
        benchmark::Counter(static_cast<double>(collection.FragListCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["samples"] = static_cast<double>(run.LastStep());
    state.counters["sample_changes"] = static_cast<double>(run.GraphArray.ChangeCount());
    state.counters["peak_MB"] = bench::PeakResidentMegabytes();
    state.counters["peak_rise_MB"] = bench::PeakResidentMegabytes() - peakBefore;
}
// Argument: the category followed (1 Kill, 5 Efficiency, 6 Skill, 22 Total).
BENCHMARK(BM_GraphRunAllGames)
    ->Arg(TypeId::Kill)
    ->Arg(TypeId::Efficiency)
    ->Arg(TypeId::Skill)
    ->Arg(TypeId::Total)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LineChartOfTheRun(benchmark::State& state)
{
    const store::Collection& collection = Collection();
    shared::SilentUserInterface ui;
    const stats::graph::GraphRun run = stats::graph::DisplayData(collection, AllGames(TypeId::Kill), ui);
    stats::graph::ChartOptions options;
    options.ShowTrend = true;
    std::size_t points = 0;
    for (auto _ : state) {
        const stats::graph::ChartModel chart = stats::graph::DisplayNewChart(collection, run, options);
        points = 0;
        for (const stats::graph::ChartSeries& series : chart.Series)
            points += series.Points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_LineChartOfTheRun)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
