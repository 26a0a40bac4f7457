#include "program/UnattendedRun.h"

#include "logimport/ImportDriver.h"
#include "logimport/StdLogReader.h"
#include "program/FileCommands.h"
#include "store/CategoryFlags.h"
#include "store/DataBaseFile.h"
#include "store/GameMapEditing.h"
#include "store/ReadLogRecords.h"
#include "store/WorkingCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <set>
#include <vector>

namespace program {

using exporting::ImportCounts;
using exporting::LogReadResult;
using exporting::StepResult;

namespace {

// The warnings of one log that the run's output shows in full; the rest are counted.
constexpr std::size_t ShownWarnings = 100;

constexpr std::string_view LeftoverNotKeptMessage =
    "The run ends before it opens a database, which would replace the working copy (the log is kept).";

} // namespace

StepResult ProgramAutoExecWork::OpenDataBase(const std::string& path)
{
    if (!program_.KeepLeftoverWorkingCopy())
        return {std::string(LeftoverNotKeptMessage)};
    const store::LoadResult opened = program_.Open(path);
    if (opened == store::LoadResult::Opened && program_.Collection().UnreadableFragTables > 0) {
        // Saved now, the damage would be all that is left of those maps in the user's file.
        return {"The database " + path + " is damaged (the frags of " +
                std::to_string(program_.Collection().UnreadableFragTables) +
                " maps could not be read): the run imports nothing into it and does not save over it (the log "
                "is kept). Repair the database, or open it in the windows to see what it still holds."};
    }
    if (opened == store::LoadResult::Opened) {
        firstImportedMap_ = program_.Collection().MapCount;
        return {};
    }
    if (opened == store::LoadResult::Refused)
        return {"The run ends before the import: the database " + path + " is left as it is, and the log is kept."};
    if (opened == store::LoadResult::NotADatabase)
        return {"Error loading database! " + path +
                " is no database Korvalo can read: no new database is created, and the run ends before the import "
                "(the log is kept)."};
    return {"The database " + path +
            " could not be opened: no new database is created, and the run ends before the import (the log is kept)."};
}

bool RemoveIfAsMade(const MadeFile& made)
{
    struct stat now
    {
    };
    if (::lstat(made.Path.c_str(), &now) != 0 || !store::StillAsMade(now, made.Made))
        return false;
    return ::unlink(made.Path.c_str()) == 0;
}

StepResult ProgramAutoExecWork::NewDataBase()
{
    if (!program_.KeepLeftoverWorkingCopy())
        return {std::string(LeftoverNotKeptMessage)};
    // Only a file this run makes where none was may go at its end: one there before is somebody's.
    const std::string untitled = store::UntitledFileName(program_.Collection());
    struct stat before
    {
    };
    const bool wasThere = ::lstat(untitled.c_str(), &before) == 0 || errno != ENOENT;
    if (!wasThere)
        store::RemoveMadeFileOnSignal(untitled);
    const store::dao::Status made = program_.New();
    MadeFile file{untitled, {}};
    if (!wasThere && ::lstat(untitled.c_str(), &file.Made) == 0) {
        madeUntitled_ = file;
        store::MadeFileOnSignalIs(file.Made);
    } else {
        store::ForgetMadeFileOnSignal();
    }
    if (!made)
        return {"No new database could be created: " + made.error().Description};
    firstImportedMap_ = program_.Collection().MapCount;
    return {};
}

void ProgramAutoExecWork::SetMinKillsPerMap(int minKills)
{
    program_.Options().MinKillsPerMap = static_cast<std::int16_t>(minKills);
}

namespace {

// What the maps from index firstMap on hold.
ImportCounts CountNewMaps(const store::Collection& c, shared::Index firstMap)
{
    ImportCounts counts;
    std::set<shared::Id> games;
    std::set<std::int32_t> players;
    for (shared::Index m = firstMap; m < c.MapCount; ++m) {
        const auto at = static_cast<std::size_t>(m);
        games.insert(c.MapGameIDs[at]);
        ++counts.Maps;
        for (const shared::FragRecord& frag : store::FragsOfMap(c, m)) {
            ++counts.FragRows;
            for (const std::int32_t player : {frag.Killer, frag.Target}) {
                if (player >= 1 && player <= c.PlayerCount)
                    players.insert(player);
            }
        }
    }
    counts.Games = static_cast<long long>(games.size());
    counts.Players = static_cast<long long>(players.size());
    return counts;
}

} // namespace

ImportCounts ProgramAutoExecWork::Imported() const
{
    ImportCounts counts = CountNewMaps(program_.Collection(), firstImportedMap_);
    counts.SkippedLines = skippedLines_;
    return counts;
}

LogReadResult ProgramAutoExecWork::ImportLog(const std::string& path, const exporting::AutoExecSettings& settings)
{
    program_.Options().Quake1Or2Log = settings.Quake1Or2Log;
    const shared::Index mapsBefore = program_.Collection().MapCount;
    const std::set<shared::Id> gamesBefore = store::GameIdsOf(program_.Collection());
    const std::size_t shownBefore = status_.Messages().size();
    const auto results = program_.ImportLogs({{path}, settings.PatchName, settings.LogType, settings.DeathDataFile});
    if (results.empty())
        return {false, "The log " + path + " was not imported."};
    const logimport::LogImportResult& result = results.front();
    const long long skipped = result.SkippedLines();
    skippedLines_ += skipped;
    for (const std::string& line : logimport::WarningLines(result, ShownWarnings))
        status_.Message(line);
    for (const std::string& note : result.Notes)
        status_.Report("The log " + path + ": " + note);
    // A log read whole as its kind whose maps all stored nothing is read all the same: nothing of
    // it is lost when it goes. One in which nothing of its kind was found (not a single map) stays
    // for a run with the right settings.
    const bool asItsKind = result.HeaderFound && !result.Aborted && !result.EndProgram;
    const bool stored = asItsKind && result.MapsStored > 0;
    // The game it was to be stored under holds nothing: it goes with the import.
    std::string gameLeft;
    if (result.MapsStored == 0)
        if (const store::dao::Status dropped = store::DeleteNewGamesWithoutMaps(program_.Collection(), gamesBefore);
            !dropped)
            gameLeft = dropped.error().Description;
    // The lines the reader could not use are kept by the run, whole, when it can find them in
    // the log by their numbers; those of a file made from the log (a client log's converted
    // form) it cannot.
    std::vector<long long> skippedLines;
    bool linesOfAnotherFile = false;
    for (const logimport::LogLineWarning& warning : result.Warnings) {
        if (!warning.LineSkipped)
            continue;
        if (warning.File == path && warning.Line > 0)
            skippedLines.push_back(warning.Line);
        else
            linesOfAnotherFile = true;
    }
    std::sort(skippedLines.begin(), skippedLines.end());
    skippedLines.erase(std::unique(skippedLines.begin(), skippedLines.end()), skippedLines.end());
    const bool linesKeepable =
        !linesOfAnotherFile && (skipped == 0 || exporting::CanKeepLinesOfLogType(settings.LogType));
    // A log of which something could not be stored, or whose unused lines cannot be kept, is not
    // read as a whole. One of which no map could be stored at all (a full disk, a damaged page met
    // while storing) is no better: its players and names may be stored without their frags.
    const bool storeFailed = asItsKind && result.StoreFailures > 0;
    const bool inPart = storeFailed || (stored && !linesKeepable);
    const bool read = stored && !inPart;
    const bool noMap = asItsKind && result.MapsStored == 0 && result.MapsFound > 0 && result.StoreFailures == 0 &&
                       linesKeepable && gameLeft.empty();
    // Some readers show a refusal on the status window themselves: show only what they did not.
    const std::vector<std::string> shown(status_.Messages().begin() + static_cast<std::ptrdiff_t>(shownBefore),
                                         status_.Messages().end());
    bool anyShown = false;
    std::string why;
    for (const std::string& message : result.Messages) {
        if (std::find(shown.begin(), shown.end(), exporting::StatusLines(message)) != shown.end()) {
            anyShown = true;
            continue;
        }
        if (stored || inPart) {
            // The store's own errors say why nothing was saved, not the options or the log type.
            if (message != logimport::StdLogText::NothingSaved)
                status_.Message(message);
        } else if (!noMap)
            why += (why.empty() ? "" : "\n") + message;
    }
    if (noMap) {
        LogReadResult nothing{true, {}};
        nothing.StoredNoMap = true;
        nothing.MapsFound = result.MapsFound;
        nothing.SkippedLines = std::move(skippedLines);
        return nothing;
    }
    if (read) {
        LogReadResult whole{true, {}};
        whole.SkippedLines = std::move(skippedLines);
        const store::Collection& c = program_.Collection();
        for (shared::Index m = mapsBefore; m < c.MapCount; ++m) {
            const std::int64_t id = c.MapIDs[static_cast<std::size_t>(m)];
            whole.FirstMap = whole.Maps == 0 ? id : std::min(whole.FirstMap, id);
            whole.LastMap = std::max(whole.LastMap, id);
            ++whole.Maps;
        }
        // Known where the reader's lines are the log's own.
        if (result.FirstStoredLine > 0 && result.FirstStoredLineFile == path &&
            exporting::CanKeepLinesOfLogType(settings.LogType)) {
            whole.FirstStoredLine = result.FirstStoredLine;
            whole.FirstStoredMapLastLine = result.FirstStoredMapLastLine;
        }
        return whole;
    }
    if (inPart) {
        std::string what;
        if (result.StoreFailures > 0)
            what = std::to_string(result.StoreFailures) + " of its maps, players or names could not be stored";
        if (skipped > 0)
            what += (what.empty() ? "" : ", and ") + std::to_string(skipped) + " of its lines could not be used";
        if (!gameLeft.empty())
            what += ", and its empty game could not be taken out of the collection again: " + gameLeft;
        LogReadResult partial{false,
                              "The log " + path + (stored ? " was stored only in part: " : " could not be stored: ") +
                                  what + " (" + std::to_string(result.MapsStored) + " maps were stored).",
                              false};
        partial.StoredInPart = true;
        return partial;
    }
    if (!gameLeft.empty())
        why += (why.empty() ? "" : "\n") +
               ("The empty game of the log " + path + " could not be taken out of the collection again: " + gameLeft);
    if (why.empty() && !anyShown)
        why = (asItsKind ? "The log " + path + " holds no map: nothing in it is of its kind (is the log type right?)"
                         : "Could not read the log " + path);
    return {false, why, anyShown};
}

StepResult ProgramAutoExecWork::ExportHtml(const exporting::AutoExecSettings& settings)
{
    ExportCall call;
    call.Mode = exporting::ExportRunMode::Unattended;
    call.AutoExec = &settings;
    call.WindowAvailable = windowAvailable_;
    // The legend, database and map-name switches belong to the export dialog: 0 here. Escape on
    // the status window stops the template site.
    call.Abort = {[this] { return status_.AbortExport(); }, [this] { status_.ClearAbortExport(); }};
    call.Status = {[this](const std::string& caption) { status_.SetCaption(caption); },
                   [this](bool visible) { status_.SetCancelVisible(visible); }};
    std::string notPublished;
    call.NotPublishedMessage = &notPublished;
    // Anything short of a complete export is a failure: its message says what went wrong (the
    // driver has already told the status window the details).
    switch (program_.Export(call)) {
    case exporting::ExportOutcome::Done: return {};
    case exporting::ExportOutcome::DoneWithoutGraphs: {
        // The graph images' message has gone to the operator already.
        StepResult pagesOnly;
        pagesOnly.WithoutGraphs = true;
        return pagesOnly;
    }
    case exporting::ExportOutcome::DoneWithFailures:
        return {"The HTML export ran to its end, but some of the pages asked for were not written."};
    case exporting::ExportOutcome::NotPublished:
        return {notPublished.empty() ? exporting::SiteNotPublishedMessage(settings.HTMLDir) : notPublished, false,
                true};
    case exporting::ExportOutcome::SiteInUse: return {notPublished, false, true};
    case exporting::ExportOutcome::PublishedInPart: return {notPublished};
    case exporting::ExportOutcome::FolderNotFound:
        return {"The HTML export wrote no pages: the HTML folder " + settings.HTMLDir + " was not found."};
    case exporting::ExportOutcome::InvalidSortCategory:
        // The options now hold no sort category: a collection saved with them would sort by none.
        return {"The run ends here: the sort category \"" + settings.SortTableBy +
                    "\" of the autoexec file names no category. No page is written, the collection is not saved "
                    "and the log is kept.",
                true};
    case exporting::ExportOutcome::TemplateSiteNotAvailable:
        return {std::string(exporting::TemplateSiteNotAvailableMessage)};
    }
    return {"The HTML export did not complete."};
}

StepResult ProgramAutoExecWork::SaveDataBase()
{
    // As File > Save: the displayed categories (those the autoexec file asked for) go with it.
    if (const store::dao::Status stored = store::SaveDispCateAndSortBy(program_.Collection()); !stored)
        return {"The database was not saved: the displayed categories could not be stored: " +
                stored.error().Description};
    // The run writes the INI file itself once the save has succeeded.
    if (const store::dao::Status saved = program_.SaveDataBase(); !saved) {
        if (saved.error().Number == store::dao::ErrorNumber::ChangedElsewhere)
            return {"The database was not saved: " + saved.error().Description +
                    " The next run imports the kept log into the file as that program left it."};
        return {"The database was not saved: " + saved.error().Description};
    }
    return {};
}

StepResult ProgramAutoExecWork::SaveDataBaseAs()
{
    if (!program_.Hooks().ChooseSaveFile)
        return {std::string(exporting::UntitledSaveMessage)};
    std::optional<std::string> path;
    {
        // A person sits at the dialog: its questions are theirs, not the status sink's.
        const WindowUiScope asking(program_);
        path = ChooseSaveName(program_);
    }
    if (!path)
        return {"The database was not saved: no file was chosen for it in the Save As dialog."};
    // As File > Save: the displayed categories (those the autoexec file asked for) go with it.
    if (const store::dao::Status stored = store::SaveDispCateAndSortBy(program_.Collection()); !stored)
        return {"The database was not saved: the displayed categories could not be stored: " +
                stored.error().Description};
    // Named as File > Save As names it; the run writes the INI file itself once the save is done.
    if (const store::dao::Status saved = program_.SaveDataBaseAs(*path); !saved)
        return {"The database was not saved: " + saved.error().Description};
    return {};
}

StepResult ProgramAutoExecWork::LoadLogRecords(std::vector<store::ReadLogRecord>& records)
{
    auto loaded = store::LoadReadLogRecords(program_.Collection().DB);
    if (!loaded)
        return {"The run ends before the import: the database's records of the logs earlier runs read could not be "
                "read (" +
                loaded.error().Description +
                "), so the run cannot tell whether a log is stored already. The database is not saved and the log is "
                "kept."};
    records = std::move(*loaded);
    return {};
}

StepResult ProgramAutoExecWork::RecordLogs(const std::vector<store::ReadLogRecord>& records)
{
    if (const store::dao::Status recorded = store::RecordReadLogs(program_.Collection().DB, records); !recorded)
        return {"The run ends before the export and the save: the logs it is to delete could not be recorded in the "
                "database (" +
                recorded.error().Description +
                "). Without the record, a log kept by a failed delete would be stored again: nothing is saved and "
                "every log is kept."};
    return {};
}

} // namespace program
