#include "graphs/FPG.h"

#include "graphs/ChartPainter3D.h"
#include "views/Choosers.h"
#include "widgets/BusyCursor.h"
#include "widgets/DropDownCombo.h"
#include "widgets/Conversions.h"
#include "widgets/ProgressBar.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <filesystem>

namespace graphs {

namespace {

using stats::graph::GraphEntry;
using stats::graph::GraphList;
using stats::graph::GraphMode;

QString Text(const std::string& text) { return QString::fromStdString(text); }

constexpr int FewestGraphPlayers = 2;
constexpr int MostGraphPlayers = 30;

// A vertical bar counts its value down from the top, and its up arrow, Up key and wheel lower it.
// The players' bar reads the other way (up: more players), so it holds the count mirrored in its
// range; every control then moves the count the way it moves the handle. Mirrored once more, the
// bar's value gives the count.
int MirroredInPlayersBar(int value) { return FewestGraphPlayers + MostGraphPlayers - value; }

// The size at which four charts read well, each a quarter of about 530 x 280 pixels: choosing four
// charts enlarges a smaller window to it, as far as the screen allows.
constexpr QSize FourChartsSize(1100, 700);

QAction* Entry(QMenu* menu, const char* caption, const char* name, bool checkable = false)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    action->setCheckable(checkable);
    return action;
}

// The run's messages go to the program's interface; its progress goes to the window's own bar.
class RunInterface final : public shared::ForwardingUserInterface
{
public:
    RunInterface(shared::UserInterface& target, QProgressBar& bar) : ForwardingUserInterface(target), bar_(bar) {}
    void Progress(long long value, long long max) override
    {
        widgets::ShowProgress(bar_, value, max, widgets::IdleBar::Hidden);
    }

private:
    QProgressBar& bar_;
};

} // namespace

FPG::FPG(program::Program& program, widgets::Dialogs& dialogs, GraphsKept& kept, QWidget* parent)
    : QMainWindow(parent, Qt::Window), program_(program), dialogs_(dialogs), kept_(kept),
      state_(kept, program.Options().GamesMapsLegend == 1)
{
    setObjectName(QStringLiteral("FPG"));
    setWindowTitle(QStringLiteral("Graph"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(793, 416);
    CentreOnScreen();

    store::KVOptions& options = program_.Options();
    options.GraphFixedColours = 0;
    BuildChoosers();
    BuildMenus();

    chartArea_ = new QWidget(this);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ChooseDate, cmbMapsByNames, ChooseMap, ChooseWeapon,
                                                      ChooseSinglePlayer, ChooseRanking, cmbChoosePatch})
        top->addWidget(w, 1);
    top->addWidget(lblPlayers);
    top->addWidget(AdjustPlayers);
    layout->addLayout(top);
    layout->addWidget(chartArea_, 1);
    setCentralWidget(central);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("GraphProgress"));
    progress_->hide();
    statusBar()->addPermanentWidget(progress_, 1);
    statusBar()->setSizeGripEnabled(false);
    for (std::size_t n = 0; n < charts_.size(); ++n) {
        charts_[n] = new ChartView(chartArea_);
        charts_[n]->setObjectName(QStringLiteral("Chart%1").arg(n));
        charts_[n]->viewport()->installEventFilter(this);
    }
    chartArea_->installEventFilter(this);

    AdjustPlayers->setRange(FewestGraphPlayers, MostGraphPlayers);
    AdjustPlayers->setValue(MirroredInPlayersBar(options.MaxGraphPlayer));
    lblPlayers->setText(QString::number(options.MaxGraphPlayer));
    mnGraphWallPaper->setChecked(options.GraphWallPaper == 1);
    ShowState();
    LayOutCharts();
    GraphWallPaperOnAndOff();
    UpdateChoosePatch();
    // Activation is told apart by the window the person comes from. A window that is no window of
    // this program (a desktop's own file dialog, another program) changes nothing: what counts is
    // the last of the program's windows.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (now != nullptr && now != windowHandle())
            lastInOwnWindow_ = OwnsWindow(now);
    });
    loading_ = false;
}

FPG::~FPG() = default;

