#include "shared/FileKind.h"

#include <sys/stat.h>

namespace shared {

std::string NonFileKind(const std::filesystem::path& path)
{
    struct stat s;
    if (path.empty() || ::stat(path.c_str(), &s) != 0 || S_ISREG(s.st_mode))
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

} // namespace shared
