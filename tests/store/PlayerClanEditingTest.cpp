/*
 * Checks the player and clan editing functions in store: merging, deleting and cleaning up
 * players, renaming, visibility, automatic clan tags and clan changes. Each test writes rows
 * through SQL helpers and loads them with LoadTables so the in-memory tables match. It then edits
 * and checks the database rows, the in-memory arrays and the DataBaseChanged flag. Several tests
 * add SQLite triggers that make a later write fail, showing that an edit is undone in the database
 * and in memory when any part of it fails.
 */
#include "store/PlayerClanEditing.h"

#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using store::dao::Value;
using storetest::Exec;
using storetest::Long;
using storetest::Text;

// Adds the recording interface and helpers for players, clans and frag rows. Rows get counter ids,
// so players added in order get 1, 2, 3 and so on.
class PlayerClanEditingTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;

    void AddPlayer(const std::string& name, int clan = 0, bool visible = true)
    {
        Exec(c.DB, "INSERT INTO Players (PlayerName, PlayerClan, PlayerVisible) VALUES (?1, ?2, ?3)",
             {Value(name), Value(clan), Value(visible)});
    }
    void AddClanRow(const std::string& name, const std::string& abr)
    {
        Exec(c.DB, "INSERT INTO Clans (ClanName, ClanAbr) VALUES (?1, ?2)", {Value(name), Value(abr)});
    }
    // A frag row in the order Killer, Target, Art, Weapon, Score, Time. Killer and Target are
    // given as text, as the frag tables hold them.
    static std::vector<Value> Row(int killer, int target, int art = 1, int weapon = 11)
    {
        return {Value(std::to_string(killer)),
                Value(std::to_string(target)),
                Value(art),
                Value(weapon),
                Value(0),
                Value(0)};
    }
    // Counts the rows of the frag table named after mapId in which the player, as text, is killer
    // or target.
    long long RowsNaming(shared::Id mapId, int player)
    {
        return Long(c.DB, "SELECT count(*) FROM \"" + std::to_string(mapId) + "\" WHERE Killer = ?1 OR Target = ?1",
                    {Value(std::to_string(player))});
    }
    // Must follow the SQL setup, because the editing functions change the loaded arrays as well as
    // the database.
    void Load() { ASSERT_TRUE(store::LoadTables(c, ui)); }
};

// Players: 1 A, 2 B, 3 C, 4 B (a second B). Map 1: A killed B twice, B killed A once, A killed C,
// C killed A, A killed himself. Map 2: B killed A.
class MergeAndDeleteTest : public PlayerClanEditingTest
{
protected:
    void SetUp() override
    {
        PlayerClanEditingTest::SetUp();
        AddGame("Quake");
        for (const char* name : {"A", "B", "C", "B"})
            AddPlayer(name);
        // Row(1, 1, 2) is a self kill with Art 2. dm1 gets six rows in table 1, and dm2 gets one
        // in table 2.
        AddMap(1, "dm1", {Row(1, 2), Row(1, 2), Row(2, 1), Row(1, 3), Row(3, 1), Row(1, 1, 2)});
        AddMap(1, "dm2", {Row(2, 1)});
        Load();
    }
};

TEST_F(MergeAndDeleteTest, MergeDropsTheFragsBetweenThePairAndMovesTheRestToTheTarget)
{
    // Merging 1 into 2 drops the three dm1 rows between them and dm2's only row. The rest are
    // rewritten: 1 killed 3 becomes 2 killed 3, 3 killed 1 becomes 3 killed 2, and the self kill
    // becomes 2 on 2.
    ASSERT_TRUE(store::MergePlayers(c, 1, 2));
    EXPECT_EQ(RowsNaming(1, 1) + RowsNaming(2, 1), 0);
    EXPECT_EQ(storetest::FragTableRows(c.DB, 1),
              (std::vector<storetest::FragTableRow>{
                  {"2", "3", 1, 11, 0, 0}, {"3", "2", 1, 11, 0, 0}, {"2", "2", 2, 11, 0, 0}}));
    EXPECT_TRUE(storetest::FragTableRows(c.DB, 2).empty());
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Players WHERE PlayerID = 1"), 0);
    EXPECT_EQ(c.PlayerNames[1], "");
    EXPECT_EQ(c.PlayerNames[2], "B");
    EXPECT_TRUE(c.DataBaseChanged);
}

