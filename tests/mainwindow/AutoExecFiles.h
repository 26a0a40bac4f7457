#pragma once
// Autoexec files for the window suites' unattended runs.

#include "support/TempHome.h"
#include "support/TestData.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace mainwindowtest {

// The complete autoexec fixture with some of its values replaced, written beside the logs.
inline std::filesystem::path WriteAutoExec(const testsupport::TempHome& home,
                                           const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string text = testsupport::ReadFileBytes(testsupport::Data("export/complete.kvc"));
    for (std::size_t pos; (pos = text.find("@DIR@")) != std::string::npos;)
        text.replace(pos, 5, home.path().string());
    for (const auto& [key, value] : values) {
        const std::size_t start = text.find(key + "=");
        const std::size_t end = text.find("\r\n", start);
        text.replace(start, end - start, key + "=" + value);
    }
    return home.Write("run.kvc", text);
}

} // namespace mainwindowtest
