// A standard log imported into a collection database, read back from the tables and reloaded.
#include "logimport/DataBaseImportStore.h"
#include "logimport/StdLogReader.h"
#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logimporttest::DataDir;

using storetest::FragTableRow;
using storetest::Long;

// Adds a recording interface, an import state and database writers to StoreTest's connection c and
// temporary home. They are kept as fields, so every Import in one test runs against the same state
// and writers.
class StdLogDatabaseTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;
    logimport::ImportState state;
    logimport::DataBaseImportStore writers;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        // Tables are loaded into c before any import; a failed load stops the test here.
        ASSERT_TRUE(store::LoadTables(c, ui));
    }

    logimport::LogImportResult Import(const std::string& file, int logType, int minKills = 1)
    {
        // Options are set on c before each import, so a test can change the minimum between calls;
        // the value is narrowed to 16 bits.
        c.KVOptions.MinKillsPerMap = static_cast<std::int16_t>(minKills);
        c.KVOptions.DataDir = home.path().string();
        // Settings are derived from c, so they are built only after its options are set above.
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        // Every import is named two-maps and reads the file from the suite's data directory as the
        // given log kind.
        return logimport::AnalyseStandardLog(context, "two-maps", DataDir + file, logType);
    }

    std::vector<FragTableRow> FragTable(long long mapId) { return storetest::FragTableRows(c.DB, mapId); }

    // Runs a query and returns every value as text, with NULL as <null>. A failed query records a
    // test failure and yields no rows.
    std::vector<std::vector<std::string>> Texts(const std::string& sql)
    {
        auto rows = c.DB.Query(sql);
        EXPECT_TRUE(rows) << sql;
        std::vector<std::vector<std::string>> out;
        if (!rows)
            return out;
        for (const auto& r : rows->Rows) {
            std::vector<std::string> texts;
            for (const auto& v : r)
                texts.push_back(v.IsNull() ? "<null>" : v.AsText());
            out.push_back(texts);
        }
        return out;
    }
};

// Weapons of the fixture database: Railgun 14, Rocket Launcher 11, Lava 23. Categories: Kill 1,
// a suicide 2, F. Capture 12, and TeamScore, which the import adds as 23.
const std::vector<FragTableRow> FirstMap = {
    {"0", "0", 10000, 0, 0, 0},  {"1", "0", 10004, 0, 0, 1}, {"2", "0", 10009, 0, 1, 2},  {"3", "0", 10009, 0, 2, 3},
    {"1", "2", 1, 14, 1, 10},    {"2", "1", 1, 14, 1, 12},   {"3", "0", 2, 23, -1, 15},   {"2", "0", 12, 0, 5, 20},
    {"2", "0", 10007, 0, 5, 20}, {"1", "0", 10007, 0, 0, 0}, {"1", "0", 10006, 0, 2, 25}, {"3", "0", 10003, 0, 0, 30},
};
// The second map: a header row, two kills with weapon 11 between the same two players, and a
// suicide scoring -1 with no weapon.
const std::vector<FragTableRow> SecondMap = {
    {"0", "0", 10000, 0, 0, 0},
    {"4", "2", 1, 11, 1, 5},
    {"2", "4", 1, 11, 1, 8},
    {"2", "0", 2, 0, -1, 9},
};

// Kind 1 with the CR LF file and kind 2 with the LF file must each add one game whose two maps and
// frag rows match the same expectations.
TEST_F(StdLogDatabaseTest, BothLineEndsStoreTheSameGameMapsAndFrags)
{
    for (const auto& [file, kind] :
         std::vector<std::pair<std::string, int>>{{"two-maps-crlf.log", 1}, {"two-maps-lf.log", 2}}) {
        SCOPED_TRACE(file);
        const auto gamesBefore = Long(c.DB, "SELECT count(*) FROM Games");
        const auto result = Import(file, kind);
        EXPECT_TRUE(result.Ok());
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Games"), gamesBefore + 1);
        const auto gameId = Long(c.DB, "SELECT max(GameID) FROM Games");
        EXPECT_EQ(storetest::Text(c.DB, "SELECT GameName FROM Games WHERE GameID = ?1", {storetest::Value(gameId)}),
                  "two-maps");

        const auto maps =
            Texts("SELECT MapID, MapName, PatchName, Team1, Team2, Team3, Team4 FROM Maps WHERE GameID = " +
                  std::to_string(gameId) + " ORDER BY MapID");
        ASSERT_EQ(maps.size(), 2u);
        // Team names keep their 0x0C separator byte; unused team slots hold None.
        EXPECT_EQ(std::vector<std::string>(maps[0].begin() + 1, maps[0].end()),
                  (std::vector<std::string>{"q2ctf1", "CTF 4.2", "Bob\x0C", "Carol\x0C", "None", "None"}));
        EXPECT_EQ(std::vector<std::string>(maps[1].begin() + 1, maps[1].end()),
                  (std::vector<std::string>{"q2dm1", "CTF 4.2", "None", "None", "None", "None"}));
        EXPECT_EQ(FragTable(std::stoll(maps[0][0])), FirstMap);
        EXPECT_EQ(FragTable(std::stoll(maps[1][0])), SecondMap);
    }
    // After both imports each player appears once, so the second import reused the players the
    // first one stored.
    EXPECT_EQ(Texts("SELECT PlayerName FROM Players ORDER BY PlayerID"),
              (std::vector<std::vector<std::string>>{{"Alice"}, {"Bob"}, {"Carol"}, {"Alicia"}}));
    EXPECT_EQ(Texts("SELECT TypeOfScore FROM TypeOfScore WHERE TypeOfScoreID = 23"),
              (std::vector<std::vector<std::string>>{{"TeamScore"}}));
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore"), 23); // the second import found it

    // What memory holds after the imports is what a reload reads.
    storetest::ExpectReloadGivesTheSameMaps(c, ui);
}

TEST_F(StdLogDatabaseTest, AnLfLogReadAsKindOneStoresItsMaps)
{
    // The LF file read as kind 1 still yields one game with both maps and no message.
    const auto result = Import("two-maps-lf.log", 1);
    EXPECT_EQ(result.MapsStored, 2);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Games"), 1);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps"), 2);
    EXPECT_TRUE(ui.messages.empty());
}

// Each pass imports the same file again into the same database, so only the growth of the map
// count is compared. Raising the minimum from 2 to 5 first drops q2dm1, then q2ctf1.
TEST_F(StdLogDatabaseTest, TheMinimumKillsOptionDecidesWhichMapsAreStored)
{
    // q2ctf1 has 5 frag and capture rows, q2dm1 has 3.
    struct Case
    {
        int minKills;
        long long maps;
    };
    for (const Case& k : {Case{2, 2}, Case{3, 1}, Case{4, 1}, Case{5, 0}}) {
        const auto before = Long(c.DB, "SELECT count(*) FROM Maps");
        Import("two-maps-crlf.log", 1, k.minKills);
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps") - before, k.maps) << "minimum " << k.minKills;
    }
}

} // namespace
