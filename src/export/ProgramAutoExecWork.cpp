#include "export/ProgramAutoExecWork.h"

#include "export/AutoExecExport.h"
#include "logimport/ImportDriver.h"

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
    return {"The database " + path + " could not be opened: the run ends before the import."};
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

LogReadResult ProgramAutoExecWork::ImportLog(const std::string& path, const AutoExecSettings& settings)
{
    collection_.KVOptions.Quake1Or2Log = settings.Quake1Or2Log;
    logimport::ImportContext context{collection_, importState_, importStore_, status_,
                                     logimport::ImportSettingsFromOptions(collection_, true)};
    context.Settings.DeathDataFileName = settings.DeathDataFile;
    const auto results = logimport::AnalyseSelectedLogs(context, {path}, settings.LogType, settings.PatchName);
    collection_.DataBaseChanged = true;
    if (results.empty())
        return {false, "The log " + path + " was not imported."};
    const logimport::LogImportResult& result = results.front();
    const bool read = result.HeaderFound && !result.Aborted && !result.EndProgram;
    std::string why;
    for (const std::string& message : result.Messages) {
        if (read)
            status_.Message(message);
        else
            why += (why.empty() ? "" : "\n") + message;
    }
    if (!read && why.empty())
        why = "Could not read the log " + path;
    return {read, read ? std::string() : why};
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
