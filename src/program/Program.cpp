#include "program/Program.h"

#include "logimport/ImportDriver.h"
#include "program/UnattendedRun.h"
#include "stats/BuiltInCategories.h"
#include "views/Choosers.h"
#include "views/ClanScoresView.h"
#include "views/HighScoresView.h"
#include "views/MenuRules.h"

#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace program {

void CheckIniStartOptions(store::KVOptions& o)
{
    if (o.LineThickness < 1 || o.LineThickness > 100)
        o.LineThickness = 25;
    if (o.MinKillsPerMap < 0)
        o.MinKillsPerMap = 1;
    if (o.ColWidth < 10 || o.ColWidth > 3000)
        o.ColWidth = 1000;
    if (o.GraphRes < 0 || o.GraphRes > 20000)
        o.GraphRes = 400;
    std::error_code ec;
    if (!store::IsWritableFolder(o.DataDir))
        o.DataDir = store::AppDir();
    if (!fs::is_directory(o.LogDir, ec) || !store::CanLookInto(o.LogDir))
        o.LogDir = store::AppDir();
    if (o.OnlyTopXPlayer != 0 && o.OnlyTopXPlayer != 1)
        o.OnlyTopXPlayer = 0;
}

Program::Program(fs::path programFolder, shared::UserInterface& ui)
    : programFolder_(std::move(programFolder)),
      ui_(ui), view_{collection_, selection_, results_, display_, controls_, ui_}
{
    collection_.KVOptions = store::StartupKVOptions();
    CheckIniStartOptions(collection_.KVOptions);
    stats::InitData(collection_);
    // A new collection shows the Ranking view; an opened one the view stored with it.
    selection_.CurrentView = shared::TableView::Ranking;
    // Each map an import stores becomes the chosen map until the refresh after the import.
    importState_.Selection = &selection_;
    // The views that need the collection's options, and the menu rules after every view change.
    view_.Hooks.DisplayHighScores = [this](views::ViewContext& view) {
        views::DisplayHighScores(view, collection_.KVOptions);
    };
    view_.Hooks.DisplayClanScores = [this](views::ViewContext& view) {
        views::DisplayClanScores(view, collection_.KVOptions);
    };
    view_.Hooks.MnControl = &views::MnControl;
    views::BindSelectionHooks(view_.Hooks);
}

shared::IniLoadOutcome Program::LoadIni()
{
    iniSetAside_.clear();
    return shared::KorvaloIniLoad(programFolder_, ini_, &iniSetAside_);
}

void Program::TellIniSetAside()
{
    if (!iniSetAside_.empty())
        ui_.Remark(std::exchange(iniSetAside_, std::string()));
}

store::DataBaseHooks Program::StoreHooks() const
{
    store::DataBaseHooks hooks = hooks_.DataBase;
    hooks.KorvaloIniSave = nullptr;
    // A collection that cannot be opened ends an unattended run: importing into a stand-in would
    // lose the log's maps.
    hooks.UnattendedRun = autoExecRunning_;
    return hooks;
}

bool Program::KeepLeftoverWorkingCopy()
{
    const store::LeftoverWorkingCopy found = store::KeepLeftoverWorkingCopy();
    // What stood there in place of a file held no work: that needs nobody.
    if (const std::string message = store::LeftoverWorkingCopyMessage(found);
        !message.empty() && found.What == store::LeftoverWorkingCopy::Found::NotAFile)
        ui_.Remark(message);
    else if (!message.empty())
        ui_.Message(message);
    return found.What != store::LeftoverWorkingCopy::Found::NotKept;
}

std::string WholePath(const std::string& path)
{
    if (path.empty() || fs::path(path).is_absolute())
        return path;
    std::error_code ec;
    const fs::path whole = fs::absolute(path, ec);
    if (ec)
        return path;
    // "." and doubled slashes go; ".." stays unless the folders are looked up, as a symbolic link
    // before it leads elsewhere than the folder that holds it.
    for (const fs::path& part : whole) {
        if (part == "..") {
            const fs::path found = fs::weakly_canonical(whole, ec);
            return ec ? whole.string() : found.string();
        }
    }
    return whole.lexically_normal().string();
}

