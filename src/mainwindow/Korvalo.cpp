#include "mainwindow/Korvalo.h"

#include "mainwindow/About.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/ExportOpener.h"
#include "mainwindow/EditorOpeners.h"
#include "mainwindow/EndingSignals.h"
#include "mainwindow/GraphsOpener.h"
#include "mainwindow/MenuOpeners.h"
#include "realtime/RealTimeWindows.h"
#include "mainwindow/SelectionControls.h"
#include "mainwindow/TableArea.h"
#include "program/FileCommands.h"
#include "program/LogImport.h"
#include "site/GridPage.h"
#include "views/CategoryMenus.h"
#include "views/GridExports.h"
#include "views/MapStatsView.h"
#include "views/MenuRules.h"
#include "views/OpponentDrillDown.h"
#include "views/PlayerVsPlayerView.h"
#include "views/SinglePlayerView.h"
#include "views/TeamAssignment.h"
#include "widgets/Conversions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace mainwindow {

using widgets::FromUtf8;

namespace {

// The texts the game and map choosers show for the selection.
std::pair<std::string, std::string> ChooserTexts(const store::Collection& c, const shared::SelectionState& s)
{
    std::string game = "All Games";
    std::string map = "All Maps";
    if (const shared::Index g = s.SelectedGameID == -1 ? -1 : store::FindGameIndex(c, s.SelectedGameID); g >= 0)
        game = c.GameNames[static_cast<std::size_t>(g)];
    if (s.SelectedMapIndex >= 0 && s.SelectedMapIndex < c.MapCount)
        map = c.MapNames[static_cast<std::size_t>(s.SelectedMapIndex)];
    return {game, map};
}

} // namespace

Korvalo::Korvalo(const std::filesystem::path& programFolder, QWidget* parent)
    : QMainWindow(parent), ui_(this), program_(std::make_unique<program::Program>(programFolder, ui_))
{
    setObjectName(QStringLiteral("Korvalo"));
    program_->SetGraphImages(graphImages_);
    setWindowTitle(QStringLiteral("Korvalo"));
    menus_ = new MainMenus(*this);
    table_ = new TableArea(program_->Controls(), this);
    setCentralWidget(table_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);
    progress_->hide();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addPermanentWidget(progress_);
    ui_.SetStatusBar(statusBar());
    ui_.SetProgressBar(progress_);
    choosers_ = new SelectionControls(*this);
    BindHooks();
    ConnectMenus();
    ConnectTable();
    openers_ = new MenuOpeners(*this);
    graphsOpener_ = new GraphsOpener(*this);
    exportOpener_ = new ExportOpener(*this);
    editorOpeners_ = new EditorOpeners(*this);
    endingSignals_ = std::make_unique<EndingSignals>([this] { EndWithoutAsking(); });
    Refresh();
}

Korvalo::~Korvalo()
{
    // A real-time run still going on stores its open map through the program: it ends while the
    // program is still there.
    if (openers_)
        openers_->RealTime().DeleteWindows();
    // The working area reads the program's controls until it is gone: it goes first, after the
    // tree and choosers that lie in it.
    delete choosers_;
    choosers_ = nullptr;
    delete takeCentralWidget();
}

