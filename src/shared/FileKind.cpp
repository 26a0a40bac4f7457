/*
 * Names what stands at a path that is not a regular file, judged by its stat mode, for messages to
 * a person. It also opens a file for reading only when it is a regular file, and turns user ids
 * into names.
 */
#include "shared/FileKind.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

namespace shared {

std::string NonFileKindOf(unsigned mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISLNK(mode))
        return "a symbolic link";
    // Only a mode from a look that does not follow links can be a link; stat follows them.
    return "no regular file";
}

std::string NonFileKind(const std::filesystem::path& path)
{
    struct stat s;
    if (path.empty())
        return {};
    // A missing path or any other failure except a link loop gives "", the same as a regular file.
    if (::stat(path.c_str(), &s) != 0)
        return errno == ELOOP ? std::string(LinkLoopKind) : std::string();
    return NonFileKindOf(s.st_mode);
}

OpenedToRead OpenFileToRead(int folder, const char* name, int extraFlags)
{
    OpenedToRead opened;
    // Without O_NONBLOCK, opening a named pipe that no one writes would wait for ever.
    opened.Fd.Reset(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags));
    struct stat status;
    if (opened.Fd.get() < 0) {
        opened.Error = errno;
        // A socket cannot be opened at all: it is named all the same.
        const int lookFlags = (extraFlags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
        // The look only names what blocks the open; a regular file or a link gets no Kind, so
        // Error alone explains it (EACCES, for instance).
        if (opened.Error != ENOENT && opened.Error != ELOOP && ::fstatat(folder, name, &status, lookFlags) == 0 &&
            !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
            opened.Kind = NonFileKindOf(status.st_mode);
        return opened;
    }
    // The mode is taken from the open descriptor, so it belongs to the very file that was opened.
    if (::fstat(opened.Fd.get(), &status) != 0) {
        opened.Error = errno;
        opened.Fd.Reset();
    } else if (!S_ISREG(status.st_mode)) {
        opened.Kind = NonFileKindOf(status.st_mode);
        // Anything that is not a regular file is closed again.
        opened.Fd.Reset();
    }
    return opened;
}

std::string OwnerName(unsigned uid)
{
    const struct passwd* user = ::getpwuid(static_cast<uid_t>(uid));
    return user != nullptr ? std::string(user->pw_name) : "uid " + std::to_string(uid);
}

std::string ChownOwner(unsigned uid)
{
    const struct passwd* user = ::getpwuid(static_cast<uid_t>(uid));
    return user != nullptr ? std::string(user->pw_name) : std::to_string(uid);
}

} // namespace shared