TEST_F(MergeAndDeleteTest, ASelfMergeAndUnknownPlayersAreRefusedAndChangeNothing)
{
    // Each pair is refused: a player into himself, id 0 on either side, and id 99, which does not
    // exist.
    for (const auto& [from, into] : std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {0, 1}, {1, 99}}) {
        SCOPED_TRACE(std::to_string(from) + " into " + std::to_string(into));
        EXPECT_FALSE(store::MergePlayers(c, from, into));
    }
    EXPECT_EQ(storetest::FragTableRows(c.DB, 1).size(), 6u);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Players"), 4);
    EXPECT_EQ(c.PlayerNames[1], "A");
    // No refusal writes anything, so the flag stays false.
    EXPECT_FALSE(c.DataBaseChanged);
}

TEST_F(MergeAndDeleteTest, DeleteRemovesTheFragsOfBothDirectionsAndOnlyThatPlayer)
{
    // The second B, not the first one of that name.
    ASSERT_TRUE(store::DeletePlayers(c, {4, 3}));
    // Both rows naming player 3, as killer and as target, are gone, leaving 4 of dm1's 6. Player 4
    // had no rows.
    EXPECT_EQ(RowsNaming(1, 3), 0);
    EXPECT_EQ(storetest::FragTableRows(c.DB, 1).size(), 4u);
    EXPECT_EQ(Text(c.DB, "SELECT group_concat(PlayerName) FROM Players"), "A,B");
    EXPECT_EQ(c.PlayerNames[2], "B");
    EXPECT_EQ(c.PlayerNames[4], "");
    EXPECT_TRUE(c.DataBaseChanged);

    c.DataBaseChanged = false;
    // An empty list succeeds, and since it changes nothing, the flag stays false.
    ASSERT_TRUE(store::DeletePlayers(c, {}));
    EXPECT_FALSE(c.DataBaseChanged);
}

