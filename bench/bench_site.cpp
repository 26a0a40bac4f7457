// Page output of the plain site: the ranking pages, front page and legend of a collection of
// 5,000 players with twelve shown categories, written into a temporary folder. Reported as
// pages per second.

#include "site/FrontPage.h"
#include "site/RankingPages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kPlayers = 5000;

void BM_PlainSitePages(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvalo-bench-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder(made);

    store::KVOptions options;
    options.HTMLDir = folder.string() + "/";
    site::PageStyle style;
    shared::SilentUserInterface ui;
    site::PageWriting writing(ui);

    stats::FragTotTable fragTot;
    fragTot.Reset(kPlayers + 1, 12);
    std::vector<std::string> names(kPlayers + 2);
    std::vector<std::string> typeNames = {"",    "Kill", "Deaths", "Suicide", "Frags", "Efficiency", "Skill",
                                          "Rel. Frags", "Rank", "Time", "FPH", "Maps Played", "Custom"};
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
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_PlainSitePages)->Unit(benchmark::kMillisecond);

} // namespace
