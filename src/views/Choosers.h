#pragma once
// The choosers of the main window without their widgets: the game, map and weapon choosers of
// chooser mode, the weapon list and the patch chooser of tree mode, and the map-name chooser of
// "Scores by Maps". Each is a ListBoxModel in MainControls. The fill routines select an entry the
// way a person would, so its click routine runs as part of the fill: filling the game chooser
// chooses "All Games", which fills the map chooser, which chooses "All Maps" and recalculates.

#include "store/GameMapEditing.h"
#include "views/DisplayState.h"

#include <string>
#include <string_view>
#include <vector>

namespace views {

inline constexpr std::string_view AllGamesEntry = "All Games";
inline constexpr std::string_view AllMapsEntry = "All Maps";
inline constexpr std::string_view AllWeaponsEntry = "All Weapons";

// Whether the window shows the game and map choosers (chooser mode outside the map selection
// modes that hide them) and the tree (tree mode).
bool ChooseDateShown(const ViewContext& context);
bool TreeShown(const ViewContext& context);

// Fills the game chooser and chooses "All Games" (chooser mode), or rebuilds the tree with
// "Update" (tree mode). An empty collection switches off the menus that need data.
void UpdateChooseDate(ViewContext& context);
void ChooseDate_Click(ViewContext& context);
// The maps of the chosen game (all maps for "All Games"), then "All Maps" is chosen.
void UpdateChooseMap(ViewContext& context);
// The selection state from both choosers, then the table is recalculated. Without an entry in
// either chooser the selection is all games and nothing is recalculated.
void ChooseMap_Click(ViewContext& context);

// The distinct non-empty patch names of the collection's maps in map order, compared ignoring
// case, each as its first map writes it: what every patch chooser lists after "All Patches".
std::vector<std::string> DistinctPatchNames(const store::Collection& c);

// The distinct patch names, then "All Patches" is chosen.
void UpdateChoosePatch(ViewContext& context);
// A patch was chosen: the tree (or in "Scores by Maps" the map-name list) is rebuilt for it. The
// patch chosen already does nothing.
void ChoosePatch_Click(ViewContext& context);

// The weapons with data of the last calculation into the weapon chooser (chooser mode) or the
// weapon list (tree mode), the filtered weapon selected; "All Weapons" for no filter.
void UpdateChooseWeapon(ViewContext& context);
// The weapon chooser's list opens: refilled, and "All Weapons" chosen when the filtered weapon
// has no entry.
void ChooseWeapon_DropDown(ViewContext& context);
void ChooseWeapon_Click(ViewContext& context);
void WeaponsList_Click(ViewContext& context);

// The map-name list (DisplayState::MapNameList) into the chooser (chooser mode; the first entry
// is chosen, and recalculated in "Scores by Maps") or as the tree's nodes "m1", "m2", ... (tree
// mode; the node of MapNameForMapMode is selected when the list holds that name, else the first,
// and MapNameForMapMode becomes the selected entry's text; nothing is recalculated). The display
// hook UpDateChooseMapForMap.
void ShowMapNameList(ViewContext& context);
void ChooseMapForMap_Click(ViewContext& context);

// The choosers and the tree of a collection just opened, without recalculating: the patch
// chooser at "All Patches", then the tree (tree mode) or the game and map choosers at "All Games"
// and "All Maps"; the selection is all games. The "Sort Games Alpha" mark follows the
// collection's option.
void FillSelectionControls(ViewContext& context);

// All games chosen, nothing recalculated: the tree rebuilt with its root selected, the game and
// map choosers at "All Games" and "All Maps" (the map chooser listing every map), the selection
// all games. The patch stays as chosen.
void ChooseAllGames(ViewContext& context);

// What the Edit menu's "&Delete" and "&Rename" act on: the choosers' entries in chooser mode; in
// tree mode the highlighted node stands in for them (the root as "All Games" and "All Maps", a game
// as that game with "All Maps", a map as that map of its game).
store::EditSelection EditSelectionNow(const ViewContext& context);
// After the Edit menu changed games or maps: the game chooser is filled again (chooser mode) or the
// tree rebuilt with the mode ("Delete", "Rename"), then the menu rules.
void AfterGameMapEdit(ViewContext& context, std::string_view mode);

// The patch name of an export of all games: the first distinct patch name, "" when no map has one.
std::string FirstPatchName(const MainControls& controls);

// The display hooks the tree and the choosers answer: the tree's rebuild, the map-name list and
// the weapons.
void BindSelectionHooks(DisplayHooks& hooks);

} // namespace views
