/*
 * Checks which rows, columns and weapons a view lists: FindPlayersToDisplay's order and filters,
 * CheckSortCrit's choice and placement of the sort category, DataPresentInTypeOfScore per view,
 * and FindWeaponsToDisplay. KillTable skips the replay, sizing the result tables with
 * PrepareArraysForCalculation and writing Kill values straight in. Its Order runs CheckSortCrit
 * before FindPlayersToDisplay, since CheckSortCrit sets the SortByTypeOfScore that the listing
 * sorts by. The other tests draw through DisplayData on built or reference collections.
 */
#include "ViewsFixture.h"

#include "views/RowsAndColumns.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;

// Players with given Kill values written straight into the result tables (no replay).
struct KillTable
{
    explicit KillTable(const std::vector<std::pair<std::string, float>>& kills)
    {
        for (const auto& [name, value] : kills)
            b.AddPlayer(name);
        v = std::make_unique<Views>(b.c);
        // The tables must be sized here, before any FragTot write below.
        stats::CalculationContext calc{b.c, v->selection, v->results, v->ui, {}};
        stats::PrepareArraysForCalculation(calc);
        for (std::size_t i = 0; i < kills.size(); ++i)
            v->results.FragTot(static_cast<Index>(i) + 1, TypeId::Kill) = kills[i].second;
        b.c.SortTypeID = TypeId::Kill;
    }
    std::vector<std::string> Order(bool ascendingChecked)
    {
        // With the box checked, the highest value comes first.
        v->display.SortAscending = ascendingChecked;
        views::CheckSortCrit(v->context);
        views::FindPlayersToDisplay(v->context);
        return v->ListedNames();
    }
    CollectionBuilder b;
    std::unique_ptr<Views> v;
};

using Names = std::vector<std::string>;

TEST(FindPlayersToDisplay, TiesEndInTheSortsOrder)
{
    struct Case
    {
        std::vector<std::pair<std::string, float>> kills;
        Names ascendingChecked;
        Names descendingChecked;
    };
    // Ties keep no fixed order: with all values equal the checked order is B, A, D, C, yet each
    // unchecked order is the exact reverse of the checked one.
    const Case cases[] = {
        {{{"A", 10}, {"B", 7}, {"C", 7}, {"D", 3}, {"E", 7}}, {"A", "B", "C", "E", "D"}, {"D", "E", "C", "B", "A"}},
        {{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}, {"B", "A", "D", "C"}, {"C", "D", "A", "B"}},
        {{{"A", 1}, {"B", 1}}, {"A", "B"}, {"B", "A"}},
    };
    for (const Case& c : cases) {
        KillTable table(c.kills);
        EXPECT_EQ(table.Order(true), c.ascendingChecked);
        EXPECT_EQ(table.Order(false), c.descendingChecked);
    }
}

TEST(FindPlayersToDisplay, RowFilters)
{
    // Frags limit 5: 4 frags out, 5 in. A row with nothing counted is never listed, a hidden
    // player neither.
    KillTable t({{"Four", 4}, {"Five", 5}, {"Nothing", 0}, {"Hidden", 9}});
    // The frag limit reads Frags, so Kill is copied into it for rows 1 to 4.
    for (Index row = 1; row <= 4; ++row)
        t.v->results.FragTot(row, TypeId::Frags) = t.v->results.FragTot(row, TypeId::Kill);
    // Row 4 is Hidden, whose 9 would otherwise pass every limit.
    t.b.c.PlayerVisibleFlags[4] = false;
    t.b.c.KVOptions.PlayerFragLimit = 5;
    EXPECT_EQ(t.Order(true), Names{"Five"});

    t.b.c.KVOptions.PlayerFragLimit = 0;
    // Limit 0 lets Four back in, behind Five's 5 kills.
    EXPECT_EQ(t.Order(true), (Names{"Five", "Four"}));

    // Category limits, also on a category that is not shown: Deaths between 10 and 20.
    t.b.c.TypeDisplay[TypeId::Deaths] = false;
    t.b.c.TypeDispMin[TypeId::Deaths] = 10;
    t.b.c.TypeDispMax[TypeId::Deaths] = 20;
    // Row 1 is Four and row 2 is Five: 9.5 is under the minimum 10, while exactly 10 passes.
    t.v->results.FragTot(1, TypeId::Deaths) = 9.5f;
    t.v->results.FragTot(2, TypeId::Deaths) = 10.0f;
    EXPECT_EQ(t.Order(true), Names{"Five"});
    // Both bounds are inclusive: 20 passes and 20.5 fails.
    t.v->results.FragTot(1, TypeId::Deaths) = 20.0f;
    t.v->results.FragTot(2, TypeId::Deaths) = 20.5f;
    EXPECT_EQ(t.Order(true), Names{"Four"});
}

