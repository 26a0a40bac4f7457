/*
 * Tests TransferMapToDataBase. It takes the map built up in an ImportState and writes it as a Maps
 * row plus one frag table named by its MapID. That map is its frag rows, weapon and category
 * names, team lists and names. The transfer also appends the map to the collection's in-memory
 * arrays. The fixture loads the tables, registers the Quake game and sizes the state's lists, and
 * its helpers fill those lists and count stored rows. The failure fixture records counts
 * beforehand and checks that a failing transfer leaves database and memory as they were.
 */
#include "logimport/MapTransfer.h"

#include "store/GameMapEditing.h"
#include "store/Loaders.h"
#include "store/Registration.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

namespace {

using store::dao::Value;
using storetest::Exec;
using storetest::Long;
using storetest::Text;

class MapTransferTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;
    logimport::ImportState state;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
        auto game = store::GameNameToDataBase(c, "Quake");
        ASSERT_TRUE(game);
        state.ImportGameID = *game;
        // The helpers write into these lists by index without growing them, so these sizes bound
        // how many rows, weapons and categories a test may add.
        state.TempFragList.resize(30001);
        state.LogWeaponNames.resize(5001);
        state.LogTypeNames.resize(501);
    }

    // Each row has killer 1, target 2 and a time equal to its position in this call, 0 to count-1.
    // The weapon and art values are passed through as given, as Weapon and Category return them.
    void AddRows(int count, std::int32_t weapon = 0, std::int32_t art = 0)
    {
        for (int i = 0; i < count; ++i)
            state.TempFragList[static_cast<std::size_t>(state.TempFragCount++)] = {1, 2, weapon, art, 0, i};
    }
    // Puts the name in the next free slot and returns that slot, the value a frag row carries for
    // this weapon.
    shared::Index Weapon(const std::string& name)
    {
        state.LogWeaponNames[static_cast<std::size_t>(state.LogWeaponCount)] = name;
        return state.LogWeaponCount++;
    }
    shared::Index Category(const std::string& name)
    {
        state.LogTypeNames[static_cast<std::size_t>(state.LogTypeCount)] = name;
        return state.LogTypeCount++;
    }
    // Passes no name converter. A failed transfer fails the test with the error's description and
    // yields ID 0.
    shared::Id Store()
    {
        auto id = logimport::TransferMapToDataBase(c, state, nullptr);
        EXPECT_TRUE(id) << (id ? "" : id.error().Description);
        return id ? *id : 0;
    }
    // The where text is pasted into the SQL as it stands. The table name is quoted because it is
    // the map's number.
    std::int64_t FragRows(shared::Id mapId, const std::string& where = "1")
    {
        return Long(c.DB, "SELECT count(*) FROM \"" + std::to_string(mapId) + "\" WHERE " + where);
    }
};

