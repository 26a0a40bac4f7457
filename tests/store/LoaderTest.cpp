/*
 * Checks store::LoadTables and store::LoadTypeOfScore against collections built by the StoreTest
 * fixture, where c holds both the database handle and the loaded tables. Each test first shapes
 * the database with SQL or fixture helpers. It then loads and compares the in-memory arrays,
 * counts and capacities, and sometimes the database itself, with what the loader should give. A
 * RecordingUserInterface collects the messages, status texts and progress the loader shows, and
 * its abort flag stops the load. Repairs the loader makes are checked both in the tables and in
 * how many messages they produce.
 */
#include "store/Loaders.h"

#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using store::dao::Value;
using storetest::Exec;
using storetest::Long;

// Adds the recording interface and two helpers. One interface serves every load in a test, so its
// messages pile up unless the test clears them.
class LoaderTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;

    // Runs the full load and records a test failure with the error's description if it fails. A
    // failed load is returned as Aborted, so the caller can still compare the result with an
    // expected end.
    store::LoadEnd Load()
    {
        auto end = store::LoadTables(c, ui);
        EXPECT_TRUE(end) << (end ? "" : end.error().Description);
        return end ? *end : store::LoadEnd::Aborted;
    }
    // Counts how often exactly this text was shown, which tells a message shown once from one
    // repeated.
    std::size_t Count(const std::string& text) const
    {
        return static_cast<std::size_t>(std::count(ui.messages.begin(), ui.messages.end(), text));
    }
};

// Even with no rows, the tables are sized to their headroom: 100 games and maps, 201 clan slots,
// 506 player names and 1 + 20000 frag slots.
TEST_F(LoaderTest, EmptyCollectionHasEmptyTablesWithTheirHeadroom)
{
    // Empties the category table but seeds names in memory, so the test can see whether the load
    // clears them.
    Exec(c.DB, "DELETE FROM TypeOfScore");
    c.TypeOfScoreNames = {"", "kept"};
    c.LastTypeOfScoreID = 1;
    ASSERT_EQ(Load(), store::LoadEnd::Complete);
    EXPECT_EQ(c.GameCount, 0);
    EXPECT_EQ(c.GameCapacity, 100);
    EXPECT_EQ(c.MapCount, 0);
    EXPECT_EQ(c.MapCapacity, 100);
    EXPECT_EQ(c.ClanNames.size(), 201u);
    EXPECT_EQ(c.PlayerNames.size(), 506u);
    EXPECT_EQ(c.FragListCount, 0);
    EXPECT_EQ(c.FragListCapacity, 1 + 20000);
    // An empty category table is not repaired and keeps the names held before.
    EXPECT_EQ(c.LastTypeOfScoreID, 0);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore"), 0);
    EXPECT_EQ(c.TypeOfScoreNames[1], "kept");
    // The weapon list is filled on an empty collection too, up to index 31.
    EXPECT_EQ(c.WeaponCount, 31);
    EXPECT_EQ(c.WeaponNames[31], "Grapple");
    // The last status text the load shows is Ready.
    EXPECT_EQ(ui.statusTexts.back(), "Ready");
}