TEST(FindPlayersToDisplay, TopRowsLimitKeepsTheFirstOfTheFinalOrder)
{
    std::vector<std::pair<std::string, float>> kills;
    for (int i = 1; i <= 25; ++i)
        kills.emplace_back("P" + std::to_string(i), static_cast<float>(i));
    KillTable t(kills);
    t.b.c.KVOptions.OnlyTopXPlayer = 1;
    t.b.c.KVOptions.TopXPlayer = 10;
    // The cut comes after sorting: with 25 players and a limit of 10, the lowest-first order keeps
    // P1 to P10, not the ten highest.
    EXPECT_EQ(t.Order(true).front(), "P25");
    EXPECT_EQ(t.v->display.DisplayCount, 10);
    const Names lowest = t.Order(false);
    EXPECT_EQ(lowest.front(), "P1");
    EXPECT_EQ(lowest.back(), "P10");
    t.b.c.KVOptions.TopXPlayer = 0;
    // A limit of 0 lists nobody.
    EXPECT_TRUE(t.Order(true).empty());
}

TEST(FindPlayersToDisplay, ClansAsPlayersListsTheClansByName)
{
    CollectionBuilder b;
    const Id red = b.AddClan("Red Clan");
    const Id blue = b.AddClan("Blue Clan");
    const Id a = b.AddPlayer("A", red);
    const Id c = b.AddPlayer("C", blue);
    b.AddMap({GameStart(0), Kill(a, c, 10), Kill(a, c, 20), Kill(c, a, 30), GameEnd(600)});
    Views v(b.c);
    v.selection.ClansAsPlayers = true;
    views::DisplayData(v.context, true, false);
    EXPECT_EQ(v.ListedNames(), (Names{"Red Clan", "Blue Clan"}));
    // A clan's entry in DisplayList is its clan id after PlayerCount, so clan rows follow the
    // player rows.
    EXPECT_EQ(v.display.DisplayList[0], b.c.PlayerCount + red);
}

TEST(CheckSortCrit, SortCategoryGoesFirstAndHiddenOnesAreAdded)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    ref.SelectTheMap(v.selection);
    views::DisplayData(v.context, true, false);
    const std::vector<Id> shown = v.ListedColumns();
    ASSERT_EQ(shown.front(), TypeId::Kill);

    // A listed category moves to the front, the others keep their order behind it.
    ref.b.c.SortTypeID = TypeId::Frags;
    views::CheckSortCrit(v.context);
    std::vector<Id> expected = shown;
    expected.erase(std::find(expected.begin(), expected.end(), TypeId::Frags));
    expected.insert(expected.begin(), TypeId::Frags);
    // Frags is taken out of its place, not duplicated, and the rest keep their order.
    EXPECT_EQ(v.ListedColumns(), expected);
    EXPECT_EQ(ref.b.c.SortByTypeOfScore, TypeId::Frags);

    // A category with data that is not shown is put in front; the first column stays listed.
    ref.b.c.TypeDisplay[TypeId::Deaths] = false;
    ref.b.c.SortTypeID = TypeId::Deaths;
    views::CheckSortCrit(v.context);
    const std::vector<Id> withHidden = v.ListedColumns();
    EXPECT_EQ(withHidden.front(), TypeId::Deaths);
    // The count matches shown, so Deaths, taken off display, appears only at the front; Kill at
    // index 1 shows Frags no longer leads once the sort category changes.
    EXPECT_EQ(withHidden.size(), shown.size());
    EXPECT_EQ(withHidden[1], TypeId::Kill);
}

