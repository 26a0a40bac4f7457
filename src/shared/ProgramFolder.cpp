#include "shared/ProgramFolder.h"

#include "shared/FileReplacing.h"
#include "shared/UserInterface.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shared {

namespace {
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path ExecutableFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}
} // namespace

fs::path ProgramFolderPath()
{
    if (auto home = Env("KORVALO_HOME"); !home.empty())
        return fs::path(home);
    if (auto xdg = Env("XDG_DATA_HOME"); !xdg.empty())
        return fs::path(xdg) / "korvalo";
    if (auto home = Env("HOME"); !home.empty())
        return fs::path(home) / ".local" / "share" / "korvalo";
    return fs::current_path() / "korvalo";
}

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

std::vector<std::string> SeedProgramFolder(const fs::path& folder)
{
    std::vector<std::string> failures;
    const fs::path source = ShippedDataFolder();
    std::error_code ec;
    if (source.empty() || !fs::is_directory(source, ec))
        return failures;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), source, ec);
        if (ec)
            break;
        const fs::path target = folder / relative;
        std::error_code fileError;
        if (it->is_directory(fileError)) {
            fs::create_directories(target, fileError);
            continue;
        }
        const bool present = fs::exists(target, fileError);
        // An empty file where the shipped one has contents is what a copy cut short leaves behind.
        if (present && !(fs::is_regular_file(target, fileError) && fs::file_size(target, fileError) == 0 &&
                         it->file_size(fileError) > 0))
            continue;
        std::string reason;
        if (!fs::is_directory(target.parent_path(), fileError) &&
            !fs::create_directories(target.parent_path(), fileError))
            reason = fileError ? fileError.message() : "the folder could not be made";
        else if (const FileResult copied = CopyFileReplacing(it->path(), target); !copied)
            reason = copied.Reason;
        if (!reason.empty())
            failures.push_back(relative.string() + ": " + reason);
    }
    if (ec)
        failures.push_back(source.string() + ": " + ec.message());
    return failures;
}

std::string SeedFailureMessage(const fs::path& folder, const std::vector<std::string>& failures)
{
    std::string message = "Korvalo could not copy its data files into the program folder " + folder.string() + ":";
    for (const std::string& failure : failures)
        message += "\n" + failure;
    return message;
}

bool IsBareFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string FileInFolder(std::string folder, std::string_view name)
{
    if (!name.empty() && name.front() == '/')
        return std::string(name);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += name;
    return folder;
}

namespace {

fs::path ProgramFolderSeeded(std::vector<std::string>& failures)
{
    const fs::path folder = ProgramFolderPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            throw std::runtime_error("Cannot create the program folder " + folder.string() + ": " + ec.message());
    }
    // A folder made by an earlier version lacks what this one ships (new templates, the style
    // sheet): the missing files are added once per run, and files already there are kept.
    static std::mutex seeding;
    static std::set<fs::path> seeded;
    std::lock_guard<std::mutex> lock(seeding);
    if (seeded.insert(folder).second)
        failures = SeedProgramFolder(folder);
    return folder;
}

} // namespace

fs::path ProgramFolder()
{
    std::vector<std::string> failures;
    return ProgramFolderSeeded(failures);
}

fs::path ProgramFolder(UserInterface& ui)
{
    std::vector<std::string> failures;
    const fs::path folder = ProgramFolderSeeded(failures);
    if (!failures.empty())
        ui.Message(SeedFailureMessage(folder, failures));
    return folder;
}

} // namespace shared