// Frag tables made by older versions number their rows with a counter (a sequence row per table);
// newer ones from their last row. A file with both kinds stores new maps beside the old ones with
// the same numbers, goes on doing so after maps are deleted, and loads every map.
TEST_F(MapTransferTest, FragTablesWithAndWithoutACounterLiveSideBySide)
{
    // The fixture's AddMap makes tables with a counter, as the AUTOINCREMENT and sequence-row
    // checks below confirm.
    AddMap(1, "old1", Kills(3));
    AddMap(1, "old2", Kills(2, 2, 1));
    ASSERT_TRUE(store::LoadTables(c, ui));
    ASSERT_EQ(c.MapCount, 2);
    const auto rowNumbers = [this](shared::Id mapId) {
        std::vector<long long> numbers;
        const auto rows = c.DB.Query("SELECT FragListID FROM \"" + std::to_string(mapId) + "\" ORDER BY rowid");
        EXPECT_TRUE(rows);
        if (rows)
            for (const auto& row : rows->Rows)
                numbers.push_back(row[0].AsLong());
        return numbers;
    };
    const auto made = [this](shared::Id mapId) {
        return Text(c.DB, "SELECT sql FROM sqlite_master WHERE name = ?1", {Value(std::to_string(mapId))});
    };
    const auto sequenceRows = [this](shared::Id mapId) {
        return Long(c.DB, "SELECT count(*) FROM sqlite_sequence WHERE name = ?1", {Value(std::to_string(mapId))});
    };

    state.LogMapName = "new1";
    AddRows(4);
    const shared::Id first = Store();
    // With two maps stored, the next MapID is 3. Its rows are numbered from 1 without
    // AUTOINCREMENT, so it has no sqlite_sequence row, while map 1 keeps its one.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(rowNumbers(first), (std::vector<long long>{1, 2, 3, 4}));
    EXPECT_EQ(made(first).find("AUTOINCREMENT"), std::string::npos) << made(first);
    EXPECT_NE(made(1).find("AUTOINCREMENT"), std::string::npos) << made(1);
    EXPECT_EQ(sequenceRows(first), 0);
    EXPECT_EQ(sequenceRows(1), 1);

    // With the newest and an old map deleted, the next map gets a MapID of its own (the Maps
    // counter never gives one twice) and a new table numbered from 1.
    ASSERT_TRUE(store::DeleteMap(c, first));
    ASSERT_TRUE(store::DeleteMap(c, 1));
    state.LogMapName = "new2";
    AddRows(70);
    const shared::Id second = Store();
    // Maps 3 and 1 are gone, yet the new MapID is 4, not 3, and no table named 3 comes back.
    EXPECT_EQ(second, 4);
    EXPECT_FALSE(c.DB.TableExists(std::to_string(first)));
    const auto numbers = rowNumbers(second);
    ASSERT_EQ(numbers.size(), 70u);
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 70);
    EXPECT_EQ(sequenceRows(second), 0);

    // The two maps left are map 2 and map 4.
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps"), 2);
    storetest::ExpectReloadGivesTheSameMaps(c, ui);
}

TEST_F(MapTransferTest, MapsFollowOneAnotherInFragListFromIndexOne)
{
    state.LogMapName = "dm1";
    state.LogPatchName = "CTF";
    AddRows(10);
    const shared::Id first = Store();
    state.LogMapName = "dm2";
    AddRows(5);
    const shared::Id second = Store();

    ASSERT_EQ(c.MapCount, 2);
    // Ranges are inclusive, and the first map starts at index 1 with entry 0 left as an empty
    // record. So 10 rows give 1 to 10, the next 5 rows give 11 to 15, and entry 15 holds the fifth
    // row, with time 4.
    EXPECT_EQ(c.MapFragRange[0], (store::FragRange{1, 10}));
    EXPECT_EQ(c.MapFragRange[1], (store::FragRange{11, 15}));
    EXPECT_EQ(c.FragListCount, 15);
    EXPECT_EQ(c.FragList[0], shared::FragRecord{});
    EXPECT_EQ(c.FragList[15], (shared::FragRecord{1, 2, 0, 0, 0, 4}));
    EXPECT_EQ(c.MapIDs[1], second);
    EXPECT_EQ(c.MapGameIDs[0], state.ImportGameID);
    EXPECT_EQ(c.MapPatchNames[0], "CTF");
    // The patch name does not carry over. The second map has an empty one in memory and NULL in
    // its Maps row, which Text reads back as <null>.
    EXPECT_EQ(c.MapPatchNames[1], "");
    EXPECT_EQ(FragRows(first), 10);
    EXPECT_EQ(FragRows(second, "Killer = '1' AND Target = '2' AND Time = 4"), 1);
    EXPECT_EQ(Text(c.DB, "SELECT PatchName FROM Maps WHERE MapID = ?1", {Value(second)}), "<null>");
    // The per-map state is cleared, the import-wide lists are not.
    EXPECT_EQ(state.TempFragCount, 0);
    EXPECT_EQ(state.LogMapName, "");
    EXPECT_EQ(state.LogPatchName, "");
}