TEST_F(LoaderTest, PlayersByIdWithTheClansBehindTheHighestId)
{
    Exec(c.DB, "INSERT INTO Clans (ClanName, ClanAbr) VALUES ('Blue Knights', 'BK'), ('Reds', 'R')");
    // Players get ids 1, 2 and 5. Only player 5 belongs to a clan, the second one, and all three
    // are stored with PlayerVisible -1.
    for (int id : {1, 2, 5})
        Exec(c.DB, "INSERT INTO Players (PlayerID, PlayerName, PlayerClan, PlayerVisible) VALUES (?1, ?2, ?3, -1)",
             {Value(id), Value("p" + std::to_string(id)), Value(id == 5 ? 2 : 0)});
    Load();
    EXPECT_EQ(c.ClanCount, 2);
    EXPECT_EQ(c.ClanNames[1].Name, "Blue Knights");
    EXPECT_EQ(c.ClanNames[2].Abr, "R");
    // PlayerCount is the highest id, 5, not the number of rows, 3. Ids 3 and 4 below it stay
    // empty, clanless and hidden.
    EXPECT_EQ(c.PlayerCount, 5);
    EXPECT_EQ(c.PlayerNames[5], "p5");
    EXPECT_EQ(c.PlayerClanIDs[5], 2);
    for (int gap : {3, 4}) {
        EXPECT_EQ(c.PlayerNames[static_cast<std::size_t>(gap)], "");
        EXPECT_EQ(c.PlayerClanIDs[static_cast<std::size_t>(gap)], 0);
        EXPECT_FALSE(c.PlayerVisibleFlags[static_cast<std::size_t>(gap)]);
    }
    // Clan n is listed as player PlayerCount + n. With PlayerCount 5, the two clans land at 6 and
    // 7, and both are visible.
    EXPECT_EQ(c.PlayerNames[6], "Blue Knights");
    EXPECT_EQ(c.PlayerNames[7], "Reds");
    EXPECT_TRUE(c.PlayerVisibleFlags[6]);
    EXPECT_TRUE(c.PlayerVisibleFlags[7]);
    EXPECT_EQ(c.PlayerArrayTop, 505);
    // The names array holds the 2 clans, 505 slots of headroom, the 5 players and one more: 2 +
    // 505 + 5 + 1 = 513.
    EXPECT_EQ(c.PlayerNames.size(), static_cast<std::size_t>(2 + 505 + 5 + 1));
}

TEST_F(LoaderTest, ClansWithoutAbbreviationFieldReadNoneInEveryRow)
{
    using namespace store::dao;
    ASSERT_TRUE(c.DB.DeleteTable("Clans"));
    // Recreates Clans with the abbreviation field named ClanAb, so the loader finds no ClanAbr
    // field.
    ASSERT_TRUE(
        c.DB.CreateTable({"Clans", {CounterField("ClanID"), TextField("ClanName", 50), TextField("ClanAb", 50)}}));
    Exec(c.DB, "INSERT INTO Clans (ClanName) VALUES ('Blue Knights'), ('Reds')");
    Load();
    EXPECT_EQ(c.ClanNames[1].Abr, "None");
    EXPECT_EQ(c.ClanNames[2].Abr, "None");
    // This query on ClanAbr can only run because the loader added that field to the table and
    // wrote None into it for both rows.
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Clans WHERE ClanAbr = 'None'"), 2);
}

