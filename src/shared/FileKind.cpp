#include "shared/FileKind.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>

namespace shared {

std::string NonFileKind(const std::filesystem::path& path)
{
    struct stat s;
    if (path.empty())
        return {};
    if (::stat(path.c_str(), &s) != 0)
        return errno == ELOOP ? std::string(LinkLoopKind) : std::string();
    if (S_ISREG(s.st_mode))
        return {};
    if (S_ISDIR(s.st_mode))
        return "a folder";
    if (S_ISFIFO(s.st_mode))
        return "a named pipe";
    if (S_ISSOCK(s.st_mode))
        return "a socket";
    if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode))
        return "a device";
    return "no regular file";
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
