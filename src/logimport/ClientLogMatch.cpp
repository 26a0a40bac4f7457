#include "logimport/ClientLogMatch.h"

#include "shared/TeamMembers.h"

#include <cstring>

namespace logimport {

std::size_t FindText(std::string_view text, std::string_view part, std::size_t from)
{
    if (from > text.size())
        return std::string_view::npos;
    const void* found = ::memmem(text.data() + from, text.size() - from, part.data(), part.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

namespace {

bool Contains(std::string_view text, std::string_view part) { return FindText(text, part) != std::string_view::npos; }

// Whether the line is the message: its first text, and its second (if any) from there on.
bool IsMessage(const DeathMessage& message, std::string_view line)
{
    if (message.Part1.empty())
        return false;
    const std::size_t p = FindText(line, message.Part1);
    return p != std::string_view::npos &&
           (message.Part2.empty() || FindText(line, message.Part2, p) != std::string_view::npos);
}

template <class Out>
void WriteStartedAsTeam(Out& stdLog, std::string_view name, std::string_view colour)
{
    stdLog << "\t\tPlayerStartedAsTeam\t" << name << '\t' << colour << "\t0\r\n";
}

template <class Out>
void AddToTeam(ClientLogTeams& teams, Out& stdLog, std::string_view name, bool blue)
{
    std::string& members = blue ? teams.ClientLogBlueMembers : teams.ClientLogRedMembers;
    if (shared::AddTeamMember(members, name))
        WriteStartedAsTeam(stdLog, name, blue ? "Blue" : "Red");
}

} // namespace

int FindParserMessageID(const DeathMessageData& data, std::string_view line)
{
    if (line.size() < 5)
        return -1;
    for (int id = 1; id <= data.DeathMessageCount(); ++id) {
        if (IsMessage(data.Message(id), line))
            return id;
    }
    return -1;
}

namespace {

// The bit of a pair of neighbouring bytes in a line's pair map.
std::uint32_t PairBit(unsigned char first, unsigned char second)
{
    return ((static_cast<std::uint32_t>(first) << 4) ^ second) & (ParserMessageIndex::PairBits - 1);
}

} // namespace

ParserMessageIndex::ParserMessageIndex(const DeathMessageData& data) : data_(data)
{
    for (int id = 1; id <= data.DeathMessageCount(); ++id) {
        const DeathMessage& message = data.Message(id);
        if (message.Part1.empty())
            continue; // never matches
        Entry entry;
        entry.Id = id;
        // A few pairs of each text: the line must hold them all for the text to be in it.
        std::size_t taken = 0;
        auto take = [&](const std::string& text, std::size_t at) {
            if (taken < entry.Pairs.size())
                entry.Pairs[taken++] =
                    PairBit(static_cast<unsigned char>(text[at]), static_cast<unsigned char>(text[at + 1]));
        };
        for (const std::string* text : {&message.Part1, &message.Part2}) {
            if (text->size() < 2)
                continue;
            take(*text, 0);
            take(*text, text->size() - 2);
            take(*text, text->size() / 2 - 1);
        }
        if (message.Part1.size() == 1)
            entry.Byte = static_cast<unsigned char>(message.Part1[0]);
        else if (message.Part2.size() == 1)
            entry.Byte = static_cast<unsigned char>(message.Part2[0]);
        // Unused places hold the bit every line sets.
        for (std::size_t i = taken; i < entry.Pairs.size(); ++i)
            entry.Pairs[i] = AlwaysSetPair;
        entries_.push_back(entry);
    }
}

int ParserMessageIndex::Find(std::string_view line)
{
    if (line.size() < 5)
        return -1;
    pairs_.fill(0);
    bytes_.fill(0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const std::uint32_t bit = PairBit(bytes[i], bytes[i + 1]);
        pairs_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    for (std::size_t i = 0; i < line.size(); ++i)
        bytes_[bytes[i] / 64] |= std::uint64_t{1} << (bytes[i] % 64);
    pairs_[AlwaysSetPair / 64] |= std::uint64_t{1} << (AlwaysSetPair % 64);
    bytes_[AlwaysSetByte / 64] |= std::uint64_t{1} << (AlwaysSetByte % 64);
    for (const Entry& entry : entries_) {
        std::uint64_t held = bytes_[entry.Byte / 64] >> (entry.Byte % 64);
        held &= pairs_[entry.Pairs[0] / 64] >> (entry.Pairs[0] % 64);
        held &= pairs_[entry.Pairs[1] / 64] >> (entry.Pairs[1] % 64);
        held &= pairs_[entry.Pairs[2] / 64] >> (entry.Pairs[2] % 64);
        held &= pairs_[entry.Pairs[3] / 64] >> (entry.Pairs[3] % 64);
        if ((held & 1) != 0 && IsMessage(data_.Message(entry.Id), line))
            return entry.Id;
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
    if (message.Order == 1) {
        const std::size_t tail = line.size() - q;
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
    if (message.Order == 1)
        return std::string(line.substr(0, p));
    if (message.Order == 2) {
        if (message.Part2.empty())
            return std::string(line.substr(q));
        const std::size_t r = FindText(line, message.Part2);
        if (r == std::string_view::npos || r < q)
            return {};
        return std::string(line.substr(q, r - q));
    }
    return {};
}

bool PlayerIsHeretic(std::string_view heretics, std::string_view name) { return shared::IsTeamMember(heretics, name); }

namespace {

template <class Out>
void LogTeamOfPlayerTo(const DeathMessageData& data, ClientLogTeams& teams, Out& stdLog, int id, std::string_view line,
                       std::string_view name)
{
    // A nameless line tells nothing about anyone's team.
    if (name.empty() || id < 1 || id > data.DeathMessageCount())
        return;
    if (shared::IsTeamMember(teams.ClientLogBlueMembers, name) || shared::IsTeamMember(teams.ClientLogRedMembers, name))
        return;
    const std::string& kind = data.Message(id).Kind;
    const bool mentionsBlue = Contains(line, "blue") || Contains(line, "BLUE");
    bool blue = false;
    if (kind == "GotFlag" || kind == "LostFlag" || kind == "F. Capture")
        blue = !mentionsBlue; // the carrier plays for the other colour
    else if (kind == "F. Return" || kind == "F. Def." || kind == "PlayerTeamConnect" || kind == "TeamChange" ||
             kind == "FC Def.")
        blue = mentionsBlue;
    else
        return;
    AddToTeam(teams, stdLog, name, blue);
}

template <class Out>
void IsPlayerAssignedToTeamTo(ClientLogTeams& teams, Out& stdLog, std::string_view player, std::string_view other,
                              std::string_view weapon)
{
    if (weapon == "Telefrag" || player.empty() || other.empty())
        return;
    if (shared::IsTeamMember(teams.ClientLogBlueMembers, player) ||
        shared::IsTeamMember(teams.ClientLogRedMembers, player))
        return;
    if (shared::IsTeamMember(teams.ClientLogBlueMembers, other))
        AddToTeam(teams, stdLog, player, false);
    else if (shared::IsTeamMember(teams.ClientLogRedMembers, other))
        AddToTeam(teams, stdLog, player, true);
}

} // namespace

void LogTeamOfPlayer(const DeathMessageData& data, ClientLogTeams& teams, std::ostream& stdLog, int id,
                     std::string_view line, std::string_view name)
{
    LogTeamOfPlayerTo(data, teams, stdLog, id, line, name);
}

void LogTeamOfPlayer(const DeathMessageData& data, ClientLogTeams& teams, ConvertedLogWriter& stdLog, int id,
                     std::string_view line, std::string_view name)
{
    LogTeamOfPlayerTo(data, teams, stdLog, id, line, name);
}

void IsPlayerAssignedToTeam(ClientLogTeams& teams, std::ostream& stdLog, std::string_view player,
                            std::string_view other, std::string_view weapon)
{
    IsPlayerAssignedToTeamTo(teams, stdLog, player, other, weapon);
}

void IsPlayerAssignedToTeam(ClientLogTeams& teams, ConvertedLogWriter& stdLog, std::string_view player,
                            std::string_view other, std::string_view weapon)
{
    IsPlayerAssignedToTeamTo(teams, stdLog, player, other, weapon);
}

} // namespace logimport