TEST_F(MapTransferTest, AfterALoadTheNextMapLeavesOneZeroEntryBehindTheLoadedFrags)
{
    AddGame("Loaded");
    AddMap(2, "big", Kills(100));
    ASSERT_TRUE(store::LoadTables(c, ui));
    ASSERT_EQ(c.FragListCount, 100);
    state.LogMapName = "next";
    AddRows(10);
    Store();
    // After 100 loaded frags the next map takes 101 to 110, with entry 100 holding an empty
    // record.
    EXPECT_EQ(c.MapFragRange[1], (store::FragRange{101, 110}));
    EXPECT_EQ(c.FragList[100], shared::FragRecord{});

    state.LogMapName = "empty";
    Store();
    // A map without rows gets a range whose last index is one below its first: 111 to 110.
    EXPECT_EQ(c.MapFragRange[2], (store::FragRange{111, 110}));
}

TEST_F(MapTransferTest, CategoriesFromTheLogBecomeFragKindsOrCategoryIds)
{
    struct Case
    {
        const char* logName;
        std::int32_t art;
    };
    // Category names match regardless of case, and "deaths" gives art 2 like "suicide". "Flag
    // Touch" is unknown to the collection and becomes the new ID 23.
    const Case cases[] = {{"suicide", 2}, {"SUICIDE", 2}, {"Suicide", 2},     {"kill", 1},
                          {"Deaths", 2},  {"deaths", 2},  {"f. capture", 12}, {"Flag Touch", 23}};
    for (const Case& k : cases)
        AddRows(1, 0, static_cast<std::int32_t>(Category(k.logName)));
    // An art of 10003 is kept unchanged rather than looked up as a category.
    state.TempFragList[static_cast<std::size_t>(state.TempFragCount++)] = {3, 0, 0, 10003, 0, 9};
    const shared::Id mapId = Store();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].logName);
        EXPECT_EQ(c.FragList[i + 1].Art, cases[i].art);
    }
    EXPECT_EQ(c.FragList[std::size(cases) + 1].Art, 10003);
    // Five of the eight cases map to art 2: three spellings of suicide and two of deaths.
    EXPECT_EQ(FragRows(mapId, "Art = 2"), 5);

    // The new category is stored once and found again by the next map of the import.
    EXPECT_EQ(c.LastTypeOfScoreID, 23);
    EXPECT_EQ(c.TypeOfScoreNames[23], "Flag Touch");
    EXPECT_EQ(c.TypeKind[23], 1);
    EXPECT_EQ(c.TypeAvOrSum[23], 2);
    EXPECT_EQ(Long(c.DB, "SELECT TypeOfScoreOrder FROM TypeOfScore WHERE TypeOfScoreID = 23"), 23);
    // Category slot 7 is "Flag Touch" again. The next map reuses ID 23 and adds no TypeOfScore
    // row.
    AddRows(1, 0, 7);
    Store();
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore"), 23);
    EXPECT_EQ(c.FragList[c.FragListCount].Art, 23);
}

TEST_F(MapTransferTest, WeaponsAreFoundWithoutRegardToCaseAndNewOnesAdded)
{
    const auto rocket = Weapon("rocket launcher");
    const auto plasma = Weapon("Plasma Cannon");
    AddRows(1, static_cast<std::int32_t>(rocket));
    AddRows(1, static_cast<std::int32_t>(plasma));
    AddRows(1, 0);
    Store();
    // "rocket launcher" finds the known weapon 11 despite its case. "Plasma Cannon" becomes weapon
    // 32, after the 31 already known, and weapon 0 stays 0.
    EXPECT_EQ(c.FragList[1].Weapon, 11);
    EXPECT_EQ(c.FragList[2].Weapon, 32);
    EXPECT_EQ(c.FragList[3].Weapon, 0);
    EXPECT_EQ(c.WeaponCount, 32);
    EXPECT_EQ(c.WeaponNames[32], "Plasma Cannon");
    EXPECT_EQ(Text(c.DB, "SELECT WeaponName FROM Weapon WHERE WeaponID = 32"), "Plasma Cannon");
}

