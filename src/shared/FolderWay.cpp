#include "shared/FolderWay.h"

#include "shared/FileKind.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <system_error>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shared {

namespace {

// The system gives up after 40 links on one way; a way of more is a loop, which the start then
// meets with its own reason.
constexpr int MostLinksOnAWay = 40;

// A file an editor saves by rename is replaced in an instant; one replaced at every one of these
// tries is being rewritten without pause.
constexpr int TriesOfAReplacedFile = 10;

// The parts of path after its root, in order; empty parts (of a trailing slash) left out.
void PutPartsFirst(std::deque<fs::path>& parts, const fs::path& path)
{
    std::deque<fs::path> these;
    for (const fs::path& part : path.relative_path())
        if (!part.empty())
            these.push_back(part);
    parts.insert(parts.begin(), these.begin(), these.end());
}

// What a walk does at the end of the way: only look, open the file there to be read, or open the
// folder there to work in.
enum class WayEnd { Look, File, Folder };

Descriptor OpenRoot() { return Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); }

// Where the way to a path leads, walked part by part from descriptors as the system follows it:
// each part is looked at where it lies, a link on the link itself (its owner and where it points
// read from one handle), so that nothing renamed in meanwhile is followed on a check of something
// else. The walk starts at `at` (a folder, named atPath) with the parts of `rest`, and stops at the
// first link of another user.
OpenedOnOwnWay WalkTheWay(Descriptor at, fs::path atPath, const fs::path& rest, WayEnd end)
{
    OpenedOnOwnWay way;
    if (at.get() < 0) {
        way.Error = errno;
        return way;
    }
    const bool openLast = end == WayEnd::File;
    const uid_t me = ::geteuid();
    std::deque<fs::path> left;
    PutPartsFirst(left, rest);
    // `at` is where the way has come to, every link on it followed: never a link itself, so ".."
    // from it is the folder above.
    int links = 0;
    // The parts still to come of the path as given: always the last ones left, as a link's own parts
    // go before them. Only a link reached by one of those is named as the folder itself; one a link
    // of this user's or root's leads to is another name.
    std::size_t given = left.size();
    struct stat status
    {
    };
    while (!left.empty()) {
        const bool fromGiven = left.size() <= given;
        const fs::path part = left.front();
        left.pop_front();
        if (fromGiven)
            given = left.size();
        if (part == ".")
            continue;
        if (part == "..") {
            at.Reset(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            atPath = atPath.parent_path();
            if (at.get() < 0) {
                way.Error = errno;
                return way;
            }
            continue;
        }
        Descriptor next(::openat(at.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0 || ::fstat(next.get(), &status) != 0) {
            way.Error = errno;
            return way;
        }
        if (S_ISLNK(status.st_mode)) {
            if (status.st_uid != me && status.st_uid != 0) {
                const bool last = fromGiven && std::all_of(left.begin(), left.end(),
                                                           [](const fs::path& after) { return after == "."; });
                way.Refused = LinkOnTheWay{atPath / part, status.st_uid, last};
                return way;
            }
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(next.get(), "", target, sizeof target);
            if (length < 0 || static_cast<std::size_t>(length) == sizeof target || ++links > MostLinksOnAWay) {
                way.Error = length < 0 ? errno : ELOOP;
                return way;
            }
            const fs::path to(std::string(target, static_cast<std::size_t>(length)));
            if (to.is_absolute()) {
                at = OpenRoot();
                atPath = "/";
            }
            PutPartsFirst(left, to);
            continue;
        }
        const bool atEnd = left.empty();
        if ((!atEnd || end == WayEnd::Folder) && !S_ISDIR(status.st_mode)) {
            way.Error = ENOTDIR;
            return way;
        }
        if (atEnd && openLast) {
            if (!S_ISREG(status.st_mode)) {
                way.Kind = NonFileKindOf(status.st_mode);
                way.Error = EINVAL;
                return way;
            }
            // The file looked at, and no other: opened anew from the look's own handle, it cannot be
            // one renamed into its place since (an editor saving by rename, an account swapping in a
            // link). Without /proc it is opened by its name and compared: one found replaced, by a
            // link (ELOOP) or by nothing, is left to the next try. An open refused at once (EAGAIN:
            // a lease another program holds) is no replacement, and is said as it is.
            constexpr int readFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
            const std::string looked = "/proc/self/fd/" + std::to_string(next.get());
            Descriptor in(::open(looked.c_str(), readFlags & ~O_NOFOLLOW));
            if (in.get() < 0 && errno == ENOENT)
                in.Reset(::openat(at.get(), part.c_str(), readFlags));
            struct stat opened
            {
            };
            if (in.get() < 0 || ::fstat(in.get(), &opened) != 0) {
                way.Error = errno == ELOOP || errno == ENOENT ? ReplacedAtEveryTry : errno;
                return way;
            }
            if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
                way.Error = ReplacedAtEveryTry;
                return way;
            }
            way.Fd = std::move(in);
            return way;
        }
        at = std::move(next);
        atPath /= part;
    }
    if (openLast) {
        // The path ends in a folder ("/", "..").
        way.Kind = "a folder";
        way.Error = EISDIR;
    }
    if (end == WayEnd::Folder) {
        // The folder looked at, opened anew from its own handle to be listed; where this user may
        // not list it (mode -wx), its handle still names it to work in.
        way.Fd.Reset(::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (way.Fd.get() < 0 && errno == EACCES)
            way.Fd = std::move(at);
        if (way.Fd.get() < 0)
            way.Error = errno;
    }
    return way;
}

// The walk from the root of the file system, a relative path taken from the working folder.
OpenedOnOwnWay WalkFromRoot(const fs::path& path, WayEnd end)
{
    std::error_code ec;
    const fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
    if (ec) {
        OpenedOnOwnWay way;
        way.Error = ec.value();
        return way;
    }
    return WalkTheWay(OpenRoot(), "/", absolute.relative_path(), end);
}

// A walk to a file, walked anew while the file is found replaced between the look and the open.
template <typename Walk>
OpenedOnOwnWay OpenFileWalking(const Walk& walk)
{
    OpenedOnOwnWay way = walk();
    for (int tries = 1; way.Fd.get() < 0 && way.Error == ReplacedAtEveryTry && tries < TriesOfAReplacedFile; ++tries)
        way = walk();
    return way;
}

} // namespace

std::optional<LinkOnTheWay> LinkOfAnotherUserOnTheWay(const fs::path& path)
{
    return WalkFromRoot(path, WayEnd::Look).Refused;
}

OpenedOnOwnWay OpenOnOwnWay(const fs::path& path)
{
    return OpenFileWalking([&] { return WalkFromRoot(path, WayEnd::File); });
}

OpenedOnOwnWay OpenFolderOnOwnWay(const fs::path& folder) { return WalkFromRoot(folder, WayEnd::Folder); }

OpenedOnOwnWay OpenOnOwnWayAt(int folder, const fs::path& folderPath, const fs::path& name)
{
    return OpenFileWalking(
        [&] { return WalkTheWay(Descriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), folderPath, name, WayEnd::File); });
}

