#pragma once
// The tests' fixtures (tests/data).

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A file or folder under the fixtures.
inline std::filesystem::path Data(const std::string& relative)
{
    return std::filesystem::path(KORVALO_TEST_DATA_DIR) / relative;
}

// The text without its lines that begin with prefix past the first keep of them: a fixture with
// fewer lines of one kind.
inline std::string KeepFirstLinesOf(const std::string& text, std::string_view prefix, int keep)
{
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        const std::string_view line(text.data() + at, end - at);
        if (!line.starts_with(prefix) || keep-- > 0)
            kept += line;
        at = end;
    }
    return kept;
}

} // namespace testsupport
