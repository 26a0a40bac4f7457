// The player debriefs of the template site, reported as pages per second:
// - BM_TemplateDebriefs/<players>: the template export through the driver with only the long
//   debriefs switched on (no graph images): the recalculations, one page per ranked player with
//   the single-player tables rebuilt for each, and the index "inddeb.html". 500 maps of 200 frags
//   over the given number of players.

#include "ExportScene.h"
#include "ScratchFolder.h"
#include "SyntheticCollection.h"
#include "TemplateFiles.h"
#include "export/ExportDriver.h"
#include "stats/StatisticsResults.h"
#include "templatesite/TemplateExport.h"
#include "views/DisplayState.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using bench::PageFiles;
using bench::ScratchFolder;

void BM_TemplateDebriefs(benchmark::State& state)
{
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const auto program = scratch.path / "program";
    const auto templates = templatesite::DefaultTemplateFolder(program);
    const auto site = scratch.path / "site";
    bench::WriteBareTemplates(templates);
    std::filesystem::create_directories(site);

    bench::SyntheticShape shape;
    shape.Players = state.range(0);
    shape.Maps = 500;
    shape.FragsPerMap = 200;
    shape.MapNames = 20;
    auto collection = bench::MakeSyntheticCollection(shape);

    store::KVOptions& options = collection->KVOptions;
    options.UseTemplate = 1;
    options.DefaultTemplate = 1;
    options.ExRanking = 0;
    options.ExHighScore = 0;
    options.ExMap = 0;
    options.ExGraph = 0;
    options.LongDebriefs = 1;
    options.HTMLDir = site.string() + "/";

    bench::ExportScene scene(*collection);

    const auto pages = bench::ExportEachIteration(
        state, exporting::ExportRunMode::RealTime, options, scene, program,
        [&](exporting::ExportRequest& request) { templatesite::PlugTemplateSite(request, scene.View, {}); },
        [&] { return PageFiles(site); });
    if (!pages)
        return;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(*pages), benchmark::Counter::kIsRate);
    state.counters["pages"] = static_cast<double>(PageFiles(site));
}
BENCHMARK(BM_TemplateDebriefs)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
