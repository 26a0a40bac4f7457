#pragma once
// What the table views keep between displays, the window controls they draw into, and the
// bundle of state that every view routine takes.
//
// The sort state (SortTypeID, SortByTypeOfScore) and TypeHasData live in the collection's
// category table (store::TypeOfScoreTable): the loader sets the stored sort category there and
// the statistics read it. The views write them through the collection they are given.

#include "shared/SelectionState.h"
#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "stats/CalculationContext.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "store/MapNameList.h"
#include "views/GridModel.h"
#include "views/MapStatTable.h"
#include "views/MenuState.h"
#include "views/SinglePlayerState.h"
#include "views/TreeModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace views {

using shared::Id;
using shared::Index;

// Values of BusyState.
namespace Busy {
constexpr std::int16_t NotStarted = 0; // before the first display; counts as idle
constexpr std::int16_t Idle = 1;
constexpr std::int16_t Displaying = 2; // DisplayData runs
constexpr std::int16_t Loading = 3;    // a database is being loaded
} // namespace Busy

// Colour grade per (category id, row): 0 not graded, 1 the column maximum, 2 at or above the
// column average, 3 below it. Reads 0 outside its bounds.
class CellGradeTable
{
public:
    // Recreates the table all 0 for categories 0 .. lastTypeId and rows 0 .. rowTop.
    void Reset(Index lastTypeId, Index rowTop);
    std::int32_t Get(Index typeId, Index row) const
    {
        return Contains(typeId, row) ? grades_[static_cast<std::size_t>(typeId * rows_ + row)] : 0;
    }
    void Set(Index typeId, Index row, std::int32_t grade)
    {
        if (Contains(typeId, row))
            grades_[static_cast<std::size_t>(typeId * rows_ + row)] = grade;
    }
    bool Contains(Index typeId, Index row) const { return typeId >= 0 && typeId < types_ && row >= 0 && row < rows_; }

private:
    std::vector<std::int32_t> grades_;
    Index types_ = 0;
    Index rows_ = 0;
};

namespace Grade {
constexpr std::int32_t None = 0;
constexpr std::int32_t Maximum = 1;
constexpr std::int32_t AtOrAboveAverage = 2;
constexpr std::int32_t BelowAverage = 3;
} // namespace Grade

struct DisplayState
{
    // The listed rows in display order (row indexes of FragTot), entries 0 .. DisplayCount - 1.
    std::vector<Index> DisplayList;
    Index DisplayCount = 0;
    // The listed category ids in column order at positions 1 .. DisplayColumnCount - 1; position
    // 0 holds nothing, so DisplayColumnCount is the number of listed categories + 1.
    std::vector<Id> DisplayColumns;
    Index DisplayColumnCount = 1;

    // The check mark of "&Ascending" in the menu "&Sort": the highest value comes first while it
    // is set (the start state), the lowest while "&Decending" is checked instead.
    bool SortAscending = true;

    CellGradeTable CellGrade;
    // The totals line of the Ranking view per category id 0 .. LastTypeOfScoreID: the sum over
    // the listed rows, or their average for a category averaged in totals.
    std::vector<float> TableTotals;

    // The WeaponIDs, ascending, with kills, deaths or suicides in the selection, at entries
    // 1 .. ShownWeaponCount (entry 0 stays 0).
    std::vector<Id> ShownWeapons;
    Index ShownWeaponCount = 0;

    std::int16_t BusyState = Busy::NotStarted;
    // Escape while BusyState is Displaying or Loading (see EscapePressed); polled by the replay,
    // cleared by DisplayData after it.
    bool AbortRequested = false;
    // A replay was stopped by Escape: the result tables hold part of the selection. The next
    // drawing recalculates instead of showing them as complete.
    bool ResultsStale = false;

    // Check marks of the menus: "&Sort" > "&By" and the popup's sort items (index = category id
    // - 1; sized by whoever builds the menus), View > Table and the popup's view items 0 .. 6.
    std::vector<bool> MnSortByItem;
    std::vector<bool> mnPopUpSortBy;
    std::array<bool, 7> ViewTable{};
    std::array<bool, 7> mnPopUpTableView{};

    // Single Player view: the chosen entry's position in DisplayList (-1 none), its row, and the
    // row of the opponent chosen in the opponents grid.
    Index SelectedPlayer = -1;
    Index SelectedPlayerRow = 0;
    Index SelectedOpponent = 0;
    SinglePlayerViewState SinglePlayer;

    // The category, sort and view menus, and the map statistics with the map-name list they
    // walk (the list as UpDateChooseMapForMap last built it; the tree or chooser shows it).
    MenuState Menus;
    MapStatTable MapStats;
    std::vector<store::MapNameEntry> MapNameList;

    // A display asked for while one runs (through the window events the running one lets run)
    // is kept here and run when the running one ends.
    bool PendingDisplay = false;
    bool PendingRecalculate = false;
    bool PendingRedraw = false;
    int PendingView = -1; // a view switch asked for meanwhile, -1 none

