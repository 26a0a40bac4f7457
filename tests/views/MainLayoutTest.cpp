/*
 * Tests that Form_Resize turns a window size, view and mode into control places, and that the
 * splitter helpers clamp dragged borders. Expected places are written as left, top, width and
 * height, traced from concrete window sizes, so a change to any margin or gap constant shows up as
 * a mismatch here.
 */
#include "views/MainLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shared::TableView;
using views::ControlPlace;
using views::LayoutInput;

// Every expected place built here is visible; a case written as {} expects the default
// ControlPlace instead.
ControlPlace P(double left, double top, double width, double height) { return {left, top, width, height, true}; }

TEST(MainLayoutTest, EachViewPlacesItsControlsInBothModes)
{
    struct Case
    {
        const char* what;
        LayoutInput in;
        ControlPlace players;
        ControlPlace upper; // PlayerList(0), or the clan tree
        ControlPlace lower; // PlayerList(1) or Fav(2)
        ControlPlace below; // flxOpponents
    };
    // Sets only the fields the cases vary; GridRows defaults to 0 for views that show no rows.
    const auto in = [](double w, double h, bool tree, TableView view, int rows = 0) {
        LayoutInput input;
        input.Width = w;
        input.Height = h;
        input.TreeMode = tree;
        input.View = view;
        input.GridRows = rows;
        return input;
    };
    // Ranking in chooser mode shows the sizes: width 12000 - 160 = 11840, top 500, height 9000 -
    // 1500 = 7500. The 3000 x 2000 case still gets width 5840, so a window below the minimum does
    // not shrink the grid further.
    const std::vector<Case> cases = {
        {"ranking in tree mode", in(12000, 9000, true, TableView::Ranking), P(2000, 20, 9860, 7980), {}, {}, {}},
        {"ranking in chooser mode", in(12000, 9000, false, TableView::Ranking), P(20, 500, 11840, 7500), {}, {}, {}},
        {"below the minimum", in(3000, 2000, false, TableView::Regular), P(20, 500, 5840, 2000), {}, {}, {}},
        {"player vs player",
         in(12000, 9000, false, TableView::PlayerVsPlayer),
         P(20, 500, 9980, 7500),
         P(10060, 500, 1820, 3720),
         P(10060, 4280, 1820, 3720),
         {}},
        {"single player, few rows", in(12000, 9000, true, TableView::SinglePlayer, 3), P(2000, 20, 8000, 960),
         P(10060, 20, 1820, 3960), P(10060, 4040, 1820, 3960), P(2000, 1040, 8000, 6960)},
        {"single player, many rows, wide", in(20000, 9000, true, TableView::SinglePlayer, 100),
         P(2000, 20, 11000, 5320), P(13060, 20, 6820, 3960), P(13060, 4040, 6820, 3960), P(2000, 5400, 11000, 2600)},
        {"clan scores",
         in(12000, 9000, false, TableView::ClanTeamScores),
         P(40, 500, 9240, 7500),
         P(9340, 500, 2500, 7500),
         {},
         {}},
    };
    // Which control counts as upper or lower depends on the view, so one case table covers all
    // views.
    for (const Case& t : cases) {
        const views::MainLayout l = views::Form_Resize(t.in);
        EXPECT_EQ(l.Players, t.players) << t.what;
        const bool clans = t.in.View == TableView::ClanTeamScores;
        EXPECT_EQ(clans ? l.ClanTreeView : l.PlayerList0, t.upper) << t.what;
        EXPECT_EQ(t.in.View == TableView::SinglePlayer ? l.Fav2 : l.PlayerList1, t.lower) << t.what;
        EXPECT_EQ(l.flxOpponents, t.below) << t.what;
        EXPECT_EQ(l.TreeView1.Visible, t.in.TreeMode) << t.what;
        EXPECT_EQ(l.ChooseDate.Visible, !t.in.TreeMode) << t.what;
        EXPECT_EQ(l.imgSplitterTreeView.Visible, t.in.TreeMode) << t.what;
    }
}

