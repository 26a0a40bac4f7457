/*
 * Checks how three views fill the shared grid and player lists: the Regular kill matrix with its
 * red cells, the Player vs Player comparison with its balance column, and the Single Player choice
 * taken from a list entry's item data. Each test wraps a built collection in Views, picks a view
 * through the selection, draws, and reads the grid model's texts and colours.
 */
#include "ViewsFixture.h"

#include "views/PlayerVsPlayerView.h"
#include "views/RegularView.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;

// A kills B five times, B kills A three times.
struct Duel
{
    Duel()
    {
        a = b.AddPlayer("A");
        bb = b.AddPlayer("B");
        // The frags sit between a game start at 0 and a game end at 600, A's at 10 to 14 and B's
        // at 20 to 22.
        std::vector<shared::FragRecord> frags = {GameStart(0)};
        for (int i = 0; i < 5; ++i)
            frags.push_back(Kill(a, bb, 10 + i));
        for (int i = 0; i < 3; ++i)
            frags.push_back(Kill(bb, a, 20 + i));
        frags.push_back(GameEnd(600));
        b.AddMap(frags);
    }
    CollectionBuilder b;
    Id a = 0, bb = 0;
};

TEST(RegularView, MatrixCellRedWhenItBeatsItsMirror)
{
    Duel duel;
    Views v(duel.b.c);
    v.selection.CurrentView = shared::TableView::Regular;
    views::DisplayData(v.context, true, true);
    const views::GridModel& grid = v.grid();
    // Row 0 holds the names from column 1 on and column 0 the row names, so a cell is the column
    // player's count against the row player.
    ASSERT_EQ(grid.TextMatrix(0, 1), "A");
    ASSERT_EQ(grid.TextMatrix(2, 0), "B");
    // A's column, B's row: 5 in red; its mirror 3 in the grid's colour; the diagonal never red.
    EXPECT_EQ(grid.TextMatrix(2, 1), "5");
    EXPECT_EQ(grid.CellForeColor(2, 1), views::ColorRed);
    EXPECT_EQ(grid.TextMatrix(1, 2), "3");
    EXPECT_EQ(grid.CellForeColor(1, 2), views::DefaultColor);
    EXPECT_EQ(grid.TextMatrix(1, 1), "0");
    EXPECT_EQ(grid.CellForeColor(1, 1), views::DefaultColor);
    EXPECT_EQ(grid.CellForeColor(2, 2), views::DefaultColor);

    // The category rows follow the matrix, graded.
    const Index n = 2;
    // With n = 2, rows 0 to 2 are the header and the players, so Kill opens the category rows at n
    // + 1 and there are DisplayColumnCount - 1 of them.
    EXPECT_EQ(grid.Rows(), n + v.display.DisplayColumnCount);
    EXPECT_EQ(grid.TextMatrix(n + 1, 0), "Kill");
    EXPECT_EQ(grid.TextMatrix(n + 1, 1), "5");
    EXPECT_EQ(grid.CellForeColor(n + 1, 1), views::ColorRed);
    EXPECT_FALSE(v.controls.PlayerList[0].Visible);
}

// With 1 against 1, no cell is red, so a cell must be strictly greater than its mirror.
TEST(RegularView, EqualKillsAreNotRed)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id c = b.AddPlayer("C");
    b.AddMap({GameStart(0), Kill(a, c, 10), Kill(c, a, 20), GameEnd(600)});
    Views v(b.c);
    v.selection.CurrentView = shared::TableView::Regular;
    views::DisplayData(v.context, true, true);
    EXPECT_EQ(v.grid().CellForeColor(1, 2), views::DefaultColor);
    EXPECT_EQ(v.grid().CellForeColor(2, 1), views::DefaultColor);
}

