#include "graphs/FPG.h"

#include "views/Choosers.h"
#include "widgets/BusyCursor.h"
#include "widgets/Conversions.h"
#include "widgets/ProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QScrollBar>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace graphs {

namespace {

using stats::graph::GraphMode;

QString Text(const std::string& text) { return QString::fromStdString(text); }

QAction* Entry(QMenu* menu, const char* caption, const char* name, bool checkable = false)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    action->setCheckable(checkable);
    return action;
}

// A list that is filled afresh each time it drops down.
class DropDownList : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// Where the shown charts lie, in twips, with W and H the window's outer size; the first chart's
// corner is 20 twips in from the left and 350 down.
struct ChartPlace
{
    double Left, Top, Width, Height;
};

std::array<ChartPlace, 4> ChartPlaces(int count, double w, double h)
{
    const double half = (h - 1000) / 2;
    if (count == 1)
        return {{{20, 350, w - 40, h - 1000}}};
    if (count == 2)
        return {{{20, 350, w - 40, half}, {20, half + 380, w - 40, half - 20}}};
    return {{{20, 350, w / 2 - 60, half},
             {20, half + 380, w / 2 - 60, half - 20},
             {w / 2 - 40, 350, w / 2 - 60, half},
             {w / 2 - 40, half + 380, w / 2 - 60, half - 20}}};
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
    : QMainWindow(parent, Qt::Window), program_(program), dialogs_(dialogs), kept_(kept)
{
    setObjectName(QStringLiteral("FPG"));
    setWindowTitle(QStringLiteral("Graph"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(793, 416);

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

    AdjustPlayers->setRange(2, 30);
    AdjustPlayers->setValue(options.MaxGraphPlayer);
    lblPlayers->setText(QString::number(options.MaxGraphPlayer));
    mnGraphWallPaper->setChecked(options.GraphWallPaper == 1);
    mnGraphTypeItem[0]->setChecked(true);
    graphMapGrid_ = graphMapLegend_ = options.GamesMapsLegend == 1;
    mnMapGrid[0]->setChecked(graphMapGrid_);
    mnMapGrid[1]->setChecked(graphMapLegend_);
    mnMapGrid[1]->setEnabled(graphMapGrid_);
    const bool added[] = {kept_.ShowTrend, kept_.ShowCurves, kept_.ShowMovingAverage, kept_.OriginalToBackground};
    for (std::size_t i = 0; i < AddStuff.size(); ++i)
        AddStuff[i]->setChecked(added[i]);
    LayOutCharts();
    GraphWallPaperOnAndOff();
    UpdateChoosePatch();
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
    auto* weapons = new DropDownList(this);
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
    // A higher value draws more players: the bar's up arrow raises it.
    AdjustPlayers->setInvertedAppearance(true);
    AdjustPlayers->setInvertedControls(true);

    connect(ChooseDate, &QComboBox::activated, this, [this] { ChooseDateClick(); });
    connect(ChooseMap, &QComboBox::activated, this, [this] { ChooseMapClick(); });
    connect(ChooseRanking, &QComboBox::activated, this, [this] { ChooseRankingClick(); });
    connect(ChooseWeapon, &QComboBox::activated, this, [this] { ChooseWeaponClick(); });
    connect(ChooseSinglePlayer, &QComboBox::activated, this, [this](int entry) {
        choices_.GraphSinglePlayer = std::max(entry, 0);
        DisplayData();
    });
    connect(cmbChoosePatch, &QComboBox::activated, this, [this] { ChoosePatchClick(); });
    connect(cmbMapsByNames, &QComboBox::activated, this, [this] {
        const QString text = cmbMapsByNames->currentText();
        const qsizetype cut = text.lastIndexOf(QStringLiteral(" ["));
        choices_.GraphMapName = (cut < 0 ? text : text.left(cut)).toStdString();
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
    // Qt Charts has no chart editor of its own.
    mnAllOptions->setEnabled(false);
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
    ChooseDate->show();
    ChooseMap->show();
    ChooseRanking->show();
    UpdateRanking();
    UpdateChooseWeapon();
    UpdateChooseDate();
    if (!program_.AutoExecRunning()) {
        show();
        raise();
        activateWindow();
        SyncWithSelection();
    }
}

void FPG::Select(QComboBox* list, int entry)
{
    if (entry < 0 || entry >= list->count())
        return;
    list->setCurrentIndex(entry);
    emit list->activated(entry);
}

void FPG::UpdateChooseDate()
{
    const store::Collection& c = program_.Collection();
    ChooseDate->clear();
    ChooseDate->addItem(QStringLiteral("All Games"), QVariant::fromValue<qlonglong>(-1));
    for (shared::Index g = 0; g < c.GameCount && static_cast<std::size_t>(g) < c.GameIDs.size(); ++g)
        ChooseDate->addItem(Text(c.GameNames[static_cast<std::size_t>(g)]),
                            QVariant::fromValue<qlonglong>(c.GameIDs[static_cast<std::size_t>(g)]));
    choices_.GraphGameID = -1;
    Select(ChooseDate, 0);
}

void FPG::UpdateChooseMap()
{
    const store::Collection& c = program_.Collection();
    choices_.Patch = cmbChoosePatch->currentText().toStdString();
    if (choices_.Patch.empty())
        choices_.Patch = shared::AllPatches;
    ChooseMap->clear();
    ChooseMap->addItem(QStringLiteral("All Maps"), QVariant::fromValue<qlonglong>(-1));
    for (shared::Index m = 0; m < c.MapCount; ++m) {
        const auto i = static_cast<std::size_t>(m);
        if (choices_.GraphGameID != -1 && c.MapGameIDs[i] != choices_.GraphGameID)
            continue;
        if (choices_.Patch != shared::AllPatches && c.MapPatchNames[i] != choices_.Patch)
            continue;
        ChooseMap->addItem(Text(c.MapNames[i]), QVariant::fromValue<qlonglong>(m));
    }
    choices_.GraphMapIndex = -1;
    Select(ChooseMap, 0);
}

void FPG::UpdateRanking()
{
    const store::Collection& c = program_.Collection();
    filling_ = true;
    ChooseRanking->clear();
    for (shared::Id id = 1; id <= c.LastTypeOfScoreID && static_cast<std::size_t>(id) < c.TypeOfScoreNames.size(); ++id)
        ChooseRanking->addItem(Text(c.TypeOfScoreNames[static_cast<std::size_t>(id)]));
    filling_ = false;
    Select(ChooseRanking, 0);
}

void FPG::UpdateChooseWeapon()
{
    const store::Collection& c = program_.Collection();
    ChooseWeapon->clear();
    ChooseWeapon->addItem(QStringLiteral("All Weapons"), QVariant::fromValue<qlonglong>(0));
    const bool seen =
        run_ && std::find(run_->WeaponSeen.begin(), run_->WeaponSeen.end(), true) != run_->WeaponSeen.end();
    for (shared::Index w = 1; w <= c.WeaponCount && static_cast<std::size_t>(w) < c.WeaponNames.size(); ++w) {
        const auto i = static_cast<std::size_t>(w);
        if (seen && (i >= run_->WeaponSeen.size() || !run_->WeaponSeen[i]))
            continue;
        ChooseWeapon->addItem(Text(c.WeaponNames[i]), QVariant::fromValue<qlonglong>(w));
    }
    // The weapon drawn stays the one the box shows.
    ChooseWeapon->setCurrentIndex(
        std::max(ChooseWeapon->findData(QVariant::fromValue<qlonglong>(choices_.GraphWeapon)), 0));
}

void FPG::UpdateChooseSinglePlayer()
{
    const store::Collection& c = program_.Collection();
    ChooseSinglePlayer->clear();
    ChooseSinglePlayer->addItem(QStringLiteral("All Players"));
    // Deleted ids keep their empty entry, so an entry's number is the PlayerID.
    for (shared::Index p = 1; p <= c.PlayerCount && static_cast<std::size_t>(p) < c.PlayerNames.size(); ++p)
        ChooseSinglePlayer->addItem(Text(c.PlayerNames[static_cast<std::size_t>(p)]));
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
    lastPatchIndex_ = 0;
}

void FPG::UpdateMapsByNames()
{
    if (mapsByNamesMode_) {
        const store::Collection& c = program_.Collection();
        const std::string& patch = program_.Selection().SelectedPatch;
        const auto matches = [&](shared::Index m) {
            return patch == shared::AllPatches || c.MapPatchNames[static_cast<std::size_t>(m)] == patch;
        };
        std::vector<QString> names;
        cmbMapsByNames->clear();
        for (shared::Index m = 0; m < c.MapCount; ++m) {
            const QString name = Text(c.MapNames[static_cast<std::size_t>(m)]);
            if (name.isEmpty() || !matches(m))
                continue;
            if (std::any_of(names.begin(), names.end(),
                            [&](const QString& known) { return known.compare(name, Qt::CaseInsensitive) == 0; }))
                continue;
            names.push_back(name);
            int count = 0;
            for (shared::Index j = 0; j < c.MapCount; ++j)
                if (matches(j) && Text(c.MapNames[static_cast<std::size_t>(j)]).compare(name, Qt::CaseInsensitive) == 0)
                    ++count;
            cmbMapsByNames->addItem(name + QStringLiteral(" [") + QString::number(count) + QStringLiteral("]"));
        }
        cmbMapsByNames->model()->sort(0);
        cmbMapsByNames->setCurrentIndex(0);
        const QString text = cmbMapsByNames->currentText();
        const qsizetype cut = text.lastIndexOf(QStringLiteral(" ["));
        choices_.GraphMapName = (cut < 0 ? text : text.left(cut)).toStdString();
    }
    DisplayData();
}

void FPG::ChooseDateClick()
{
    choices_.GraphGameID = ChooseDate->currentIndex() <= 0 ? -1 : ChooseDate->currentData().toLongLong();
    UpdateChooseMap();
}

void FPG::ChooseMapClick()
{
    choices_.GraphMapIndex = ChooseMap->currentIndex() < 0 ? -1 : ChooseMap->currentData().toLongLong();
    if (!ChooseSinglePlayer->isHidden())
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
    const shared::Id weapon = ChooseWeapon->currentData().toLongLong();
    if (weapon == choices_.GraphWeapon)
        return;
    choices_.GraphWeapon = weapon;
    DisplayData();
}

void FPG::ChoosePatchClick()
{
    if (cmbChoosePatch->currentIndex() == lastPatchIndex_)
        return;
    lastPatchIndex_ = cmbChoosePatch->currentIndex();
    UpdateChooseDate();
}

stats::graph::ChartOptions FPG::Options() const
{
    stats::graph::ChartOptions options;
    options.ShowTrend = kept_.ShowTrend;
    options.ShowCurves = kept_.ShowCurves;
    options.ShowMovingAverage = kept_.ShowMovingAverage;
    options.OriginalToBackground = kept_.OriginalToBackground;
    options.GraphMapGrid = graphMapGrid_;
    options.GraphMapLegend = graphMapLegend_;
    options.ThreeD = threeD_;
    const ChartView& chart = *charts_[static_cast<std::size_t>(selectedChart_)];
    options.ChartWidth = std::max(chart.width(), 100);
    const QFontMetricsF metrics(QApplication::font());
    options.TextWidth = [metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    return options;
}

void FPG::DisplayData()
{
    stats::graph::GraphChoices choices = choices_;
    choices.Mode = mode_;
    choices.TypeOfScoreId = std::max(ChooseRanking->currentIndex(), 0) + 1;
    choices.LastXMaps = MnLastXMaps->isChecked();
    choices.CtfTeamScores = MnCTFScores->isChecked();
    choices.ClanTeamScores = MnClanTeamScores->isChecked();
    choices.WindowWidthPixels = std::max(width(), 100);
    // The window waits with the hourglass while the run replays the frags.
    setEnabled(false);
    widgets::BusyCursor busy;
    RunInterface ui(program_.Ui(), *progress_);
    run_ = stats::graph::DisplayData(program_.Collection(), choices, ui);
    progress_->hide();
    busy.Release();
    setEnabled(true);
    if (run_->CtfScoresEnabled)
        MnCTFScores->setEnabled(*run_->CtfScoresEnabled);
    if (!run_->ClanScoresAvailable) {
        MnClanTeamScores->setChecked(false);
        MnClanTeamScores->setEnabled(false);
    }
    choices_.GraphMapIndex = run_->Choices.GraphMapIndex;
    DisplayNewChart();
}

void FPG::DisplayNewChart()
{
    if (!run_)
        return;
    const stats::graph::ChartModel model = stats::graph::DrawGraph(program_.Collection(), *run_, Options());
    charts_[static_cast<std::size_t>(selectedChart_)]->SetModel(model);
    if (mode_ != GraphMode::WeaponsAndPlayers && !model.WeaponChooserText.empty())
        ChooseWeapon->setCurrentText(Text(model.WeaponChooserText));
}

void FPG::SyncWithSelection()
{
    if (program_.AutoExecRunning() || program_.ExportRunning() || mapsByNamesMode_)
        return;
    const shared::SelectionState& s = program_.Selection();
    if (s.SelectedMapID == -1 && s.SelectedGameID == -1) {
        if (ChooseDate->currentIndex() != 0)
            Select(ChooseDate, 0);
        if (ChooseMap->currentIndex() != 0)
            Select(ChooseMap, 0);
    } else if (s.SelectedMapID != -1) {
        if (ChooseDate->currentIndex() != 0)
            Select(ChooseDate, 0);
        // The map's entry by its item data, not by its position.
        const int entry = ChooseMap->findData(QVariant::fromValue<qlonglong>(s.SelectedMapIndex));
        if (entry > 0 && ChooseMap->currentIndex() != entry)
            Select(ChooseMap, entry);
    } else {
        const int entry = ChooseDate->findData(QVariant::fromValue<qlonglong>(s.SelectedGameID));
        if (entry > 0)
            Select(ChooseDate, entry);
    }
    charts_[static_cast<std::size_t>(selectedChart_)]->viewport()->update();
}

void FPG::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !loading_)
        SyncWithSelection();
}

void FPG::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // The window itself took the focus (not one of its lists): start over from the first category.
    Select(ChooseRanking, 0);
    UpdateChooseWeapon();
    UpdateChooseDate();
}

void FPG::SinglePlayerOff()
{
    if (mnSinglePlayer->isChecked()) {
        mnSinglePlayer->setChecked(false);
        SinglePlayerClick();
    }
}

void FPG::SinglePlayerClick()
{
    const bool on = mnSinglePlayer->isChecked();
    UpdateChooseSinglePlayer();
    for (QAction* entry : {mnWeaponsandPlayers, MnLastXMaps, mnMapsByNames}) {
        if (on)
            entry->setChecked(false);
        entry->setEnabled(!on);
    }
    ChooseWeapon->setVisible(!on);
    ChooseRanking->setVisible(!on);
    ChooseSinglePlayer->setVisible(on);
    mode_ = on ? GraphMode::SinglePlayer : GraphMode::OverTime;
    DisplayData();
}

void FPG::MapsByNamesClick()
{
    mapsByNamesMode_ = mnMapsByNames->isChecked();
    const bool on = mapsByNamesMode_;
    for (QAction* entry : {mnSinglePlayer, MnLastXMaps, mnWeaponsandPlayers}) {
        if (on)
            entry->setChecked(false);
        entry->setEnabled(!on);
    }
    ChooseDate->setVisible(!on);
    ChooseMap->setVisible(!on);
    cmbMapsByNames->setVisible(on);
    mode_ = on ? GraphMode::MapsByNames : GraphMode::OverTime;
    UpdateMapsByNames();
}

void FPG::LastXMapsClick()
{
    const bool on = MnLastXMaps->isChecked();
    ChooseDate->setEnabled(!on);
    ChooseMap->setEnabled(!on);
    for (QAction* entry : {mnSinglePlayer, mnWeaponsandPlayers}) {
        if (on)
            entry->setChecked(false);
        entry->setEnabled(!on);
    }
    mnMapsByNames->setEnabled(!on);
    if (on) {
        const shared::Index maps = program_.Collection().MapCount;
        const std::optional<std::string> answer =
            dialogs_.InputBox("Input how many maps shall be displayed (max = " + std::to_string(maps) + ")",
                              QString::number(choices_.LastXMapsCount).toStdString(), "");
        // The leading number of the answer; nothing, text or Cancel count as 0.
        double count = 0;
        if (answer) {
            try {
                count = std::stod(*answer);
            } catch (const std::exception&) {
                count = 0;
            }
        }
        if (!std::isfinite(count) || count < 1)
            count = 1;
        if (count > static_cast<double>(maps))
            count = static_cast<double>(std::max<shared::Index>(maps, 1));
        choices_.LastXMapsCount = count;
    }
    DisplayData();
}

void FPG::WeaponsAndPlayersClick()
{
    const bool on = mnWeaponsandPlayers->isChecked();
    for (QAction* entry : {mnSinglePlayer, mnMapsByNames, MnLastXMaps}) {
        if (on)
            entry->setChecked(false);
        entry->setEnabled(!on);
    }
    ChooseWeapon->setVisible(!on);
    ChooseRanking->setVisible(!on);
    mode_ = on ? GraphMode::WeaponsAndPlayers : GraphMode::OverTime;
    DisplayData();
}

void FPG::CtfScoresClick()
{
    const bool on = MnCTFScores->isChecked();
    if (on) {
        mnSinglePlayer->setChecked(false);
        MnClanTeamScores->setChecked(false);
        mode_ = GraphMode::OverTime;
    }
    mnSinglePlayer->setEnabled(!on);
    ChooseMapClick();
}

void FPG::ClanScoresClick()
{
    const bool on = MnClanTeamScores->isChecked();
    if (on) {
        mnSinglePlayer->setChecked(false);
        MnCTFScores->setChecked(false);
        mode_ = GraphMode::OverTime;
    }
    mnSinglePlayer->setEnabled(!on);
    ChooseMapClick();
}

void FPG::AddStuffClick(int index)
{
    bool* flags[] = {&kept_.ShowTrend, &kept_.ShowCurves, &kept_.ShowMovingAverage, &kept_.OriginalToBackground};
    *flags[index] = AddStuff[static_cast<std::size_t>(index)]->isChecked();
    DisplayNewChart();
}

void FPG::GraphTypeClick(int index)
{
    threeD_ = index == 1;
    mnGraphTypeItem[0]->setChecked(!threeD_);
    mnGraphTypeItem[1]->setChecked(threeD_);
    DisplayData();
}

void FPG::MapGridClick(int index)
{
    store::KVOptions& options = program_.Options();
    if (index == 1) {
        graphMapLegend_ = !graphMapLegend_;
        mnMapGrid[1]->setChecked(graphMapLegend_);
    } else if (graphMapGrid_) {
        options.GamesMapsLegend = 0;
        graphMapGrid_ = graphMapLegend_ = false;
        mnMapGrid[1]->setChecked(false);
        mnMapGrid[1]->setEnabled(false);
        mnMapGrid[0]->setChecked(false);
    } else {
        mnMapGrid[1]->setEnabled(true);
        graphMapGrid_ = true;
        options.GamesMapsLegend = 1;
        mnMapGrid[0]->setChecked(true);
    }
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
    if (value < 2 || loading_)
        return;
    program_.Options().MaxGraphPlayer = static_cast<std::int16_t>(value);
    lblPlayers->setText(QString::number(value));
    DisplayData();
}

void FPG::SelectChartCount(int index)
{
    if (index == 0 || index == 1) {
        chartCount_ = index == 0 ? 1 : 2;
        selectedChart_ = 0;
        setWindowTitle(QStringLiteral("Chart 0 selected"));
    } else {
        chartCount_ = 4;
    }
    LayOutCharts();
}

void FPG::SelectChart(int chart)
{
    selectedChart_ = chart;
    setWindowTitle(QStringLiteral("Chart %1 selected.").arg(chart));
}

void FPG::LayOutCharts()
{
    for (int n = 0; n < 4; ++n)
        charts_[static_cast<std::size_t>(n)]->setVisible(n < chartCount_);
    // Too small a window leaves the charts where they are.
    using widgets::PixelsToTwips;
    using widgets::TwipsToPixels;
    if (PixelsToTwips(frameGeometry().height()) <= 1700 || PixelsToTwips(frameGeometry().width()) <= 400)
        return;
    // The chart area starts where the first chart does: the window's outer size as the places
    // are reckoned is the area's size and the frame, choosers and status line around it.
    const double w = PixelsToTwips(chartArea_->width()) + 40;
    const double h = PixelsToTwips(chartArea_->height()) + 1000;
    const std::array<ChartPlace, 4> places = ChartPlaces(chartCount_, w, h);
    for (int n = 0; n < chartCount_; ++n) {
        const ChartPlace& place = places[static_cast<std::size_t>(n)];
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
    ChartView& view = *charts_[static_cast<std::size_t>(selectedChart_)];
    const QRectF plot = view.chart()->plotArea();
    const QPointF point = view.mapToScene(at.toPoint());
    if (point.x() >= plot.left() || point.y() < plot.top() || point.y() > plot.bottom() || plot.height() <= 0)
        return;
    const auto axes = view.chart()->axes(Qt::Vertical);
    auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
    if (axis == nullptr)
        return;
    const double value = axis->max() - (point.y() - plot.top()) / plot.height() * (axis->max() - axis->min());
    if (value > axis->min())
        axis->setMax(value);
}

void FPG::DrillDown()
{
    if (!graphMapGrid_ || mode_ == GraphMode::MapsByNames)
        return;
    ChartView& view = *charts_[static_cast<std::size_t>(selectedChart_)];
    const auto axes = view.chart()->axes(Qt::Horizontal);
    const auto* axis = axes.isEmpty() ? nullptr : qobject_cast<const QValueAxis*>(axes.front());
    if (axis == nullptr)
        return;
    const QRectF plot = view.chart()->plotArea();
    if (plot.width() <= 0)
        return;
    const double p = axis->min() + (chartMouseX_ - plot.left()) / plot.width() * (axis->max() - axis->min());
    const store::Collection& c = program_.Collection();
    const auto holding = [&](double q) {
        for (shared::Index m = 0; m < c.MapCount; ++m) {
            const store::FragRange& range = c.MapFragRange[static_cast<std::size_t>(m)];
            if (range.First <= q && q <= range.Last)
                return m;
        }
        return shared::Index{0};
    };
    if (c.MapCount <= 0)
        return;
    if (choices_.GraphGameID == -1 && choices_.GraphMapIndex == -1) {
        const int entry =
            ChooseDate->findData(QVariant::fromValue<qlonglong>(c.MapGameIDs[static_cast<std::size_t>(holding(p))]));
        Select(ChooseDate, entry);
    } else if (choices_.GraphGameID != -1 && choices_.GraphMapIndex == -1) {
        shared::Index first = -1;
        for (shared::Index m = 0; m < c.MapCount && first == -1; ++m)
            if (c.MapGameIDs[static_cast<std::size_t>(m)] == choices_.GraphGameID)
                first = m;
        if (first == -1)
            return;
        const shared::Index map = holding(p + c.MapFragRange[static_cast<std::size_t>(first)].First);
        Select(ChooseMap, ChooseMap->findData(QVariant::fromValue<qlonglong>(map)));
    } else if (choices_.GraphGameID != -1) {
        Select(ChooseDate, ChooseDate->findData(QVariant::fromValue<qlonglong>(choices_.GraphGameID)));
        Select(ChooseMap, 0);
    }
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
    ChartView& chart = *charts_[static_cast<std::size_t>(selectedChart_)];
    const QImage image = RenderChartImage(chart.Model(), chart.size().expandedTo(QSize(400, 250)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        program_.Ui().Message("The chart could not be printed: the printer did not start.");
        return;
    }
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), image);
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
    ChartView& chart = *charts_[static_cast<std::size_t>(selectedChart_)];
    const QImage image = RenderChartImage(chart.Model(), chart.size().expandedTo(QSize(100, 60)));
    const ImageFileResult result = SaveChartImage(image, *file);
    if (!result.Written)
        program_.Ui().Message(result.Message);
}

} // namespace graphs
