/*
 * Finds, adds and removes entries in a separator-terminated member string. The membership test and
 * the removal both go through EntryOf, which matches only whole entries.
 */
#include "shared/TeamMembers.h"

#include "shared/Types.h"

namespace shared {

namespace {

// Where the entry of name begins, or npos.
std::size_t EntryOf(std::string_view members, std::string_view name)
{
    if (name.empty())
        return std::string_view::npos;
    std::size_t start = 0;
    // Only text followed by a separator counts as an entry, so a trailing name without one is
    // never found.
    for (std::size_t end; (end = members.find(TeamMemberSeparator, start)) != std::string_view::npos; start = end + 1) {
        if (members.substr(start, end - start) == name)
            return start;
    }
    return std::string_view::npos;
}

} // namespace

bool IsTeamMember(std::string_view members, std::string_view name)
{
    return EntryOf(members, name) != std::string_view::npos;
}

bool AddTeamMember(std::string& members, std::string_view name)
{
    if (name.empty() || IsTeamMember(members, name))
        return false;
    if (members == NoTeamMembers)
        members.clear();
    members += name;
    members += TeamMemberSeparator;
    return true;
}

std::string RemovePlayerFromString(std::string_view members, std::string_view name)
{
    std::string result(members);
    // Erasing the name plus one byte takes the entry's separator with it. Only the first match is
    // removed.
    if (const std::size_t at = EntryOf(members, name); at != std::string_view::npos)
        result.erase(at, name.size() + 1);
    return result;
}

} // namespace shared
