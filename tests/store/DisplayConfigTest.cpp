/*
 * Tests the store functions that change how score categories are displayed: moving a category in
 * the display order, toggling visibility and totals mode, reading limit answers, and saving the
 * whole configuration. Each test starts from a freshly loaded collection. It then checks both the
 * in-memory arrays on c and the TypeOfScore row read back through Row, so a change must reach
 * memory and the database alike. One test reloads with LoadTables to show that the stored state is
 * what a later load finds.
 */
#include "store/DisplayConfig.h"

#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using store::dao::Value;
using storetest::Exec;
using storetest::Long;
namespace TypeId = shared::TypeOfScoreId;

// Kept as ints because TypeAvOrSum and the stored column both hold plain integers.
constexpr int Sum = static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Sum);
constexpr int Average = static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Average);

// A collection with the built-in categories, loaded; category k is shown at position k.
class DisplayConfigTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
        // Cleared so that a later check of DataBaseChanged sees only the calls under test, not the
        // load.
        c.DataBaseChanged = false;
    }

    // Gives the ids at display positions 1 through positions, skipping entry 0; for example,
    // Order(4) returns TypeOrder[1..4].
    std::vector<shared::Id> Order(shared::Index positions) const
    {
        return {c.TypeOrder.begin() + 1, c.TypeOrder.begin() + 1 + positions};
    }
    // TypeOfScoreOrder, Display, totals mode, minimum and maximum of a category's row.
    std::vector<long long> Row(shared::Id id)
    {
        auto q = c.DB.Query("SELECT TypeOfScoreOrder, Display, TypeOfScoreAvOrSumTotal, TypeOfScoreDispMin, "
                            "TypeOfScoreDispMax FROM TypeOfScore WHERE TypeOfScoreID = ?1",
                            {Value(id)});
        // A non-fatal check, because a helper that returns a value cannot use ASSERT; at(0) still
        // throws when no row came back.
        EXPECT_TRUE(q && q->Rows.size() == 1);
        std::vector<long long> row;
        for (const auto& v : q->Rows.at(0))
            row.push_back(v.AsLong());
        return row;
    }
};

TEST_F(DisplayConfigTest, MovingFragsToTheTopShiftsTheThreeAboveItAndTheRestStays)
{
    // Hiding Deaths and giving Kill a minimum first shows that moving a category keeps its other
    // columns.
    ASSERT_TRUE(store::ToggleTypeDisplay(c, TypeId::Deaths));
    ASSERT_TRUE(store::SetTypeDispMin(c, TypeId::Kill, "3").value());
    const auto kill = Row(TypeId::Kill), deaths = Row(TypeId::Deaths);

    // Frags starts at position 4, below Kill, Deaths and Suicide. Each upward move returns the new
    // position, so at goes 4, 3, 2, 1.
    shared::Index at = 4;
    for (int step = 0; step < 3; ++step)
        at = store::MoveTypeOfScore(c, at, -1).value();
    EXPECT_EQ(at, 1);
    // A move past either end returns the same position, and a position past the last one yields no
    // value.
    EXPECT_EQ(store::MoveTypeOfScore(c, 1, -1).value(), 1); // "Up" at the top does nothing
    const auto last = static_cast<shared::Index>(c.LastTypeOfScoreID);
    EXPECT_EQ(store::MoveTypeOfScore(c, last, +1).value(), last);
    EXPECT_FALSE(store::MoveTypeOfScore(c, last + 1, -1));

    EXPECT_EQ(Order(6), (std::vector<shared::Id>{TypeId::Frags, TypeId::Kill, TypeId::Deaths, TypeId::Suicide,
                                                 TypeId::Efficiency, TypeId::Skill}));
    EXPECT_EQ(c.TypeOrder[static_cast<std::size_t>(last)], TypeId::Total);
    EXPECT_EQ(Row(TypeId::Frags)[0], 1);
    // Kill moves down one position, keeps its display flag and totals mode, and holds minimum 3
    // and maximum 0.
    EXPECT_EQ(Row(TypeId::Kill), (std::vector<long long>{2, kill[1], kill[2], 3, 0}));
    EXPECT_EQ(Row(TypeId::Deaths), (std::vector<long long>{3, 0, deaths[2], 0, 0}));
    EXPECT_EQ(Row(TypeId::Suicide)[0], 4);
    EXPECT_EQ(Row(TypeId::Efficiency)[0], 5);
    EXPECT_TRUE(c.DataBaseChanged);

    // The order is what the next load finds.
    ASSERT_TRUE(store::LoadTables(c, ui));
    EXPECT_EQ(Order(4), (std::vector<shared::Id>{TypeId::Frags, TypeId::Kill, TypeId::Deaths, TypeId::Suicide}));
    EXPECT_FALSE(c.TypeDisplay[TypeId::Deaths]);
    EXPECT_EQ(c.TypeDispMin[TypeId::Kill], 3);
}