TEST_F(MergeAndDeleteTest, AFailureHalfWayLeavesDatabaseAndMemoryAsTheyWere)
{
    // The second map's table refuses the change after the first map's has been changed.
    Exec(c.DB, "CREATE TRIGGER keep BEFORE UPDATE ON \"2\" BEGIN SELECT RAISE(ABORT, 'kept'); END");
    Exec(c.DB, "CREATE TRIGGER keepdel BEFORE DELETE ON \"2\" BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // Adds a self kill of player 3 to map 2, so each step below has a row in table 2 to change and
    // runs into the triggers.
    Exec(c.DB, "INSERT INTO \"2\" (Killer, Target, Art, Weapon, Score, Time) VALUES ('3', '3', 2, 1, 0, 0)");
    const auto before = storetest::FragTableRows(c.DB, 1);
    // The names in slots 0 to 4 are kept, to compare after each failed step.
    const std::vector<std::string> names(c.PlayerNames.begin(), c.PlayerNames.begin() + 5);

    const std::vector<std::pair<std::string, std::function<bool()>>> steps = {
        {"merge", [&] { return store::MergePlayers(c, 3, 1).has_value(); }},
        {"delete",
         [&] {
             return store::DeletePlayers(c, {1, 3}).has_value();
         }},
        {"clean-up", [&] { return store::CleanUpPlayers(c, {3}, ui).has_value(); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        // Each step must fail and leave table 1, the Players rows, the names and the flag as they
        // were, so the three steps can run in turn on the same data.
        EXPECT_FALSE(step());
        EXPECT_EQ(storetest::FragTableRows(c.DB, 1), before);
        EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Players"), 4);
        EXPECT_EQ(std::vector<std::string>(c.PlayerNames.begin(), c.PlayerNames.begin() + 5), names);
        EXPECT_FALSE(c.DataBaseChanged);
    }
}

TEST_F(PlayerClanEditingTest, CleanUpKeepsEveryoneWithAKillDeathOrSuicideAndAMergeTarget)
{
    AddGame("Quake");
    // 1 kills with a weapon the main window may filter away, 2 is only killed, 3 has only a score
    // event, 4 only a suicide, 5 nothing, 6 nothing until 1 is merged into him.
    for (const char* name : {"killer", "victim", "flagger", "jumper", "idle", "target"})
        AddPlayer(name);
    std::vector<std::vector<Value>> rows = {Row(1, 2, 1, 7), Row(3, 0, 5), Row(4, 4, 2)};
    AddMap(1, "map0", rows);
    // Eleven empty maps bring the count to 12, enough for the clean-up to report progress twice.
    for (int m = 1; m <= 11; ++m)
        AddMap(1, "map" + std::to_string(m), {});
    Load();

    auto idle = store::PlayersWithoutKills(c);
    ASSERT_TRUE(idle);
    // Player 3's only row has Art 5, which does not keep him. Players 5 and 6 have no rows at all.
    EXPECT_EQ(*idle, (std::vector<shared::Id>{3, 5, 6}));

    // Merging 1 into 6 gives 6 the kill, so 6 drops out of the list.
    ASSERT_TRUE(store::MergePlayers(c, 1, 6));
    idle = store::PlayersWithoutKills(c);
    ASSERT_TRUE(idle);
    EXPECT_EQ(*idle, (std::vector<shared::Id>{3, 5}));
    EXPECT_EQ(store::CleanUpQuestion(idle->size()), "Do you want to delete 2 players?");

    ui.statusTexts.clear();
    ASSERT_TRUE(store::CleanUpPlayers(c, *idle, ui));
    // Players 3 and 5 are deleted, and player 3's row with them.
    EXPECT_EQ(Text(c.DB, "SELECT group_concat(PlayerName) FROM Players"), "victim,jumper,target");
    EXPECT_EQ(RowsNaming(1, 3), 0);
    // Status is shown at map 0 and map 10 of 12, with the spacing CleanUpProgressText gives.
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{" 0 out of  12maps processed", " 10 out of  12maps processed"}));
}

TEST_F(PlayerClanEditingTest, RenameAndVisibilityStoreWhatIsGivenAndRefuseBadNames)
{
    AddPlayer("Tom");
    AddPlayer("Ann");
    Load();
    // The name is stored exactly as given, with its outer spaces and both kinds of quote.
    ASSERT_TRUE(store::RenamePlayer(c, 1, " O'Hara \"x\" "));
    EXPECT_EQ(Text(c.DB, "SELECT PlayerName FROM Players WHERE PlayerID = 1"), " O'Hara \"x\" ");
    EXPECT_EQ(c.PlayerNames[1], " O'Hara \"x\" ");
    ASSERT_TRUE(store::SetPlayerVisible(c, 2, false));
    EXPECT_EQ(Long(c.DB, "SELECT PlayerVisible FROM Players WHERE PlayerID = 2"), 0);
    EXPECT_FALSE(c.PlayerVisibleFlags[2]);

    // An empty name and a name of 51 characters are both refused, and the old name stays.
    for (const std::string& bad : {std::string(), std::string(51, 'x')}) {
        EXPECT_FALSE(store::RenamePlayer(c, 2, bad));
        EXPECT_EQ(c.PlayerNames[2], "Ann");
    }
    // Id 5 names no player, so renaming it fails.
    EXPECT_FALSE(store::RenamePlayer(c, 5, "ghost"));
}

TEST_F(PlayerClanEditingTest, AutomaticTagsMakeOneClanPerTagAsTheNamesShowIt)
{
    for (const char* name : {"[ab]Tom", "[AB]Ann", "Tom[abcdefg](x)", "open[no<xy>", "plain"})
        AddPlayer(name);
    Load();
    auto made = store::FindClanNamesAutomatically(c);
    ASSERT_TRUE(made);
    // Five names give two clans. [ab] and [AB] are one tag, kept in the first spelling, and
    // open[no<xy> gives <xy> because its square bracket is never closed. Tom[abcdefg](x) makes no
    // clan, though ClanTagOf finds its tag.
    EXPECT_EQ(*made, 2);
    ASSERT_EQ(c.ClanCount, 2);
    EXPECT_EQ(c.ClanNames[1].Name, "[ab]");
    EXPECT_EQ(c.ClanNames[1].Abr, "[ab]");
    EXPECT_EQ(c.ClanNames[2].Name, "<xy>");
    EXPECT_EQ(Text(c.DB, "SELECT group_concat(ClanName || '=' || ClanAbr) FROM Clans"), "[ab]=[ab],<xy>=<xy>");
    EXPECT_EQ(store::ClanTagOf("Tom[abcdefg](x)"), "[abcdefg]");

    auto assigned = store::AssignPlayersToAbrAuto(c);
    ASSERT_TRUE(assigned);
    // Three players get a clan: the two [ab] players get clan 1, and the open[no<xy> player gets
    // clan 2.
    EXPECT_EQ(*assigned, 3);
    EXPECT_EQ(std::vector<shared::Id>(c.PlayerClanIDs.begin() + 1, c.PlayerClanIDs.begin() + 6),
              (std::vector<shared::Id>{1, 1, 0, 2, 0}));
    EXPECT_EQ(Long(c.DB, "SELECT PlayerClan FROM Players WHERE PlayerID = 2"), 1);
}

TEST_F(PlayerClanEditingTest, ANewClanIsListedAsAPlayerAndLeavesRoomForTheTeamGroups)
{
    AddClanRow("Old", "OL");
    AddPlayer("Tom", 1);
    AddPlayer("NoneSuch");
    Load();
    ASSERT_EQ(c.ClanCount, 1);
    c.DataBaseChanged = false;

    // The new clan takes the next id, 2, and is listed as player PlayerCount + 2, as the loader
    // lists clans.
    auto id = store::AddClan(c, "Fresh", store::NewClanAbr);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 2);
    EXPECT_EQ(c.ClanCount, 2);
    EXPECT_EQ(c.PlayerNames[static_cast<std::size_t>(c.PlayerCount + 2)], "Fresh");
    EXPECT_GE(c.ClanNames.size(), static_cast<std::size_t>(c.ClanCount + store::ClanHeadroom));
    EXPECT_GE(c.PlayerNames.size(), static_cast<std::size_t>(c.PlayerCount + c.ClanCount + 1));
    EXPECT_TRUE(c.DataBaseChanged);

    // "None" is an abbreviation like any other.
    auto assigned = store::AssignPlayersToAbrAuto(c);
    ASSERT_TRUE(assigned);
    // NoneSuch is matched to the new clan 2 through the abbreviation in its name, while Tom keeps
    // clan 1.
    EXPECT_EQ(c.PlayerClanIDs[2], 2);
    EXPECT_EQ(c.PlayerClanIDs[1], 1);

    // An empty abbreviation is stored as None. An empty name keeps the old name, as the next
    // change shows.
    ASSERT_TRUE(store::ChangeClanInfo(c, 2, "Renamed", ""));
    EXPECT_EQ(c.ClanNames[2].Abr, "None");
    EXPECT_EQ(c.PlayerNames[static_cast<std::size_t>(c.PlayerCount + 2)], "Renamed");
    ASSERT_TRUE(store::ChangeClanInfo(c, 2, "", "fr"));
    EXPECT_EQ(Text(c.DB, "SELECT ClanName || '=' || ClanAbr FROM Clans WHERE ClanID = 2"), "Renamed=fr");

    // Deleting clan 2 moves its member to no clan in memory and in the table, and blanks the
    // clan's name slot. Clan 1 and its member are untouched.
    ASSERT_TRUE(store::DeleteClans(c, {2}));
    EXPECT_EQ(c.PlayerClanIDs[2], 0);
    EXPECT_EQ(Long(c.DB, "SELECT PlayerClan FROM Players WHERE PlayerID = 2"), 0);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Clans"), 1);
    EXPECT_EQ(c.ClanNames[2].Name, "");
    EXPECT_EQ(c.PlayerClanIDs[1], 1);

    // Clan 0 means no clan. The deleted clan 2 can no longer be assigned.
    ASSERT_TRUE(store::AssignPlayersToClan(c, {1, 2}, 0));
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Players WHERE PlayerClan <> 0"), 0);
    EXPECT_FALSE(store::AssignPlayersToClan(c, {1}, 2));
}

