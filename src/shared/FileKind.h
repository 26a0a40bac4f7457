#pragma once
// What stands at a path that is not a file, for messages that say why a file named by a person
// cannot be used: a folder or a named pipe is there, not missing.

#include <filesystem>
#include <string>
#include <string_view>

namespace shared {

inline constexpr std::string_view LinkLoopKind = "a loop of symbolic links";

// "a folder", "a named pipe", "a socket" or "a device" when something other than a regular file
// is at path (a symbolic link counts as what it points to), "a loop of symbolic links" when the
// links never reach a file; empty when a regular file or nothing is there.
std::string NonFileKind(const std::filesystem::path& path);

// The name of the user of that id, else "uid <id>".
std::string OwnerName(unsigned uid);
// The user of that id as chown takes it: the name, else the number alone.
std::string ChownOwner(unsigned uid);

} // namespace shared
