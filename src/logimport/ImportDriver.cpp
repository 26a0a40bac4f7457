/*
 * Sends each chosen log to the reader of its kind and collects one result per log.
 * AnalyseSelectedLogs looks up the kind by its code and works out a game name for each log. It
 * then calls ImportOne, which picks the reader by the kind's Reader field. A demo goes through
 * ImportDemo: the console text is extracted to a temporary file and read as a client log while
 * Settings.ClientLogShownAs names the demo. On both normal and exceptional exit, ImportDemo clears
 * that setting and removes the file. A std::exception from a reader becomes that log's message,
 * and an abort request or an EndProgram result stops the loop.
 */
#include "logimport/ImportDriver.h"

#include "logimport/ClientLogReader.h"
#include "logimport/DemoExtraction.h"
#include "logimport/LogKinds.h"
#include "logimport/Q3ArenaLogReader.h"
#include "logimport/ServerLogReader.h"
#include "logimport/StdLogReader.h"
#include "store/Collection.h"

#include <exception>
#include <system_error>

namespace logimport {

LogReaders DefaultLogReaders()
{
    LogReaders readers;
    readers.ClientLog = AnalyseLogFile;
    readers.StandardLog = AnalyseStandardLog;
    readers.ServerLog = ServerAnalyseLogFile;
    readers.ExtractDemo = ExtractDemoConsoleText;
    readers.Q3ArenaLog = AnalyseQ3ArenaLog;
    return readers;
}

std::string GameNameFromLogPath(std::string_view path)
{
    // Both separators count: "C:\logs/dm1.log" gives "dm1.log".
    const std::size_t separator = path.find_last_of("/\\");
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    // Count characters, not bytes, so that a name in UTF-8 loses whole characters.
    std::size_t cut = name.size();
    int characters = 0;
    // Walks back from the end, counting only bytes that are not UTF-8 continuation bytes
    // (10xxxxxx): for "dm1.log" cut goes 7 → 3 with four characters counted, giving "dm1".
    while (cut > 0 && characters < 4) {
        --cut;
        if ((static_cast<unsigned char>(name[cut]) & 0xC0) != 0x80)
            ++characters;
    }
    // "ab" counts only 2 characters and is returned whole.
    if (characters < 4)
        return std::string(name);
    return std::string(name.substr(0, cut));
}

std::vector<std::string> WarningLines(const LogImportResult& result, std::size_t limit)
{
    std::vector<std::string> lines;
    std::size_t more = 0;
    for (const LogLineWarning& warning : result.Warnings) {
        // The other warnings (a map that could not be stored) are among the import's messages.
        if (!warning.LineSkipped)
            continue;
        // Once limit lines are kept, the rest are only counted; a limit of 0 gives just the count
        // line.
        if (lines.size() == limit) {
            ++more;
            continue;
        }
        // A line of 0 (not from a file) drops the ", line n" part.
        lines.push_back(warning.File + (warning.Line > 0 ? ", line " + std::to_string(warning.Line) : std::string()) +
                        ": " + warning.Text);
    }
    if (more > 0)
        lines.push_back("... and " + std::to_string(more) + " more lines that could not be used.");
    return lines;
}

namespace {

LogImportResult ImportDemo(ImportContext& context, const LogReaders& readers, const std::string& game,
                           const std::string& patchName, const std::filesystem::path& path)
{
    const DemoExtraction extraction = readers.ExtractDemo(context, path);
    LogImportResult result;
    // A failed extraction is both recorded and shown; the result stays at its defaults, so
    // HeaderFound is false.
    if (!extraction.Error.empty()) {
        result.Messages.push_back(extraction.Error);
        context.Ui.Message(extraction.Error);
        return result;
    }
    // No path and no error gives an empty result without any message.
    if (extraction.TextPath.empty())
        return result;
    // The reader's messages name the demo, not the console text taken from it.
    context.Settings.ClientLogShownAs = path.string();
    try {
        result = readers.ClientLog(context, game, patchName, extraction.TextPath);
    } catch (...) {
        context.Settings.ClientLogShownAs.clear();
        std::error_code ec;
        std::filesystem::remove(extraction.TextPath, ec);
        throw;
    }
    context.Settings.ClientLogShownAs.clear();
    std::error_code ec;
    std::filesystem::remove(extraction.TextPath, ec);
    return result;
}

LogImportResult ImportOne(ImportContext& context, const LogReaders& readers, const LogKind& kind,
                          const std::string& game, const std::string& patchName, const std::filesystem::path& path)
{
    // Only the client-log and demo readers get the patch name; the standard-log reader gets the
    // kind's code instead.
    switch (kind.Reader) {
    case LogKindReader::ClientLog: return readers.ClientLog(context, game, patchName, path);
    case LogKindReader::StandardLog: return readers.StandardLog(context, game, path, kind.Code());
    case LogKindReader::ServerLog: return readers.ServerLog(context, game, path);
    case LogKindReader::Demo: return ImportDemo(context, readers, game, patchName, path);
    case LogKindReader::Q3ArenaLog: return readers.Q3ArenaLog(context, game, path);
    }
    // Reached only for a Reader value outside the enum.
    return {};
}

} // namespace

std::vector<LogImportResult> AnalyseSelectedLogs(ImportContext& context, const std::vector<std::string>& selectedLogs,
                                                 int logType, const std::string& patchName, const LogReaders& readers)
{
    return AnalyseSelectedLogs(context, selectedLogs, logType, patchName, std::nullopt, readers);
}

std::vector<LogImportResult> AnalyseSelectedLogs(ImportContext& context, const std::vector<std::string>& selectedLogs,
                                                 int logType, const std::string& patchName,
                                                 const std::optional<std::string>& gameOfSingleLog,
                                                 const LogReaders& readers)
{
    std::vector<LogImportResult> results;
    const LogKind* kind = FindLogKind(logType);
    if (kind == nullptr)
        return results;
    for (const std::string& log : selectedLogs) {
        // Abort is checked before each log, so a request stops the remaining logs but not the one
        // being read.
        if (context.Ui.AbortRequested())
            break;
        // gameOfSingleLog applies only when exactly one log is selected.
        const std::string game =
            gameOfSingleLog && selectedLogs.size() == 1 ? *gameOfSingleLog : GameNameFromLogPath(log);
        LogImportResult result;
        try {
            result = ImportOne(context, readers, *kind, game, patchName, std::filesystem::path(log));
        } catch (const std::exception& error) {
            result.Messages.push_back("The log " + log + " could not be imported: " + error.what());
            context.Ui.Message(result.Messages.back());
        }
        // Read before the move, which leaves result unspecified.
        const bool endProgram = result.EndProgram;
        results.push_back(std::move(result));
        if (endProgram)
            break;
    }
    return results;
}

std::vector<LogImportResult> AnalyseSelectedLogs(ImportContext& context, const std::vector<std::string>& selectedLogs,
                                                 const std::string& patchName)
{
    const auto logType = context.Collection.KVOptions.LogType;
    auto results = AnalyseSelectedLogs(context, selectedLogs, logType, patchName);
    context.Collection.KVOptions.LogType = logType;
    return results;
}

} // namespace logimport
