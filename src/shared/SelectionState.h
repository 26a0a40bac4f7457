#pragma once
// Which games, maps, patch, weapon and view the person has chosen. The main window owns one and
// keeps it current from its tree, choosers and menus; the statistics, the table views, the graphs
// and the exports read it to decide what to replay and show.

#include "shared/Types.h"

#include <string>
#include <vector>

namespace shared {

struct SelectionState
{
    TableView CurrentView = TableView::Regular;
    DataSelectionMode SelectionMode = DataSelectionMode::TreeOrChoosers;

    Id SelectedGameID = -1;                              // -1 = all games
    Id SelectedMapID = -1;                               // -1 = all maps of the chosen game or games
    Index SelectedMapIndex = -1;                         // map index of the chosen single map, -1 = none
    std::string SelectedPatch = std::string(AllPatches); // "All Patches" = no filter
    Id WeaponFilter = 0;                                 // 0 = all weapons, else the one WeaponID that counts

    // The x of "Last x Maps" and "Last x Kills"; -1 while not in use.
    Index LastXMaps = -1;
    Index LastXKills = -1;

    // Clans are listed (and counted) as rows after the players.
    bool ClansAsPlayers = false;

    // Maps are chosen in the games-and-maps tree (true) or with the game, map and map-name
    // choosers (false).
    bool TreeMode = true;
    // "Scores by Maps": the map-name entry last chosen in the tree (name + " [" + count + "]"),
    // and the text the map-name chooser shows when the tree is hidden.
    std::string MapNameForMapMode;
    std::string ChooseMapForMapText;

    // Ctrl was held at the last click into the tree: the maps marked in the tree are counted
    // instead of the single selection. MarkedMapIDs holds their MapIDs in the tree's node order.
    bool TreeCtrlSelect = false;
    std::vector<Id> MarkedMapIDs;

    // Key of the tree node to select again when the tree is rebuilt.
    std::string TreeSelKey;
    // An import added data: the next build of the tree selects the last game.
    bool NewGameImported = false;
};

} // namespace shared
