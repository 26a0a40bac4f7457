#include "export/AutoExecRun.h"

#include "export/AutoExecFile.h"
#include "shared/Text.h"
#include "store/DataBaseFile.h"

#include <algorithm>
#include <system_error>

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
            std::to_string(n.SkippedLines) + "; ";
    switch (result.SiteOutcome) {
    case AutoExecRunResult::Site::NotAsked: line += "no site written"; break;
    case AutoExecRunResult::Site::TooFewPlayers:
        line += "no site written: the collection has fewer than two players";
        break;
    case AutoExecRunResult::Site::Written: line += "site written to " + result.Settings.HTMLDir; break;
    case AutoExecRunResult::Site::Failed: line += "the site in " + result.Settings.HTMLDir + " is not complete"; break;
    case AutoExecRunResult::Site::NotPublished:
        line += "the new site was not published; the site in " + result.Settings.HTMLDir + " is unchanged";
        break;
    }
    return line;
}

namespace {

void RunSteps(const std::string& commandLineFile, AutoExecRunContext& context, AutoExecWork& work, StatusSink& status,
              AutoExecRunResult& result)
{
    auto fail = [&](const std::string& message) {
        status.Message(message);
        result.ExitStatus = 1;
    };

    status.SetCaption(std::string(StatusCaptionAutoExec));
    status.SetCancelVisible(true);

    // A file with a bad value ends the run here, before any database is opened.
    const AutoExecReadResult read = ReadAutoExecFile(commandLineFile, context.ProgramFolder);
    if (!read.Ok()) {
        fail(AutoExecReadMessage(read));
        if (!read.TriedPath.empty())
            status.Note("Looked for: " + read.TriedPath);
        return;
    }
    result.Settings = read.Settings;
    const AutoExecSettings& settings = result.Settings;
    status.StatusText("Read variables of autoexec config file.\rOK!");

    // The database: the file's own, or a new untitled one when it names none. A named database
    // that cannot be opened ends the run: importing into a stand-in would lose the log's maps.
    if (!settings.DatabaseFile.empty()) {
        status.StatusText("Loading database!");
        if (const StepResult opened = work.OpenDataBase(settings.DatabaseFile); !opened.Ok()) {
            fail(opened.Message);
            return;
        }
        shared::UpdateLastDataBases(context.Ini.RecentDatabases, work.DataBaseFileName());
    } else {
        status.StatusText("Creating new database!");
        if (const StepResult created = work.NewDataBase(); !created.Ok()) {
            fail(created.Message);
            return;
        }
    }
    result.Collection = work.DataBaseFileName();
    status.AppendTaskLine("OK");

    if (settings.MinKillofMap > 0)
        work.SetMinKillsPerMap(settings.MinKillofMap);

    std::vector<std::string> logs;
    if (settings.AllLogs == -1) {
        logs = LogsOfFolder(settings.LogPath);
        if (logs.empty())
            status.Message("No log to import in " + settings.LogPath);
    } else {
        logs.push_back(settings.LogPath);
    }
    // Ends the run with every log where it is: nothing is exported, saved or deleted.
    auto keepEveryLog = [&](const std::string& why) {
        fail(why);
        for (const std::string& log : result.LogsRead) {
            status.Message("The log is kept: " + log);
            result.LogsKept.push_back(log);
        }
        result.LogsRead.clear();
    };
    bool storedInPart = false;
    for (const std::string& log : logs) {
        const LogReadResult imported = work.ImportLog(log, settings);
        storedInPart = storedInPart || imported.StoredInPart;
        if (imported.Read) {
            result.LogsRead.push_back(log);
        } else {
            if (!imported.Message.empty())
                fail(imported.Message);
            else if (imported.MessageShown)
                result.ExitStatus = 1;
            else
                fail("Could not read the log " + log);
            status.Message("The log is kept: " + log);
            result.LogsKept.push_back(log);
        }
    }
    if (storedInPart) {
        keepEveryLog(std::string(StoredInPartMessage));
        return;
    }
    // The one log of the file was not read: nothing more is worth doing, and the user's database
    // stays as it was so that the next run imports the log once.
    if (settings.AllLogs != -1 && result.LogsRead.empty())
        return;

    // The export can fail without keeping the log: its maps are stored, and reading the log again
    // would store them twice.
    if (settings.ExportToHTML == 1) {
        if (work.PlayerCount() <= 1) {
            result.SiteOutcome = AutoExecRunResult::Site::TooFewPlayers;
        } else if (const StepResult exported = work.ExportHtml(settings); exported.EndsRun) {
            result.SiteOutcome = AutoExecRunResult::Site::Failed;
            keepEveryLog(exported.Message);
            return;
        } else if (!exported.Ok()) {
            fail(exported.Message);
            result.SiteOutcome =
                exported.SiteUnchanged ? AutoExecRunResult::Site::NotPublished : AutoExecRunResult::Site::Failed;
        } else {
            result.SiteOutcome = AutoExecRunResult::Site::Written;
        }
    }

    bool saveFailed = false;
    if (settings.SaveDataBase == 1) {
        const std::string path = work.DataBaseFileName();
        if (path.empty() || store::IsUntitledFile(path)) {
            fail(std::string(UntitledSaveMessage));
            saveFailed = true;
        } else if (const StepResult saved = work.SaveDataBase(); !saved.Ok()) {
            fail(saved.Message);
            saveFailed = true;
        } else {
            result.Saved = true;
            context.Ini.DataBaseFileName = path;
            shared::UpdateLastDataBases(context.Ini.RecentDatabases, path);
            // The collection is saved all the same: only the recent list is not remembered.
            if (const shared::FileResult written =
                    shared::KorvaloIniSave(context.ProgramFolder, context.Ini, context.Ini.Window);
                !written)
                status.Message("The program INI file could not be written: " + written.Reason);
        }
    }

    // A log goes only once its maps are safe in a saved collection: otherwise they would live
    // nowhere but in the working copy and the site.
    if (settings.DeleteLogAfterReading == 1) {
        if (saveFailed) {
            for (const std::string& log : result.LogsRead)
                status.Message("The log is kept because the database was not saved: " + log);
        } else if (!result.Saved) {
            for (const std::string& log : result.LogsRead)
                status.Message(std::string(LogKeptUnsavedMessage) + log);
        } else {
            for (const std::string& log : result.LogsRead) {
                std::error_code ec;
                // A log left behind would be imported a second time by the next run.
                if (!fs::remove(log, ec) || ec)
                    fail("Could not delete the log " + log);
            }
        }
    }

    if (settings.CloseKorvalo != 1) {
        if (context.WindowAvailable)
            result.ProgramStaysOpen = true;
        else
            status.Message("No window can be shown here, so the program ends after the run.");
    }
}

} // namespace

AutoExecRunResult RunAutoExec(const std::string& commandLineFile, AutoExecRunContext& context, AutoExecWork& work,
                              StatusSink& status)
{
    AutoExecRunResult result;
    RunSteps(commandLineFile, context, work, status, result);
    if (!result.Collection.empty())
        result.Imported = work.Imported();
    status.Note(RunSummaryLine(result));
    return result;
}

} // namespace exporting
