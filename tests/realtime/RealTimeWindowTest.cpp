// The real-time windows as a user reaches them: the notice, "RTS Options" and "Real Time Stats",
// driven offscreen through their widgets, with runs fed by test clients over TCP on the loopback
// address. Every wait is bounded and waits for a condition.
#include "logimport/RealTimeOptions.h"
#include "mainwindow/MenuOpeners.h"
#include "widgets/Tray.h"
#include "realtime/RTSOptions.h"
#include "realtime/RealTimeStats.h"
#include "realtime/RealTimeWindows.h"
#include "support/MainWindowFixture.h"
#include "mainwindow/GamesTreeWidget.h"
#include "mainwindow/SelectionControls.h"
#include "support/Screenshot.h"
#include "support/StandInTray.h"
#include "support/EventPump.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mainwindowtest {
namespace {

// Bound, in milliseconds, on each blocking socket wait here; the same bound `PumpUntil` uses for
// its condition waits.
constexpr int WaitMs = testsupport::PumpWaitMs;
using testsupport::PumpUntil;
using testsupport::StandInTray;

// Lets deleteLater and pending paints run.
void Settle()
{
    // `DeferredDelete` events are not delivered by a plain `processEvents` call made outside a
    // running event loop, so they are sent explicitly first. Without this, a dialog closed with
    // `deleteLater` would still be reachable and checks such as `Notice() == nullptr` would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

quint16 FreePort()
{
    // Listening on port 0 lets the system pick a free port. The probe server closes when it goes
    // out of scope, so the number is free again for the stats window's listener to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::unique_ptr<QTcpSocket> Connect(quint16 port)
{
    // The connect blocks for at most `WaitMs`. A failure is only a non-fatal expectation carrying
    // the socket's error text, and the socket is returned anyway, so the calling test carries on.
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(client->waitForConnected(WaitMs)) << client->errorString().toStdString();
    return client;
}

void Send(QTcpSocket& client, const std::string& bytes)
{
    // Blocks until the bytes have left the socket, so that a following `PumpUntil` waits only on
    // the window's side of the loopback link.
    client.write(bytes.data(), static_cast<qint64>(bytes.size()));
    EXPECT_TRUE(client.waitForBytesWritten(WaitMs));
}

std::string KillLine(const std::string& killer, const std::string& target, int time)
{
    // One tab-separated log line: killer, target, the kind `Kill`, weapon, count 1 and the game
    // time in seconds. For example, `KillLine("P1", "P2", 900)` gives
    // "P1\tP2\tKill\tRailgun\t1\t900\n". The map lines the tests send leave the first two fields
    // empty instead.
    return killer + "\t" + target + "\tKill\tRailgun\t1\t" + std::to_string(time) + "\n";
}

// Fixture that owns a fake clock and a port per test, and reaches the real-time windows through
// the main window's openers.
class RealTimeWindowTest : public WindowTest
{
protected:
    // Fake wall clock in seconds, handed to the real-time code in `SetUp`. Tests move it forward
    // to pass read and export intervals without waiting.
    std::int64_t now = 1'700'000'000;
    // Chosen when the fixture is constructed, so each test listens on its own port.
    quint16 port = FreePort();

    realtime::RealTimeWindows& RealTime() { return window->Openers().RealTime(); }

    void SetUp() override
    {
        // The window is only reachable after `Start`, so the clock can only be installed after it.
        // A restart, as in the last test, creates a new window.
        Start();
        P().Options().MinKillsPerMap = 0;
        RealTime().SetClock([this] { return now; });
    }

    // File > "Real &Time Log Reading" and the notice's OK: the options dialog.
    realtime::frmRTSOptions& OpenOptions()
    {
        // Opening is driven by calling the menu handler directly, because the menu entry itself is
        // hidden and disabled.
        RealTime().mnRealTimeLogReading_Click();
        realtime::frmMessage* notice = RealTime().Notice();
        // EXPECT rather than ASSERT: googletest's fatal assertions can only be used in functions
        // returning void, and this one returns a reference.
        EXPECT_NE(notice, nullptr);
        EXPECT_TRUE(notice != nullptr && notice->isVisible());
        if (notice != nullptr)
            notice->cmdOK().click();
        Settle();
        EXPECT_EQ(RealTime().Notice(), nullptr);
        realtime::frmRTSOptions* options = RealTime().Options();
        EXPECT_NE(options, nullptr);
        return *options;
    }

    // The options set for the TCP feed on the test's port, and OK: the window.
    realtime::frmRealTimeStats& OpenTcpWindow(const std::string& address = {})
    {
        realtime::frmRTSOptions& options = OpenOptions();
        options.chkRTSIPLogging().setChecked(true);
        options.txtRTSPortNr().setText(QString::number(port));
        options.txtGameServerAddress().setText(QString::fromStdString(address));
        options.cmdOK().click();
        realtime::frmRealTimeStats* stats = RealTime().Window();
        EXPECT_NE(stats, nullptr);
        return *stats;
    }

    static std::string PanelText(realtime::frmRealTimeStats& stats, int number)
    {
        // Status panels are numbered from 1. In the tests below, 1 holds the run's state, 2 the
        // line count, 4 the source, 5 the game name, 6 the frags per hour and 7 the export
        // schedule.
        return stats.Panel(number).text().toStdString();
    }

    // The display refresh that the read timer makes in a TCP run once the interval has passed.
    void RefreshByTimer(realtime::frmRealTimeStats& stats)
    {
        // Moving the clock one second beyond `RTSLogInterval` makes the interval strictly over.
        // The tick is then called directly rather than waiting for the real timer.
        now += P().Options().RTSLogInterval + 1;
        stats.Session().ReadTimerTick();
    }
};

TEST_F(RealTimeWindowTest, TheHiddenEntryLeadsThroughTheNoticeAndTheOptionsToTheWindow)
{
    // The entry stays hidden and disabled in the menu, so the test reaches it only through the
    // handler.
    EXPECT_FALSE(Action("mnRealTimeLogReading")->isVisible());
    EXPECT_FALSE(Action("mnRealTimeLogReading")->isEnabled());
    EXPECT_FALSE(P().Collection().DataBaseChanged);

    RealTime().mnRealTimeLogReading_Click();
    ASSERT_NE(RealTime().Notice(), nullptr);
    const std::string notice = RealTime().Notice()->lblMessage().text().toStdString();
    // `rfind(prefix, 0) == 0` is a starts-with test: the search begins at position 0 and can only
    // match there.
    EXPECT_EQ(notice.rfind("Important\n\n1. Do not use this feature without reading the help file!\n\n2. ", 0), 0u);
    RealTime().Notice()->cmdOK().click();
    Settle();
    ASSERT_NE(RealTime().Options(), nullptr);
    realtime::frmRTSOptions& options = *RealTime().Options();
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(options.windowTitle().toStdString(), "RTS Options");
    // Filled from the options of a new collection; the interval box waits for its mode.
    EXPECT_EQ(options.txtRTSGameName().text().toStdString(), "Real Time Stats");
    EXPECT_EQ(options.txtRTSLogFile().text().toStdString(), "None");
    EXPECT_EQ(options.txtRTSPortNr().text().toStdString(), "28000");
    EXPECT_FALSE(options.txtHTMLInterval().isEnabled());
    // "Dir" puts the chosen file into the box, and its pattern after a cancel.
    Seam().Files.push_back("/srv/q2/baseq2/server.log");
    options.findChild<QPushButton*>(QStringLiteral("cmdDir"))->click();
    EXPECT_EQ(options.txtRTSLogFile().text().toStdString(), "/srv/q2/baseq2/server.log");
    EXPECT_EQ(Seam().FileDialogTitles.back(), "Select log file ...");
    options.findChild<QPushButton*>(QStringLiteral("cmdDir"))->click();
    EXPECT_EQ(options.txtRTSLogFile().text().toStdString(), "*.log");
    // Only the HTML export mode turns the interval box on.
    options.optRTSHTMLExportMode().click();
    EXPECT_TRUE(options.txtHTMLInterval().isEnabled());

    // Ticking one feed clears the other; clearing one leaves the other alone.
    options.chkRTSLogFile().click();
    options.chkRTSIPLogging().click();
    // The file feed was ticked just before, and ticking the TCP feed cleared it.
    EXPECT_FALSE(options.chkRTSLogFile().isChecked());
    options.chkRTSIPLogging().click();
    EXPECT_FALSE(options.chkRTSIPLogging().isChecked());
    EXPECT_FALSE(options.chkRTSLogFile().isChecked());

    options.chkRTSIPLogging().click();
    options.txtRTSPortNr().setText(QString::number(port));
    options.txtRTSGameName().setText(QStringLiteral("Friday Cup"));
    options.cmdOK().click();
    EXPECT_TRUE(Seam().Messages.empty());
    EXPECT_FALSE(options.isVisible());
    // The feed flag is stored as the number 1; the port is kept as text.
    EXPECT_EQ(P().Options().RTSRecIP, 1);
    EXPECT_EQ(P().Options().RTSPortNr, std::to_string(port));
    // The options are kept with the collection: saving it is due.
    EXPECT_TRUE(P().Collection().DataBaseChanged);

    ASSERT_NE(RealTime().Window(), nullptr);
    realtime::frmRealTimeStats& stats = *RealTime().Window();
    EXPECT_TRUE(stats.isVisible());
    // Opening the stats window hides the main window. Closing it shows the main window again, as
    // the closing tests check.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stats.windowTitle().toStdString(), "Real Time Stats");
    // Expected panels 1 to 7: state, line count, a value of 20, the local port, the game name, the
    // rate and the export state.
    const std::vector<std::string> panels = {"OFF",        "0",   "20", "Local Port Nr: " + std::to_string(port),
                                             "Friday Cup", "N/A", "OFF"};
    // Panel numbers start at 1, so panel n is compared with entry n − 1 of the vector.
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(PanelText(stats, n), panels[static_cast<std::size_t>(n - 1)]) << n;
    EXPECT_EQ(stats.Panel(2).toolTip().toStdString(), "Total Log Lines");
    EXPECT_TRUE(stats.mnStartRTS().isEnabled());
    EXPECT_FALSE(stats.mnStopRTS().isEnabled());
    // Neither the table nor the graph is shown until a view is chosen from `mnView`.
    EXPECT_FALSE(stats.flexFragTable().isVisible());
    EXPECT_FALSE(stats.Graph().isVisible());
}

TEST_F(RealTimeWindowTest, BadEntriesInTheOptionsGetTheirMessagesAndNothingIsStored)
{
    using Fill = std::function<void(realtime::frmRTSOptions&)>;
    struct Case
    {
        const char* what;
        Fill fill;
        std::vector<std::string> messages;
    };
    // Each case fills the dialog and expects exactly these messages, in this order. The first case
    // shows that one OK reports every missing field, not only the first.
    const std::vector<Case> cases = {
        {"file feed without game name and log file",
         [](realtime::frmRTSOptions& o) {
             o.chkRTSLogFile().setChecked(true);
             o.txtRTSGameName().clear();
             o.txtRTSLogFile().clear();
         },
         {"Specify Game Name", "Specify log file"}},
        {"port 70000",
         [](realtime::frmRTSOptions& o) {
             o.chkRTSIPLogging().setChecked(true);
             o.txtRTSPortNr().setText(QStringLiteral("70000"));
         },
         {"Port number must be between 1 and 65535!"}},
        {"no feed", [](realtime::frmRTSOptions&) {}, {"No source of log chosen!"}},
        {"a game server's address that is none",
         [](realtime::frmRTSOptions& o) {
             o.chkRTSIPLogging().setChecked(true);
             o.txtGameServerAddress().setText(QStringLiteral("q2.example.org"));
         },
         {"The game server's address \"q2.example.org\" is not an IP address (such as 192.168.1.20); leave it empty "
          "for this computer only."}},
    };
    // A copy of the options before any case, so each field can be checked as unchanged after a
    // refused OK.
    const store::KVOptions before = P().Options();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seam().Messages.clear();
        // Opens the dialog straight away, without the notice.
        RealTime().ShowOptions();
        ASSERT_NE(RealTime().Options(), nullptr);
        realtime::frmRTSOptions& options = *RealTime().Options();
        c.fill(options);
        options.cmdOK().click();
        EXPECT_EQ(Seam().Messages, c.messages);
        EXPECT_TRUE(options.isVisible());
        EXPECT_EQ(RealTime().Window(), nullptr);
        EXPECT_EQ(P().Options().RTSRecFile, before.RTSRecFile);
        EXPECT_EQ(P().Options().RTSRecIP, before.RTSRecIP);
        EXPECT_EQ(P().Options().RTSPortNr, before.RTSPortNr);
        EXPECT_EQ(P().Options().RTSGameName, before.RTSGameName);
        EXPECT_EQ(P().Options().RTSLogFileName, before.RTSLogFileName);
        // The game server's address lives in the program's ini rather than the collection's
        // options, and it must still be empty.
        EXPECT_EQ(P().Ini().GameServerAddress, "");
        // Cancel drops the dialog; the next one is filled afresh.
        options.cmdCancle().click();
        Settle();
        EXPECT_EQ(RealTime().Options(), nullptr);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(RealTimeWindowTest, AStartWithNeitherFeedOrAFileThatCannotBeOpenedIsRefused)
{
    realtime::frmRTSOptions& options = OpenOptions();
    options.chkRTSLogFile().setChecked(true);
    // A path that does not exist, so the start below fails to open it.
    const std::string log = "/srv/games/quake2/baseq2/logs/server-2026.log";
    options.txtRTSLogFile().setText(QString::fromStdString(log));
    options.cmdOK().click();
    ASSERT_NE(RealTime().Window(), nullptr);
    realtime::frmRealTimeStats& stats = *RealTime().Window();
    // The source panel shows the name cut short at a folder.
    EXPECT_EQ(PanelText(stats, 4), "/.../baseq2/logs/server-2026.log");
    EXPECT_EQ(stats.Panel(4).toolTip().toStdString(), "Source of Log");

    // Recorded so the test can show that neither refused start stores a game.
    const int gamesBefore = static_cast<int>(P().Collection().GameCount);
    stats.mnStartRTS().trigger();
    EXPECT_EQ(Seam().Messages, std::vector<std::string>{"Could not open log file!"});
    EXPECT_EQ(PanelText(stats, 1), "OFF");
    EXPECT_TRUE(stats.mnStartRTS().isEnabled());

    Seam().Messages.clear();
    // Both feed flags are cleared behind the dialog's back. The start button therefore checks the
    // mode again at start time, not only when the dialog's OK is pressed.
    P().Options().RTSRecFile = 0;
    P().Options().RTSRecIP = 0;
    stats.mnStartRTS().trigger();
    EXPECT_EQ(Seam().Messages, std::vector<std::string>{"You have to set a logging mode!"});
    EXPECT_FALSE(stats.mnStopRTS().isEnabled());
    EXPECT_FALSE(P().ImportState().RealTimeRunning);
    EXPECT_EQ(static_cast<int>(P().Collection().GameCount), gamesBefore);
}

TEST_F(RealTimeWindowTest, ALiveRunOverTcpShowsItsLinesInThePanelsTheTableAndTheGraph)
{
    realtime::frmRealTimeStats& stats = OpenTcpWindow();
    // A fixed size so that the screenshot below is laid out the same way each time.
    stats.resize(760, 620);
    stats.mnView(0).trigger();
    EXPECT_TRUE(stats.mnView(0).isChecked());
    EXPECT_TRUE(stats.flexFragTable().isVisible());
    stats.mnStartRTS().trigger();
    ASSERT_TRUE(stats.Session().IsListening());
    // With no game server address, the listener reports the loopback address and the test's port.
    EXPECT_EQ(PanelText(stats, 4), "Listening (127.0.0.1:" + std::to_string(port) + ")");
    EXPECT_FALSE(stats.mnStartRTS().isEnabled());
    EXPECT_TRUE(stats.mnStopRTS().isEnabled());

    auto client = Connect(port);
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 1) == "Connected"; }));
    // Forty players; player k frags k times, from 900 seconds into the map on.
    std::string bytes = "\t\tmap\tq2dm1\n";
    int lines = 1;
    int time = 900;
    // Player k kills the next player k times, and P40 kills P1 because of `k % 40 + 1`. That makes
    // 1 + 2 + … + 40 = 820 kill lines at times 900 to 1719, so 821 lines in all.
    for (int k = 1; k <= 40; ++k)
        for (int n = 0; n < k; ++n, ++lines)
            bytes += KillLine("P" + std::to_string(k), "P" + std::to_string(k % 40 + 1), time++);
    const int lastTime = time - 1;
    Send(*client, bytes);
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == std::to_string(lines); }));
    RefreshByTimer(stats);

    const int frags = 40 * 41 / 2;
    // Panel 6 is the frags per hour, using integer division over the last game time: 820 × 3600 /
    // 1719 = 1717.
    EXPECT_EQ(PanelText(stats, 6), std::to_string(frags * 3600 / lastTime));
    widgets::GridView& grid = stats.flexFragTable();
    EXPECT_EQ(Shown(grid, 0, 0), "Place");
    EXPECT_EQ(Shown(grid, 0, 5), "Frags");
    // The first 32 players by frags, then the totals of all forty.
    ASSERT_EQ(grid.TableModel().rowCount(), 33);
    EXPECT_EQ(Shown(grid, 1, 0), "1.");
    EXPECT_EQ(Shown(grid, 1, 1), "P40");
    EXPECT_EQ(Shown(grid, 1, 5), "40");
    EXPECT_EQ(Shown(grid, 32, 0), "32.");
    // Ranked by frags, P40 down to P9 are exactly 32 players, so P1 to P8 fall out of the table
    // but still count in the totals.
    EXPECT_EQ(Shown(grid, 32, 1), "P9");
    EXPECT_EQ(Shown(grid, 33, 1), "Totals");
    EXPECT_EQ(Shown(grid, 33, 2), std::to_string(frags));
    EXPECT_FALSE(testsupport::SaveScreenshot(stats, "realtime-live-table").empty());

    // Either entry of "Display Data by" toggles between frags and total score.
    stats.mnSorting(0).trigger();
    EXPECT_TRUE(stats.mnSorting(1).isChecked());
    EXPECT_FALSE(stats.mnSorting(0).isChecked());
    // Header labels change only on the next display refresh, not when the sorting is chosen.
    RefreshByTimer(stats);
    EXPECT_EQ(Shown(grid, 0, 2), "Total Score");
    EXPECT_EQ(Shown(grid, 0, 6), "Frags");
    stats.mnSorting(1).trigger();
    EXPECT_TRUE(stats.mnSorting(0).isChecked());
    RefreshByTimer(stats);
    EXPECT_EQ(Shown(grid, 0, 2), "Kills");
    // The seventh font size entry sets an 18-point font on the table.
    stats.MnTableFontSize(6).trigger();
    EXPECT_EQ(grid.font().pointSize(), 18);

    // During a run the options show, but the feed and its port cannot change.
    stats.findChild<QAction*>(QStringLiteral("mnSettings"))->trigger();
    ASSERT_NE(RealTime().Options(), nullptr);
    // Groups 0 to 3 of the dialog hold the feed settings; all four are disabled while the run is
    // listening.
    for (int g = 0; g < 4; ++g)
        EXPECT_FALSE(RealTime().Options()->Group(g).isEnabled()) << g;
    RealTime().Options()->cmdOK().click();
    // Confirming the dialog during a run leaves the connection as it was.
    EXPECT_EQ(PanelText(stats, 1), "Connected");

    stats.mnView(1).trigger();
    EXPECT_FALSE(stats.mnView(0).isChecked());
    EXPECT_TRUE(stats.Graph().isVisible());
    EXPECT_FALSE(stats.flexFragTable().isVisible());
    bytes.clear();
    // Sixty more kills spread over the forty players, in which P40 kills once (at n = 39). Then
    // Zed, a new name, kills twice. That adds 62 lines.
    for (int n = 0; n < 60; ++n, ++lines)
        bytes += KillLine("P" + std::to_string(n % 40 + 1), "P" + std::to_string((n + 7) % 40 + 1), time++);
    bytes += KillLine("Zed", "P1", time);
    bytes += KillLine("Zed", "P2", time + 1);
    lines += 2;
    Send(*client, bytes);
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == std::to_string(lines); }));
    RefreshByTimer(stats);
    RefreshByTimer(stats);

    // A line per player, titled with the name; a new player's line begins at his second frag.
    const QList<QAbstractSeries*> series = stats.Chart().series();
    // One series per name ever seen: the forty players plus Zed, in the order in which they first
    // appeared.
    ASSERT_EQ(series.size(), 41);
    for (int k = 1; k <= 40; ++k)
        EXPECT_EQ(series[k - 1]->name().toStdString(), "P" + std::to_string(k));
    EXPECT_EQ(series[40]->name().toStdString(), "Zed");
    EXPECT_EQ(static_cast<QLineSeries*>(series[40])->count(), 2);
    // `series[39]` is P40's line. Its second point is the 40 frags of the first batch plus the one
    // kill from the second batch.
    EXPECT_EQ(static_cast<QLineSeries*>(series[39])->at(1).y(), 41.0);

    stats.mnStopRTS().trigger();
    EXPECT_EQ(PanelText(stats, 1), "OFF");
    // Stopping also clears the source panel back to "N/A".
    EXPECT_EQ(PanelText(stats, 4), "N/A");
    EXPECT_TRUE(stats.mnStartRTS().isEnabled());
    // The graph keeps the last state.
    EXPECT_EQ(stats.Chart().series().size(), 41);
}

