// Console logs imported with the shipped death-message files into a collection database.
#include "logimport/ClientLogReader.h"
#include "logimport/DataBaseImportStore.h"
#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using logimporttest::kFixtures;

const fs::path kShipped = fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data";

class ClientLogDatabaseTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;
    logimport::ImportState state;
    logimport::DataBaseImportStore writers;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
    }

    logimport::LogImportResult Import(const std::string& dataFile, const std::string& log,
                                      const fs::path& folder = kFixtures)
    {
        fs::copy_file(kShipped / dataFile, home.path() / dataFile, fs::copy_options::overwrite_existing);
        c.KVOptions.MinKillsPerMap = 0;
        c.KVOptions.DataDir = home.path().string();
        c.KVOptions.DeathDataFileName = dataFile;
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        return logimport::AnalyseLogFile(context, log, "Standard", folder / log);
    }

    std::vector<std::string> WeaponsAfterTheDefaults()
    {
        std::vector<std::string> names;
        auto rows = c.DB.Query("SELECT WeaponName FROM Weapon WHERE WeaponID > 31 ORDER BY WeaponID");
        EXPECT_TRUE(rows);
        if (rows)
            for (const auto& row : rows->Rows)
                names.push_back(row[0].AsText());
        return names;
    }
};

// Every standard obituary of a game is stored, nothing is left over in "cllogout.tmp", and a
// weapon the collection knows by default is stored under that weapon, so no weapon's figures
// are split between the kinds of log.
TEST_F(ClientLogDatabaseTest, ShippedDataFilesStoreEveryObituaryUnderTheDefaultWeapons)
{
    for (const auto& [dataFile, log] : {std::pair<std::string, std::string>{"Quake1Data.kvl", "quake1-obituaries.log"},
                                        {"Quake2Data.kvl", "quake2-obituaries.log"}}) {
        SCOPED_TRACE(log);
        const auto result = Import(dataFile, log);
        EXPECT_TRUE(result.Ok()) << (result.Messages.empty() ? "" : result.Messages.front());
        EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "cllogout.tmp"), "");
    }
    EXPECT_EQ(WeaponsAfterTheDefaults(), (std::vector<std::string>{"Suicide", "Explosion", "Trap", "Laser", "Exit",
                                                                   "Monster", "Unknown", "Bomb"}));
}

// A data file that does not fit the log (another game's, or the game's own for a modification's
// log) leaves most of the obituaries unmatched: nothing of the log is stored, and the person is
// told which file did not fit and where the unmatched lines are. Lines of other kinds in a log
// the file fits (a server's notices, talk) do not stop it.
TEST_F(ClientLogDatabaseTest, ADataFileThatDoesNotFitTheLogStoresNothingAndSaysSo)
{
    const std::string banner = std::string(1, '\x1D') + std::string(35, '\x1E') + std::string(1, '\x1F');
    const std::string quake2WithNotices =
        testsupport::ReadFileBytes(kFixtures / "quake2-obituaries.log") +
        "Fraglimit hit.\r\n1 minute remaining.\r\nMatch over\r\nAlpha: gg all\r\nServer restarted\r\n";
    struct Case
    {
        std::string what;
        std::string dataFile;
        std::string log;
        std::string told; // empty: imported
    };
    const std::vector<Case> cases = {
        {"a Quake log with the Quake II file", "Quake2Data.kvl",
         testsupport::ReadFileBytes(kFixtures / "quake1-obituaries.log"),
         "The death messages of Quake2Data.kvl matched only 2 of the 67 lines in the maps of the log "},
        {"a Quake II log with the Quake file", "Quake1Data.kvl",
         testsupport::ReadFileBytes(kFixtures / "quake2-obituaries.log"),
         "The death messages of Quake1Data.kvl matched only 6 of the 43 lines in the maps of the log "},
        {"a modification's log", "Quake1Data.kvl",
         banner + "\r\n\x02q1dm3\r\nAlpha was frozen by Bravo\r\n\r\n   \r\nBravo: thaw me\r\n",
         "No death message of Quake1Data.kvl matched the one line in the maps of the log "},
        {"a Quake II log with notices and talk", "Quake2Data.kvl", quake2WithNotices, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ui.messages.clear();
        const long long mapsBefore = c.MapCount;
        const fs::path log = home.Write("logs/console.log", k.log);
        const auto result = Import(k.dataFile, "console.log", log.parent_path());
        if (k.told.empty()) {
            EXPECT_TRUE(result.Ok()) << (result.Messages.empty() ? "" : result.Messages.front());
            EXPECT_EQ(c.MapCount, mapsBefore + 1);
            continue;
        }
        EXPECT_FALSE(result.HeaderFound);
        EXPECT_EQ(result.MapsStored, 0);
        EXPECT_EQ(c.MapCount, mapsBefore);
        const std::string told = k.told + log.string() +
                                 (k.told.starts_with("No") ? " that could be a message" : " that could be messages") +
                                 " (the lines no message matched are in " + (home.path() / "cllogout.tmp").string() +
                                 "). Nothing of the log was imported: choose the death-message file of its game and "
                                 "patch.";
        EXPECT_EQ(result.Messages, std::vector<std::string>{told});
        EXPECT_EQ(ui.messages, std::vector<std::string>{told});
    }
    EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM Maps"), 1);
}

} // namespace
