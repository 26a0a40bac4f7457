#include "export/AutoExecRun.h"

#include "export/AutoExecFile.h"
#include "export/StoredLogs.h"
#include "shared/CommandLine.h"
#include "shared/Text.h"
#include "store/DataBaseFile.h"
#include "store/SqliteHolders.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace exporting {

std::vector<std::string> LogsOfFolder(const std::string& folder)
{
    std::vector<std::string> logs;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_regular_file(ec) && shared::EqualsCaseBlind(p.extension().string(), ".log") &&
            p.filename().string().front() != '.')
            logs.push_back(p.string());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
}

std::string ChangedLogAfterExportMessage(const std::string& htmlFolder, bool published)
{
    const std::string start = "The run ends before the save: a log changed after the run read it (see above). ";
    if (!published)
        return start + "The export published nothing (the site in " + htmlFolder +
               " is as it was), the collection is not saved and every log is kept; the next run reads them again.";
    return start + "The site in " + htmlFolder +
           " was written with the maps as the run read them, but the collection is not saved and every log is "
           "kept; the next run reads them again and writes the site anew.";
}

std::string RunSummaryLine(const AutoExecRunResult& result)
{
    std::string line = "Summary: ";
    if (result.Collection.empty())
        line += "no collection was opened";
    else
        line += "collection " + result.Collection + (result.Saved ? " (saved)" : " (not saved)");
    const ImportCounts& n = result.Imported;
    line += "; imported games " + std::to_string(n.Games) + ", maps " + std::to_string(n.Maps) + ", players " +
            std::to_string(n.Players) + ", frag rows " + std::to_string(n.FragRows) + ", skipped lines " +
            std::to_string(n.SkippedLines);
    for (std::size_t i = 0; i < result.SkippedLineFiles.size(); ++i)
        line += (i == 0 ? " (kept in " : ", ") + result.SkippedLineFiles[i] +
                (i + 1 == result.SkippedLineFiles.size() ? ")" : "");
    line += "; ";
    switch (result.SiteOutcome) {
    case AutoExecRunResult::Site::NotAsked: line += "no site written"; break;
    case AutoExecRunResult::Site::TooFewPlayers:
        line += "no site written: the collection has fewer than two players";
        break;
    case AutoExecRunResult::Site::Written: line += "site written to " + result.Settings.HTMLDir; break;
    case AutoExecRunResult::Site::WrittenWithoutGraphs:
        line += "site written to " + result.Settings.HTMLDir + " without its graph images";
        break;
    case AutoExecRunResult::Site::Failed: line += "the site in " + result.Settings.HTMLDir + " is not complete"; break;
    case AutoExecRunResult::Site::NotPublished:
        line += "the new site was not published; the site in " + result.Settings.HTMLDir + " is unchanged";
        break;
    }
    return line;
}

std::vector<std::string> RunReportLines(const AutoExecRunResult& result)
{
    std::vector<std::string> lines;
    for (const std::string& log : result.LogsWaiting)
        lines.push_back("Left for a later run: " + log + " (a program still has it open for writing).");
    for (const std::string& log : result.LogsEmpty)
        lines.push_back("Nothing to import: " + log + " is empty.");
    for (const AutoExecRunResult::LogWithoutMaps& log : result.LogsWithoutMaps)
        lines.push_back("Stored no map: " + log.Path + " holds " + std::to_string(log.Maps) +
                        (log.Maps == 1 ? " map" : " maps") + ", none with enough kills to be stored; it is " +
                        (log.Deleted ? "deleted." : "kept."));
    lines.push_back(RunSummaryLine(result));
    return lines;
}

namespace {

// Why a log that the run is to delete is not imported because a program may still write it (as
// the writer check answered for it); empty when none does.
std::string WhyLogIsHeld(const std::string& log, int fd, const WritersAnswer& written)
{
    if (written.Answer == OpenForWriting::No)
        return {};
    if (written.Answer == OpenForWriting::Yes)
        return "The log " + log +
               " is not imported: another program has it open for writing (a server still writing it?). A run "
               "deletes only logs the server has closed.";
    std::string owner;
    struct stat s;
    if (::fstat(fd, &s) == 0) {
        const struct passwd* user = ::getpwuid(s.st_uid);
        owner = user != nullptr ? std::string(user->pw_name) : "uid " + std::to_string(s.st_uid);
    }
    return "The log " + log + " is not imported: the run cannot tell whether a program still writes it (" +
           written.Why +
           "), and it deletes only a log that no program writes, or the server's next lines would go into the "
           "deleted file. Run Korvalo as the log's owner" +
           (owner.empty() ? std::string() : " (" + owner + ")") +
           ", or set DeleteLogAfterReading=0 to import it and keep it.";
}

bool IsNewestLogLine(const std::string& logLine)
{
    std::string trimmed = logLine;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.pop_back();
    return trimmed.size() >= 4 && shared::EqualsCaseBlind(std::string_view(trimmed).substr(trimmed.size() - 4), "last");
}

// The first names of a list, and how many more there are, for one line of the run's account.
std::string SomeNames(const std::vector<std::string>& names)
{
    constexpr std::size_t Named = 10;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < Named; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > Named)
        text += " and " + std::to_string(names.size() - Named) + " more";
    return text;
}