TEST(CheckSortCrit, CategoryWithoutDataFallsBackButIsRemembered)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    ref.SelectTheMap(v.selection);
    // All items are cleared first, so the count below proves exactly one menu item, Kill at index
    // Kill - 1, is checked.
    v.display.MnSortByItem.assign(ref.b.c.LastTypeOfScoreID, false);
    ref.b.c.SortTypeID = TypeId::FCapture;
    views::DisplayData(v.context, true, false);
    // FCapture has no data, so the listing sorts by Kill while SortTypeID keeps FCapture.
    EXPECT_EQ(ref.b.c.SortByTypeOfScore, TypeId::Kill);
    EXPECT_EQ(ref.b.c.SortTypeID, TypeId::FCapture);
    EXPECT_TRUE(v.display.MnSortByItem[TypeId::Kill - 1]);
    EXPECT_EQ(std::count(v.display.MnSortByItem.begin(), v.display.MnSortByItem.end(), true), 1);

    // 0 asks for Kill.
    ref.b.c.SortTypeID = 0;
    views::CheckSortCrit(v.context);
    // Unlike a category without data, 0 is replaced in SortTypeID itself.
    EXPECT_EQ(ref.b.c.SortTypeID, TypeId::Kill);
}

TEST(DataPresentInTypeOfScore, MapsPlayedSkillAndRelFragsByView)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    const auto listed = [&](Id t) {
        const std::vector<Id> columns = v.ListedColumns();
        return std::find(columns.begin(), columns.end(), t) != columns.end();
    };
    views::DisplayData(v.context, true, false);
    EXPECT_TRUE(listed(TypeId::MapsPlayed));
    EXPECT_TRUE(listed(TypeId::Skill));
    EXPECT_FALSE(listed(TypeId::Total)); // no data

    ref.SelectTheMap(v.selection);
    views::DisplayData(v.context, true, false);
    // With one map selected, MapsPlayed is no longer listed.
    EXPECT_FALSE(listed(TypeId::MapsPlayed));

    v.selection.CurrentView = shared::TableView::MapStatistics;
    // Called alone, without a redraw, to recompute the listed columns for Map Statistics.
    views::DataPresentInTypeOfScore(v.context);
    EXPECT_FALSE(listed(TypeId::Skill));
    EXPECT_FALSE(listed(TypeId::RelFrags));
    EXPECT_TRUE(listed(TypeId::Kill));
}

TEST(FindWeaponsToDisplay, WeaponsWithAnyUseAscending)
{
    CollectionBuilder b(5);
    const Id a = b.AddPlayer("A");
    const Id c = b.AddPlayer("C");
    b.AddMap({GameStart(0), Kill(a, c, 10, 4), Suicide(c, 20, 2), GameEnd(600)});
    Views v(b.c);
    views::DisplayData(v.context, true, false);
    // ShownWeapons is filled from index 1 in ascending weapon number, though weapon 4's kill came
    // before weapon 2's suicide; index 0 stays 0.
    EXPECT_EQ(v.display.ShownWeaponCount, 2);
    EXPECT_EQ(v.display.ShownWeapons[1], 2);
    EXPECT_EQ(v.display.ShownWeapons[2], 4);
    EXPECT_EQ(v.display.ShownWeapons[0], 0);
}

} // namespace
