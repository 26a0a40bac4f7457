/*
 * Tests that editing formulas keeps the collection's database rows and its in-memory arrays in
 * step. Each test starts from a loaded collection that holds only the built-in categories. Adding
 * a formula writes a TypeOfScore row and a Formulars row under one id, and that id is also its
 * index in the category arrays. Elements fill numbered slots that stay fixed until the next load.
 * A refused or failed step leaves both the tables and the memory as they were, and DataBaseChanged
 * is set only by a step that stored something. The last test covers how typed text becomes a
 * number element's content.
 */
#include "store/FormularEditing.h"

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
using storetest::Text;
namespace TypeId = shared::TypeOfScoreId;

// The enums are cast to int because the editing calls take plain ints for the AvOrSum choice and
// the element type.
constexpr int kSum = static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Sum);
constexpr int kAverage = static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Average);
constexpr int Category = static_cast<int>(shared::ElementType::TypeOfScore);
constexpr int Operator = static_cast<int>(shared::ElementType::Operator);
constexpr int Number = static_cast<int>(shared::ElementType::Value);

// A collection with the built-in categories and no formula, loaded.
class FormularEditingTest : public storetest::StoreTest
{
protected:
    // Records the messages and answers the store shows, and is passed to every LoadTables call.
    testsupport::RecordingUserInterface ui;

    // After loading, the last category id equals the built-in count, so the first formula added
    // gets BuiltInCount + 1. DataBaseChanged is cleared here so each test can see whether its own
    // edit set it.
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
        ASSERT_EQ(c.LastTypeOfScoreID, TypeId::BuiltInCount);
        c.DataBaseChanged = false;
    }

    // (FormularID, ElementType, ElementContent) of the FElements rows in the order they were added.
    std::vector<std::vector<long long>> ElementRows()
    {
        std::vector<std::vector<long long>> rows;
        // Ordering by rowid lists the rows in the order they were inserted, so a removed element
        // simply drops out of the list.
        auto q = c.DB.Query("SELECT FormularID, ElementType, ElementContent FROM FElements ORDER BY rowid");
        EXPECT_TRUE(q);
        for (const auto& row : q->Rows)
            rows.push_back({row[0].AsLong(), row[1].AsLong(), row[2].AsLong()});
        return rows;
    }
    // Returns the field as text whatever its column type, so a number reads back as, for example,
    // "2".
    std::string Row(shared::Id typeId, const char* field)
    {
        return Text(c.DB, std::string("SELECT ") + field + " FROM TypeOfScore WHERE TypeOfScoreID = ?1",
                    {Value(typeId)});
    }
};

// The new category gets type 2, and its order equals its id. FormularNames and FormularIDs are
// filled from index 1, not 0.
TEST_F(FormularEditingTest, ANewFormulaIsACategoryOfItsOwnWithItsFormularsRow)
{
    auto id = store::AddFormular(c, "Kill / Deaths", kAverage);
    ASSERT_TRUE(id) << id.error().Description;
    EXPECT_EQ(*id, TypeId::BuiltInCount + 1);
    EXPECT_TRUE(c.DataBaseChanged);

    EXPECT_EQ(Row(*id, "TypeOfScore"), "Kill / Deaths");
    EXPECT_EQ(Row(*id, "TypeOfScoreType"), "2");
    EXPECT_EQ(Row(*id, "TypeOfScoreAvOrSumTotal"), std::to_string(kAverage));
    EXPECT_EQ(Row(*id, "TypeOfScoreOrder"), std::to_string(*id));
    EXPECT_EQ(Text(c.DB, "SELECT FormularName FROM Formulars WHERE FormularID = ?1", {Value(*id)}), "Kill / Deaths");

    ASSERT_EQ(c.FormularCount, 1);
    EXPECT_EQ(c.FormularNames[1], "Kill / Deaths");
    EXPECT_EQ(c.FormularIDs[1], *id);
    EXPECT_EQ(c.LastTypeOfScoreID, *id);
    EXPECT_EQ(c.TypeOfScoreNames[static_cast<std::size_t>(*id)], "Kill / Deaths");
    EXPECT_EQ(c.TypeAvOrSum[static_cast<std::size_t>(*id)], kAverage);
    EXPECT_EQ(c.TypeOrder[static_cast<std::size_t>(*id)], *id);
}

