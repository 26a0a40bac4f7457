#pragma once
// One running program per program folder: a lock on a file in that folder. The system releases
// the lock when the process ends, so a crashed program never blocks the next start.

#include "shared/Descriptor.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace shared {

inline constexpr std::string_view AlreadyRunningMessage = "Korvalo is already running!";
inline constexpr std::string_view InstanceLockName = "korvalo.lock";

class SingleInstanceLock
{
public:
    // Tries to take the lock.
    explicit SingleInstanceLock(const std::filesystem::path& programFolder);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when another running program holds the lock, or may: a lock file that is there but
    // cannot even be read (another user's, made under a strict umask) cannot tell, and a second
    // program in the folder would take the first one's working copy. A lock file this user may
    // read but not write (root's after a run tried as root) is locked through a read-only
    // descriptor, so it tells as well as the user's own. A lock file that cannot be made at all (a
    // folder this user may not write in) does not count as another program; a program folder on a
    // read-only file system is refused with that reason; something else in its place (a folder,
    // a symbolic link, which is not followed) does, with a message that says what to remove, and so
    // does a program folder this user may not look into, or another user's that this user may not
    // write.
    bool HeldByAnother() const { return heldByAnother_; }
    // What the person is told when HeldByAnother: "Korvalo is already running!" only when another
    // program holds the lock; otherwise the one reason the lock could not be taken.
    const std::string& Message() const { return message_; }
    // The program folder itself keeps this user out (another user's that only its owner may
    // enter or write, or one on a read-only file system): Message names the folder, the reason and
    // the remedy.
    bool FolderOutOfReach() const { return folderOutOfReach_; }

private:
    Descriptor fd_;
    bool heldByAnother_ = false;
    bool folderOutOfReach_ = false;
    std::string message_;
};

} // namespace shared
