#pragma once
// The main window. It holds the program's one owner object and calls its operations: every menu
// command, click and key makes one call into the core and then brings the widgets up to date
// from the core's state. Nothing of statistics, files or the database is done here.

#include "graphs/ChartImageService.h"
#include "mainwindow/QtUserInterface.h"
#include "program/Program.h"
#include "shared/ProgramIni.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QProgressBar;

namespace mainwindow {

class About;
class EditorOpeners;
class EndingSignals;
class MainMenus;
class ExportOpener;
class GraphsOpener;
class MenuOpeners;
class SelectionControls;
class TableArea;

inline constexpr std::string_view ClosingDuringImportMessage =
    "A log is being imported. Close Korvalo again once the import has ended.";

class Korvalo : public QMainWindow, public shared::IniWindow
{
    Q_OBJECT
public:
    explicit Korvalo(const std::filesystem::path& programFolder, QWidget* parent = nullptr);
    ~Korvalo() override;

    program::Program& Program() { return *program_; }
    QtUserInterface& Ui() { return ui_; }
    MainMenus& Menus() { return *menus_; }
    // The entries that open other windows, the tray and the help.
    MenuOpeners& Openers() { return *openers_; }
    GraphsOpener& Graphs() { return *graphsOpener_; }
    ExportOpener& Export() { return *exportOpener_; }
    // The formula editor, the display configuration and the options.
    EditorOpeners& Editors() { return *editorOpeners_; }
    TableArea& Table() { return *table_; }
    // The games-and-maps tree, the choosers, the splitters and the window's layout.
    SelectionControls& Choosers() { return *choosers_; }
    QProgressBar& ProgressBar() { return *progress_; }
    // The start-up form: the splash whose timer a failed opening stops, afterwards the About box
    // that Help > "About" shows. nullptr when the window was started without one (an unattended
    // run, tests).
    void SetSplash(About* splash) { splash_ = splash; }
    About* StartUpForm() const { return splash_; }

    // The window's load: the INI file and its window rectangle, then the collection named by
    // dataBase (else the INI file's last one, else a new untitled one) with its stored view.
    // SIGTERM or SIGHUP meanwhile closes the message the load shows, and the load then ends the
    // program as a close does (Ended()): before it opens a collection when it has not begun to.
    void Form_Load(const std::string& dataBase = {});
    // True once the window has ended (Quit, a close, SIGTERM or SIGHUP): the program goes no further.
    bool Ended() const { return quitting_; }
    // After an unattended run on this window's program that keeps the program open: the
    // category menus and the table for the run's collection, as the run left it.
    void ShowAfterUnattendedRun();

    // The File commands.
    void MnNew_Click();
    void MnLoad_Click();
    void MnSave_Click(int index);
    void MnLastXDB_Click(int index);
    void mnCompressDB_Click();
    // Quit: asks about unsaved changes; false when the program goes on.
    bool MnQuit_Click();
    // SIGTERM or SIGHUP: ends as a close does, without a question (program::EndWithoutAsking),
    // once a running import has finished.
    void EndWithoutAsking();

    // A window that holds state of the open collection (the graphs, the database information,
    // the player editor) registers here when it opens. Before the collection goes (another
    // opening, File > New, Quit) every one still open is closed, while the collection is still
    // there (store::CloseDependentWindows): each gets its close event, so a window's closing work
    // runs, and is then deleted, so it starts afresh when next shown. A window deleted meanwhile
    // is simply left out.
    void AddDependentWindow(QWidget* window);
    void CloseDependentWindows();

    // The working area and the menus on or off, with the hourglass while off.
    void DisableEnableForm(bool enable);
    // Every widget from the core's state.
    void Refresh();

    bool IsMaximised() const override;
    shared::WindowRect Rect() const override;
    void SetRect(const shared::WindowRect& rect) override;
    void SetTreeViewChecked(bool checked) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtUserInterface ui_;                    // before the program, which reports through it
    graphs::ChartImageService graphImages_; // the exports' graph images; before the program too
    std::unique_ptr<program::Program> program_;
    MainMenus* menus_ = nullptr;
    MenuOpeners* openers_ = nullptr;
    GraphsOpener* graphsOpener_ = nullptr;
    ExportOpener* exportOpener_ = nullptr;
    EditorOpeners* editorOpeners_ = nullptr;
    TableArea* table_ = nullptr;
    SelectionControls* choosers_ = nullptr;
    QProgressBar* progress_ = nullptr;
    About* splash_ = nullptr;
    std::vector<QPointer<QWidget>> dependents_;
    bool formEnabled_ = true;
    QPointer<QWidget> focusBeforeBusy_;
    // Arrow and paging keys pressed while the form was disabled (keys held down come faster than
    // a node's table is drawn): each is given to the widget that has the focus back, in order.
    std::vector<std::unique_ptr<QKeyEvent>> heldKeys_;
    bool quitting_ = false;
    // Form_Load is running; a signal came meanwhile, whose end waits for the load.
    bool loading_ = false;
    bool endAfterLoad_ = false;
    std::unique_ptr<EndingSignals> endingSignals_;

    void BindHooks();
    // Form_Load's work: the INI file, the leftover working copy, the collection to start with.
    void LoadCollection(const std::string& dataBase);
    void ConnectMenus();
    void ConnectTable();
    void SyncBusyCursor();
    // Runs one call into the core, then draws the new state.
    template <typename Call>
    void Do(Call&& call)
    {
        call();
        Refresh();
    }
    void OpenPopUp(const QPoint& globalPos);
    void ExportGridAsHtml();
    void ExportGridAsTable();
};

} // namespace mainwindow
