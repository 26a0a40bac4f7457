// The plain site of a collection of 5,000 players, reported as pages per second:
// - BM_PlainSiteExport: the whole export through the driver (options, folder and decorations,
//   the recalculations of every section, every page of the built-in sections: player pages,
//   high scores with the weapon rankings, ranking, clan pages, the game and map pages, player
//   debriefs, team debriefs, front page, legend; no graph images). The players form two clans
//   (by community), so most maps are clan matches with a page of their own; the last map is
//   played in two teams.
// - BM_PlainSitePages: the page writers alone (ranking pages, front page, legend) on a prepared
//   table with twelve shown categories.

#include "ExportScene.h"
#include "ScratchFolder.h"
#include "SyntheticCollection.h"
#include "export/ExportDriver.h"
#include "site/FrontPage.h"
#include "site/RankingPages.h"
#include "stats/StatisticsResults.h"
#include "views/DisplayState.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPlayers = 5000;

using bench::PageFiles;
using bench::ScratchFolder;

void BM_PlainSiteExport(benchmark::State& state)
{
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const auto program = scratch.path / "program";
    const auto site = scratch.path / "site";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(site);
    for (const char* decoration : {"velmbanner.jpg", "velmbut.gif", "wall3.jpg"})
        std::ofstream(program / decoration, std::ios::binary) << std::string(4096, 'x');

    bench::SyntheticShape shape;
    shape.Players = kPlayers;
    shape.Maps = 2000;
    shape.FragsPerMap = 200;
    auto collection = bench::MakeSyntheticCollection(shape);
    collection->ClanCount = 2;
    collection->ClanNames.assign(2 + 201, {});
    collection->ClanNames[1] = {"Reds", "R"};
    collection->ClanNames[2] = {"Blues", "B"};
    for (int p = 1; p <= kPlayers; ++p)
        collection->PlayerClanIDs[static_cast<std::size_t>(p)] =
            static_cast<shared::Id>((p - 1) / shape.CommunitySize % 2 + 1);
    // Everybody on the last map joins the blue or the red team at its start.
    const auto last = static_cast<std::size_t>(collection->MapCount - 1);
    collection->MapTeam1[last] = "Blue";
    collection->MapTeam2[last] = "Red";
    const store::FragRange range = collection->MapFragRange[last];
    std::set<std::int32_t> present;
    for (shared::Index f = range.First; f <= range.Last; ++f) {
        const shared::FragRecord& frag = collection->FragList[static_cast<std::size_t>(f)];
        if (frag.Art == shared::FragKind::Kill)
            present.insert({frag.Killer, frag.Target});
    }
    shared::Index at = range.First + 1;
    std::int32_t team = 1;
    for (const std::int32_t player : present) {
        collection->FragList[static_cast<std::size_t>(at++)] = {
            player, 0, shared::EventCode::PlayerConnectedWithTeam, 0, team, 1};
        team = 3 - team;
    }

    store::KVOptions& options = collection->KVOptions;
    options.UseTemplate = 0;
    options.ExRanking = 1;
    options.ExIndvPlayer = 1;
    options.ExHighScore = 1;
    options.ClanTeamTables = 1;
    options.ExMap = 1;
    options.ExDebrief = 1;
    options.TeamDebrief = 1;
    options.HTMLDir = site.string();

    bench::ExportScene scene(*collection);

    const auto pages = bench::ExportEachIteration(
        state, exporting::ExportRunMode::Interactive, options, scene, program,
        [&](exporting::ExportRequest& request) { exporting::SetBuiltInSections(request.Sections, scene.View); },
        [&] { return PageFiles(site); });
    if (!pages)
        return;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(*pages), benchmark::Counter::kIsRate);
    state.counters["pages"] = static_cast<double>(PageFiles(site));
    std::size_t teamPages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(site))
        teamPages += entry.path().filename().string().starts_with("team");
    state.counters["team pages"] = static_cast<double>(teamPages);
}
BENCHMARK(BM_PlainSiteExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSitePages(benchmark::State& state)
{
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }

    store::KVOptions options;
    options.HTMLDir = scratch.path.string() + "/";
    site::PageStyle style;
    shared::SilentUserInterface ui;
    site::PageWriting writing(ui);

    stats::FragTotTable fragTot;
    fragTot.Reset(kPlayers + 1, 12);
    std::vector<std::string> names(kPlayers + 2);
    std::vector<std::string> typeNames = {"",           "Kill",        "Deaths",     "Suicide", "Frags",
                                          "Efficiency", "Skill",       "Rel. Frags", "Rank",    "Time",
                                          "FPH",        "Maps Played", "Custom"};
    site::RankingTable table;
    for (int r = 1; r <= kPlayers; ++r) {
        names[static_cast<std::size_t>(r)] = "Player &lt;" + std::to_string(r) + "&gt;";
        for (int c = 1; c <= 12; ++c)
            fragTot(r, c) = static_cast<float>((r * 37 + c * 11) % 997) / 7.0f;
        table.Rows.push_back(r);
    }
    table.Columns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    table.FragTot = &fragTot;
    table.TypeOfScoreNames = &typeNames;
    table.HTMLPlayerNames = &names;
    table.SortTypeID = 4;
    table.SortedBy = 4;
    table.LinkPlayerPages = true;
    const site::FrontPageTotals totals{kPlayers, 3, 400, 123456, 130000, 6544};

    std::int64_t pages = 0;
    for (auto _ : state) {
        writing.WrittenPages.clear();
        site::WriteRankingPages(options, style, table, writing);
        site::FrontPageToHTML(options, style, totals, writing);
        site::LegendToHTML(options, style, writing);
        pages += static_cast<std::int64_t>(writing.WrittenPages.size());
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSitePages)->Unit(benchmark::kMillisecond);

} // namespace
