#pragma once
// The owner of the program's state: the open collection (with its options) and everything that
// lives as long as it, the import state, the selection, the statistics results, the display state
// and the controls the views fill, the program folder and the INI values. It offers the program's
// operations as calls that report through a shared::UserInterface. The main window holds one and
// binds its hooks; an unattended run works on one too. Nobody else assembles this state.
//
// The questions and dialogs around the file commands ("Do you want to save ...?", the Save As
// dialog) belong to the caller; the operations here do the work once those are answered.

#include "export/AutoExecRun.h"
#include "export/AutoExecSettings.h"
#include "export/ExportDriver.h"
#include "export/StatusSink.h"
#include "logimport/DataBaseImportStore.h"
#include "logimport/ImportContext.h"
#include "logimport/ImportState.h"
#include "shared/FileReplacing.h"
#include "shared/ProgramIni.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "site/GraphImages.h"
#include "site/PageStyle.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "store/DataBaseFile.h"
#include "store/KVOptions.h"
#include "templatesite/TemplateExport.h"
#include "views/DisplayHub.h"
#include "views/DisplayState.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace program {

// What the windows bind; every member may stay empty. The display hooks are View().Hooks.
struct ProgramHooks
{
    // The windows' part of opening and saving a collection. Its KorvaloIniSave is not called: the
    // owner writes the INI file itself after a save, with the file name it was saved under.
    store::DataBaseHooks DataBase;
    // The windows' part of an export.
    exporting::ExportWindowHooks Export;
    // The main window's rectangle as it is now, for the INI file; empty: the rectangle the INI
    // file held at the start.
    std::function<shared::WindowRect()> WindowRect;
    // The Save As dialog ("*.kvd", title "Save database ..."), opened in initialFolder with the
    // name proposed (a pattern proposes none): the chosen path, or nothing when cancelled.
    // Empty: nobody can choose a name.
    std::function<std::optional<std::string>(const std::string& initialFolder, const std::string& proposed)>
        ChooseSaveFile;
    // Puts a page's bytes on disk in every export (ExportRequest::WritePageFile); empty: the
    // ordinary write. Tests fail pages through it the way a full disk does.
    std::function<std::error_code(const std::filesystem::path&, const std::string&)> WritePageFile;
};

// One import of logs.
struct ImportRequest
{
    std::vector<std::string> Logs;
    // The patch name of client console logs and demos.
    std::string PatchName;
    // The code of the log kind whose reader reads the logs; unset: the collection's LogType option.
    std::optional<int> LogType;
    // The death-message file (a bare name in the program folder) of client logs and demos;
    // unset: the collection's option.
    std::optional<std::string> DeathDataFile;
    // The game the maps of a single log are stored under; unset: the name of its file.
    std::optional<std::string> GameOfSingleLog{};
};

class Program;

// Marks an import as running for as long as it lives (ImportRunning); scopes may nest.
class ImportScope
{
public:
    explicit ImportScope(Program& program);
    ~ImportScope();
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    Program& program_;
    bool before_;
};

// While it lives, the program's messages and questions go to the windows' interface even during an
// unattended run: a dialog the run shows a person (Save As) asks that person, not the status sink
// that answers every question by itself. Outside a run it changes nothing.
class WindowUiScope
{
public:
    explicit WindowUiScope(Program& program);
    ~WindowUiScope();
    WindowUiScope(const WindowUiScope&) = delete;
    WindowUiScope& operator=(const WindowUiScope&) = delete;

private:
    Program& program_;
    shared::UserInterface& before_;
};

// One HTML export.
struct ExportCall
{
    exporting::ExportRunMode Mode = exporting::ExportRunMode::Interactive;
    // The autoexec file's values; required in an unattended export.
    const exporting::AutoExecSettings* AutoExec = nullptr;
    // The first entry of the patch chooser: the patch name of an export of all games.
    std::string FirstPatchName;
    // The export dialog's switches that are not stored with the options.
    templatesite::TemplateSiteSwitches Switches;
    // Escape on the status window and the status window itself, for the template site.
    templatesite::ExportAbort Abort;
    templatesite::ExportStatusWindow Status;
    // What the export reports through; nullptr: the program's interface.
    shared::UserInterface* Ui = nullptr;
    // A window shows the main table after the export; without one nothing is recalculated for it.
    bool WindowAvailable = true;
    // Receives the one message of an export that publishes nothing or is refused (see
    // ExportRequest::NotPublishedMessage); nullptr: the export shows it itself.
    std::string* NotPublishedMessage = nullptr;
};