TEST_F(RealTimeWindowTest, NamesShowAsTheyStandInTheLegendAndThePanels)
{
    // A game name that contains markup characters, to see whether panel 5 shows it as typed.
    const std::string game = "<i>Night</i> & Day";
    P().Options().RTSGameName = game;
    realtime::frmRealTimeStats& stats = OpenTcpWindow();
    stats.mnView(1).trigger();
    stats.mnStartRTS().trigger();
    auto client = Connect(port);
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 1) == "Connected"; }));
    // The name contains tags and an entity. Only an escaped legend entry would read back as
    // exactly this string once parsed.
    const std::string name = "<b>Ash&amp;Bolt</b>";
    Send(*client, "\t\tmap\tq2dm1\n" + KillLine(name, "Bob", 10) + KillLine(name, "Bob", 20));
    // Three lines in all: the map line and two kills.
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == "3"; }));
    RefreshByTimer(stats);

    // The legend takes a line's name as rich text; what it shows must be the name itself.
    std::vector<std::string> legend;
    for (const QAbstractSeries* line : stats.Chart().series()) {
        // The chart legend renders a series name as rich text. Parsing it the same way gives the
        // text a viewer actually sees.
        QTextDocument shown;
        shown.setHtml(line->name());
        legend.push_back(shown.toPlainText().toStdString());
    }
    EXPECT_NE(std::find(legend.begin(), legend.end(), name), legend.end()) << testing::PrintToString(legend);
    EXPECT_NE(std::find(legend.begin(), legend.end(), "Bob"), legend.end()) << testing::PrintToString(legend);
    // The game panel shows the name as typed, not as markup.
    const QLabel& panel = stats.Panel(5);
    EXPECT_EQ(panel.text().toStdString(), game);
    // Holds either when the label is set to plain text or when Qt would not take this text for
    // markup anyway.
    EXPECT_TRUE(panel.textFormat() == Qt::PlainText || !Qt::mightBeRichText(panel.text()));
    stats.mnStopRTS().trigger();
}

