/*
 * Tests that registering games, players, weapons and score categories writes a row to the database
 * and extends the in-memory arrays of the store connection c with the next id. Each test starts
 * from the tables LoadTables reads in SetUp, so fixture data fixes the first free ids: weapon 32,
 * category 23. The cases cover quoting, truncation to the field length, table growth, an older
 * category table and failed inserts.
 */
#include "store/Registration.h"

#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

namespace {

using store::dao::Value;
using storetest::Exec;
using storetest::Long;
using storetest::Text;

class RegistrationTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        // The expected ids, counts and capacities below come from this load.
        ASSERT_TRUE(store::LoadTables(c, ui));
    }
};

TEST_F(RegistrationTest, GamesAreAlwaysNewAndKeepTheirNameUpToTheFieldLength)
{
    // 45 x, "-Ma", a two-byte ñ, "ana-" and 20 y make 73 characters; the stored value keeps the
    // first 50 characters, so the cut counts characters, not bytes.
    const std::string longName = std::string(45, 'x') + "-Ma\xC3\xB1" + "ana-" + std::string(20, 'y'); // 73 characters
    struct Case
    {
        std::string name, stored;
    };
    // The repeated name still gets a new id each time, and the SQL-like name is stored as written
    // while the Maps table survives.
    const Case cases[] = {{"O'Hara", "O'Hara"},
                          {"O'Hara", "O'Hara"},
                          {"x\"; DROP TABLE Maps; --", "x\"; DROP TABLE Maps; --"},
                          {longName, std::string(45, 'x') + "-Ma\xC3\xB1" + "a"}};
    std::vector<shared::Id> ids;
    for (const Case& k : cases) {
        auto id = store::GameNameToDataBase(c, k.name);
        ASSERT_TRUE(id) << id.error().Description;
        ids.push_back(*id);
        EXPECT_EQ(Text(c.DB, "SELECT GameName FROM Games WHERE GameID = ?1", {Value(*id)}), k.stored);
        // Index GameCount - 1 is the newest entry, since the game arrays start at 0.
        EXPECT_EQ(c.GameNames[static_cast<std::size_t>(c.GameCount - 1)], k.stored);
        EXPECT_EQ(c.GameIDs[static_cast<std::size_t>(c.GameCount - 1)], *id);
    }
    EXPECT_EQ(ids, (std::vector<shared::Id>{1, 2, 3, 4}));
    EXPECT_TRUE(c.DB.TableExists("Maps"));
}

TEST_F(RegistrationTest, TheGameTableGrowsBeforeItIsFull)
{
    // With 99 games the capacity is still 100; the 100th raises it to 199 and keeps the earlier
    // names in place.
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(store::GameNameToDataBase(c, "g" + std::to_string(i)));
    EXPECT_EQ(c.GameCapacity, 100);
    ASSERT_TRUE(store::GameNameToDataBase(c, "one more"));
    EXPECT_EQ(c.GameCapacity, 199);
    EXPECT_EQ(c.GameCount, 100);
    EXPECT_EQ(c.GameNames[0], "g0");
    EXPECT_EQ(c.GameNames[99], "one more");
}

TEST_F(RegistrationTest, PlayersAreVisibleWithoutClanAndGrowTheTableWhenItIsFull)
{
    // Player 500 makes LoadTables size the player arrays to a top of 1000.
    Exec(c.DB, "INSERT INTO Players (PlayerID, PlayerName, PlayerClan, PlayerVisible) VALUES (500, 'last', 3, 0)");
    Exec(c.DB, "INSERT INTO Clans (ClanName) VALUES ('c')");
    ASSERT_TRUE(store::LoadTables(c, ui));
    ASSERT_EQ(c.PlayerArrayTop, 1000);
    // Lowering the top forces the registration to grow the arrays again.
    c.PlayerArrayTop = 500; // as if the table had been sized for the old top only
    // The 60-character name is stored cut to 50, and the new player is visible (stored as -1) with
    // clan 0.
    auto id = store::AddPlayerToPlayerDataBase(c, std::string(60, 'n'));
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 501);
    EXPECT_EQ(c.PlayerCount, 501);
    EXPECT_EQ(c.PlayerArrayTop, 1000);
    EXPECT_EQ(c.PlayerNames[500], "last");
    EXPECT_EQ(c.PlayerNames[501], std::string(50, 'n'));
    EXPECT_TRUE(c.PlayerVisibleFlags[501]);
    EXPECT_EQ(c.PlayerClanIDs[501], 0);
    EXPECT_EQ(Text(c.DB, "SELECT PlayerName FROM Players WHERE PlayerID = 501"), std::string(50, 'n'));
    EXPECT_EQ(Long(c.DB, "SELECT PlayerVisible FROM Players WHERE PlayerID = 501"), -1);
    EXPECT_EQ(Long(c.DB, "SELECT PlayerClan FROM Players WHERE PlayerID = 501"), 0);
}

