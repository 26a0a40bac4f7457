/*
 * Tests the category, sort and view menus and the last-x selection items of the table view,
 * calling each click handler through a Views harness built on a collection. MenusTest starts every
 * case from the ranking view with the menus initialised and the table displayed once, so the
 * handlers act on menu marks and listed rows already in place. LastXTest builds ten identical maps
 * and answers the input box from its answer field, recording each prompt. The handlers read and
 * write the shared selection, display and menu state of the context, so each test checks that
 * state in the order it clicks.
 */
#include "views/CategoryMenus.h"

#include "ViewsFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace viewstest;
using shared::DataSelectionMode;
using shared::TableView;

struct MenusTest : ::testing::Test
{
    ReferenceCollection fixture;
    Views v{fixture.b.c};

    void SetUp() override
    {
        v.selection.CurrentView = TableView::Ranking;
        // The menus are built before the first display: initialising sets both sort marks, and the
        // display then clears the popup's mark, leaving one mark as the sort tests expect.
        views::InitCategoryAndSortByMenu(v.context);
        views::DisplayData(v.context, true, true);
    }
    // "&Sort" > "&By"; the popup's mark is set by the menus and cleared by the next display.
    bool SortChecked(Id typeId) const { return v.display.MnSortByItem[static_cast<std::size_t>(typeId - 1)]; }
    int SortChecks() const
    {
        // Counts the marks of both arrays together: it is 2 right after InitCategoryAndSortByMenu
        // and 1 after a display or an accepted sort click.
        return static_cast<int>(std::count(v.display.MnSortByItem.begin(), v.display.MnSortByItem.end(), true) +
                                std::count(v.display.mnPopUpSortBy.begin(), v.display.mnPopUpSortBy.end(), true));
    }
};

TEST_F(MenusTest, CategoryMenusHaveOneItemPerCategoryInIdOrder)
{
    // Eight custom categories, ids 23 to 30, are added to the built-in ones, so there are 30
    // captions and both sort arrays grow to 30.
    for (int k = 23; k <= 30; ++k)
        fixture.b.AddCategory("Custom" + std::to_string(k), shared::TypeOfScoreType::ScoreEvent);
    v.collection.TypeDisplay[TypeId::Deaths] = false;
    v.collection.SortByTypeOfScore = TypeId::Deaths; // not shown: the menus fall back to the first
    views::InitCategoryAndSortByMenu(v.context);

    const views::MenuState& menus = v.display.Menus;
    ASSERT_EQ(menus.CategoryCaptions.size(), 30u);
    EXPECT_EQ(menus.CategoryCaptions[0], "Kill");
    EXPECT_EQ(menus.CategoryCaptions[21], "Total");
    EXPECT_EQ(menus.CategoryCaptions[29], "Custom30");
    EXPECT_EQ(v.display.MnSortByItem.size(), 30u);
    EXPECT_EQ(v.display.mnPopUpSortBy.size(), 30u);
    EXPECT_FALSE(menus.mnPopUpDispCate[TypeId::Deaths - 1]);
    EXPECT_TRUE(menus.mnPopUpDispCate[TypeId::Kill - 1]);
    // The hidden sort category is replaced by Kill, the first, and both the menu and the popup
    // mark it.
    EXPECT_EQ(v.collection.SortByTypeOfScore, TypeId::Kill);
    EXPECT_TRUE(SortChecked(TypeId::Kill));
    EXPECT_TRUE(v.display.mnPopUpSortBy[TypeId::Kill - 1]);
    EXPECT_EQ(SortChecks(), 2);
    EXPECT_TRUE(menus.MenusReady);
}

