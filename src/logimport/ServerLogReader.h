#pragma once
// Dedicated-server frag logs (lines \killer\victim\), converted into a standard log.

#include "logimport/ImportContext.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace logimport {

// Killer and victim of a frag line: from its second character on, the text before the first
// backslash and the text between it and the next one. False when the line has no such pair.
bool ServerLogFrag(std::string_view line, std::string& killer, std::string& victim);

// Converts the frag log into "StdLogTemp.tmp" in the program folder (one map named like the game,
// patch "Server Log", a kill or suicide line per frag) and imports it with the standard-log reader.
// A log without a frag line says "No data found! ..." outside an unattended run.
LogImportResult ServerAnalyseLogFile(ImportContext& context, const std::string& gameName,
                                     const std::filesystem::path& path);

} // namespace logimport
