#pragma once
// What stands at a path that is not a file, for messages that say why a file named by a person
// cannot be used: a folder or a named pipe is there, not missing.

#include "shared/Descriptor.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace shared {

inline constexpr std::string_view LinkLoopKind = "a loop of symbolic links";

// "a folder", "a named pipe", "a socket" or "a device" when something other than a regular file
// is at path (a symbolic link counts as what it points to), "a loop of symbolic links" when the
// links never reach a file; empty when a regular file or nothing is there.
std::string NonFileKind(const std::filesystem::path& path);
// The same of a file's mode (from stat): "a folder", "a named pipe", ...; empty for a regular file.
std::string NonFileKindOf(unsigned mode);

// A file opened to be read, or why not.
struct OpenedToRead
{
    Descriptor Fd{-1}; // open only on a regular file
    std::string Kind;  // what stands there when it is no regular file ("a named pipe", "a folder", ...)
    int Error = 0;     // why the open failed when nothing stands there, or it could not be opened
};

// Opens `name` (in the folder open as `folder`, or a path with AT_FDCWD) for reading without
// waiting: a named pipe nobody writes would hold the open, and its read, forever. Only a regular
// file is kept open. extraFlags: O_NOFOLLOW where a link in the file's place is refused.
OpenedToRead OpenFileToRead(int folder, const char* name, int extraFlags = 0);

// The name of the user of that id, else "uid <id>".
std::string OwnerName(unsigned uid);
// The user of that id as chown takes it: the name, else the number alone.
std::string ChownOwner(unsigned uid);

} // namespace shared
