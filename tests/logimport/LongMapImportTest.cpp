// Long maps are written while the reader goes on with the next map. A store that writes every
// map at once must come to the same rows, messages and memory: when every map is stored, when a
// map in the middle cannot be stored, and when the user stops the import.
#include "logimport/DataBaseImportStore.h"
#include "logimport/StdLogReader.h"
#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using storetest::Long;

// Writes every map before its call returns.
class AtOnceStore : public logimport::DataBaseImportStore
{
public:
    void WriteMapsInBackground(bool) override {}
};

// Says "stop" from its second question on (the reader asks every few thousand lines).
class StoppingUserInterface : public testsupport::RecordingUserInterface
{
public:
    int asked = 0;
    bool stop = false;
    bool AbortRequested() override { return stop && ++asked >= 2; }
};

struct LongMapsLog
{
    std::string text;
    std::vector<long long> mapEndLines; // the line of each map's GameEnd
};

// Maps m0, m1, ... with the given frag lines each. Four players play every map; each map brings
// a new player in its middle, so the reader adds a player while the map before is written.
LongMapsLog MakeLog(const std::vector<int>& fragsPerMap)
{
    LongMapsLog log;
    long long line = 0;
    const auto add = [&](const std::string& text) {
        log.text += text + "\r\n";
        ++line;
    };
    static const char* const weapons[] = {"Railgun", "Rocket Launcher", "Shotgun", "Nail Bomb"};
    add("\t\tStdLog\t1.22");
    for (std::size_t m = 0; m < fragsPerMap.size(); ++m) {
        add("\t\tMap\tm" + std::to_string(m));
        add("\t\tGameStart\t\t\t0");
        std::vector<std::string> players = {"Ann", "Ben", "Cid", "Dot"};
        for (const auto& p : players)
            add("\t\tPlayerConnect\t" + p + "\t\t0");
        for (int f = 0; f < fragsPerMap[m]; ++f) {
            if (f == fragsPerMap[m] / 2) {
                players.push_back("new" + std::to_string(m));
                add("\t\tPlayerConnect\t" + players.back() + "\t\t" + std::to_string(f));
            }
            const std::size_t killer = static_cast<std::size_t>(f * 7 + static_cast<int>(m)) % players.size();
            const std::size_t target = (killer + 1 + static_cast<std::size_t>(f) % 3) % players.size();
            add(players[killer] + "\t" + players[target] + "\tKill\t" + weapons[f % 4] + "\t1\t" + std::to_string(f) +
                "\t50");
        }
        add("\t\tGameEnd\t\t\t" + std::to_string(fragsPerMap[m]));
        log.mapEndLines.push_back(line);
    }
    return log;
}

struct Mode
{
    const char* name;
    bool background;
};

class LongMapImportTest : public storetest::StoreTest, public ::testing::WithParamInterface<Mode>
{
protected:
    StoppingUserInterface ui;
    logimport::ImportState state;
    logimport::DataBaseImportStore background;
    AtOnceStore atOnce;
    std::string logPath;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
        logPath = (home.path() / "long-maps.log").string();
    }

    logimport::LogImportResult Import(const LongMapsLog& log)
    {
        std::ofstream(logPath, std::ios::binary) << log.text;
        c.KVOptions.DataDir = home.path().string();
        logimport::ImportStore& writers =
            GetParam().background ? static_cast<logimport::ImportStore&>(background) : atOnce;
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        return logimport::AnalyseStandardLog(context, "long", logPath, 1);
    }

    // The stored maps' names and frag lines (each map has six event rows besides: its start and
    // five connects), and that memory holds what a reload reads.
    void ExpectStoredMaps(const std::vector<std::pair<std::string, int>>& maps)
    {
        const auto rows = c.DB.Query("SELECT MapID, MapName FROM Maps ORDER BY MapID");
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->Rows.size(), maps.size());
        ASSERT_EQ(c.MapCount, static_cast<shared::Index>(maps.size()));
        for (std::size_t m = 0; m < maps.size(); ++m) {
            const auto id = rows->Rows[m][0].AsLong();
            EXPECT_EQ(rows->Rows[m][1].AsText(), maps[m].first);
            EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM \"" + std::to_string(id) + "\" WHERE Art < 10000"),
                      maps[m].second);
            EXPECT_EQ(c.MapIDs[m], id);
            EXPECT_EQ(c.MapFragRange[m].Last - c.MapFragRange[m].First + 1, maps[m].second + 6);
        }
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name GLOB '[0-9]*'"),
                  static_cast<long long>(maps.size()));
        storetest::ExpectReloadGivesTheSameMaps(c, ui);
    }
};

