// A Quake III Arena server log imported into a collection database, read back from the tables and
// reloaded.
#include "logimport/DataBaseImportStore.h"
#include "logimport/Q3ArenaLog.h"
#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using storetest::FragTableRow;
using storetest::Long;

class Q3ArenaLogDatabaseTest : public storetest::StoreTest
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

    logimport::LogImportResult Import(const std::filesystem::path& file)
    {
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        return logimport::AnalyseQ3ArenaLog(context, "games", file);
    }

    std::vector<FragTableRow> FragTable(long long mapId) { return storetest::FragTableRows(c.DB, mapId); }

    std::vector<std::string> Column(const std::string& sql)
    {
        auto rows = c.DB.Query(sql);
        EXPECT_TRUE(rows) << sql;
        std::vector<std::string> out;
        if (rows)
            for (const auto& r : rows->Rows)
                out.push_back(r[0].IsNull() ? "<null>" : r[0].AsText());
        return out;
    }
};

TEST_F(Q3ArenaLogDatabaseTest, TwoMapsWithTheirFragsUnderOneGame)
{
    shared::SelectionState selection;
    state.Selection = &selection;
    const auto result = Import(std::string(KORVALO_TEST_DATA_DIR) + "/logimport/q3/two-maps.log");
    EXPECT_TRUE(result.Ok());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Column("SELECT GameName FROM Games"), std::vector<std::string>{"Q3A Server Log"});
    EXPECT_EQ(
        Column(
            "SELECT MapName || '|' || PatchName || '|' || Team1 || Team2 || Team3 || Team4 FROM Maps ORDER BY MapID"),
        (std::vector<std::string>{"q3dm17|Quake III Arena|NoneNoneNoneNone",
                                  "q3dm6|Quake III Arena|NoneNoneNoneNone"}));
    // The fixture database holds the 31 weapons every new collection starts with.
    EXPECT_EQ(Column("SELECT WeaponName FROM Weapon WHERE WeaponID > 31 ORDER BY WeaponID"),
              (std::vector<std::string>{"Unknown", "Plasma Gun", "Crushed", "Target Laser", "Trigger Hurt"}));
    EXPECT_EQ(Column("SELECT PlayerName FROM Players ORDER BY PlayerID"), (std::vector<std::string>{"Isgal", "Zeh"}));

    // Unknown 32, Rocket Launcher 11, Fell 26, Rocket Splash 28, Railgun 14, Machinegun 6;
    // Armor 19, Health 20.
    const std::vector<FragTableRow> first = {
        {"1", "0", 10004, 32, 0, 1}, {"2", "0", 10004, 32, 0, 5}, {"1", "0", 19, 32, 100, 10},
        {"2", "0", 20, 32, 25, 12},  {"1", "2", 1, 11, 1, 20},    {"1", "0", 2, 26, -1, 25},
        {"2", "2", 2, 28, -1, 30},   {"2", "1", 1, 0, 1, 31},     {"0", "1", 1, 14, 1, 40},
    };
    const std::vector<FragTableRow> second = {
        {"1", "2", 1, 14, 1, 3}, {"2", "0", 10004, 32, 0, 4}, {"2", "1", 1, 6, 1, 5}};
    const auto mapIds = Column("SELECT MapID FROM Maps ORDER BY MapID");
    ASSERT_EQ(mapIds.size(), 2u);
    EXPECT_EQ(FragTable(std::stoll(mapIds[0])), first);
    EXPECT_EQ(FragTable(std::stoll(mapIds[1])), second);
    // The map stored last is the chosen one.
    EXPECT_EQ(selection.SelectedMapID, std::stoll(mapIds[1]));
    EXPECT_EQ(selection.SelectedMapIndex, 1);
    EXPECT_EQ(selection.SelectedGameID, -1);

    // A second import is a second game; the weapons and players are found, not added again.
    Import(std::string(KORVALO_TEST_DATA_DIR) + "/logimport/q3/two-maps.log");
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Games WHERE GameName = 'Q3A Server Log'"), 2);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Weapon"), 36);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Players"), 2);

    storetest::ExpectReloadGivesTheSameMaps(c, ui);
}

