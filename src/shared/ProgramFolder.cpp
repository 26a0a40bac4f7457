#include "shared/ProgramFolder.h"

#include "shared/FileReplacing.h"
#include "shared/UserInterface.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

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

std::string ProgramFolderSeeded(std::vector<std::string>& failures)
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
    std::vector<std::string> failures;
    return fs::path(ProgramFolderSeeded(failures));
}

std::string ProgramFolderText()
{
    std::vector<std::string> failures;
    return ProgramFolderSeeded(failures);
}

fs::path ProgramFolder(UserInterface& ui)
{
    std::vector<std::string> failures;
    const fs::path folder(ProgramFolderSeeded(failures));
    if (!failures.empty())
        ui.Message(SeedFailureMessage(folder, failures));
    return folder;
}

} // namespace shared