class Program
{
public:
    // Starts with no collection open and the start values of the options. ui takes every
    // message until SetUserInterface names another.
    Program(std::filesystem::path programFolder, shared::UserInterface& ui);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The state, for the windows to draw and for the routines that take it.
    store::Collection& Collection() { return collection_; }
    const store::Collection& Collection() const { return collection_; }
    store::KVOptions& Options() { return collection_.KVOptions; }
    logimport::ImportState& ImportState() { return importState_; }
    shared::SelectionState& Selection() { return selection_; }
    const shared::SelectionState& Selection() const { return selection_; }
    stats::StatisticsResults& Results() { return results_; }
    views::DisplayState& Display() { return display_; }
    views::MainControls& Controls() { return controls_; }
    // The bundle every view routine takes; its Hooks are the display hooks the windows bind.
    views::ViewContext& View() { return view_; }
    shared::ProgramIni& Ini() { return ini_; }
    // The page style the last site export built (a default one before any export); the grid's
    // HTML page takes it.
    const site::PageStyle& PageStyle() const { return pageStyle_; }
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    ProgramHooks& Hooks() { return hooks_; }
    // The interface every operation reports through.
    shared::UserInterface& Ui() { return ui_; }
    void SetUserInterface(shared::UserInterface& ui) { ui_.SetTarget(ui); }
    // True while an unattended run works: nothing may wait for a person.
    bool AutoExecRunning() const { return autoExecRunning_; }
    // What draws the graph images of the sites this program exports; the window layer hands in
    // its renderer. Without one (the default) the pages go without graph images.
    void SetGraphImages(site::GraphImageService& service) { graphImages_ = &service; }
    site::GraphImageService& GraphImages() const { return *graphImages_; }
    // True while an export writes its site.
    bool ExportRunning() const { return exportRunning_; }
    // True while logs are imported, from the dialog's OK until the table shows them: the
    // program must not end then.
    bool ImportRunning() const { return importRunning_; }

    // Reads the INI file of the program folder. A damaged file is deleted and its defaults taken;
    // the caller then starts a new untitled collection. Something other than a file in its place
    // is kept to be told once: by TellIniSetAside in the windows, or by the unattended run that
    // follows (RunUnattended) on its status.
    shared::IniLoadOutcome LoadIni();
    // Tells, once, what LoadIni found in the INI file's place that was no file.
    void TellIniSetAside();

    // At a start, before its first opening makes a new working copy: a working copy that a program
    // which did not end left behind is kept under a name of its own, and the person is told where.
    // False when it could not be kept (the message says so): a run then opens nothing.
    bool KeepLeftoverWorkingCopy();

    // Opens the collection file path through a fresh working copy; a relative path is taken from the
    // current folder and the collection keeps it whole (WholePath). An opening that cannot be
    // completed has been reported and, outside an unattended run, has started a new untitled
    // collection. A file that is missing or refused (in use, a change under way beside it)
    // leaves the collection open before as it was, its file name included.
    store::LoadResult Open(const std::string& path);
    // The same for the file the Open dialog (Hooks().DataBase.ChooseDataBase) gives.
    store::LoadResult OpenChosen();
    // A new, untitled collection in the data folder; unsaved changes of the open one are dropped.
    store::dao::Status New();
    // Writes the working copy over the collection's file. DataBaseChanged is cleared only when
    // it succeeds. The INI file is not touched.
    store::dao::Status SaveDataBase();
    // File > Save: SaveDataBase, then the file heads the recent databases and the INI file is
    // written (a failure to write that is reported; the collection is saved all the same).
    store::dao::Status Save();
    // File > Save As once the name is chosen: the collection takes the name path and the data
    // folder becomes its folder, then Save. A failed save keeps the name it had.
    store::dao::Status SaveAs(const std::string& path);
    // SaveAs without the recent databases and the INI file, which an unattended run writes itself.
    store::dao::Status SaveDataBaseAs(const std::string& path);
    // File > Compress Database: a compacted copy replaces the file, which is opened again.
    store::dao::Status Compress();

