#pragma once
// The unattended run: a command line naming an autoexec file reads it, opens or creates the
// database it names, imports its log (or every log of a folder), and then, as the file asks,
// exports the HTML site, saves the database, deletes the log and ends the program. Nobody has to
// be there: every message goes to the status sink, and no step waits for an answer.

#include "export/AutoExecSettings.h"
#include "export/RunLogFile.h"
#include "export/StatusSink.h"
#include "shared/ProgramIni.h"
#include "store/ReadLogRecords.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace exporting {

struct StepResult
{
    std::string Message; // empty on success
    // The failure ends the run at once: nothing is saved and no log is deleted.
    bool EndsRun = false;
    // A failed export published nothing: the site is as it was before the run.
    bool SiteUnchanged = false;
    // The export wrote its pages, but none of the graph images asked for: why was said already.
    bool WithoutGraphs = false;
    bool Ok() const { return Message.empty(); }
};

// What one import added to the collection.
struct ImportCounts
{
    long long Games = 0;        // games the new maps belong to
    long long Maps = 0;         // maps stored
    long long Players = 0;      // players met in the new maps' frags
    long long FragRows = 0;     // frag rows of the new maps
    long long SkippedLines = 0; // lines of the run's logs that could not be used
};

struct LogReadResult
{
    // The log was read whole as its kind: it stored at least one map, or it holds maps none of
    // which had enough kills to be stored (StoredNoMap). A log in which nothing of its kind was
    // found is not read: it is kept, so that a run with the right settings can still import it.
    bool Read = false;
    // Why it was not read; empty when it was, or when the reader has shown every reason itself.
    std::string Message;
    // The reader has shown its reasons already (an unattended run shows messages on the status
    // window as they come): the run counts the failure without showing them a second time.
    bool MessageShown = false;
    // Some of the log was stored and some not (a map, a player or a name that could not be
    // stored, or a line that cannot be kept whole; also a log none of whose maps could be stored,
    // whose players may be): Read is false, and what was stored must not be saved without the
    // rest, since the log is kept and a later run imports it whole.
    bool StoredInPart = false;
    // The lines of a read log that the reader could not use, by their numbers in the log file
    // (1-based, ascending): the run keeps them, whole, in a file of their own before it deletes
    // the log.
    std::vector<long long> SkippedLines = {};
    // The maps a read log stored: MapIDs FirstMap to LastMap, Maps of them (its record's).
    std::int64_t FirstMap = 0;
    std::int64_t LastMap = 0;
    std::int64_t Maps = 0;
    // Read, and none of its MapsFound maps was stored: nothing of it is in the collection, and
    // nothing is lost when it goes.
    bool StoredNoMap = false;
    std::int64_t MapsFound = 0;
    // The line of the log (numbered as SkippedLines) that gave the first of those maps its first
    // frag row; 0 when it stored no map; -1 when the reader cannot tell (a log converted
    // before it is read).
    long long FirstStoredLine = -1;
    // The line that gave that map its last row; -1 when the reader cannot tell.
    long long FirstStoredMapLastLine = -1;
};

// A log the run imported, as it was when the run opened it.
struct ReadLog
{
    std::string Path;
    LogFileState State;
    std::vector<long long> SkippedLines; // as in LogReadResult
    // What the save records of it, when the run is to delete it.
    std::optional<store::ReadLogRecord> Record = {};
};

// What the run needs of the rest of the program: the database store, the log import and the
// HTML export. program::ProgramAutoExecWork is the program's own.
class AutoExecWork
{
public:
    virtual ~AutoExecWork() = default;
    // Opens the user's database file through a working copy.
    virtual StepResult OpenDataBase(const std::string& path) = 0;
    // Creates and opens the new untitled database of the data folder.
    virtual StepResult NewDataBase() = 0;
    // The user's file of the open database; "" when it has none.
    virtual std::string DataBaseFileName() const = 0;
    // The minimum number of kills of a stored map, for this run.
    virtual void SetMinKillsPerMap(int minKills) = 0;
    // Imports one log under the game its file name gives, by the reader of settings.LogType (a
    // client log with the file's patch name, game and death-message file).
    virtual LogReadResult ImportLog(const std::string& path, const AutoExecSettings& settings) = 0;
    // What the imports of this run added to the open database.
    virtual ImportCounts Imported() const = 0;
    // The highest player id of the open database.
    virtual long long PlayerCount() const = 0;
    // Exports the site with the options of the autoexec file.
    virtual StepResult ExportHtml(const AutoExecSettings& settings) = 0;
    // Copies the working copy over the user's file (DataBaseFileName()), which exists as a name.
    virtual StepResult SaveDataBase() = 0;
    // Saves the untitled database under a name a person chooses in the Save As dialog, when the
    // run has a display. A cancelled dialog saves nothing and is a failure of the step.
    virtual StepResult SaveDataBaseAs();
    // The logs earlier runs recorded in the open database before they were to delete them.
    virtual StepResult LoadLogRecords(std::vector<store::ReadLogRecord>& records) = 0;
    // Records logs this run is to delete in the open database, for the next save to keep.
    virtual StepResult RecordLogs(const std::vector<store::ReadLogRecord>& records) = 0;
};