ReadOnOwnWay ReadFileOnOwnWay(const fs::path& path)
{
    ReadOnOwnWay read;
    const OpenedOnOwnWay in = OpenOnOwnWay(path);
    read.Refused = in.Refused;
    if (in.Refused)
        return read;
    if (in.Fd.get() < 0) {
        read.Missing = in.Error == ENOENT || in.Error == ENOTDIR || !in.Kind.empty();
        read.Error = read.Missing ? 0 : in.Error != 0 ? in.Error : EIO;
    } else if (!ReadAll(in.Fd.get(), read.Bytes)) {
        read.Error = errno;
    }
    return read;
}

std::string CannotReadText(const fs::path& path, int error)
{
    const std::string head = path.string() + " cannot be read by the user " + OwnerName(::geteuid()) + ": ";
    if (error == ReplacedAtEveryTry)
        return head + "it was replaced between the look and the open at each of " +
               std::to_string(TriesOfAReplacedFile) +
               " tries (a program saving it over and over); try again once it stays in place";
    if (error == EAGAIN)
        return head + "another program holds it (a lease) and refused the open; try again once that program lets it go";
    if (error == ELOOP)
        return head + "it leads into " + std::string(LinkLoopKind) + "; point the link at the file itself";
    if (error != EACCES && error != EPERM)
        return head + std::strerror(error);
    // Where the permission ends: the first folder on the way to the file itself this user may not
    // enter, else the file. The remedy acts there, not on a link to it.
    const fs::path itself = FolderItself(path);
    fs::path place = itself.root_path();
    bool folder = false;
    for (const fs::path& part : itself.relative_path()) {
        if (::faccessat(AT_FDCWD, place.c_str(), X_OK, AT_EACCESS) != 0) {
            folder = true;
            break;
        }
        place /= part;
    }
    struct stat status
    {
    };
    if (::stat(place.c_str(), &status) != 0)
        return head + std::strerror(error);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    const std::string owned = " belongs to " + OwnerName(status.st_uid) + ", mode " + mode;
    const std::string where = place.string();
    if (folder)
        return head + "permission denied (the folder " + where + " on its way" + owned +
               ", and is closed to this user); let every user enter it (chmod a+x " + where + ")";
    return head + "permission denied (" + (place == path ? "it" : "it leads to " + where + ", which") + owned + "); " +
           (status.st_uid == ::geteuid()
                ? "let its owner read it (chmod u+r " + where + ")"
                : "give it to " + OwnerName(::geteuid()) + " (chown " + ChownOwner(::geteuid()) + " " + where +
                      "), or let every user read it (chmod a+r " + where + ")");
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
