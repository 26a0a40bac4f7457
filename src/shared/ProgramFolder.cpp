#include "shared/ProgramFolder.h"

#include "shared/FileReplacing.h"
#include "shared/UserInterface.h"

#include <cstdlib>
#include <mutex>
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

fs::path ShippedDataFolder()
{
    if (auto dir = Env("KORVALO_DATA_DIR"); !dir.empty())
        return fs::path(dir);
    std::error_code ec;
    const fs::path exeDir = ExecutableFolder();
    if (!exeDir.empty()) {
        for (const fs::path& candidate : {exeDir / "data", exeDir / ".." / "share" / "korvalo"}) {
            if (fs::is_directory(candidate, ec))
                return candidate;
        }
    }
#ifdef KORVALO_SOURCE_DATA_DIR
    return fs::path(KORVALO_SOURCE_DATA_DIR);
#else
    return {};
#endif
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

SeedResult SeedProgramFolder(const fs::path& folder)
{
    SeedResult result;
    const fs::path source = ShippedDataFolder();
    std::error_code ec;
    if (source.empty() || !fs::is_directory(source, ec))
        return result;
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
        struct stat status;
        const bool present = ::lstat(target.c_str(), &status) == 0;
        if (!present && errno != ENOENT && IsAccessDenied(errno) && blockedBy(target.parent_path()))
            continue;
        // An empty file where the shipped one has contents is what a copy cut short leaves behind;
        // one this user cannot read is of no use either, and is replaced where it can be.
        const bool cutShort = present && S_ISREG(status.st_mode) && status.st_size == 0 && it->file_size(fileError) > 0;
        const bool unreadable = present && S_ISREG(status.st_mode) && ::access(target.c_str(), R_OK) != 0;
        if (present && !cutShort && !unreadable)
            continue;
        std::string reason;
        if (!fs::is_directory(target.parent_path(), fileError) &&
            !fs::create_directories(target.parent_path(), fileError))
            reason = fileError ? fileError.message() : "the folder could not be made";
        else if (const FileResult copied = CopyFileReplacing(it->path(), target); !copied)
            reason = copied.Reason;
        else
            ReadableByAll(target, false);
        if (reason.empty())
            continue;
        // Kept out by a file or folder of another user: said once for its place.
        if ((::access(target.parent_path().c_str(), W_OK | X_OK) != 0 || unreadable) &&
            blockedBy(unreadable ? target : target.parent_path()))
            continue;
        result.Failures.push_back(relative.string() + ": " + reason);
    }
    if (ec)
        result.Failures.push_back(source.string() + ": " + ec.message());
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
                         " (chown -R " + me + " " + folder.string() + "), or remove " + it +
                         ", and the next start copies the files anew.";
    }
    return result;
}

std::string SeedFailureMessage(const fs::path& folder, const SeedResult& seeded)
{
    if (seeded.Failures.empty())
        return seeded.Blocked;
    std::string message = "Korvalo could not copy its data files into the program folder " + folder.string() + ":";
    for (const std::string& failure : seeded.Failures)
        message += "\n" + failure;
    if (!seeded.Blocked.empty())
        message += "\n" + seeded.Blocked;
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
    // sheet): the missing files are added once per run, and files already there are kept.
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
    if (!failures.empty())
        ui.Message(SeedFailureMessage(folder, failures));
    return folder;
}

} // namespace shared
