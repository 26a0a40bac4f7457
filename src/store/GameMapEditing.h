#pragma once
// Deleting, renaming and regrouping stored games and maps. Each change goes to the working copy and
// to the in-memory game and map tables together; refreshing the choosers or the tree afterwards is
// the main window's.
//
// A change is all or nothing: when the database refuses a step, the database and memory stay as
// they were and the failure is returned. FragList is never touched: the frags of deleted maps keep
// their place until the next load, outside every map's range.

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/dao/Database.h"

#include <set>
#include <string>
#include <string_view>

namespace store {

inline constexpr const char* RenameGamePrompt = "Type in the new name for the displayed Game!";
inline constexpr const char* RenameMapPrompt = "Type in the new name for the displayed Map!";
inline constexpr const char* AssignPatchPrompt = "Type in new patch name:";
inline constexpr const char* RenameAbortedMessage = "Rename aborted!";
inline constexpr const char* ServerLogsGameName = "Server Logs";

// Drops the map's frag table (when there is one) and deletes its Maps row; memory is the caller's.
dao::Status DelMapFromDataBase(dao::Database& db, shared::Id mapId);

// Deletes the game, all its maps and their frag tables; the other maps keep their order and ranges.
dao::Status DeleteGame(Collection& collection, shared::Id gameId);
// The ids of the collection's games, to tell afterwards which games an import added.
std::set<shared::Id> GameIdsOf(const Collection& collection);
// Deletes the games that are not among before and hold no map: an import that stored no map
// leaves no game of its own behind. Stops at the first that cannot be deleted.
dao::Status DeleteNewGamesWithoutMaps(Collection& collection, const std::set<shared::Id>& before);
// Deletes one map and its frag table; its game stays, also when it has no map left.
dao::Status DeleteMap(Collection& collection, shared::Id mapId);

// The new name is stored as typed; one that is empty or longer than the name field (50 characters)
// is refused and nothing changes.
dao::Status RenameGame(Collection& collection, shared::Id gameId, std::string_view newName);
dao::Status RenameMap(Collection& collection, shared::Id mapId, std::string_view newName);

// Puts the map into another game; it keeps its place in the map table and its frags.
dao::Status MoveMapToGame(Collection& collection, shared::Id mapId, shared::Id gameId);

// Gives the maps of a tree node ("g" + GameID: all maps of the game; "m" + MapID: that map) the patch
// name, as typed. Returns true when maps were changed (DataBaseChanged is then set and the patch
// chooser must be rebuilt); false for any other node and for an empty answer (Cancel). A name longer
// than the field is refused.
dao::Result<bool> AssignGameToPatch(Collection& collection, std::string_view treeKey, std::string_view patchName);

// What the Edit menu's Delete and Rename commands look at in the main window.
struct EditSelection
{
    int GameChooserIndex = -1; // 0 = "All Games", -1 = no selection
    int MapChooserIndex = -1;  // 0 = "All Maps", -1 = no selection
    std::string GameChooserText;
    shared::Id SelectedGameID = -1;
    shared::Id SelectedMapID = -1;
};

// Why a command is refused, as its message; "" when it may go on.
std::string DeleteGameRefusal(const EditSelection& selection);
std::string DeleteMapRefusal(const EditSelection& selection);
std::string RenameGameRefusal(const EditSelection& selection);
std::string RenameMapRefusal(const EditSelection& selection);

// The questions every route to a deletion asks first ("Delete the game duel with its 3 maps?",
// "Delete the map dm4?").
std::string DeleteGameQuestion(const Collection& collection, shared::Id gameId);
std::string DeleteMapQuestion(const Collection& collection, shared::Id mapId);

// The menu commands. The delete commands show their refusal, or ask their question and delete on
// Yes; the rename commands come
// after the window has checked the refusal and asked the input box (RenameGamePrompt,
// RenameMapPrompt), and take its answer ("" for Cancel). A change marks the collection as changed; a
// failure is shown. They return true when the main window must refresh its choosers or tree.
bool MnDeleteGame(Collection& collection, const EditSelection& selection, shared::UserInterface& ui);
bool MnDeleteMap(Collection& collection, const EditSelection& selection, shared::UserInterface& ui);
bool MnRenameGame(Collection& collection, const EditSelection& selection, std::string_view answer,
                  shared::UserInterface& ui);
bool MnRenameMap(Collection& collection, const EditSelection& selection, std::string_view answer,
                 shared::UserInterface& ui);

} // namespace store
