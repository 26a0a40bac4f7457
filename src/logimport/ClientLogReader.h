#pragma once
// Client console logs: the console messages of a game client, matched against the chosen
// death-message file and converted into a standard log.

#include "logimport/ImportContext.h"

#include <filesystem>
#include <string>

namespace logimport {

LogImportResult AnalyseLogFile(ImportContext& context, const std::string& gameName, const std::string& patchName,
                               const std::filesystem::path& path);

} // namespace logimport
