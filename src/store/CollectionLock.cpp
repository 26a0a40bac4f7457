#include "store/CollectionLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

bool SameFile(int fd, const std::filesystem::path& file)
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

bool CollectionFileLock::Covers(const std::filesystem::path& file) const { return Held() && SameFile(fd_.get(), file); }

dao::Result<CollectionFileLock> CollectionFileLock::Take(const std::filesystem::path& file)
{
    // A save of another program may put a new file in place between the opening and the lock:
    // the lock counts only when it is on the file the name gives afterwards.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return dao::Fail(dao::ErrorNumber::CannotOpenFile,
                             "Could not open " + file.string() + " to lock it: " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return dao::Fail(dao::ErrorNumber::FileInUse, CollectionInUseMessage(file));
            return dao::Fail(dao::ErrorNumber::CannotOpenFile,
                             "Could not lock " + file.string() + ": " + std::strerror(error));
        }
        CollectionFileLock lock(fd);
        if (lock.Covers(file))
            return lock;
    }
    return dao::Fail(dao::ErrorNumber::FileInUse, CollectionInUseMessage(file));
}

std::string CollectionInUseMessage(const std::filesystem::path& file)
{
    return "The database " + file.string() +
           " is in use by another Korvalo (a window or an autoexec run, maybe of another program folder): "
           "it is left as it is. Try again once that one has finished with it.";
}

} // namespace store
