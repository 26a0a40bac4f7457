// The plain site's game and map pages of a collection of 1,200 maps (one game, 200 players),
// each page with its graph image drawn by the chart renderer offscreen, as an export with
// graphs runs from the window: reported as images per second. The argument picks the image
// format (0: png, 1: jpg). A few graph images cost more than all the pages of the site together,
// so this is the export people wait for.

#include "ExportScene.h"
#include "ScratchFolder.h"
#include "SyntheticCollection.h"
#include "export/ExportDriver.h"
#include "graphs/ChartImageService.h"
#include "views/DisplayState.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kMaps = 1200;

std::size_t ImageFiles(const std::filesystem::path& folder)
{
    std::size_t images = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "images", error))
        images += entry.path().filename().string().starts_with("GRAPH");
    return images;
}

void BM_SiteExportWithImages(benchmark::State& state)
{
    bench::ScratchFolder scratch;
    if (scratch.path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const auto program = scratch.path / "program";
    const auto site = scratch.path / "site";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(site);

    bench::SyntheticShape shape;
    shape.Maps = kMaps;
    shape.Players = 200;
    shape.CommunitySize = 20;
    shape.FragsPerMap = 300;
    shape.MapNames = 40;
    auto collection = bench::MakeSyntheticCollection(shape);

    store::KVOptions& options = collection->KVOptions;
    options.UseTemplate = 0;
    options.ExMap = 1;
    options.ExGraph = 1;
    options.GamesMapsLegend = 1;
    options.GraphFormat = state.range(0) == 0 ? "png" : "jpg";
    options.HTMLDir = site.string();

    bench::ExportScene scene(*collection);
    graphs::ChartImageService images;

    const auto drawn = bench::ExportEachIteration(
        state, exporting::ExportRunMode::Interactive, options, scene, program,
        [&](exporting::ExportRequest& request) {
            request.GraphImages = &images;
            exporting::SetBuiltInSections(request.Sections, scene.View);
        },
        [&] { return ImageFiles(site); });
    if (!drawn)
        return;
    state.counters["images/s"] = benchmark::Counter(static_cast<double>(*drawn), benchmark::Counter::kIsRate);
    state.counters["images"] = static_cast<double>(ImageFiles(site));
    state.counters["pages"] = static_cast<double>(bench::PageFiles(site));
}
BENCHMARK(BM_SiteExportWithImages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

// The renderer needs an application object, made before the benchmarks run and gone before the
// program's own statics.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
