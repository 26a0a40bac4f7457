/*
 * Builds and drives the "Real Time Stats" window around one RealTimeSession. The constructor lays
 * out the live table grid, a chart, the menus and seven status labels, then calls Form_Load to
 * reset the run's panels and views. Every Changed signal from the session, and every Start or
 * Stop, runs ShowRun: it copies the run's panel texts and log into the labels, enables or disables
 * menu entries and redraws whichever view is shown. SyncChart updates the graph step by step,
 * keeping one chart line per live series and appending only points not yet drawn. Closing ends the
 * run, gives control back to the main window and deletes the window.
 */
#include "realtime/RealTimeStats.h"

#include "logimport/RealTimeOptions.h"
#include "shared/NumberBox.h"
#include "shared/NumberFormat.h"
#include "widgets/Conversions.h"
#include "widgets/GridView.h"

#include <QAction>
#include <QActionGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace realtime {

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Design texts and tool tips of the status panels.
constexpr const char* PanelDesignTexts[7] = {"Status", "", "Intervall", "LogFileName", "", "", ""};
// Indexed like the panels: entry i is the tool tip of status label i. Entry 0 also heads the run
// log tip built in ShowRun, and entry 6 is used when the run gives no export schedule tip.
constexpr const char* PanelTips[7] = {"Status",
                                      "Total Log Lines",
                                      "Interval Display Update/ Log Reading (sec)",
                                      "Source of Log",
                                      "Name of Game",
                                      "Frags Per Hour on Server",
                                      "Next HTML Export (time)"};

// The font size menu offers SmallestFontPoints + 2*i for i from 0 to 6, so 6, 8 and so on up to 18
// points.
constexpr int SmallestFontPoints = 6;
// Entries of the run's log under the status panel's tip.
constexpr std::size_t RunLogTipEntries = 10;

// The axis spans at least a minute, so that the first points of a game do not fill it.
constexpr std::int64_t ShortestTimeAxis = 60;
// Upper bound on intervals: LiveGraphTimeTicks takes the first entry of TimeSteps that keeps the
// span within it.
constexpr std::int64_t MostTimeIntervals = 6;
// Steps that read well on a clock.
constexpr std::int64_t TimeSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600};

} // namespace

// Picks the smallest step that splits the span into at most six intervals, counting a partial
// interval as whole, then rounds the span up to whole steps. Example: for 200 seconds, step 30
// gives ceil(200/30) = 7 intervals, which is too many, and step 60 gives 4. So Step is 60, End is
// 240, and there are labels at 0, 60, 120, 180 and 240. A game at 0 seconds uses the one-minute
// floor: Step 10, End 60, seven labels.
GameTimeTicks LiveGraphTimeTicks(std::int64_t longestSeconds)
{
    const std::int64_t span = std::max(longestSeconds, ShortestTimeAxis);
    GameTimeTicks ticks;
    for (const std::int64_t step : TimeSteps) {
        // Step is set before the test, so when no step fits, the largest step (21600) is kept and
        // the axis gets more than six intervals.
        ticks.Step = step;
        if ((span + step - 1) / step <= MostTimeIntervals)
            break;
    }
    // Integer ceiling to a multiple of Step, so the last tick sits at or past the longest point.
    ticks.End = (span + ticks.Step - 1) / ticks.Step * ticks.Step;
    // One label per tick, counting both 0 and End, so Labels holds End/Step + 1 entries.
    for (std::int64_t at = 0; at <= ticks.End; at += ticks.Step)
        ticks.Labels.push_back(shared::FormatSecondsAsTime(static_cast<double>(at)));
    return ticks;
}

