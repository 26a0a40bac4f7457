#pragma once
// Reading a whole standard log file into the collection.

#include "logimport/ConvertedLog.h"
#include "logimport/ImportContext.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace logimport {

// The messages the standard-log reader shows, as it shows them.
namespace StdLogText {
inline constexpr const char* AnalysingLog = "Analysing Log ...";
inline constexpr const char* Ready = "Ready";
inline constexpr const char* NoHeader =
    "Korvalo could not find the version and 'StdLog' entry.\nLog type is incorrect!";
inline constexpr const char* NoHeaderUnattended = "Wrong log type, check autoexec!";
inline constexpr const char* UnknownMapNames =
    "There are map names which could not be identified.\n"
    "This happens with custom levels, if the map designer did not include the name.\n"
    "Rename it later. The maps are logged as 'Unknown Map Name'";
inline constexpr const char* InvalidLines =
    "Some of the log entries had an invalid format!\nStats will be most likely be currupted!";
inline constexpr const char* NothingSaved = "No data was saved! Check option setting and log type!";
inline constexpr const char* Aborted = "The import was stopped. The maps stored before remain.";
// A line past MaxLogLineBytes: skipped, reading goes on at its line end.
inline constexpr const char* LineTooLong = "The line is longer than 65536 bytes and was skipped.";
} // namespace StdLogText

// Opens "logout.tmp" of settings.DataDir (else of the program folder) for appending; nullptr when
// it cannot be opened.
std::FILE* OpenErrorLog(const ImportSettings& settings);

// Clears the import state for a new import: no open map, empty name lists and teams, counters
// reset. What must outlive an import (the game of the last one, the real-time flag, the client-log
// reader's state, the count of row restarts) is kept.
void ResetImportState(ImportState& state);

// Imports the standard log at `path` under a new game named `gameName`. logType is the standard log
// kind the caller chose; both kinds are read alike, a line ending at CR LF, at a lone CR or at a
// lone LF (LogLineSplitter::AnyLineEnd), so that line ends the kind does not expect lose no lines.
// Registers the game once the header line is found, hands every later non-empty line to
// WriteStdLogLineToDataBase, stores the map still open at the end, and reports through context.Ui
// (no message boxes in an unattended run).
LogImportResult AnalyseStandardLog(ImportContext& context, const std::string& gameName,
                                   const std::filesystem::path& path, int logType);

// The same for a standard log held in memory: `text` is read as the file at `path` would be
// (that path is the one warnings, error lines and messages name).
LogImportResult AnalyseStandardLogText(ImportContext& context, const std::string& gameName, const std::string& path,
                                       std::string_view text, int logType);

// The same for a standard log handed out a chunk at a time by `nextChunk`, which returns an empty
// view at the end, or sets its argument to an errno and returns an empty view when a read fails
// (a log on a disk or share that fails under the reader).
using LogChunkSource = std::function<std::string_view(int& readError)>;
LogImportResult AnalyseStandardLogChunks(ImportContext& context, const std::string& gameName, const std::string& path,
                                         int logType, const LogChunkSource& nextChunk);

// Imports a converted log after its writer was closed: from memory when the writer still holds
// its text, else from its file.
LogImportResult AnalyseConvertedLog(ImportContext& context, const std::string& gameName, const ConvertedLogWriter& log,
                                    int logType);

} // namespace logimport
