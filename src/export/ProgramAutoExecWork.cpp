#include "export/ProgramAutoExecWork.h"

#include "export/AutoExecExport.h"
#include "logimport/ImportDriver.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

namespace exporting {

ProgramAutoExecWork::ProgramAutoExecWork(StatusSink& status) : status_(status)
{
    collection_.KVOptions = store::StartupKVOptions();
    // A database that cannot be opened ends the run; it never falls back to a new untitled one.
    hooks_.StartNewUntitled = [] {};
    // The run writes the INI file itself after its save.
    hooks_.KorvaloIniSave = [] {};
}

StepResult ProgramAutoExecWork::OpenDataBase(const std::string& path)
{
    collection_.DataBaseFileName = path;
    const store::LoadResult result = store::LoadDataBase(collection_, currentView_, status_, hooks_);
    if (result == store::LoadResult::Opened)
        return {};
    // The load has said "Creating new!": the run does not, so the next line says what happens.
    return {"The database " + path +
            " could not be opened: no new database is created, and the run ends before the import (the log is kept)."};
}

StepResult ProgramAutoExecWork::NewDataBase()
{
    if (const store::dao::Status made = store::NewUntitledDataBase(collection_, currentView_, status_, hooks_); !made)
        return {"No new database could be created: " + made.error().Description};
    return {};
}

void ProgramAutoExecWork::SetMinKillsPerMap(int minKills)
{
    collection_.KVOptions.MinKillsPerMap = static_cast<std::int16_t>(minKills);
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

LogReadResult ProgramAutoExecWork::ImportLog(const std::string& path, const AutoExecSettings& settings)
{
    const shared::Index mapsBefore = collection_.MapCount;
    collection_.KVOptions.Quake1Or2Log = settings.Quake1Or2Log;
    logimport::ImportContext context{collection_, importState_, importStore_, status_,
                                     logimport::ImportSettingsFromOptions(collection_, true)};
    context.Settings.DeathDataFileName = settings.DeathDataFile;
    const std::size_t shownBefore = status_.Messages().size();
    const auto results = logimport::AnalyseSelectedLogs(context, {path}, settings.LogType, settings.PatchName);
    collection_.DataBaseChanged = true;
    if (results.empty())
        return {false, "The log " + path + " was not imported.", false, {}};
    const logimport::LogImportResult& result = results.front();
    // A log that stores no map is not read either: it stays for a run with the right settings.
    const bool read = result.HeaderFound && !result.Aborted && !result.EndProgram && result.MapsStored > 0;
    // Some readers show a refusal on the status window themselves: show only what they did not.
    const std::vector<std::string> shown(status_.Messages().begin() + static_cast<std::ptrdiff_t>(shownBefore),
                                         status_.Messages().end());
    bool anyShown = false;
    std::string why;
    for (const std::string& message : result.Messages) {
        if (std::find(shown.begin(), shown.end(), StatusLines(message)) != shown.end()) {
            anyShown = true;
            continue;
        }
        if (read)
            status_.Message(message);
        else
            why += (why.empty() ? "" : "\n") + message;
    }
    if (read)
        return {true, {}, false, CountNewMaps(collection_, mapsBefore)};
    if (why.empty() && !anyShown)
        why = (result.HeaderFound && !result.Aborted && !result.EndProgram ? "The log stored no map: "
                                                                           : "Could not read the log ") +
              path;
    return {false, why, anyShown, {}};
}

StepResult ProgramAutoExecWork::ExportHtml(const AutoExecSettings& settings)
{
    return ExportHtmlForAutoExec(settings, collection_, status_);
}

StepResult ProgramAutoExecWork::SaveDataBase()
{
    if (const store::dao::Status saved = store::SaveDataBase(collection_, currentView_, status_, hooks_); !saved)
        return {"The database was not saved: " + saved.error().Description};
    collection_.DataBaseChanged = false;
    return {};
}

} // namespace exporting
