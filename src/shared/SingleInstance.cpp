#include "shared/SingleInstance.h"

#include "shared/FileKind.h"
#include "shared/FolderWay.h"
#include "shared/LockFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace shared {

namespace {

std::string FolderOutOfReachMessage(const std::filesystem::path& folder, int error)
{
    // Whoever runs, a read-only file system is the reason, and no owner or mode mends it.
    if (error == EROFS)
        return "The program folder " + folder.string() +
               " lies on a read-only file system, so Korvalo can keep neither its settings nor the working copy of a "
               "collection there: mount that file system writable, or set KORVALO_HOME to a folder on a writable "
               "one, and Korvalo starts again.";
    const std::string me = OwnerName(::geteuid());
    // The remedy acts on the folder itself: chown -R of a link to it changes the link only.
    const std::string itself = FolderItself(folder).string();
    struct stat status
    {
    };
    if (::stat(folder.c_str(), &status) == 0 && status.st_uid != ::geteuid()) {
        const std::string owner = OwnerName(status.st_uid);
        return "The program folder " + folder.string() + " belongs to " + owner + ", so the user " + me +
               " cannot use it: give it to " + me + " (chown -R " + ChownOwner(::geteuid()) + " " + itself +
               "), or remove it, and the next start makes it anew.";
    }
    return "The program folder " + folder.string() + " cannot be used by the user " + me + " (" + std::strerror(error) +
           "): give the user read, write and search permission on it (chmod u+rwx " + itself +
           "), and Korvalo starts again.";
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const std::filesystem::path& programFolder)
{
    // Another user's program folder that this user may look into but not write (root's, made under
    // the usual umask 022) cannot hold this user's working copy or settings: that is the one reason,
    // told before the lock file there says nothing of it.
    struct stat folderStatus
    {
    };
    if (::stat(programFolder.c_str(), &folderStatus) == 0 && folderStatus.st_uid != ::geteuid() &&
        ::faccessat(AT_FDCWD, programFolder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM)) {
        heldByAnother_ = true;
        folderOutOfReach_ = true;
        message_ = FolderOutOfReachMessage(programFolder, errno);
        return;
    }
    const std::filesystem::path file = programFolder / InstanceLockName;
    OpenedLockFile opened = OpenLockFile(file);
    if (opened.Fd.get() < 0) {
        const int error = opened.Error;
        // Nothing of a start could be kept there (the settings, a collection's working copy): said as
        // what it is, whether an earlier lock file is there or not, not taken for another Korvalo.
        if (error == EROFS) {
            heldByAnother_ = true;
            folderOutOfReach_ = true;
            message_ = FolderOutOfReachMessage(programFolder, error);
            return;
        }
        struct stat there
        {
        };
        const bool seen = ::lstat(file.c_str(), &there) == 0;
        const int lookError = errno;
        if (!seen && lookError == ENOENT)
            return;
        heldByAnother_ = true;
        // Nothing here says that another Korvalo runs: each message gives the one reason the lock
        // could not be taken.
        if (!seen && (lookError == EACCES || lookError == EPERM)) {
            // The program folder itself keeps this user out (another user's, made under a strict
            // umask): that is the reason, whatever the lock file there is.
            folderOutOfReach_ = true;
            message_ = FolderOutOfReachMessage(programFolder, lookError);
            return;
        }
        if (seen && !S_ISREG(there.st_mode)) {
            std::string kind = S_ISLNK(there.st_mode) ? std::string("a symbolic link (which Korvalo does not follow)")
                                                      : NonFileKind(file);
            message_ = "The lock file " + file.string() + " of the program folder is not a file but " +
                       (kind.empty() ? "something else" : kind) +
                       ", so Korvalo cannot tell whether another Korvalo runs in this folder. Remove it (that needs "
                       "write permission on the folder only), and Korvalo starts again and makes the file anew.";
            return;
        }
        const std::string owner = seen ? OwnerName(there.st_uid) : std::string("another user");
        message_ = "The lock file " + file.string() + " of the program folder" +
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