TEST_F(RealTimeWindowTest, TheLiveGraphRedrawsTheStoredMapsAndFollowsTheRun)
{
    realtime::frmRealTimeStats& stats = OpenTcpWindow();
    stats.resize(760, 520);
    stats.mnView(1).trigger();
    stats.mnStartRTS().trigger();
    auto client = Connect(port);
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 1) == "Connected"; }));
    const std::vector<std::string> players = {"Ann", "Bob", "Cid", "Dee"};
    int lines = 0;
    // A map of twenty minutes, then a second one followed refresh by refresh for ten minutes.
    std::string bytes = "\t\tmap\tq2dm1\n";
    ++lines;
    // 120 kills, one every 10 seconds up to 1200 s. The victim's offset from the killer is 1 to 3
    // modulo 4, so nobody ever kills himself. With both map lines that is 122 lines.
    for (int t = 10; t <= 1200; t += 10, ++lines) {
        const auto k = static_cast<std::size_t>((t / 10) * 7 % 11 % 4);
        bytes += KillLine(players[k], players[(k + 1 + static_cast<std::size_t>(t / 30) % 3) % 4], t);
    }
    // Starting a second map closes the first one, which becomes the stored map that the graph
    // redraws.
    bytes += "\t\tmap\tq2dm2\n";
    ++lines;
    Send(*client, bytes);
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == std::to_string(lines); }));
    RefreshByTimer(stats);
    // The stored map is drawn again in about a hundred steps, a line per player.
    QList<QAbstractSeries*> series = stats.Chart().series();
    ASSERT_EQ(series.size(), 4);
    // Looks up a player's line by its series name. It records a failure and returns null when the
    // name is missing, so callers must check before using the result.
    const auto lineOf = [&](const char* name) {
        for (QAbstractSeries* line : stats.Chart().series())
            if (line->name() == QLatin1String(name))
                return static_cast<QLineSeries*>(line);
        ADD_FAILURE() << "no line of " << name;
        return static_cast<QLineSeries*>(nullptr);
    };
    ASSERT_NE(lineOf("Ann"), nullptr);
    const int drawn = lineOf("Ann")->count();
    // Bounds that fit "about a hundred steps" without fixing the exact sampling.
    EXPECT_GT(drawn, 50);
    EXPECT_LT(drawn, 110);

    for (int step = 1; step <= 10; ++step) {
        bytes.clear();
        // Six kills per step, 10 seconds apart, ending at step × 60 seconds; step 1 covers 10 to
        // 60 s. The victim is always two places after the killer, so never the same player.
        for (int t = step * 60 - 50; t <= step * 60; t += 10, ++lines) {
            const auto k = static_cast<std::size_t>((t / 10 + step) % 4);
            bytes += KillLine(players[k], players[(k + 2) % 4], t);
        }
        Send(*client, bytes);
        ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == std::to_string(lines); }));
        // Each refresh adds one point per line. That is why Ann's count grows by exactly ten over
        // the loop.
        RefreshByTimer(stats);
    }
    series = stats.Chart().series();
    ASSERT_EQ(series.size(), 4);
    const QLineSeries* ann = lineOf("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->count(), drawn + 10);
    // The last point: twenty minutes of the stored map and ten of this one, in seconds of game
    // time; the time axis reads it off as a clock.
    EXPECT_DOUBLE_EQ(ann->at(ann->count() - 1).x(), 1200.0 + 600.0);
    const QList<QAbstractAxis*> bottom = stats.Chart().axes(Qt::Horizontal);
    ASSERT_EQ(bottom.size(), 1);
    auto* axis = qobject_cast<QCategoryAxis*>(bottom.front());
    ASSERT_NE(axis, nullptr);
    // With a longest time of 1800 s, the step is 300 s and there are six intervals up to 0:30:00,
    // matching the rule checked in `LiveGraphTimeAxis`.
    EXPECT_EQ(axis->categoriesLabels(),
              (QStringList{"0:00:00", "0:05:00", "0:10:00", "0:15:00", "0:20:00", "0:25:00", "0:30:00"}));
    EXPECT_EQ(axis->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
    // With labels on their values, the category "0:25:00" ends at 1500 s, the point it names.
    EXPECT_DOUBLE_EQ(axis->endValue(QStringLiteral("0:25:00")), 1500.0);
    EXPECT_DOUBLE_EQ(axis->max(), 1800.0);
    EXPECT_FALSE(testsupport::SaveScreenshot(stats, "realtime-live-graph").empty());
}

// The time axis keeps a round step of at most six intervals and labels its ticks as a clock, up
// to the longest game a point can have (32767 seconds).
TEST(LiveGraphTimeAxis, TicksAreRoundStepsLabelledAsGameTime)
{
    // Each case gives the longest game time, the expected step and the labels.
    const struct
    {
        std::int64_t longest;
        std::int64_t step;
        std::vector<std::string> labels;
    } cases[] = {
        {0, 10, {"0:00:00", "0:00:10", "0:00:20", "0:00:30", "0:00:40", "0:00:50", "0:01:00"}},
        {90, 15, {"0:00:00", "0:00:15", "0:00:30", "0:00:45", "0:01:00", "0:01:15", "0:01:30"}},
        {1801, 600, {"0:00:00", "0:10:00", "0:20:00", "0:30:00", "0:40:00"}},
        {5000, 900, {"0:00:00", "0:15:00", "0:30:00", "0:45:00", "1:00:00", "1:15:00", "1:30:00"}},
        {32767, 7200, {"0:00:00", "2:00:00", "4:00:00", "6:00:00", "8:00:00", "10:00:00"}},
    };
    for (const auto& k : cases) {
        const realtime::GameTimeTicks ticks = realtime::LiveGraphTimeTicks(k.longest);
        EXPECT_EQ(ticks.Step, k.step) << k.longest;
        EXPECT_EQ(ticks.Labels, k.labels) << k.longest;
        // The end is always a whole number of steps: the last label sits at Step × (number of
        // labels − 1).
        EXPECT_EQ(ticks.End, ticks.Step * static_cast<std::int64_t>(ticks.Labels.size() - 1)) << k.longest;
        EXPECT_GE(ticks.End, k.longest);
    }
}

TEST_F(RealTimeWindowTest, ClosingTheWindowDuringARunStoresTheOpenMapAndShowsTheMainWindow)
{
    // Closing while idle stores nothing.
    realtime::frmRealTimeStats* idle = &OpenTcpWindow();
    const auto gamesBefore = P().Collection().GameCount;
    idle->close();
    Settle();
    EXPECT_EQ(RealTime().Window(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(P().Collection().GameCount, gamesBefore);

    realtime::frmRealTimeStats& stats = OpenTcpWindow();
    EXPECT_FALSE(window->isVisible());
    stats.mnStartRTS().trigger();
    auto client = Connect(port);
    Send(*client,
         "\t\tmap\tq2dm3\n" + KillLine("Ann", "Bob", 5) + KillLine("Bob", "Ann", 9) + KillLine("Ann", "Bob", 12));
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == "4"; }));
    const auto mapsBefore = P().Collection().MapCount;

    stats.close();
    Settle();
    EXPECT_EQ(RealTime().Window(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(P().ImportState().RealTimeRunning);
    EXPECT_EQ(P().Collection().MapCount, mapsBefore + 1);
    EXPECT_EQ(P().Collection().GameCount, gamesBefore + 1);
    // Closing clears the selection, so neither a game nor a map stays chosen.
    EXPECT_EQ(P().Selection().SelectedGameID, -1);
    EXPECT_EQ(P().Selection().SelectedMapID, -1);
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    // The tree was built again: it lists the run's game.
    bool listed = false;
    // Walks every item of the games tree, not just the top level.
    for (QTreeWidgetItemIterator it(&window->Choosers().TreeView1()); *it; ++it)
        listed = listed || (*it)->text(0) == QStringLiteral("Real Time Stats");
    EXPECT_TRUE(listed);
    // The table counts the run's frags: Ann's two kills lead.
    EXPECT_EQ(ShownColumn(Grid(), 1), (std::vector<std::string>{"Ann", "Bob", "Totals / Av."}));
    // The Kill column is found by its header text rather than by a fixed index.
    int kill = -1;
    for (int col = 0; col < Grid().TableModel().columnCount(); ++col)
        if (Shown(Grid(), 0, col) == "Kill")
            kill = col;
    ASSERT_GT(kill, 1);
    EXPECT_EQ(Shown(Grid(), 1, kill), "2");
    // Closing the window during a run also drops the client's connection; the test waits until the
    // client sees it.
    EXPECT_TRUE(PumpUntil([&] { return client->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(RealTimeWindowTest, ClosingTheWindowEndsASelectionModeAsTheTreeListsTheGamesAgain)
{
    // A first run stores a game to choose from.
    for (const bool scoresByMaps : {false, true}) {
        SCOPED_TRACE(scoresByMaps ? "from Scores by Maps" : "first run");
        if (scoresByMaps) {
            // Switches the main window into the Scores by Maps selection mode.
            ChooseFromMenu("MnLastXMaps0");
            ASSERT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::ScoresByMaps);
        }
        realtime::frmRealTimeStats& stats = OpenTcpWindow();
        stats.mnStartRTS().trigger();
        auto client = Connect(port);
        Send(*client, "\t\tmap\tq2dm3\n" + KillLine("Ann", "Bob", 5) + KillLine("Bob", "Ann", 9));
        ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == "3"; }));
        stats.close();
        Settle();
        // Waits until the client sees the connection closed before the next pass opens the window
        // and listens again.
        EXPECT_TRUE(PumpUntil([&] { return client->state() == QAbstractSocket::UnconnectedState; }));
    }
    // Closing the window returns the main window to tree selection, and the last-maps menu check
    // is dropped with it.
    EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
    EXPECT_FALSE(Action("MnLastXMaps0")->isChecked());
    EXPECT_TRUE(Action("ViewTable1")->isChecked());
    mainwindow::GamesTreeWidget& tree = window->Choosers().TreeView1();
    EXPECT_TRUE(tree.isEnabled());
    ASSERT_NE(tree.currentItem(), nullptr);
    // The tree's current item is its root, whose key is "AG".
    EXPECT_EQ(tree.currentItem()->data(0, mainwindow::GamesTreeWidget::KeyRole).toString(), QStringLiteral("AG"));
    // The table is the Ranking of all games, as a click on the root gives it.
    const std::vector<std::string> names = ShownColumn(Grid(), 1);
    // Ann, Bob and the totals row.
    EXPECT_EQ(names.size(), 3u);
    ClickTreeNode("AG");
    EXPECT_EQ(ShownColumn(Grid(), 1), names);
}

TEST_F(RealTimeWindowTest, APortInUseShowsInTheStatePanelAndInAMessage)
{
    QTcpServer other;
    // Another server holds the port first, so the run's listener cannot bind it.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, port));
    realtime::frmRealTimeStats& stats = OpenTcpWindow();
    stats.mnStartRTS().trigger();
    EXPECT_EQ(PanelText(stats, 1), "IP Error");
    ASSERT_EQ(Seam().Messages.size(), 1u);
    // Only the start of the message is fixed; the part after ": " is the socket's own error text.
    EXPECT_EQ(Seam().Messages[0].rfind("Could not listen on port " + std::to_string(port) + ": ", 0), 0u)
        << Seam().Messages[0];
    // The run can be stopped, and started again once the port is free.
    EXPECT_TRUE(stats.mnStopRTS().isEnabled());
    stats.mnStopRTS().trigger();
    other.close();
    stats.mnStartRTS().trigger();
    EXPECT_TRUE(stats.Session().IsListening());
    // The successful restart adds no message to the single one from before.
    EXPECT_EQ(Seam().Messages.size(), 1u);
}

TEST_F(RealTimeWindowTest, TheNextExportCountsDownInItsPanel)
{
    realtime::frmRTSOptions& options = OpenOptions();
    options.chkRTSIPLogging().setChecked(true);
    options.txtRTSPortNr().setText(QString::number(port));
    options.chkRTSHTMLExport().setChecked(true);
    options.optRTSHTMLExportMode().click();
    // The interval is in minutes: the countdown after 10 seconds below reads 00:59:50.
    options.txtHTMLInterval().setText(QStringLiteral("60"));
    options.cmdOK().click();
    ASSERT_NE(RealTime().Window(), nullptr);
    realtime::frmRealTimeStats& stats = *RealTime().Window();
    EXPECT_EQ(PanelText(stats, 7), "60");

    stats.mnStartRTS().trigger();
    const std::string at = PanelText(stats, 7);
    // Right after the start, the panel shows the clock time of the next export as hh:mm, five
    // characters with a colon at index 2.
    EXPECT_EQ(at.size(), 5u) << at; // hh:mm
    EXPECT_EQ(at[2], ':');
    EXPECT_EQ(stats.Panel(7).toolTip().toStdString(), "Next HTML export at:");
    now += 10;
    stats.Session().ExportTimerTick();
    // After one export tick, the panel counts down: 60 minutes minus the 10 seconds the clock
    // moved.
    EXPECT_EQ(PanelText(stats, 7), "00:59:50");
    EXPECT_EQ(stats.Panel(7).toolTip().toStdString(), "Time until next HTML export");
    stats.mnStopRTS().trigger();
    // Stopping the run sets the export panel back to "OFF".
    EXPECT_EQ(PanelText(stats, 7), "OFF");
}

// A timed export that cannot write the site says so in the status panel, whose tip keeps the
// run's log; no box waits for a person, and the run takes its lines on. One that can writes the
// map pages with their graph images.
TEST_F(RealTimeWindowTest, TheTimedExportTellsAFailureInTheStatusPanelAndWritesTheGraphs)
{
    realtime::frmRTSOptions& options = OpenOptions();
    options.chkRTSIPLogging().setChecked(true);
    options.txtRTSPortNr().setText(QString::number(port));
    options.chkRTSHTMLExport().setChecked(true);
    options.optRTSHTMLExportMode().click();
    // One minute, so moving the clock by 61 seconds below makes an export due.
    options.txtHTMLInterval().setText(QStringLiteral("1"));
    options.cmdOK().click();
    ASSERT_NE(RealTime().Window(), nullptr);
    realtime::frmRealTimeStats& stats = *RealTime().Window();
    store::KVOptions& kv = P().Options();
    const fs::path site = home.path() / "site";
    // A folder that does not exist, so the first export fails.
    kv.HTMLDir = (home.path() / "no-site").string() + "/";
    kv.UseTemplate = 0;
    kv.ExMap = 1;
    kv.ExGraph = 1;
    kv.GraphFormat = "png";
    kv.SortBy = shared::FragKind::Kill; // a graph of the kills
    stats.mnStartRTS().trigger();
    auto client = Connect(port);
    std::string bytes = "\t\tmap\tq2dm1\n";
    // Twelve kills among P1 to P3, where the victim index (n + 1) % 3 always differs from the
    // killer's n % 3. The closing second map line brings the total to 14 lines.
    for (int n = 0; n < 12; ++n)
        bytes += KillLine("P" + std::to_string(n % 3 + 1), "P" + std::to_string((n + 1) % 3 + 1), 10 * n + 10);
    // The second map line closes q2dm1 as a stored map that the export can write.
    Send(*client, bytes + "\t\tmap\tq2dm2\n");
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == "14"; }));

    const std::string told = "HTML export failed: HTML export directory not found!";
    now += 61;
    stats.Session().ExportTimerTick();
    EXPECT_EQ(PanelText(stats, 1), told);
    // The tooltip keeps the run's log, which contains the failure text.
    EXPECT_NE(stats.Panel(1).toolTip().toStdString().find(told), std::string::npos);
    EXPECT_TRUE(Seam().Messages.empty());
    // The run still takes lines after the failed export: the count reaches 15.
    Send(*client, KillLine("P1", "P2", 5));
    ASSERT_TRUE(PumpUntil([&] { return PanelText(stats, 2) == "15"; }));

    // Now the site folder exists, so the next export can write into it.
    fs::create_directories(site);
    kv.HTMLDir = site.string() + "/";
    now += 61;
    stats.Session().ExportTimerTick();
    // After a successful export, the status panel goes back to the waiting text.
    EXPECT_EQ(PanelText(stats, 1), logimport::RealTimeText::WaitingForData);
    EXPECT_TRUE(Seam().Messages.empty());
    // The map's page shows its graph, drawn by this export.
    EXPECT_TRUE(fs::is_regular_file(site / "images" / "GRAPH1M1.PNG"));
    std::ifstream page(site / "g1m1.html");
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    // The page links the image by its path relative to the site folder.
    EXPECT_NE(html.find("images/GRAPH1M1.PNG"), std::string::npos);
    stats.mnStopRTS().trigger();
}

