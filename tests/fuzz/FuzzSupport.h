#pragma once
// What every fuzz target shares: a private program folder for the process, the input written to
// a file there (the readers take paths, as the program hands them), and an input cut in two.

#include "shared/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace fuzzsupport {

// A folder of this process under the temporary folder, made the program folder ($KORVALO_HOME)
// on first use; removed at exit.
inline const std::filesystem::path& Home()
{
    static const std::filesystem::path home = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvalo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        setenv("KORVALO_HOME", pattern.c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::getenv("KORVALO_HOME"), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return home;
}

// Writes bytes to a file of the program folder (replacing it) and returns its path. The file is
// opened afresh each time (a reader may remove or replace it, as the INI reader does with a
// damaged file), but without a stream and its buffer: a short input costs four system calls. The
// old file is written over and then cut to length; emptying it first would give back its pages
// only to take them again.
inline const std::filesystem::path& WriteFile(const std::string& name, std::string_view bytes)
{
    static std::unordered_map<std::string, std::filesystem::path> paths;
    auto at = paths.find(name);
    if (at == paths.end())
        at = paths.emplace(name, Home() / name).first;
    shared::Descriptor out(::open(at->second.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    // A failure here is the fuzzer's own, not the reader's.
    if (out.get() < 0 || !shared::WriteAll(out.get(), bytes) ||
        ::ftruncate(out.get(), static_cast<off_t>(bytes.size())) != 0 || out.Close() != 0)
        std::abort();
    return at->second;
}

// The two files of an input that carries two: the part before the first separator line and the
// part after it (the second part is empty when there is no separator).
inline constexpr std::string_view Separator = "\n--8<--\n";

inline std::pair<std::string_view, std::string_view> CutInTwo(std::string_view input)
{
    const auto at = input.find(Separator);
    if (at == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, at), input.substr(at + Separator.size())};
}

inline std::string_view View(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzzsupport
