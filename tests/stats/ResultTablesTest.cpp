/*
 * Checks the result tables that a replay fills and the setup of the built-in categories. The tests
 * compare the sparse pair table against a std::map fed the same additions, clear one of its rows,
 * fill the ordered pair rows of the Single Player table with per-weapon counts, and read back the
 * twenty-two categories that InitData writes. Each test builds its table in place and reads it
 * back only through the public accessors.
 */
#include "stats/BuiltInCategories.h"
#include "stats/StatisticsResults.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using shared::Index;

TEST(PairTable, HoldsOnlyThePairsThatOccurAndMatchesAFullMatrix)
{
    stats::PairTable table;
    // Rows and columns run from 0 to 20000 here, and the random rows below can reach 20000 itself,
    // so the limit given to Reset is a usable index.
    table.Reset(20000);
    std::map<std::pair<Index, Index>, std::int32_t> expected;
    std::mt19937 random(7);
    std::uniform_int_distribution<Index> row(0, 20000);
    for (int i = 0; i < 50000; ++i) {
        const Index a = row(random);
        const Index b = row(random) % 300; // many repeats of the same pairs
        // The added values run from -1 to 3, 0 included, and some pairs sum to 0. The count check
        // below still expects every pair that was ever added, so a pair stays counted even when
        // its value is 0.
        table.Add(a, b, i % 5 - 1);
        expected[{a, b}] += i % 5 - 1;
    }
    EXPECT_EQ(table.PairCount(), static_cast<Index>(expected.size()));
    for (const auto& [pair, value] : expected)
        ASSERT_EQ(table.Get(pair.first, pair.second), value);
    // The second index never exceeds 299 in the loop, so this pair can't have been added.
    EXPECT_EQ(table.Get(20000, 19999), 0); // never added
    // A negative row reads as 0 rather than failing.
    EXPECT_EQ(table.Get(-1, 3), 0);

    Index visited = 0;
    // Matching each visited value against the map, and the visit count against PairCount, shows
    // that ForEach visits each stored pair exactly once.
    table.ForEach([&](const stats::PairTable::Entry& e) {
        ++visited;
        EXPECT_EQ(e.Value, (expected[{e.First, e.Second}]));
    });
    EXPECT_EQ(visited, table.PairCount());

    // After Clear, every old pair reads 0 and the table still takes new additions.
    table.Clear();
    EXPECT_EQ(table.PairCount(), 0);
    for (const auto& [pair, value] : expected)
        ASSERT_EQ(table.Get(pair.first, pair.second), 0);
    table.Add(5, 6, 2);
    EXPECT_EQ(table.Get(5, 6), 2);
}

TEST(PairTable, ClearFirstRowClearsOnlyThatRowsPairsUpToTheLimit)
{
    stats::PairTable table;
    table.Reset(10);
    // Every pair of 0..10 gets 1, which is 121 pairs.
    for (Index a = 0; a <= 10; ++a)
        for (Index b = 0; b <= 10; ++b)
            table.Add(a, b, 1);
    // ClearFirstRow(4, 8) zeroes row 4's pairs whose second index runs from 1 through 8, so (4,0),
    // (4,9) and (4,10) stay at 1.
    table.ClearFirstRow(4, 8);
    for (Index b = 0; b <= 10; ++b) {
        EXPECT_EQ(table.Get(4, b), (b >= 1 && b <= 8) ? 0 : 1) << b;
        // Column 4 of the other rows is untouched. Only (4,4), which lies in the cleared row,
        // reads 0.
        EXPECT_EQ(table.Get(b, 4), b == 4 && b <= 8 ? 0 : 1) << b;
    }
}

TEST(SinglePlayerPairTable, OrderedPairsTakeRowsAndGrowPastTheFirstHundred)
{
    stats::SinglePlayerPairTable pairs;
    pairs.Reset(500, 3);
    EXPECT_EQ(pairs.WeaponTop(), 8);
    for (Index killer = 1; killer <= 150; ++killer) {
        // Each ordered pair (k, k+1) takes the next row in order of first appearance, so the 150
        // pairs fill rows 1 through 150.
        pairs.AddWeaponData(killer, killer + 1, 2, 1);
        pairs.AddWeaponData(killer, killer + 1, 8, 3);
    }
    // (2,1) is the reverse of (1,2) and gets a row of its own, 151.
    pairs.AddWeaponData(2, 1, 2, 5);
    EXPECT_EQ(pairs.PairRowCount(), 151);
    EXPECT_EQ(pairs.PairRow(1, 2), 1);
    EXPECT_EQ(pairs.PairRow(150, 151), 150);
    EXPECT_EQ(pairs.PairRow(2, 1), 151);
    // A pair that was never added has row 0.
    EXPECT_EQ(pairs.PairRow(3, 1), 0);
    // PairWeapon takes the weapon first and the row second. Row 150 holds killer 150's counts: 1
    // on weapon 2 and 3 on weapon 8.
    EXPECT_EQ(pairs.PairWeapon(2, 150), 1);
    EXPECT_EQ(pairs.PairWeapon(8, 150), 3);
    EXPECT_EQ(pairs.PairWeapon(2, 151), 5);
    EXPECT_EQ(pairs.PairWeapon(9, 1), 0);
}