struct AutoExecRunContext
{
    std::filesystem::path ProgramFolder;
    // The program INI file as read at the start; the run writes it after a save.
    shared::ProgramIni Ini;
    // The main window can be shown at the end of a run that keeps the program open, and the
    // Save As dialog can name an untitled database.
    bool WindowAvailable = false;
    // Called once every log is imported, before the run looks at its logs again; a test changes
    // them here.
    std::function<void()> AfterImport = {};
    // Why the log could not be deleted by the run; empty when it can (WhyLogCannotBeDeleted).
    std::function<std::string(const std::string& log)> WhyNotDeletable = WhyLogCannotBeDeleted;
    // Whether a program has a log open for writing (FileOpenForWriting).
    WriterCheck Writers = SystemWriterCheck;
};

struct AutoExecRunResult
{
    // 0 when every step the file asked for succeeded; SkippedLinesExitStatus when they did but a
    // reader left lines out; otherwise FailureExitStatus.
    int ExitStatus = 0;
    // The program goes on with the main window (the file's CloseKorvalo is not 1 and a window
    // can be shown).
    bool ProgramStaysOpen = false;
    AutoExecSettings Settings;
    // Imported, or a copy of a log imported in this run (and deleted when the file asked for it).
    std::vector<ReadLog> LogsRead;
    std::vector<std::string> LogsKept; // failed, kept for another run
    // Not imported: an earlier run stored them whole and was stopped before it deleted them.
    std::vector<std::string> LogsAlreadyStored;
    // Not imported, and kept for a later run: in folder mode a program still writes them.
    std::vector<std::string> LogsWaiting;
    // Not imported: they are empty, there is nothing to import.
    std::vector<std::string> LogsEmpty;
    // Read whole, but none of their maps was stored (each is in LogsRead as well while the run
    // may delete it).
    struct LogWithoutMaps
    {
        std::string Path;
        std::int64_t Maps = 0;
        bool Deleted = false;
    };
    std::vector<LogWithoutMaps> LogsWithoutMaps;
    // The files of the program folder that keep the lines the readers could not use of the logs
    // the run deleted; a log that stays keeps them itself.
    std::vector<std::string> SkippedLineFiles;
    bool Saved = false;
    // The collection the run worked on; empty when none was opened or created.
    std::string Collection;
    ImportCounts Imported; // over all logs of the run
    // Failed: published in part; NotPublished: the export stopped or failed before publishing.
    enum class Site { NotAsked, TooFewPlayers, Written, WrittenWithoutGraphs, Failed, NotPublished };
    Site SiteOutcome = Site::NotAsked;
};

inline constexpr std::string_view UntitledSaveMessage =
    "The database has no name yet and nobody is there to choose one: it is not saved. "
    "Name the database in the first line of the autoexec file.";

inline constexpr std::string_view StoredInPartMessage =
    "The run ends before the export and the save: a log could not be stored whole (see above). The "
    "collection is saved only with the whole of each log, so that a log imported again later does "
    "not store its maps twice; the collection and every log are left as they were.";

inline constexpr std::string_view ChangedLogMessage =
    "The run ends before the export and the save: a log changed after the run read it (see above). "
    "Its maps cannot be left out of the collection alone, so nothing is saved and every log is kept; "
    "the next run reads them again.";

inline constexpr std::string_view SkippedLinesNotKeptMessage =
    "The run ends before the export and the save: the lines a log could not use cannot be kept elsewhere (see "
    "above). Deleted, the log would take them with it; kept, it would be stored a second time by the next run if "
    "its maps were saved now. So nothing is saved and every log is kept for the next run.";

// The same, met after the export: a site it published shows the log as read, the collection
// does not.
std::string ChangedLogAfterExportMessage(const std::string& htmlFolder, bool published);
inline constexpr std::string_view LogKeptUnsavedMessage =
    "The log is kept because the run does not save its collection (SaveDataBase=0): ";

// The whole run for the autoexec file named on the command line (looked for as given, then in the
// program folder). It ends with its report on the status sink: RunReportLines of its result.
AutoExecRunResult RunAutoExec(const std::string& commandLineFile, AutoExecRunContext& context, AutoExecWork& work,
                              StatusSink& status);

// One line that says what a run did: its collection, what it imported and where the site went.
std::string RunSummaryLine(const AutoExecRunResult& result);

// The report of a run: one line for each log it left for a later run, found empty or read without
// storing a map, then its summary line.
std::vector<std::string> RunReportLines(const AutoExecRunResult& result);

// The logs of a folder that a run imports in folder mode: its "*.log" files in name order.
std::vector<std::string> LogsOfFolder(const std::string& folder);

} // namespace exporting
