#pragma once
// Matching a cleaned console line against the death messages, taking the player names out of
// it, and guessing capture-the-flag teams from flag messages and kills.
//
// All comparisons are exact and case-sensitive on the log's code page 1252 bytes.

#include "logimport/ConvertedLog.h"
#include "logimport/DeathMessages.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// FindParserMessageID for the many lines of one log: the same id for every line, found faster.
// A message is looked for only in a line that holds a few of its pairs of neighbouring bytes
// (or its one byte), which every line that holds the message does. The table must stay as it
// was when the index was made.
class ParserMessageIndex
{
public:
    explicit ParserMessageIndex(const DeathMessageData& data);
    int Find(std::string_view line);

    // Pairs are folded into this many bits; the pair and the byte map have one bit more, set in
    // every line.
    static constexpr std::uint32_t PairBits = 4096;

private:
    static constexpr std::uint32_t AlwaysSetPair = PairBits;
    static constexpr std::uint32_t AlwaysSetByte = 256;
    struct Entry
    {
        int Id = 0;
        std::uint32_t Byte = AlwaysSetByte;
        std::array<std::uint32_t, 4> Pairs{};
    };
    const DeathMessageData& data_;
    std::vector<Entry> entries_;
    // The pairs and bytes the line at hand holds.
    std::array<std::uint64_t, PairBits / 64 + 1> pairs_{};
    std::array<std::uint64_t, 256 / 64 + 1> bytes_{};
};

// The killer, or the only player of a message that names one; empty when none can be taken.
std::string ClientLogGetKiller(const DeathMessageData& data, std::string_view line, int id);
// The target (the new name of a rename); empty when none can be taken.
std::string ClientLogGetTarget(const DeathMessageData& data, std::string_view line, int id);

// True when name is an entry of the heretic list (a member string, see shared/TeamMembers.h).
bool PlayerIsHeretic(std::string_view heretics, std::string_view name);

// A flag or team message naming the player: may add him to a team and write his
// "PlayerStartedAsTeam" line to the temporary standard log (stdLog: a stream or the converter's
// writer).
void LogTeamOfPlayer(const DeathMessageData& data, ClientLogTeams& teams, std::ostream& stdLog, int id,
                     std::string_view line, std::string_view name);
void LogTeamOfPlayer(const DeathMessageData& data, ClientLogTeams& teams, ConvertedLogWriter& stdLog, int id,
                     std::string_view line, std::string_view name);

// A kill between player and other: when other has a team and player none, player joins the
// opposite team. A telefrag tells nothing (it can hit a team mate).
void IsPlayerAssignedToTeam(ClientLogTeams& teams, std::ostream& stdLog, std::string_view player,
                            std::string_view other, std::string_view weapon);
void IsPlayerAssignedToTeam(ClientLogTeams& teams, ConvertedLogWriter& stdLog, std::string_view player,
                            std::string_view other, std::string_view weapon);

} // namespace logimport
