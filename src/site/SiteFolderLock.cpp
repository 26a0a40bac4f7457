#include "site/SiteFolderLock.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {
namespace {

// The lock file, opened for reading and writing where the user may, else for reading only: flock
// needs neither on a local file system, and a file that another user's export left behind is
// seldom this user's to write. The file made here is readable by everyone (it holds nothing),
// whatever the umask, so that no other user's export finds it in its way.
int OpenLockFile(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // The error of the first try tells more than "not found" from the second.
            errno = errno == ENOENT ? EACCES : errno;
            return -1;
        }
    }
    struct stat st
    {
    };
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0444) != 0444)
        (void)::fchmod(fd, (st.st_mode | 0444) & 07777);
    return fd;
}

bool NamesTheFile(int fd, const std::filesystem::path& file)
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &held) == 0 && ::lstat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

SiteFolderLock SiteFolderLock::Take(const std::filesystem::path& htmlFolder)
{
    SiteFolderLock lock;
    const std::filesystem::path file = htmlFolder / SiteLockFileName;
    const auto failed = [&](int error) {
        return "The HTML folder " + htmlFolder.string() + " could not be locked for the export (" + file.string() +
               ": " + std::error_code(error, std::generic_category()).message() + "). No pages were written.";
    };
    // The export holding it removes the file as it lets go: a lock taken on the file just removed
    // holds nothing, so it counts only when the name still gives the file locked.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = OpenLockFile(file);
        if (fd < 0) {
            const int error = errno;
            // A file that cannot even be read was not left by an export of this program, which
            // makes its lock file readable to all: it is only in the way.
            if (error == EACCES && ::unlink(file.c_str()) == 0)
                continue;
            lock.refusal_ = failed(error);
            return lock;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            // EBADF: a network file system that locks only what it may write.
            if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EBADF) {
                // Nobody can hold it there: the file is only in the way.
                ::unlink(file.c_str());
                lock.note_ = "The HTML folder " + htmlFolder.string() + " cannot be locked on its file system (" +
                             std::error_code(error, std::generic_category()).message() +
                             "): an export into it from elsewhere at the same time is not kept apart from this one.";
                return lock;
            }
            lock.refusal_ = error == EWOULDBLOCK ? SiteInUseMessage(htmlFolder.string()) : failed(error);
            return lock;
        }
        if (NamesTheFile(fd, file)) {
            lock.fd_ = fd;
            lock.file_ = file;
            return lock;
        }
        ::close(fd);
    }
    lock.refusal_ = SiteInUseMessage(htmlFolder.string());
    return lock;
}

SiteFolderLock::SiteFolderLock(SiteFolderLock&& other) noexcept
    : fd_(other.fd_), file_(std::move(other.file_)), refusal_(std::move(other.refusal_)), note_(std::move(other.note_))
{
    other.fd_ = -1;
}

SiteFolderLock::~SiteFolderLock()
{
    if (fd_ < 0)
        return;
    // Removed while still locked, so that no other export locks the file on its way out.
    ::unlink(file_.c_str());
    ::close(fd_);
}

std::string SiteInUseMessage(const std::string& htmlFolder)
{
    return "Another export is writing the site in " + htmlFolder +
           " at this moment (a window's export or an autoexec run): this export was not started, and none of its "
           "pages were written. Export again once that one has finished.";
}

} // namespace site