TEST_F(MenusTest, ThePopupOffersOnlyCategoriesWithDataAndAssignsOnlyListedRows)
{
    // Reference map: no score events, so "F. Capture" has no data; Kill has.
    v.grid().Row = 0;
    // Button 2 opens the popup and returns true; row 0 is the header row, so no player can be
    // assigned from it.
    ASSERT_TRUE(views::Players_MouseDown(v.context, 2));
    const views::MenuState& menus = v.display.Menus;
    EXPECT_FALSE(menus.mnAPlayerEnabled);
    EXPECT_FALSE(menus.mnPopUpDispCateEnabled[TypeId::FCapture - 1]);
    EXPECT_FALSE(menus.mnPopUpSortByVisible[TypeId::FCapture - 1]);
    EXPECT_TRUE(menus.mnPopUpDispCateEnabled[TypeId::Kill - 1]);
    EXPECT_TRUE(menus.mnPopUpSortByVisible[TypeId::Kill - 1]);

    v.grid().Row = 1;
    ASSERT_TRUE(views::Players_MouseDown(v.context, 2));
    EXPECT_TRUE(menus.mnAPlayerEnabled);
    EXPECT_EQ(menus.mnAPlayerCaption, "Assign Alice to");

    // A row past the listed players disables the item but leaves the caption that the last valid
    // row set.
    v.grid().Row = v.display.DisplayCount + 1;
    views::Players_MouseDown(v.context, 2);
    EXPECT_FALSE(menus.mnAPlayerEnabled);
    EXPECT_EQ(menus.mnAPlayerCaption, "Assign Alice to");

    // Any other button returns false.
    EXPECT_FALSE(views::Players_MouseDown(v.context, 1));
}

TEST_F(MenusTest, TheLastShownCategoryWithDataCannotBeHidden)
{
    // Show only Kill and the data-less "F. Capture".
    for (Id t = 1; t <= v.collection.LastTypeOfScoreID; ++t)
        v.collection.TypeDisplay[static_cast<std::size_t>(t)] = t == TypeId::Kill || t == TypeId::FCapture;
    views::DisplayData(v.context, true, true);

    // Kill is the only shown category with data, so hiding it is refused with a message and it
    // stays shown.
    views::mnPopUpDispCate_Click(v.context, TypeId::Kill - 1);
    ASSERT_EQ(v.ui.messages,
              (std::vector<std::string>{"You have to display at least one category which contains data!"}));
    EXPECT_TRUE(v.collection.TypeDisplay[TypeId::Kill]);

    // A shown category without data can go, and a hidden one comes back; the marks follow.
    views::mnPopUpDispCate_Click(v.context, TypeId::FCapture - 1);
    EXPECT_FALSE(v.collection.TypeDisplay[TypeId::FCapture]);
    EXPECT_FALSE(v.display.Menus.mnPopUpDispCate[TypeId::FCapture - 1]);
    views::mnPopUpDispCate_Click(v.context, TypeId::Deaths - 1);
    EXPECT_TRUE(v.collection.TypeDisplay[TypeId::Deaths]);
    EXPECT_TRUE(v.display.Menus.mnPopUpDispCate[TypeId::Deaths - 1]);
    // Kill and Deaths are left as the columns, and the two toggles that went through added no
    // message.
    EXPECT_EQ(v.ListedColumns().size(), 2u);
    EXPECT_EQ(v.ui.messages.size(), 1u);
}

TEST_F(MenusTest, SortingOnACategoryWithoutDataIsRefusedAndChangesNothingElse)
{
    // Deaths has data, so the table is sorted by it first to give a known order to compare
    // against.
    views::MnSortByItem_Click(v.context, TypeId::Deaths - 1);
    ASSERT_EQ(v.collection.SortByTypeOfScore, TypeId::Deaths);
    const std::vector<std::string> order = v.ListedNames();
    ASSERT_EQ(order, (std::vector<std::string>{"Bob", "Carl", "Alice"}));

    for (auto click : {&views::MnSortByItem_Click, &views::mnPopUpSortBy_Click}) {
        v.ui.messages.clear();
        // Both handlers store FCapture as SortTypeID yet refuse it, keeping the Deaths sort, its
        // single mark and the row order.
        click(v.context, TypeId::FCapture - 1);
        EXPECT_EQ(v.ui.messages, (std::vector<std::string>{"There is no data, choose other sort item!"}));
        EXPECT_EQ(v.collection.SortTypeID, TypeId::FCapture);
        EXPECT_EQ(v.collection.SortByTypeOfScore, TypeId::Deaths);
        EXPECT_TRUE(SortChecked(TypeId::Deaths));
        EXPECT_EQ(SortChecks(), 1);
        EXPECT_EQ(v.ListedNames(), order);
    }

    // A category with data is taken at once; the table is only redrawn.
    views::mnPopUpSortBy_Click(v.context, TypeId::Kill - 1);
    EXPECT_EQ(v.collection.SortByTypeOfScore, TypeId::Kill);
    EXPECT_TRUE(SortChecked(TypeId::Kill));
    EXPECT_EQ(SortChecks(), 1);
    EXPECT_EQ(v.ListedNames().front(), "Alice");
    // The grid is redrawn in the new order, with Alice in its first data row.
    EXPECT_EQ(v.grid().TextMatrix(1, 1), "Alice");
}