TEST_F(DisplayConfigTest, VisibilityAndTotalsModeToggle)
{
    const bool shown = c.TypeDisplay[TypeId::Skill];
    ASSERT_TRUE(store::ToggleTypeDisplay(c, TypeId::Skill));
    EXPECT_EQ(c.TypeDisplay[TypeId::Skill], !shown);
    // The Display column is nonzero exactly when the category is shown.
    EXPECT_EQ(Row(TypeId::Skill)[1] != 0, !shown);
    ASSERT_TRUE(store::ToggleTypeDisplay(c, TypeId::Skill));
    EXPECT_EQ(Row(TypeId::Skill)[1] != 0, shown);

    ASSERT_EQ(c.TypeAvOrSum[TypeId::Skill], Average);
    ASSERT_TRUE(store::ToggleTypeAvOrSum(c, TypeId::Skill));
    EXPECT_EQ(c.TypeAvOrSum[TypeId::Skill], Sum);
    EXPECT_EQ(Row(TypeId::Skill)[2], Sum);
    ASSERT_TRUE(store::ToggleTypeAvOrSum(c, TypeId::Skill));
    EXPECT_EQ(Row(TypeId::Skill)[2], Average);
    // A mode that is neither becomes a sum.
    c.TypeAvOrSum[TypeId::Kill] = 0;
    ASSERT_TRUE(store::ToggleTypeAvOrSum(c, TypeId::Kill));
    EXPECT_EQ(c.TypeAvOrSum[TypeId::Kill], Sum);

    // A category at no display position keeps the position its row has.
    c.TypeOrder[TypeId::Skill] = 0;
    ASSERT_TRUE(store::ToggleTypeDisplay(c, TypeId::Skill));
    EXPECT_EQ(Row(TypeId::Skill)[0], TypeId::Skill);
    EXPECT_EQ(Row(TypeId::Skill)[1] != 0, !shown);

    // Id 0 and one past LastTypeOfScoreID are both rejected.
    EXPECT_FALSE(store::ToggleTypeDisplay(c, 0));
    EXPECT_FALSE(store::ToggleTypeAvOrSum(c, c.LastTypeOfScoreID + 1));
}

TEST_F(DisplayConfigTest, ALimitAnswerThatIsNoNumberKeepsTheOldLimit)
{
    struct Case
    {
        const char* answer;
        std::optional<std::int32_t> limit;
    };
    // Decimals round half to even, so 2.5 gives 2 and 3.5 gives 4. Surrounding spaces are allowed,
    // while blanks, trailing text, a second point, an exponent or a value above the int32 maximum
    // give no limit.
    const Case cases[] = {
        {"120", 120},
        {" 7 ", 7},
        {"2.5", 2},
        {"3.5", 4},
        {"-4", -4},
        {"+.5", 0},
        {"0", 0},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, // a plain conversion would wrap
    };
    for (const Case& k : cases)
        EXPECT_EQ(store::ReadLimitAnswer(k.answer), k.limit) << "'" << k.answer << "'";

    ASSERT_TRUE(store::SetTypeDispMax(c, TypeId::Time, "600").value());
    // An unreadable answer still yields a value, false, and leaves 600 both in memory and in the
    // row.
    EXPECT_EQ(store::SetTypeDispMax(c, TypeId::Time, "ten minutes").value(), false);
    EXPECT_EQ(store::SetTypeDispMax(c, TypeId::Time, "").value(), false);
    EXPECT_EQ(c.TypeDispMax[TypeId::Time], 600);
    EXPECT_EQ(Row(TypeId::Time)[4], 600);
    ASSERT_TRUE(store::SetTypeDispMax(c, TypeId::Time, "0").value()); // 0 removes the limit
    EXPECT_EQ(Row(TypeId::Time)[4], 0);
}

TEST_F(DisplayConfigTest, StoringTheWholeConfigurationSkipsACategoryWithoutARow)
{
    // Memory changed behind the store's back, as a window that edits the table directly would.
    std::swap(c.TypeOrder[1], c.TypeOrder[2]);
    c.TypeDispMin[TypeId::FPH] = 10;
    Exec(c.DB, "DELETE FROM TypeOfScore WHERE TypeOfScoreID = ?1", {Value(TypeId::Rank)});

    // The save writes positions and limits from memory, so the swap gives Deaths position 1 and
    // Kill position 2. The category whose row was deleted is skipped, and the save still succeeds.
    ASSERT_TRUE(store::SaveTypeOfScoreOrder(c));
    EXPECT_TRUE(c.DataBaseChanged);
    EXPECT_EQ(Row(TypeId::Deaths)[0], 1);
    EXPECT_EQ(Row(TypeId::Kill)[0], 2);
    EXPECT_EQ(Row(TypeId::FPH)[3], 10);
    // No row comes back for the deleted category.
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore WHERE TypeOfScoreID = 8"), 0);
}

} // namespace