    // Imports the logs in order, each under the game named after its file. The collection counts
    // as changed afterwards.
    std::vector<logimport::LogImportResult> ImportLogs(const ImportRequest& request);

    // Recalculates (when asked) and redraws the current view: the one display entry.
    views::DisplayOutcome RecalculateAndDisplay(bool recalculate = true, bool redraw = true);

    // Exports the HTML site of the open collection: the template site when its "Use templates"
    // option is on, else the plain site.
    exporting::ExportOutcome Export(const ExportCall& call);

    // The unattended run of an autoexec file on this program's state, every message on status
    // while it runs. The caller has read the INI file (LoadIni); the run leaves its values as it
    // changed them. When the result says ProgramStaysOpen, the windows go on with the collection
    // the run worked on.
    exporting::AutoExecRunResult RunUnattended(const std::string& autoExecFile, exporting::StatusSink& status,
                                               bool windowAvailable);

    // Quit, once the person has answered about unsaved changes: closes the windows over the
    // collection (store::CloseDependentWindows), then the collection, and deletes its working copy
    // (keepWorkingCopy: leaves it for the next start to keep), then writes the INI file. An
    // unattended run leaves both alone.
    shared::FileResult Quit(bool keepWorkingCopy = false);

    // Writes the INI file with the main window's rectangle as it is now.
    shared::FileResult WriteIni();

    // Tells that the INI file cannot hold the collection's path (IniCannotHoldNote), once a path
    // in the program's life: nothing the person can do at a save changes it.
    void TellIniCannotHold(const std::string& path);

private:
    // The hooks handed to the store.
    store::DataBaseHooks StoreHooks() const;
    // The saved collection heads the recent databases, and the INI file is written.
    void RememberSaved();

    std::filesystem::path programFolder_;
    // The interface in front now: the main window's, or the status sink of an unattended run
    // while it runs.
    shared::ForwardingUserInterface ui_;
    store::Collection collection_;
    logimport::ImportState importState_;
    logimport::DataBaseImportStore importStore_;
    shared::SelectionState selection_;
    stats::StatisticsResults results_;
    views::DisplayState display_;
    views::MainControls controls_;
    shared::ProgramIni ini_;
    std::set<std::string> iniCannotHoldTold_;
    std::string iniSetAside_; // not told yet: see LoadIni
    site::PageStyle pageStyle_;
    ProgramHooks hooks_;
    bool autoExecRunning_ = false;
    // The windows' interface while an unattended run has put its status sink in front.
    shared::UserInterface* windowUi_ = nullptr;
    friend class WindowUiScope;
    bool importRunning_ = false;
    friend class ImportScope;
    site::GraphImageService* graphImages_ = &site::NoGraphImageService();
    bool exportRunning_ = false;
    views::ViewContext view_; // last: it refers to the members above
};

// Repairs the start values of the options before any collection is opened, so that a collection
// created at the start takes valid ones.
void CheckIniStartOptions(store::KVOptions& options);

// A collection's path as the program keeps it: a relative one made whole from the current folder,
// without "." parts (with ".." in it, its folders looked up); any other path as it is.
std::string WholePath(const std::string& path);

// The unattended run as the program starts it without its windows: a Program over the program
// folder, its INI file read, running the autoexec file with every message on status; its exports
// draw their graph images with graphImages.
exporting::AutoExecRunResult RunUnattended(const std::string& autoExecFile, const std::filesystem::path& programFolder,
                                           exporting::StatusSink& status, bool windowAvailable,
                                           site::GraphImageService& graphImages = site::NoGraphImageService());

} // namespace program