void Korvalo::BindHooks()
{
    program::Program& p = *program_;
    // The views measure their texts in the grid's font, in twips; a cell's own margins count in.
    p.Controls().TextWidth = [this](std::string_view text) {
        const widgets::GridView& grid = table_->Players();
        const QFontMetricsF metrics(grid.font());
        // The margins on both sides of a cell's text and its grid line.
        const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 2;
        const double advance =
            std::ceil(metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
        return (advance + margins) * widgets::TwipsPerPixel;
    };

    store::DataBaseHooks& db = p.Hooks().DataBase;
    db.DisableEnableForm = [this](bool enable) { DisableEnableForm(enable); };
    db.CloseDependentWindows = [this] { CloseDependentWindows(); };
    db.StopSplashTimer = [this] {
        if (splash_)
            splash_->StopTimer();
    };
    db.SetBusyState = [this](int state) {
        views::DisplayState& display = program_->Display();
        display.BusyState = static_cast<std::int16_t>(state);
        // The loaders have acted on an Escape by now; it must not stop the next opening.
        if (state == views::Busy::Idle)
            display.AbortRequested = false;
        SyncBusyCursor();
    };
    db.SetCaption = [this](const std::string& caption) { setWindowTitle(FromUtf8(caption)); };
    db.Opened = [this](const store::Collection&) {
        program::Opened(*program_);
        Refresh();
    };
    db.ChooseDataBase = [this](const std::string& folder) {
        return ui_.OpenFile({"Choose a database ...", "*.kvd", folder, "*.kvd", ""});
    };
    p.Hooks().ChooseSaveFile = [this](const std::string& folder, const std::string& proposed) {
        return ui_.SaveFile({std::string(program::SaveDialogTitle), "*.kvd", folder, proposed, "kvd"});
    };
    p.Hooks().WindowRect = [this] { return Rect(); };

    // An export runs with the working area off and ends in the Ranking view of all games, out of
    // any selection mode the window was in before.
    p.Hooks().Export.EnableWindows = [this](bool enable) { DisableEnableForm(enable); };
    p.Hooks().Export.ShowRankingView = [this] { Do([this] { views::ShowRankingOfTreeOrChoosers(program_->View()); }); };

    views::DisplayHooks& view = p.View().Hooks;
    view.DisableEnableForm = [this](views::ViewContext&, bool enable) { DisableEnableForm(enable); };
    view.FormResize = [this](views::ViewContext&) {
        table_->Refresh(program_->Selection().CurrentView);
        choosers_->FormResize();
    };
    view.InputBox = [this](views::ViewContext&, const std::string& prompt) { return ui_.InputBox(prompt, "", ""); };

    // Escape sets the display's flag; the store's loaders read it through this interface.
    ui_.SetAbortSource([this] { return program_->Display().AbortRequested; });
    ui_.SetBeforeProcessEvents([this] { SyncBusyCursor(); });
}

void Korvalo::ConnectMenus()
{
    MainMenus& m = *menus_;
    views::ViewContext& view = program_->View();
    connect(m.MnNew, &QAction::triggered, this, &Korvalo::MnNew_Click);
    connect(m.MnLoad, &QAction::triggered, this, &Korvalo::MnLoad_Click);
    connect(m.MnSave[0], &QAction::triggered, this, [this] { MnSave_Click(0); });
    connect(m.MnSave[1], &QAction::triggered, this, [this] { MnSave_Click(1); });
    connect(m.mnCompressDB, &QAction::triggered, this, &Korvalo::mnCompressDB_Click);
    connect(m.MnQuit, &QAction::triggered, this, &Korvalo::MnQuit_Click);
    m.OnRecentDataBase = [this](int index) { MnLastXDB_Click(index); };
    connect(m.MnHTML, &QAction::triggered, this, &Korvalo::ExportGridAsHtml);
    connect(m.MnTab, &QAction::triggered, this, &Korvalo::ExportGridAsTable);

    for (std::size_t v = 0; v < m.ViewTable.size(); ++v) {
        const int index = static_cast<int>(v);
        connect(m.ViewTable[v], &QAction::triggered, this,
                [this, &view, index] { Do([&] { views::ViewTable_Click(view, index); }); });
        connect(m.mnPopUpTableView[v], &QAction::triggered, this,
                [this, &view, index] { Do([&] { views::mnPopUpTableView_Click(view, index); }); });
    }
    connect(m.mnClansAsPlayers, &QAction::triggered, this,
            [this, &view] { Do([&] { views::mnClansAsPlayers_Click(view); }); });
    for (std::size_t k = 0; k < m.MnLastXMaps.size(); ++k) {
        const int index = static_cast<int>(k);
        connect(m.MnLastXMaps[k], &QAction::triggered, this,
                [this, &view, index] { Do([&] { views::MnLastXMaps_Click(view, index); }); });
    }
    connect(m.MnAllMapStats, &QAction::triggered, this,
            [this, &view] { Do([&] { views::MnAllMapStats_Click(view); }); });
    for (std::size_t k = 0; k < m.MnSortAscDes.size(); ++k) {
        const int index = static_cast<int>(k);
        connect(m.MnSortAscDes[k], &QAction::triggered, this,
                [this, &view, index] { Do([&] { views::MnSortAscDes_Click(view, index); }); });
    }
    m.OnSortByItem = [this, &view](int index) { Do([&] { views::MnSortByItem_Click(view, index); }); };
    m.OnPopUpSortBy = [this, &view](int index) { Do([&] { views::mnPopUpSortBy_Click(view, index); }); };
    m.OnPopUpDispCate = [this, &view](int index) { Do([&] { views::mnPopUpDispCate_Click(view, index); }); };
    for (std::size_t k = 0; k < m.mnPopUpAssignTeam.size(); ++k) {
        const int index = static_cast<int>(k);
        connect(m.mnPopUpAssignTeam[k], &QAction::triggered, this,
                [this, &view, index] { Do([&] { views::mnPopUpAssignTeam_Click(view, index); }); });
    }
}

void Korvalo::ConnectTable()
{
    views::ViewContext& view = program_->View();
    widgets::GridView& players = table_->Players();
    connect(&players, &widgets::GridView::Clicked, this, [this, &view] { Do([&] { views::Players_Click(view); }); });
    connect(&players, &widgets::GridView::DoubleClicked, this,
            [this, &view] { Do([&] { views::Players_DblClick(view); }); });
    connect(&players, &widgets::GridView::RightButtonPressed, this, &Korvalo::OpenPopUp);
    widgets::GridView& opponents = table_->flxOpponents();
    connect(&opponents, &widgets::GridView::Clicked, this,
            [this, &view] { Do([&] { views::flxOpponents_Click(view); }); });
    connect(&opponents, &widgets::GridView::DoubleClicked, this,
            [this, &view] { Do([&] { views::flxOpponents_DblClick(view); }); });
    table_->OnPlayerListClick = [this, &view](int index) { Do([&] { views::PlayerList_Click(view, index); }); };
}

void Korvalo::OpenPopUp(const QPoint& globalPos)
{
    views::ViewContext& view = program_->View();
    if (!views::Players_MouseDown(view, 2))
        return;
    views::mnPopUp_Click(view);
    Refresh();
    menus_->mnPopUp->popup(globalPos);
}

void Korvalo::Form_Load(const std::string& dataBase)
{
    loading_ = true;
    LoadCollection(dataBase);
    loading_ = false;
    // The signal's end waited for the load: nothing is half open now.
    if (endAfterLoad_)
        EndWithoutAsking();
}

void Korvalo::LoadCollection(const std::string& dataBase)
{
    program::Program& p = *program_;
    const shared::IniLoadOutcome ini = p.LoadIni();
    p.TellIniSetAside();
    shared::SetOptionsToVariables(p.Ini(), *this);
    p.Selection().TreeMode = p.Ini().TreeMode;
    QApplication::processEvents();
    // Before the first opening makes the working copy anew: a crash's may hold the only copy of
    // its session's work.
    p.KeepLeftoverWorkingCopy();
    // Ended while its message was open: nothing is opened that the end would only close again.
    if (endAfterLoad_)
        return;

    // The collection to start with: the command line's, else the INI file's last one (a damaged
    // INI file names none), else a new untitled one.
    std::string path = dataBase;
    if (path.empty() && ini != shared::IniLoadOutcome::ReadError)
        path = p.Ini().DataBaseFileName;
    std::error_code ec;
    // An opening that fails starts a new untitled collection itself; one that is refused (another
    // Korvalo holds the file) opens nothing, and the window starts with a new one as well.
    store::LoadResult opened = store::LoadResult::FileMissing;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec))
        opened = p.Open(path);
    if (opened == store::LoadResult::FileMissing || opened == store::LoadResult::Refused) {
        if (splash_) {
            splash_->StopTimer();
            splash_->hide();
        }
        program::MnNew_Click(p);
    }
    views::CheckCateAndSortByMenus(p.View());
    Refresh();
}

