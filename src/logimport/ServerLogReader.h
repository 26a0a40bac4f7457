#pragma once
// Dedicated-server frag logs (lines \killer\victim\), converted into a standard log.

#include "logimport/ImportContext.h"

#include <filesystem>
#include <string>

namespace logimport {

LogImportResult ServerAnalyseLogFile(ImportContext& context, const std::string& gameName, const std::filesystem::path& path);

} // namespace logimport
