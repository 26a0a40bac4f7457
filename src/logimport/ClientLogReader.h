#pragma once
// Client console logs: the free text a game client's console printed, matched against the
// messages of the chosen death-message file and converted into the temporary standard log
// "StdLogTemp.tmp" in the program folder, which the standard-log reader then imports.

#include "logimport/ClientLogMatch.h"
#include "logimport/ConvertedLog.h"
#include "logimport/DeathMessages.h"
#include "logimport/ImportContext.h"
#include "shared/UserInterface.h"

#include <filesystem>
#include <vector>
#include <string>
#include <string_view>

namespace logimport {

inline constexpr std::string_view StdLogTempFileName = "StdLogTemp.tmp";
inline constexpr std::string_view ClientLogUnmatchedFileName = "cllogout.tmp";
inline constexpr std::string_view ClientLogDebugFileName = "debug.log";

namespace ClientLogText {
inline constexpr const char* NoData =
    "No data found! Check log and options settings!\nDid you choose correct log type?";
} // namespace ClientLogText

struct ClientLogSettings
{
    // The data file to load: the option the log dialog saved, or the unattended run's file.
    std::string DeathDataFileName;
    // The patch written for every map, in the log's code page 1252 (the unattended run's patch
    // name in such a run).
    std::string PatchName;
    bool Unattended = false;
};

enum class ClientLogOutcome {
    Converted, // at least one map start was written
    NoData,    // no map start in the log
    Failed,    // the data file or a file could not be used; the message was shown
    Aborted,   // the person asked to stop
};

struct ClientLogConversion
{
    ClientLogOutcome Outcome = ClientLogOutcome::NoData;
    std::string Message;
    int MapStarts = 0;
    std::filesystem::path StdLogPath;
    // Lines of the console log past MaxLogLineBytes, skipped (line numbers of the console log).
    std::vector<LogLineWarning> Warnings;
    // Lines inside the maps that matched a message of the data file, and those that matched none
    // but could be messages: all but blank ones, talk (a player the matched messages named, or a
    // name in brackets, right before a colon, or any speaker up to the first colon that a blank
    // follows: "Doc:): gl", "(Alpha): go", "Alpha: gl") and the commands the player typed
    // ("]cvarlist"). A line whose colons no blank follows, or whose colon belongs to a player's
    // name, is one of them: a player's name may hold a colon ("Doc:)", "Vex:").
    long long MatchedLines = 0;
    // Of them, the lines of talk of a speaker the log names nowhere else that the data file read
    // only by taking what he said for a name ("Doc: lol Zed" of "Doc: lol Zed died"), but for kills
    // between names the log shows elsewhere: they count for it against another data file no more
    // than such talk counts for that file.
    long long MatchedTalk = 0;
    long long UnmatchedLines = 0;
    // Of the matched lines, the obituaries: the messages of a frag kind ("Kill", "Suicide", ...),
    // not those of a join, a leave, a flag or a rename.
    long long MatchedObituaries = 0;
    // Of those, the lines that name a player the matched messages named, as a word of its own:
    // each line that names one after its start, and once each wording of the lines that name one
    // at their start alone ("Alpha is ready!" and "Bravo is ready!" count once).
    long long UnmatchedNamingPlayers = 0;
    // The unmatched lines that could be messages, cleaned up, up to 8 MiB of them.
    std::vector<std::string> UnmatchedKept;
    // The unmatched lines taken for the talk of a speaker the matched messages never named, kept
    // the same way: only another data file can tell them from obituaries of its wording.
    std::vector<std::string> UnnamedTalk;
    // The names the matched messages gave, each once: the players the log shows by the data file.
    std::vector<std::string> NamedPlayers;
};

// Loads the data file and converts the console log at logPath into "StdLogTemp.tmp" in the program
// folder, which the folder's lock keeps to one run at a time (a data folder may be shared by the
// collections of several accounts); lines inside a map that match no message and hold no colon go
// to "cllogout.tmp" there, and a "VersDebug" data file adds "debug.log". All three stay on disk for
// the caller.
// Talk that a message reads as a frag ("Zed: lol i died to lag": a name taken over the speaker's
// colon that the log shows nowhere as a player's own) writes nothing: as it is told only once the
// whole log is read, a log that holds such talk is converted twice, the second time without it.
ClientLogConversion ConvertClientLog(ClientLogState& state, const ClientLogSettings& settings,
                                     const std::filesystem::path& logPath, shared::UserInterface& ui);
// The same, writing the converted log through stdLog, whose path is "StdLogTemp.tmp" in the program
// folder; a log it still holds in memory can be imported from there (AnalyseConvertedLog).
ClientLogConversion ConvertClientLog(ClientLogState& state, const ClientLogSettings& settings,
                                     const std::filesystem::path& logPath, shared::UserInterface& ui,
                                     ConvertedLogWriter& stdLog);

// Whether the data file fits the converted log, and the file of the program folder that reads it
// better when there is one.
struct DataFileFit
{
    bool Fits = true;
    std::string BetterFile;
    long long BetterMatches = 0;
    // Of BetterMatches, the lines the data file had taken for talk.
    long long BetterMatchesOfTalk = 0;
    // BetterFile reads kills between the log's players: it is worth naming as the log's own.
    bool BetterFileReadsKills = false;
};
// A console log holds much besides obituaries (notices, a message of the day, typed commands and
// their output), so the lines no message matched do not tell by their number alone. The data
// file fits unless, with lines left that could be messages, it matched none of the log's lines,
// or more of the lines it left name a player its matched messages named than it matched
// obituaries, or
// another data file of programFolder matches more of the lines it left than it matched in all
// (BetterFile). An obituary of another wording names the players; the other lines seldom do.
// A line of a speaker the log names nowhere else counts for another file only as a kill between
// two names the log shows in other lines too, never by a word of what he said ("Doc: lol Zed
// died" is no obituary of a player "Doc: lol Zed"), and so it counts for this file against the
// other (MatchedTalk).
DataFileFit JudgeDataFile(const ClientLogConversion& conversion, const std::filesystem::path& programFolder,
                          std::string_view dataFile);
// Why a log was not imported with a data file that does not fit it, naming both, the better
// file when there is one (and as the one to choose where it reads kills between the log's
// players), and the file that lists the unmatched lines. logPath: "the log <path>"
// or "the demo <path>".
std::string DataFileDoesNotFitText(const ClientLogConversion& conversion, const DataFileFit& fit,
                                   const std::string& dataFile, const std::string& logPath,
                                   const std::string& unmatchedPath);

// Loads the data file of context.Settings.DeathDataFileName, converts the console log at path
// and, when it held a map start and the data file fits it (JudgeDataFile), imports
// "StdLogTemp.tmp" with the standard-log reader under the game gameName. The converted log is
// deleted when the call ends, whatever its outcome, and so is one a killed run left (the unmatched
// lines stay, as the messages name them). A bad data file ends the
// import of this log with its message (and an unattended run with EndProgram); a log without a map
// start says "No data found! ..." and one the data file does not fit says so (DataFileDoesNotFitText),
// both outside an unattended run; neither is recognised as its kind (HeaderFound stays false), so a
// run keeps it.
LogImportResult AnalyseLogFile(ImportContext& context, const std::string& gameName, const std::string& patchName,
                               const std::filesystem::path& path);

// The text without its colour codes: a "^" together with a digit, a letter or another "^" after
// it. Any other "^" (at the very end, before a blank, a possessive, a colon) goes alone and what
// follows it stays.
std::string removeColor(std::string_view text);

// Drops codes 0-31 and 128-158, keeps 32-127 and 159, and turns the highlighted letters
// 160-255 into plain ones (code - 128).
std::string CleanUpLogZeile(std::string_view text);
// The same into out (emptied first), whose memory is reused from line to line; returns out.
std::string_view CleanUpLogZeile(std::string_view text, std::string& out);

} // namespace logimport
