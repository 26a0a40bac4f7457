#include "shared/SingleInstance.h"

#include "shared/FileKind.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

SingleInstanceLock::SingleInstanceLock(const std::filesystem::path& programFolder)
{
    const std::filesystem::path file = programFolder / InstanceLockName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        struct stat there
        {
        };
        const bool seen = ::lstat(file.c_str(), &there) == 0;
        if (!seen && errno == ENOENT)
            return;
        heldByAnother_ = true;
        message_ = std::string(AlreadyRunningMessage) + " The lock file " + file.string() + " of the program folder" +
                   (seen ? " (" + OwnerName(there.st_uid) + "'s)" : std::string()) +
                   " cannot be opened by this user (" + std::strerror(error) +
                   "), so a Korvalo of its owner may be running in this folder. Give each user a program folder "
                   "of their own (KORVALO_HOME).";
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