void Korvalo::ShowAfterUnattendedRun()
{
    program::Program& p = *program_;
    // The run imported without a window to show it: the patch chooser, the tree or the game
    // chooser and the table catch up with the collection as an import in the window does.
    program::RefreshAfterImport(p);
    const std::string& file = p.Collection().DataBaseFileName;
    setWindowTitle(FromUtf8(file.empty() ? std::string("Korvalo") : "Korvalo: " + file));
    Refresh();
}

void Korvalo::MnNew_Click()
{
    Do([this] { program::MnNew_Click(*program_); });
}

void Korvalo::MnLoad_Click()
{
    Do([this] { program::MnLoad_Click(*program_); });
}

void Korvalo::MnSave_Click(int index)
{
    Do([this, index] { program::MnSave_Click(*program_, index); });
}

void Korvalo::MnLastXDB_Click(int index)
{
    const auto& recent = program_->Ini().RecentDatabases;
    if (index < 0 || index >= static_cast<int>(recent.size()))
        return;
    const std::string path = recent[static_cast<std::size_t>(index)];
    Do([this, &path] { program::MnLastXDB_Click(*program_, path); });
}

void Korvalo::mnCompressDB_Click()
{
    Do([this] { program::mnCompressDB_Click(*program_); });
}

bool Korvalo::MnQuit_Click()
{
    close();
    return quitting_;
}

void Korvalo::EndWithoutAsking()
{
    if (quitting_)
        return;
    // Nobody answers now: a message or dialog that is open goes as its Cancel does, and what the
    // work still asks takes its safe answer at once. Each look closes what opened since.
    ui_.AnswerNobody();
    QtUserInterface::CloseModalWindows();
    if (loading_) {
        // The load ends the program once it is through.
        endAfterLoad_ = true;
        QTimer::singleShot(100, this, &Korvalo::EndWithoutAsking);
        return;
    }
    // The work that waited for a closed message goes on to its end first: the program must not
    // close under it.
    if (program_->ImportRunning() || ui_.Waiting()) {
        QTimer::singleShot(100, this, &Korvalo::EndWithoutAsking);
        return;
    }
    program::EndWithoutAsking(*program_);
    quitting_ = true;
    close();
}

