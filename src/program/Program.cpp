#include "program/Program.h"

#include "export/ProgramStart.h"
#include "logimport/ImportDriver.h"
#include "stats/BuiltInCategories.h"

#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace program {

Program::Program(fs::path programFolder, shared::UserInterface& ui)
    : programFolder_(std::move(programFolder)),
      ui_(ui), view_{collection_, selection_, results_, display_, controls_, ui_}
{
    collection_.KVOptions = store::StartupKVOptions();
    exporting::CheckIniStartOptions(collection_.KVOptions);
    stats::InitData(collection_);
    // A new collection shows the Ranking view; an opened one the view stored with it.
    selection_.CurrentView = shared::TableView::Ranking;
}

shared::IniLoadOutcome Program::LoadIni() { return shared::KorvaloIniLoad(programFolder_, ini_); }

store::DataBaseHooks Program::StoreHooks() const
{
    store::DataBaseHooks hooks = hooks_.DataBase;
    hooks.KorvaloIniSave = nullptr;
    // A collection that cannot be opened ends an unattended run: importing into a stand-in would
    // lose the log's maps.
    if (autoExecRunning_)
        hooks.StartNewUntitled = [] {};
    return hooks;
}

store::LoadResult Program::Open(const std::string& path)
{
    collection_.DataBaseFileName = path;
    return store::LoadDataBase(collection_, selection_.CurrentView, ui_, StoreHooks());
}

store::LoadResult Program::OpenChosen()
{
    return store::SelDataBaseToLoad(collection_, selection_.CurrentView, ui_, StoreHooks());
}

store::dao::Status Program::New()
{
    return store::NewUntitledDataBase(collection_, selection_.CurrentView, ui_, StoreHooks());
}

store::dao::Status Program::SaveDataBase()
{
    store::dao::Status saved = store::SaveDataBase(collection_, selection_.CurrentView, ui_, StoreHooks());
    if (saved)
        collection_.DataBaseChanged = false;
    return saved;
}

store::dao::Status Program::Save()
{
    store::dao::Status saved = SaveDataBase();
    if (!saved)
        return saved;
    ini_.DataBaseFileName = collection_.DataBaseFileName;
    shared::UpdateLastDataBases(ini_.RecentDatabases, collection_.DataBaseFileName);
    if (const shared::FileResult written = WriteIni(); !written)
        ui_.Message("The program INI file could not be written: " + written.Reason);
    return saved;
}

store::dao::Status Program::SaveAs(const std::string& path)
{
    const std::string previousName = collection_.DataBaseFileName;
    const std::string previousFolder = collection_.KVOptions.DataDir;
    collection_.DataBaseFileName = path;
    if (const fs::path folder = fs::path(path).parent_path(); !folder.empty()) {
        collection_.KVOptions.DataDir = folder.string();
        if (collection_.KVOptions.DataDir.back() != '/')
            collection_.KVOptions.DataDir += '/';
    }
    store::dao::Status saved = Save();
    if (!saved) {
        collection_.DataBaseFileName = previousName;
        collection_.KVOptions.DataDir = previousFolder;
    }
    return saved;
}

store::dao::Status Program::Compress()
{
    return store::CompressDataBase(collection_, selection_.CurrentView, ui_, StoreHooks());
}

std::vector<logimport::LogImportResult> Program::ImportLogs(const ImportRequest& request)
{
    logimport::ImportContext context{collection_, importState_, importStore_, ui_,
                                     logimport::ImportSettingsFromOptions(collection_, autoExecRunning_)};
    if (request.DeathDataFile)
        context.Settings.DeathDataFileName = *request.DeathDataFile;
    std::vector<logimport::LogImportResult> results =
        request.LogType ? logimport::AnalyseSelectedLogs(context, request.Logs, *request.LogType, request.PatchName)
                        : logimport::AnalyseSelectedLogs(context, request.Logs, request.PatchName);
    collection_.DataBaseChanged = true;
    return results;
}

views::DisplayOutcome Program::RecalculateAndDisplay(bool recalculate, bool redraw)
{
    return views::DisplayData(view_, recalculate, redraw);
}

exporting::ExportOutcome Program::Export(const ExportCall& call)
{
    exporting::ExportRequest request(call.Mode, collection_.KVOptions, collection_, selection_, ui_);
    request.AutoExec = call.AutoExec;
    request.FirstPatchName = call.FirstPatchName;
    request.ProgramFolder = programFolder_;
    request.Windows = hooks_.Export;
    exporting::SetBuiltInSections(request.Sections, view_);
    templatesite::PlugTemplateSite(request, view_, call.Switches, call.Abort, call.Status);
    return exporting::ExportHtml(request);
}

shared::FileResult Program::WriteIni()
{
    return shared::KorvaloIniSave(programFolder_, ini_, hooks_.WindowRect ? hooks_.WindowRect() : ini_.Window);
}

shared::FileResult Program::Quit()
{
    if (autoExecRunning_)
        return {};
    store::DeleteWorkingCopy(collection_);
    return WriteIni();
}

} // namespace program
