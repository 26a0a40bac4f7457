// Stands in until the reader exists: every log of this kind is refused with a clear message.
#include "logimport/Q3ArenaLogReader.h"

namespace logimport {

LogImportResult AnalyseQ3ArenaLog(ImportContext& context, const std::string&, const std::filesystem::path& path)
{
    LogImportResult result;
    result.Messages.push_back("Korvalo cannot read Quake III Arena server logs yet: " + path.string() + " was not imported.");
    context.Ui.Message(result.Messages.back());
    return result;
}

} // namespace logimport