void FPG::BuildChoosers()
{
    const auto list = [this](const char* name, bool shown) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromUtf8(name));
        box->setVisible(shown);
        return box;
    };
    ChooseDate = list("ChooseDate", true);
    cmbMapsByNames = list("cmbMapsByNames", false);
    ChooseMap = list("ChooseMap", true);
    // The weapons offered are those of the last run: the list is rebuilt whenever it opens.
    auto* weapons = new widgets::DropDownCombo(this);
    weapons->setObjectName(QStringLiteral("ChooseWeapon"));
    weapons->OnDropDown = [this] { UpdateChooseWeapon(); };
    ChooseWeapon = weapons;
    ChooseSinglePlayer = list("ChooseSinglePlayer", false);
    ChooseRanking = list("ChooseRanking", true);
    cmbChoosePatch = list("cmbChoosePatch", true);
    lblPlayers = new QLabel(this);
    lblPlayers->setObjectName(QStringLiteral("lblPlayers"));
    AdjustPlayers = new QScrollBar(Qt::Vertical, this);
    AdjustPlayers->setObjectName(QStringLiteral("AdjustPlayers"));
    AdjustPlayers->setFixedHeight(24);
    // Reached by Tab after the lists, or by a click on it; then its keys move the count.
    AdjustPlayers->setFocusPolicy(Qt::StrongFocus);

    connect(ChooseDate, &QComboBox::activated, this, [this] { ChooseDateClick(); });
    connect(ChooseMap, &QComboBox::activated, this, [this] { ChooseMapClick(); });
    connect(ChooseRanking, &QComboBox::activated, this, [this] { ChooseRankingClick(); });
    connect(ChooseWeapon, &QComboBox::activated, this, [this] { ChooseWeaponClick(); });
    connect(ChooseSinglePlayer, &QComboBox::activated, this, [this](int entry) {
        state_.Choices().GraphSinglePlayer = std::max(entry, 0);
        DisplayData();
    });
    connect(cmbChoosePatch, &QComboBox::activated, this, [this] { ChoosePatchClick(); });
    connect(cmbMapsByNames, &QComboBox::activated, this, [this] {
        ChooseMapName();
        DisplayData();
    });
    connect(AdjustPlayers, &QScrollBar::valueChanged, this, [this](int value) { AdjustPlayersChange(value); });
}

