// How the HTML export grows with the players: both sites of a synthetic collection of 1,000 and
// of 10,000 players (4 maps of 200 frags per 10 players, so that nearly every player is ranked),
// every section that writes a page per player switched on (player pages, debriefs, the rankings
// and high scores; no maps pages, no graph images). Each export runs three times through the
// driver into a folder of its own; the program prints the best time of each and the ratio
// 10,000 / 1,000 per site, which should stay within 12x. Set TMPDIR to a memory file system
// (/dev/shm) to leave the disk out of the figures.
//
// Usage: bench_siteplayers [small large]   (the two player counts; 1000 10000 by default)

#include "ExportScene.h"
#include "ScratchFolder.h"
#include "SyntheticCollection.h"
#include "TemplateFiles.h"
#include "export/ExportDriver.h"
#include "stats/StatisticsResults.h"
#include "templatesite/TemplateExport.h"
#include "views/DisplayState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Figure
{
    double Seconds = 0;
    std::size_t Pages = 0;
    bool Ok = false;
};

Figure ExportSite(shared::Index players, bool templates, const std::filesystem::path& scratch)
{
    const auto program = scratch / (std::string(templates ? "template-" : "plain-") + std::to_string(players));
    const auto site = program / "site";
    std::filesystem::create_directories(site);
    bench::WriteBareTemplates(templatesite::DefaultTemplateFolder(program));

    bench::SyntheticShape shape;
    shape.Players = players;
    // Enough maps for every player to play some: 4 maps per 10 players.
    shape.Maps = players * 4 / 10;
    shape.FragsPerMap = 200;
    shape.MapNames = 20;
    auto collection = bench::MakeSyntheticCollection(shape);

    store::KVOptions& options = collection->KVOptions;
    options.UseTemplate = templates ? 1 : 0;
    options.DefaultTemplate = 1;
    options.ExRanking = 1;
    options.ExHighScore = 1;
    options.ExIndvPlayer = 1;
    options.ExMap = 0;
    options.ExGraph = 0;
    options.ExDebrief = 1;
    options.LongDebriefs = templates ? 1 : 0;
    options.HTMLDir = site.string() + "/";

    bench::ExportScene scene(*collection);

    exporting::ExportRequest request(exporting::ExportRunMode::RealTime, options, *collection, scene.Selection,
                                     scene.Ui);
    request.ProgramFolder = program;
    if (templates)
        templatesite::PlugTemplateSite(request, scene.View, {});
    else
        exporting::SetBuiltInSections(request.Sections, scene.View);

    // The best of three: the machine's other work only ever adds time. The later runs replace the
    // site the first one published, as a scheduled export does.
    Figure figure;
    figure.Ok = true;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        figure.Ok = exporting::ExportHtml(request) == exporting::ExportOutcome::Done && figure.Ok;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figure.Seconds = run == 0 ? seconds : std::min(figure.Seconds, seconds);
    }
    figure.Pages = bench::PageFiles(site);
    std::error_code error;
    std::filesystem::remove_all(program, error);
    return figure;
}

} // namespace

int main(int argc, char** argv)
{
    shared::Index small = 1000;
    shared::Index large = 10000;
    if (argc == 3) {
        small = std::atol(argv[1]);
        large = std::atol(argv[2]);
    }
    if (small < 1 || large < 1) {
        std::fprintf(stderr, "Usage: bench_siteplayers [small large]\n");
        return 2;
    }
    bench::ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::fprintf(stderr, "No temporary folder could be made.\n");
        return 1;
    }
    bool allOk = true;
    for (const bool templates : {false, true}) {
        const char* name = templates ? "template site" : "plain site";
        const Figure a = ExportSite(small, templates, scratch.path);
        const Figure b = ExportSite(large, templates, scratch.path);
        for (const auto& [players, f] : {std::pair{small, a}, std::pair{large, b}})
            std::printf("%-14s %7ld players %9.3f s %7zu pages%s\n", name, static_cast<long>(players), f.Seconds,
                        f.Pages, f.Ok ? "" : "  (the export failed)");
        const double ratio = b.Seconds / a.Seconds;
        std::printf("%-14s ratio %ld / %ld players: %.2fx (target 12x: %s)\n", name, static_cast<long>(large),
                    static_cast<long>(small), ratio, ratio <= 12.0 ? "met" : "NOT met");
        allOk = allOk && a.Ok && b.Ok;
    }
    return allOk ? 0 : 1;
}