TEST_F(LoaderTest, AnOldFragTableGainsScoreAndTimeAndReadsThemAsZero)
{
    AddGame("Quake");
    Exec(c.DB, "INSERT INTO Maps (GameID, MapName, Team1, Team2, Team3, Team4) VALUES (1, 'old', 'None', 'None', "
               "'None', 'None')");
    // Makes map 1's frag table in a layout without Score and Time, then fills two rows of it by
    // hand. The field check below shows that the load adds both fields.
    storetest::CreateFragTable(c.DB, 1, false);
    Exec(c.DB, "INSERT INTO \"1\" (Killer, Target, Art, Weapon) VALUES ('3', '4', 1, 11), ('4', '3', 1, 2)");
    AddMap(1, "new", Kills(1, 5, 6));
    Load();
    ASSERT_EQ(c.FragListCount, 3);
    // Killer and Target are stored as the text '3' and '4' and read as numbers. The absent Score
    // and Time read as 0.
    EXPECT_EQ(c.FragList[0], (shared::FragRecord{3, 4, 1, 11, 0, 0}));
    EXPECT_EQ(c.FragList[1], (shared::FragRecord{4, 3, 1, 2, 0, 0}));
    // Ranges are inclusive first and last indexes into FragList. Map 1's two rows take 0 to 1, and
    // the new map's single row takes 2.
    EXPECT_EQ(c.MapFragRange[0], (store::FragRange{0, 1}));
    EXPECT_EQ(c.MapFragRange[1], (store::FragRange{2, 2}));
    auto fields = c.DB.Fields("1");
    ASSERT_TRUE(fields);
    std::vector<std::string> names;
    for (const auto& f : *fields)
        names.push_back(f.Name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Score"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Time"), names.end());
    // Adding the fields shows no message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LoaderTest, CategoryOrderIsInvertedAndTheSortCategoryIsTheLastMarked)
{
    Exec(c.DB, "UPDATE TypeOfScore SET TypeOfScoreOrder = CASE TypeOfScoreID WHEN 1 THEN 3 WHEN 2 THEN 1 "
               "WHEN 3 THEN 2 ELSE TypeOfScoreOrder END");
    Load();
    // TypeOrder is indexed by position and gives the id. Ids 1, 2 and 3 have orders 3, 1 and 2, so
    // position 1 holds id 2, position 2 id 3 and position 3 id 1. Categories left unchanged, such
    // as 22, map to themselves.
    EXPECT_EQ(c.TypeOrder[1], 2);
    EXPECT_EQ(c.TypeOrder[2], 3);
    EXPECT_EQ(c.TypeOrder[3], 1);
    EXPECT_EQ(c.TypeOrder[22], 22);
    // In the fixture's categories Mod Total is id 21 and Total is id 22, and custom categories
    // begin at 12.
    EXPECT_EQ(c.ModTotalTypeID, 21);
    EXPECT_EQ(c.TotalTypeID, 22);
    EXPECT_EQ(c.FirstCustomTypeID, 12);
    EXPECT_EQ(c.SortByTypeOfScore, 1); // none marked
    EXPECT_EQ(c.TypeHasData.size(), c.TypeOfScoreNames.size());

    // Marks both 4 and 9 for sorting. The last marked, 9, wins, and LoadTypeOfScore alone
    // refreshes both sort ids without a full load.
    Exec(c.DB, "UPDATE TypeOfScore SET SortBy = -1 WHERE TypeOfScoreID IN (4, 9)");
    ASSERT_TRUE(store::LoadTypeOfScore(c, ui));
    EXPECT_EQ(c.SortByTypeOfScore, 9);
    EXPECT_EQ(c.SortTypeID, 9);
}

TEST_F(LoaderTest, MissingTotalsAreAddedOnceAndLowerCaseDoesNotCount)
{
    Exec(c.DB, "DELETE FROM TypeOfScore WHERE TypeOfScoreID >= 21");
    // Leaves a category named total in lower case at id 21, which the loader must not take for
    // Total.
    AddCategory("total", 21, 21);
    Load();
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore WHERE TypeOfScore = 'Mod Total' COLLATE BINARY"), 1);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore WHERE TypeOfScore = 'Total' COLLATE BINARY"), 1);
    // Both totals are appended after the last id, 21: Mod Total gets 22 and Total gets 23. Each
    // added category's order equals its id.
    EXPECT_EQ(c.ModTotalTypeID, 22);
    EXPECT_EQ(c.TotalTypeID, 23);
    EXPECT_EQ(c.LastTypeOfScoreID, 23);
    EXPECT_EQ(c.TypeKind[23], 2);
    EXPECT_EQ(c.TypeAvOrSum[23], 1);
    EXPECT_EQ(c.TypeOrder[23], 23);

    // A second load finds both totals and adds nothing, so the table still holds 23 rows.
    Load();
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore"), 23);
}

