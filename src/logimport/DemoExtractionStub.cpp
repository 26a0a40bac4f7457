// Stands in until the demo reader exists: every demo is refused with a clear message.
#include "logimport/DemoExtraction.h"

namespace logimport {

DemoExtraction ExtractDemoConsoleText(ImportContext&, const std::filesystem::path& demoPath)
{
    DemoExtraction extraction;
    extraction.Error = "Korvalo cannot read Quake II demos yet: " + demoPath.string() + " was not imported.";
    return extraction;
}

} // namespace logimport
