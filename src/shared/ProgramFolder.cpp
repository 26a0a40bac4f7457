#include "shared/ProgramFolder.h"

#include "shared/FileKind.h"
#include "shared/FileReplacing.h"
#include "shared/Sha256.h"
#include "shared/ShippedFileHistory.h"
#include "shared/UserInterface.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <cerrno>

#include <pwd.h>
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
} // namespace

fs::path ProgramFolderPath() { return fs::path(ProgramFolderPathText()); }

std::vector<ShippedDataPlace> ShippedDataPlaces()
{
    if (auto dir = Env("KORVALO_DATA_DIR"); !dir.empty())
        return {{fs::path(dir), "named by KORVALO_DATA_DIR"}};
    std::vector<ShippedDataPlace> places;
    if (const fs::path exeDir = ExecutableFolder(); !exeDir.empty()) {
        places.push_back({exeDir / "data", "beside the program"});
        places.push_back({(exeDir / ".." / "share" / "korvalo").lexically_normal(), "where it is installed"});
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

fs::path ShippedDataFolder()
{
    // An empty folder (an install cut short, a mount over the tree) holds none of them either.
    for (const ShippedDataPlace& place : ShippedDataPlaces()) {
        std::error_code ec;
        if (fs::is_directory(place.Folder, ec) && fs::directory_iterator(place.Folder, ec) != fs::directory_iterator())
            return place.Folder;
    }
    return {};
}

std::string NoShippedDataMessage(const fs::path& folder, const std::vector<ShippedDataPlace>& places)
{
    std::string looked;
    bool unreadable = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string why = WhyShippedDataPlaceUnreadable(places[i].Folder);
        unreadable = unreadable || !why.empty();
        looked += (i == 0                   ? ""
                   : i + 1 == places.size() ? " and "
                                            : ", ") +
                  places[i].Folder.string() + " (" + places[i].Why + (why.empty() ? "" : ": " + why) + ")";
    }
    const bool named = places.size() == 1 && places[0].Why.find("KORVALO_DATA_DIR") != std::string::npos;
    return "Korvalo found none of the data files it ships (death-message files, templates, help pages): it looked in " +
           (looked.empty() ? std::string("no place") : looked) +
           (places.size() == 1 ? ", which is no folder of them that it can read."
                               : ", and none of them is a folder of them that it can read.") +
           " Install Korvalo again (cmake --install puts them in "
           "share/korvalo beside its bin folder), or set KORVALO_DATA_DIR to the folder that holds them" +
           (named ? ", or unset it" : "") +
           (unreadable ? ", or let this user enter and read the folder that holds them and every folder above it"
                       : "") +
           ". Until then the program folder " + folder.string() + " has only the files an earlier start put there.";
}

namespace {

// Read for all, whatever the umask: another user's Korvalo in the same folder (a service user after
// root tried a run once) uses the files and folders this one puts there.
void ReadableByAll(const fs::path& path, bool folder)
{
    fs::perms all = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    if (folder)
        all |= fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    std::error_code ignored;
    fs::permissions(path, all, fs::perm_options::add, ignored);
}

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

std::string RecordField(const std::string& digest) { return digest.empty() ? "-" : digest; }

bool IsDigest(std::string_view text)
{
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// One line a file: "<put> <told> <path>", "-" for a digest not known. Lines of another form are
// passed over: the record only ever spares a user's file, never costs one.
ShippedRecord ReadShippedRecord(const fs::path& file)
{
    ShippedRecord record;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find(' ');
        const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second == std::string::npos || second + 1 >= line.size())
            continue;
        const std::string put = line.substr(0, first);
        const std::string told = line.substr(first + 1, second - first - 1);
        if ((put != "-" && !IsDigest(put)) || (told != "-" && !IsDigest(told)))
            continue;
        record[line.substr(second + 1)] = {put == "-" ? "" : put, told == "-" ? "" : told};
    }
    return record;
}

std::string ShippedRecordText(const ShippedRecord& record)
{
    std::string text;
    for (const auto& [file, entry] : record)
        text += RecordField(entry.Put) + " " + RecordField(entry.Told) + " " + file + "\n";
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

} // namespace

SeedResult SeedProgramFolder(const fs::path& folder, std::span<const ShippedVersion> earlier)
{
    SeedResult result;
    const fs::path source = ShippedDataFolder();
    if (source.empty()) {
        result.NoShippedFiles = NoShippedDataMessage(folder, ShippedDataPlaces());
        return result;
    }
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
    const ShippedRecord before = ReadShippedRecord(recordFile);
    ShippedRecord record = before;
    std::error_code ec;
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
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), source, ec);
        if (ec)
            break;
        const fs::path target = folder / relative;
        std::error_code fileError;
        if (it->is_directory(fileError)) {
            struct stat status;
            if (::stat(target.c_str(), &status) != 0 && errno == ENOENT) {
                if (fs::create_directories(target, fileError))
                    ReadableByAll(target, true);
            }
            // A folder this user cannot look into holds nothing the copies could use or mend.
            if (::access(target.c_str(), R_OK | X_OK) != 0 && IsAccessDenied(errno) && blockedBy(target))
                it.disable_recursion_pending();
            continue;
        }
        const std::string name = relative.generic_string();
        struct stat status;
        const bool present = ::lstat(target.c_str(), &status) == 0;
        if (!present && errno != ENOENT && IsAccessDenied(errno) && blockedBy(target.parent_path()))
            continue;
        // A link or anything else the user put in a file's place is theirs.
        if (present && !S_ISREG(status.st_mode))
            continue;
        const std::optional<std::string> shipped = FileSha256Hex(it->path());
        // An empty file where the shipped one has contents is what a copy cut short leaves behind;
        // one this user cannot read is of no use either, and is replaced where it can be.
        const bool cutShort = present && status.st_size == 0 && it->file_size(fileError) > 0;
        const bool unreadable = present && ::access(target.c_str(), R_OK) != 0;
        if (present && !cutShort && !unreadable) {
            const std::optional<std::string> here = FileSha256Hex(target);
            if (!here || !shipped)
                continue;
            const auto known = record.find(name);
            const RecordedFile entry = known == record.end() ? RecordedFile{} : known->second;
            if (*here == *shipped) {
                record[name] = {*shipped, ""};
                continue;
            }
            // Changed by the user since the program put it there: kept, and said once for each new
            // version that it stands in for.
            if (*here != entry.Put && !IsEarlierShippedVersion(earlier, name, *here)) {
                const bool newVersion = entry.Put != *shipped;
                if (newVersion && entry.Told != *shipped)
                    (known == record.end() ? result.KeptUnrecorded : result.Kept).push_back(name);
                record[name] = {entry.Put, newVersion ? *shipped : entry.Told};
                continue;
            }
        }
        std::string reason;
        if (!fs::is_directory(target.parent_path(), fileError) &&
            !fs::create_directories(target.parent_path(), fileError))
            reason = fileError ? fileError.message() : "the folder could not be made";
        else if (const FileResult copied = CopyFileReplacing(it->path(), target); !copied)
            reason = copied.Reason;
        else
            ReadableByAll(target, false);
        if (reason.empty()) {
            if (shipped)
                record[name] = {*shipped, ""};
            continue;
        }
        // Kept out by a file or folder of another user: said once for its place.
        if ((::access(target.parent_path().c_str(), W_OK | X_OK) != 0 || unreadable) &&
            blockedBy(unreadable ? target : target.parent_path()))
            continue;
        result.Failures.push_back(name + ": " + reason);
    }
    if (ec)
        result.Failures.push_back(source.string() + ": " + ec.message());
    std::sort(result.Kept.begin(), result.Kept.end());
    std::sort(result.KeptUnrecorded.begin(), result.KeptUnrecorded.end());
    // The record is written only when it says something new: a start that changed nothing writes
    // nothing.
    if (record != before) {
        if (const FileResult written = WriteFileReplacing(recordFile, ShippedRecordText(record)); written)
            ReadableByAll(recordFile, false);
        else if (!(::access(folder.c_str(), W_OK | X_OK) != 0 && blockedBy(recordFile)))
            result.Failures.push_back(std::string(ShippedRecordName) + ": " + written.Reason);
    }
    if (!blocked.empty()) {
        std::set<std::string> owners;
        std::string places;
        std::size_t n = 0;
        for (const fs::path& place : blocked) {
            struct stat status;
            if (::lstat(place.c_str(), &status) == 0)
                owners.insert(UserName(status.st_uid));
            places += (n == 0 ? "" : n + 1 == blocked.size() ? " and " : ", ") + place.string();
            ++n;
        }
        std::string whose;
        n = 0;
        for (const std::string& owner : owners) {
            whose += (n == 0 ? "" : n + 1 == owners.size() ? " and " : ", ") + owner;
            ++n;
        }
        const std::string me = UserName(::geteuid());
        const std::string it = blocked.size() == 1 ? "it" : "them";
        result.Blocked = places + (blocked.size() == 1 ? " belongs" : " belong") + " to " + whose + ", so the user " +
                         me + " cannot read or replace the data files Korvalo keeps there: give " + it + " to " + me +
                         " (chown -R " + ChownOwner(::geteuid()) + " " + folder.string() + "), or remove " + it +
                         ", and the next start copies the files anew.";
    }
    return result;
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