store::LoadResult Program::Open(const std::string& path)
{
    // The collection is remembered by its whole path (the caption, the recent databases, the INI
    // file): a path relative to the folder the program started in names another file, or none, at
    // a later start from another folder.
    return store::LoadDataBase(collection_, WholePath(path), selection_.CurrentView, ui_, StoreHooks());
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
    RememberSaved();
    return saved;
}

void Program::RememberSaved()
{
    ini_.DataBaseFileName = collection_.DataBaseFileName;
    shared::UpdateLastDataBases(ini_.RecentDatabases, collection_.DataBaseFileName);
    TellIniCannotHold(collection_.DataBaseFileName);
    if (const shared::FileResult written = WriteIni(); !written)
        ui_.Message("The program INI file could not be written: " + written.Reason);
}

void Program::TellIniCannotHold(const std::string& path)
{
    const std::string note = shared::IniCannotHoldNote(path);
    if (!note.empty() && iniCannotHoldTold_.insert(path).second)
        ui_.Remark(note);
}

store::dao::Status Program::SaveDataBaseAs(const std::string& path)
{
    const std::string previousName = collection_.DataBaseFileName;
    const std::string previousFolder = collection_.KVOptions.DataDir;
    // A file of the chosen name is replaced as the person confirmed, whatever another program
    // did to it; also when it is the one the collection was opened from.
    std::optional<store::CollectionFileState> asTaken = std::exchange(collection_.FileAsTaken, std::nullopt);
    collection_.DataBaseFileName = path;
    if (const fs::path folder = fs::path(path).parent_path(); !folder.empty()) {
        collection_.KVOptions.DataDir = folder.string();
        if (collection_.KVOptions.DataDir.back() != '/')
            collection_.KVOptions.DataDir += '/';
    }
    store::dao::Status saved = SaveDataBase();
    if (!saved) {
        collection_.DataBaseFileName = previousName;
        collection_.KVOptions.DataDir = previousFolder;
        collection_.FileAsTaken = std::move(asTaken);
    }
    return saved;
}

store::dao::Status Program::SaveAs(const std::string& path)
{
    store::dao::Status saved = SaveDataBaseAs(path);
    if (!saved)
        return saved;
    RememberSaved();
    return saved;
}

store::dao::Status Program::Compress()
{
    return store::CompressDataBase(collection_, selection_.CurrentView, ui_, StoreHooks());
}

WindowUiScope::WindowUiScope(Program& program) : program_(program), before_(program.ui_.Target())
{
    if (program_.windowUi_ != nullptr)
        program_.ui_.SetTarget(*program_.windowUi_);
}

WindowUiScope::~WindowUiScope() { program_.ui_.SetTarget(before_); }

ImportScope::ImportScope(Program& program) : program_(program), before_(program.importRunning_)
{
    program_.importRunning_ = true;
}

ImportScope::~ImportScope() { program_.importRunning_ = before_; }

std::vector<logimport::LogImportResult> Program::ImportLogs(const ImportRequest& request)
{
    const ImportScope importing(*this);
    logimport::ImportContext context{collection_, importState_, importStore_, ui_,
                                     logimport::ImportSettingsFromOptions(collection_, autoExecRunning_)};
    if (request.DeathDataFile)
        context.Settings.DeathDataFileName = *request.DeathDataFile;
    std::vector<logimport::LogImportResult> results =
        request.LogType ? logimport::AnalyseSelectedLogs(context, request.Logs, *request.LogType, request.PatchName,
                                                         request.GameOfSingleLog)
                        : logimport::AnalyseSelectedLogs(context, request.Logs, request.PatchName);
    collection_.DataBaseChanged = true;
    // The next build of the tree selects the newest game.
    selection_.NewGameImported = true;
    return results;
}

views::DisplayOutcome Program::RecalculateAndDisplay(bool recalculate, bool redraw)
{
    return views::DisplayData(view_, recalculate, redraw);
}

