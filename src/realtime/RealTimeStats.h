#pragma once
// The window "Real Time Stats": a real-time run's seven status panels, Start and Stop, the live
// table (at most 32 players and the totals) or the live graph (a line per player over the game's
// elapsed time), the Display menus and "To Systray". The run itself is the RealTimeSession; the
// window shows its state after every change.

#include "widgets/Tray.h"
#include "program/Program.h"
#include "realtime/RealTimeSession.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QMenu;
class QValueAxis;

namespace widgets {
class GridView;
}

namespace realtime {

// The tip of the window's tray icon.
inline constexpr const char* TrayTip = "Korvalo: Real Time Stats";

// The live graph's time axis for a game drawn up to longestSeconds: a tick every Step seconds
// from 0 to End, a round step that gives at most six intervals, each tick labelled with its game
// time as "h:nn:ss" (Labels, from 0 to End).
struct GameTimeTicks
{
    std::int64_t Step = 0;
    std::int64_t End = 0;
    std::vector<std::string> Labels;
};
GameTimeTicks LiveGraphTimeTicks(std::int64_t longestSeconds);

class frmRealTimeStats : public QMainWindow
{
    Q_OBJECT
public:
    // The run works on the program's collection; the icon goes into tray; mainWindow is hidden
    // while this window is open. clock gives now in whole seconds (tests pass their own).
    frmRealTimeStats(program::Program& program, widgets::SysTray& tray, QWidget* mainWindow,
                     logimport::RealTimeClock clock = logimport::SystemClockSeconds, QWidget* parent = nullptr);
    ~frmRealTimeStats() override;

    // "Settings": shows the options dialog.
    std::function<void()> OnSettings;
    // After the window closed: whether a run began in it. The main window is shown by then.
    std::function<void(bool ranRun)> OnClosed;

    // Centres the window, resets the panels and the views, hides the main window.
    void Form_Load();
    // The panels the options decide.
    void SetRTSPanel();

    void mnStartRTS_Click();
    void mnStopRTS_Click();
    void mnSettings_Click();
    void MnView_Click(int index);
    void mnSorting_Click(int index);
    void MnTableFontSize_Click(int index);
    void mnSysTray_Click();
    void mnMaximise_Click();
    void SysTrayMouseEventHandler(const QPoint& at);

    RealTimeSession& Session() { return session_; }
    // The shown text and tool tip of status panel 1 to 7.
    QLabel& Panel(int number) { return *panels_[static_cast<std::size_t>(number - 1)]; }
    widgets::GridView& flexFragTable() { return *grid_; }
    QChartView& Graph() { return *chartView_; }
    QChart& Chart() { return *chart_; }
    QAction& mnStartRTS() { return *start_; }
    QAction& mnStopRTS() { return *stop_; }
    QAction& mnSysTray() { return *sysTray_; }
    QAction& mnView(int index) { return *views_[static_cast<std::size_t>(index)]; }
    QAction& mnSorting(int index) { return *sorting_[static_cast<std::size_t>(index)]; }
    QAction& MnTableFontSize(int index) { return *fontSizes_[static_cast<std::size_t>(index)]; }
    QMenu& PopUpRTS() { return *popup_; }

    // Every panel, menu state and the shown view from the run.
    void ShowRun();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    program::Program& program_;
    widgets::SysTray& tray_;
    QWidget* mainWindow_;
    RealTimeSession session_;
    std::array<QLabel*, 7> panels_{};
    widgets::GridView* grid_ = nullptr;
    QChartView* chartView_ = nullptr;
    QChart* chart_ = nullptr;
    QCategoryAxis* timeAxis_ = nullptr;
    std::int64_t timeAxisEnd_ = -1;
    QValueAxis* valueAxis_ = nullptr;
    QAction* start_ = nullptr;
    QAction* stop_ = nullptr;
    QAction* sysTray_ = nullptr;
    std::array<QAction*, 2> views_{};
    std::array<QAction*, 2> sorting_{};
    std::array<QAction*, 7> fontSizes_{};
    QMenu* popup_ = nullptr;
    // The chart's lines by series index, with the points of each already drawn.
    struct DrawnLine
    {
        QLineSeries* Line = nullptr;
        std::size_t Points = 0;
    };
    std::vector<DrawnLine> lines_;
    std::uint64_t drawnRemovals_ = 0;
    bool ranRun_ = false;
    bool closed_ = false;

    void BuildMenus();
    void BuildStatusBar();
    void UpdateView();
    void SyncChart();
};

} // namespace realtime
