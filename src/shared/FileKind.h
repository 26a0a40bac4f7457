#pragma once
// What stands at a path that is not a file, for messages that say why a file named by a person
// cannot be used: a folder or a named pipe is there, not missing.

#include <filesystem>
#include <string>

namespace shared {

// "a folder", "a named pipe", "a socket" or "a device" when something other than a regular file
// is at path (a symbolic link counts as what it points to); empty when a regular file or nothing
// is there.
std::string NonFileKind(const std::filesystem::path& path);

} // namespace shared