TEST_F(RealTimeWindowTest, ToSystrayNeedsATrayAndMaximiseBringsTheWindowBack)
{
    // A tray that reports itself unavailable.
    window->Openers().Tray().SetIcon(std::make_unique<StandInTray>(false));
    realtime::frmRealTimeStats& stats = OpenTcpWindow();
    EXPECT_FALSE(stats.mnSysTray().isEnabled());

    auto tray = std::make_unique<StandInTray>(true);
    StandInTray& shown = *tray;
    window->Openers().Tray().SetIcon(std::move(tray));
    // Showing the run again is what reads the tray's availability and enables the menu entry; just
    // swapping the icon does not.
    stats.ShowRun();
    ASSERT_TRUE(stats.mnSysTray().isEnabled());
    // Sending the window to the tray hides both the stats window and the main window.
    stats.mnSysTray().trigger();
    EXPECT_FALSE(stats.isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.tip, "Korvalo: Real Time Stats");
    // The tray records the real-time window as its owner.
    EXPECT_EQ(window->Openers().Tray().TrayOwner(), "RTS");

    ASSERT_TRUE(shown.RightClicked);
    shown.RightClicked(QPoint(20, 20));
    EXPECT_TRUE(stats.PopUpRTS().isVisible());
    stats.findChild<QAction*>(QStringLiteral("mnMaximise"))->trigger();
    // The pop-up is hidden by hand, because the action is triggered directly rather than through
    // the shown menu.
    stats.PopUpRTS().hide();
    EXPECT_TRUE(stats.isVisible());
    EXPECT_FALSE(shown.shown);
    // Bringing the window back takes the icon out of the tray.
    EXPECT_FALSE(window->Openers().Tray().InTray());
}

