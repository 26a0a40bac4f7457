/*
 * Works out where every control of the main window goes, in twips, from a LayoutInput. Form_Resize
 * builds the whole layout in one pass: in tree mode first the left column (patch chooser, tree,
 * weapon list and both splitter handles), then the table and its side controls for the chosen
 * view, then the chooser row and the progress bar. The clamp and bar functions bound splitter
 * drags. SizeControls moves only the tree and weapon-list border, and it takes its other values
 * from a MainLayout that Form_Resize has already produced.
 */
#include "views/MainLayout.h"

#include <algorithm>

namespace views {

namespace {

using shared::TableView;

// The window's frame, menu and status bar take this much of the outer height below the table.
constexpr double BottomReserve = 1000;
// Kept right of the table in the Player vs Player and Single Player views for the two stacked
// controls of rightColumn.
constexpr double RightColumnWidth = 2000;
constexpr double ClanTreeWidth = 2500;
constexpr double SplitterThickness = 80;

// Widths or heights that come out negative in a small window become 0. Every placed control is
// marked visible; controls left at their defaults stay hidden.
ControlPlace Place(double left, double top, double width, double height)
{
    return {left, top, std::max(width, 0.0), std::max(height, 0.0), true};
}

} // namespace

// The lower bound is applied last, so it wins when windowWidth is below 4000. For example, W =
// 6000 and x = 5000 gives min(5000, 3000) = 3000.
double ClampTreeWidth(double x, double windowWidth) { return std::max(1000.0, std::min(x, windowWidth - 3000)); }

double ClampSplitterY(double y, double windowHeight) { return std::max(1000.0, std::min(y, windowHeight - 1000)); }

// The lower bound is tested first, so x below 1000 gives 1000 even when W - 3000 is smaller.
double SplitterBarLeft(double x, double windowWidth)
{
    if (x < 1000)
        return 1000;
    if (x > windowWidth - 3000)
        return windowWidth - 3000;
    return x;
}

// Leaves 1500 at each end, a wider margin than the 1000 of ClampSplitterY.
double SplitterBarTop(double y, double windowHeight)
{
    if (y < 1500)
        return 1500;
    if (y > windowHeight - 1500)
        return windowHeight - 1500;
    return y;
}

MainLayout Form_Resize(const LayoutInput& in)
{
    MainLayout out;
    // A minimised window gets the default layout: Changed is false and every control is hidden.
    if (in.Minimised)
        return out;
    out.Changed = true;
    // Sizes below the minimum are raised to it, so all of the arithmetic below works on at least
    // 6000 by 3500.
    const double h = std::max(in.Height, MinWindowHeight);
    const double w = std::max(in.Width, MinWindowWidth);
    out.Width = w;
    out.Height = h;
    out.SplitterY = in.SplitterY;

    double top = 0;
    if (in.TreeMode) {
        // Keeps at least 1500 below the border. With h = 3500 and SplitterY = 4000, the border
        // moves to 2000.
        if (out.SplitterY + 1500 > h)
            out.SplitterY = h - 1500;
        // The table starts at 20 beside the tree column, or at 500 when the chooser row sits above
        // it.
        top = 20;
        out.GridLeft = in.TreeWidth;
        // The column is 60 narrower than GridLeft, which leaves the gap where the vertical handle
        // sits.
        const double columnWidth = out.GridLeft - 60;
        out.ChoosePatch = Place(20, 20, columnWidth, in.PatchChooserHeight);
        const double treeTop = top + in.PatchChooserHeight + 60;
        out.TreeView1 = Place(20, treeTop, columnWidth, out.SplitterY - treeTop);
        // The tree cannot end above its top: the border follows it down.
        if (treeTop > out.SplitterY + 60)
            out.SplitterY = treeTop;
        // The list runs from 60 below the border to 1060 above the bottom. With h = 3500, top = 20
        // and SplitterY = 2000, it is 3500 - 20 - 2000 - 1060 = 420 high.
        out.WeaponsList = Place(20, out.SplitterY + 60, columnWidth, h - top - out.SplitterY - 1060);
        // The 80-high handle overlaps the 60 gap and ends at the list's top, so it starts at
        // SplitterY - 20.
        out.imgSplitter = Place(20, out.WeaponsList.Top - SplitterThickness, columnWidth, SplitterThickness);
        out.imgSplitterTreeView = Place(out.GridLeft - 60, 20, SplitterThickness, h - 1020);
    } else {
        top = 500;
        out.GridLeft = 20;
    }
    // The table's height: 3500 - 20 - 1000 = 2480 in tree mode at the minimum size, and 2000
    // without the tree.
    const double area = h - top - BottomReserve;
    const double areaBottom = top + area;

    // Reads out.Players, so each view must place Players before calling it. The two controls share
    // the area, with a 60 gap between them.
    const auto rightColumn = [&](ControlPlace& upper, ControlPlace& lower) {
        const double left = out.Players.Left + out.Players.Width + 60;
        const double width = w - 120 - left;
        upper = Place(left, top, width, area / 2 - 30);
        lower = Place(left, top + area / 2 + 30, width, area / 2 - 30);
    };
    switch (in.View) {
    case TableView::PlayerVsPlayer:
        out.Players = Place(out.GridLeft, top, w - out.GridLeft - RightColumnWidth, area);
        rightColumn(out.PlayerList0, out.PlayerList1);
        break;
    case TableView::SinglePlayer: {
        // Any width above 10500 is set to 11000.
        double width = w - out.GridLeft - RightColumnWidth;
        if (width > 10500)
            width = 11000;
        // One row more than GridRows, capped at two thirds of the area. For example, 5 rows of 240
        // give 1440.
        const double rows = (in.GridRows + 1) * in.GridRowHeight;
        out.Players = Place(out.GridLeft, top, width, std::min(rows, 2 * area / 3));
        rightColumn(out.PlayerList0, out.Fav2);
        const double below = out.Players.Top + out.Players.Height + 60;
        // The opponents grid fills the area from 60 below the player grid to the area's bottom.
        out.flxOpponents = Place(out.GridLeft, below, out.Players.Width, areaBottom - below);
        break;
    }
    case TableView::ClanTeamScores:
    case TableView::CtfTeamScores:
        out.Players = Place(out.GridLeft + 20, top, w - out.GridLeft - ClanTreeWidth - 60 - 180, area);
        out.ClanTreeView = Place(out.Players.Left + out.Players.Width + 60, top, ClanTreeWidth, area);
        break;
    default: out.Players = Place(out.GridLeft, top, w - out.GridLeft - 140, area); break;
    }

    // The chooser row at the top, shown in chooser mode.
    if (in.ChooseMapForMapShown && !in.TreeMode) {
        // In chooser mode the map-name chooser and the weapon chooser share the width. ChooseDate
        // and ChooseMap keep their defaults and stay hidden.
        const double width = (w - 260) / 2;
        out.ChooseMapForMap = Place(out.GridLeft, 0, width, in.PatchChooserHeight);
        out.ChooseWeapon = Place(out.ChooseMapForMap.Left + width + 60, 0, width, in.PatchChooserHeight);
    } else {
        const double width = (w - 260) / 3;
        out.ChooseDate = Place(20, 0, width, in.PatchChooserHeight);
        out.ChooseMap = Place(20 + width + 60, 0, width, in.PatchChooserHeight);
        out.ChooseWeapon = Place(out.ChooseMap.Left + width + 60, 0, width, in.PatchChooserHeight);
        // In tree mode the three choosers are placed but hidden.
        out.ChooseDate.Visible = out.ChooseMap.Visible = !in.TreeMode;
    }
    out.ChooseWeapon.Visible = !in.TreeMode;
    // The bar sits 910 above the outer bottom and is at least 1 wide.
    out.ProgressBar = Place(0, h - 910, std::max(w - 600, 1.0), 240);
    return out;
}

// Clamps y against the layout's height and copies the current places, changing only their tops and
// heights.
SplitterPlaces SizeControls(double y, const MainLayout& current)
{
    SplitterPlaces out;
    out.SplitterY = ClampSplitterY(y, current.Height);
    out.imgSplitter = current.imgSplitter;
    out.imgSplitter.Top = out.SplitterY - 60;
    out.TreeView1 = current.TreeView1;
    // The tree ends 20 above the border; the list begins 20 below it, and the handle starts 60
    // above it.
    out.TreeView1.Height = std::max(out.SplitterY - current.TreeView1.Top - 20, 0.0);
    out.WeaponsList = current.WeaponsList;
    out.WeaponsList.Top = out.SplitterY + 20;
    out.WeaponsList.Height = std::max(current.Height - out.WeaponsList.Top - BottomReserve, 0.0);
    return out;
}

} // namespace views