TEST_F(LoaderTest, AMissingTotalThatCannotBeAddedIsReportedAndTheLoadEnds)
{
    Exec(c.DB, "DELETE FROM TypeOfScore WHERE TypeOfScoreID = 22");
    // A trigger makes every insert into TypeOfScore fail, so the missing Total cannot be added.
    Exec(c.DB, "CREATE TRIGGER refuse BEFORE INSERT ON TypeOfScore BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    // The load still returns Complete. TotalTypeID stays 0, the last id stays 21, and one message
    // names the category in quotes.
    ASSERT_EQ(Load(), store::LoadEnd::Complete);
    EXPECT_EQ(c.TotalTypeID, 0);
    EXPECT_EQ(c.LastTypeOfScoreID, 21);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("\"Total\""), std::string::npos);
}

TEST_F(LoaderTest, MapsOfAMissingGameAreRepairedWithOneMessage)
{
    Exec(c.DB, "INSERT INTO Games (GameName) VALUES ('Kept'), ('Gone')");
    // Only Kept remains, so the three maps added below for game 2 point at no game.
    Exec(c.DB, "DELETE FROM Games WHERE GameName = 'Gone'");
    AddMap(1, "e1m1", Kills(2));
    for (const char* name : {"e1m2", "e1m3", "e1m4"})
        AddMap(2, name, Kills(1));
    Load();
    // The broken maps are set to game 1 in memory and in the table, and the repair message is
    // shown once, not once per map.
    EXPECT_EQ(Count(store::RepairingDatabaseMessage), 1u);
    EXPECT_EQ(ui.messages.size(), 1u);
    for (shared::Index m = 0; m < c.MapCount; ++m)
        EXPECT_EQ(c.MapGameIDs[static_cast<std::size_t>(m)], 1);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps WHERE GameID = 1"), 4);

    ui.messages.clear();
    // Once repaired, a second load has nothing to report.
    Load();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LoaderTest, FragFieldsReadAsNumbersWithNullAndUnreadableValuesAsZero)
{
    AddGame("Quake");
    // Each row gives Killer, Target, Art, Weapon, Score and Time. The values mix padded text,
    // empty text, text that is no number, a number too large and nulls.
    AddMap(1, "dm1",
           {{Value("7"), Value(""), Value(1), Value(2), Value(), Value(40000)},
            {Value(" 12 "), Value("99999999999"), Value(10007), Value(0), Value(-3), Value()},
            {Value("x7"), Value("2"), Value(), Value(70000), Value(5), Value(2147483647)}});
    Load();
    ASSERT_EQ(c.FragListCount, 3);
    // ' 12 ' reads as 12 with its spaces ignored. The empty text, 'x7', '99999999999' and the null
    // fields read as 0. In-range numbers such as 2147483647 are kept.
    EXPECT_EQ(c.FragList[0], (shared::FragRecord{7, 0, 1, 2, 0, 40000}));
    EXPECT_EQ(c.FragList[1], (shared::FragRecord{12, 0, 10007, 0, -3, 0}));
    EXPECT_EQ(c.FragList[2], (shared::FragRecord{0, 2, 0, 70000, 5, 2147483647}));
    // Loading never writes the frag rows.
    EXPECT_TRUE(Long(c.DB, "SELECT count(*) FROM \"1\" WHERE Score IS NULL") == 1);
}

TEST_F(LoaderTest, RangesFollowOneAnotherAndAnEmptyMapHasAnEmptyRange)
{
    AddGame("Quake");
    AddMap(1, "a", Kills(3));
    AddMap(1, "b", {});
    AddMap(1, "c", Kills(2, 4, 5));
    Load();
    ASSERT_EQ(c.MapCount, 3);
    // Map a holds 0 to 2. The empty map b gets {3, 2}, whose last is one below its first, and c
    // starts where b would have.
    EXPECT_EQ(c.MapFragRange[0], (store::FragRange{0, 2}));
    EXPECT_EQ(c.MapFragRange[1], (store::FragRange{3, 2}));
    EXPECT_EQ(c.MapFragRange[2], (store::FragRange{3, 4}));
    EXPECT_EQ(c.FragListCount, 5);
    // Capacity is the frag count plus 1 plus 20000 of headroom: 5 + 1 + 20000.
    EXPECT_EQ(c.FragListCapacity, 5 + 1 + 20000);
    // FragsOfMap takes a map index. Index 2 is map c, whose first frag has killer 4.
    EXPECT_EQ(store::FragsOfMap(c, 2).begin()->Killer, 4);
    EXPECT_EQ(ui.lastProgressMax, 0); // the bar is hidden at the end
}

