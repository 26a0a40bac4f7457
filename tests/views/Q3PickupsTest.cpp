// Armour and health pickups of a Quake III Arena log, imported into a collection database and shown
// in the table views: they fill their own columns and count as no kill anywhere else.
#include "ViewsFixture.h"

#include "logimport/DataBaseImportStore.h"
#include "logimport/Q3ArenaLog.h"
#include "store/Loaders.h"
#include "store/Schema.h"
#include "store/SchemaChecks.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace viewstest;

const fs::path kPickups = fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "q3" / "pickups.log";

// A new collection database with one Quake III log imported into it.
struct ImportedCollection
{
    store::Collection c;
    testsupport::RecordingUserInterface ui;

    ImportedCollection(const fs::path& folder, const fs::path& log, Index maps = 2)
    {
        EXPECT_TRUE(c.DB.Create(folder / (log.stem().string() + ".kvd"), store::DataBaseLocale));
        for (const auto& def :
             {store::GamesTableDef(), store::MapsTableDef(), store::PlayersTableDef(), store::ClansTableDef()})
            EXPECT_TRUE(c.DB.CreateTable(def));
        EXPECT_TRUE(store::AddNewTablesToDataBase(c));
        EXPECT_TRUE(store::CreateFormularTables(c));
        EXPECT_TRUE(store::CheckClanDSForFields(c.DB, c.RsClans));
        EXPECT_TRUE(store::LoadTables(c, ui));
        c.KVOptions.MinKillsPerMap = 0;
        logimport::ImportState state;
        logimport::DataBaseImportStore writers;
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        EXPECT_TRUE(logimport::AnalyseQ3ArenaLog(context, "games", log).Ok());
        EXPECT_EQ(c.MapCount, maps);
    }

    Id Player(const std::string& name) const
    {
        for (Index id = 1; id <= c.PlayerCount; ++id)
            if (c.PlayerNames[static_cast<std::size_t>(id)] == name)
                return static_cast<Id>(id);
        ADD_FAILURE() << name;
        return 0;
    }
};

// Every map of every game, recalculated for the Regular view.
void ShowAllMaps(Views& v)
{
    v.selection.SelectedGameID = -1;
    v.selection.SelectedMapID = -1;
    v.selection.CurrentView = shared::TableView::Regular;
    ASSERT_EQ(views::DisplayData(v.context, true, false), views::DisplayOutcome::Done);
}

TEST(Q3Pickups, CountOnlyInTheirOwnColumns)
{
    testsupport::TempHome home;
    const fs::path withoutPickups = home.path() / "no-pickups.log";
    {
        std::ifstream in(kPickups);
        std::ofstream out(withoutPickups);
        for (std::string line; std::getline(in, line);)
            if (line.find(" Item: ") == std::string::npos)
                out << line << '\n';
    }
    ImportedCollection picked(home.path(), kPickups);
    ImportedCollection plain(home.path(), withoutPickups);
    Views pickedView(picked.c);
    Views plainView(plain.c);
    ShowAllMaps(pickedView);
    ShowAllMaps(plainView);

    const stats::StatisticsResults& with = pickedView.results;
    const stats::StatisticsResults& without = plainView.results;
    for (const std::string name : {"Ann", "Bob", "Cat"}) {
        SCOPED_TRACE(name);
        const Id p = picked.Player(name);
        const Id q = plain.Player(name);
        for (Id type = TypeId::Kill; type <= TypeId::MapsPlayed; ++type)
            EXPECT_FLOAT_EQ(with.FragTot.Get(p, type), without.FragTot.Get(q, type))
                << picked.c.TypeOfScoreNames[static_cast<std::size_t>(type)];
        for (const std::string other : {"Ann", "Bob", "Cat"})
            EXPECT_EQ(with.PlayerVsPlayer.Get(p, picked.Player(other)),
                      without.PlayerVsPlayer.Get(q, plain.Player(other)))
                << other;
        // Both collections start with the same weapons and meet the log's weapons in the same order.
        ASSERT_EQ(picked.c.WeaponNames, plain.c.WeaponNames);
        for (Index weapon = 0; weapon <= picked.c.WeaponCount; ++weapon)
            for (int kind :
                 {stats::WeaponStatKind::Kills, stats::WeaponStatKind::Deaths, stats::WeaponStatKind::Suicides})
                EXPECT_EQ(with.WeaponStats.Get(p, weapon, kind), without.WeaponStats.Get(q, weapon, kind))
                    << picked.c.WeaponNames[static_cast<std::size_t>(weapon)] << " kind " << kind;
    }
    // Health: mega 100 (twice), 25, 50 + 5, mega 100 again in the second map; armour: 100, 5, 50, 100 and 50.
    const auto armor = static_cast<Index>(TypeId::Armor);
    const auto health = static_cast<Index>(TypeId::Health);
    EXPECT_FLOAT_EQ(with.FragTot.Get(picked.Player("Ann"), health), 200);
    EXPECT_FLOAT_EQ(with.FragTot.Get(picked.Player("Ann"), armor), 100);
    EXPECT_FLOAT_EQ(with.FragTot.Get(picked.Player("Bob"), health), 25);
    EXPECT_FLOAT_EQ(with.FragTot.Get(picked.Player("Bob"), armor), 55);
    EXPECT_FLOAT_EQ(with.FragTot.Get(picked.Player("Cat"), health), 155);
    EXPECT_FLOAT_EQ(with.FragTot.Get(picked.Player("Cat"), armor), 150);
}

