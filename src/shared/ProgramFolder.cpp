#include "shared/ProgramFolder.h"

#include "shared/Descriptor.h"
#include "shared/FileKind.h"
#include "shared/FileReplacing.h"
#include "shared/FolderWay.h"
#include "shared/Sha256.h"
#include "shared/ShippedFileHistory.h"
#include "shared/UserInterface.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <cctype>
#include <cerrno>
#include <climits>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shared {

namespace {
// The value of an environment variable, empty when it is not set.
std::string_view EnvView(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

std::string Env(const char* name) { return std::string(EnvView(name)); }

// The program folder as text (see ProgramFolderPath). The import asks for it several times per
// log; as text it costs one allocation, as a path one per part.
std::string ProgramFolderPathText()
{
    if (const auto home = EnvView("KORVALO_HOME"); !home.empty())
        return std::string(home);
    if (const auto xdg = EnvView("XDG_DATA_HOME"); !xdg.empty())
        return FileInFolder(xdg, "korvalo");
    if (const auto home = EnvView("HOME"); !home.empty())
        return FileInFolder(home, ".local/share/korvalo");
    return (fs::current_path() / "korvalo").native();
}

fs::path ExecutableFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Where cmake --install puts the shipped files, seen from the program's folder; empty when the
// program's folder is not known.
fs::path InstalledDataFolder(const fs::path& exeDir)
{
    return exeDir.empty() ? fs::path() : (exeDir / ".." / "share" / "korvalo").lexically_normal();
}

// True when the program was installed with the program folder as its share/korvalo: a prefix of
// ~/.local puts the files into ~/.local/share/korvalo, the program folder of a user without
// KORVALO_HOME or XDG_DATA_HOME. The install itself brought every file there.
bool InstalledIntoProgramFolder(const fs::path& folder)
{
    if (!EnvView("KORVALO_DATA_DIR").empty())
        return false;
    const fs::path installed = InstalledDataFolder(ExecutableFolder());
    if (installed.empty())
        return false;
    std::error_code ec;
    const fs::path here = fs::weakly_canonical(installed, ec);
    const fs::path programFolder = fs::weakly_canonical(folder, ec);
    return !ec && here == programFolder;
}
} // namespace

fs::path ProgramFolderPath() { return fs::path(ProgramFolderPathText()); }

std::vector<ShippedDataPlace> ShippedDataPlaces()
{
    if (auto dir = Env("KORVALO_DATA_DIR"); !dir.empty())
        return {{fs::path(dir), "named by KORVALO_DATA_DIR"}};
    std::vector<ShippedDataPlace> places;
    if (const fs::path exeDir = ExecutableFolder(); !exeDir.empty()) {
        places.push_back({exeDir / "data", "beside the program"});
        places.push_back({InstalledDataFolder(exeDir), "where it is installed"});
    }
#ifdef KORVALO_SOURCE_DATA_DIR
    places.push_back({fs::path(KORVALO_SOURCE_DATA_DIR), "the source tree it was built from"});
#endif
    return places;
}

std::string WhyShippedDataPlaceUnreadable(const fs::path& place)
{
    std::error_code ec;
    const fs::file_status status = fs::status(place, ec);
    // Not there at all is no reason: most places are not there for a given way of installing.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return ec.message();
    if (ec || !fs::is_directory(status))
        return {};
    if (const fs::directory_iterator listed(place, ec); ec)
        return ec.message();
    return {};
}

std::span<const std::string_view> ShippedFileList()
{
    static constexpr std::string_view files[] = {
#include "ShippedFileList.inc"
    };
    return files;
}

ShippedData ThisVersionShips()
{
    const auto list = ShippedFileList();
    return {std::vector<std::string>(list.begin(), list.end()), EarlierShippedVersions()};
}

namespace {

// What a place holds of the shipped files, seen without following a link (see LookAtShippedFiles).
struct ShippedFilesSeen
{
    std::vector<std::string> Lacking;
    // There, but this user may not read them (or the folder they lie in).
    std::vector<std::string> Unreadable;
    // The first link where a shipped file or a folder of them belongs (its path in the place).
    std::string Linked;
};
ShippedFilesSeen LookAtShippedFiles(const fs::path& place, const std::vector<std::string>& files);

// Why the place is no folder of the shipped files (see WhyNoShippedDataFolder), and whether files
// that are there are kept from this user.
struct ShippedPlaceSeen
{
    std::string Why;
    bool Unreadable = false;
};

// "a of the files Korvalo ships" ("a" without `ofThem`), "a and 3 other of the 45 files Korvalo
// ships".
std::string SomeShippedFiles(const std::vector<std::string>& some, std::size_t of, bool ofThem = true)
{
    if (some.size() == 1)
        return some.front() + (ofThem ? " of the files Korvalo ships" : "");
    return some.front() + " and " + std::to_string(some.size() - 1) + " other of the " + std::to_string(of) +
           " files Korvalo ships";
}

ShippedPlaceSeen LookAtShippedDataPlace(const fs::path& place, const std::vector<std::string>& files,
                                        const fs::path& programFolder)
{
    // Whoever owns a link on the way chooses what the start copies, and could lead it to files only
    // the one who starts may read.
    if (const std::optional<LinkOnTheWay> link = LinkOfAnotherUserOnTheWay(place))
        return {"it is reached through " + link->Link.string() + ", a symbolic link of " + OwnerName(link->Owner) +
                ", which Korvalo does not follow"};
    std::error_code ec;
    const fs::file_status status = fs::status(place, ec);
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return {"not there"};
    if (ec)
        return {ec.message()};
    if (!fs::is_directory(status))
        return {"not a folder"};
    if (const fs::directory_iterator listed(place, ec); ec)
        return {ec.message()};
    // The program folder's own files are the user's as much as the program's: taken for the shipped
    // ones, a changed file would be recorded as the program's and replaced at the next upgrade.
    if (!programFolder.empty()) {
        const fs::path here = fs::weakly_canonical(place, ec);
        const fs::path folder = fs::weakly_canonical(programFolder, ec);
        if (!ec && here == folder)
            return {"it is the program folder"};
        if (!ec && here.native().starts_with(folder.native() + "/"))
            return {"it lies in the program folder"};
    }
    // Only what is named is looked at: a folder of anything else (a prefix, a clone, a home
    // folder) is no folder of them however much it holds.
    const ShippedFilesSeen seen = LookAtShippedFiles(place, files);
    if (!seen.Linked.empty())
        return {"it holds a symbolic link in place of " + seen.Linked + ", which Korvalo does not follow"};
    if (seen.Lacking.empty() && seen.Unreadable.empty())
        return {};
    std::string why;
    if (seen.Lacking.size() == files.size()) {
        why = "it holds none of the " + std::to_string(files.size()) + " files Korvalo ships";
        // The likeliest slips: an install's prefix, a clone, for the folder of the files in them.
        for (const char* inside : {"share/korvalo", "data"})
            if (!files.empty() && fs::is_regular_file(place / inside / files.front(), ec) &&
                WhyNoShippedDataFolder(place / inside, files).empty()) {
                why += "; " + (place / inside).string() + " does";
                break;
            }
    } else if (!seen.Lacking.empty()) {
        why = "it lacks " + SomeShippedFiles(seen.Lacking, files.size());
    }
    if (seen.Unreadable.empty())
        return {why};
    // There all the same: a copy made under a strict umask, whose remedy is not a new install.
    const std::string me = OwnerName(::geteuid());
    if (!why.empty())
        why += ", and ";
    if (seen.Unreadable.size() == files.size())
        why +=
            "the user " + me + " may read none of the " + std::to_string(files.size()) + " files Korvalo ships there";
    else
        why += "the user " + me + " may not read " + SomeShippedFiles(seen.Unreadable, files.size(), false) + " there";
    return {why, true};
}

} // namespace

std::string WhyNoShippedDataFolder(const fs::path& place, const std::vector<std::string>& files,
                                   const fs::path& programFolder)
{
    return LookAtShippedDataPlace(place, files, programFolder).Why;
}

fs::path ShippedDataFolder(const std::vector<std::string>& files, const fs::path& programFolder)
{
    for (const ShippedDataPlace& place : ShippedDataPlaces())
        if (WhyNoShippedDataFolder(place.Folder, files, programFolder).empty())
            return place.Folder;
    return {};
}

std::string NoShippedDataMessage(const fs::path& folder, const std::vector<ShippedDataPlace>& places,
                                 const std::vector<std::string>& files, bool complete)
{
    std::string looked;
    bool unreadable = false;
    // The places that hold files this user may not read, or that it may not enter.
    std::vector<std::string> toRead;
    for (std::size_t i = 0; i < places.size(); ++i) {
        std::string why = WhyShippedDataPlaceUnreadable(places[i].Folder);
        unreadable = unreadable || !why.empty();
        bool closed = !why.empty();
        if (why.empty()) {
            const ShippedPlaceSeen seen = LookAtShippedDataPlace(places[i].Folder, files, folder);
            why = seen.Why;
            closed = seen.Unreadable;
        }
        if (closed)
            toRead.push_back(FolderItself(places[i].Folder).string());
        looked += (i == 0                   ? ""
                   : i + 1 == places.size() ? " and "
                                            : ", ") +
                  places[i].Folder.string() + " (" + places[i].Why + ": " + why + ")";
    }
    std::string readThem;
    for (const std::string& place : toRead)
        readThem += " " + place;
    const bool named = places.size() == 1 && places[0].Why.find("KORVALO_DATA_DIR") != std::string::npos;
    const std::string remedy =
        "install Korvalo again (cmake --install puts them in share/korvalo beside its bin folder), or set "
        "KORVALO_DATA_DIR to the folder that holds them (the share/korvalo of an install, the data of a clone)" +
        std::string(named ? ", or unset it" : "") +
        (unreadable       ? ", or let this user enter and read the folder that holds them and every folder above it"
         : toRead.empty() ? ""
                          : ", or let every user read the files there") +
        (toRead.empty() ? "" : " (chmod -R a+rX" + readThem + ")");
    const std::string found =
        "Korvalo found none of the data files it ships (death-message files, templates, help pages): it looked in " +
        (looked.empty() ? std::string("no place") : looked);
    if (complete)
        return found + ". The program folder " + folder.string() +
               " has every one of them from an earlier start, and Korvalo uses those; to let it bring them up to "
               "date when it is upgraded, " +
               remedy + ".";
    return found + ". " + static_cast<char>(std::toupper(static_cast<unsigned char>(remedy.front()))) +
           remedy.substr(1) + ". Until then the program folder " + folder.string() +
           " has only the files an earlier start put there.";
}

namespace {

// The name of the user with this id, else the id.
std::string UserName(uid_t uid)
{
    if (const passwd* entry = ::getpwuid(uid); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    return "user " + std::to_string(uid);
}

// The place of the folder that keeps this user out: the path itself when it belongs to another
// user, else the nearest folder above it (up to the program folder) that does.
fs::path BlockingPlace(const fs::path& folder, fs::path path)
{
    const uid_t me = ::geteuid();
    for (;;) {
        struct stat status;
        if (::lstat(path.c_str(), &status) == 0 && status.st_uid != me)
            return path;
        if (path == folder || !path.has_parent_path() || path.parent_path() == path)
            return {};
        path = path.parent_path();
    }
}

bool IsAccessDenied(int error) { return error == EACCES || error == EPERM; }

} // namespace

namespace {

// What the program folder's record says of one file: the digest of the version the program put
// there last, and the digest of the shipped version the user was told about because theirs was
// kept instead ("" for neither).
struct RecordedFile
{
    std::string Put;
    std::string Told;
    bool operator==(const RecordedFile&) const = default;
};

using ShippedRecord = std::map<std::string, RecordedFile>;
// The links the user put where a shipped file or folder belongs and was told of, by their place
// in the folder: the digest of where each points. Only the digest is kept: the record is readable
// by all, and where a link points may be nobody else's business.
using LinkRecord = std::map<std::string, std::string>;

// What the user was told of the places of the shipped files, each kept as one line of the record
// and told again only when it changes: the links (where each points), and the files this user may
// not read (whose each is and its mode, which the remedy told depends on).
struct ToldPlaces
{
    LinkRecord Links;
    LinkRecord Unreadable;
    bool operator==(const ToldPlaces&) const = default;
};

std::string RecordField(const std::string& digest) { return digest.empty() ? "-" : digest; }

bool IsDigest(std::string_view text)
{
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// One line a file: "<put> <told> <path>", "-" for a digest not known. Lines of another form, and
// lines of files this version does not ship, are passed over: the record only ever spares a
// user's file, never costs one, and never leads the seeding anywhere but to a shipped file. A link
// in the record's place is not followed, nor is anything but a file read: notFile names what else
// stands there (a named pipe would hold the start, and the folder's lock, for good).
// "link <digest> <place>" and "unreadable <digest> <place>" lines fill told: an earlier version
// passes them over, and at worst a place is told of once more.
// A record that is there as a file but cannot be opened or read sets unreadable (whose it is, its
// mode, why): what it holds is not known, and it is never taken for an empty one. So does a link in
// its place (found by the open, so one put there since a look is a link too) or a folder, neither
// followed nor replaced: its mode's type (S_IFLNK, S_IFDIR) says which.
ShippedRecord ReadShippedRecord(const fs::path& file, const std::set<std::string>& shipped, ToldPlaces& told,
                                std::string& notFile, std::optional<UnreadableFile>& unreadable)
{
    ShippedRecord record;
    const OpenedToRead in = OpenFileToRead(AT_FDCWD, file.c_str(), O_NOFOLLOW);
    notFile = in.Kind;
    struct stat status;
    if (in.Error == ELOOP || in.Kind == NonFileKindOf(S_IFDIR)) {
        notFile.clear();
        unreadable = UnreadableFile{::geteuid(), in.Error == ELOOP ? unsigned{S_IFLNK} : unsigned{S_IFDIR}, in.Error};
        return record;
    }
    if (in.Fd.get() < 0) {
        if (in.Kind.empty() && in.Error != ENOENT && in.Error != ELOOP && ::lstat(file.c_str(), &status) == 0 &&
            S_ISREG(status.st_mode))
            unreadable = UnreadableFile{status.st_uid, status.st_mode, in.Error};
        return record;
    }
    std::string text;
    if (!ReadAll(in.Fd.get(), text)) {
        const int error = errno;
        if (::fstat(in.Fd.get(), &status) == 0)
            unreadable = UnreadableFile{status.st_uid, status.st_mode, error};
        else
            unreadable = UnreadableFile{::geteuid(), 0, error};
        return record;
    }
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        const auto first = line.find(' ');
        const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second == std::string::npos || second + 1 >= line.size())
            continue;
        const std::string put = line.substr(0, first);
        const std::string digest = line.substr(first + 1, second - first - 1);
        if ((put == "link" || put == "unreadable") && IsDigest(digest)) {
            (put == "link" ? told.Links : told.Unreadable)[line.substr(second + 1)] = digest;
            continue;
        }
        if ((put != "-" && !IsDigest(put)) || (digest != "-" && !IsDigest(digest)))
            continue;
        std::string name = line.substr(second + 1);
        if (shipped.count(name) == 0)
            continue;
        record[std::move(name)] = {put == "-" ? "" : put, digest == "-" ? "" : digest};
    }
    return record;
}

std::string ShippedRecordText(const ShippedRecord& record, const ToldPlaces& told)
{
    std::string text;
    for (const auto& [file, entry] : record)
        text += RecordField(entry.Put) + " " + RecordField(entry.Told) + " " + file + "\n";
    for (const auto& [place, target] : told.Links)
        text += "link " + target + " " + place + "\n";
    for (const auto& [place, owner] : told.Unreadable)
        text += "unreadable " + owner + " " + place + "\n";
    return text;
}

// A file of the folder that equals a version an earlier release shipped was put there by the
// program (the folders filled before the record was kept have only this to go by).
bool IsEarlierShippedVersion(std::span<const ShippedVersion> earlier, const std::string& file,
                             const std::string& digest)
{
    for (const ShippedVersion& version : earlier)
        if (version.File == file && version.Sha256 == digest)
            return true;
    return false;
}

// Whether a file of `size` bytes may be one the seeding compares it with: the shipped file, the one
// the record says the program put there, or a version an earlier release shipped. Only the
// shipped file's size is known, so the others count as of its size only when they are that very
// file; a file of another size where none is left to match is known to be none of them unread.
bool MayBeAShippedVersion(std::int64_t size, std::int64_t shippedSize, const std::string& shippedDigest,
                          const std::string& put, std::span<const ShippedVersion> earlier, const std::string& file)
{
    if (size == shippedSize || (!put.empty() && put != shippedDigest))
        return true;
    for (const ShippedVersion& version : earlier)
        if (version.File == file && version.Sha256 != shippedDigest)
            return true;
    return false;
}

} // namespace

namespace {

// A folder of the program folder, opened without following a link, or why it could not be.
struct FolderInside
{
    enum class State { Open, Link, NotFolder, Denied, Failed };
    State Is = State::Open;
    Descriptor Fd;
    // The place the state is about, as a path in the program folder ("" the folder itself).
    std::string Place;
    std::string Reason;
};

std::string ParentOf(const std::string& relative)
{
    const auto slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string NameOf(const std::string& relative)
{
    const auto slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// Opens the folders of the program folder that the shipped files go into, one part at a time, each
// from the descriptor of the one above it and never through a link, making those that are missing:
// what the seeding writes lands inside the folder, whatever stands in it or is put there meanwhile.
class FoldersInside
{
public:
    // make: the missing folders are made; else they are told as failed.
    FoldersInside(const fs::path& root, bool make) : make_(make)
    {
        FolderInside top;
        top.Fd.Reset(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (top.Fd.get() < 0) {
            top.Is = IsAccessDenied(errno) ? FolderInside::State::Denied : FolderInside::State::Failed;
            top.Reason = std::strerror(errno);
        }
        opened_.emplace(std::string(), std::move(top));
    }

    const FolderInside& Open(const std::string& relative)
    {
        if (const auto known = opened_.find(relative); known != opened_.end())
            return known->second;
        const FolderInside& parent = Open(ParentOf(relative));
        FolderInside folder;
        if (parent.Is != FolderInside::State::Open) {
            folder.Is = parent.Is;
            folder.Place = parent.Place;
            folder.Reason = parent.Reason;
        } else {
            folder = OpenIn(parent, relative, make_);
        }
        return opened_.emplace(relative, std::move(folder)).first->second;
    }

    const std::map<std::string, FolderInside>& Opened() const { return opened_; }

private:
    static FolderInside OpenIn(const FolderInside& parent, const std::string& relative, bool make)
    {
        FolderInside folder;
        folder.Place = relative;
        const std::string name = NameOf(relative);
        const auto fail = [&](FolderInside::State state, int error, std::string place) {
            folder.Is = state;
            folder.Reason = std::strerror(error);
            folder.Place = std::move(place);
            return std::move(folder);
        };
        struct stat status;
        bool made = false;
        if (::fstatat(parent.Fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !make)
                return fail(IsAccessDenied(errno) ? FolderInside::State::Denied : FolderInside::State::Failed, errno,
                            parent.Place);
            made = ::mkdirat(parent.Fd.get(), name.c_str(), 0777) == 0;
            if (!made && errno != EEXIST)
                return fail(IsAccessDenied(errno) ? FolderInside::State::Denied : FolderInside::State::Failed, errno,
                            parent.Place);
        } else if (S_ISLNK(status.st_mode)) {
            folder.Is = FolderInside::State::Link;
            return folder;
        } else if (!S_ISDIR(status.st_mode)) {
            return fail(FolderInside::State::NotFolder, ENOTDIR, relative);
        }
        folder.Fd.Reset(::openat(parent.Fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.Fd.get() < 0) {
            if (errno == ELOOP) {
                folder.Is = FolderInside::State::Link;
                return folder;
            }
            return fail(IsAccessDenied(errno) ? FolderInside::State::Denied : FolderInside::State::Failed, errno,
                        relative);
        }
        // Read for all, whatever the umask, as the files put in it (FileReaders::All); a folder
        // that was there keeps its mode.
        if (made && ::fstat(folder.Fd.get(), &status) == 0)
            ::fchmod(folder.Fd.get(), (status.st_mode & 07777) | 0555);
        return folder;
    }

    bool make_;
    std::map<std::string, FolderInside> opened_;
};

ShippedFilesSeen LookAtShippedFiles(const fs::path& place, const std::vector<std::string>& files)
{
    // Walked as the seeding copies from it: a link in place of a file or a folder is not followed.
    // Copied, it would put whatever it points at (files only the one who starts may read) into the
    // program folder, readable by all.
    ShippedFilesSeen seen;
    FoldersInside inside(place, false);
    for (const std::string& file : files) {
        const FolderInside& dir = inside.Open(ParentOf(file));
        switch (dir.Is) {
        case FolderInside::State::Open: break;
        case FolderInside::State::Link:
            if (seen.Linked.empty())
                seen.Linked = dir.Place;
            continue;
        case FolderInside::State::Denied: seen.Unreadable.push_back(file); continue;
        case FolderInside::State::NotFolder:
        case FolderInside::State::Failed: seen.Lacking.push_back(file); continue;
        }
        const std::string name = NameOf(file);
        struct stat status;
        if (::fstatat(dir.Fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            (IsAccessDenied(errno) ? seen.Unreadable : seen.Lacking).push_back(file);
        } else if (S_ISLNK(status.st_mode)) {
            if (seen.Linked.empty())
                seen.Linked = file;
        } else if (!S_ISREG(status.st_mode)) {
            seen.Lacking.push_back(file);
        } else if (::faccessat(dir.Fd.get(), name.c_str(), R_OK, AT_EACCESS) != 0) {
            seen.Unreadable.push_back(file);
        }
    }
    return seen;
}

// The shipped file `name`, opened from the folders of the shipped files without following a link
// (a file or folder made one since the place was looked at fails with ELOOP); none, with errno
// set, when it cannot be, or when it is not a file.
Descriptor OpenShippedFile(FoldersInside& shippedFolders, const std::string& name)
{
    const FolderInside& dir = shippedFolders.Open(ParentOf(name));
    if (dir.Is != FolderInside::State::Open) {
        errno = dir.Is == FolderInside::State::Link ? ELOOP : dir.Is == FolderInside::State::Denied ? EACCES : ENOENT;
        return Descriptor();
    }
    // Not blocked by a pipe put in a file's place: such a one is refused below.
    Descriptor in(::openat(dir.Fd.get(), NameOf(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (in.get() >= 0 && (::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode))) {
        in.Reset();
        errno = EINVAL;
    }
    return in;
}

// A death-message file: a ".kvl" file (any letter case) of the program folder itself, where the
// client-log reader looks for them.
bool IsDeathMessageFile(const std::string& name)
{
    constexpr std::string_view ending = ".kvl";
    if (name.find('/') != std::string::npos || name.size() <= ending.size())
        return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Whether the open file of `size` bytes holds nothing but blanks and line ends: what "echo >" or an
// editor saving an emptied buffer leaves. Only a short file is read.
bool HoldsOnlyBlanks(int fd, off_t size)
{
    constexpr off_t most = 64;
    if (size <= 0 || size > most)
        return size == 0;
    char text[most];
    if (::pread(fd, text, static_cast<std::size_t>(size), 0) != size)
        return false;
    return std::all_of(text, text + size, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// "a", "a and b", "a, b and c".
std::string JoinedList(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// The note on the files named (paths in the folder, each in files): kept, and how to let Korvalo
// use them or have the shipped ones again; "" when none is named.
std::string UnreadableKeptText(const fs::path& folder, const std::vector<std::string>& named,
                               const std::map<std::string, UnreadableFile>& files)
{
    if (named.empty())
        return {};
    std::vector<std::string> described;
    std::vector<std::string> others;
    std::vector<std::string> own;
    for (const std::string& name : named) {
        const UnreadableFile& file = files.at(name);
        described.push_back(name + " (" + UnreadableWhy(file) + ")");
        if (IsAccessDenied(file.Error))
            (file.Owner == ::geteuid() ? own : others).push_back((folder / name).string());
    }
    const bool one = named.size() == 1;
    const std::string it = one ? "it" : "them";
    std::vector<std::string> remedies;
    for (const std::vector<std::string>* paths : {&others, &own})
        if (!paths->empty())
            remedies.push_back(ReadRemedy(*paths, paths == &own, it));
    return "Korvalo may not read " +
           (one ? described.front() + " of the program folder " + folder.string() + ", and cannot use it"
                : "these files of the program folder " + folder.string() +
                      ", and cannot use them: " + JoinedList(described)) +
           ". It keeps " +
           (one ? "the file as it is and puts no shipped one in its place"
                : "them as they are and puts no shipped ones in their place") +
           ". " + (remedies.empty() ? "To" : "To let it use " + it + ", " + JoinedList(remedies) + "; to") +
           " have the shipped " + (one ? "one" : "ones") + " instead, remove " + it + " and the next start copies " +
           it + ".";
}

} // namespace

SeedResult SeedProgramFolder(const fs::path& folder, const ShippedData& shipped)
{
    SeedResult result;
    const std::set<std::string> shippedNames(shipped.Files.begin(), shipped.Files.end());
    // Every folder a shipped file goes into gets its own side files removed, also when nothing is
    // copied this time.
    std::map<std::string, std::set<std::string>> namesByFolder;
    namesByFolder[""].insert(std::string(ShippedRecordName));
    for (const std::string& file : shipped.Files)
        namesByFolder[ParentOf(file)].insert(NameOf(file));
    const auto removeLeftovers = [&](FoldersInside& inside) {
        for (const auto& [place, names] : namesByFolder) {
            if (const FolderInside& dir = inside.Open(place); dir.Is == FolderInside::State::Open)
                RemoveSideFilesLeft(dir.Fd.get(), names);
        }
    };

    const fs::path source = ShippedDataFolder(shipped.Files, folder);
    if (source.empty()) {
        // Nothing is made without the files to put there.
        FoldersInside inside(folder, false);
        // Without them the folder keeps what it has: enough when it has every file.
        bool complete = true;
        for (const std::string& file : shipped.Files) {
            const FolderInside& dir = inside.Open(ParentOf(file));
            struct stat status;
            if (dir.Is != FolderInside::State::Open || ::fstatat(dir.Fd.get(), NameOf(file).c_str(), &status, 0) != 0 ||
                !S_ISREG(status.st_mode) || ::faccessat(dir.Fd.get(), NameOf(file).c_str(), R_OK, 0) != 0) {
                complete = false;
                break;
            }
        }
        // Installed there, the folder is its own folder of shipped files: nothing to bring, nothing to
        // tell. One that lacks a file is told, and installing again mends it.
        if (complete && InstalledIntoProgramFolder(folder)) {
            removeLeftovers(inside);
            return result;
        }
        (complete ? result.NoShippedFilesNote : result.NoShippedFiles) =
            NoShippedDataMessage(folder, ShippedDataPlaces(), shipped.Files, complete);
        removeLeftovers(inside);
        return result;
    }
    FoldersInside inside(folder, true);
    // Read as it was looked at: no link among the shipped files is followed.
    FoldersInside shippedFolders(source, false);
    result.ShippedFolder = source;
    // A place looked in before the one found that this user may not read (an installed share folder
    // closed to others) would have given other files, maybe of another version: said, not passed by.
    for (const ShippedDataPlace& place : ShippedDataPlaces()) {
        if (place.Folder == source)
            break;
        if (const std::string why = WhyShippedDataPlaceUnreadable(place.Folder); !why.empty())
            result.PlacesOutOfReach.push_back(place.Folder.string() + " (" + place.Why + ": " + why + ")");
    }
    const fs::path recordFile = folder / std::string(ShippedRecordName);
    ToldPlaces toldBefore;
    std::string recordNotFile;
    std::optional<UnreadableFile> recordUnreadable;
    const ShippedRecord before =
        ReadShippedRecord(recordFile, shippedNames, toldBefore, recordNotFile, recordUnreadable);
    ShippedRecord record = before;
    // What keeps this user out, by place: told once, with whose it is.
    std::set<fs::path> blocked;
    const auto blockedBy = [&](const fs::path& path) {
        const fs::path place = BlockingPlace(folder, path);
        if (place.empty())
            return false;
        for (const fs::path& known : blocked) {
            std::error_code ignored;
            if (place == known || fs::relative(place, known, ignored).native().rfind("..", 0) != 0)
                return true;
        }
        blocked.insert(place);
        return true;
    };
    std::set<std::string> links;
    // The files this user may not read, with what they are: whose, and why not.
    std::map<std::string, UnreadableFile> unreadable;
    // The files this user reads but could not bring up to date, and the folders that kept it from it.
    std::vector<std::string> notRefreshed;
    std::set<std::string> notRefreshedIn;
    for (const std::string& name : shipped.Files) {
        const fs::path from = source / name;
        const std::string parent = ParentOf(name);
        const std::string base = NameOf(name);
        const FolderInside& dir = inside.Open(parent);
        switch (dir.Is) {
        case FolderInside::State::Open: break;
        case FolderInside::State::Link: links.insert(dir.Place); continue;
        case FolderInside::State::Denied:
            // A folder this user cannot look into or write in holds nothing the copies could use.
            if (!blockedBy(folder / dir.Place))
                result.Failures.push_back(name + ": " + dir.Reason);
            continue;
        case FolderInside::State::NotFolder:
        case FolderInside::State::Failed: result.Failures.push_back(name + ": " + dir.Reason); continue;
        }
        struct stat status;
        const bool present = ::fstatat(dir.Fd.get(), base.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (present && S_ISLNK(status.st_mode)) {
            links.insert(name);
            continue;
        }
        // Anything else the user put in a file's place is theirs.
        if (present && !S_ISREG(status.st_mode))
            continue;
        // Without the record, a file that is there cannot be told from one the user changed (an
        // emptied template is theirs once the record lists it): only missing files are copied, and
        // nothing is told that the record could not keep as told.
        if (recordUnreadable && present)
            continue;
        const Descriptor in = OpenShippedFile(shippedFolders, name);
        const int openError = errno;
        const std::optional<std::string> digest =
            in.get() >= 0 ? DescriptorSha256Hex(in.get()) : std::optional<std::string>();
        const OpenedToRead here = present ? OpenFileToRead(dir.Fd.get(), base.c_str(), O_NOFOLLOW) : OpenedToRead{};
        // Put in the file's place since it was looked at: as anything else there, the user's.
        if (!here.Kind.empty())
            continue;
        if (present && here.Fd.get() < 0 && here.Error == ELOOP) {
            links.insert(name);
            continue;
        }
        // A file this user may not read may be what someone made of it (a template customised as
        // root under a strict umask and moved in): never replaced, only told, once.
        if (present && here.Fd.get() < 0 && here.Error != ENOENT) {
            unreadable[name] = {status.st_uid, status.st_mode, here.Error};
            continue;
        }
        const bool there = present && here.Fd.get() >= 0;
        const auto known = record.find(name);
        const RecordedFile entry = known == record.end() ? RecordedFile{} : known->second;
        struct stat fromStatus;
        // An empty file where the shipped one has contents is what a copy cut short leaves behind,
        // unless the record says the program put a version there: it writes its copies whole, by one
        // rename, so that one was emptied since, and is the user's (a template emptied to leave its
        // part out of the pages). A folder filled before the record, or a file it does not list, has
        // nothing to tell the two apart: copied again.
        // A death-message file is the exception: emptied (a slip of a redirection, an editor on a full
        // disk), it reads no log at all, and no user wants one so; it is copied again and named once.
        // A death-message file left with a blank line alone ("echo > Quake1Data.kvl") counts as emptied.
        const bool deathMessageFile = IsDeathMessageFile(name);
        const bool emptied =
            there && (status.st_size == 0 || (deathMessageFile && HoldsOnlyBlanks(here.Fd.get(), status.st_size))) &&
            in.get() >= 0 && ::fstat(in.get(), &fromStatus) == 0 && fromStatus.st_size > 0;
        const bool emptiedDeathMessageFile = emptied && !entry.Put.empty() && deathMessageFile;
        const bool cutShort = emptied && (entry.Put.empty() || emptiedDeathMessageFile);
        if (there && !cutShort) {
            // Sizes first: a file of a size none of the versions compared has is not read (a huge
            // sparse file in a shipped file's place would cost every start the time to read it).
            struct stat hereStatus;
            const bool otherSize = digest && ::fstat(in.get(), &fromStatus) == 0 &&
                                   ::fstat(here.Fd.get(), &hereStatus) == 0 &&
                                   !MayBeAShippedVersion(hereStatus.st_size, fromStatus.st_size, *digest, entry.Put,
                                                         shipped.Earlier, name);
            std::optional<std::string> hereDigest;
            if (!otherSize) {
                hereDigest = DescriptorSha256Hex(here.Fd.get());
                if (!hereDigest || !digest)
                    continue;
                if (*hereDigest == *digest) {
                    record[name] = {*digest, ""};
                    continue;
                }
            }
            // Changed by the user since the program put it there: kept, and said once for each new
            // version that it stands in for.
            if (otherSize ||
                (*hereDigest != entry.Put && !IsEarlierShippedVersion(shipped.Earlier, name, *hereDigest))) {
                const bool newVersion = entry.Put != *digest;
                if (newVersion && entry.Told != *digest)
                    (known == record.end() ? result.KeptUnrecorded : result.Kept).push_back(name);
                record[name] = {entry.Put, newVersion ? *digest : entry.Told};
                continue;
            }
        }
        if (in.get() < 0 || ::lseek(in.get(), 0, SEEK_SET) != 0) {
            result.Failures.push_back(name + ": " + from.string() + ": " +
                                      std::strerror(in.get() < 0 ? openError : errno));
            continue;
        }
        // Read for all, whatever the umask: another user's Korvalo in the same folder (a service user
        // after root tried a run once) uses the files this one puts there.
        const FileResult copied = CopyFileReplacingAt(dir.Fd.get(), base, in.get(), from, FileReaders::All);
        const int error = copied.Error;
        const std::string& reason = copied.Reason;
        if (copied) {
            if (digest)
                record[name] = {*digest, ""};
            if (emptiedDeathMessageFile)
                result.EmptiedCopiedAgain.push_back(name);
            continue;
        }
        if (IsAccessDenied(error)) {
            // One it reads serves as it is: said once for each version it stands in for, with how
            // to let a later start mend it.
            if (there && !cutShort) {
                RecordedFile& recorded = record[name];
                if (digest && recorded.Told != *digest) {
                    notRefreshed.push_back(name);
                    notRefreshedIn.insert(parent);
                    recorded.Told = *digest;
                }
                continue;
            }
            if (blockedBy(folder / parent))
                continue;
        }
        result.Failures.push_back(name + ": " + reason);
    }
    removeLeftovers(inside);
    std::sort(result.Kept.begin(), result.Kept.end());
    std::sort(result.KeptUnrecorded.begin(), result.KeptUnrecorded.end());
    // A link is the user's choice (a shared template folder, a dotfile manager), an unreadable file
    // maybe someone's work: told once, and again only when it points elsewhere (has another owner or
    // mode), or is back after a start found it gone.
    // Told only where the record can keep them as told (see recordUnreadable above).
    if (recordUnreadable) {
        links.clear();
        unreadable.clear();
    }
    ToldPlaces toldNow;
    const auto tellOnce = [](const LinkRecord& toldOf, LinkRecord& now, const std::string& place,
                             const std::string& digest, std::vector<std::string>& told) {
        if (const auto known = toldOf.find(place); known == toldOf.end() || known->second != digest)
            told.push_back(place);
        now[place] = digest;
    };
    for (const std::string& link : links) {
        const FolderInside& dir = inside.Open(ParentOf(link));
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(dir.Fd.get(), NameOf(link).c_str(), target, sizeof target);
        tellOnce(
            toldBefore.Links, toldNow.Links, link,
            Sha256Hex(length < 0 ? std::string_view() : std::string_view(target, static_cast<std::size_t>(length))),
            result.Links);
    }
    for (const auto& [name, file] : unreadable)
        tellOnce(toldBefore.Unreadable, toldNow.Unreadable, name,
                 Sha256Hex(std::to_string(file.Owner) + " " + std::to_string(file.Mode & 07777)), result.Unreadable);
    result.UnreadableKept = UnreadableKeptText(folder, result.Unreadable, unreadable);
    // The record is written only when it says something new: a start that changed nothing writes
    // nothing.
    if (recordUnreadable) {
        const bool own = recordUnreadable->Owner == ::geteuid();
        const unsigned type = recordUnreadable->Mode & S_IFMT;
        const std::string meanwhile = "it copies only the files it ships that are missing, leaves every file there "
                                      "as it is and does not write the record. ";
        const bool notFile = type == S_IFLNK || type == S_IFDIR;
        const std::string mended = std::string(", and the next start ") + (notFile ? "writes a new record and " : "") +
                                   "copies anew the shipped files it finds empty or unchanged (a template emptied on "
                                   "purpose among them).";
        if (notFile)
            result.RecordUnreadable = "The program folder's record of the files Korvalo put there, " +
                                      recordFile.string() + ", is " + NonFileKindOf(type) +
                                      ", not a file: Korvalo does not " +
                                      (type == S_IFLNK ? "follow it" : "look into it") + " and, until it is a file, " +
                                      meanwhile + "Remove it" + mended;
        else
            result.RecordUnreadable =
                "Korvalo may not read the program folder's record of the files it put there, " + recordFile.string() +
                " (" + UnreadableWhy(*recordUnreadable) + "): until it can, " + meanwhile +
                (IsAccessDenied(recordUnreadable->Error)
                     ? "To let it read the record, " + ReadRemedy({recordFile.string()}, own, "it") + "; or remove it"
                     : std::string("Remove it")) +
                mended;
    } else if (record != before || toldNow != toldBefore) {
        const FileResult written = WriteFileReplacing(recordFile, ShippedRecordText(record, toldNow), FileReaders::All);
        if (!written && !(::access(folder.c_str(), W_OK | X_OK) != 0 && blockedBy(recordFile)))
            result.Failures.push_back(std::string(ShippedRecordName) + ": " +
                                      (recordNotFile.empty() ? "" : recordNotFile + " stands there: ") +
                                      written.Reason);
        // What stood there is gone now: said this once.
        else if (written && !recordNotFile.empty())
            result.RecordSetAside = "The program folder's record of the files Korvalo put there, " +
                                    recordFile.string() + ", was " + recordNotFile +
                                    ", no file: Korvalo read nothing from it and wrote a new record in its place.";
    }
    const std::string me = UserName(::geteuid());
    if (!notRefreshed.empty()) {
        std::vector<std::string> why;
        bool chown = false;
        std::vector<std::string> readOnly;
        for (const std::string& place : notRefreshedIn) {
            const fs::path path = place.empty() ? folder : folder / place;
            struct stat status;
            if (::lstat(path.c_str(), &status) == 0 && status.st_uid != ::geteuid()) {
                why.push_back(path.string() + " belongs to " + UserName(status.st_uid));
                chown = true;
            } else {
                why.push_back(path.string() + " is read-only");
                readOnly.push_back(FolderItself(path).string());
            }
        }
        std::vector<std::string> remedies;
        if (chown)
            remedies.push_back("give the program folder to " + me + " (chown -R " + ChownOwner(::geteuid()) + " " +
                               FolderItself(folder).string() + ")");
        if (!readOnly.empty()) {
            std::string folders;
            for (const std::string& path : readOnly)
                folders += " " + path;
            remedies.push_back("let " + me + " write in it (chmod u+w" + folders + ")");
        }
        const bool one = notRefreshed.size() == 1;
        result.NotRefreshed = "Korvalo could not bring " + std::string(one ? "this file" : "these files") +
                              " of the program folder " + folder.string() +
                              " up to date with the version it ships, and uses " + (one ? "the one" : "the ones") +
                              " there: " + JoinedList(notRefreshed) + " (" + JoinedList(why) +
                              "). To let the next start do it, " + JoinedList(remedies) + ".";
    }
    if (!blocked.empty()) {
        std::set<std::string> owners;
        std::vector<std::string> places;
        for (const fs::path& place : blocked) {
            struct stat status;
            if (::lstat(place.c_str(), &status) == 0)
                owners.insert(UserName(status.st_uid));
            places.push_back(place.string());
        }
        const std::string it = blocked.size() == 1 ? "it" : "them";
        result.Blocked = JoinedList(places) + (blocked.size() == 1 ? " belongs" : " belong") + " to " +
                         JoinedList(std::vector<std::string>(owners.begin(), owners.end())) + ", so the user " + me +
                         " cannot read or replace the data files Korvalo keeps there: give " + it + " to " + me +
                         " (chown -R " + ChownOwner(::geteuid()) + " " + FolderItself(folder).string() +
                         "), or remove " + it + ", and the next start copies the files anew.";
    }
    return result;
}

SeedResult SeedProgramFolder(const fs::path& folder, UserInterface& ui, const ShippedData& shipped)
{
    SeedResult seeded = SeedProgramFolder(folder, shipped);
    if (const std::string message = SeedFailureMessage(folder, seeded); !message.empty())
        ui.Message(message);
    if (const std::string remark = SeedRemark(folder, seeded); !remark.empty())
        ui.Remark(remark);
    return seeded;
}

std::string SeedFailureMessage(const fs::path& folder, const SeedResult& seeded)
{
    std::string message = seeded.NoShippedFiles;
    const auto add = [&message](const std::string& text) {
        if (!text.empty())
            message += (message.empty() ? "" : "\n") + text;
    };
    if (!seeded.Failures.empty()) {
        add("Korvalo could not copy its data files into the program folder " + folder.string() + ":");
        for (const std::string& failure : seeded.Failures)
            message += "\n" + failure;
    }
    add(seeded.Blocked);
    add(seeded.RecordUnreadable);
    if (!seeded.PlacesOutOfReach.empty()) {
        std::string places;
        for (const std::string& place : seeded.PlacesOutOfReach)
            places += (places.empty() ? "" : ", ") + place;
        add("Korvalo may not read the data files it ships in " + places + ", and took them from " +
            seeded.ShippedFolder.string() +
            " instead, which may hold another version of them. Let every user enter and read that folder and every "
            "folder above it (chmod a+rX).");
    }
    return message;
}

std::string SeedKeptMessage(const fs::path& folder, const SeedResult& seeded)
{
    if (seeded.Kept.empty() && seeded.KeptUnrecorded.empty())
        return {};
    std::string message;
    if (!seeded.Kept.empty()) {
        const bool one = seeded.Kept.size() == 1;
        message =
            "This version of Korvalo ships " + std::string(one ? "a new version of a file" : "new versions of files") +
            " that you changed in the program folder " + folder.string() + "; yours " + (one ? "is" : "are") +
            " kept, and the new " + (one ? "one lies" : "ones lie") + " in " + seeded.ShippedFolder.string() + ":";
        for (const std::string& file : seeded.Kept)
            message += "\n" + file;
    }
    if (!seeded.KeptUnrecorded.empty()) {
        // Filled by a version that kept no record: the shipped file may be the very one the user's
        // began from, so it is not called new.
        const bool one = seeded.KeptUnrecorded.size() == 1;
        message += std::string(message.empty() ? "" : "\n") + "You changed " + (one ? "a file" : "files") +
                   " in the program folder " + folder.string() +
                   " before Korvalo recorded which version it put there; yours " + (one ? "is" : "are") +
                   " kept, and the " + (one ? "one" : "ones") + " this version ships " + (one ? "lies" : "lie") +
                   " in " + seeded.ShippedFolder.string() +
                   " (the version yours began from, or a newer one: compare them):";
        for (const std::string& file : seeded.KeptUnrecorded)
            message += "\n" + file;
    }
    message += "\nTo take a new one, copy it over yours, or remove yours and the next start puts the new one there.";
    return message;
}

std::string SeedRemark(const fs::path& folder, const SeedResult& seeded)
{
    std::string remark;
    const auto add = [&remark](const std::string& text) {
        if (!text.empty())
            remark += (remark.empty() ? "" : "\n") + text;
    };
    add(seeded.NoShippedFilesNote);
    add(SeedKeptMessage(folder, seeded));
    add(seeded.NotRefreshed);
    add(seeded.UnreadableKept);
    add(seeded.RecordSetAside);
    if (!seeded.EmptiedCopiedAgain.empty()) {
        const bool one = seeded.EmptiedCopiedAgain.size() == 1;
        add(std::string(one ? "The death-message file " : "The death-message files ") +
            JoinedList(seeded.EmptiedCopiedAgain) + " in the program folder " + folder.string() +
            (one ? " was" : " were") + " empty, and an empty one reads no client log: Korvalo put the " +
            (one ? "one" : "ones") + " it ships there again.");
    }
    if (!seeded.Links.empty()) {
        const bool one = seeded.Links.size() == 1;
        add("The program folder " + folder.string() + " has " +
            (one ? std::string("a symbolic link") : std::string("symbolic links")) + " where Korvalo keeps " +
            (one ? "a file" : "files") + " it ships: " + JoinedList(seeded.Links) +
            ". Korvalo follows no link there and leaves " + (one ? "it" : "them") + " as " +
            (one ? "it is" : "they are") + "; to have the shipped " + (one ? "one" : "ones") + " again, remove " +
            (one ? "it" : "them") + " and the next start copies " + (one ? "it" : "them") + ".");
    }
    return remark;
}

bool IsBareFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string FileInFolder(std::string_view folder, std::string_view name)
{
    if (!name.empty() && name.front() == '/')
        return std::string(name);
    const bool separator = !folder.empty() && folder.back() != '/';
    std::string path;
    path.reserve(folder.size() + (separator ? 1 : 0) + name.size());
    path.append(folder);
    if (separator)
        path += '/';
    path.append(name);
    return path;
}

std::string UnreadableWhy(const UnreadableFile& file)
{
    if (!IsAccessDenied(file.Error))
        return std::strerror(file.Error);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", file.Mode & 07777);
    return UserName(file.Owner) + "'s, mode " + mode;
}

std::string ReadRemedy(const std::vector<std::string>& paths, bool own, const std::string& it)
{
    const uid_t me = ::geteuid();
    std::string listed;
    for (const std::string& path : paths)
        listed += " " + path;
    return own ? "let " + UserName(me) + " read " + it + " (chmod u+r" + listed + ")"
               : "give " + it + " to " + UserName(me) + " (chown " + ChownOwner(me) + listed + ")";
}

fs::path ProgramFolder() { return fs::path(ProgramFolderPathText()); }

std::string ProgramFolderText() { return ProgramFolderPathText(); }

fs::path MakeProgramFolder()
{
    const std::string folder = ProgramFolderPathText();
    // Another user's link on the way would have this start make, write and open its files wherever
    // that user points it, a folder only this user may write among them.
    if (const std::optional<LinkOnTheWay> link = LinkOfAnotherUserOnTheWay(folder))
        throw std::runtime_error(ProgramFolderLinkMessage(folder, *link));
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            throw std::runtime_error("Cannot create the program folder " + folder + ": " + ec.message());
    }
    return fs::path(folder);
}

} // namespace shared
