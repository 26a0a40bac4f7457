#include "shared/SingleInstance.h"

#include "shared/FileKind.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

namespace {

// The lock file, opened for reading and writing where this user may, else for reading only: flock
// needs no write access, so a lock file that another user made (root trying a run once) tells as
// well whether a Korvalo runs. The file made here is readable by everyone whatever the umask (it
// holds nothing private), so that it never shuts another user of the folder out.
int OpenLockFile(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // The first try's reason tells more than "not found" from the second.
            errno = errno == ENOENT ? error : errno;
            return -1;
        }
        return fd;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0444) != 0444)
        (void)::fchmod(fd, (st.st_mode | 0444) & 07777);
    return fd;
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const std::filesystem::path& programFolder)
{
    const std::filesystem::path file = programFolder / InstanceLockName;
    const int fd = OpenLockFile(file);
    if (fd < 0) {
        const int error = errno;
        struct stat there
        {
        };
        const bool seen = ::lstat(file.c_str(), &there) == 0;
        if (!seen && errno == ENOENT)
            return;
        const std::string owner = seen ? OwnerName(there.st_uid) : std::string("another user");
        heldByAnother_ = true;
        message_ = std::string(AlreadyRunningMessage) + " The lock file " + file.string() + " of the program folder" +
                   (seen ? " (" + owner + "'s)" : std::string()) + " cannot be opened by this user (" +
                   std::strerror(error) + "), so a Korvalo of " + owner +
                   " may be running in this folder. Once none runs there, the file may be removed (that needs write "
                   "permission on the folder only), and Korvalo starts again. Better, give each user a program "
                   "folder of their own (KORVALO_HOME).";
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldByAnother_ = errno == EWOULDBLOCK;
        message_ = std::string(AlreadyRunningMessage);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace shared