TEST(Q3Pickups, NoWeaponHasMoreThanAllTheFragsInTheSinglePlayerSummary)
{
    testsupport::TempHome home;
    ImportedCollection picked(home.path(), kPickups);
    for (const std::string name : {"Ann", "Bob", "Cat"}) {
        SCOPED_TRACE(name);
        Views v(picked.c);
        v.selection.SelectedGameID = -1;
        v.selection.SelectedMapID = -1;
        v.selection.CurrentView = shared::TableView::SinglePlayer;
        v.display.SelectedPlayerRow = picked.Player(name);
        ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
        views::GridModel& grid = v.grid();
        ASSERT_EQ(grid.TextMatrix(0, 4), "% of Frags");
        for (Index row = 1; row < grid.Rows() && !grid.TextMatrix(row, 0).empty(); ++row) {
            EXPECT_NE(grid.TextMatrix(row, 0), "Unknown") << "a pickup is no frag";
            EXPECT_LE(std::strtod(grid.TextMatrix(row, 4).c_str(), nullptr), 100.0) << grid.TextMatrix(row, 0);
        }
    }
}

// Last x Kills counts the kills back from the newest: the armour and health picked up among and
// after them count nothing, however much was picked up, so x = 5 spans the last five kills also
// where the row below the fourth last kill is a pickup. A range over two maps takes each map's part
// as a map: a player's Time is the sum of his stints in each part, every part closed at its own
// last row, since each map's clock starts again at 0.
TEST(Q3Pickups, LastXKillsCountsTheKillsNotThePointsPickedUp)
{
    testsupport::TempHome home;
    const fs::path log = home.path() / "pickups-last.log";
    {
        std::ifstream in(kPickups);
        std::ofstream out(log);
        out << in.rdbuf()
            << "  0:00 ------------------------------------------------------------\n"
               "  0:00 InitGame: \\sv_hostname\\Pickup Server\\g_gametype\\0\\mapname\\q3dm1\n"
               "  0:01 ClientUserinfoChanged: 2 n\\Ann\\t\\0\\model\\sarge\n"
               "  0:01 ClientUserinfoChanged: 3 n\\Bob\\t\\0\\model\\sarge\n"
               "  0:01 ClientUserinfoChanged: 4 n\\Cat\\t\\0\\model\\sarge\n"
               "  0:10 Kill: 2 3 6: Ann killed Bob by MOD_ROCKET\n"
               "  0:11 Item: 3 item_armor_body\n"
               "  0:20 Kill: 3 2 10: Bob killed Ann by MOD_RAILGUN\n"
               "  0:21 Item: 2 item_health_mega\n"
               "  0:30 Kill: 4 3 3: Cat killed Bob by MOD_MACHINEGUN\n"
               "  0:40 Kill: 2 4 6: Ann killed Cat by MOD_ROCKET\n"
               "  0:41 Item: 4 item_armor_combat\n"
               "  0:50 Kill: 2 3 6: Ann killed Bob by MOD_ROCKET\n"
               "  0:55 ClientUserinfoChanged: 4 n\\Cat\\t\\0\\model\\doom\n"
               "  1:00 Kill: 4 2 10: Cat killed Ann by MOD_RAILGUN\n"
               "  1:01 Item: 3 item_health_mega\n"
               "  1:02 Item: 3 item_armor_body\n"
               "  1:03 Item: 4 item_health\n"
               "  2:00 Exit: Timelimit hit.\n"
               "  2:00 ShutdownGame:\n";
    }
    ImportedCollection picked(home.path(), log, 3);
    struct Column
    {
        float kills, time, fph; // Ann, Bob, Cat
    };
    struct Case
    {
        Index x;
        Column ann, bob, cat;
    };
    // In the last map everybody connects at 0:01 and its last row is at 1:03 (63 s). Everybody is
    // in the game when a range within it begins, so each counts from the range's first kill. Cat's
    // model change at 0:55 is stored as a connect: it goes on with his stint, and where it is his
    // first row in the range, his time still counts from the range's start.
    const Case cases[] = {
        // The newest kill: Cat's on Ann at 1:00, 3 s before the map's last row. Bob's pickups
        // after it are no play that counts.
        {1, {0, 3, 0}, {0, 0, 0}, {1, 3, 1200}},
        // Within the last map: from Ann's kill at 0:50. Cat's first row is his model change.
        {2, {1, 13, 276}, {0, 13, 0}, {1, 13, 276}},
        {5, {2, 43, 167}, {1, 43, 83}, {2, 43, 167}},
        // The last map's 6 frags and the second map's last kill, Bob's on Ann at 0:20, that map's
        // last row: that part spans no time; the last map adds 62 s each.
        {7, {3, 62, 174}, {2, 62, 116}, {2, 62, 116}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Views v(picked.c);
        v.selection.SelectionMode = shared::DataSelectionMode::LastXKills;
        v.selection.LastXKills = c.x;
        v.selection.CurrentView = shared::TableView::Regular;
        ASSERT_EQ(views::DisplayData(v.context, true, false), views::DisplayOutcome::Done);
        for (const auto& [name, column] : {std::pair{"Ann", c.ann}, {"Bob", c.bob}, {"Cat", c.cat}}) {
            SCOPED_TRACE(name);
            const Id p = picked.Player(name);
            EXPECT_FLOAT_EQ(v.results.FragTot.Get(p, TypeId::Kill), column.kills);
            EXPECT_FLOAT_EQ(v.results.FragTot.Get(p, TypeId::Time), column.time);
            EXPECT_FLOAT_EQ(v.results.FragTot.Get(p, TypeId::FPH), column.fph);
        }
    }
}

} // namespace
