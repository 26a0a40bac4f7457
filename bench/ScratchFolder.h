#pragma once
// A fresh temporary folder for a benchmark's files, removed with everything in it when the
// object goes (for a static one: when the program ends).

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace bench {

struct ScratchFolder
{
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvalo-bench-XXXXXX").string();
        if (const char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path path;
};

// The HTML pages an export wrote into a folder.
inline std::size_t PageFiles(const std::filesystem::path& folder)
{
    std::size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".html")
            ++pages;
    return pages;
}

} // namespace bench