TEST(PlayerVsPlayerView, DirectPointsAndBalanceWithoutColours)
{
    Duel duel;
    Views v(duel.b.c);
    // Something red left by another view must not show through.
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    v.selection.CurrentView = shared::TableView::PlayerVsPlayer;
    views::DisplayData(v.context, false, true);
    // Both lists start on the first entry; pick B in the second list.
    EXPECT_EQ(v.controls.PlayerList[0].Items, (std::vector<std::string>{"A", "B"}));
    // Setting ListIndex alone redraws nothing; PlayerList_Click on list 1 redraws the comparison
    // with B.
    v.controls.PlayerList[1].ListIndex = 1;
    views::PlayerList_Click(v.context, 1);

    const views::GridModel& grid = v.grid();
    const Index m = v.display.DisplayColumnCount;
    // One header row and m rows below it, Direct Points last at row m; the balance column holds A
    // minus B, here 5 - 3 = 2.
    EXPECT_EQ(grid.Rows(), m + 1);
    EXPECT_EQ(grid.Cols(), 4);
    EXPECT_EQ(v.GridRow(0), (std::vector<std::string>{"", "A", "Balance", "B"}));
    EXPECT_EQ(v.GridRow(m), (std::vector<std::string>{"Direct Points", "5", "2", "3"}));
    EXPECT_EQ(v.GridRow(1), (std::vector<std::string>{"Kill", "5", "2", "3"}));
    for (Index r = 0; r < grid.Rows(); ++r)
        for (Index c = 0; c < grid.Cols(); ++c)
            EXPECT_EQ(grid.CellForeColor(r, c), views::DefaultColor) << r << "," << c;
    // Efficiency 62.5 against 37.5: a whole difference in the general form.
    for (Index r = 1; r < m; ++r) {
        if (grid.TextMatrix(r, 0) == "Efficiency") {
            EXPECT_EQ(v.GridRow(r), (std::vector<std::string>{"Efficiency", "62.5", "25", "37.5"}));
        }
    }
}

TEST(PlayerVsPlayerView, FractionalBalanceWithThreeDecimals)
{
    Duel duel;
    Views v(duel.b.c);
    v.selection.CurrentView = shared::TableView::PlayerVsPlayer;
    views::DisplayData(v.context, true, true);
    v.controls.PlayerList[1].ListIndex = 1;
    // Values written straight into the tables: 45.5 against 50, and a third.
    v.results.FragTot(duel.a, TypeId::Efficiency) = 45.5f;
    v.results.FragTot(duel.bb, TypeId::Efficiency) = 50.0f;
    v.results.FragTot(duel.a, TypeId::RelFrags) = 1.0f / 3.0f;
    v.results.FragTot(duel.bb, TypeId::RelFrags) = 0.0f;
    // Redrawing without recalculating shows the written values: 45.5 - 50 = -4.5, and 1/3 - 0 with
    // three decimals.
    views::DisplayPlayerVSPlayer(v.context);
    for (Index r = 1; r < v.display.DisplayColumnCount; ++r) {
        if (v.grid().TextMatrix(r, 0) == "Efficiency") {
            EXPECT_EQ(v.grid().TextMatrix(r, 2), "-4.5");
        }
        if (v.grid().TextMatrix(r, 0) == "Rel. Frags") {
            EXPECT_EQ(v.grid().TextMatrix(r, 2), "0.333");
        }
    }
}

TEST(PlayerListClick, SinglePlayerViewTakesTheItemData)
{
    Duel duel;
    Views v(duel.b.c);
    views::DisplayData(v.context, true, false);
    v.selection.CurrentView = shared::TableView::SinglePlayer;
    bool drawn = false;
    // The hook replaces the real drawing and records that the click asked for it.
    v.context.Hooks.DisplaySinglePlayer = [&](views::ViewContext&) { drawn = true; };
    // The entry at list position 0 carries position 1 of the display list.
    v.controls.PlayerList[0].Clear();
    v.controls.PlayerList[0].AddItem("B", 1);
    v.controls.PlayerList[0].ListIndex = 0;
    views::PlayerList_Click(v.context, 0);
    // SelectedPlayer takes the item data 1, not the list position 0, and the row comes from
    // DisplayList at that position.
    EXPECT_EQ(v.display.SelectedPlayer, 1);
    EXPECT_EQ(v.display.SelectedPlayerRow, v.display.DisplayList[1]);
    EXPECT_TRUE(drawn);
}

} // namespace
