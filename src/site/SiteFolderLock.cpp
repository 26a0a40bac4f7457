#include "site/SiteFolderLock.h"

#include "shared/LockFile.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {
namespace {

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
    const auto failed = [&](const std::string& why) {
        return "The HTML folder " + htmlFolder.string() + " could not be locked for the export (" + file.string() +
               ": " + why + "). No pages were written.";
    };
    const auto reason = [](int error) { return std::error_code(error, std::generic_category()).message(); };
    // The export holding it removes the file as it lets go: a lock taken on the file just removed
    // holds nothing, so it counts only when the name still gives the file locked.
    for (int attempt = 0; attempt < 10; ++attempt) {
        shared::OpenedLockFile opened = shared::OpenLockFile(file);
        const int fd = opened.Fd.get();
        if (fd < 0) {
            const int error = opened.Error;
            // A file that cannot even be read was not left by an export of this program, which
            // makes its lock file readable to all: it is only in the way.
            if (error == EACCES && ::unlink(file.c_str()) == 0)
                continue;
            lock.refusal_ = failed(opened.Kind.empty() ? reason(error) : opened.Kind + ", no file");
            return lock;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            opened.Fd.Reset();
            // EBADF: a network file system that locks only what it may write.
            if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EBADF) {
                // Nobody can hold it there: the file is only in the way.
                ::unlink(file.c_str());
                lock.note_ = "The HTML folder " + htmlFolder.string() + " cannot be locked on its file system (" +
                             std::error_code(error, std::generic_category()).message() +
                             "): an export into it from elsewhere at the same time is not kept apart from this one.";
                return lock;
            }
            lock.refusal_ = error == EWOULDBLOCK ? SiteInUseMessage(htmlFolder.string()) : failed(reason(error));
            return lock;
        }
        if (NamesTheFile(fd, file)) {
            lock.fd_ = std::move(opened.Fd);
            lock.file_ = file;
            return lock;
        }
    }
    lock.refusal_ = SiteInUseMessage(htmlFolder.string());
    return lock;
}

SiteFolderLock::SiteFolderLock(SiteFolderLock&& other) noexcept
    : fd_(std::move(other.fd_)), file_(std::move(other.file_)), refusal_(std::move(other.refusal_)),
      note_(std::move(other.note_))
{
}

SiteFolderLock::~SiteFolderLock()
{
    if (fd_.get() < 0)
        return;
    // Removed while still locked, so that no other export locks the file on its way out.
    ::unlink(file_.c_str());
    fd_.Reset();
}

std::string SiteInUseMessage(const std::string& htmlFolder)
{
    return "Another export is writing the site in " + htmlFolder +
           " at this moment (a window's export or an autoexec run): this export was not started, and none of its "
           "pages were written. Export again once that one has finished.";
}

} // namespace site
