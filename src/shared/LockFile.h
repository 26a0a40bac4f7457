#pragma once
// The file a lock of the program is taken on with flock (one Korvalo per program folder, one
// export per site folder). flock needs neither read nor write access to the file on a local file
// system, so a lock file another user made (root trying a run once, an export of another user
// that was killed) still tells whether its holder runs.

#include "shared/Descriptor.h"

#include <filesystem>
#include <string>

namespace shared {

struct OpenedLockFile
{
    Descriptor Fd; // none when the file could not be opened
    int Error = 0; // why not (an errno value)
    // What stands at the lock's name when it is no regular file ("a named pipe", "a device", ...),
    // which is not taken for a lock file; Error is 0 then.
    std::string Kind;
    bool ReadOnly = false;
};

// Opens file, making it where it is missing, for reading and writing; where this user may not
// write it (EACCES), for reading only; nothing else is taken for a lock file, and nothing but a
// regular file (a named pipe there is never waited on: no open here waits). A symbolic link is
// never followed (ELOOP): a lock taken through one would lock, and make or change the modes of,
// whatever file it points to. Error is the reason the first try gave, unless the read-only try
// failed for a reason of its own (not "not found"). A file made or held here is made readable by
// everyone whatever the umask (it holds nothing), so that it never shuts another user out.
OpenedLockFile OpenLockFile(const std::filesystem::path& file);

} // namespace shared