TEST(BuiltInCategories, InitDataSetsUpTheTwentyTwoCategories)
{
    store::TypeOfScoreTable table;
    table.LastTypeOfScoreID = 40;
    // The table starts with a stale last id and 50 old names, so the checks show that InitData
    // replaces both rather than adding to them.
    table.TypeOfScoreNames.assign(50, "old");
    stats::InitData(table);
    EXPECT_EQ(table.LastTypeOfScoreID, 22);
    // Names are 1-based: index 0, then ids 1 through 22, then three empty slots, which makes 26 in
    // all.
    ASSERT_EQ(table.TypeOfScoreNames.size(), 26u);
    EXPECT_EQ(table.TypeOfScoreNames[0], "");
    for (std::size_t id = 23; id <= 25; ++id)
        EXPECT_EQ(table.TypeOfScoreNames[id], "");
    EXPECT_EQ(table.TypeOfScoreNames[7], "Rel. Frags");
    EXPECT_EQ(table.TypeOfScoreNames[13], "F. Def.");
    EXPECT_EQ(table.TypeOfScoreNames[15], "FC Def.");
    EXPECT_EQ(table.TypeOfScoreNames[22], "Total");
    EXPECT_EQ(table.FirstCustomTypeID, 12);
    EXPECT_EQ(table.ModTotalTypeID, 21);
    EXPECT_EQ(table.TotalTypeID, 22);
    EXPECT_EQ(stats::ArmorTypeID, 19);
    EXPECT_EQ(stats::HealthTypeID, 20);

    using Kind = shared::TypeOfScoreType;
    using Totals = shared::TypeOfScoreAvOrSumTotal;
    // id: kind, totals
    const std::pair<Kind, Totals> attributes[] = {
        {Kind::ScoreEvent, Totals::Sum},   {Kind::ScoreEvent, Totals::Sum},   {Kind::ScoreEvent, Totals::Sum},
        {Kind::Computed, Totals::Sum},     {Kind::Computed, Totals::Average}, {Kind::Computed, Totals::Average},
        {Kind::Computed, Totals::Average}, {Kind::Computed, Totals::Average}, {Kind::Computed, Totals::Average},
        {Kind::Computed, Totals::Average}, {Kind::Computed, Totals::Average}, {Kind::ScoreEvent, Totals::Sum},
        {Kind::ScoreEvent, Totals::Sum},   {Kind::ScoreEvent, Totals::Sum},   {Kind::ScoreEvent, Totals::Sum},
        {Kind::ScoreEvent, Totals::Sum},   {Kind::ScoreEvent, Totals::Sum},   {Kind::ScoreEvent, Totals::Sum},
        {Kind::Computed, Totals::Average}, {Kind::Computed, Totals::Average}, {Kind::Computed, Totals::Sum},
        {Kind::Computed, Totals::Sum}};
    // attributes[id - 1] holds the expected kind and totals of category id, because the array
    // starts at id 1.
    for (std::size_t id = 1; id <= 22; ++id) {
        SCOPED_TRACE(table.TypeOfScoreNames[id]);
        EXPECT_EQ(table.TypeKind[id], static_cast<std::int32_t>(attributes[id - 1].first));
        EXPECT_EQ(table.TypeAvOrSum[id], static_cast<std::int32_t>(attributes[id - 1].second));
        // Each built-in category starts in its own id order and hidden.
        EXPECT_EQ(table.TypeOrder[id], static_cast<shared::Id>(id));
        EXPECT_FALSE(table.TypeDisplay[id]);
    }
    // A category met in a log later is a logged one, summed.
    EXPECT_EQ(stats::NewCategoryKind("TeamScore"), Kind::ScoreEvent);
    EXPECT_EQ(stats::NewCategoryAvOrSum("TeamScore"), Totals::Sum);
}

} // namespace