namespace {

std::string ProgramFolderSeeded(SeedResult& failures)
{
    std::string folder = ProgramFolderPathText();
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            throw std::runtime_error("Cannot create the program folder " + folder + ": " + ec.message());
    }
    // A folder made by an earlier version lacks what this one ships (new templates, the style
    // sheet) or holds older versions of it: brought up to date once per run, keeping the files
    // the user changed.
    static std::mutex seeding;
    static std::set<std::string> seeded;
    std::lock_guard<std::mutex> lock(seeding);
    // A folder seeded before is found without copying its name.
    if (seeded.insert(folder).second)
        failures = SeedProgramFolder(folder);
    return folder;
}

} // namespace

fs::path ProgramFolder()
{
    SeedResult failures;
    return fs::path(ProgramFolderSeeded(failures));
}

std::string ProgramFolderText()
{
    SeedResult failures;
    return ProgramFolderSeeded(failures);
}

fs::path ProgramFolder(UserInterface& ui)
{
    SeedResult failures;
    const fs::path folder(ProgramFolderSeeded(failures));
    if (const std::string message = SeedFailureMessage(folder, failures); !message.empty())
        ui.Message(message);
    if (const std::string kept = SeedKeptMessage(folder, failures); !kept.empty())
        ui.Remark(kept);
    return folder;
}

} // namespace shared
