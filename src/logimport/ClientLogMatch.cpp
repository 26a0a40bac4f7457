/*
 * Matches cleaned console lines against the loaded death messages, cuts player names out of them
 * by each message's Order, and guesses capture-the-flag teams. FindParserMessageID gives the first
 * message id whose Part1, and Part2 from there on, the line holds. ClientLogGetKiller and
 * ClientLogGetTarget take that id and cut the names around Part1. LogTeamOfPlayer and
 * IsPlayerAssignedToTeam read and grow the two member strings of ClientLogTeams, and each name
 * newly added writes a PlayerStartedAsTeam line to the converted log.
 */
#include "logimport/ClientLogMatch.h"

#include "shared/TeamMembers.h"

#include <cstring>

namespace logimport {

std::size_t FindText(std::string_view text, std::string_view part, std::size_t from)
{
    // A start past the end finds nothing; a start equal to the size searches an empty range.
    if (from > text.size())
        return std::string_view::npos;
    const void* found = ::memmem(text.data() + from, text.size() - from, part.data(), part.size());
    // The offset is counted from the start of text, not from from.
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

namespace {

bool Contains(std::string_view text, std::string_view part) { return FindText(text, part) != std::string_view::npos; }

// Whether the line is the message: its first text, and its second (if any) from there on.
bool IsMessage(const DeathMessage& message, std::string_view line)
{
    if (message.Part1.empty())
        return false;
    // Part2 is searched from where Part1 starts, not where it ends, so the two may overlap.
    const std::size_t p = FindText(line, message.Part1);
    return p != std::string_view::npos &&
           (message.Part2.empty() || FindText(line, message.Part2, p) != std::string_view::npos);
}

void WriteStartedAsTeam(ConvertedLogWriter& stdLog, std::string_view name, std::string_view colour)
{
    // Tab-separated, with two empty leading fields and a closing 0, ended by CR LF.
    stdLog << "\t\tPlayerStartedAsTeam\t" << name << '\t' << colour << "\t0\r\n";
}

void AddToTeam(ClientLogTeams& teams, ConvertedLogWriter& stdLog, std::string_view name, bool blue)
{
    std::string& members = blue ? teams.ClientLogBlueMembers : teams.ClientLogRedMembers;
    // The line is written only when AddTeamMember returns true, so a name it does not add writes
    // none.
    if (shared::AddTeamMember(members, name))
        WriteStartedAsTeam(stdLog, name, blue ? "Blue" : "Red");
}

} // namespace

int FindParserMessageID(const DeathMessageData& data, std::string_view line)
{
    // Lines under five bytes never match any message.
    if (line.size() < 5)
        return -1;
    // Ids are tried in file order, so the first message that fits wins over any later one.
    for (int id = 1; id <= data.DeathMessageCount(); ++id) {
        if (IsMessage(data.Message(id), line))
            return id;
    }
    return -1;
}

std::string ClientLogGetKiller(const DeathMessageData& data, std::string_view line, int id)
{
    if (id < 1 || id > data.DeathMessageCount())
        return {};
    const DeathMessage& message = data.Message(id);
    const std::size_t p = FindText(line, message.Part1);
    if (message.Part1.empty() || p == std::string_view::npos)
        return {};
    const std::size_t q = p + message.Part1.size();
    // Order 1: the killer follows Part1, and Part2 is taken to close the line. With "Ace was
    // railed by Zed", Part1 " was railed by " and Part2 empty: p=3, q=18, tail=3, killer "Zed".
    if (message.Order == 1) {
        const std::size_t tail = line.size() - q;
        // Nothing left between Part1 and the closing Part2 gives no killer.
        if (tail <= message.Part2.size())
            return {};
        return std::string(line.substr(q, tail - message.Part2.size()));
    }
    if (message.Order == 2)
        return p >= 2 ? std::string(line.substr(0, p)) : std::string();
    return {};
}

std::string ClientLogGetTarget(const DeathMessageData& data, std::string_view line, int id)
{
    if (id < 1 || id > data.DeathMessageCount())
        return {};
    const DeathMessage& message = data.Message(id);
    const std::size_t p = FindText(line, message.Part1);
    if (message.Part1.empty() || p == std::string_view::npos)
        return {};
    const std::size_t q = p + message.Part1.size();
    // Order 1: the target is what precedes Part1 ("Ace" in the example of ClientLogGetKiller).
    if (message.Order == 1)
        return std::string(line.substr(0, p));
    if (message.Order == 2) {
        if (message.Part2.empty())
            return std::string(line.substr(q));
        // Part2's first occurrence anywhere in the line is used; one that starts before Part1 ends
        // gives no target.
        const std::size_t r = FindText(line, message.Part2);
        if (r == std::string_view::npos || r < q)
            return {};
        return std::string(line.substr(q, r - q));
    }
    return {};
}

bool PlayerIsHeretic(std::string_view heretics, std::string_view name) { return shared::IsTeamMember(heretics, name); }

void LogTeamOfPlayer(const DeathMessageData& data, ClientLogTeams& teams, ConvertedLogWriter& stdLog, int id,
                     std::string_view line, std::string_view name)
{
    // A nameless line tells nothing about anyone's team.
    if (name.empty() || id < 1 || id > data.DeathMessageCount())
        return;
    // A player already on either team keeps it; no later message moves him.
    if (shared::IsTeamMember(teams.ClientLogBlueMembers, name) || shared::IsTeamMember(teams.ClientLogRedMembers, name))
        return;
    const std::string& kind = data.Message(id).Kind;
    const bool mentionsBlue = Contains(line, "blue") || Contains(line, "BLUE");
    bool blue = false;
    // Flag-taking kinds name the flag's colour, so "Ace got the BLUE flag" puts Ace on red;
    // returning, defending and team kinds name the player's own colour.
    if (kind == "GotFlag" || kind == "LostFlag" || kind == "F. Capture")
        blue = !mentionsBlue; // the carrier plays for the other colour
    else if (kind == "F. Return" || kind == "F. Def." || kind == "PlayerTeamConnect" || kind == "TeamChange" ||
             kind == "FC Def.")
        blue = mentionsBlue;
    else
        return;
    AddToTeam(teams, stdLog, name, blue);
}

void IsPlayerAssignedToTeam(ClientLogTeams& teams, ConvertedLogWriter& stdLog, std::string_view player,
                            std::string_view other, std::string_view weapon)
{
    if (weapon == "Telefrag" || player.empty() || other.empty())
        return;
    if (shared::IsTeamMember(teams.ClientLogBlueMembers, player) ||
        shared::IsTeamMember(teams.ClientLogRedMembers, player))
        return;
    // Only a player with no team is placed, and only when the other already has one; two players
    // without a team stay without one.
    if (shared::IsTeamMember(teams.ClientLogBlueMembers, other))
        AddToTeam(teams, stdLog, player, false);
    else if (shared::IsTeamMember(teams.ClientLogRedMembers, other))
        AddToTeam(teams, stdLog, player, true);
}

} // namespace logimport
