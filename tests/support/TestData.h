#pragma once
// The tests' fixtures (tests/data).

#include <filesystem>
#include <string>

namespace testsupport {

// A file or folder under the fixtures.
inline std::filesystem::path Data(const std::string& relative)
{
    return std::filesystem::path(KORVALO_TEST_DATA_DIR) / relative;
}

} // namespace testsupport
