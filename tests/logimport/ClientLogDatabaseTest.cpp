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

    logimport::LogImportResult Import(const std::string& dataFile, const std::string& log)
    {
        fs::copy_file(kShipped / dataFile, home.path() / dataFile, fs::copy_options::overwrite_existing);
        c.KVOptions.MinKillsPerMap = 0;
        c.KVOptions.DataDir = home.path().string();
        c.KVOptions.DeathDataFileName = dataFile;
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        return logimport::AnalyseLogFile(context, log, "Standard", kFixtures / log);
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

} // namespace