TEST_F(LoaderTest, AMissingFragTableIsReportedAndItsMapHasNoFrags)
{
    AddGame("Quake");
    AddMap(1, "a", Kills(3));
    AddMap(1, "lost", Kills(4));
    AddMap(1, "c", Kills(2, 4, 5));
    // Drops the frag table of the second map, which is named after its MapID 2.
    ASSERT_TRUE(c.DB.DeleteTable("2"));
    // A missing frag table is not fatal. The load completes, the map gets the empty range {3, 2},
    // and one message names the map with its id.
    ASSERT_EQ(Load(), store::LoadEnd::Complete);
    EXPECT_EQ(c.MapFragRange[1], (store::FragRange{3, 2}));
    EXPECT_EQ(c.MapFragRange[2], (store::FragRange{3, 4}));
    EXPECT_EQ(store::FragsOfMap(c, 1).size(), 0u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("lost (MapID 2)"), std::string::npos);
}

TEST_F(LoaderTest, EscapeFinishesTheMapBeingReadAndLeavesTheRestEmpty)
{
    AddGame("Quake");
    AddMap(1, "a", Kills(3));
    AddMap(1, "b", Kills(4));
    ui.abort = true;
    // With abort set, the load returns Aborted after map a. Map a keeps its three frags, and map b
    // gets an empty range.
    ASSERT_EQ(Load(), store::LoadEnd::Aborted);
    EXPECT_EQ(c.MapFragRange[0], (store::FragRange{0, 2}));
    EXPECT_EQ(c.MapFragRange[1], (store::FragRange{3, 2}));
    EXPECT_EQ(c.FragListCount, 3);
}

TEST_F(LoaderTest, ADamagedMapsTableEndsTheLoadWithItsMessage)
{
    ASSERT_TRUE(c.DB.DeleteTable("Maps"));
    // Recreates Maps with only MapID and GameID, so the other map fields the loader reads are
    // gone.
    ASSERT_TRUE(c.DB.CreateTable({"Maps", {store::dao::CounterField("MapID"), store::dao::LongField("GameID")}}));
    auto end = store::LoadTables(c, ui);
    // Unlike a missing frag table, this ends the load with an error carrying MapsDamagedMessage,
    // and no map is kept.
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().Description, store::MapsDamagedMessage);
    EXPECT_EQ(c.MapCount, 0);
}

TEST_F(LoaderTest, FormulasAndTheirElementsArePackedFromOne)
{
    // Formula ids start at 23, so stored ids can be told apart from the packed positions 1 and 2.
    Exec(c.DB, "INSERT INTO Formulars (FormularID, FormularName) VALUES (23, 'KPM'), (24, 'Ratio')");
    Exec(c.DB, "INSERT INTO FElements (FormularID, ElementType, ElementContent) VALUES (23, 0, 1), (23, 2, 4), "
               "(24, 0, 2)");
    Load();
    EXPECT_EQ(c.FormularCount, 2);
    EXPECT_EQ(c.FormularNames[2], "Ratio");
    EXPECT_EQ(c.FormularIDs[1], 23);
    EXPECT_EQ(c.FormularElementCount, 3);
    EXPECT_EQ(c.FormularElements[2].ElementContent, 4);
    // Elements are renumbered from 1 in load order, so the third gets FElementID 3.
    EXPECT_EQ(c.FormularElements[3].FElementID, 3);
    // The arrays hold 52 and 302 slots, beyond the 2 formulas and 3 elements loaded.
    EXPECT_EQ(c.FormularNames.size(), 52u);
    EXPECT_EQ(c.FormularElements.size(), 302u);
}

} // namespace