TEST_P(LongMapImportTest, EveryMapIsStoredWithItsRowsInOrder)
{
    const auto log = MakeLog({1500, 3000, 1200, 10, 2500});
    const auto result = Import(log);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.MapsStored, 5);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(result.Warnings.empty());
    ExpectStoredMaps({{"m0", 1500}, {"m1", 3000}, {"m2", 1200}, {"m3", 10}, {"m4", 2500}});
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Players WHERE PlayerName GLOB 'new*'"), 5);
    // Rows as the reader made them: the first frag line of m1 (Ben killed Cid at 0).
    const auto ids = c.DB.Query("SELECT MapID FROM Maps WHERE MapName = 'm1'");
    ASSERT_TRUE(ids && ids->Rows.size() == 1);
    const auto rows = storetest::FragTableRows(c.DB, ids->Rows[0][0].AsLong());
    const auto first = *std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.Art < 10000; });
    EXPECT_EQ(first.Killer, std::to_string(Long(c.DB, "SELECT PlayerID FROM Players WHERE PlayerName = 'Ben'")));
    EXPECT_EQ(first.Target, std::to_string(Long(c.DB, "SELECT PlayerID FROM Players WHERE PlayerName = 'Cid'")));
    EXPECT_EQ(first.Time, 0);
}

TEST_P(LongMapImportTest, AMapThatCannotBeStoredIsReportedAndTheOthersStay)
{
    auto log = MakeLog({1200, 8000, 1200});
    // A frag line between m1 and m2 is warned about before a background write of m1 is settled:
    // m1's failure still takes its place in line order, ahead of it.
    log.text.insert(log.text.find("\t\tMap\tm2\r\n"), "Ann\tBen\tKill\tRailgun\t1\t0\t50\r\n");
    // The file may grow by enough pages for the two short maps, not for the long one.
    const auto pages = Long(c.DB, "PRAGMA page_count");
    storetest::Exec(c.DB, "PRAGMA max_page_count = " + std::to_string(pages + 40));
    const auto result = Import(log);
    storetest::Exec(c.DB, "PRAGMA max_page_count = 1073741823");

    EXPECT_FALSE(result.Ok() && result.MapsStored == 3);
    EXPECT_EQ(result.MapsStored, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("The map m1 could not be stored: ", 0), 0u) << ui.messages[0];
    ASSERT_EQ(result.Warnings.size(), 2u);
    EXPECT_EQ(result.Warnings[0].Line, log.mapEndLines[1]);
    EXPECT_EQ(result.Warnings[0].Text, ui.messages[0]);
    EXPECT_EQ(result.Warnings[1].Line, log.mapEndLines[1] + 1);
    EXPECT_EQ(result.Warnings[1].Text, "A frag line outside a map was skipped.");
    ExpectStoredMaps({{"m0", 1200}, {"m2", 1200}});
}

TEST_P(LongMapImportTest, AStoppedImportKeepsTheMapsEndedBeforeTheStop)
{
    // The reader asks every few thousand lines; the second question stops it.
    const auto log = MakeLog({2500, 2500, 2500, 2500, 2500, 2500});
    ui.stop = true;
    const auto result = Import(log);
    EXPECT_TRUE(result.Aborted);
    std::vector<std::pair<std::string, int>> ended;
    for (std::size_t m = 0; m < log.mapEndLines.size() && log.mapEndLines[m] <= result.LinesRead; ++m)
        ended.emplace_back("m" + std::to_string(m), 2500);
    ASSERT_GT(ended.size(), 0u);
    ASSERT_LT(ended.size(), log.mapEndLines.size());
    EXPECT_EQ(result.MapsStored, static_cast<shared::Index>(ended.size()));
    EXPECT_EQ(ui.messages.back(), logimport::StdLogText::Aborted);
    ui.stop = false; // the reload below asks as well
    ExpectStoredMaps(ended);
}

INSTANTIATE_TEST_SUITE_P(Writes, LongMapImportTest,
                         ::testing::Values(Mode{"InTheBackground", true}, Mode{"AtOnce", false}),
                         [](const ::testing::TestParamInfo<Mode>& p) { return std::string(p.param.name); });

} // namespace