TEST_F(MapTransferTest, TeamsAreStoredBlueFirstAndNoneWhereAMapHasNoSuchTeam)
{
    const std::string sep(1, shared::TeamMemberSeparator);
    struct Case
    {
        const char* first;
        shared::Index teamCount;
        std::string team1, team2;
    };
    // Team1 holds whichever list belongs to Blue, so the lists swap when team name 1 is Red. A
    // team count below 2 stores None for each missing team, and Team4 is None in every case.
    const Case cases[] = {
        {"Blue", 2, "anna" + sep, "bert" + sep},
        {"Red", 2, "bert" + sep, "anna" + sep},
        {"Blue", 1, "anna" + sep, "None"},
        {"Blue", 0, "None", "None"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.first) + " " + std::to_string(k.teamCount));
        state.LogTeamNames[1] = k.first;
        state.LogTeamCount = k.teamCount;
        state.LogTeamMembers[1] = "anna" + sep;
        state.LogTeamMembers[2] = "bert" + sep;
        const shared::Id mapId = Store();
        const auto m = static_cast<std::size_t>(c.MapCount - 1);
        EXPECT_EQ(c.MapTeam1[m], k.team1);
        EXPECT_EQ(c.MapTeam2[m], k.team2);
        EXPECT_EQ(Text(c.DB, "SELECT Team1 FROM Maps WHERE MapID = ?1", {Value(mapId)}), k.team1);
        EXPECT_EQ(Text(c.DB, "SELECT Team2 FROM Maps WHERE MapID = ?1", {Value(mapId)}), k.team2);
        EXPECT_EQ(Text(c.DB, "SELECT Team4 FROM Maps WHERE MapID = ?1", {Value(mapId)}), "None");
        // Members are cleared after each map, but the team names stay.
        EXPECT_EQ(state.LogTeamMembers[1], "");
        EXPECT_EQ(state.LogTeamNames[1], k.first);
    }
}

TEST_F(MapTransferTest, NamesAreConvertedAndCutToWhatTheFieldsHold)
{
    // Map and patch names are cut to 49 characters. The map name and team list go through the
    // converter, but the patch name stays lower case, and the 80-character team list is not cut.
    const std::string longName(60, 'm');
    state.LogMapName = longName;
    state.LogPatchName = std::string(55, 'p');
    state.LogTeamNames[1] = "Blue";
    state.LogTeamCount = 2;
    state.LogTeamMembers[1] = std::string(80, 'a');
    auto upper = [](std::string_view s) {
        std::string out(s);
        for (char& ch : out)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return out;
    };
    auto id = logimport::TransferMapToDataBase(c, state, upper);
    ASSERT_TRUE(id);
    EXPECT_EQ(c.MapNames[0], std::string(49, 'M'));
    EXPECT_EQ(Text(c.DB, "SELECT MapName FROM Maps"), std::string(49, 'M'));
    EXPECT_EQ(c.MapPatchNames[0], std::string(49, 'p'));
    EXPECT_EQ(c.MapTeam1[0], std::string(80, 'A'));

    // An empty map name is stored as Unknown Map Name and sets UnknownMapNameFound.
    state.LogMapName = "";
    ASSERT_TRUE(logimport::TransferMapToDataBase(c, state, nullptr));
    EXPECT_EQ(c.MapNames[1], "Unknown Map Name");
    EXPECT_TRUE(state.UnknownMapNameFound);
}

TEST_F(MapTransferTest, FragListGrowsToHoldAMapLargerThanItsHeadroom)
{
    store::ReDimFragListArray(c, 0, false);
    AddRows(5);
    Store();
    AddRows(25000);
    Store();
    // Entry 5 is the first map's last row (time 4) and entry 25005 the second map's last (time
    // 24999), so no row is lost while FragList grows.
    EXPECT_EQ(c.MapFragRange[1], (store::FragRange{6, 25005}));
    EXPECT_GE(c.FragListCapacity, 25005);
    EXPECT_EQ(c.FragList[5].Time, 4);
    EXPECT_EQ(c.FragList[25005].Time, 24999);
}

// A failure half way through a map must leave nothing of it behind, in the database or in memory.
class MapTransferFailureTest : public MapTransferTest
{
protected:
    // Counts taken just before the transfer, to compare with after it fails.
    std::int64_t mapsBefore = 0, weaponsBefore = 0, typesBefore = 0, tablesBefore = 0;