// Logs a run never takes, since their names do not end in ".log": those that logrotate renamed
// ("games.log.1", "games.log-20261217") or compressed ("games.log.2.gz"), which it deletes in the
// end. Their names, in name order.
std::vector<std::string> UntakenLogsOfFolder(const std::string& folder)
{
    std::vector<std::string> untaken;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(ec) || name.front() == '.' ||
            shared::EqualsCaseBlind(it->path().extension().string(), ".log"))
            continue;
        const std::string lower = shared::AsciiLower(name);
        for (std::size_t at = lower.find(".log"); at != std::string::npos; at = lower.find(".log", at + 1)) {
            const char next = at + 4 < lower.size() ? lower[at + 4] : '\0';
            if (next == '.' || next == '-' || next == '_') {
                untaken.push_back(name);
                break;
            }
        }
    }
    std::sort(untaken.begin(), untaken.end());
    return untaken;
}

// A log line ending in "Last" takes only the newest log of its folder: while the server holds that
// one, the closed logs beside it wait for nobody.
void TellClosedLogsLeft(const std::string& newest, const WriterCheck& writers, StatusSink& status)
{
    const std::string folder = fs::path(newest).parent_path().string();
    std::vector<std::string> closed;
    for (const std::string& log : LogsOfFolder(folder)) {
        if (log == newest)
            continue;
        const RunLogFile file(log);
        if (file.Error().empty() && writers(file.Fd()).Answer == OpenForWriting::No)
            closed.push_back(fs::path(log).filename().string());
    }
    if (closed.empty())
        return;
    const std::string names = SomeNames(closed);
    status.Message("The folder " + folder + " holds " + std::to_string(closed.size()) +
                   (closed.size() == 1 ? " closed log" : " closed logs") +
                   " that a log line ending in \"Last\" never takes, since it takes only the newest log: " + names +
                   ". Import them with a log line naming each, or with the folder followed by \"all\" (which keeps "
                   "the log still written).");
}

// One unattended run, as its steps in order. A step that ends the run says so by returning false
// once it has told why.
class RunSteps
{
public:
    RunSteps(AutoExecRunContext& runContext, AutoExecWork& runWork, StatusSink& runStatus, AutoExecRunResult& runResult)
        : context(runContext), work(runWork), status(runStatus), result(runResult)
    {
    }

    void Run(const std::string& commandLineFile)
    {
        status.SetCaption(std::string(StatusCaptionAutoExec));
        status.SetCancelVisible(true);
        if (!ReadFile(commandLineFile) || !OpenCollection())
            return;
        ListLogs();
        if (!LoadRecords())
            return;
        ImportLogs();
        if (!LogsAreAsRead())
            return;
        // The one log of the file was not read: nothing more is worth doing, and the user's
        // database stays as it was so that the next run imports the log once.
        if (settings.AllLogs != -1 && result.LogsRead.empty())
            return;
        if (deleting && (!KeepUnusedLines() || !RecordLogs()))
            return;
        if (!Export() || !LogsAreAsReadAfterExport())
            return;
        const bool saveFailed = !Save();
        DeleteLogs(saveFailed);
        StayOpenOrEnd();
    }

private:
    AutoExecRunContext& context;
    AutoExecWork& work;
    StatusSink& status;
    AutoExecRunResult& result;
    const AutoExecSettings& settings = result.Settings;
    // The logs go after the save: each must be one the run can delete, and one the server has
    // closed, or the next run would import it again, or the server's next lines would be lost.
    bool deleting = false;
    std::string iniNoteTold; // the note on a collection path the INI file cannot hold, once said
    std::vector<std::string> logs;
    // A run that deletes its logs records each with the save; a run stopped before the delete
    // leaves a log the collection holds, which the next run must not store again.
    std::vector<store::ReadLogRecord> records;
    // The copies of unused lines are made before the save; a log that stays keeps its lines
    // itself, so the copies go when the run ends without saving.
    std::vector<std::string> copiedFrom; // the log of each of result.SkippedLineFiles
    bool storedInPart = false;
    // The file (device and inode) of each log the run has opened, with the name it took it by.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> takenFiles;
    // The records of the logs this run has imported, each with all its maps held: a log of the
    // same bytes later in the run (a copy beside it, a copy grown since) is known by them as by
    // the records of earlier runs.
    std::vector<store::ReadLogRecord> takenRecords;
    // A listed log whose bytes are all the first bytes of longer listed logs (a copy cut shorter,
    // at a line end or within a line): it is taken after them and goes with them, as they were
    // when the run listed them. Taken first, it would be stored alone, and the longer logs,
    // holding it, could never be imported after it.
    struct ListedLog
    {
        std::string Path;
        LogFileState State;
    };
    struct PartOfLogs
    {
        LogFileState State;
        std::vector<ListedLog> Longer;
    };
    std::map<std::string, PartOfLogs> parts;
    // The logs the run deleted because an earlier run stored all their bytes, as they were then.
    std::vector<ListedLog> deletedAsStored;