TEST_F(PlayerClanEditingTest, ClanChangesAreAllOrNothing)
{
    AddClanRow("Old", "OL");
    AddPlayer("[xy]Tom", 1);
    AddPlayer("[zz]Ann");
    AddPlayer("[qq]Bob");
    Load();
    // The second new clan is refused after the first was stored.
    Exec(c.DB, "CREATE TRIGGER onlyone BEFORE INSERT ON Clans WHEN (SELECT count(*) FROM Clans) >= 2 "
               "BEGIN SELECT RAISE(ABORT, 'full'); END");
    Exec(c.DB, "CREATE TRIGGER keepclan BEFORE DELETE ON Clans BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // Copies of c's player and clan tables from before the edits, for comparison after both of
    // them fail.
    const store::PlayerTable players = c;
    const store::ClanTable clans = c;
    // Three tags would make three clans. The trigger refuses the one after the first, and the
    // first is undone too, leaving only Old.
    EXPECT_FALSE(store::FindClanNamesAutomatically(c));
    EXPECT_FALSE(store::DeleteClans(c, {1}));
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Clans"), 1);
    EXPECT_EQ(Long(c.DB, "SELECT PlayerClan FROM Players WHERE PlayerID = 1"), 1);
    EXPECT_EQ(c.ClanCount, clans.ClanCount);
    EXPECT_EQ(c.ClanNames.size(), clans.ClanNames.size());
    EXPECT_EQ(c.PlayerNames, players.PlayerNames);
    EXPECT_EQ(c.PlayerClanIDs, players.PlayerClanIDs);
    EXPECT_FALSE(c.DataBaseChanged);
}

TEST(PlayerClanEditingTexts, QuestionsAndProgressAreWordedAsShown)
{
    EXPECT_EQ(store::MergeQuestion("A", "B"), "Do you want to merge A and B");
    // The wording keeps its spacing exactly: one space before 0, two before 12 and none before
    // maps.
    EXPECT_EQ(store::CleanUpProgressText(0, 12), " 0 out of  12maps processed");
    EXPECT_EQ(store::DeleteClanQuestion("x"), "You want to delete x?");
}

} // namespace