// A mod numbers its means of death its own way: the name after the last " by " gives the weapon,
// found case aside or added as its line is read, also for a map too short to store.
TEST_F(Q3ArenaLogDatabaseTest, AModsKillLinesNameTheirWeapons)
{
    c.KVOptions.MinKillsPerMap = 1;
    const auto result = Import(std::string(KORVALO_TEST_DATA_DIR) + "/logimport/q3/mod-weapons.log");
    EXPECT_TRUE(result.Ok());
    EXPECT_TRUE(result.Warnings.empty());
    EXPECT_TRUE(ui.messages.empty());
    // 32 to 36 are the game's own weapons that a new collection lacks.
    EXPECT_EQ(Column("SELECT WeaponName FROM Weapon WHERE WeaponID > 36 ORDER BY WeaponID"),
              (std::vector<std::string>{"UT_MOD_LR300", "UT_MOD_G36", "UT_MOD_FALLING", "MOD_CHANGE_TEAM",
                                        "UT_MOD_HEGRENADE", "UT_MOD_KNIFE"}));
    EXPECT_EQ(Column("SELECT MapName FROM Maps"), std::vector<std::string>{"ut4_abbey"});
    EXPECT_EQ(Column("SELECT PlayerName FROM Players ORDER BY PlayerID"),
              (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    // Unknown 32, Railgun 14; LR300 37 (in either case), G36 38, falling 39, team change 40,
    // grenade 41 (its number is past the game's table).
    const std::vector<FragTableRow> rows = {
        {"1", "0", 10004, 32, 0, 1}, {"2", "0", 10004, 32, 0, 1}, {"3", "0", 10004, 32, 0, 2},
        {"1", "2", 1, 37, 1, 10},    {"2", "1", 1, 37, 1, 12},    {"3", "1", 1, 38, 1, 15},
        {"1", "3", 1, 37, 1, 18},    {"2", "0", 2, 39, -1, 20},   {"3", "3", 2, 40, -1, 22},
        {"1", "2", 1, 41, 1, 25},    {"2", "3", 1, 14, 1, 30},    {"2", "3", 1, 14, 1, 31},
    };
    const auto mapIds = Column("SELECT MapID FROM Maps");
    ASSERT_EQ(mapIds.size(), 1u);
    EXPECT_EQ(FragTable(std::stoll(mapIds[0])), rows);

    // Imported again, every weapon is found.
    Import(std::string(KORVALO_TEST_DATA_DIR) + "/logimport/q3/mod-weapons.log");
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Weapon"), 42);
    storetest::ExpectReloadGivesTheSameMaps(c, ui);
}

// Urban Terror's numbers mean other weapons than the game's own (its falls are number 6, the
// rocket's): a line that ends in a name takes the weapon of the name, whatever its number; only a
// line without a name needs a number of 0 to 99.
TEST_F(Q3ArenaLogDatabaseTest, TheNameOfAKillLineWinsOverItsNumber)
{
    c.KVOptions.MinKillsPerMap = 1;
    const auto result = Import(std::string(KORVALO_TEST_DATA_DIR) + "/logimport/q3/mod-numbers.log");
    EXPECT_TRUE(result.Ok());
    ASSERT_EQ(result.Warnings.size(), 1u);
    EXPECT_EQ(result.Warnings[0].Line, 12);
    const auto mapIds = Column("SELECT MapID FROM Maps");
    ASSERT_EQ(mapIds.size(), 1u);
    // A number past the game's table without a name is no weapon.
    EXPECT_EQ(Column("SELECT coalesce(w.WeaponName, 'none') || '|' || f.Art || '|' || f.Time FROM \"" + mapIds[0] +
                     "\" f LEFT JOIN Weapon w ON w.WeaponID = f.Weapon WHERE f.Art IN (1, 2) ORDER BY f.FragListID"),
              (std::vector<std::string>{"Fell|2|5", "Trigger Hurt|2|6", "UT_MOD_LR300|1|7", "Telefrag|1|8",
                                        "Railgun|1|9", "Rocket Splash|1|10", "none|1|10"}));
    storetest::ExpectReloadGivesTheSameMaps(c, ui);
}

TEST_F(Q3ArenaLogDatabaseTest, ALogWithoutTheHeaderChangesNothing)
{
    const auto log = home.Write("games.log", "13.6 InitGame: \\mapname\\q3dm17\n15.8 Kill: 1 2 6: a killed b\n");
    const auto weapons = Long(c.DB, "SELECT count(*) FROM Weapon");
    const auto result = Import(log);
    EXPECT_FALSE(result.HeaderFound);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Games"), 0);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Weapon"), weapons);
    EXPECT_EQ(c.GameCount, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
}

} // namespace
