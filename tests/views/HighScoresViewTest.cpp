/*
 * Tests DisplayHighScores, which rebuilds the grid from results.HighScores as a header row and,
 * for each holder, a name row, one row per category and score, and a blank separator. A case table
 * checks the layout, including clearing a larger earlier grid. Other tests check column widths
 * from the longest texts, cell alignments, that the player lists are hidden, that a DisplayCount
 * of 0 hides only the grid, and that DisplayData draws the view through its hook.
 */
#include "ViewsFixture.h"

#include "views/HighScoresView.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;
using Row = std::vector<std::string>;

// One layout case: the high score entries fed in and every grid row expected back, header
// included.
struct HighScoresCase
{
    const char* name;
    std::vector<stats::HighScoreEntry> entries; // rows 1 .. n
    std::vector<Row> grid;
};

TEST(HighScoresView, BlocksPerHolderWithSeparators)
{
    // With no entries the grid still has a header and one blank row; an entry without a name gets
    // no block, and each holder's block ends in a blank row.
    const std::vector<HighScoresCase> cases = {
        {"no entries", {}, {{"Name", "Dicipline", "Scores"}, {"", "", ""}}},
        {"one holder, three entries",
         {{"Alice", "2", "Kill", ""}, {"Alice", "6", "Rel. Frags", ""}, {"Alice", "12", "FPH", ""}},
         {{"Name", "Dicipline", "Scores"},
          {"Alice", "", ""},
          {"", "Kill", "2"},
          {"", "Rel. Frags", "6"},
          {"", "FPH", "12"},
          {"", "", ""}}},
        {"two holders and an entry without a name",
         {{"", "9", "Time", ""}, {"Alice", "2", "Kill", ""}, {"Bob", "1", "Suicide", ""}},
         {{"Name", "Dicipline", "Scores"},
          {"Alice", "", ""},
          {"", "Kill", "2"},
          {"", "", ""},
          {"Bob", "", ""},
          {"", "Suicide", "1"},
          {"", "", ""}}},
    };
    for (const HighScoresCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceCollection ref;
        Views v(ref.b.c);
        // A DisplayCount above 0 lets the grid be shown.
        v.display.DisplayCount = 1;
        // Slot 0 is left empty, so the case's entries take indexes 1 .. n as HighScoreCount
        // expects.
        v.results.HighScores.resize(1);
        v.results.HighScores.insert(v.results.HighScores.end(), c.entries.begin(), c.entries.end());
        v.results.HighScoreCount = static_cast<Index>(c.entries.size());
        // A wider grid from an earlier view: every old row and text goes.
        v.grid().SetCols(12);
        v.grid().SetRows(40);
        v.grid().SetTextMatrix(20, 1, "old");
        // Column 2's width is set here so the test can check it survives the rebuild.
        v.grid().SetColWidth(2, 777);

        views::DisplayHighScores(v.context, store::KVOptions{});

        std::vector<Row> shown;
        for (Index r = 0; r < v.grid().Rows(); ++r)
            shown.push_back(v.GridRow(r));
        EXPECT_EQ(shown, c.grid);
        EXPECT_TRUE(v.grid().Visible);
        EXPECT_EQ(v.grid().FixedRows, 1);
        EXPECT_EQ(v.grid().FixedCols, 0);
        EXPECT_EQ(v.grid().ColWidth(2), 777) << "the value column keeps its width";
    }
}

TEST(HighScoresView, WidthsAlignmentsAndHiddenLists)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    v.display.DisplayCount = 1;
    v.results.HighScores = {{}, {"Alice", "2", "Kill", ""}, {"Bob", "1", "Rel. Frags", ""}};
    v.results.HighScoreCount = 2;
    store::KVOptions options;
    // Columns 0 and 1 come to ColWidth per character of their longest text plus 200: "Alice" gives
    // 5 * 100 + 200 = 700, "Rel. Frags" gives 10 * 100 + 200 = 1200.
    options.ColWidth = 100;

    views::DisplayHighScores(v.context, options);

    EXPECT_EQ(v.grid().Width, 850);
    EXPECT_EQ(v.grid().ColWidth(0), 5 * 100 + 200) << "widest name \"Alice\"";
    EXPECT_EQ(v.grid().ColWidth(1), 10 * 100 + 200) << "widest category \"Rel. Frags\"";
    // Name and category cells are top-left aligned; scores are right-centred.
    EXPECT_EQ(v.grid().EffectiveAlignment(1, 0), views::Alignment::LeftTop);
    EXPECT_EQ(v.grid().EffectiveAlignment(2, 1), views::Alignment::LeftTop);
    EXPECT_EQ(v.grid().EffectiveAlignment(2, 2), views::Alignment::RightCenter);
    // While the high scores grid is shown, both player lists are hidden.
    EXPECT_FALSE(v.controls.PlayerList[0].Visible);
    EXPECT_FALSE(v.controls.PlayerList[1].Visible);
}

TEST(HighScoresView, NothingListedHidesTheGridOnly)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    v.results.HighScores = {{}, {"Alice", "2", "Kill", ""}};
    v.results.HighScoreCount = 1;
    v.grid().SetCols(2);
    v.grid().SetRows(2);
    v.grid().SetTextMatrix(1, 1, "kept");

    // With nothing to display, the grid is only hidden: its old cell stays and the player list
    // stays visible.
    v.display.DisplayCount = 0;
    views::DisplayHighScores(v.context, store::KVOptions{});

    EXPECT_FALSE(v.grid().Visible);
    EXPECT_EQ(v.grid().TextMatrix(1, 1), "kept");
    EXPECT_TRUE(v.controls.PlayerList[0].Visible);
}

TEST(HighScoresView, DrawnByTheHubAfterTheHighScoreCalculation)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    ref.SelectTheMap(v.selection);
    v.selection.CurrentView = shared::TableView::HighScores;
    const store::KVOptions options;
    // DisplayData reaches this view only through Hooks.DisplayHighScores, so the test installs the
    // hook with default options.
    v.context.Hooks.DisplayHighScores = [&](views::ViewContext& c) { views::DisplayHighScores(c, options); };

    views::DisplayData(v.context, true, true);

    ASSERT_GE(v.grid().Rows(), 3);
    EXPECT_EQ(v.GridRow(0), (Row{"Name", "Dicipline", "Scores"}));
    // Alice's block, wherever the table puts it, holds her two kills.
    Index alice = 1;
    while (alice < v.grid().Rows() && v.grid().TextMatrix(alice, 0) != "Alice")
        ++alice;
    ASSERT_LT(alice, v.grid().Rows());
    bool killShown = false;
    // Alice's block is the rows after her name row whose first cell is empty, up to the next
    // holder's name.
    for (Index r = alice + 1; r < v.grid().Rows() && v.grid().TextMatrix(r, 0).empty(); ++r)
        killShown = killShown || v.GridRow(r) == Row{"", "Kill", "2"};
    // The grid always ends in a blank separator row.
    EXPECT_EQ(v.GridRow(v.grid().Rows() - 1), (Row{"", "", ""}));
    EXPECT_TRUE(killShown) << "Alice leads Kill with 2";
}

} // namespace
