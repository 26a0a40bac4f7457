#include "shared/SingleInstance.h"

#include "shared/FileKind.h"
#include "shared/LockFile.h"

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace shared {

SingleInstanceLock::SingleInstanceLock(const std::filesystem::path& programFolder)
{
    const std::filesystem::path file = programFolder / InstanceLockName;
    OpenedLockFile opened = OpenLockFile(file);
    if (opened.Fd.get() < 0) {
        const int error = opened.Error;
        struct stat there
        {
        };
        const bool seen = ::lstat(file.c_str(), &there) == 0;
        if (!seen && errno == ENOENT)
            return;
        heldByAnother_ = true;
        if (seen && !S_ISREG(there.st_mode)) {
            std::string kind = S_ISLNK(there.st_mode) ? std::string("a symbolic link (which Korvalo does not follow)")
                                                      : NonFileKind(file);
            message_ = std::string(AlreadyRunningMessage) + " The lock file " + file.string() +
                       " of the program folder is not a file but " + (kind.empty() ? "something else" : kind) +
                       ", so Korvalo cannot tell whether another Korvalo runs in this folder. Remove it (that needs "
                       "write permission on the folder only), and Korvalo starts again and makes the file anew.";
            return;
        }
        const std::string owner = seen ? OwnerName(there.st_uid) : std::string("another user");
        message_ = std::string(AlreadyRunningMessage) + " The lock file " + file.string() + " of the program folder" +
                   (seen ? " (" + owner + "'s)" : std::string()) + " cannot be opened by this user (" +
                   std::strerror(error) + "), so a Korvalo of " + owner +
                   " may be running in this folder. Once none runs there, the file may be removed (that needs write "
                   "permission on the folder only), and Korvalo starts again. Better, give each user a program "
                   "folder of their own (KORVALO_HOME).";
        return;
    }
    if (::flock(opened.Fd.get(), LOCK_EX | LOCK_NB) != 0) {
        heldByAnother_ = errno == EWOULDBLOCK;
        message_ = std::string(AlreadyRunningMessage);
        return;
    }
    fd_ = std::move(opened.Fd);
}

SingleInstanceLock::~SingleInstanceLock() = default;

} // namespace shared
