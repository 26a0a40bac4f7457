// A Quake III Arena map played across minute 1000, imported into a collection database: every row
// keeps its time, whether the game wrote its stamps over their blank or kept it, so the Ranking
// gives each player his time in the map and his frags per hour.
#include "ViewsFixture.h"

#include "logimport/DataBaseImportStore.h"
#include "logimport/Q3ArenaLog.h"
#include "store/StoreFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace viewstest;

class Q3PastMinute999 : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
    }

    void Import(const fs::path& log)
    {
        logimport::ImportState state;
        logimport::DataBaseImportStore writers;
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        const logimport::LogImportResult result = logimport::AnalyseQ3ArenaLog(context, "games", log);
        EXPECT_TRUE(result.Ok()) << log;
        EXPECT_TRUE(result.Warnings.empty()) << log;
    }

    Id PlayerNamed(const std::string& name) const
    {
        for (Index id = 1; id <= c.PlayerCount; ++id)
            if (c.PlayerNames[static_cast<std::size_t>(id)] == name)
                return static_cast<Id>(id);
        ADD_FAILURE() << name;
        return 0;
    }
};

// The log's lines with the blank after every stamp of four digits of minutes put back
// ("1000:10Kill:" becomes "1000:10 Kill:").
std::string WithStampBlanksKept(const fs::path& log)
{
    std::ifstream in(log, std::ios::binary);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 7 && line[4] == ':' && line[7] != ' ')
            line.insert(7, " ");
        kept += line + "\n";
    }
    return kept;
}

TEST_F(Q3PastMinute999, AMapPlayedAcrossMinute1000KeepsItsClockAndEveryPlayersTime)
{
    const fs::path written = fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "q3" / "past-minute-999.log";
    const fs::path blankKept = home.Write("blank-kept.log", WithStampBlanksKept(written));
    Import(written);
    Import(blankKept);
    ASSERT_EQ(c.MapCount, 2);

    // Ann 1, Bob 2, Cat 3; Railgun 14, Rocket Launcher 11, Unknown 32; Health 20. Ann joins at
    // 998:00 (59880 s), the last row is Ann's kill at 1001:50 (60110 s).
    const std::vector<storetest::FragTableRow> rows = {
        {"1", "0", 10004, 32, 0, 59880}, {"2", "0", 10004, 32, 0, 59900}, {"1", "2", 1, 14, 1, 59990},
        {"3", "0", 10004, 32, 0, 59998}, {"2", "1", 1, 11, 1, 60010},     {"3", "0", 20, 32, 25, 60040},
        {"3", "2", 1, 14, 1, 60065},     {"1", "3", 1, 14, 1, 60110},
    };
    for (const auto& mapId : {c.MapIDs[0], c.MapIDs[1]})
        EXPECT_EQ(storetest::FragTableRows(c.DB, mapId), rows) << "map " << mapId;

    // The Ranking of all games: both maps, each player's time from his joining to the map's last
    // row, twice.
    Views v(c);
    v.selection.SelectedGameID = -1;
    v.selection.SelectedMapID = -1;
    v.selection.CurrentView = shared::TableView::Ranking;
    ASSERT_EQ(views::DisplayData(v.context, true, false), views::DisplayOutcome::Done);
    const struct
    {
        const char* name;
        float kills, time, fph;
    } players[] = {
        {"Ann", 4, 2 * 230, 31}, // 4 x 3600 / 460 = 31.3
        {"Bob", 2, 2 * 210, 17}, // 2 x 3600 / 420 = 17.1
        {"Cat", 2, 2 * 112, 32}, // 2 x 3600 / 224 = 32.1
    };
    for (const auto& p : players) {
        SCOPED_TRACE(p.name);
        const Id id = PlayerNamed(p.name);
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(id, TypeId::Kill), p.kills);
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(id, TypeId::Time), p.time);
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(id, TypeId::FPH), p.fph);
    }
}

} // namespace
