#pragma once
// The games-and-maps tree of the main window without its widget: the nodes it shows (the root
// "AG" "All Games", one node "g" + GameID per game beside the root, one node "m" + MapID per map
// under its game), the marks of the maps that are counted, and what a click, a label edit, a
// delete key, a drop and the tree's popup do to the selection state and the collection. The
// window draws MainControls::TreeView1 and calls these with the node a person acted on.
//
// Node positions are indexes into TreeView1.Nodes, in the order the nodes were added.

#include "views/DisplayState.h"

#include <string>
#include <string_view>

namespace views {

// The images of the tree's nodes.
namespace TreeImage {
inline constexpr std::string_view Normal = "Normal";
inline constexpr std::string_view FolderClosed = "fldClosed";
inline constexpr std::string_view FolderOpen = "fldOpen";
inline constexpr std::string_view Display = "Display"; // the node's maps are counted
inline constexpr std::string_view Ctf = "CTF";
} // namespace TreeImage

inline constexpr std::string_view RootKey = "AG";
inline constexpr std::string_view RootText = "All Games";
inline constexpr std::string_view DropOnlyIntoFoldersMessage = "You may only drop maps into folders!";
inline constexpr std::string_view MoveMapQuestion = "Move Map?";

// The key kinds are told by the letters a key holds: "AG" is the root, a key with a small "g" a
// game, one with a small "m" a map.
bool IsRootKey(std::string_view key);
bool IsGameKey(std::string_view key);
bool IsMapKey(std::string_view key);
// The id after a key's first letter; -1 when there is none.
Id IdOfKey(std::string_view key);

// Orders the game table in place: by name (character codes, case-sensitive) when the collection's
// GameOrderAlpha option is on, else by GameID. Games with equal keys keep their order.
void SortGamesList(store::Collection& collection);

// Rebuilds the tree's nodes for the chosen patch and selects a node: the newest game after an
// import (NewGameImported), the node last clicked for "Rename", the node before the one highlighted
// for "Delete", else the root. The selection state follows the selected node (for "Rename" it stays
// as it was). No node is marked afterwards. Nothing is recalculated.
void BuildTreeNodes(ViewContext& context, std::string_view mode);
// BuildTreeNodes, then the table is recalculated and redrawn.
void UpdateTreeView(ViewContext& context, std::string_view mode);

// A mouse button went down over the tree: Ctrl alone starts (or continues) marking maps.
void TreeView1_MouseDown(ViewContext& context, bool ctrlOnly);
// A click on the selected node: with Ctrl it toggles the node's marks, else it chooses the node
// (the selection state and the marks follow it). Then the table is recalculated.
void TreeView1_NodeClick(ViewContext& context);

// Whether the selected node's label may be edited: not the root, not the map-name list of
// "Scores by Maps".
bool TreeView1_BeforeLabelEdit(const ViewContext& context);
// The label of the selected node was edited to newText: renames its game or map in the collection
// (an empty text changes nothing), then rebuilds with "Rename". A refused name is shown and the
// tree keeps the stored name.
void TreeView1_AfterLabelEdit(ViewContext& context, const std::string& newText);

inline constexpr int KeyDelete = 46;
inline constexpr int KeyBack = 8;
// Delete or Backspace on the selected game or map: asks first, then deletes it with its maps and
// frag tables and rebuilds with "Delete". Any other key does nothing.
void TreeView1_KeyDown(ViewContext& context, int keyCode);

// Whether the node at a position can be dragged: maps only.
bool CanDragNode(const ViewContext& context, int node);
// A map node dropped on another node: only a game takes it ("Move Map?"); the map's game changes
// in the database and in memory, then the tree is rebuilt.
void TreeView1_DragDrop(ViewContext& context, int dragNode, int dropNode);

// The tree's popup: whether "Delete", "Rename" and "Assign Patch" are offered for the selected node
// (a game or a map of the games tree, not while "Scores by Maps" lists map names there).
bool TreePopUpItemsEnabled(const ViewContext& context);
// Whether "Sort Games Alpha" is offered: while the tree shows the games, not the map-name list.
bool SortGamesAlphaEnabled(const ViewContext& context);
// Popup items 0 "Delete" and 2 "Assign Patch" (1 "Rename" starts the widget's label edit).
void mnTreeViewPopUp_Click(ViewContext& context, int index);
// Popup item "Sort Games Alpha": turns the collection's GameOrderAlpha option around and rebuilds
// (nothing while it is not offered).
void mnSortGamesAlpha_Click(ViewContext& context);

// View > "Tree&View": switches between the tree and the choosers.
void mnTreeView_Click(ViewContext& context);

// Sets MarkedMapIDs to the maps whose nodes carry the "Display" image, in node order.
void SyncMarkedMapIDs(ViewContext& context);

} // namespace views
