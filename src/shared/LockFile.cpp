/*
 * Opens a lock file read-write, creating it, or read-only after EACCES, keeps the descriptor only
 * on a regular file, and makes the file readable by all when this user owns it.
 */
#include "shared/LockFile.h"

#include "shared/FileKind.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

OpenedLockFile OpenLockFile(const std::filesystem::path& file)
{
    OpenedLockFile opened;
    // Without O_NONBLOCK the read-only open of a named pipe would wait for a writer for good.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    opened.Fd.Reset(::open(file.c_str(), O_RDWR | O_CREAT | flags, 0644));
    if (opened.Fd.get() < 0) {
        opened.Error = errno;
        if (opened.Error != EACCES)
            return opened;
        opened.Fd.Reset(::open(file.c_str(), O_RDONLY | flags));
        if (opened.Fd.get() < 0) {
            // ENOENT here means the first open could not make the file, so the EACCES of that open
            // stays the reason.
            if (errno != ENOENT)
                opened.Error = errno;
            return opened;
        }
        opened.Error = 0;
        opened.ReadOnly = true;
    }
    struct stat st
    {
    };
    const bool looked = ::fstat(opened.Fd.get(), &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        opened.Error = looked ? 0 : errno;
        opened.Kind = looked ? NonFileKindOf(st.st_mode) : std::string();
        opened.Fd.Reset();
        opened.ReadOnly = false;
        return opened;
    }
    // Only the owner may change the mode; 0600 becomes 0644, and a failed fchmod is ignored.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0444) != 0444)
        (void)::fchmod(opened.Fd.get(), (st.st_mode | 0444) & 07777);
    return opened;
}

} // namespace shared
