#pragma once
// Team member strings: each member's name followed by TeamMemberSeparator (code 12). An entry is a
// whole name that starts the string or follows another entry's separator, so "bob" is no member of
// "superbob" + separator. The text "None" (NoTeamMembers) is a map without teams: it holds no
// member, and a member added to it replaces it. The heretic list of a console log has the same form.

#include <string>
#include <string_view>

namespace shared {

// True when name is an entry of members. An empty name is never a member.
bool IsTeamMember(std::string_view members, std::string_view name);

// Appends name and the separator unless name is empty or already a member; "None" is replaced.
// True when name was added.
bool AddTeamMember(std::string& members, std::string_view name);

// The member string without the first entry of name; unchanged when name is no member. Taking out
// the last member leaves the empty string (a writer stores that as "None").
std::string RemovePlayerFromString(std::string_view members, std::string_view name);

} // namespace shared