// session_ is built in the initializer list before any widget, because the grid is bound to its
// live table and the menus, panels and width callback all reach into it. Form_Load runs last
// because it ticks the sorting actions and fills the labels built above.
frmRealTimeStats::frmRealTimeStats(program::Program& program, widgets::SysTray& tray, QWidget* mainWindow,
                                   logimport::RealTimeClock clock, QWidget* parent)
    : QMainWindow(parent), program_(program), tray_(tray), mainWindow_(mainWindow), session_(program, std::move(clock))
{
    setObjectName(QStringLiteral("frmRealTimeStats"));
    setWindowTitle(QStringLiteral("Real Time Stats"));
    // Keeps this a separate top-level window even when a parent widget is passed.
    setWindowFlag(Qt::Window);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    setFont(arial);
    resize(widgets::TwipsToPixels(8775), widgets::TwipsToPixels(6630));
    setMinimumSize(widgets::TwipsToPixels(2200), widgets::TwipsToPixels(975));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 1, 2, 1);
    grid_ = new widgets::GridView(session_.LiveTable().FragTable, central);
    grid_->setObjectName(QStringLiteral("flexFragTable"));
    layout->addWidget(grid_);
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    // The game time is read off a clock: the labels are times, placed on their ticks.
    timeAxis_ = new QCategoryAxis(chart_);
    timeAxis_->setTitleText(QStringLiteral("Game time"));
    timeAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    valueAxis_ = new QValueAxis(chart_);
    valueAxis_->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    chart_->legend()->setAlignment(Qt::AlignRight);
    chartView_ = new QChartView(chart_, central);
    chartView_->setObjectName(QStringLiteral("Graph"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(chartView_);
    setCentralWidget(central);

    // The actions and labels must exist before anything calls ShowRun, which touches start_,
    // stop_, sysTray_ and every panel.
    BuildMenus();
    BuildStatusBar();

    // Names are measured in the grid's current font, so a size chosen later from the font menu is
    // used by the next measurement. The pixel width is rounded up before it is converted to twips.
    session_.SetTextWidth([this](std::string_view text) {
        const QFontMetricsF metrics(grid_->font());
        return widgets::PixelsToTwips(static_cast<int>(std::ceil(metrics.horizontalAdvance(Q(std::string(text))))));
    });
    // Every change the session reports redraws the panels and the shown view.
    connect(&session_, &RealTimeSession::Changed, this, &frmRealTimeStats::ShowRun);

    Form_Load();
}

// Only an icon this window put in the tray is removed; an icon owned by another window stays.
frmRealTimeStats::~frmRealTimeStats()
{
    // The icon's right click must not reach a window that is gone.
    if (tray_.InTray() && tray_.TrayOwner() == widgets::TrayOwnerRealTime)
        tray_.RemoveSysTrayIcon();
}

// The view, sorting and font size entries each pass their index to one shared handler. View 0 is
// Table and view 1 is Graph; sorting 0 is Frags and sorting 1 is Total.
void frmRealTimeStats::BuildMenus()
{
    QMenu* control = menuBar()->addMenu(QStringLiteral("Control"));
    QAction* settings = control->addAction(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("mnSettings"));
    connect(settings, &QAction::triggered, this, &frmRealTimeStats::mnSettings_Click);
    start_ = control->addAction(QStringLiteral("Start Real Time Stats"));
    start_->setObjectName(QStringLiteral("mnStartRTS"));
    connect(start_, &QAction::triggered, this, &frmRealTimeStats::mnStartRTS_Click);
    stop_ = control->addAction(QStringLiteral("Stop Real Time Stats"));
    stop_->setObjectName(QStringLiteral("mnStopRTS"));
    connect(stop_, &QAction::triggered, this, &frmRealTimeStats::mnStopRTS_Click);
    sysTray_ = control->addAction(QStringLiteral("To Systray"));
    sysTray_->setObjectName(QStringLiteral("mnSysTray"));
    connect(sysTray_, &QAction::triggered, this, &frmRealTimeStats::mnSysTray_Click);

    QMenu* display = menuBar()->addMenu(QStringLiteral("Display"));
    const char* viewNames[2] = {"Table", "Graph"};
    for (int i = 0; i < 2; ++i) {
        QAction* view = display->addAction(QString::fromLatin1(viewNames[i]));
        view->setObjectName(QStringLiteral("mnView_%1").arg(i));
        view->setCheckable(true);
        connect(view, &QAction::triggered, this, [this, i] { MnView_Click(i); });
        views_[static_cast<std::size_t>(i)] = view;
    }
    QMenu* by = display->addMenu(QStringLiteral("Display Data by"));
    const char* sortNames[2] = {"Frags", "Total"};
    for (int i = 0; i < 2; ++i) {
        QAction* sort = by->addAction(QString::fromLatin1(sortNames[i]));
        sort->setObjectName(QStringLiteral("mnSorting_%1").arg(i));
        sort->setCheckable(true);
        connect(sort, &QAction::triggered, this, [this, i] { mnSorting_Click(i); });
        sorting_[static_cast<std::size_t>(i)] = sort;
    }
    QMenu* sizes = display->addMenu(QStringLiteral("Table Font Size"));
    for (int i = 0; i < 7; ++i) {
        QAction* size = sizes->addAction(QString::number(SmallestFontPoints + 2 * i));
        size->setObjectName(QStringLiteral("MnTableFontSize_%1").arg(i));
        connect(size, &QAction::triggered, this, [this, i] { MnTableFontSize_Click(i); });
        fontSizes_[static_cast<std::size_t>(i)] = size;
    }

    // Not on the menu bar: it opens at the tray icon's click and only offers Maximise.
    popup_ = new QMenu(QStringLiteral("PopUpRTS"), this);
    popup_->setObjectName(QStringLiteral("PopUpRTS"));
    QAction* maximise = popup_->addAction(QStringLiteral("Maximise"));
    maximise->setObjectName(QStringLiteral("mnMaximise"));
    connect(maximise, &QAction::triggered, this, &frmRealTimeStats::mnMaximise_Click);
}

void frmRealTimeStats::BuildStatusBar()
{
    // Seven labels in panel order. Index 3, the log source, gets a wider minimum; it and the
    // status panel at index 0 share the bar's spare width with stretch 1.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(QString::fromLatin1(PanelDesignTexts[i]), this);
        // Game names, file names and addresses are shown as typed, never read as markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setToolTip(QString::fromLatin1(PanelTips[i]));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(widgets::TwipsToPixels(i == 3 ? 2400 : 700));
        statusBar()->addWidget(panel, i == 3 || i == 0 ? 1 : 0);
        panels_[i] = panel;
    }
}

