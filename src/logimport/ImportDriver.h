#pragma once
// The import driver: every chosen log in turn to the reader of its kind.

#include "logimport/ImportContext.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logimport {

// The text of a demo's extracted console log, or why there is none.
struct DemoExtraction
{
    // The extracted console text; empty when the demo has no level name (nothing to import).
    std::filesystem::path TextPath;
    std::string Error; // non-empty: the demo could not be read
};

// The readers the driver dispatches to, by the reader of the log kind's row (LogKinds.h).
// DefaultLogReaders() gives the program's own; a test or a caller may put others in their place.
struct LogReaders
{
    // A client console log (game, patch, path)
    std::function<LogImportResult(ImportContext&, const std::string&, const std::string&, const std::filesystem::path&)>
        ClientLog;
    // A standard log (game, path, the log kind's code)
    std::function<LogImportResult(ImportContext&, const std::string&, const std::filesystem::path&, int)> StandardLog;
    // A dedicated-server frag log (game, path)
    std::function<LogImportResult(ImportContext&, const std::string&, const std::filesystem::path&)> ServerLog;
    // A demo's console text, then read as a client console log
    std::function<DemoExtraction(ImportContext&, const std::filesystem::path&)> ExtractDemo;
    // A Quake III Arena server log (game, path)
    std::function<LogImportResult(ImportContext&, const std::string&, const std::filesystem::path&)> Q3ArenaLog;
};

LogReaders DefaultLogReaders();

// The game name of a log: its file name (after the last "/" or "\") less its last four
// characters (the extension of three letters with its dot); a name of fewer than four
// characters stays whole.
std::string GameNameFromLogPath(std::string_view path);

// The lines an import could not use, as lines for a person ("<log>, line 12: <why>"): at most
// limit of them, then one line that counts the rest.
std::vector<std::string> WarningLines(const LogImportResult& result, std::size_t limit);

// Imports the logs in order, each under the game named after its file, by the reader of the log
// kind whose code is logType (a number that is no kind imports nothing). The patch name reaches
// client console logs and demos only. A log that fails does not stop the next; an abort request
// does.
// Returns one result per log handed to a reader.
std::vector<LogImportResult> AnalyseSelectedLogs(ImportContext& context, const std::vector<std::string>& selectedLogs,
                                                 int logType, const std::string& patchName,
                                                 const LogReaders& readers = DefaultLogReaders());

// The same for a selection whose game was named when it was chosen: a single log is stored under
// gameOfSingleLog (when set) instead of the name of its file; several logs each take their own.
std::vector<LogImportResult> AnalyseSelectedLogs(ImportContext& context, const std::vector<std::string>& selectedLogs,
                                                 int logType, const std::string& patchName,
                                                 const std::optional<std::string>& gameOfSingleLog,
                                                 const LogReaders& readers = DefaultLogReaders());

// The same with the log kind of the collection's options (KVOptions.LogType), which is read once
// at the start and is what the option holds again at the end, whatever the readers set meanwhile.
std::vector<LogImportResult> AnalyseSelectedLogs(ImportContext& context, const std::vector<std::string>& selectedLogs,
                                                 const std::string& patchName);

} // namespace logimport
