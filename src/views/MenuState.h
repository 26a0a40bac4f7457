#pragma once
// The state of the main window's menus that choose what the table shows: the three category
// menus ("&Sort" > "&By", the popup's "Sort by" and "Display Categories"), the map selection
// items, the view items and the map statistics mode, the popup's "Assign Player to", and what the
// menus switch on the tree and the choosers. The window draws its menus from here.
//
// The sort check marks are DisplayState::MnSortByItem and mnPopUpSortBy, the view check marks
// DisplayState::ViewTable and mnPopUpTableView, "&Ascending" DisplayState::SortAscending
// ("&Decending" is its opposite), "Clans as Players" SelectionState::ClansAsPlayers.

#include <array>
#include <string>
#include <vector>

namespace views {

// Indexes of the map selection items of View > Table.
namespace LastXMapsItem {
constexpr int ScoresByMaps = 0;
constexpr int LastXMaps = 1;
constexpr int LastXKills = 2;
} // namespace LastXMapsItem

struct MenuState
{
    // The category menus: item k stands for category id k + 1, captions shared by all three.
    std::vector<std::string> CategoryCaptions;
    std::vector<bool> mnPopUpDispCate;        // check marks: the category is shown
    std::vector<bool> mnPopUpDispCateEnabled; // the category has data
    std::vector<bool> mnPopUpSortByVisible;   // the popup lists only shown categories with data
    // -1 in the old sense: the category menus have been built.
    bool MenusReady = false;

    // View > Table: "Scores by Maps", "Last x Maps", "Last x Kills".
    std::array<bool, 3> MnLastXMaps{};
    std::array<bool, 3> MnLastXMapsEnabled{true, true, true};
    // View > Table items 0 .. 6 and the popup's view items.
    std::array<bool, 7> ViewTableEnabled{true, true, true, true, true, true, true};
    std::array<bool, 7> mnPopUpTableViewEnabled{true, true, true, true, true, true, true};
    // View > Table > "Map Statistics" is checked: the map statistics mode is on.
    bool MnAllMapStats = false;

    // The popup's "Assign Player to" submenu.
    std::string mnAPlayerCaption = "Assign Player to";
    bool mnAPlayerEnabled = false;

    // The entries that need a game and a map (set by the menu rules, MenuRules.h); "&Export
    // Data" is enabled in every state. "&Save Database" and "Save Database &As ..." share one
    // flag.
    bool MnSortEnabled = true;
    bool MnDelEnabled = true;
    bool MnSaveEnabled = true;
    bool MnTableEnabled = true;
    bool MnRenEnabled = true;
    bool MnInfoEnabled = true;
    bool MnGraphEnabled = true;
    bool MnEditEnabled = true;
    bool MnExportEnabled = true;
    bool mnClansAsPlayersEnabled = true;
    // The entries that need an open collection and no data (rule 5 of the menu rules).
    bool mnAddAnyLogEnabled = true;
    bool mnCompressDBEnabled = true;
    bool MnOptionsEnabled = true;
    bool mnDisplayConfigEnabled = true;

    // What the selection modes switch in the window.
    bool TreeView1Enabled = true;
    bool ChooseDateVisible = true;
    bool ChooseMapVisible = true;
    bool ChooseMapForMapVisible = false;
    // The tree popup's "Sort Games Alpha" check mark.
    bool mnSortGamesAlpha = false;
};

} // namespace views