exporting::ExportOutcome Program::Export(const ExportCall& call)
{
    exporting::ExportRequest request(call.Mode, collection_.KVOptions, collection_, selection_,
                                     call.Ui != nullptr ? *call.Ui : ui_);
    request.FirstPatchName = call.FirstPatchName;
    request.ProgramFolder = programFolder_;
    request.Windows = hooks_.Export;
    request.BuiltStyle = &pageStyle_;
    request.GraphImages = graphImages_;
    request.ExportRunning = &exportRunning_;
    request.NotPublishedMessage = call.NotPublishedMessage;
    request.WritePageFile = hooks_.WritePageFile;
    if (call.WindowAvailable)
        request.View = &view_;
    exporting::SetBuiltInSections(request.Sections, view_);
    templatesite::PlugTemplateSite(request, view_, call.Switches, call.Abort, call.Status);
    return exporting::ExportHtml(request, call.AutoExec);
}

exporting::AutoExecRunResult Program::RunUnattended(const std::string& autoExecFile, exporting::StatusSink& status,
                                                    bool windowAvailable)
{
    // A run stopped by a signal ends as one that does not save.
    const store::RunsWorkingCopyOnSignal removedOnSignal;
    // Whatever the run comes to, the windows get their interface back and may ask again. The run's
    // collection is let go when the run ends, unless the windows go on with it.
    struct RunScope
    {
        Program& program;
        shared::UserInterface& before;
        bool keepCollection = false;
        std::optional<MadeFile> madeUntitled;
        RunScope(Program& p, shared::UserInterface& status) : program(p), before(p.ui_.Target())
        {
            program.windowUi_ = &before;
            program.ui_.SetTarget(status);
            program.autoExecRunning_ = true;
        }
        ~RunScope()
        {
            // The run's import is in its logs, which a run that does not save keeps: its working
            // copy holds nothing of its own, and one left behind would pile up with every
            // scheduled run. Handed to the windows, it is theirs and may come to hold their work.
            store::ForgetMadeFileOnSignal();
            if (!keepCollection) {
                store::DeleteWorkingCopy(program.collection_);
                // A new untitled collection the run made and did not save into holds nothing; the
                // file would pile up in the data folder.
                if (madeUntitled)
                    RemoveIfAsMade(*madeUntitled);
            } else if (store::IsRunsWorkingCopy(program.collection_.WorkingDataBase))
                store::ForgetRunsWorkingCopy();
            program.autoExecRunning_ = false;
            program.windowUi_ = nullptr;
            program.ui_.SetTarget(before);
        }
    } scope(*this, status);
    TellIniSetAside();

    exporting::AutoExecRunContext context{programFolder_, ini_, windowAvailable};
    ProgramAutoExecWork work(*this, status, windowAvailable);
    exporting::AutoExecRunResult result = exporting::RunAutoExec(autoExecFile, context, work, status);
    scope.keepCollection = result.ProgramStaysOpen;
    scope.madeUntitled = work.MadeUntitled();
    ini_ = std::move(context.Ini);
    return result;
}

shared::FileResult Program::WriteIni()
{
    return shared::KorvaloIniSave(programFolder_, ini_, hooks_.WindowRect ? hooks_.WindowRect() : ini_.Window);
}

shared::FileResult Program::Quit(bool keepWorkingCopy)
{
    if (autoExecRunning_)
        return {};
    // Before the collection goes: the windows over it read it while they close.
    store::CloseDependentWindows(collection_, StoreHooks());
    if (keepWorkingCopy) {
        store::CloseDataBase(collection_);
        collection_.FileLock.Release();
        collection_.WorkingCopyHold.Release();
    } else {
        store::DeleteWorkingCopy(collection_);
    }
    return WriteIni();
}

exporting::AutoExecRunResult RunUnattended(const std::string& autoExecFile, const fs::path& programFolder,
                                           exporting::StatusSink& status, bool windowAvailable,
                                           site::GraphImageService& graphImages)
{
    Program program(programFolder, status);
    program.SetGraphImages(graphImages);
    // A damaged INI file is deleted and its defaults taken; the run's collection comes from the
    // autoexec file in any case.
    program.LoadIni();
    return program.RunUnattended(autoExecFile, status, windowAvailable);
}

} // namespace program