TEST_F(RealTimeWindowTest, TheGameServersAddressSurvivesARestartAndStaysOutOfTheCollection)
{
    const std::string address = "192.0.2.77";
    realtime::frmRTSOptions& options = OpenOptions();
    options.chkRTSIPLogging().setChecked(true);
    options.txtRTSPortNr().setText(QString::number(port));
    // Spaces around the address are trimmed before it is stored, as the check below shows.
    options.txtGameServerAddress().setText(QString::fromStdString(" " + address + " "));
    // Sized to its hint so the screenshot shows the whole dialog.
    options.resize(options.sizeHint());
    EXPECT_FALSE(testsupport::SaveScreenshot(options, "realtime-rts-options").empty());
    options.cmdOK().click();
    ASSERT_NE(RealTime().Window(), nullptr);
    EXPECT_EQ(P().Ini().GameServerAddress, address);
    // On disk at once, not only when the program ends.
    shared::ProgramIni onDisk;
    // Loading the ini from its folder right after the OK shows that the address was written at
    // once.
    shared::KorvaloIniLoad(folder, onDisk);
    EXPECT_EQ(onDisk.GameServerAddress, address);

    const fs::path file = home.path() / "cup.kvd";
    ASSERT_TRUE(P().SaveAs(file.string()).has_value());
    // The saved collection file contains no copy of the address.
    EXPECT_EQ(testsupport::ReadFileBytes(file).find(address), std::string::npos);

    // Destroying the window and starting again reads the settings afresh, as a restart of the
    // program would.
    window.reset();
    Start();
    EXPECT_EQ(P().Ini().GameServerAddress, address);
    realtime::frmRTSOptions& again = OpenOptions();
    // A new options dialog is filled from the reloaded ini.
    EXPECT_EQ(again.txtGameServerAddress().text().toStdString(), address);
}

} // namespace
} // namespace mainwindowtest