void FPG::BuildMenus()
{
    QMenu* exportMenu = menuBar()->addMenu(QStringLiteral("Export"));
    MnSave = Entry(exportMenu, "Save", "MnSave");
    MnPrint = Entry(exportMenu, "Print", "MnPrint");
    connect(MnSave, &QAction::triggered, this, [this] { Save(); });
    connect(MnPrint, &QAction::triggered, this, [this] { Print(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    mnMapsByNames = Entry(view, "Maps by Mapnames", "mnMapsByNames", true);
    MnLastXMaps = Entry(view, "Last x Maps", "MnLastXMaps", true);
    mnSinglePlayer = Entry(view, "Single Players", "mnSinglePlayer", true);
    mnWeaponsandPlayers = Entry(view, "Weapons and Players", "mnWeaponsandPlayers", true);
    MnCTFScores = Entry(view, "CTF Teams Scores", "MnCTFScores", true);
    MnClanTeamScores = Entry(view, "Clan Team Scores", "MnClanTeamScores", true);
    QMenu* add = view->addMenu(QStringLiteral("Add"));
    const char* addCaptions[] = {"Trend", "Curves", "Moving Average (10%)", "Original Data To Background"};
    for (int i = 0; i < 4; ++i) {
        AddStuff[static_cast<std::size_t>(i)] =
            Entry(add, addCaptions[i], QStringLiteral("AddStuff%1").arg(i).toUtf8().constData(), true);
        connect(AddStuff[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { AddStuffClick(i); });
    }
    connect(mnMapsByNames, &QAction::triggered, this, [this] { MapsByNamesClick(); });
    connect(MnLastXMaps, &QAction::triggered, this, [this] { LastXMapsClick(); });
    connect(mnSinglePlayer, &QAction::triggered, this, [this] { SinglePlayerClick(); });
    connect(mnWeaponsandPlayers, &QAction::triggered, this, [this] { WeaponsAndPlayersClick(); });
    connect(MnCTFScores, &QAction::triggered, this, [this] { CtfScoresClick(); });
    connect(MnClanTeamScores, &QAction::triggered, this, [this] { ClanScoresClick(); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
    MnPlayer = Entry(options, "Player Edit ...", "MnPlayer");
    // Enabled by whoever can open the player editor.
    MnPlayer->setEnabled(false);
    mnAllOptions = Entry(options, "All Options (settings are not saved)", "mnAllOptions");
    connect(mnAllOptions, &QAction::triggered, this, [this] { AllOptions(); });
    QMenu* types = options->addMenu(QStringLiteral("Graph Types"));
    mnGraphTypeItem[0] = Entry(types, "2D Line Chart", "mnGraphTypeItem0", true);
    mnGraphTypeItem[1] = Entry(types, "3D Line Chart", "mnGraphTypeItem1", true);
    QMenu* number = options->addMenu(QStringLiteral("Number of Graphs"));
    const char* counts[] = {"1", "2", "4"};
    for (int i = 0; i < 3; ++i) {
        mnSelNoCharts[static_cast<std::size_t>(i)] =
            Entry(number, counts[i], QStringLiteral("mnSelNoCharts%1").arg(i).toUtf8().constData());
        connect(mnSelNoCharts[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { SelectChartCount(i); });
    }
    QMenu* grid = options->addMenu(QStringLiteral("Game/ Map Grid"));
    mnMapGrid[0] = Entry(grid, "Gridlines", "mnMapGrid0", true);
    mnMapGrid[1] = Entry(grid, "Footer", "mnMapGrid1", true);
    mnGraphWallPaper = Entry(options, "Wallpaper", "mnGraphWallPaper", true);
    for (int i = 0; i < 2; ++i) {
        connect(mnGraphTypeItem[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { GraphTypeClick(i); });
        connect(mnMapGrid[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { MapGridClick(i); });
    }
    connect(mnGraphWallPaper, &QAction::triggered, this, [this] { WallPaperClick(); });
}

void FPG::Open()
{
    state_.ShowMainLists();
    ShowState();
    UpdateRanking();
    UpdateChooseWeapon();
    UpdateChooseDate();
    if (!program_.AutoExecRunning()) {
        const bool first = !shownOnce_;
        show();
        // Centred again with its frame, where the frame is known by now.
        if (first) {
            shownOnce_ = true;
            CentreOnScreen();
        }
        raise();
        activateWindow();
        SyncWithSelection();
        // The activation that follows finds the lists on the selection already.
        lastInOwnWindow_ = true;
    }
}

void FPG::CentreOnScreen()
{
    // The main window's screen is the one the person works on.
    const QWidget* opener = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QScreen* screen =
        opener != nullptr && opener->screen() != nullptr ? opener->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // A screen smaller than the window gets the window at its own size, all of it on the screen.
    // The frame is known once the window is shown: before, the window is centred without it.
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(area.size() - frame));
    // A window's place is its frame's.
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size() + frame, area).topLeft());
}

void FPG::Select(QComboBox* list, int entry)
{
    if (entry < 0 || entry >= list->count())
        return;
    list->setCurrentIndex(entry);
    emit list->activated(entry);
}

void FPG::Fill(QComboBox* list, const std::vector<stats::graph::ListEntry>& entries)
{
    list->clear();
    for (const stats::graph::ListEntry& entry : entries)
        list->addItem(Text(entry.Text), QVariant::fromValue<qlonglong>(entry.Data));
}

void FPG::UpdateChooseDate()
{
    Fill(ChooseDate, stats::graph::GameListEntries(program_.Collection()));
    state_.Choices().GraphGameID = -1;
    Select(ChooseDate, 0);
}

void FPG::UpdateChooseMap()
{
    state_.SetPatch(cmbChoosePatch->currentText().toStdString());
    const stats::graph::GraphChoices& choices = state_.Choices();
    Fill(ChooseMap, stats::graph::MapListEntries(program_.Collection(), choices.GraphGameID, choices.Patch));
    state_.Choices().GraphMapIndex = -1;
    Select(ChooseMap, 0);
}

void FPG::UpdateRanking()
{
    filling_ = true;
    Fill(ChooseRanking, stats::graph::RankingEntries(program_.Collection()));
    filling_ = false;
    Select(ChooseRanking, 0);
}

void FPG::UpdateChooseWeapon()
{
    Fill(ChooseWeapon, stats::graph::WeaponListEntries(program_.Collection(), run_ ? &*run_ : nullptr));
    // The weapon drawn stays the one the box shows.
    ChooseWeapon->setCurrentIndex(
        std::max(ChooseWeapon->findData(QVariant::fromValue<qlonglong>(state_.Choices().GraphWeapon)), 0));
}

void FPG::UpdateChooseSinglePlayer()
{
    Fill(ChooseSinglePlayer, stats::graph::SinglePlayerEntries(program_.Collection()));
    ChooseSinglePlayer->setCurrentIndex(-1);
}

void FPG::UpdateChoosePatch()
{
    cmbChoosePatch->clear();
    cmbChoosePatch->addItem(
        QString::fromUtf8(shared::AllPatches.data(), static_cast<qsizetype>(shared::AllPatches.size())));
    for (const std::string& patch : views::DistinctPatchNames(program_.Collection()))
        cmbChoosePatch->addItem(Text(patch));
    cmbChoosePatch->setCurrentIndex(0);
    state_.ResetPatchEntry();
}

void FPG::UpdateMapsByNames()
{
    if (state_.MapsByNamesMode()) {
        state_.FillMapNames(program_.Collection(), program_.Selection().SelectedPatch);
        cmbMapsByNames->clear();
        // Each entry carries its place in the state's list, so the list may sort its texts.
        const std::vector<stats::graph::MapNameEntry>& names = state_.MapNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            cmbMapsByNames->addItem(Text(names[i].Text()), QVariant::fromValue<qulonglong>(i));
        cmbMapsByNames->model()->sort(0);
        cmbMapsByNames->setCurrentIndex(0);
        ChooseMapName();
    }
    DisplayData();
}

void FPG::ChooseMapName()
{
    const QVariant entry = cmbMapsByNames->currentData();
    state_.ChooseMapName(entry.isValid() ? std::optional<std::size_t>(entry.toULongLong()) : std::nullopt);
}

void FPG::ChooseDateClick()
{
    state_.Choices().GraphGameID = ChooseDate->currentIndex() <= 0 ? -1 : ChooseDate->currentData().toLongLong();
    UpdateChooseMap();
}

void FPG::ChooseMapClick()
{
    state_.Choices().GraphMapIndex = ChooseMap->currentIndex() < 0 ? -1 : ChooseMap->currentData().toLongLong();
    if (state_.List(GraphList::ChooseSinglePlayer).Shown)
        UpdateChooseSinglePlayer();
    DisplayData();
}

void FPG::ChooseRankingClick()
{
    if (filling_ || !isVisible() || ChooseDate->currentIndex() < 0 || ChooseMap->currentIndex() < 0)
        return;
    DisplayData();
}

void FPG::ChooseWeaponClick()
{
    if (state_.ChooseWeapon(ChooseWeapon->currentData().toLongLong()))
        DisplayData();
}

void FPG::ChoosePatchClick()
{
    if (state_.ChoosePatch(cmbChoosePatch->currentIndex()))
        UpdateChooseDate();
}

stats::graph::ChartOptions FPG::Options() const
{
    stats::graph::ChartOptions options = state_.DrawingOptions();
    const ChartView& chart = *charts_[static_cast<std::size_t>(SelectedChart())];
    MeasureInChartFont(options, QSizeF(std::max(chart.width(), 100), std::max(chart.height(), 100)));
    return options;
}

void FPG::DisplayData()
{
    const stats::graph::GraphChoices choices = state_.RunChoices(ChooseRanking->currentIndex(), width());
    // The window waits with the hourglass while the run replays the frags. Disabling takes the
    // focus from the control the person used (the players' bar, a list): it gets it back, so its
    // keys go on working.
    const QPointer<QWidget> focused = focusWidget();
    setEnabled(false);
    widgets::BusyCursor busy;
    RunInterface ui(program_.Ui(), *progress_);
    run_ = stats::graph::DisplayData(program_.Collection(), choices, ui);
    progress_->hide();
    busy.Release();
    setEnabled(true);
    if (focused && focused->isVisible() && focused->isEnabled())
        focused->setFocus();
    state_.TakeRun(*run_);
    ShowState();
    DisplayNewChart();
}

void FPG::DisplayNewChart()
{
    // The editor's boxes describe the drawing that is about to be replaced.
    if (ChartEditor* open = Editor())
        open->reject();
    if (!run_)
        return;
    stats::graph::ChartModel model = stats::graph::DrawGraph(program_.Collection(), *run_, Options());
    const auto n = static_cast<std::size_t>(SelectedChart());
    chartCategory_[n] = run_->Choices.TypeOfScoreId;
    if (model.ThreeDPercent > 0)
        depthPercent_[n] = model.ThreeDPercent;
    model.ThreeDPercent = DepthPercent(depthPercent_[n]);
    charts_[n]->SetModel(model);
    if (Mode() != GraphMode::WeaponsAndPlayers && !model.WeaponChooserText.empty())
        ChooseWeapon->setCurrentText(Text(model.WeaponChooserText));
}

void FPG::SyncWithSelection()
{
    if (program_.AutoExecRunning() || program_.ExportRunning())
        return;
    for (const stats::graph::FollowStep& step : state_.FollowSelection(program_.Selection())) {
        QComboBox* list = step.List == GraphList::ChooseMap ? ChooseMap : ChooseDate;
        // The entry by its item data, not by its position.
        const int entry = list->findData(QVariant::fromValue<qlonglong>(step.Data));
        if (entry >= 0 && (step.Always || list->currentIndex() != entry))
            Select(list, entry);
    }
    charts_[static_cast<std::size_t>(SelectedChart())]->viewport()->update();
}

bool FPG::OwnsWindow(const QWindow* window) const
{
    for (const QWindow* w = window; w != nullptr; w = w->transientParent())
        if (w == windowHandle())
            return true;
    return false;
}

void FPG::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && undoOnRestore_ && enlarged_ && !isMaximized() &&
        !isFullScreen() && !isMinimized()) {
        undoOnRestore_ = false;
        const QSize before = enlarged_->Before.size();
        enlarged_.reset();
        resize(before);
        return;
    }
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || loading_)
        return;
    // A dialog of this window closing hands the activation back: the chart stays as it is.
    if (!lastInOwnWindow_)
        SyncWithSelection();
    lastInOwnWindow_ = true;
}

void FPG::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // The window itself took the focus (not one of its lists): start over from the first category.
    Select(ChooseRanking, 0);
    UpdateChooseWeapon();
    UpdateChooseDate();
}

void FPG::ShowState()
{
    const std::pair<GraphEntry, QAction*> entries[] = {
        {GraphEntry::MapsByNames, mnMapsByNames},   {GraphEntry::LastXMaps, MnLastXMaps},
        {GraphEntry::SinglePlayer, mnSinglePlayer}, {GraphEntry::WeaponsAndPlayers, mnWeaponsandPlayers},
        {GraphEntry::CtfScores, MnCTFScores},       {GraphEntry::ClanScores, MnClanTeamScores},
        {GraphEntry::Gridlines, mnMapGrid[0]},      {GraphEntry::Footer, mnMapGrid[1]}};
    for (const auto& [entry, action] : entries) {
        action->setChecked(state_.Entry(entry).Checked);
        action->setEnabled(state_.Entry(entry).Enabled);
    }
    const std::pair<GraphList, QComboBox*> lists[] = {{GraphList::ChooseDate, ChooseDate},
                                                      {GraphList::ChooseMap, ChooseMap},
                                                      {GraphList::ChooseWeapon, ChooseWeapon},
                                                      {GraphList::ChooseRanking, ChooseRanking},
                                                      {GraphList::ChooseSinglePlayer, ChooseSinglePlayer},
                                                      {GraphList::MapsByNames, cmbMapsByNames}};
    for (const auto& [list, box] : lists) {
        box->setVisible(state_.List(list).Shown);
        box->setEnabled(state_.List(list).Enabled);
    }
    mnGraphTypeItem[0]->setChecked(!state_.ThreeD());
    mnGraphTypeItem[1]->setChecked(state_.ThreeD());
    const stats::graph::AddedLines& a = state_.Added();
    const bool added[] = {a.ShowTrend, a.ShowCurves, a.ShowMovingAverage, a.OriginalToBackground};
    for (std::size_t i = 0; i < AddStuff.size(); ++i)
        AddStuff[i]->setChecked(added[i]);
}

void FPG::SinglePlayerOff()
{
    if (state_.Entry(GraphEntry::SinglePlayer).Checked)
        SinglePlayerClick();
}

void FPG::SinglePlayerClick()
{
    state_.ToggleSinglePlayer();
    UpdateChooseSinglePlayer();
    ShowState();
    DisplayData();
}

void FPG::MapsByNamesClick()
{
    state_.ToggleMapsByNames();
    ShowState();
    UpdateMapsByNames();
}

void FPG::LastXMapsClick()
{
    state_.ToggleLastXMaps();
    ShowState();
    if (state_.Entry(GraphEntry::LastXMaps).Checked) {
        const shared::Index maps = program_.Collection().MapCount;
        const std::optional<std::string> answer = dialogs_.InputBox(
            stats::graph::LastXMapsPrompt(maps), stats::graph::LastXMapsTitle(state_.Choices().LastXMapsCount), "");
        state_.Choices().LastXMapsCount = stats::graph::LastXMapsCountFor(answer, maps);
    }
    DisplayData();
}

void FPG::WeaponsAndPlayersClick()
{
    state_.ToggleWeaponsAndPlayers();
    ShowState();
    DisplayData();
}

void FPG::CtfScoresClick()
{
    state_.ToggleCtfScores();
    ShowState();
    ChooseMapClick();
}

void FPG::ClanScoresClick()
{
    state_.ToggleClanScores();
    ShowState();
    ChooseMapClick();
}

void FPG::AddStuffClick(int index)
{
    state_.ToggleAdded(index);
    kept_ = state_.Added();
    ShowState();
    DisplayNewChart();
}

void FPG::GraphTypeClick(int index)
{
    state_.ChooseGraphType(index);
    ShowState();
    DisplayData();
}

void FPG::MapGridClick(int index)
{
    if (const std::optional<int> legend = state_.ClickMapGrid(index))
        program_.Options().GamesMapsLegend = static_cast<std::int16_t>(*legend);
    ShowState();
    DisplayNewChart();
}

void FPG::WallPaperClick()
{
    program_.Options().GraphWallPaper = mnGraphWallPaper->isChecked() ? 1 : 0;
    GraphWallPaperOnAndOff();
}

void FPG::GraphWallPaperOnAndOff()
{
    const store::KVOptions& options = program_.Options();
    QString file;
    if (options.GraphWallPaper == 1) {
        const std::filesystem::path path = program_.ProgramFolder() / options.WallPaper;
        std::error_code ec;
        if (options.WallPaper.empty() || !std::filesystem::is_regular_file(path, ec)) {
            // The charts keep what they show.
            program_.Ui().Message(WallPaperMissingText);
            return;
        }
        file = QString::fromStdString(path.string());
    }
    // Every chart, shown or not, so that a chart shown later by "Number of Graphs" has it too.
    for (std::size_t n = 0; n < charts_.size(); ++n)
        if (!charts_[n]->SetWallPaper(file) && n == 0)
            program_.Ui().StatusText("The wallpaper " + file.toStdString() + " could not be read.");
}

void FPG::AdjustPlayersChange(int value)
{
    const int players = MirroredInPlayersBar(value);
    if (players < FewestGraphPlayers || loading_)
        return;
    program_.Options().MaxGraphPlayer = static_cast<std::int16_t>(players);
    lblPlayers->setText(QString::number(players));
    DisplayData();
}

void FPG::SelectChartCount(int index)
{
    if (const std::optional<std::string> caption = state_.ChooseChartCount(index))
        setWindowTitle(Text(*caption));
    if (ChartCount() == 4)
        EnlargeForFourCharts();
    else
        UndoEnlargeForFourCharts();
    ShowSelectedChartsCategory();
    LayOutCharts();
}

void FPG::EnlargeForFourCharts()
{
    const QScreen* screen = this->screen();
    // Four charts again before the restore: the window comes back at the enlarged size.
    undoOnRestore_ = false;
    if (screen == nullptr || isMaximized() || isFullScreen())
        return;
    // The window's frame stays on the screen's free room.
    const QRect room = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize wanted = size().expandedTo(FourChartsSize).boundedTo(room.size() - frame);
    if (wanted == size())
        return;
    // Places are the frame's, as move() takes them.
    const QRect before(pos(), size());
    resize(wanted);
    QRect placed = frameGeometry();
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    move(placed.topLeft());
    enlarged_ = Enlargement{before, QRect(pos(), size())};
}

void FPG::UndoEnlargeForFourCharts()
{
    if (!enlarged_)
        return;
    if (isMaximized() || isFullScreen()) {
        // The size to restore is the enlarged one, unless the person resized the window before
        // enlarging it to the screen.
        undoOnRestore_ = normalGeometry().size() == enlarged_->After.size();
        if (!undoOnRestore_)
            enlarged_.reset();
        return;
    }
    const Enlargement enlarged = *enlarged_;
    enlarged_.reset();
    undoOnRestore_ = false;
    if (size() != enlarged.After.size())
        return;
    const bool inPlace = pos() == enlarged.After.topLeft();
    resize(enlarged.Before.size());
    if (inPlace)
        move(enlarged.Before.topLeft());
}

void FPG::SelectChart(int chart)
{
    setWindowTitle(Text(state_.SelectChart(chart)));
    ShowSelectedChartsCategory();
}

void FPG::ShowSelectedChartsCategory()
{
    const shared::Id category = chartCategory_[static_cast<std::size_t>(SelectedChart())];
    if (category == 0)
        return;
    const int entry = ChooseRanking->findData(QVariant::fromValue<qlonglong>(category));
    if (entry >= 0)
        ChooseRanking->setCurrentIndex(entry);
}

void FPG::LayOutCharts()
{
    for (int n = 0; n < 4; ++n)
        charts_[static_cast<std::size_t>(n)]->setVisible(n < ChartCount());
    // Too small a window leaves the charts where they are.
    using widgets::PixelsToTwips;
    using widgets::TwipsToPixels;
    if (!stats::graph::ChartsFit(PixelsToTwips(frameGeometry().width()), PixelsToTwips(frameGeometry().height())))
        return;
    // The chart area starts where the first chart does: the window's outer size as the places
    // are reckoned is the area's size and the frame, choosers and status line around it.
    const double w = PixelsToTwips(chartArea_->width()) + 40;
    const double h = PixelsToTwips(chartArea_->height()) + 1000;
    const std::array<stats::graph::ChartPlace, 4> places = stats::graph::ChartPlaces(ChartCount(), w, h);
    for (int n = 0; n < ChartCount(); ++n) {
        const stats::graph::ChartPlace& place = places[static_cast<std::size_t>(n)];
        charts_[static_cast<std::size_t>(n)]->setGeometry(TwipsToPixels(place.Left - 20),
                                                          TwipsToPixels(place.Top - 350), TwipsToPixels(place.Width),
                                                          TwipsToPixels(place.Height));
    }
}

bool FPG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chartArea_ && event->type() == QEvent::Resize)
        LayOutCharts();
    for (int n = 0; n < 4; ++n) {
        if (watched != charts_[static_cast<std::size_t>(n)]->viewport())
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            SelectChart(n);
            CapValueAxis(static_cast<QMouseEvent*>(event)->position());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            SelectChart(n);
            chartMouseX_ = static_cast<QMouseEvent*>(event)->position().x();
            DrillDown();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FPG::CapValueAxis(QPointF at)
{
    // A click left of the plot area, at a height inside it, is a click on the value axis: the axis
    // ends at the value clicked until the next drawing.
    ChartView& view = *charts_[static_cast<std::size_t>(SelectedChart())];
    const QRectF plot = view.chart()->plotArea();
    const QPointF point = view.mapToScene(at.toPoint());
    if (point.x() >= plot.left() || point.y() < plot.top() || point.y() > plot.bottom() || plot.height() <= 0)
        return;
    QValueAxis* axis = ValueAxisOf(*view.chart(), Qt::Vertical);
    if (axis == nullptr)
        return;
    view.CapValueAxis(axis->max() - (point.y() - plot.top()) / plot.height() * (axis->max() - axis->min()));
}

void FPG::DrillDown()
{
    // The frag position under the mouse: the bottom axis' value at the last release.
    ChartView& view = *charts_[static_cast<std::size_t>(SelectedChart())];
    const QValueAxis* axis = ValueAxisOf(*view.chart(), Qt::Horizontal);
    if (axis == nullptr)
        return;
    const QRectF plot = view.chart()->plotArea();
    if (plot.width() <= 0)
        return;
    const double p = axis->min() + (chartMouseX_ - plot.left()) / plot.width() * (axis->max() - axis->min());
    const std::optional<stats::graph::DrillDownStep> step = state_.DrillDown(program_.Collection(), p);
    if (!step)
        return;
    const auto entry = [](QComboBox* list, qlonglong value) { return list->findData(QVariant::fromValue(value)); };
    using Kind = stats::graph::DrillDownStep::Kind;
    if (step->What == Kind::ChooseMap) {
        Select(ChooseMap, entry(ChooseMap, step->MapIndex));
        return;
    }
    Select(ChooseDate, entry(ChooseDate, step->GameID));
    if (step->What == Kind::BackToGame)
        Select(ChooseMap, 0);
}

void FPG::AllOptions()
{
    // A closed editor waits for its deletion: it counts as gone.
    if (ChartEditor* open = Editor()) {
        open->raise();
        open->activateWindow();
        return;
    }
    const int n = SelectedChart();
    ChartView& chart = *charts_[static_cast<std::size_t>(n)];
    if (!chart.Model().Drawable) {
        program_.Ui().Message(NoChartToEditText);
        return;
    }
    editor_ = new ChartEditor(chart, n, dialogs_, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    ChartEditor* editor = editor_;
    // Only this chart, and only until it is drawn again: nothing of it is kept.
    connect(editor, &QDialog::accepted, this, [this, editor, n] {
        ChartView& edited = *charts_[static_cast<std::size_t>(n)];
        stats::graph::ChartModel model = stats::graph::WithSettings(edited.Model(), editor->Settings());
        // "Automatic" is the depth the chart keeps.
        if (model.ThreeDPercent == 0)
            model.ThreeDPercent = DepthPercent(depthPercent_[static_cast<std::size_t>(n)]);
        edited.SetModel(model);
    });
    editor->open();
}

void FPG::Print()
{
    QPrinter printer;
    const bool chosen =
        ChoosePrinter ? ChoosePrinter(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    if (chosen)
        PrintTo(printer);
}

void FPG::PrintTo(QPrinter& printer)
{
    const ChartView& chart = *charts_[static_cast<std::size_t>(SelectedChart())];
    QPainter painter;
    if (!painter.begin(&printer)) {
        program_.Ui().Message("The chart could not be printed: the printer did not start.");
        return;
    }
    // The chart is laid out afresh for the page, in the shape it has on screen: the page's width
    // (or height) in screen pixels, drawn at the printer's resolution (up to 300 dpi) so that the
    // texts stay sharp.
    const QRect page = painter.viewport();
    const double screenDpi = 96.0;
    const double printerDpi = std::max(printer.resolution(), 1);
    QSize size = chart.size().expandedTo(QSize(400, 250));
    size.scale(QSize(static_cast<int>(page.width() * screenDpi / printerDpi),
                     static_cast<int>(page.height() * screenDpi / printerDpi)),
               Qt::KeepAspectRatio);
    const QImage image = chart.Render(size.expandedTo(QSize(100, 60)), std::min(printerDpi, 300.0) / screenDpi);
    if (image.isNull()) {
        painter.end();
        program_.Ui().Message("The chart could not be printed: not enough memory for the picture.");
        return;
    }
    QSize placed = image.size();
    placed.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), placed), image);
    painter.end();
}

void FPG::Save()
{
    QStringList patterns;
    for (const QString& format : ChartImageFormats())
        patterns << QStringLiteral("*.") + format;
    const std::optional<std::string> file = dialogs_.SaveFile(
        {"Save", patterns.join(QLatin1Char(' ')).toStdString(), program_.ProgramFolder().string(), "", "png"});
    if (!file)
        return;
    // The picture on screen at the chart's size: wallpaper, depth, a capped axis and legend included.
    const ChartView& chart = *charts_[static_cast<std::size_t>(SelectedChart())];
    const QImage image = chart.Render(chart.size().expandedTo(QSize(100, 60)));
    const ImageFileResult result = SaveChartImage(image, *file);
    if (!result.Written)
        program_.Ui().Message(result.Message);
}

} // namespace graphs