    void Fail(const std::string& message)
    {
        status.Message(message);
        result.ExitStatus = 1;
    }

    void Keep(const std::string& log, const std::string& why)
    {
        if (!why.empty())
            Fail(why);
        status.Message("The log is kept: " + log);
        result.LogsKept.push_back(log);
    }

    void DropLineCopies()
    {
        std::error_code ec;
        for (const std::string& copy : result.SkippedLineFiles)
            fs::remove(copy, ec);
        result.SkippedLineFiles.clear();
        copiedFrom.clear();
    }

    // Ends the run with every log where it is: nothing is exported, saved or deleted.
    void KeepEveryLog(const std::string& why)
    {
        Fail(why);
        DropLineCopies();
        for (const ReadLog& log : result.LogsRead)
            Keep(log.Path, {});
        result.LogsRead.clear();
    }

    // A collection path the INI file cannot hold is left out of it: said once, in the report.
    void TellIniCannotHold(const std::string& path)
    {
        const std::string note = shared::IniCannotHoldNote(path);
        if (note.empty() || note == iniNoteTold)
            return;
        iniNoteTold = note;
        status.Report(note);
    }

    // A file with a bad value ends the run here, before any database is opened.
    bool ReadFile(const std::string& commandLineFile)
    {
        const AutoExecReadResult read = ReadAutoExecFile(commandLineFile, context.ProgramFolder);
        if (!read.Ok()) {
            Fail(AutoExecReadMessage(read));
            if (!read.TriedPath.empty())
                status.Note("Looked for: " + read.TriedPath);
            if (!read.CodePageNote.empty())
                status.Note(read.CodePageNote);
            return false;
        }
        result.Settings = read.Settings;
        deleting = settings.DeleteLogAfterReading == 1 && settings.SaveDataBase == 1;
        status.StatusText("Read variables of autoexec config file.\rOK!");
        return true;
    }

    // The database: the file's own, or a new untitled one when it names none. A named database
    // that cannot be opened ends the run: importing into a stand-in would lose the log's maps.
    bool OpenCollection()
    {
        if (!settings.DatabaseFile.empty()) {
            status.StatusText("Loading database!");
            // A run that could not save what it imports ends before the import. A file that cannot
            // be asked is the opening's to tell of.
            if (settings.SaveDataBase == 1) {
                if (auto holders = store::LockAgainstSqlite(settings.DatabaseFile);
                    !holders && holders.error().Number == store::dao::ErrorNumber::FileInUse) {
                    Fail(holders.error().Description);
                    Fail("The run ends before the import: the database " + settings.DatabaseFile +
                         " is left as it is, and the log is kept.");
                    return false;
                }
            }
            if (const StepResult opened = work.OpenDataBase(settings.DatabaseFile); !opened.Ok()) {
                Fail(opened.Message);
                return false;
            }
            shared::UpdateLastDataBases(context.Ini.RecentDatabases, work.DataBaseFileName());
            TellIniCannotHold(work.DataBaseFileName());
        } else {
            status.StatusText("Creating new database!");
            if (const StepResult created = work.NewDataBase(); !created.Ok()) {
                Fail(created.Message);
                return false;
            }
        }
        result.Collection = work.DataBaseFileName();
        status.AppendTaskLine("OK");

        if (settings.MinKillofMap > 0)
            work.SetMinKillsPerMap(settings.MinKillofMap);
        return true;
    }

    void ListLogs()
    {
        if (settings.AllLogs == -1) {
            logs = LogsOfFolder(settings.LogPath);
            if (logs.empty())
                status.Report("The folder " + settings.LogPath +
                              " holds no log to import (no file ending in \".log\").");
            DropLinksToListedLogs();
            TellUntakenLogs(settings.LogPath);
        } else {
            logs.push_back(settings.LogPath);
            if (IsNewestLogLine(settings.LogFile))
                TellUntakenLogs(fs::path(settings.LogPath).parent_path().string());
        }
    }