void frmRealTimeStats::Form_Load()
{
    // Centres on the primary screen; with no screen the window stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    views::LiveFragTableState& live = session_.LiveTable();
    // Nothing means neither grid nor chart is shown until a Display entry is chosen.
    live.DisplayMode = views::LiveDisplayMode::Nothing;
    live.SortByFrags = true;
    sorting_[0]->setChecked(true);
    sorting_[1]->setChecked(false);
    logimport::RealTimePanels& panels = session_.Run().Panels();
    panels.State = logimport::RealTimeText::Off;
    panels.Source = logimport::RealTimeText::NotAvailable;
    panels.LineCount = "0";
    panels.FragsPerHour = "0";
    // SetRTSPanel fills in what the options decide and redraws. The interval check below then
    // works on what it left, and the final ShowRun shows the result.
    SetRTSPanel();
    if (shared::NumberBoxValue(panels.Interval) < 1)
        panels.Interval = "0";
    // The main window stays hidden while this one is open; closeEvent shows it again.
    if (mainWindow_ != nullptr)
        mainWindow_->hide();
    UpdateView();
    ShowRun();
}

void frmRealTimeStats::SetRTSPanel()
{
    // Whether the run is going on is passed in, so the panels the options decide can differ during
    // a run.
    logimport::SetRTSPanel(session_.Run().Panels(), program_.Options(), session_.Run().Running());
    ShowRun();
}

void frmRealTimeStats::ShowRun()
{
    const logimport::RealTimeRun& run = session_.Run();
    const logimport::RealTimePanels& p = run.Panels();
    // Order matches the labels and PanelTips: state, line count, interval, source, game, frags per
    // hour, export schedule.
    const std::string* texts[7] = {&p.State,    &p.LineCount,    &p.Interval,      &p.Source,
                                   &p.GameName, &p.FragsPerHour, &p.ExportSchedule};
    for (std::size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->setText(Q(*texts[i]));
    panels_[6]->setToolTip(p.ExportScheduleTip.empty() ? QString::fromLatin1(PanelTips[6]) : Q(p.ExportScheduleTip));
    // The status panel's tip names the newest entries of the run's log (a map name in it is
    // shown as it stands, never read as markup).
    const std::deque<std::string>& log = run.RunLog();
    QString tip = QString::fromLatin1(PanelTips[0]);
    // Starts at size minus at most ten. A log of 15 entries adds entries 5 to 14; a shorter log
    // adds all of its entries.
    for (std::size_t i = log.size() - std::min(log.size(), RunLogTipEntries); i < log.size(); ++i)
        tip += QLatin1Char('\n') + Q(log[i]);
    // With entries, the tip becomes rich text so its line breaks show and any markup characters
    // are escaped. The bare title stays plain.
    panels_[0]->setToolTip(log.empty() ? tip : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal));
    start_->setEnabled(run.StartEnabled());
    stop_->setEnabled(run.StopEnabled());
    // To Systray is enabled only while the tray can take an icon.
    sysTray_->setEnabled(tray_.Available());
    const views::LiveFragTableState& live = session_.LiveTable();
    if (live.DisplayMode == views::LiveDisplayMode::Table)
        grid_->Refresh();
    else if (live.DisplayMode == views::LiveDisplayMode::Graph)
        SyncChart();
}

