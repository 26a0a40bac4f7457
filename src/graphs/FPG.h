#pragma once
// The graphs window: the course of one category over the frags of the chosen maps on one, two or
// four charts, with its choosers along the top, its modes and options in the menus, printing and
// saving. The graph run, the chart model and the window's rules (modes, menu marks, list entries,
// drill-down) come from the core; this window forwards its events to its state, runs the graph and
// shows the state and the chart models through the shared chart renderer.

#include "graphs/ChartEditor.h"
#include "graphs/ChartRenderer.h"
#include "graphs/GraphsKept.h"
#include "program/Program.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"
#include "stats/graph/GraphWindowState.h"
#include "widgets/Dialogs.h"

#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QScrollBar;
class QWindow;

namespace graphs {

// The message of a wallpaper switched on whose file is not there.
inline constexpr const char* WallPaperMissingText = "Could not find wall paper file for graph!";
// The chart editor asked for on a chart that shows no graph.
inline constexpr const char* NoChartToEditText = "The selected chart shows no graph to edit.";

class FPG : public QMainWindow
{
public:
    // kept outlives the window: its opener holds it for the next window.
    FPG(program::Program& program, widgets::Dialogs& dialogs, GraphsKept& kept, QWidget* parent = nullptr);
    ~FPG() override;

    // The opener of the main window: the choosers shown, the categories and games filled, the
    // window shown outside an unattended run.
    void Open();

    // Recalculates the series for the current choices and draws the selected chart.
    void DisplayData();
    // Draws the last run again with the current options (no new run).
    void DisplayNewChart();

    // The list fills.
    void UpdateChooseDate();
    void UpdateChooseMap();
    void UpdateRanking();
    void UpdateChooseWeapon();
    void UpdateChooseSinglePlayer();
    void UpdateChoosePatch();
    void UpdateMapsByNames();

    // Follows the main window's selection (not while an export or an unattended run goes on, nor
    // in maps-by-name mode).
    void SyncWithSelection();
    // Whether the window is this one or a dialog it opened (its transient parents lead here).
    bool OwnsWindow(const QWindow* window) const;
    // The export's hooks.
    void HideGraphs() { hide(); }
    void SinglePlayerOff();
    void GraphWallPaperOnAndOff();

    // Menu entries.
    void SelectChartCount(int index); // 0: "1", 1: "2", 2: "4"
    void MapGridClick(int index);     // 0: "Gridlines", 1: "Footer"
    void SelectChart(int chart);
    void Print();
    void Save();
    // "All Options (settings are not saved)": the chart editor for the selected chart, window-modal.
    void AllOptions();
    // The open chart editor, or nullptr.
    ChartEditor* Editor() const { return editor_ && editor_->isVisible() ? editor_.data() : nullptr; }
    // Prints the selected chart on printer, one page.
    void PrintTo(QPrinter& printer);

    // Asks for the printer; a test answers with a PDF printer. False: cancelled.
    std::function<bool(QPrinter&)> ChoosePrinter;

    int ChartCount() const { return state_.ChartCount(); }
    int SelectedChart() const { return state_.SelectedChart(); }
    ChartView& Chart(int n) { return *charts_[static_cast<std::size_t>(n)]; }
    const std::optional<stats::graph::GraphRun>& LastRun() const { return run_; }
    stats::graph::GraphMode Mode() const { return state_.Mode(); }

    QComboBox* ChooseDate = nullptr;
    QComboBox* cmbMapsByNames = nullptr;
    QComboBox* ChooseMap = nullptr;
    QComboBox* ChooseWeapon = nullptr;
    QComboBox* ChooseSinglePlayer = nullptr;
    QComboBox* ChooseRanking = nullptr;
    QComboBox* cmbChoosePatch = nullptr;
    QLabel* lblPlayers = nullptr;
    // The number of players drawn, up: more; its value is the count mirrored in its range.
    QScrollBar* AdjustPlayers = nullptr;

