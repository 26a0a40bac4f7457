// Stands in until the reader exists: every log of this kind is refused with a clear message.
#include "logimport/ClientLogReader.h"

namespace logimport {

LogImportResult AnalyseLogFile(ImportContext& context, const std::string&, const std::string&, const std::filesystem::path& path)
{
    LogImportResult result;
    result.Messages.push_back("Korvalo cannot read client console logs yet: " + path.string() + " was not imported.");
    context.Ui.Message(result.Messages.back());
    return result;
}

} // namespace logimport
