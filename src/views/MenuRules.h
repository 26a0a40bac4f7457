#pragma once
// Which entries of the main window's menus are available for the data loaded and the view shown.
// The window draws its menus from the MenuState these rules write.

#include "shared/Types.h"
#include "views/DisplayState.h"

namespace views {

// What the rules look at.
struct MenuFacts
{
    Index GameCount = 0;
    Index MapCount = 0;
    Index ClanCount = 0;
    Index SelectedMapIndex = -1; // -1 = no single map
    shared::TableView CurrentView = shared::TableView::Regular;
    bool TeamsPresent = false;  // a listed row has a team in the last calculation
    bool CollectionOpen = true; // false: the start could neither open nor make a collection
};

// The four rules in order, a later one overriding an earlier for the entries it names:
// 1. with a game and a map the entries that need data are enabled, else disabled; "&Export Data"
//    always enabled;
// 2. with maps, "CTF Team Scores" (menu and popup) only for a single map whose table has teams;
// 3. "Clan / Team Scores" (menu and popup) and "Clans as Players" only with clans outside Map
//    Statistics; otherwise they are also unchecked and clans are no longer listed as players;
// 4. while a mode of its own maps is checked ("Scores by Maps", "Last x Maps", "Last x Kills" or
//    "Map Statistics", with maps), "&Delete" and "&Rename" are disabled;
// 5. without an open collection only what works without one stays enabled (New, Open, the
//    recent collections, Quit, To SysTray, Tree View and Help but "Database Info"): every entry
//    that reads or changes a collection is disabled, "&Export Data" and "Add a &Log" too.
void ApplyMenuRules(const MenuFacts& facts, DisplayState& display, bool& clansAsPlayers);

// The rules for the collection, selection and table of the context.
void MnControl(ViewContext& context);

// Whether the game and map choosers (and Edit > "&Delete" and "&Rename", rule 4) act on what the
// table counts: not while a mode of its own maps is checked, which greys them as it greys the tree.
bool GameAndMapChoosersEnabled(const MenuState& menus);

// Whether view entry v of View > Table (marks: DisplayState::ViewTable) or of the popup
// (DisplayState::mnPopUpTableView) shows its check mark: the view shown, except in the map
// statistics mode, whose own entry carries the menu's one mark while the display keeps the view
// to go back to.
bool ViewEntryMarked(const DisplayState& display, const std::array<bool, 7>& marks, std::size_t v);

} // namespace views