    QAction* MnSave = nullptr;
    QAction* MnPrint = nullptr;
    QAction* mnMapsByNames = nullptr;
    QAction* MnLastXMaps = nullptr;
    QAction* mnSinglePlayer = nullptr;
    QAction* mnWeaponsandPlayers = nullptr;
    QAction* MnCTFScores = nullptr;
    QAction* MnClanTeamScores = nullptr;
    std::array<QAction*, 4> AddStuff{};
    QAction* MnPlayer = nullptr;
    QAction* mnAllOptions = nullptr;
    std::array<QAction*, 2> mnGraphTypeItem{};
    std::array<QAction*, 3> mnSelNoCharts{};
    std::array<QAction*, 2> mnMapGrid{};
    QAction* mnGraphWallPaper = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildChoosers();
    // Where every new window opens: in the middle of the screen.
    void CentreOnScreen();
    void BuildMenus();
    void LayOutCharts();
    // Four charts chosen: a window smaller than they need grows, within the screen.
    void EnlargeForFourCharts();
    // One or two charts again: a window still as the enlargement left it gets its size (and place)
    // from before back; one the person has resized or moved since keeps theirs.
    void UndoEnlargeForFourCharts();
    // The category list shows the category drawn on the selected chart (as it stands when that
    // chart shows nothing yet).
    void ShowSelectedChartsCategory();
    void ChooseDateClick();
    void ChooseMapClick();
    void ChooseRankingClick();
    void ChooseWeaponClick();
    void ChoosePatchClick();
    void SinglePlayerClick();
    void MapsByNamesClick();
    void LastXMapsClick();
    void WeaponsAndPlayersClick();
    void CtfScoresClick();
    void ClanScoresClick();
    void GraphTypeClick(int index);
    void WallPaperClick();
    void AdjustPlayersChange(int value);
    // Shows the state's menu marks and lists.
    void ShowState();
    // Keeps the "Add" entries for the next window and redraws.
    void AddStuffClick(int index);
    void DrillDown();
    // The maps-by-name list's entry chosen: its name becomes the run's map name.
    void ChooseMapName();
    void CapValueAxis(QPointF at);
    // The state's drawing options for the selected chart.
    stats::graph::ChartOptions Options() const;
    // Puts the entries into a list, each with its item data.
    static void Fill(QComboBox* list, const std::vector<stats::graph::ListEntry>& entries);
    // Sets a list's entry as a person would: its handler runs even when the entry stays.
    static void Select(QComboBox* list, int entry);

    program::Program& program_;
    widgets::Dialogs& dialogs_;
    std::array<ChartView*, 4> charts_{};
    QWidget* chartArea_ = nullptr;
    QProgressBar* progress_ = nullptr; // the run's progress

    GraphsKept& kept_;
    stats::graph::GraphWindowState state_;
    bool loading_ = true;
    bool filling_ = false;
    // Whether the person was last in this window or a dialog it opened (the chart editor, a file,
    // print, colour or message box) rather than another window of the program: only a return from
    // another window follows the main window's selection, so closing a dialog keeps the chart.
    bool lastInOwnWindow_ = false;
    bool shownOnce_ = false;
    double chartMouseX_ = 0.0;
    std::optional<stats::graph::GraphRun> run_;
    QPointer<ChartEditor> editor_;
    // Each chart's last depth a drawing set, for its later drawings that set none; 0: none yet.
    std::array<int, 4> depthPercent_{};
    // The category each chart was last drawn with; 0: none yet.
    std::array<shared::Id, 4> chartCategory_{};
    // The window as it was before four charts enlarged it, and as the enlargement left it.
    struct Enlargement
    {
        QRect Before;
        QRect After;
    };
    std::optional<Enlargement> enlarged_;
    // Fewer charts were chosen while the window was maximised: its restore gives the size before
    // the enlargement.
    bool undoOnRestore_ = false;
};

} // namespace graphs