TEST_F(MenusTest, EitherDirectionItemSwapsTheCheckMarks)
{
    ASSERT_EQ(v.ListedNames().front(), "Alice");
    // Clicking the same item twice flips SortAscending and back, and the row order follows each
    // flip.
    views::MnSortAscDes_Click(v.context, 1);
    EXPECT_FALSE(v.display.SortAscending);
    EXPECT_EQ(v.ListedNames().back(), "Alice");
    views::MnSortAscDes_Click(v.context, 1);
    EXPECT_TRUE(v.display.SortAscending);
    EXPECT_EQ(v.ListedNames().front(), "Alice");
}

TEST_F(MenusTest, ThePopupsViewItemsSwitchTheView)
{
    // The item index is the TableView value, and the popup marks the view it switched to.
    views::mnPopUpTableView_Click(v.context, static_cast<int>(TableView::HighScores));
    EXPECT_EQ(v.selection.CurrentView, TableView::HighScores);
    EXPECT_TRUE(v.display.mnPopUpTableView[static_cast<std::size_t>(TableView::HighScores)]);
}

// "Last x Maps" with ten maps, and "Last x Kills", as typed into the input box.
struct LastXTest : ::testing::Test
{
    CollectionBuilder b;
    // Built in SetUp only after the maps are added, so the harness sees the whole collection.
    std::optional<Views> v;
    std::vector<std::string> prompts;
    std::optional<std::string> answer;

    void SetUp() override
    {
        const Id alice = b.AddPlayer("Alice");
        const Id bob = b.AddPlayer("Bob");
        for (int m = 0; m < 10; ++m)
            b.AddMap({GameStart(0), Kill(alice, bob, 10), Kill(bob, alice, 20), GameEnd(60)});
        v.emplace(b.c);
        // The hook stands in for the input box: it records each prompt and returns the preset
        // answer, with nullopt acting as a cancel.
        v->context.Hooks.InputBox = [this](views::ViewContext&, const std::string& prompt) {
            prompts.push_back(prompt);
            return answer;
        };
    }
    // Enters the mode of the item afresh.
    void Enter(int item)
    {
        // Clearing the marks makes the click enter the mode; a click on a checked item returns to
        // the tree instead, as a later test shows.
        v->display.Menus.MnLastXMaps.fill(false);
        views::MnLastXMaps_Click(v->context, item);
    }
};

TEST_F(LastXTest, TheAnswersForTheNumberOfMaps)
{
    struct Case
    {
        std::optional<std::string> typed;
        Index x;
    };
    // Each case pairs an answer with the LastXMaps it must give: out-of-range, non-numeric, empty
    // and cancelled answers all give 2, and "3.5" gives 4.
    for (const Case& c : {Case{"3", 3}, Case{"10", 10}, Case{"0", 2}, Case{"11", 2}, Case{"abc", 2}, Case{"", 2},
                          Case{std::nullopt, 2}, Case{"-4", 2}, Case{"1234567", 1}, Case{"123456", 2}, Case{"3.5", 4},
                          Case{" 7 map", 7}, Case{" 7 maps", 1}}) {
        SCOPED_TRACE(c.typed.value_or("<cancelled>"));
        answer = c.typed;
        Enter(views::LastXMapsItem::LastXMaps);
        EXPECT_EQ(v->selection.LastXMaps, c.x);
        EXPECT_EQ(v->selection.SelectionMode, DataSelectionMode::LastXMaps);
        // Entering the maps mode leaves LastXKills at -1.
        EXPECT_EQ(v->selection.LastXKills, -1);
    }
    EXPECT_EQ(prompts.front(), "Type in the number of maps (max. 10) :");
    // The last x maps are what the table then shows: one map with one kill each for both.
    EXPECT_EQ(v->results.FragTot.Get(1, TypeId::Kill), 1.0f);
    // While a last-x mode is on, the tree is disabled.
    EXPECT_FALSE(v->display.Menus.TreeView1Enabled);
}