    // Rotated and compressed logs wait in the folder for a run that never comes, until logrotate
    // deletes them: the operator hears of them once per run, and the run goes on as it would.
    void TellUntakenLogs(const std::string& folder)
    {
        const std::vector<std::string> untaken = UntakenLogsOfFolder(folder);
        if (untaken.empty())
            return;
        status.Report("The folder " + folder + " holds " + std::to_string(untaken.size()) +
                      (untaken.size() == 1 ? " log whose name does" : " logs whose names do") +
                      " not end in \".log\" (rotated or compressed), which a run never takes: " + SomeNames(untaken) +
                      ".");
    }

    // A symbolic link beside the log it names (current.log -> game-1.log) is that log: the run takes
    // it under its own name, which the run deletes when it deletes the log.
    void DropLinksToListedLogs()
    {
        std::map<std::pair<dev_t, ino_t>, std::string> ownNames;
        for (const std::string& log : logs) {
            struct stat s;
            if (::lstat(log.c_str(), &s) == 0 && S_ISREG(s.st_mode))
                ownNames.emplace(std::pair{s.st_dev, s.st_ino}, log);
        }
        std::erase_if(logs, [&](const std::string& log) {
            struct stat link;
            struct stat file;
            if (::lstat(log.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || ::stat(log.c_str(), &file) != 0)
                return false;
            const auto named = ownNames.find({file.st_dev, file.st_ino});
            if (named == ownNames.end())
                return false;
            status.Report("The log " + log + " is not imported: it is a symbolic link to " + named->second +
                          ", which the run takes under its own name.");
            return true;
        });
    }

    bool LoadRecords()
    {
        if (settings.DeleteLogAfterReading != 1)
            return true;
        if (const StepResult loaded = work.LoadLogRecords(records); !loaded.Ok()) {
            Fail(loaded.Message);
            for (const std::string& log : logs)
                Keep(log, {});
            return false;
        }
        return true;
    }

    void ImportLogs()
    {
        TakePartsLast();
        for (const std::string& log : logs)
            ImportLog(log);
        if (context.AfterImport)
            context.AfterImport();
    }

    void ImportLog(const std::string& log)
    {
        RunLogFile file(log);
        if (!file.Error().empty()) {
            Keep(log, "Could not read the log " + log + ": " + file.Error());
            return;
        }
        // One file is one log, whatever names it has in the run (hard links, or links elsewhere).
        const LogFileState& state = file.State();
        if (const auto [taken, first] = takenFiles.emplace(std::pair{state.Device, state.Inode}, log); !first) {
            status.Report("The log " + log + " is not imported: it is the same file as " + taken->second +
                          " (another name of it), which the run has taken already.");
            return;
        }
        // An empty log holds nothing to import; it stays for its program to write on.
        if (state.Size == 0) {
            result.LogsEmpty.push_back(log);
            return;
        }
        if (deleting && !CanDelete(log, file))
            return;
        std::optional<store::ReadLogRecord> record;
        if (settings.DeleteLogAfterReading == 1) {
            // The log's bytes are read once: for the records of both kinds and for its own record.
            const LogScan scan = ScanLog(log, file.State(), file.Fd(), {&takenRecords, &records}, true);
            if (GoesWithALongerLog(log, file, scan) || TakenInThisRun(log, file, scan) || StoredBefore(log, file, scan))
                return;
            record = scan.Record;
            if (!record) {
                Keep(log, "Could not read the log " + log + ": its bytes could not be read again to record it.");
                return;
            }
        }
        LogReadResult imported = work.ImportLog(log, settings);
        storedInPart = storedInPart || imported.StoredInPart;
        if (imported.Read && imported.StoredNoMap) {
            // Nothing of it is in the collection: there is nothing to record.
            record.reset();
            result.LogsWithoutMaps.push_back({log, imported.MapsFound});
        }
        if (imported.Read) {
            if (record) {
                record->FirstMap = imported.FirstMap;
                record->LastMap = imported.LastMap;
                record->Maps = imported.Maps;
                NoteFirstStoredLine(*record, file.Fd(), settings.LogType, imported.FirstStoredLine,
                                    imported.FirstStoredMapLastLine);
                takenRecords.push_back(*record);
                takenRecords.back().MapsHeld = record->Maps > 0 ? record->Maps : -1;
            }
            result.LogsRead.push_back({log, file.State(), std::move(imported.SkippedLines), std::move(record)});
        } else {
            if (!imported.Message.empty())
                Fail(imported.Message);
            else if (imported.MessageShown)
                result.ExitStatus = 1;
            else
                Fail("Could not read the log " + log);
            Keep(log, {});
        }
    }

    // Whether the run may import a log it is to delete: one it can delete, and one no program writes.
    bool CanDelete(const std::string& log, const RunLogFile& file)
    {
        if (const std::string why = context.WhyNotDeletable(log); !why.empty()) {
            Keep(log, "The log " + log + " is not imported: the run could not delete it after the save (" + why +
                          "), and the next run would import it again.");
            return false;
        }
        const WritersAnswer written = context.Writers(file.Fd());
        if (const std::string why = WhyLogIsHeld(log, file.Fd(), written); !why.empty()) {
            // In a folder the server's current log waits beside the closed ones, which the run
            // takes; a later run takes it once the server has closed it.
            if (settings.AllLogs == -1 && written.Answer == OpenForWriting::Yes) {
                result.LogsWaiting.push_back(log);
                return false;
            }
            Keep(log, why);
            if (settings.AllLogs != -1 && IsNewestLogLine(settings.LogFile))
                TellClosedLogsLeft(log, context.Writers, status);
            return false;
        }
        return true;
    }

    // Whether the log holds bytes of a log this run imports: then it is not imported. A copy (or a
    // start) of that log goes with it; one that holds more is kept, as against a record.
    bool TakenInThisRun(const std::string& log, const RunLogFile& file, const LogScan& scan)
    {
        StoredPart part = FindStoredPart(takenRecords, scan, settings.LogType);
        // The log taken is at hand: a log that begins as it may be it cut anywhere, which its
        // bytes themselves tell.
        for (const ReadLog& read : result.LogsRead) {
            if (part.Is != StoredPart::Kind::BeginsAs || !read.Record || read.Record->Path != part.Record.Path ||
                read.Record->Digest != part.Record.Digest)
                continue;
            const RunLogFile earlier(read.Path);
            if (earlier.Error().empty() && earlier.State() == read.State && read.State.Size > file.State().Size &&
                IsStartOfFile(file.Fd(), file.State().Size, earlier.Fd()))
                part = {StoredPart::Kind::Start, *read.Record, file.State().Size};
            break;
        }
        if (part.Is == StoredPart::Kind::None)
            return false;
        if (part.Is != StoredPart::Kind::Whole && part.Is != StoredPart::Kind::Start) {
            Keep(log, WhyNotImportedAgain(log, part, true));
            return true;
        }
        status.Report("The log " + log + " is not imported: " +
                      (part.Is == StoredPart::Kind::Whole
                           ? "it holds the same bytes as the log " + part.Record.Path
                           : "it is the first " + std::to_string(part.Bytes) + " of the " +
                                 std::to_string(part.Record.Size) + " bytes of the log " + part.Record.Path) +
                      ", which this run imports; it is kept or deleted as the logs this run reads are.");
        // Checked and deleted after the save as the logs read are, and kept where they are kept.
        result.LogsRead.push_back({log, file.State(), {}, std::nullopt});
        return true;
    }

    // Whether an earlier run stored the log already (whole, or its start): then it is not imported.
    bool StoredBefore(const std::string& log, RunLogFile& file, const LogScan& scan)
    {
        const StoredPart stored = FindStoredPart(records, scan, settings.LogType);
        if (const std::string why = WhyNotImportedAgain(log, stored); !why.empty()) {
            Keep(log, why);
            return true;
        }
        if (stored.Is == StoredPart::Kind::Whole || stored.Is == StoredPart::Kind::Start) {
            DeleteStoredLog(log, file,
                            "The log " + log + " is not imported again: a run of " + stored.Record.Recorded +
                                (stored.Is == StoredPart::Kind::Whole
                                     ? " stored it whole in the collection (read as " + stored.Record.Path + ")"
                                     : " stored all of it in the collection (it is the first " +
                                           std::to_string(stored.Bytes) + " of the " +
                                           std::to_string(stored.Record.Size) + " bytes of the log " +
                                           stored.Record.Path + " that run read)"));
            return true;
        }
        return false;
    }

    // The delete the run that stored all of the log did not come to, with the checks of any other
    // delete; a run that does not save keeps the log. already says what is stored of it.
    void DeleteStoredLog(const std::string& log, RunLogFile& file, const std::string& already)
    {
        if (!deleting) {
            status.Report(already + "; it is kept, as this run does not save its collection.");
            result.LogsKept.push_back(log);
            return;
        }
        const LogFileState state = file.State();
        file.Close();
        std::error_code ec;
        if (const std::string why = WhyLogChanged(log, state, context.Writers); !why.empty())
            Keep(log, already + ", but it is not deleted: " + why + ".");
        else if (!fs::remove(log, ec) || ec)
            Keep(log, already + ", but it could not be deleted" + (ec ? ": " + ec.message() : std::string()) + ".");
        else {
            status.Report(already + ": it is deleted now.");
            result.LogsAlreadyStored.push_back(log);
            deletedAsStored.push_back({log, state});
        }
    }

    // Finds the listed logs whose bytes are all the first bytes of a longer listed log, and moves
    // them after the others, longest first, so that each comes after every log it is part of.
    void TakePartsLast()
    {
        if (settings.DeleteLogAfterReading != 1 || logs.size() < 2)
            return;
        // The first bytes of each log tell most logs apart; only logs that agree there are compared
        // whole.
        constexpr std::size_t HeadBytes = 4096;
        struct Head
        {
            ListedLog Log;
            std::string Bytes;
        };
        std::vector<Head> heads;
        for (const std::string& log : logs) {
            const RunLogFile file(log);
            if (!file.Error().empty() || file.State().Size == 0)
                continue;
            std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(file.State().Size, HeadBytes)), '\0');
            if (::pread(file.Fd(), bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()))
                heads.push_back({{log, file.State()}, std::move(bytes)});
        }
        for (const Head& part : heads) {
            for (const Head& longer : heads) {
                if (part.Log.State.Size >= longer.Log.State.Size || !longer.Bytes.starts_with(part.Bytes))
                    continue;
                if (part.Bytes.size() < HeadBytes || IsStartOfListedLog(part.Log, longer.Log))
                    parts[part.Log.Path].Longer.push_back(longer.Log);
            }
            if (const auto found = parts.find(part.Log.Path); found != parts.end())
                found->second.State = part.Log.State;
        }
        if (parts.empty())
            return;
        const auto isPart = [&](const std::string& log) { return parts.contains(log); };
        const auto firstPart = std::stable_partition(logs.begin(), logs.end(), std::not_fn(isPart));
        std::stable_sort(firstPart, logs.end(), [&](const std::string& a, const std::string& b) {
            return parts.at(a).State.Size > parts.at(b).State.Size;
        });
    }

    // Whether the log part is all the first bytes of the log longer, both as the run listed them.
    static bool IsStartOfListedLog(const ListedLog& part, const ListedLog& longer)
    {
        const RunLogFile partFile(part.Path);
        const RunLogFile longerFile(longer.Path);
        return partFile.Error().empty() && longerFile.Error().empty() && partFile.State() == part.State &&
               longerFile.State() == longer.State && IsStartOfFile(partFile.Fd(), part.State.Size, longerFile.Fd());
    }

    // Whether the log is a part of longer logs of the run (TakePartsLast): it goes as they go.
    // Imported, it would store their first maps alone, and they could never be imported after it.
    bool GoesWithALongerLog(const std::string& log, RunLogFile& file, const LogScan& scan)
    {
        const auto part = parts.find(log);
        if (part == parts.end() || part->second.State != file.State())
            return false;
        const std::vector<ListedLog>& longer = part->second.Longer;
        const auto ofThe = [&](const ListedLog& whole) {
            return "it is the first " + std::to_string(file.State().Size) + " of the " +
                   std::to_string(whole.State.Size) + " bytes of the log " + whole.Path;
        };
        for (const ListedLog& whole : longer) {
            for (const ReadLog& read : result.LogsRead) {
                if (read.Path != whole.Path || read.State != whole.State)
                    continue;
                status.Report("The log " + log + " is not imported: " + ofThe(whole) +
                              ", which this run imports; it is kept or deleted as the logs this run reads are.");
                result.LogsRead.push_back({log, file.State(), {}, std::nullopt});
                return true;
            }
        }
        for (const ListedLog& whole : longer) {
            for (const ListedLog& stored : deletedAsStored) {
                if (stored.Path != whole.Path || stored.State != whole.State)
                    continue;
                DeleteStoredLog(log, file,
                                "The log " + log + " is not imported again: " + ofThe(whole) +
                                    ", all of which an earlier run stored in the collection (see above)");
                return true;
            }
        }
        // The longer log stays for a later run; so does this part of it, unless the collection
        // holds all of it already.
        if (StoredBefore(log, file, scan))
            return true;
        for (const ListedLog& whole : longer) {
            if (std::find(result.LogsWaiting.begin(), result.LogsWaiting.end(), whole.Path) == result.LogsWaiting.end())
                continue;
            status.Report("Left for a later run: " + log + " (" + ofThe(whole) +
                          ", which a program still has open for writing; it goes with that log).");
            result.LogsKept.push_back(log);
            return true;
        }
        Keep(log, "The log " + log + " is not imported: " + ofThe(longer.front()) +
                      ", which this run does not import; it is imported or deleted with that log.");
        return true;
    }

    // A log that changed since it was read holds more than the collection now does, or is another
    // log altogether. Checked before the export and again before the save.
    bool AnyLogChanged()
    {
        bool changed = false;
        if (!deleting)
            return changed;
        for (const ReadLog& log : result.LogsRead) {
            if (const std::string why = WhyLogChanged(log.Path, log.State, context.Writers); !why.empty()) {
                Fail("The log " + log.Path + " changed after the run read it: " + why + ".");
                changed = true;
            }
        }
        return changed;
    }

    // Every log was stored whole and none changed since: otherwise the run ends with every log kept.
    bool LogsAreAsRead()
    {
        if (storedInPart) {
            KeepEveryLog(std::string(StoredInPartMessage));
            return false;
        }
        if (AnyLogChanged()) {
            KeepEveryLog(std::string(ChangedLogMessage));
            return false;
        }
        return true;
    }

    // Deleted, a log would take the lines its reader could not use with it: they are copied
    // before anything of the log is saved, since a log saved but kept is stored again.
    bool KeepUnusedLines()
    {
        for (const ReadLog& imported : result.LogsRead) {
            if (imported.SkippedLines.empty())
                continue;
            const RunLogFile file(imported.Path);
            if (!file.Error().empty() || file.State() != imported.State) {
                Fail("The log " + imported.Path + " changed after the run read it: " +
                     (file.Error().empty() ? WhyStateChanged(imported.State, file.State())
                                           : "it cannot be read again (" + file.Error() + ")") +
                     ".");
                KeepEveryLog(std::string(ChangedLogMessage));
                return false;
            }
            const KeptLines kept = KeepLinesOfLog(file.Fd(), settings.LogType, imported.SkippedLines,
                                                  context.ProgramFolder, imported.Path);
            if (!kept.Error.empty()) {
                Fail("The lines of the log " + imported.Path + " that could not be used cannot be kept elsewhere (" +
                     kept.Error + ").");
                KeepEveryLog(std::string(SkippedLinesNotKeptMessage));
                return false;
            }
            result.SkippedLineFiles.push_back(kept.File.string());
            copiedFrom.push_back(imported.Path);
        }
        return true;
    }

    // Recorded with the maps in the one save, so that no save holds the maps without them.
    bool RecordLogs()
    {
        std::vector<store::ReadLogRecord> reading;
        for (const ReadLog& imported : result.LogsRead)
            if (imported.Record)
                reading.push_back(*imported.Record);
        if (const StepResult recorded = work.RecordLogs(reading); !recorded.Ok()) {
            KeepEveryLog(recorded.Message);
            return false;
        }
        return true;
    }

    // The export can fail without keeping the log: its maps are stored, and reading the log again
    // would store them twice.
    bool Export()
    {
        if (settings.ExportToHTML != 1)
            return true;
        if (work.PlayerCount() <= 1) {
            result.SiteOutcome = AutoExecRunResult::Site::TooFewPlayers;
        } else if (const StepResult exported = work.ExportHtml(settings); exported.EndsRun) {
            result.SiteOutcome = AutoExecRunResult::Site::Failed;
            KeepEveryLog(exported.Message);
            return false;
        } else if (!exported.Ok()) {
            Fail(exported.Message);
            result.SiteOutcome =
                exported.SiteUnchanged ? AutoExecRunResult::Site::NotPublished : AutoExecRunResult::Site::Failed;
        } else {
            result.SiteOutcome = exported.WithoutGraphs ? AutoExecRunResult::Site::WrittenWithoutGraphs
                                                        : AutoExecRunResult::Site::Written;
        }
        return true;
    }

    bool LogsAreAsReadAfterExport()
    {
        if (!AnyLogChanged())
            return true;
        using Site = AutoExecRunResult::Site;
        const Site site = result.SiteOutcome;
        const bool exported = site == Site::Written || site == Site::WrittenWithoutGraphs || site == Site::Failed ||
                              site == Site::NotPublished;
        KeepEveryLog(exported ? ChangedLogAfterExportMessage(settings.HTMLDir, site != Site::NotPublished)
                              : std::string(ChangedLogMessage));
        return false;
    }

    // False when the save was asked for and failed.
    bool Save()
    {
        if (settings.SaveDataBase != 1)
            return true;
        // An untitled database is named in the Save As dialog where there is a display to show it.
        const std::string before = work.DataBaseFileName();
        const bool untitled = before.empty() || store::IsUntitledFile(before);
        if (untitled && !context.WindowAvailable) {
            Fail(std::string(UntitledSaveMessage));
            return false;
        }
        if (const StepResult saved = untitled ? work.SaveDataBaseAs() : work.SaveDataBase(); !saved.Ok()) {
            Fail(saved.Message);
            return false;
        }
        const std::string path = work.DataBaseFileName();
        result.Collection = path;
        result.Saved = true;
        context.Ini.DataBaseFileName = path;
        shared::UpdateLastDataBases(context.Ini.RecentDatabases, path);
        TellIniCannotHold(path);
        // The collection is saved all the same: only the windows' recent list does not name it,
        // which needs nobody.
        if (const shared::FileResult written =
                shared::KorvaloIniSave(context.ProgramFolder, context.Ini, context.Ini.Window);
            !written)
            status.Report("The program INI file could not be written: " + written.Reason);
        return true;
    }

    // A log goes only once its maps are safe in a saved collection: otherwise they would live
    // nowhere but in the working copy and the site.
    void DeleteLogs(bool saveFailed)
    {
        if (settings.DeleteLogAfterReading != 1)
            return;
        if (saveFailed) {
            DropLineCopies();
            for (const ReadLog& log : result.LogsRead)
                status.Message("The log is kept because the database was not saved: " + log.Path);
            return;
        }
        if (!result.Saved) {
            for (const ReadLog& log : result.LogsRead)
                if (!WithoutMaps(log.Path))
                    status.Report(std::string(LogKeptUnsavedMessage) + log.Path);
            return;
        }
        for (std::size_t i = 0; i < result.SkippedLineFiles.size(); ++i)
            status.Message("The lines of " + copiedFrom[i] + " that could not be used are kept in " +
                           result.SkippedLineFiles[i]);
        for (const ReadLog& imported : result.LogsRead) {
            const std::string& log = imported.Path;
            // Its maps as read are saved now: what changed since is in the log alone.
            std::string why = WhyLogChanged(log, imported.State, context.Writers);
            // The lines are copied from the file just checked, whatever takes its name next.
            const RunLogFile file(log);
            if (why.empty() && (!file.Error().empty() || file.State() != imported.State))
                why = "another file has taken its name (the log was rotated or replaced)";
            if (!why.empty()) {
                Fail("The log " + log + " is not deleted: it changed after the run read it (" + why +
                     "). The collection holds the first " + std::to_string(imported.State.Size) +
                     " bytes of it as they were read, and remembers them: a later run stores none of them "
                     "again, and says how to import the rest.");
                continue;
            }
            std::error_code ec;
            // A log left behind would be imported a second time by the next run.
            if (!fs::remove(log, ec) || ec)
                Fail("Could not delete the log " + log + (ec ? ": " + ec.message() : std::string()));
            else if (AutoExecRunResult::LogWithoutMaps* without = WithoutMaps(log))
                without->Deleted = true;
        }
    }

    // The entry of a log that was read without storing a map; none for another log.
    AutoExecRunResult::LogWithoutMaps* WithoutMaps(const std::string& log)
    {
        for (AutoExecRunResult::LogWithoutMaps& without : result.LogsWithoutMaps)
            if (without.Path == log)
                return &without;
        return nullptr;
    }

    void StayOpenOrEnd()
    {
        if (settings.CloseKorvalo == 1)
            return;
        if (context.WindowAvailable)
            result.ProgramStaysOpen = true;
        else
            status.Report("No window can be shown here, so the program ends after the run.");
    }
};

} // namespace

StepResult AutoExecWork::SaveDataBaseAs() { return {std::string(UntitledSaveMessage)}; }

AutoExecRunResult RunAutoExec(const std::string& commandLineFile, AutoExecRunContext& context, AutoExecWork& work,
                              StatusSink& status)
{
    AutoExecRunResult result;
    const std::size_t toldBefore = status.Messages().size();
    RunSteps(context, work, status, result).Run(commandLineFile);
    if (!result.Collection.empty())
        result.Imported = work.Imported();
    if (result.ExitStatus == 0 && result.Imported.SkippedLines > 0)
        result.ExitStatus = shared::SkippedLinesExitStatus;
    // Standard error holds only what needs the operator, and then the run does not end with 0:
    // cron mails exactly the runs that need somebody. What needs nobody went to the report.
    if (result.ExitStatus == 0 && status.Messages().size() > toldBefore)
        result.ExitStatus = shared::FailureExitStatus;
    for (const std::string& line : RunReportLines(result))
        status.Report(line);
    return result;
}

} // namespace exporting
