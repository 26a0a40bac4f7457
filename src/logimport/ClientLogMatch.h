#pragma once
// Matching a cleaned console line against the death messages, taking the player names out of
// it, and guessing capture-the-flag teams from flag messages and kills.
//
// All comparisons are exact and case-sensitive on the log's code page 1252 bytes.

#include "logimport/ConvertedLog.h"
#include "logimport/DeathMessages.h"

#include <string>
#include <string_view>

namespace logimport {

// The teams guessed while one console log is read, for the map being read: member strings
// (shared/TeamMembers.h), so only whole names are members.
struct ClientLogTeams
{
    std::string ClientLogBlueMembers;
    std::string ClientLogRedMembers;
};

// What the client-log reader keeps while it reads a log: the death messages of the data file it
// loaded and the teams it guessed for the map being read.
struct ClientLogState
{
    DeathMessageData DeathData;
    ClientLogTeams Teams;
};

// The id (1-based, file order) of the first message the line is, or -1.
int FindParserMessageID(const DeathMessageData& data, std::string_view line);

// Where part first occurs in text at or after from (npos when it does not), as
// std::string_view::find finds it.
std::size_t FindText(std::string_view text, std::string_view part, std::size_t from = 0);

// The killer, or the only player of a message that names one; empty when none can be taken.
std::string ClientLogGetKiller(const DeathMessageData& data, std::string_view line, int id);
// The target (the new name of a rename); empty when none can be taken.
std::string ClientLogGetTarget(const DeathMessageData& data, std::string_view line, int id);

// True when name is an entry of the heretic list (a member string, see shared/TeamMembers.h).
bool PlayerIsHeretic(std::string_view heretics, std::string_view name);

// A flag or team message naming the player: may add him to a team and write his
// "PlayerStartedAsTeam" line to the temporary standard log.
void LogTeamOfPlayer(const DeathMessageData& data, ClientLogTeams& teams, ConvertedLogWriter& stdLog, int id,
                     std::string_view line, std::string_view name);

// A kill between player and other: when other has a team and player none, player joins the
// opposite team. A telefrag tells nothing (it can hit a team mate).
void IsPlayerAssignedToTeam(ClientLogTeams& teams, ConvertedLogWriter& stdLog, std::string_view player,
                            std::string_view other, std::string_view weapon);

} // namespace logimport