    // The listed rows and categories as views for the statistics routines that take spans.
    std::span<const Index> ListedRows() const
    {
        return {DisplayList.data(), static_cast<std::size_t>(std::max<Index>(DisplayCount, 0))};
    }
    std::span<const Id> ListedColumns() const
    {
        if (DisplayColumnCount <= 1 || DisplayColumns.size() < 2)
            return {};
        return {DisplayColumns.data() + 1, static_cast<std::size_t>(DisplayColumnCount - 1)};
    }
    // Row of list position k / category of column position p; 0 outside the lists.
    Index ListedRow(Index k) const
    {
        return k >= 0 && k < DisplayCount && k < static_cast<Index>(DisplayList.size())
                   ? DisplayList[static_cast<std::size_t>(k)]
                   : 0;
    }
    Id ColumnType(Index p) const
    {
        return p >= 0 && p < static_cast<Index>(DisplayColumns.size()) ? DisplayColumns[static_cast<std::size_t>(p)]
                                                                       : 0;
    }
};

// The controls of the main window that the views fill; the window draws them.
struct MainControls
{
    GridModel Players;                      // the main grid
    GridModel flxOpponents;                 // the Single Player view's opponents grid
    std::array<ListBoxModel, 2> PlayerList; // the two player lists (Player vs Player, Single Player)
    std::array<ListBoxModel, 3> Fav;        // the Single Player view's lists
    TreeModel ClanTreeView;                 // the clan and team groups with their members
    // The games-and-maps tree and the choosers beside it (GamesTree.h, Choosers.h).
    TreeModel TreeView1;
    ListBoxModel ChooseDate;      // "All Games" (-1), then the games (GameID)
    ListBoxModel ChooseMap;       // "All Maps" (-1), then the chosen game's maps (map index)
    ListBoxModel ChooseWeapon;    // "All Weapons", then the weapons with data (ShownWeapons order)
    ListBoxModel WeaponsList;     // the same, as the list of tree mode
    ListBoxModel ChoosePatch;     // "All Patches", then PatchNames
    ListBoxModel ChooseMapForMap; // the map-name entries of "Scores by Maps", sorted case-blind
    // The distinct patch names of the loaded maps (case-blind), each spelt as on its first map, in
    // map order. The first is the patch name of an export of all games.
    std::vector<std::string> PatchNames;
    // The window font's text width; ApproximateTextWidth without a window.
    TextWidthFunction TextWidth = ApproximateTextWidth;

    double MeasureText(std::string_view text) const { return TextWidth ? TextWidth(text) : ApproximateTextWidth(text); }
};

struct ViewContext;

// The Single Player view (SinglePlayerView.h): the hooks start with these.
void UpDateSinglePlayerList(ViewContext& context);
void DisplaySinglePlayer(ViewContext& context);
// The popup's sort command (CategoryMenus.h).
void mnPopUpSortBy_Click(ViewContext& context, int index);

// Steps that other parts of the program provide: the views of the other tables and the main
// window's own menus and layout. An empty hook is skipped.
struct DisplayHooks
{
    // The main window.
    std::function<void(ViewContext&)> UpdateChooseWeapon;
    std::function<void(ViewContext&, bool enable)> DisableEnableForm;
    std::function<void(ViewContext&)> FormResize;
    std::function<void(ViewContext&)> MnControl;
    // The user formulas with the main window's evaluator; without it the statistics use their own.
    std::function<void(stats::CalculationContext&)> CalculateAllFormulars;

    // The popup's sort command (index = category id - 1); a header click on the main grid sorts
    // the Ranking and Map Statistics tables through it.
    std::function<void(ViewContext&, int index)> mnPopUpSortBy_Click = &views::mnPopUpSortBy_Click;
    // The main window's input box: the typed text, nullopt when it was cancelled.
    std::function<std::optional<std::string>(ViewContext&, const std::string& prompt)> InputBox;
    // The tree or the map-name chooser takes DisplayState::MapNameList (tree mode: one node per
    // entry, the first selected; chooser mode: the entries, the first selected).
    std::function<void(ViewContext&)> UpDateChooseMapForMap;
    // Rebuilds the games-and-maps tree of the selected patch (mode "Normal"); the caller then
    // recalculates and redraws.
    std::function<void(ViewContext&, const std::string& mode)> UpdateTreeView;
    // Single Player view.
    std::function<void(ViewContext&)> UpDateSinglePlayerList = &views::UpDateSinglePlayerList;
    std::function<void(ViewContext&)> DisplaySinglePlayer = &views::DisplaySinglePlayer;
    // HighScores view.
    std::function<void(ViewContext&)> DisplayHighScores;
    // Clan / Team Scores and CTF Team Scores views.
    std::function<void(ViewContext&)> DisplayClanScores;
};

// Everything a view routine reads and writes. The statistics results are the last replay of
// whoever ran one; the views read the collection's tables and write its clan rows' names and
// flags (clans listed as players) and its sort state.
struct ViewContext
{
    store::Collection& Collection;
    shared::SelectionState& Selection;
    stats::StatisticsResults& Results;
    DisplayState& Display;
    MainControls& Controls;
    shared::UserInterface& Ui;
    DisplayHooks Hooks{};
};

} // namespace views