// Slots are numbered across all formulas in the order elements are added: here 1, 3 and 4 belong
// to id, and 2 belongs to other.
TEST_F(FormularEditingTest, ElementsKeepTheirSlotsAndARemovedOneFreesItsSlotUntilTheNextLoad)
{
    const shared::Id id = *store::AddFormular(c, "Kill / Deaths", kSum);
    const shared::Id other = *store::AddFormular(c, "Spare", kSum);
    EXPECT_EQ(*store::AddFormularElement(c, id, Category, TypeId::Kill), 1);
    EXPECT_EQ(*store::AddFormularElement(c, other, Number, 7), 2);
    EXPECT_EQ(*store::AddFormularElement(c, id, Operator, 3), 3);
    EXPECT_EQ(*store::AddFormularElement(c, id, Category, TypeId::Deaths), 4);

    // "*" becomes "/" in its place.
    c.DataBaseChanged = false;
    // Operator content 3 is replaced by 4 in the same slot, and only that slot's content changes.
    ASSERT_EQ(store::ModifyFormularElement(c, 3, Operator, 4), true);
    EXPECT_TRUE(c.DataBaseChanged);
    EXPECT_EQ(c.FormularElements[3].ElementContent, 4);

    // A removed slot is marked with FormularID -1 instead of being closed up, so the count and the
    // other slot numbers stay as they are.
    ASSERT_TRUE(store::RemoveFormularElement(c, 2));
    EXPECT_EQ(c.FormularElements[2].FormularID, -1);
    EXPECT_EQ(*store::AddFormularElement(c, other, Number, 8), 5); // the freed slot is not used again
    EXPECT_EQ(c.FormularElementCount, 5);
    EXPECT_EQ(
        ElementRows(),
        (std::vector<std::vector<long long>>{
            {id, Category, TypeId::Kill}, {id, Operator, 4}, {id, Category, TypeId::Deaths}, {other, Number, 8}}));
    // A freed slot holds no element to change or remove.
    EXPECT_FALSE(store::ModifyFormularElement(c, 2, Number, 1));
    EXPECT_FALSE(store::RemoveFormularElement(c, 2));
    // Slot 6 lies beyond the five slots in use, so there is nothing to remove.
    EXPECT_FALSE(store::RemoveFormularElement(c, 6));

    // Loading again numbers the remaining elements densely, in the order of their rows.
    ASSERT_TRUE(store::LoadTables(c, ui));
    // Reloading drops the freed slot and renumbers densely: old slot 3 becomes 2, and old slot 5
    // becomes 4.
    ASSERT_EQ(c.FormularElementCount, 4);
    EXPECT_EQ(c.FormularElements[2].ElementContent, 4);
    EXPECT_EQ(c.FormularElements[4].FormularID, other);
    ASSERT_EQ(c.FormularCount, 2);
    EXPECT_EQ(c.FormularNames[2], "Spare");
}

// The limits are 50 formulas and 300 elements. The refused formula must leave the count,
// LastTypeOfScoreID and both tables unchanged, with no half-written category row.
TEST_F(FormularEditingTest, TheLimitsRefuseTheFiftyFirstFormulaAndTheThreeHundredAndFirstAdd)
{
    for (int k = 1; k <= store::MaxFormulars; ++k)
        ASSERT_TRUE(store::AddFormular(c, "f" + std::to_string(k), kSum)) << k;
    const auto categories = c.LastTypeOfScoreID;
    auto refused = store::AddFormular(c, "one too many", kSum);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Description, "You can only add 50 formulars!");
    EXPECT_EQ(c.FormularCount, store::MaxFormulars);
    EXPECT_EQ(c.LastTypeOfScoreID, categories);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM Formulars"), store::MaxFormulars);
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore"), categories);

    // Removing elements makes no room before the next load.
    ASSERT_TRUE(c.DB.BeginTrans());
    for (int k = 1; k <= store::MaxFormularElements; ++k)
        ASSERT_TRUE(store::AddFormularElement(c, c.FormularIDs[1], Number, k)) << k;
    ASSERT_TRUE(c.DB.CommitTrans());
    // The count stays at 300 after the remove, because slot 1 is only marked free. The next add is
    // therefore refused even though the table now holds 299 rows.
    ASSERT_TRUE(store::RemoveFormularElement(c, 1));
    auto full = store::AddFormularElement(c, c.FormularIDs[1], Number, 0);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().Description, "You may only have 300 elements!\rRemove an element first!");
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM FElements"), store::MaxFormularElements - 1);
}

