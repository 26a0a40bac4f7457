/*
 * Tests deleting and renaming games and maps, assigning patches, and the checks the menu commands
 * make before any of these. The collection holds two games and eight maps, and each map's frags
 * sit in a table named by the map's id. A delete must drop those tables and close up the map
 * arrays (MapIDs, MapNames, MapFragRange) in their order, while frag numbering carries on after
 * the deleted frags. A delete the database refuses leaves rows, tables and memory unchanged. The
 * menu wrappers show a refusal, ask before deleting a map and mark the collection as changed only
 * when something was stored.
 */
#include "store/GameMapEditing.h"

#include "store/Loaders.h"
#include "store/MapWriter.h"
#include "store/Registration.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

namespace {

using store::dao::Value;
using storetest::Exec;
using storetest::Long;
using storetest::Text;

// The fixture loads the collection after adding the games and maps, so the arrays start in step
// with the tables.
class GameMapEditingTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;

    // Games 1 and 2; maps 1..8 where maps 2, 5 and 6 (entries 1, 4, 5) belong to game 2.
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        AddGame("Quake");
        AddGame("Doomed");
        for (int m = 1; m <= 8; ++m)
            AddMap(m == 2 || m == 5 || m == 6 ? 2 : 1, "map" + std::to_string(m), Kills(m));
        ASSERT_TRUE(store::LoadTables(c, ui));
    }
    // A map's frag table is named by its id in decimal, so map 7's frags are in table "7".
    bool FragTable(shared::Id mapId) { return c.DB.TableExists(std::to_string(mapId)); }
};

TEST_F(GameMapEditingTest, DeletingAGameRemovesItsMapsAndKeepsTheOthersInOrder)
{
    // Frag numbers are not reused or closed up: FragListCount must stay the same after the delete.
    const auto frags = c.FragListCount;
    // Map 7 sits at index 6 before the delete and moves to index 3 once maps 2, 5 and 6 are gone,
    // keeping its frag range.
    const store::FragRange rangeOfMap7 = c.MapFragRange[6];
    ASSERT_TRUE(store::DeleteGame(c, 2));
    ASSERT_EQ(c.MapCount, 5);
    EXPECT_EQ(std::vector<shared::Id>(c.MapIDs.begin(), c.MapIDs.begin() + 5),
              (std::vector<shared::Id>{1, 3, 4, 7, 8}));
    EXPECT_EQ(c.MapNames[3], "map7");
    EXPECT_EQ(c.MapFragRange[3], rangeOfMap7);
    EXPECT_EQ(c.FragListCount, frags);
    for (shared::Id gone : {2, 5, 6})
        EXPECT_FALSE(FragTable(gone));
    for (shared::Id kept : {1, 3, 4, 7, 8})
        EXPECT_TRUE(FragTable(kept));
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps"), 5);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Games"), 1);
    ASSERT_EQ(c.GameCount, 1);
    EXPECT_EQ(c.GameNames[0], "Quake");

    // The next map stored follows the frags of the deleted maps.
    store::NewMap next;
    next.GameID = 1;
    next.MapName = "next";
    // The loader hands back two empty frag records. They are numbered frags + 1 and frags + 2 and
    // land at index 5, right after the five maps that remain.
    ASSERT_TRUE(store::StoreMap(c, next, [] {
        return store::dao::Result<std::vector<shared::FragRecord>>(std::vector<shared::FragRecord>(2));
    }));
    EXPECT_EQ(c.MapFragRange[5], (store::FragRange{frags + 1, frags + 2}));
}

TEST_F(GameMapEditingTest, DeletingTheOnlyMapOfAGameKeepsTheGame)
{
    // Deleting every map of game 2 one by one keeps game 2 in both the table and the memory.
    ASSERT_TRUE(store::DeleteMap(c, 2));
    ASSERT_TRUE(store::DeleteMap(c, 5));
    ASSERT_TRUE(store::DeleteMap(c, 6));
    EXPECT_EQ(c.MapCount, 5);
    EXPECT_EQ(c.GameCount, 2);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Games"), 2);
    EXPECT_FALSE(FragTable(6));

    // Nothing to delete is no failure.
    EXPECT_TRUE(store::DeleteGame(c, -1));
    EXPECT_EQ(c.MapCount, 5);
    EXPECT_EQ(c.GameCount, 2);
}

TEST_F(GameMapEditingTest, AFailedDeleteChangesNothing)
{
    // The trigger makes the Games delete fail after the maps could have gone. DeleteGame must then
    // undo the map rows and keep frag table 5.
    Exec(c.DB, "CREATE TRIGGER keep BEFORE DELETE ON Games BEGIN SELECT RAISE(ABORT, 'kept'); END");
    auto done = store::DeleteGame(c, 2);
    ASSERT_FALSE(done);
    EXPECT_EQ(c.MapCount, 8);
    EXPECT_TRUE(FragTable(5));
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps"), 8);
}

TEST_F(GameMapEditingTest, RenamesKeepIdsAndStoreNamesAsTyped)
{
    // A name with an apostrophe is stored exactly as typed.
    ASSERT_TRUE(store::RenameGame(c, 2, "O'Hara"));
    EXPECT_EQ(c.GameNames[1], "O'Hara");
    EXPECT_EQ(Text(c.DB, "SELECT GameName FROM Games WHERE GameID = 2"), "O'Hara");

    const auto range = c.MapFragRange[2];
    ASSERT_TRUE(store::RenameMap(c, 3, "The Abandoned Base"));
    EXPECT_EQ(c.MapNames[2], "The Abandoned Base");
    EXPECT_EQ(c.MapIDs[2], 3);
    EXPECT_EQ(c.MapGameIDs[2], 1);
    EXPECT_EQ(c.MapFragRange[2], range);
    EXPECT_EQ(Text(c.DB, "SELECT MapName FROM Maps WHERE MapID = 3"), "The Abandoned Base");

    // Both the empty name and the 51-character name are refused, and the earlier names stay.
    for (const std::string& bad : {std::string(), std::string(51, 'x')}) {
        EXPECT_FALSE(store::RenameMap(c, 3, bad));
        EXPECT_FALSE(store::RenameGame(c, 2, bad));
    }
    EXPECT_EQ(c.MapNames[2], "The Abandoned Base");
    EXPECT_EQ(c.GameNames[1], "O'Hara");
}