// Tree width 2500 gives controls 2440 wide. TreeView1 starts at 20 + 300 + 60 = 380 and ends at
// the border 5000. WeaponsList starts at 5060 and ends at 7980.
TEST(MainLayoutTest, TheTreeColumnAndTheChooserRow)
{
    LayoutInput in;
    in.Width = 12260;
    in.Height = 9000;
    in.TreeWidth = 2500;
    in.SplitterY = 5000;
    in.PatchChooserHeight = 300;
    views::MainLayout l = views::Form_Resize(in);
    EXPECT_EQ(l.ChoosePatch, P(20, 20, 2440, 300));
    EXPECT_EQ(l.TreeView1, P(20, 380, 2440, 4620));
    EXPECT_EQ(l.WeaponsList, P(20, 5060, 2440, 2920));
    EXPECT_EQ(l.imgSplitter, P(20, 4980, 2440, 80));
    EXPECT_EQ(l.imgSplitterTreeView, P(2440, 20, 80, 7980));

    // A border too low for the window comes up to H - 1500.
    in.SplitterY = 8000;
    // 8000 is clamped to 9000 - 1500 = 7500.
    EXPECT_EQ(views::Form_Resize(in).SplitterY, 7500);

    // The chooser row: three choosers, or the map-name chooser and the weapon chooser.
    in.TreeMode = false;
    l = views::Form_Resize(in);
    // Choosers are 4000 wide with 60 between them: 20, 4080, 8140.
    EXPECT_EQ(l.ChooseDate, P(20, 0, 4000, 300));
    EXPECT_EQ(l.ChooseMap, P(4080, 0, 4000, 300));
    EXPECT_EQ(l.ChooseWeapon, P(8140, 0, 4000, 300));
    in.ChooseMapForMapShown = true;
    l = views::Form_Resize(in);
    EXPECT_EQ(l.ChooseMapForMap, P(20, 0, 6000, 300));
    EXPECT_EQ(l.ChooseWeapon, P(6080, 0, 6000, 300));
    EXPECT_FALSE(l.ChooseDate.Visible);

    // A minimised window reports no change, so the places are left as they were.
    in.Minimised = true;
    EXPECT_FALSE(views::Form_Resize(in).Changed);
}

// For 12000 x 9000, tree width and bar left stay within 1000..9000. Bar top stays within
// 1500..7500, while SplitterY stays within 1000..8000.
TEST(MainLayoutTest, SplittersAreClampedWhileDraggedAndWhenDropped)
{
    struct Case
    {
        double asked, barLeft, treeWidth, barTop, splitterY;
    };
    // Window 12000 x 9000.
    for (const Case& t : std::vector<Case>{{500, 1000, 1000, 1500, 1000},
                                           {1200, 1200, 1200, 1500, 1200},
                                           {8500, 8500, 8500, 7500, 8000},
                                           {9500, 9000, 9000, 7500, 8000}}) {
        EXPECT_EQ(views::SplitterBarLeft(t.asked, 12000), t.barLeft) << t.asked;
        EXPECT_EQ(views::ClampTreeWidth(t.asked, 12000), t.treeWidth) << t.asked;
        EXPECT_EQ(views::SplitterBarTop(t.asked, 9000), t.barTop) << t.asked;
        EXPECT_EQ(views::ClampSplitterY(t.asked, 9000), t.splitterY) << t.asked;
    }

    LayoutInput in;
    in.Width = 12000;
    in.Height = 9000;
    const views::MainLayout l = views::Form_Resize(in);
    // Moving the border to 6000 ends TreeView1 20 above it and starts WeaponsList 20 below. The
    // splitter image starts 60 above it.
    const views::SplitterPlaces moved = views::SizeControls(6000, l);
    EXPECT_EQ(moved.SplitterY, 6000);
    EXPECT_EQ(moved.TreeView1.Top + moved.TreeView1.Height, 5980);
    EXPECT_EQ(moved.WeaponsList.Top, 6020);
    EXPECT_EQ(moved.WeaponsList.Top + moved.WeaponsList.Height, 8000);
    EXPECT_EQ(moved.imgSplitter.Top, 5940);
}

} // namespace
