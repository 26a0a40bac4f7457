#pragma once
// What several files of the import tests share: where the fixtures lie, the byte that ends each
// name of a client log's team member list, the first line of a standard log, and the process's
// peak memory.

#include "support/TestData.h"

#include <sys/resource.h>

#include <filesystem>
#include <string>

namespace logimporttest {

inline const std::filesystem::path kFixtures = testsupport::Data("logimport");
// The same folder, as the text the readers' data folder setting holds.
inline const std::string DataDir = kFixtures.string() + "/";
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
