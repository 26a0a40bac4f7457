// The graph of the example collection that ships in examples/: both logs imported as a user would,
// then the player graph of "Kill" over all games against the Ranking view of all games.

#include "ViewsFixture.h"

#include "logimport/DataBaseImportStore.h"
#include "shared/NumberFormat.h"
#include "logimport/ImportDriver.h"
#include "logimport/StdLogReader.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"
#include "store/DataBaseFile.h"
#include "store/KVOptions.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace viewstest;
using namespace stats::graph;

// Each test gets a new temporary home holding a fresh example database, with both example logs
// imported into it.
class GraphExampleTest : public ::testing::Test
{
protected:
    // The temporary folder holds the database file and serves as the data folder for the length of
    // one test.
    testsupport::TempHome home;
    store::Collection c;
    testsupport::RecordingUserInterface ui;

    // The options and database file name are set before NewDataBase gets the collection; a fatal
    // assert here keeps the test body from running.
    void SetUp() override
    {
        c.KVOptions = store::StartupKVOptions();
        c.KVOptions.DataDir = home.path().string();
        c.DataBaseFileName = (home.path() / "example.kvd").string();
        shared::TableView view = shared::TableView::Ranking;
        ASSERT_TRUE(store::NewDataBase(c, view, ui, {}).has_value());
        logimport::ImportState state;
        logimport::DataBaseImportStore writers;
        logimport::ImportContext import{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        // The logs are found from the test data folder, two levels up, in the shipped
        // examples/logs folder.
        const fs::path logs = fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "examples" / "logs";
        for (const char* log : {"cup-week1.log", "cup-week2.log"}) {
            const fs::path path = logs / log;
            const auto result =
                logimport::AnalyseStandardLog(import, logimport::GameNameFromLogPath(path.string()), path, 2);
            ASSERT_TRUE(result.Ok()) << log;
        }
        // Two logs make two games, and more than two maps means at least one game holds several
        // maps, which the map grid test needs for its lines.
        ASSERT_EQ(c.GameCount, 2);
        ASSERT_GT(c.MapCount, 2);
    }
};

TEST_F(GraphExampleTest, EveryKillSeriesEndsAtThePlayersKillFigureInTheRanking)
{
    // The Ranking view of all games: each listed player's "Kill" cell.
    Views v(c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    const std::vector<std::string> header = v.GridRow(0);
    // If a column is missing, find returns end and the index equals header.size(); the assert
    // catches this only for the Kill column.
    const auto killColumn = std::find(header.begin(), header.end(), "Kill") - header.begin();
    const auto nameColumn = std::find(header.begin(), header.end(), "Names") - header.begin();
    ASSERT_LT(killColumn, static_cast<long>(header.size()));
    std::map<std::string, std::string> rankingKills;
    // Row 0 is the header, so players take rows 1 .. DisplayCount.
    for (Index r = 1; r <= v.display.DisplayCount; ++r)
        rankingKills[v.grid().TextMatrix(r, nameColumn)] = v.grid().TextMatrix(r, killColumn);
    ASSERT_GE(rankingKills.size(), 2u);

    GraphChoices choices;
    choices.TypeOfScoreId = shared::TypeOfScoreId::Kill;
    // The final count expects one series for each player with kills, so this limit must not fall
    // below that number in the example collection.
    c.KVOptions.MaxGraphPlayer = 30;
    const GraphRun run = DisplayData(c, choices, ui);
    const ChartModel chart = DisplayNewChart(c, run, ChartOptions{});
    ASSERT_TRUE(chart.Drawable);
    for (const ChartSeries& series : chart.Series) {
        SCOPED_TRACE(series.Title);
        ASSERT_TRUE(rankingKills.count(series.Title));
        // A series' last Y is the player's kill total, formatted as the grid formats it and
        // compared as text; a ranking cell "7" needs a final Y of 7.
        EXPECT_EQ(shared::PlainNumberText(series.Points.back().Y), rankingKills[series.Title]);
    }
    // Every player the ranking shows with kills has a series.
    const auto withKills =
        std::count_if(rankingKills.begin(), rankingKills.end(), [](const auto& entry) { return entry.second != "0"; });
    EXPECT_EQ(static_cast<long>(chart.Series.size()), withKills);
}

TEST_F(GraphExampleTest, TheMapGridMarksEveryMapStart)
{
    GraphChoices choices;
    ChartOptions options;
    options.ChartWidth = 100000;
    // All games: a mark per game; one game: a mark per map, each in its map's span of frags.
    const GraphRun all = DisplayData(c, choices, ui);
    // With no game chosen, there is one start label per game, named after its log file.
    EXPECT_THAT(all.MapStartLabels, ::testing::ElementsAre("cup-week1", "cup-week2"));
    // Two starts give one line, since the first start draws none; each game below likewise has one
    // line fewer than it has maps.
    EXPECT_EQ(DisplayNewChart(c, all, options).MapGrid.LineX.size(), 1u);

    for (Index g = 0; g < c.GameCount; ++g) {
        SCOPED_TRACE(c.GameNames[static_cast<std::size_t>(g)]);
        choices.GraphGameID = c.GameIDs[static_cast<std::size_t>(g)];
        const GraphRun run = DisplayData(c, choices, ui);
        const ChartModel chart = DisplayNewChart(c, run, options);
        std::vector<Index> maps;
        for (Index m = 0; m < c.MapCount; ++m)
            if (c.MapGameIDs[static_cast<std::size_t>(m)] == choices.GraphGameID)
                maps.push_back(m);
        ASSERT_EQ(run.MapStartCount(), static_cast<Index>(maps.size()));
        ASSERT_TRUE(chart.MapGrid.Visible);
        ASSERT_EQ(chart.MapGrid.LineX.size(), maps.size() - 1);
        // Each map gets a number, including the first, which has no line.
        ASSERT_EQ(chart.MapGrid.Numbers.size(), maps.size());
        // The line of map i stands within map i's frags of the game (one sample in).
        Index before = 0;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            const Index count = c.MapFragRange[static_cast<std::size_t>(maps[i])].Count();
            EXPECT_EQ(run.MapStartLabels[i], c.MapNames[static_cast<std::size_t>(maps[i])]);
            if (i > 0) {
                EXPECT_GT(chart.MapGrid.LineX[i - 1], static_cast<double>(before));
                EXPECT_LE(chart.MapGrid.LineX[i - 1], static_cast<double>(before + count) + run.GraphInterval);
            }
            before += count;
        }
        const std::string footer = chart.Footer.empty() ? std::string() : chart.Footer.front();
        // rfind from position 0 is a prefix test: the footer must begin with " 1. " and the first
        // map's name.
        EXPECT_EQ(footer.rfind(" 1. " + c.MapNames[static_cast<std::size_t>(maps[0])], 0), 0u);
    }
}

} // namespace
