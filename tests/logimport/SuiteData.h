#pragma once
// What several files of the import tests share: where the fixtures lie, the byte that ends each
// name of a client log's team member list, the first line of a standard log, and the process's
// peak memory.

#include <sys/resource.h>

#include <filesystem>
#include <string>

namespace logimporttest {

inline const std::filesystem::path kFixtures = std::filesystem::path(KORVALO_TEST_DATA_DIR) / "logimport";
// The same folder, as the text the readers' data folder setting holds.
inline const std::string DataDir = std::string(KORVALO_TEST_DATA_DIR) + "/logimport/";
inline const std::string S = "\x0C"; // member separator
inline const std::string StdLogHeader = "\t\tStdLog\t1.22\r\n";

// The most memory the process has held so far, in KiB.
inline long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace logimporttest
