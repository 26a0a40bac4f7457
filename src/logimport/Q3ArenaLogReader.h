#pragma once
// Quake III Arena server logs, read and stored on their own.

#include "logimport/ImportContext.h"

#include <filesystem>
#include <string>

namespace logimport {

LogImportResult AnalyseQ3ArenaLog(ImportContext& context, const std::string& gameName,
                                  const std::filesystem::path& path);

} // namespace logimport
