#include "shared/FolderWay.h"

#include "shared/FileKind.h"

#include <algorithm>
#include <deque>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shared {

namespace {

// The system gives up after 40 links on one way; a way of more is a loop, which the start then
// meets with its own reason.
constexpr int MostLinksOnAWay = 40;

// The parts of path after its root, in order; empty parts (of a trailing slash) left out.
void PutPartsFirst(std::deque<fs::path>& parts, const fs::path& path)
{
    std::deque<fs::path> these;
    for (const fs::path& part : path.relative_path())
        if (!part.empty())
            these.push_back(part);
    parts.insert(parts.begin(), these.begin(), these.end());
}

} // namespace

std::optional<LinkOnTheWay> LinkOfAnotherUserOnTheWay(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
    if (ec)
        return std::nullopt;
    const uid_t me = ::geteuid();
    std::deque<fs::path> left;
    PutPartsFirst(left, absolute);
    // Where the way has come to, every link on it followed: never a link itself, so ".." from it is
    // the folder above.
    fs::path at = "/";
    int links = 0;
    // The parts still to come of the path as given: always the last ones left, as a link's own parts
    // go before them. Only a link reached by one of those is named as the folder itself; one a link
    // of this user's or root's leads to is another name.
    std::size_t given = left.size();
    while (!left.empty()) {
        const bool fromGiven = left.size() <= given;
        const fs::path part = left.front();
        left.pop_front();
        if (fromGiven)
            given = left.size();
        if (part == ".")
            continue;
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        const fs::path next = at / part;
        struct stat status
        {
        };
        if (::lstat(next.c_str(), &status) != 0)
            return std::nullopt;
        if (!S_ISLNK(status.st_mode)) {
            at = next;
            continue;
        }
        if (status.st_uid != me && status.st_uid != 0) {
            const bool last =
                fromGiven && std::all_of(left.begin(), left.end(), [](const fs::path& rest) { return rest == "."; });
            return LinkOnTheWay{next, status.st_uid, last};
        }
        const fs::path target = fs::read_symlink(next, ec);
        if (ec || ++links > MostLinksOnAWay)
            return std::nullopt;
        if (target.is_absolute())
            at = "/";
        PutPartsFirst(left, target);
    }
    return std::nullopt;
}

fs::path FolderItself(const fs::path& path)
{
    std::error_code ec;
    fs::path itself = fs::weakly_canonical(path, ec);
    return ec || itself.empty() ? path : itself;
}

std::string LinkNotFollowedText(const fs::path& path, const LinkOnTheWay& link)
{
    const std::string owner = OwnerName(link.Owner);
    return path.string() +
           (link.IsTheFolder ? " is a symbolic link of " + owner
                             : " is reached through " + link.Link.string() + ", a symbolic link of " + owner) +
           ", which Korvalo run by " + OwnerName(::geteuid()) + " does not follow";
}

std::string ProgramFolderLinkMessage(const fs::path& folder, const LinkOnTheWay& link)
{
    const std::string owner = OwnerName(link.Owner);
    const std::string me = OwnerName(::geteuid());
    const fs::path itself = FolderItself(folder);
    return "The program folder " + folder.string() +
           (link.IsTheFolder ? " is a symbolic link of " + owner
                             : " is reached through " + link.Link.string() + ", a symbolic link of " + owner) +
           ", and Korvalo run by " + me + " follows no other user's link to its program folder (" + owner +
           " may point it at any folder): set KORVALO_HOME to a folder of " + me + "'s own, or to the folder itself (" +
           itself.string() + ") if that is the one meant.";
}

} // namespace shared
