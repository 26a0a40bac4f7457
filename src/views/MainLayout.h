#pragma once
// Where the main window's controls go, as a function of the window's size, the tree mode, the
// table view and the two splitters. All lengths are twips, measured in the window's container
// (the area below the menu bar). The window places its widgets by the result.

#include "shared/Types.h"

namespace views {

// The smallest window, and the least the table area and the splitters keep.
inline constexpr double MinWindowWidth = 6000;
inline constexpr double MinWindowHeight = 3500;

struct ControlPlace
{
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Visible = false;
    friend bool operator==(const ControlPlace&, const ControlPlace&) = default;
};

struct LayoutInput
{
    double Width = MinWindowWidth;   // the window's outer width
    double Height = MinWindowHeight; // the window's outer height
    bool Minimised = false;
    bool TreeMode = true;
    shared::TableView View = shared::TableView::Ranking;
    bool ChooseMapForMapShown = false; // "Scores by Maps" in chooser mode
    double TreeWidth = 2000;
    double SplitterY = 4000;
    double PatchChooserHeight = 315;
    // The Single Player view's grid is as high as its rows when they need less than two thirds.
    int GridRows = 0;
    double GridRowHeight = 240;
};

struct MainLayout
{
    bool Changed = false; // false: the window is minimised and nothing moves
    double Width = 0;     // the window's size after the minimum
    double Height = 0;
    double GridLeft = 0;
    double SplitterY = 0; // after the corrections a layout makes
    ControlPlace Players;
    ControlPlace PlayerList0;
    ControlPlace PlayerList1;
    ControlPlace Fav2;
    ControlPlace flxOpponents;
    ControlPlace ClanTreeView; // placed for the clan views; the view decides whether it shows
    ControlPlace ChoosePatch;
    ControlPlace TreeView1;
    ControlPlace WeaponsList;
    ControlPlace imgSplitter;         // the handle between the tree and the weapon list
    ControlPlace imgSplitterTreeView; // the handle right of the left column
    ControlPlace ChooseDate;
    ControlPlace ChooseMap;
    ControlPlace ChooseWeapon;
    ControlPlace ChooseMapForMap;
    ControlPlace ProgressBar;
};

// The whole layout (the window's Resize).
MainLayout Form_Resize(const LayoutInput& input);

// The left column's width after a drag: kept between 1000 and W - 3000.
double ClampTreeWidth(double x, double windowWidth);
// The border between the tree and the weapon list after a drag: kept between 1000 and H - 1000.
double ClampSplitterY(double y, double windowHeight);
// Where the splitters' bars may be dragged: 1000 .. W - 3000 across, 1500 .. H - 1500 down.
double SplitterBarLeft(double x, double windowWidth);
double SplitterBarTop(double y, double windowHeight);

// Moving only the border between the tree and the weapon list (no full layout): the tree ends
// and the weapon list begins at the clamped y.
struct SplitterPlaces
{
    double SplitterY = 0;
    ControlPlace TreeView1;
    ControlPlace WeaponsList;
    ControlPlace imgSplitter;
};
SplitterPlaces SizeControls(double y, const MainLayout& current);

} // namespace views