TEST_F(LastXTest, TheAnswersForTheNumberOfKills)
{
    // 40 frags (20 of them game events): at most 39.
    struct Case
    {
        std::optional<std::string> typed;
        Index x;
    };
    // A nine-character answer is refused even when its value is in range, as "000000039" shows,
    // while the eight-character "00000039" gives 39.
    for (const Case& c :
         {Case{"5", 5}, Case{"39", 39}, Case{"40", 2}, Case{"0", 2}, Case{"x", 2}, Case{std::nullopt, 2},
          Case{"12345678", 2}, Case{"123456789", 2}, Case{"00000039", 39}, Case{"000000039", 2}}) {
        SCOPED_TRACE(c.typed.value_or("<cancelled>"));
        answer = c.typed;
        Enter(views::LastXMapsItem::LastXKills);
        EXPECT_EQ(v->selection.LastXKills, c.x);
        EXPECT_EQ(v->selection.SelectionMode, DataSelectionMode::LastXKills);
    }
    EXPECT_EQ(prompts.front(), "Type in the number frags (max. 39) :");
}

TEST_F(LastXTest, ACheckedItemReturnsToTheTreeAndScoresByMapsFillsTheNameList)
{
    int treeRebuilds = 0;
    v->context.Hooks.UpdateTreeView = [&](views::ViewContext&, const std::string&) { ++treeRebuilds; };
    int nameLists = 0;
    v->context.Hooks.UpDateChooseMapForMap = [&](views::ViewContext&) { ++nameLists; };
    const views::MenuState& menus = v->display.Menus;

    // All ten maps share the name dm1, so the name list has one entry that counts ten maps.
    views::MnLastXMaps_Click(v->context, views::LastXMapsItem::ScoresByMaps);
    EXPECT_EQ(v->selection.SelectionMode, DataSelectionMode::ScoresByMaps);
    EXPECT_TRUE(menus.MnLastXMaps[views::LastXMapsItem::ScoresByMaps]);
    EXPECT_TRUE(menus.TreeView1Enabled);
    EXPECT_EQ(nameLists, 1);
    ASSERT_EQ(v->display.MapNameList.size(), 1u);
    EXPECT_EQ(v->display.MapNameList[0].EntryText(), "dm1 [10]");

    // A second click on the checked item goes back to tree mode and rebuilds the tree once.
    views::MnLastXMaps_Click(v->context, views::LastXMapsItem::ScoresByMaps);
    EXPECT_EQ(v->selection.SelectionMode, DataSelectionMode::TreeOrChoosers);
    EXPECT_FALSE(menus.MnLastXMaps[views::LastXMapsItem::ScoresByMaps]);
    EXPECT_EQ(treeRebuilds, 1);

    // Chooser mode: the map-name chooser takes the place of the game and map choosers.
    v->selection.TreeMode = false;
    views::MnLastXMaps_Click(v->context, views::LastXMapsItem::ScoresByMaps);
    EXPECT_TRUE(menus.ChooseMapForMapVisible);
    EXPECT_FALSE(menus.ChooseDateVisible);
    EXPECT_EQ(v->selection.ChooseMapForMapText, "dm1 [10]");
    // With the one map name chosen, all ten maps count: ten kills for player 1.
    EXPECT_EQ(v->results.FragTot.Get(1, TypeId::Kill), 10.0f);
    // Leaving the mode in chooser mode brings the date and map choosers back without another tree
    // rebuild.
    views::MnLastXMaps_Click(v->context, views::LastXMapsItem::ScoresByMaps);
    EXPECT_FALSE(menus.ChooseMapForMapVisible);
    EXPECT_TRUE(menus.ChooseDateVisible);
    EXPECT_TRUE(menus.ChooseMapVisible);
    EXPECT_EQ(treeRebuilds, 1);
}

TEST(LastX, NothingHappensWithoutPlayers)
{
    // With no players the click neither sets the mode nor marks the item.
    store::Collection empty;
    Views v(empty);
    views::MnLastXMaps_Click(v.context, views::LastXMapsItem::LastXMaps);
    EXPECT_EQ(v.selection.SelectionMode, DataSelectionMode::TreeOrChoosers);
    EXPECT_FALSE(v.display.Menus.MnLastXMaps[views::LastXMapsItem::LastXMaps]);
}

} // namespace
