#pragma once
// Quake II demos: the level name and console prints, extracted into a client console log.

#include "logimport/ImportDriver.h"

#include <filesystem>

namespace logimport {

DemoExtraction ExtractDemoConsoleText(ImportContext& context, const std::filesystem::path& demoPath);

} // namespace logimport
