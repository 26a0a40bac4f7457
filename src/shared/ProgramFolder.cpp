#include "shared/ProgramFolder.h"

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

void SeedProgramFolder(const fs::path& folder)
{
    const fs::path source = ShippedDataFolder();
    std::error_code ec;
    if (source.empty() || !fs::is_directory(source, ec))
        return;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), source, ec);
        if (ec)
            break;
        const fs::path target = folder / relative;
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
        } else if (!fs::exists(target, ec)) {
            fs::create_directories(target.parent_path(), ec);
            fs::copy_file(it->path(), target, fs::copy_options::skip_existing, ec);
        }
    }
}

bool IsBareFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

fs::path ProgramFolder()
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
        SeedProgramFolder(folder);
    return folder;
}

} // namespace shared