void frmRealTimeStats::mnStartRTS_Click()
{
    // Set only on a successful start and never reset, so OnClosed reports whether any run began
    // while this window existed.
    if (session_.Start())
        ranRun_ = true;
    ShowRun();
}

void frmRealTimeStats::mnStopRTS_Click()
{
    session_.Stop();
    ShowRun();
}

void frmRealTimeStats::mnSettings_Click()
{
    // Settings does nothing unless the owner set OnSettings.
    if (OnSettings)
        OnSettings();
}

void frmRealTimeStats::MnView_Click(int index)
{
    views::LiveFragTableState& live = session_.LiveTable();
    // Index 0 means Table; any other index means Graph.
    const views::LiveDisplayMode mode = index == 0 ? views::LiveDisplayMode::Table : views::LiveDisplayMode::Graph;
    // Choosing the ticked view again shows nothing.
    live.DisplayMode = live.DisplayMode == mode ? views::LiveDisplayMode::Nothing : mode;
    // Both ticks are set again because triggering a checkable action has already flipped its own
    // tick. Example: with Table ticked, choosing Graph ticks only Graph; choosing Graph again
    // ticks neither.
    views_[0]->setChecked(live.DisplayMode == views::LiveDisplayMode::Table);
    views_[1]->setChecked(live.DisplayMode == views::LiveDisplayMode::Graph);
    UpdateView();
}

void frmRealTimeStats::mnSorting_Click(int /*index*/)
{
    views::LiveFragTableState& live = session_.LiveTable();
    // Either entry toggles the choice.
    live.SortByFrags = !live.SortByFrags;
    // Triggering already flipped the clicked entry's tick, so both are set again from SortByFrags
    // to keep exactly one ticked.
    sorting_[0]->setChecked(live.SortByFrags);
    sorting_[1]->setChecked(!live.SortByFrags);
}

void frmRealTimeStats::MnTableFontSize_Click(int index)
{
    QFont font = grid_->font();
    // Index 3 gives 12 points. Later name measurements also use this font through the width
    // callback.
    font.setPointSize(SmallestFontPoints + 2 * index);
    grid_->setFont(font);
    grid_->Refresh();
}

void frmRealTimeStats::UpdateView()
{
    const views::LiveDisplayMode mode = session_.LiveTable().DisplayMode;
    grid_->setVisible(mode == views::LiveDisplayMode::Table);
    chartView_->setVisible(mode == views::LiveDisplayMode::Graph);
    // What the view shows comes with the next refresh; what it holds already is shown now.
    if (mode == views::LiveDisplayMode::Table)
        grid_->Refresh();
    else if (mode == views::LiveDisplayMode::Graph)
        SyncChart();
}

