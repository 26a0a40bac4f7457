#include "shared/LockFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

OpenedLockFile OpenLockFile(const std::filesystem::path& file)
{
    OpenedLockFile opened;
    opened.Fd.Reset(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (opened.Fd.get() < 0) {
        opened.Error = errno;
        if (opened.Error != EACCES)
            return opened;
        opened.Fd.Reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (opened.Fd.get() < 0) {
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
    if (::fstat(opened.Fd.get(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0444) != 0444)
        (void)::fchmod(opened.Fd.get(), (st.st_mode | 0444) & 07777);
    return opened;
}

} // namespace shared
