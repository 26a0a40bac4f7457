#pragma once
// Quake II demos: the level name and console prints, extracted into a client console log.

#include "logimport/ImportDriver.h"

#include <filesystem>
#include <string>
#include <vector>

namespace logimport {

// The level name of a demo's server-data block (the first block), after its game folder and
// player number; empty when the demo does not open with one.
std::string DemoLevelName(const std::string& demo);

// The texts of the print messages of levels 1 to 3 that open a block, in block order. Progress
// and pending events go through ui when given.
std::vector<std::string> DemoPrintMessages(const std::string& demo, shared::UserInterface* ui);

// Writes "TempDemo.log" in the program folder as a client console log: the level banner, the
// level name and one line per print message. A demo that cannot be read, or has no level name,
// gives an Error and no file.
DemoExtraction ExtractDemoConsoleText(ImportContext& context, const std::filesystem::path& demoPath);

} // namespace logimport