// Keeps the chart's lines in step with live.Series by index. A change in SeriesRemovals, or fewer
// series than drawn lines, means series were dropped. In that case every line is removed and
// redrawn from its first point. Otherwise only new series get lines, and each line gets only the
// points past its Points count. Both axes are then fitted to every point.
void frmRealTimeStats::SyncChart()
{
    const views::LiveFragTableState& live = session_.LiveTable();
    if (live.SeriesRemovals != drawnRemovals_ || live.Series.size() < lines_.size()) {
        chart_->removeAllSeries();
        lines_.clear();
        drawnRemovals_ = live.SeriesRemovals;
    }
    // Starting at 0 means both axes always include 0. For example, a game whose values are all
    // positive still starts its value axis at 0.
    std::int64_t longest = 0;
    double lowest = 0;
    double highest = 0;
    for (std::size_t i = 0; i < live.Series.size(); ++i) {
        const views::LiveGraphSeries& series = live.Series[i];
        if (i >= lines_.size()) {
            auto* line = new QLineSeries;
            chart_->addSeries(line);
            // The chart's theme has given the line its colour; it only gets wider.
            QPen pen = line->pen();
            pen.setWidth(2);
            line->setPen(pen);
            line->attachAxis(timeAxis_);
            line->attachAxis(valueAxis_);
            // A new line starts with 0 points drawn, so the loop below appends its whole series.
            lines_.push_back({line, 0});
        }
        DrawnLine& drawn = lines_[i];
        // The legend reads a name as rich text: "<b>" in a name must show as it stands.
        const QString title = Q(series.Title).toHtmlEscaped();
        if (drawn.Line->name() != title)
            drawn.Line->setName(title);
        QList<QPointF> added;
        for (std::size_t p = drawn.Points; p < series.Points.size(); ++p)
            added.append(
                QPointF(static_cast<double>(series.Points[p].Seconds), static_cast<double>(series.Points[p].Value)));
        if (!added.isEmpty())
            drawn.Line->append(added);
        // Drawn points are never redrawn; only the removal case above starts a line over.
        drawn.Points = series.Points.size();
        for (const views::LiveGraphPoint& point : series.Points) {
            longest = std::max<std::int64_t>(longest, point.Seconds);
            lowest = std::min(lowest, static_cast<double>(point.Value));
            highest = std::max(highest, static_cast<double>(point.Value));
        }
        // A player without points yet has no entry in the legend.
        for (QLegendMarker* marker : chart_->legend()->markers(drawn.Line))
            marker->setVisible(!series.Points.empty());
    }
    const GameTimeTicks ticks = LiveGraphTimeTicks(longest);
    // The category axis is rebuilt only when End changes. Categories are keyed by label, so each
    // is removed by its label.
    if (ticks.End != timeAxisEnd_) {
        timeAxisEnd_ = ticks.End;
        for (const QString& label : timeAxis_->categoriesLabels())
            timeAxis_->remove(label);
        timeAxis_->setStartValue(0);
        for (std::size_t i = 0; i < ticks.Labels.size(); ++i)
            timeAxis_->append(Q(ticks.Labels[i]), static_cast<double>(static_cast<std::int64_t>(i) * ticks.Step));
        timeAxis_->setRange(0, static_cast<double>(ticks.End));
    }
    // The top gets a margin of 5% of the span, at least 1. Values from -3 to 40 give a range of -3
    // to 42.15 before nice numbers round it. When all points are 0, or there are none, the range
    // is 0 to 10.
    valueAxis_->setRange(lowest, highest > lowest ? highest + std::max(1.0, (highest - lowest) * 0.05) : lowest + 10);
    valueAxis_->applyNiceNumbers();
    // The axis title follows the current sort choice.
    valueAxis_->setTitleText(live.SortByFrags ? QStringLiteral("Frags") : QStringLiteral("Total Score"));
}

void frmRealTimeStats::mnSysTray_Click()
{
    // Without a tray nothing happens and the window stays shown.
    if (!tray_.Available())
        return;
    QIcon icon = windowIcon();
    // The tray needs an icon, so the style's computer icon stands in when the window has none.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    tray_.AddSysTrayIcon(widgets::TrayOwnerRealTime, icon, QString::fromLatin1(TrayTip),
                         [this](const QPoint& at) { SysTrayMouseEventHandler(at); });
    // Hidden only after the icon is in place; the icon's click then opens the popup.
    hide();
}

void frmRealTimeStats::SysTrayMouseEventHandler(const QPoint& at)
{
    raise();
    activateWindow();
    // The popup opens at the point the tray passes in.
    popup_->popup(at);
}

void frmRealTimeStats::mnMaximise_Click()
{
    // Shows the window again and removes the tray icon only if this window owns it.
    show();
    if (tray_.InTray() && tray_.TrayOwner() == widgets::TrayOwnerRealTime)
        tray_.RemoveSysTrayIcon();
}

void frmRealTimeStats::closeEvent(QCloseEvent* event)
{
    // closed_ is set before deleteLater. A further close while deletion is pending is accepted
    // without stopping the run again or calling OnClosed twice.
    if (closed_) {
        event->accept();
        return;
    }
    if (session_.Run().ExportRunning()) {
        // The export in progress finishes first; the window closes at the next try.
        event->ignore();
        return;
    }
    closed_ = true;
    // A run still going on ends with its open map stored; the sockets and timers go with it.
    session_.Stop();
    if (tray_.InTray() && tray_.TrayOwner() == widgets::TrayOwnerRealTime)
        tray_.RemoveSysTrayIcon();
    // The main window first, so that the program goes on when this window goes.
    if (mainWindow_ != nullptr)
        mainWindow_->show();
    // Runs after the main window is shown, with whether a run ever began here.
    if (OnClosed)
        OnClosed(ranRun_);
    event->accept();
    // deleteLater rather than delete, because this runs inside the window's own event handler.
    deleteLater();
}

} // namespace realtime