    // The map uses a new weapon and a new category, so a failure must also take back their
    // registration.
    void PrepareMap(int rows)
    {
        state.LogMapName = "doomed";
        const auto weapon = Weapon("Nail Bomb");
        const auto category = Category("Flag Carrier Kill");
        AddRows(rows, static_cast<std::int32_t>(weapon), static_cast<std::int32_t>(category));
        mapsBefore = Long(c.DB, "SELECT count(*) FROM Maps");
        weaponsBefore = Long(c.DB, "SELECT count(*) FROM Weapon");
        typesBefore = Long(c.DB, "SELECT count(*) FROM TypeOfScore");
        tablesBefore = Long(c.DB, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    }

    void ExpectNothingLeft()
    {
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps"), mapsBefore);
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Weapon"), weaponsBefore);
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore"), typesBefore);
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), tablesBefore);
        EXPECT_EQ(c.MapCount, 0);
        EXPECT_EQ(c.FragListCount, 0);
        EXPECT_EQ(c.FragList[1], shared::FragRecord{});
        // 31 weapons and category ID 22 are what the loaded tables hold, matching the new IDs 32
        // and 23 seen in the other tests.
        EXPECT_EQ(c.WeaponCount, 31);
        EXPECT_EQ(c.LastTypeOfScoreID, 22);
        for (const auto& name : c.WeaponNames)
            EXPECT_NE(name, "Nail Bomb");
        for (const auto& name : c.TypeOfScoreNames)
            EXPECT_NE(name, "Flag Carrier Kill");
        EXPECT_EQ(state.TempFragCount, 0);
    }
};

TEST_F(MapTransferFailureTest, AFullDiskAmongTheFragRowsTakesTheWholeMapBack)
{
    PrepareMap(20000);
    // The file may grow by a few pages only: the frag rows run out of room half way.
    const auto pages = Long(c.DB, "PRAGMA page_count");
    // Eight spare pages hold the start of the map but not 20000 rows, so an insert fails with a
    // disk error part way through.
    Exec(c.DB, "PRAGMA max_page_count = " + std::to_string(pages + 8));
    auto stored = logimport::TransferMapToDataBase(c, state, nullptr);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().Number, store::dao::ErrorNumber::DiskError);
    ExpectNothingLeft();

    // The database is usable afterwards: the next map is stored as usual.
    Exec(c.DB, "PRAGMA max_page_count = 1073741823");
    state.LogMapName = "next";
    // Weapon 1 is the Nail Bomb slot filled in PrepareMap. Taken back by the failed map, it is
    // added again here as weapon 32.
    AddRows(3, 1, 0);
    Store();
    EXPECT_EQ(c.MapFragRange[0], (store::FragRange{1, 3}));
    EXPECT_EQ(c.WeaponNames[32], "Nail Bomb");
}

TEST_F(MapTransferFailureTest, ARefusedCategoryTakesBackTheWeaponRegisteredBeforeIt)
{
    PrepareMap(3);
    // The trigger refuses every TypeOfScore insert, so the new category fails after the weapon
    // registered before it, and that weapon must be taken back too.
    Exec(c.DB, "CREATE TRIGGER refuse BEFORE INSERT ON TypeOfScore BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto stored = logimport::TransferMapToDataBase(c, state, nullptr);
    ASSERT_FALSE(stored);
    EXPECT_NE(stored.error().Description.find("refused"), std::string::npos);
    ExpectNothingLeft();
}

TEST_F(MapTransferFailureTest, AStrayTableUnderTheNewMapIdStopsTheMapBeforeAnythingIsWritten)
{
    PrepareMap(3);
    // A frag table named 1 already exists, and it is counted among the tables expected afterwards.
    storetest::CreateFragTable(c.DB, 1);
    tablesBefore += 1;
    auto stored = logimport::TransferMapToDataBase(c, state, nullptr);
    ASSERT_FALSE(stored);
    ExpectNothingLeft();
    // The stray table stays empty, so no frag rows were written into it.
    EXPECT_EQ(FragRows(1), 0);
}

} // namespace
