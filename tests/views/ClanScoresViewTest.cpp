/*
 * Checks DisplayClanScores, which fills the clan tree with each clan and its members, and the grid
 * with one column per clan and one row per display column. The fixture draws the reference map
 * once so the players' totals exist. It then sets the clan result tables by hand, so the expected
 * texts follow from those numbers.
 */
#include "ViewsFixture.h"

#include "shared/NumberFormat.h"
#include "views/ClanScoresView.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;
using Row = std::vector<std::string>;

// The reference map drawn once (which fills the result tables), then two teams: Alice blue,
// Bob and Carl red.
struct TeamViews
{
    ReferenceCollection ref;
    Views v{ref.b.c};
    TeamViews()
    {
        ref.SelectTheMap(v.selection);
        views::DisplayData(v.context, true, true);
        v.results.ClanScoreTop = 1;
        v.results.ClanScoreNames = {"Blue", "Red"};
        v.results.ClanScoreMembers = {{ref.alice}, {ref.bob, ref.carl}};
        v.results.ClanScoreMemberCount = {1, 2};
        // There is one column per score type from 0 to LastTypeOfScoreID, so a TypeId indexes a
        // clan's row directly.
        const auto columns = static_cast<std::size_t>(ref.b.c.LastTypeOfScoreID) + 1;
        v.results.ClanScores.assign(2, std::vector<std::int32_t>(columns, 0));
        v.results.ClanScores[0][TypeId::Kill] = 2;
        v.results.ClanScores[1][TypeId::Suicide] = 1;
    }
};

TEST(ClanScoresView, TreeAndGridPerGroup)
{
    TeamViews t;
    Views& v = t.v;
    v.display.DisplayColumns = {0, TypeId::Kill, TypeId::Suicide};
    v.display.DisplayColumnCount = 3;
    store::KVOptions options;
    options.ColWidth = 900;

    views::DisplayClanScores(v.context, options);

    // Keys are cN for each clan and plN-M for each member, in member order. A clan's label carries
    // its member count, and a player's label carries his Total score.
    const std::vector<views::TreeNode> nodes = {
        {"c0", "Blue [1]", ""},
        {"pl0-0", "Alice [" + shared::PlainNumberText(v.results.FragTot.Get(t.ref.alice, TypeId::Total)) + "]", "c0"},
        {"c1", "Red [2]", ""},
        {"pl1-0", "Bob [" + shared::PlainNumberText(v.results.FragTot.Get(t.ref.bob, TypeId::Total)) + "]", "c1"},
        {"pl1-1", "Carl [" + shared::PlainNumberText(v.results.FragTot.Get(t.ref.carl, TypeId::Total)) + "]", "c1"},
    };
    EXPECT_EQ(v.controls.ClanTreeView.Nodes, nodes);
    EXPECT_EQ(v.controls.ClanTreeView.ToolTipText, "Clans and Players");
    EXPECT_TRUE(v.controls.ClanTreeView.Visible);

    // The grid has a header row with the clan names, then one row for each display column after
    // column 0, then a closing empty row.
    ASSERT_EQ(v.grid().Rows(), 4);
    EXPECT_EQ(v.GridRow(0), (Row{"", "Blue", "Red"}));
    EXPECT_EQ(v.GridRow(1), (Row{"Kill", "2", "0"}));
    EXPECT_EQ(v.GridRow(2), (Row{"Suicide", "0", "1"}));
    EXPECT_EQ(v.GridRow(3), (Row{"", "", ""}));
    EXPECT_EQ(v.grid().FixedCols, 1);
    EXPECT_EQ(v.grid().ColWidth(2), 900);
    EXPECT_EQ(v.grid().ColAlignment(1), views::Alignment::RightCenter);
    // The column aligns right, but its header cell on row 0 aligns left.
    EXPECT_EQ(v.grid().EffectiveAlignment(0, 1), views::Alignment::LeftCenter);
    EXPECT_TRUE(v.grid().Visible);
}

TEST(ClanScoresView, AllMapsShowOnlyTheHintAndNoGroupHidesTheGrid)
{
    TeamViews t;
    Views& v = t.v;
    v.controls.ClanTreeView.Nodes = {{"c0", "Old [1]", ""}};
    v.selection.SelectedMapID = -1;
    views::DisplayClanScores(v.context, store::KVOptions{});
    // With all maps chosen, the grid holds only the hint.
    EXPECT_EQ(v.grid().Rows(), 1);
    EXPECT_EQ(v.GridRow(0), (Row{views::ClanScoresNeedOneMap}));
    EXPECT_TRUE(v.grid().Visible);

    v.results.ClanScoreTop = -1;
    views::DisplayClanScores(v.context, store::KVOptions{});
    // ClanScoreTop -1 means there is no clan, so the grid hides.
    EXPECT_FALSE(v.grid().Visible);
    EXPECT_EQ(v.controls.ClanTreeView.Nodes.size(), 1u) << "the tree keeps its nodes";
}

} // namespace