// Rename and SetFormularAvOrSum look rows up by the formula's id, so the built-in category "Frags"
// keeps its name and its Sum setting.
TEST_F(FormularEditingTest, AFormulaNamedLikeABuiltInCategoryChangesOnlyItsOwnRow)
{
    const shared::Id id = *store::AddFormular(c, "Frags", kSum);
    ASSERT_TRUE(store::RenameFormular(c, id, "Frags per map"));
    EXPECT_TRUE(store::SetFormularAvOrSum(c, id, kAverage).value());

    EXPECT_EQ(Row(TypeId::Frags, "TypeOfScore"), "Frags");
    EXPECT_EQ(Row(TypeId::Frags, "TypeOfScoreAvOrSumTotal"), std::to_string(kSum));
    EXPECT_EQ(c.TypeOfScoreNames[TypeId::Frags], "Frags");
    EXPECT_EQ(c.TypeAvOrSum[TypeId::Frags], kSum);

    EXPECT_EQ(Row(id, "TypeOfScore"), "Frags per map");
    EXPECT_EQ(Row(id, "TypeOfScoreAvOrSumTotal"), std::to_string(kAverage));
    EXPECT_EQ(Text(c.DB, "SELECT FormularName FROM Formulars WHERE FormularID = ?1", {Value(id)}), "Frags per map");
    EXPECT_EQ(c.FormularNames[1], "Frags per map");
    EXPECT_EQ(c.TypeOfScoreNames[static_cast<std::size_t>(id)], "Frags per map");
    EXPECT_EQ(c.TypeAvOrSum[static_cast<std::size_t>(id)], kAverage);

    // Names with quotes are found like any other: the rows are looked up by id.
    ASSERT_TRUE(store::RenameFormular(c, id, "O'Hara's \"ratio\""));
    EXPECT_EQ(Row(id, "TypeOfScore"), "O'Hara's \"ratio\"");
    // An empty name changes nothing.
    EXPECT_FALSE(store::RenameFormular(c, id, ""));
    EXPECT_EQ(c.FormularNames[1], "O'Hara's \"ratio\"");
}

// A step that fails in the database must leave the memory arrays, the table rows and
// DataBaseChanged untouched.
TEST_F(FormularEditingTest, AStepTheDatabaseRefusesLeavesDatabaseAndMemoryAsTheyWere)
{
    const shared::Id id = *store::AddFormular(c, "kept", kSum);
    ASSERT_TRUE(store::AddFormularElement(c, id, Number, 1));
    c.DataBaseChanged = false;
    const auto categories = c.LastTypeOfScoreID;
    const auto elements = c.FormularElementCount;

    // Without a Formulars table the new category is rolled back as well.
    c.RsFormulars.Close();
    c.RsFElements.Close();
    Exec(c.DB, "DROP TABLE Formulars");
    Exec(c.DB, "DROP TABLE FElements");
    // The TypeOfScore row is written first and the Formulars insert fails, so the category row
    // must be rolled back. The name slot at categories + 1 stays empty.
    EXPECT_FALSE(store::AddFormular(c, "lost", kSum));
    EXPECT_EQ(c.LastTypeOfScoreID, categories);
    EXPECT_EQ(c.TypeOfScoreNames[static_cast<std::size_t>(categories) + 1], "");
    EXPECT_EQ(Long(c.DB, "SELECT count(*) FROM TypeOfScore"), categories);
    EXPECT_EQ(c.FormularCount, 1);

    EXPECT_FALSE(store::RenameFormular(c, id, "renamed"));
    EXPECT_EQ(Row(id, "TypeOfScore"), "kept");
    EXPECT_EQ(c.FormularNames[1], "kept");
    EXPECT_EQ(c.TypeOfScoreNames[static_cast<std::size_t>(id)], "kept");

    EXPECT_FALSE(store::AddFormularElement(c, id, Number, 2));
    EXPECT_FALSE(store::ModifyFormularElement(c, 1, Number, 2));
    EXPECT_FALSE(store::RemoveFormularElement(c, 1));
    EXPECT_EQ(c.FormularElementCount, elements);
    EXPECT_EQ(c.FormularElements[1].FormularID, id);
    EXPECT_EQ(c.FormularElements[1].ElementContent, 1);
    EXPECT_FALSE(c.DataBaseChanged);
}

// Rows deleted behind the collection's back make Modify and SetFormularAvOrSum store nothing and
// return false, and memory keeps the old values.
TEST_F(FormularEditingTest, MissingRowsStoreNothing)
{
    const shared::Id id = *store::AddFormular(c, "f", kSum);
    ASSERT_TRUE(store::AddFormularElement(c, id, Number, 1));
    Exec(c.DB, "DELETE FROM FElements");
    Exec(c.DB, "DELETE FROM TypeOfScore WHERE TypeOfScoreID = ?1", {Value(id)});
    c.DataBaseChanged = false;

    EXPECT_EQ(store::ModifyFormularElement(c, 1, Number, 5), false);
    EXPECT_EQ(c.FormularElements[1].ElementContent, 1);
    EXPECT_EQ(store::SetFormularAvOrSum(c, id, kAverage), false);
    EXPECT_EQ(c.TypeAvOrSum[static_cast<std::size_t>(id)], kSum);
    // Id 0 stands for no formula selected and is answered with false.
    EXPECT_EQ(store::SetFormularAvOrSum(c, 0, kAverage), false); // no formula selected
    EXPECT_FALSE(c.DataBaseChanged);
}

TEST(ValueElementContent, TakesTheLeadingNumberToTheNearestEvenWholeNumber)
{
    struct Case
    {
        const char* text;
        std::optional<std::int32_t> content;
    };
    const Case cases[] = {
        {"12", 12},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {" 7 frags", 7},
        {"x7", 0},
        {"", 0},
        {".", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, // beyond the 32-bit content
        {"-99999999999", std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(store::ValueElementContent(k.text), k.content) << k.text;
}

} // namespace
