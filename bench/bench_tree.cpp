// The games-and-maps tree and the choosers of a 20,000-map collection: 200 games, 60 map names,
// 5 patch names (spelt in two cases). They are filled again after every import, delete and rename
// and when a collection opens; one iteration fills the tree's nodes, the patch chooser and the game
// and map choosers as an opening does, the second builds the map-name list of "Scores by Maps"
// into its chooser.

#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "views/Choosers.h"
#include "views/GamesTree.h"
#include "views/MapStatsView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using shared::Index;

constexpr Index Maps = 20000;
constexpr Index Games = 200;

std::unique_ptr<store::Collection> MakeCollection()
{
    auto c = std::make_unique<store::Collection>();
    c->GameCount = Games;
    for (Index g = 0; g < Games; ++g) {
        c->GameNames.push_back("Game " + std::to_string((g * 37) % Games));
        c->GameIDs.push_back(g + 1);
    }
    c->MapCount = Maps;
    const char* patches[] = {"CTF", "ctf", "Rocket Arena", "Lithium", "Action Quake", "Team Fortress"};
    for (Index m = 0; m < Maps; ++m) {
        c->MapGameIDs.push_back(1 + m % Games);
        c->MapNames.push_back((m % 3 == 0 ? "DM" : "dm") + std::to_string(m % 60));
        c->MapIDs.push_back(m + 1);
        c->MapTeam1.push_back(m % 4 == 0 ? "Alice|" : "None");
        c->MapTeam2.push_back("None");
        c->MapPatchNames.push_back(patches[m % 6]);
    }
    c->KVOptions.GameOrderAlpha = true;
    return c;
}

struct TreeState
{
    TreeState() : collection(MakeCollection()), context{*collection, selection, results, display, controls, ui, {}}
    {
        views::BindSelectionHooks(context.Hooks);
    }
    std::unique_ptr<store::Collection> collection;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    shared::SilentUserInterface ui;
    views::ViewContext context;
};

void BM_FillTreeAndChoosers(benchmark::State& state)
{
    TreeState s;
    for (auto _ : state) {
        views::FillSelectionControls(s.context);
        benchmark::DoNotOptimize(s.controls.TreeView1.Nodes.data());
    }
    state.counters["nodes"] = static_cast<double>(s.controls.TreeView1.Nodes.size());
    state.counters["maps/s"] =
        benchmark::Counter(static_cast<double>(Maps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FillTreeAndChoosers)->Unit(benchmark::kMillisecond);

void BM_MapNameChooser(benchmark::State& state)
{
    TreeState s;
    s.selection.TreeMode = false;
    for (auto _ : state) {
        views::UpDateChooseMapForMap(s.context);
        benchmark::DoNotOptimize(s.controls.ChooseMapForMap.Items.data());
    }
    state.counters["entries"] = static_cast<double>(s.controls.ChooseMapForMap.ListCount());
    state.counters["maps/s"] =
        benchmark::Counter(static_cast<double>(Maps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MapNameChooser)->Unit(benchmark::kMillisecond);

} // namespace
