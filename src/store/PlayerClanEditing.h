#pragma once
// Editing the stored players and clans: renaming, visibility, merging and deleting players, the
// clean-up of players without kill, death or suicide, and the clans with their abbreviations and
// members.
//
// Every operation acts on players and clans by id, never by name (names may repeat). Each writes the
// working copy and the in-memory player and clan tables together, all or nothing: when the database
// refuses a step, both stay as they were and the failure is returned. Every change sets
// DataBaseChanged.
//
// Merges and deletions change the frag tables in the database only; FragList, the maps and the games
// in memory keep the old frags until they are loaded again (the editor reloads them when it closes).

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/dao/Error.h"

#include <string>
#include <string_view>
#include <vector>

namespace store {

inline constexpr const char* RenamePlayerPrompt = "Type in new player name:";
inline constexpr const char* RenamePlayerTitle = "New Player Name";
inline constexpr const char* MergeSecondPlayerMessage = "Double click on the second player to be merged!";
inline constexpr const char* DeletePlayersQuestion = "Do you want to delete this player(s)";
inline constexpr const char* CleanPlayerListQuestion =
    "Do you want to delete all players\rwithout kill, death or suicide?\rThis might take a long time!";
inline constexpr const char* NewClanPrompt = "Type in Name of new Clan:";
inline constexpr const char* NewClanTitle = "New Clan";
inline constexpr const char* RenameClanPrompt = "Type in new name of Clan:";
inline constexpr const char* RenameClanTitle = "Rename Clan";
inline constexpr const char* ClanAbrPrompt = "Type in abreviation for Clan:";
inline constexpr const char* ClanAbrTitle = "Change Clan Abreviation";
// The abbreviation of a clan made by hand.
inline constexpr const char* NewClanAbr = "None";
// Tags this long or longer are no clan tags.
inline constexpr std::size_t MaxClanTagLength = 7;
// The error number of a refusal (an empty or too long name, a self-merge, an unknown id).
inline constexpr int EditRefusedNumber = dao::ErrorNumber::Generic;

// "Do you want to merge A and B" (no question mark).
std::string MergeQuestion(std::string_view fromName, std::string_view intoName);
// "Do you want to delete 12 players?"
std::string CleanUpQuestion(std::size_t count);
// " 0 out of  12maps processed"
std::string CleanUpProgressText(shared::Index mapIndex, shared::Index mapCount);
// "You want to delete NAME?"
std::string DeleteClanQuestion(std::string_view clanName);

// True when id names a stored player (1 .. PlayerCount, with a name).
bool IsPlayer(const Collection& collection, shared::Id playerId);
// True when id names a stored clan (1 .. ClanCount, with a name).
bool IsClan(const Collection& collection, shared::Id clanId);

// Players.

// Stores the name as typed (no trimming, repeats allowed). An empty name, one longer than the name
// field (50 characters) and an unknown player are refused.
dao::Status RenamePlayer(Collection& collection, shared::Id playerId, std::string_view newName);
dao::Status SetPlayerVisible(Collection& collection, shared::Id playerId, bool visible);

// Merges player from into player into: the frags between the two go, every other frag row of from
// becomes a row of into (in both fields), and from's Players row goes. into keeps its clan and
// visibility. A player merged with himself and an unknown player are refused.
dao::Status MergePlayers(Collection& collection, shared::Id from, shared::Id into);

// Deletes the players, their Players rows and every frag row that names them as killer or target.
// Ids that name no player are left out.
dao::Status DeletePlayers(Collection& collection, const std::vector<shared::Id>& players);

// The players, in id order, that have no kill, no death and no suicide in any stored frag table,
// whatever the main window shows.
dao::Result<std::vector<shared::Id>> PlayersWithoutKills(const Collection& collection);

// Deletes the players as DeletePlayers does, walking each frag table once; after map index 0, 10,
// 20, ... the progress (CleanUpProgressText) goes to the status text, and events are let run.
dao::Status CleanUpPlayers(Collection& collection, const std::vector<shared::Id>& players, shared::UserInterface& ui);

// Clans.

// A new clan with the name and abbreviation, both cut to 50 characters; returns its id. The clan
// table and the player rows grow as needed so that the clan also has its row among the players.
// An empty name is refused.
dao::Result<shared::Id> AddClan(Collection& collection, std::string_view name, std::string_view abr);
// A non-empty new name and a non-empty new abbreviation replace the old ones; a name longer than 50
// characters and an unknown clan are refused.
dao::Status ChangeClanInfo(Collection& collection, shared::Id clanId, std::string_view newName,
                           std::string_view newAbr);
// Deletes the clans; their members get no clan. Unknown ids are left out.
dao::Status DeleteClans(Collection& collection, const std::vector<shared::Id>& clans);

// The clan tag of a player name: the first "[...]" , else "<...>", else "{...}", else "(...)"; ""
// when none. The search stops at the first kind found, also when that tag is too long.
std::string ClanTagOf(std::string_view playerName);
// Makes a clan for each lower-cased tag of 1 .. MaxClanTagLength characters that no clan has as its
// abbreviation yet (the abbreviation compared without regard to case); returns how many were made.
dao::Result<int> FindClanNamesAutomatically(Collection& collection);

// Puts the players into the clan (0 = no clan). Unknown players are left out; an unknown clan other
// than 0 is refused.
dao::Status AssignPlayersToClan(Collection& collection, const std::vector<shared::Id>& players, shared::Id clanId);
// Each player without a clan goes into the clan of the highest id whose abbreviation occurs in the
// name (both lower-cased); returns how many players got a clan.
dao::Result<int> AssignPlayersToAbrAuto(Collection& collection);

} // namespace store