TEST_F(GameMapEditingTest, APatchGoesToEveryMapOfAGameNodeOrToOneMapNode)
{
    // "g2" is game node 2, so all of its maps (entries 1, 4 and 5) get the patch; "m8" is map node
    // 8, at entry 7. The result is true only when some map was changed.
    auto changed = store::AssignGameToPatch(c, "g2", "Capture the Flag");
    ASSERT_TRUE(changed);
    EXPECT_TRUE(*changed);
    EXPECT_TRUE(c.DataBaseChanged);
    for (std::size_t m : {1u, 4u, 5u})
        EXPECT_EQ(c.MapPatchNames[m], "Capture the Flag");
    EXPECT_EQ(c.MapPatchNames[0], "");
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps WHERE PatchName = 'Capture the Flag'"), 3);

    ASSERT_TRUE(*store::AssignGameToPatch(c, "m8", "Rocket Arena"));
    EXPECT_EQ(c.MapPatchNames[7], "Rocket Arena");

    c.DataBaseChanged = false;
    // Keys that name no game or map node give false without an error, as does an empty patch name.
    // A 51-character patch name is an error.
    for (const char* key : {"AG", "g2x", "x"}) {
        auto none = store::AssignGameToPatch(c, key, "Other");
        ASSERT_TRUE(none);
        EXPECT_FALSE(*none) << key;
    }
    EXPECT_FALSE(*store::AssignGameToPatch(c, "g2", ""));
    EXPECT_FALSE(store::AssignGameToPatch(c, "g2", std::string(51, 'p')));
    EXPECT_FALSE(c.DataBaseChanged);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Maps WHERE PatchName = 'Capture the Flag'"), 3);
}

// Each refusal call returns the message the menu command would show, or an empty string when the
// command may go ahead.
TEST_F(GameMapEditingTest, MenuCommandsRefuseTheTotalsAndMarkChanges)
{
    struct Case
    {
        const char* what;
        store::EditSelection sel;
        std::string deleteGame, deleteMap, renameGame, renameMap;
    };
    const std::string renameAll = "You cannot rename 'All ...'!\nChoose a Game and a Map!";
    const Case cases[] = {
        {"all games, all maps",
         {0, 0, "All Games", -1, -1},
         "You cannot delete all games. Choose a game!",
         "You can't delete the totals!",
         renameAll,
         renameAll},
        {"all games, one map",
         {0, 2, "All Games", -1, 3},
         "You cannot delete all games. Choose a game!",
         "You can't delete from here! Choose a Game and a Map!\nDo not choose 'All ...'.",
         renameAll,
         ""},
        {"server logs",
         {1, 1, "Server Logs", 1, 1},
         "",
         "",
         "You cannot rename this Game!\nServer logs may only be stored in the game 'Server Logs'",
         ""},
        {"nothing chosen", {-1, -1, "", 1, 1}, "", "", renameAll, renameAll},
        {"a game and a map", {2, 1, "Doomed", 2, 2}, "", "", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(store::DeleteGameRefusal(k.sel), k.deleteGame);
        EXPECT_EQ(store::DeleteMapRefusal(k.sel), k.deleteMap);
        EXPECT_EQ(store::RenameGameRefusal(k.sel), k.renameGame);
        EXPECT_EQ(store::RenameMapRefusal(k.sel), k.renameMap);
    }

    // A refused command shows its message, returns false and stores nothing.
    EXPECT_FALSE(store::MnDeleteGame(c, cases[0].sel, ui));
    EXPECT_EQ(ui.messages.back(), cases[0].deleteGame);
    EXPECT_EQ(c.MapCount, 8);
    EXPECT_FALSE(c.DataBaseChanged);

    // An empty new name ends the rename with "Rename aborted!" rather than a stored change.
    EXPECT_FALSE(store::MnRenameGame(c, cases[4].sel, "", ui));
    EXPECT_EQ(ui.messages.back(), "Rename aborted!");
    EXPECT_EQ(c.GameNames[1], "Doomed");
    EXPECT_FALSE(c.DataBaseChanged);

    EXPECT_TRUE(store::MnRenameMap(c, cases[4].sel, "q2dm1", ui));
    EXPECT_EQ(c.MapNames[1], "q2dm1");
    EXPECT_TRUE(c.DataBaseChanged);

    // The map is deleted only once the question is answered Yes.
    ui.nextAnswers = {shared::Answer::No, shared::Answer::Cancel, shared::Answer::Yes};
    EXPECT_FALSE(store::MnDeleteMap(c, cases[4].sel, ui));
    EXPECT_FALSE(store::MnDeleteMap(c, cases[4].sel, ui));
    EXPECT_EQ(c.MapCount, 8);
    EXPECT_EQ(ui.questions.back(), "Delete the map q2dm1?");
    EXPECT_TRUE(store::MnDeleteMap(c, cases[4].sel, ui));
    EXPECT_EQ(c.MapCount, 7);
}

} // namespace
