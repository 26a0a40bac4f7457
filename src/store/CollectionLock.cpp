/*
 * Provides two kinds of file lock, each kept alive by the descriptor it holds. One is a whole-file
 * flock on the collection file. The other is an open-file-description record lock on a single far
 * byte of the working copy. Both drop their lock when Release resets the descriptor. Covers
 * compares the held descriptor with whatever the name points at now, so a lock left on a file
 * renamed away no longer counts. HeldByAnother only asks about the working copy's lock and never
 * takes it.
 */
#include "store/CollectionLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
    // Both stat calls must succeed. The held file and the named file are the same only when their
    // device and inode numbers match.
    return ::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The byte of the working copy that its program locks (see WorkingCopyLock).
struct flock WorkingCopyByte(short type)
{
    struct flock byte
    {
    };
    byte.l_type = type;
    byte.l_whence = SEEK_SET;
    // The one-byte range starts at 2^62, far beyond the file's data.
    byte.l_start = off_t{1} << 62;
    byte.l_len = 1;
    return byte;
}

} // namespace

bool CollectionFileLock::Covers(const std::filesystem::path& file) const { return Held() && SameFile(fd_.get(), file); }

dao::Result<CollectionFileLock> CollectionFileLock::Take(const std::filesystem::path& file)
{
    // A save of another program may put a new file in place between the opening and the lock:
    // the lock counts only when it is on the file the name gives afterwards.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A read-only opening is enough, since flock does not depend on the open mode.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return dao::Fail(dao::ErrorNumber::CannotOpenFile,
                             "Could not open " + file.string() + " to lock it: " + std::strerror(errno));
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting. The
        // descriptor is closed on every failure path.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return dao::Fail(dao::ErrorNumber::FileInUse, CollectionInUseMessage(file));
            return dao::Fail(dao::ErrorNumber::CannotOpenFile,
                             "Could not lock " + file.string() + ": " + std::strerror(error));
        }
        // If the name now leads to another inode, this lock is dropped and the name is opened
        // again. After ten mismatches the file is reported as in use.
        CollectionFileLock lock(fd);
        if (lock.Covers(file))
            return lock;
    }
    return dao::Fail(dao::ErrorNumber::FileInUse, CollectionInUseMessage(file));
}

dao::Result<WorkingCopyLock> WorkingCopyLock::Take(const std::filesystem::path& file)
{
    shared::Descriptor fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0)
        return dao::Fail(dao::ErrorNumber::CannotOpenFile,
                         "Could not open " + file.string() + " to lock it: " + std::strerror(errno));
    return Take(std::move(fd), file);
}

dao::Result<WorkingCopyLock> WorkingCopyLock::Take(shared::Descriptor file, const std::filesystem::path& name)
{
    // Starts as an unheld lock, then takes over the descriptor passed in.
    WorkingCopyLock lock(-1);
    lock.fd_ = std::move(file);
    struct flock byte = WorkingCopyByte(F_WRLCK);
    // F_OFD_SETLK never waits. EAGAIN or EACCES means another open file description holds a
    // conflicting lock on that byte.
    if (::fcntl(lock.fd_.get(), F_OFD_SETLK, &byte) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES)
            return dao::Fail(dao::ErrorNumber::FileInUse, name.string() + " is in use by a running Korvalo.");
        return dao::Fail(dao::ErrorNumber::CannotOpenFile,
                         "Could not lock " + name.string() + ": " + std::strerror(error));
    }
    return lock;
}

bool WorkingCopyLock::Covers(const std::filesystem::path& file) const { return Held() && SameFile(fd_.get(), file); }

bool WorkingCopyLock::HeldByAnother(const std::filesystem::path& file)
{
    // Without waiting: a named pipe in the working copy's place would hold the start for good.
    const shared::Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // A missing file counts as not held. Any other failure to open counts as held.
    if (fd.get() < 0)
        return errno != ENOENT;
    struct flock byte = WorkingCopyByte(F_WRLCK);
    // F_OFD_GETLK sets l_type to F_UNLCK when nothing conflicts. A failing query counts as not
    // held.
    return ::fcntl(fd.get(), F_OFD_GETLK, &byte) == 0 && byte.l_type != F_UNLCK;
}

std::string CollectionInUseMessage(const std::filesystem::path& file)
{
    // Both in-use failures of CollectionFileLock::Take report this text.
    return "The database " + file.string() +
           " is in use by another Korvalo (a window or an autoexec run, maybe of another program folder): "
           "it is left as it is. Try again once that one has finished with it.";
}

} // namespace store
