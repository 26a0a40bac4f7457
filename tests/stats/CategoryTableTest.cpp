/*
 * Tests the built-in category table. It checks lookup by id and by name, the names the program
 * relies on, the kind and totalling given to a category added under a name, and how a value is
 * written as text. Ids run from 1 to BuiltInCount. Each id's name sits at index id - 1 of
 * BuiltInTypeOfScoreNames.
 */
#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "stats/BuiltInCategories.h"

#include <gtest/gtest.h>

namespace {

using shared::Id;
using shared::TypeOfScoreAvOrSumTotal;
using shared::TypeOfScoreType;
namespace CategoryId = shared::TypeOfScoreId;

TEST(CategoryTable, EveryBuiltInIdHasItsOwnRowFoundByIdAndByName)
{
    ASSERT_EQ(shared::BuiltInCategories.size(), static_cast<std::size_t>(CategoryId::BuiltInCount));
    // Each id must map to a row with that id. Looking up the row's name must return the same row,
    // so no two rows share a name.
    for (Id id = 1; id <= CategoryId::BuiltInCount; ++id) {
        const shared::BuiltInCategory* row = shared::BuiltInCategoryOf(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->TypeOfScoreId, id);
        EXPECT_EQ(shared::BuiltInCategoryNamed(row->Name), row) << row->Name; // names are unique
        EXPECT_EQ(shared::BuiltInTypeOfScoreNames[static_cast<std::size_t>(id - 1)], row->Name);
    }
    // Id 0, a negative id and the id after the last built-in all give no row and an empty name.
    for (const Id outside : {0, -1, CategoryId::BuiltInCount + 1}) {
        EXPECT_EQ(shared::BuiltInCategoryOf(outside), nullptr) << outside;
        EXPECT_EQ(shared::BuiltInName(outside), "") << outside;
    }

    // The constants the program finds categories by name with, or treats apart by id.
    const std::pair<Id, std::string_view> named[] = {
        {CategoryId::Kill, "Kill"},           {CategoryId::Time, "Time"},   {CategoryId::MapsPlayed, "Maps Played"},
        {CategoryId::FCapture, "F. Capture"}, {CategoryId::Armor, "Armor"}, {CategoryId::Health, "Health"},
        {CategoryId::ModTotal, "Mod Total"},  {CategoryId::Total, "Total"},
    };
    for (const auto& [id, name] : named)
        EXPECT_EQ(shared::BuiltInName(id), name) << id;
}

// Only a name that exactly matches a built-in takes that row's kind and totals. The lower-case
// "time" and the empty name both fall back to a summed score event.
TEST(CategoryTable, ANewCategoryTakesKindAndTotalsFromTheBuiltInOfItsName)
{
    struct Case
    {
        std::string_view name;
        TypeOfScoreType kind;
        TypeOfScoreAvOrSumTotal totals;
    };
    const Case cases[] = {
        {"Kill", TypeOfScoreType::ScoreEvent, TypeOfScoreAvOrSumTotal::Sum},
        {"F. Capture", TypeOfScoreType::ScoreEvent, TypeOfScoreAvOrSumTotal::Sum},
        {"Frags", TypeOfScoreType::Computed, TypeOfScoreAvOrSumTotal::Sum},
        {"Time", TypeOfScoreType::Computed, TypeOfScoreAvOrSumTotal::Average},
        {"Total", TypeOfScoreType::Computed, TypeOfScoreAvOrSumTotal::Sum},
        // a category a log adds under a pickup's name counts as the pickup
        {"Health", TypeOfScoreType::Computed, TypeOfScoreAvOrSumTotal::Average},
        // any other name is a score event, summed; names compare with their letter case
        {"TeamScore", TypeOfScoreType::ScoreEvent, TypeOfScoreAvOrSumTotal::Sum},
        {"time", TypeOfScoreType::ScoreEvent, TypeOfScoreAvOrSumTotal::Sum},
        {"Rel.Frags", TypeOfScoreType::ScoreEvent, TypeOfScoreAvOrSumTotal::Sum},
        {"", TypeOfScoreType::ScoreEvent, TypeOfScoreAvOrSumTotal::Sum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(stats::NewCategoryKind(c.name), c.kind);
        EXPECT_EQ(stats::NewCategoryAvOrSum(c.name), c.totals);
    }
}

// Time is written as hours:minutes:seconds, and the hours do not wrap. 3725 is 1 h 2 min 5 s,
// giving "1:02:05", and 360000 is 100 hours. A zero or negative time gives "0". Any other id goes
// through the given number format, which writes 0.5 as ".5". Only the Time id is written as a
// time.
TEST(CategoryTable, TheTimeIsWrittenAsATimeAndEveryOtherCategoryAsANumber)
{
    struct Case
    {
        Id typeId;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {CategoryId::Time, 3725, "1:02:05"},
        {CategoryId::Time, 360000, "100:00:00"},
        {CategoryId::Time, 0, "0"},
        {CategoryId::Time, -30, "0"},
        {CategoryId::Kill, 3725, "3725"},
        {CategoryId::FPH, 0.5, ".5"},
        {CategoryId::MapsPlayed, 0, "0"},
        {0, 3725, "3725"},
        {CategoryId::BuiltInCount + 1, 3725, "3725"}, // a category of a log or a formula
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        EXPECT_EQ(shared::CategoryValueText(c.typeId, c.value, shared::PlainNumberText), c.text);
        EXPECT_EQ(shared::WrittenAsTime(c.typeId), c.typeId == CategoryId::Time);
    }
}

} // namespace