void Korvalo::closeEvent(QCloseEvent* event)
{
    // Ending now would lose the import and the working copy it writes into. The refusal waits
    // for no answer: this event arrives while the import lets events run, and a modal box would
    // hold the import until it is answered.
    if (!quitting_ && program_->ImportRunning()) {
        ui_.Notice(std::string(ClosingDuringImportMessage));
        event->ignore();
        return;
    }
    if (!quitting_) {
        quitting_ = program::MnQuit_Click(*program_);
        Refresh();
    }
    if (!quitting_) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void Korvalo::ExportGridAsHtml()
{
    program::Program& p = *program_;
    site::MnHTML_Click(p.Controls().Players, p.Options(), p.PageStyle(), p.ProgramFolder(), p.Ui());
}

void Korvalo::ExportGridAsTable()
{
    program::Program& p = *program_;
    const auto [game, map] = ChooserTexts(p.Collection(), p.Selection());
    views::MnTab_Click(p.Controls().Players, p.Options(), p.ProgramFolder(), game, map, p.Ui());
}

void Korvalo::AddDependentWindow(QWidget* window)
{
    if (window == nullptr)
        return;
    for (const QPointer<QWidget>& known : dependents_)
        if (known == window)
            return;
    dependents_.emplace_back(window);
}

void Korvalo::CloseDependentWindows()
{
    // Taken out first: a window's closing work may open or register another.
    std::vector<QPointer<QWidget>> windows;
    windows.swap(dependents_);
    for (const QPointer<QWidget>& window : windows) {
        if (window.isNull())
            continue;
        window->close();
        if (!window.isNull())
            window->deleteLater();
    }
}

void Korvalo::DisableEnableForm(bool enable)
{
    // A disabled widget loses the keyboard focus: the widget that had it (the tree after a click
    // on a node, the grid) gets it back once the work is done.
    if (!enable && formEnabled_)
        focusBeforeBusy_ = focusWidget();
    formEnabled_ = enable;
    table_->setEnabled(enable);
    menus_->SetEnabled(enable);
    if (enable && focusBeforeBusy_) {
        if (focusBeforeBusy_->isEnabled() && focusBeforeBusy_->isVisible() && focusBeforeBusy_->window() == this)
            focusBeforeBusy_->setFocus(Qt::OtherFocusReason);
        focusBeforeBusy_ = nullptr;
    }
    SyncBusyCursor();
    QApplication::processEvents();
    // Posted only now, after the events let run above: each press starts its own work once this
    // one has returned, rather than inside it.
    if (enable && formEnabled_) {
        QWidget* focus = QApplication::focusWidget();
        for (std::unique_ptr<QKeyEvent>& key : std::exchange(heldKeys_, {}))
            if (focus != nullptr && focus->window() == this)
                QCoreApplication::postEvent(focus, key.release());
    }
}

void Korvalo::SyncBusyCursor()
{
    const std::int16_t busy = program_->Display().BusyState;
    if (!formEnabled_ || busy == views::Busy::Displaying || busy == views::Busy::Loading)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void Korvalo::Refresh()
{
    program::Program& p = *program_;
    menus_->Refresh(p.Display(), p.Selection(), p.Selection().TreeMode, p.Ini().RecentDatabases);
    if (openers_)
        openers_->Refresh();
    table_->Refresh(p.Selection().CurrentView);
    choosers_->Refresh();
    SyncBusyCursor();
}

void Korvalo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        views::EscapePressed(program_->Display());
        return;
    }
    // The disabled form cannot take them; the focus widget gets them once the work is done.
    static constexpr Qt::Key moves[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                                        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    if (!formEnabled_ && focusBeforeBusy_ &&
        std::find(std::begin(moves), std::end(moves), event->key()) != std::end(moves)) {
        heldKeys_.emplace_back(event->clone());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool Korvalo::IsMaximised() const { return isMaximized(); }

shared::WindowRect Korvalo::Rect() const
{
    const auto twips = [](int pixels) { return static_cast<std::int32_t>(widgets::PixelsToTwips(pixels)); };
    return {twips(pos().y()), twips(pos().x()), twips(height()), twips(width())};
}

void Korvalo::SetRect(const shared::WindowRect& rect)
{
    move(widgets::TwipsToPixels(rect.Left), widgets::TwipsToPixels(rect.Top));
    resize(widgets::TwipsToPixels(rect.Width), widgets::TwipsToPixels(rect.Height));
}

void Korvalo::SetTreeViewChecked(bool checked)
{
    program_->Selection().TreeMode = checked;
    Refresh();
}

} // namespace mainwindow