TEST_F(RegistrationTest, WeaponsAndCategoriesTakeTheNextIds)
{
    auto weapon = store::AddWeaponToWeaponDataBase(c, "Proximity Mine");
    ASSERT_TRUE(weapon);
    EXPECT_EQ(*weapon, 32);
    EXPECT_EQ(c.WeaponCount, 32);
    EXPECT_EQ(c.WeaponNames[32], "Proximity Mine");

    // Each new category is shown, not sorted, ordered by its own id and has zero display limits.
    auto first = store::AddTypeofScoreToTypeofScoreDataBase(c, "Flag Touch", 1, 2);
    auto second = store::AddTypeofScoreToTypeofScoreDataBase(c, "KPM", 2, 1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, 23);
    EXPECT_EQ(*second, 24);
    EXPECT_EQ(c.LastTypeOfScoreID, 24);
    EXPECT_TRUE(c.TypeDisplay[24]);
    EXPECT_EQ(c.TypeOrder[24], 24);
    EXPECT_EQ(c.TypeKind[24], 2);
    EXPECT_EQ(c.TypeAvOrSum[24], 1);
    EXPECT_EQ(Long(c.DB,
                   "SELECT count(*) FROM TypeOfScore WHERE TypeOfScoreID = 24 AND Display = -1 AND SortBy = 0 AND "
                   "TypeOfScoreOrder = 24 AND TypeOfScoreType = 2 AND TypeOfScoreAvOrSumTotal = 1 AND "
                   "TypeOfScoreDispMin = 0 AND TypeOfScoreDispMax = 0"),
              1);
    // The reload finds what the registration put in memory.
    ASSERT_TRUE(store::LoadTypeOfScore(c, ui));
    EXPECT_EQ(c.TypeOfScoreNames[23], "Flag Touch");
    EXPECT_EQ(c.TypeOrder[24], 24);
}

TEST_F(RegistrationTest, ACategoryTableWithoutTheDisplayLimitsStillTakesANewCategory)
{
    // An older table being upgraded has no limit fields yet.
    ASSERT_TRUE(c.DB.DeleteTable("TypeOfScore"));
    using namespace store::dao;
    // Without TypeOfScoreDispMin and TypeOfScoreDispMax the insert must still work; the new id
    // follows the one row, giving 2.
    ASSERT_TRUE(c.DB.CreateTable(
        {"TypeOfScore",
         {TextField("TypeOfScore", 50), IntegerField("TypeOfScoreID"), BooleanField("Display"), BooleanField("SortBy"),
          LongField("TypeOfScoreOrder"), LongField("TypeOfScoreType"), LongField("TypeOfScoreAvOrSumTotal")}}));
    Exec(c.DB, "INSERT INTO TypeOfScore (TypeOfScore, TypeOfScoreID) VALUES ('Kill', 1)");
    auto id = store::AddTypeofScoreToTypeofScoreDataBase(c, "Mod Total", 2, 2);
    ASSERT_TRUE(id) << id.error().Description;
    EXPECT_EQ(*id, 2);
}

TEST_F(RegistrationTest, AFailedRegistrationLeavesMemoryAsItWas)
{
    // The trigger aborts every insert into Weapon, so the registration fails; the count stays 31
    // and the names array keeps its 33 slots.
    Exec(c.DB, "CREATE TRIGGER refuse BEFORE INSERT ON Weapon BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto weapon = store::AddWeaponToWeaponDataBase(c, "Proximity Mine");
    ASSERT_FALSE(weapon);
    EXPECT_EQ(c.WeaponCount, 31);
    EXPECT_EQ(c.WeaponNames.size(), 33u);
    // Without the Games table the game insert fails and GameCount stays unchanged.
    Exec(c.DB, "DROP TABLE Games");
    const auto games = c.GameCount;
    EXPECT_FALSE(store::GameNameToDataBase(c, "g"));
    EXPECT_EQ(c.GameCount, games);
}

} // namespace
