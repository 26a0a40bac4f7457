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

namespace {

namespace fs = std::filesystem;
using namespace viewstest;

const fs::path kPickups = fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "q3" / "pickups.log";

// A new collection database with one Quake III log imported into it.
struct ImportedCollection
{
    store::Collection c;
    testsupport::RecordingUserInterface ui;

    ImportedCollection(const fs::path& folder, const fs::path& log)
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
        EXPECT_EQ(c.MapCount, 2);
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

} // namespace
