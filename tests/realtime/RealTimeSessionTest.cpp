// The TCP feed on the loopback address with test clients, and the timed export, through the
// session a real-time window binds to. Every wait is bounded and waits for a condition.
#include "realtime/RealTimeSession.h"
#include "shared/ProgramFolder.h"
#include "support/SeededFolder.h"
#include "support/NamedMaps.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"
#include "support/EventPump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::NamedFrag;
using testsupport::NamedMap;

// Upper bound in milliseconds for each blocking socket wait below; it is the same bound the event
// pumping uses.
constexpr int WaitMs = testsupport::PumpWaitMs;
using testsupport::PumpUntil;

// A port nothing listens on at the moment.
quint16 FreePort()
{
    // Listening on port 0 lets the system pick an unused port. The probe closes when it goes out
    // of scope, so the port is only known to be free at the moment of return.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A map line: two leading tabs, then "map" and the map name, tab-separated like the frag lines.
std::string MapLine(const std::string& name) { return "\t\tmap\t" + name; }
std::string FragLine(const std::string& killer, const std::string& target, int time)
{
    // The fields are killer, target, kind, weapon, a count of 1 and the time. They match Kill
    // below field by field, so the maps stored from these lines can be compared with the expected
    // ones.
    return killer + "\t" + target + "\tKill\tRailgun\t1\t" + std::to_string(time);
}
NamedFrag Kill(const std::string& killer, const std::string& target, int time)
{
    // The expected counterpart of FragLine with the same killer, target and time.
    return {killer, target, shared::FragKind::Kill, "Railgun", 1, time};
}

// A fresh program folder with a new collection and a session on it, set for the TCP feed.
struct SessionFixture
{
    // Members are built in declaration order and destroyed in reverse. The temporary home
    // therefore exists before the program and session and outlives both, and the session is
    // destroyed before the program it refers to.
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    std::unique_ptr<program::Program> program;
    std::unique_ptr<realtime::RealTimeSession> session;
    // The session's clock. Tests move it forward to make the read and export timers due without
    // real waiting.
    std::int64_t now = 1'700'000'000;
    quint16 port = 0;

    SessionFixture()
    {
        // New() creates the collection the run imports into; the fixture expects it to succeed.
        program = std::make_unique<program::Program>(testsupport::SeededProgramFolder(), ui);
        EXPECT_TRUE(program->New().has_value());
        port = FreePort();
        store::KVOptions& options = program->Options();
        // Sets the TCP feed on and the file feed off, with the port just found free; the port is
        // stored as text.
        options.MinKillsPerMap = 0;
        options.RTSRecIP = 1;
        options.RTSRecFile = 0;
        options.RTSPortNr = std::to_string(port);
        // The lambda reads the member on every call, so later changes to now are seen by the
        // session; it captures this, which outlives the session.
        session = std::make_unique<realtime::RealTimeSession>(*program, [this] { return now; });
    }

    std::vector<NamedMap> RunMaps() const
    {
        // The maps stored so far under the game the import state names as the current import.
        return testsupport::MapsOfGame(program->Collection(), program->ImportState().ImportGameID);
    }

    bool LinesApplied(shared::Index lines)
    {
        // Pumps events until the run has applied at least the given number of log lines. It
        // returns false if the bounded wait ends first.
        return PumpUntil([&] { return session->Run().LogLineCount() >= lines; });
    }
};

// A test client; bound to a source address when one is given.
std::unique_ptr<QTcpSocket> Connect(quint16 port, const QString& from = {})
{
    // LowDelayOption turns off write coalescing, so the one-byte writes of the byte-by-byte test
    // go out as separate segments.
    auto client = std::make_unique<QTcpSocket>();
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!from.isEmpty()) {
        // Binding before connecting fixes the source address the server sees; the address tests
        // use this to send from a second loopback address.
        EXPECT_TRUE(client->bind(QHostAddress(from))) << client->errorString().toStdString();
    }
    client->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(client->waitForConnected(WaitMs)) << client->errorString().toStdString();
    return client;
}

void Send(QTcpSocket& client, const std::string& bytes)
{
    // Blocks until the bytes have left the socket, so the session can read them once events are
    // pumped.
    client.write(bytes.data(), static_cast<qint64>(bytes.size()));
    EXPECT_TRUE(client.waitForBytesWritten(WaitMs));
}

bool ClosedByServer(QTcpSocket& client)
{
    // True once the server side has closed the connection within the bounded wait.
    return PumpUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; });
}

// Two maps: the first has two frags, and the second is left open with one frag and no line ending
// it.
const std::vector<std::string> GameLines = {MapLine("q2dm1"), FragLine("Ann", "Bob", 10), FragLine("Bob", "Ann", 12),
                                            MapLine("q2dm2"), FragLine("Cid", "Ann", 3)};
const std::vector<NamedMap> GameMaps = {{"q2dm1", {Kill("Ann", "Bob", 10), Kill("Bob", "Ann", 12)}},
                                        {"q2dm2", {Kill("Cid", "Ann", 3)}}};

TEST(RealTimeSession, TheSameLinesGiveTheSameMapsHoweverTheyArrive)
{
    // Each way sends the same lines: all at once, one byte per write, or with CR LF line ends.
    enum class Way { Whole, ByteByByte, CrLf };
    for (Way way : {Way::Whole, Way::ByteByByte, Way::CrLf}) {
        // Labels any failure with the way's number: 0 whole, 1 byte by byte, 2 CR LF.
        SCOPED_TRACE(static_cast<int>(way));
        // A fresh fixture each round, so no collection, port or session state carries over between
        // ways.
        SessionFixture f;
        ASSERT_TRUE(f.session->Start());
        ASSERT_TRUE(f.session->IsListening());
        std::string bytes;
        for (const std::string& line : GameLines)
            bytes += line + (way == Way::CrLf ? "\r\n" : "\n");
        auto client = Connect(f.port);
        // Waiting until the session has taken the client as its peer means every byte below goes
        // to that peer.
        ASSERT_TRUE(PumpUntil([&] { return f.session->HasPeer(); }));
        if (way == Way::ByteByByte) {
            for (char c : bytes) {
                Send(*client, std::string(1, c));
                // Pumping after each byte lets the session read it on its own, so every line
                // arrives split over many reads.
                QCoreApplication::processEvents();
            }
        } else {
            Send(*client, bytes);
        }
        // All five lines must be applied before Stop, or the comparison would race the feed.
        ASSERT_TRUE(f.LinesApplied(static_cast<shared::Index>(GameLines.size())));
        f.session->Stop();
        EXPECT_FALSE(f.session->IsListening());
        // The expected maps include the open q2dm2. Stopping therefore stores the map that no end
        // line closed.
        EXPECT_EQ(f.RunMaps(), GameMaps);
        EXPECT_EQ(f.session->Run().LogLineCount(), 0 + static_cast<shared::Index>(GameLines.size()));
        // No way of sending leads to a message for the user.
        EXPECT_TRUE(f.ui.messages.empty());
    }
}

// Frags that arrive after a refresh together with the line that ends their map are in the table
// at the next refresh, with the map the end line stored.
TEST(RealTimeSession, TheLiveTableCountsAMapThatEndedSinceTheLastRefreshWhole)
{
    // The first map is ended once by a GameEnd line and once by the line that starts the next map.
    for (const std::string& end : {std::string("\t\tGameEnd"), MapLine("q2dm2")}) {
        SCOPED_TRACE(end);
        SessionFixture f;
        // The frag table is filled only in table display mode.
        f.session->LiveTable().DisplayMode = views::LiveDisplayMode::Table;
        ASSERT_TRUE(f.session->Start());
        auto client = Connect(f.port);
        std::string bytes = MapLine("q2dm1") + "\n";
        for (int t = 1; t <= 3; ++t)
            bytes += FragLine("Ann", "Bob", t) + "\n";
        Send(*client, bytes);
        // Four lines: the map line and three frags.
        ASSERT_TRUE(f.LinesApplied(4));
        const auto refresh = [&] {
            // Putting the clock just past the run's next read time makes the tick do its refresh.
            f.now = f.session->Run().NextReadTime() + 1;
            f.session->ReadTimerTick();
        };
        refresh();
        const views::GridModel& table = f.session->LiveTable().FragTable;
        // Four rows: a header row, Ann, Bob and the totals. After three kills Ann's row shows 3 in
        // column 2.
        ASSERT_EQ(table.Rows(), 4);
        EXPECT_EQ(table.TextMatrix(1, 2), "3");

        bytes.clear();
        for (int t = 4; t <= 8; ++t)
            bytes += FragLine("Ann", "Bob", t) + "\n";
        // Five more frags and the end line go in one write, so the map ends before any refresh
        // sees those frags: 4 + 5 + 1 = 10 lines.
        Send(*client, bytes + end + "\n");
        ASSERT_TRUE(f.LinesApplied(10));
        refresh();
        // Only q2dm1 is stored. In the q2dm2 case the new map is still open and not yet stored.
        ASSERT_EQ(f.RunMaps().size(), 1u);
        EXPECT_EQ(f.RunMaps()[0].Frags.size(), 8u);
        ASSERT_EQ(table.Rows(), 4);
        EXPECT_EQ(table.TextMatrix(1, 1), "Ann");
        // 8 is the 3 kills counted before plus the 5 that came with the end line.
        EXPECT_EQ(table.TextMatrix(1, 2), "8");
        EXPECT_EQ(table.TextMatrix(2, 1), "Bob");
        EXPECT_EQ(table.TextMatrix(2, 3), "8");
        EXPECT_EQ(table.TextMatrix(3, 2), "8"); // the totals
        f.session->Stop();
    }
}

// While one client is the peer, any other is closed. After the peer leaves, the next client is
// served.
TEST(RealTimeSession, OnePeerAtATime)
{
    SessionFixture f;
    ASSERT_TRUE(f.session->Start());
    auto first = Connect(f.port);
    ASSERT_TRUE(PumpUntil([&] { return f.session->HasPeer(); }));

    // A second client is closed at once; nothing it sent is stored.
    auto second = Connect(f.port);
    // These lines would add a map "intruder" and a player Eve; neither appears in the results
    // checked below.
    Send(*second, MapLine("intruder") + "\n" + FragLine("Eve", "Ann", 1) + "\n");
    EXPECT_TRUE(ClosedByServer(*second));

    Send(*first, MapLine("q2dm1") + "\n" + FragLine("Ann", "Bob", 10) + "\n");
    // Only the first client's two lines are counted.
    ASSERT_TRUE(f.LinesApplied(2));
    first->disconnectFromHost();
    ASSERT_TRUE(PumpUntil([&] { return !f.session->HasPeer(); }));

    // After the first peer closed, the next one is served.
    auto third = Connect(f.port);
    Send(*third, FragLine("Bob", "Ann", 11) + "\n");
    // The line count goes on from the first peer. The third client's frag lands in the still-open
    // q2dm1, since it sent no map line.
    ASSERT_TRUE(f.LinesApplied(3));
    f.session->Stop();
    EXPECT_EQ(f.RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 10), Kill("Bob", "Ann", 11)}}}));
    EXPECT_EQ(testsupport::PlayerNamesOf(f.program->Collection()), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST(RealTimeSession, ClosingTheSessionDuringARunStoresItsOpenMap)
{
    SessionFixture f;
    ASSERT_TRUE(f.session->Start());
    auto client = Connect(f.port);
    Send(*client, MapLine("q2dm1") + "\n" + FragLine("Ann", "Bob", 10) + "\n");
    ASSERT_TRUE(f.LinesApplied(2));
    // Destroying the session while it runs ends the run, stores the open map and closes the peer's
    // connection.
    f.session.reset();
    EXPECT_FALSE(f.program->ImportState().RealTimeRunning);
    EXPECT_EQ(f.RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 10)}}}));
    EXPECT_TRUE(ClosedByServer(*client));
}

TEST(RealTimeSession, OnlyTheGameServersAddressIsServedWhenOneIsSet)
{
    SessionFixture f;
    // With a game server address set, only connections from that address become the peer.
    f.program->Ini().GameServerAddress = "127.0.0.2";
    ASSERT_TRUE(f.session->Start());
    // The port listens on a non-loopback address, while the panel checked next must name a
    // concrete address.
    EXPECT_FALSE(f.session->ListenAddress().isLoopback());
    // The panel names an address a server can send to, not the wildcard the port listens on.
    const std::string& source = f.session->Run().Panels().Source;
    // The source text starts with "Listening (" and names neither the IPv4 nor the IPv6 wildcard.
    EXPECT_EQ(source.rfind("Listening (", 0), 0u) << source;
    EXPECT_EQ(source.find("0.0.0.0"), std::string::npos) << source;
    EXPECT_EQ(source.find("(::"), std::string::npos) << source;

    auto stranger = Connect(f.port); // from 127.0.0.1
    Send(*stranger, MapLine("intruder") + "\n" + FragLine("Eve", "Ann", 1) + "\n");
    EXPECT_TRUE(ClosedByServer(*stranger));
    EXPECT_FALSE(f.session->HasPeer());

    // Bound to the configured server address, so this client is accepted as the peer.
    auto server = Connect(f.port, "127.0.0.2");
    ASSERT_TRUE(PumpUntil([&] { return f.session->HasPeer(); }));
    Send(*server, MapLine("q2dm1") + "\n" + FragLine("Ann", "Bob", 10) + "\n");
    ASSERT_TRUE(f.LinesApplied(2));
    f.session->Stop();
    EXPECT_EQ(f.RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 10)}}}));
    EXPECT_EQ(testsupport::PlayerNamesOf(f.program->Collection()), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST(RealTimeSession, WithoutAnAddressOnlyTheLoopbackAddressListens)
{
    SessionFixture f;
    ASSERT_TRUE(f.session->Start());
    EXPECT_EQ(f.session->ListenAddress(), QHostAddress(QHostAddress::LocalHost));
    // Every non-loopback IPv4 address of this host must fail to connect within the bound.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket client;
        client.connectToHost(address, f.port);
        EXPECT_FALSE(client.waitForConnected(WaitMs)) << address.toString().toStdString();
    }
    f.session->Stop();
}

TEST(RealTimeSession, APortInUseIsReportedOnceAndTheRunStaysStoppable)
{
    SessionFixture f;
    QTcpServer squatter;
    // Another server holds the port first, so the session's listen fails.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, f.port));
    // Start still succeeds. The failure shows as not listening, the IP error state and exactly one
    // message that starts with the port number.
    ASSERT_TRUE(f.session->Start());
    EXPECT_FALSE(f.session->IsListening());
    EXPECT_EQ(f.session->Run().Panels().State, logimport::RealTimeText::IpError);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].rfind("Could not listen on port " + std::to_string(f.port) + ": ", 0), 0u)
        << f.ui.messages[0];

    // Neither the timers nor the event loop try again.
    for (int tick = 0; tick < 3; ++tick) {
        // A minute per round makes both timers due each time; a retry would add a second message.
        f.now += 60;
        f.session->ReadTimerTick();
        f.session->ExportTimerTick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(f.ui.messages.size(), 1u);
    // After the failed listen the run can still be stopped, and stopping leaves it not running.
    EXPECT_TRUE(f.session->Run().StopEnabled());
    f.session->Stop();
    EXPECT_FALSE(f.session->Run().Running());
}

TEST(RealTimeSession, TheTimedExportWritesTheSiteAndLinesSentMeanwhileFollowIt)
{
    SessionFixture f;
    const fs::path site = f.home.path() / "site";
    fs::create_directories(site);
    store::KVOptions& options = f.program->Options();
    // The trailing separator is part of the directory option as given.
    options.HTMLDir = site.string() + "/";
    options.UseTemplate = 0;
    options.RTSHTMLExport = 1;
    // An interval of 0 makes the export due at every export tick.
    options.RTSHTMLExportInterval = 0;
    f.session->LiveTable().DisplayMode = views::LiveDisplayMode::Table;
    ASSERT_TRUE(f.session->Start());
    EXPECT_TRUE(f.session->ExportTimer().isActive());
    // The game is taken now because the hook below changes the selection during the export.
    const shared::Id game = f.program->ImportState().ImportGameID;

    auto client = Connect(f.port);
    Send(*client, MapLine("q2dm1") + "\n" + FragLine("Ann", "Bob", 10) + "\n");
    ASSERT_TRUE(f.LinesApplied(2));

    const std::string mapLine = MapLine("q2dm2") + "\n";
    bool hookRan = false;
    // The hook acts only on its first call that disables windows. It sends a map line and checks
    // that the line waits unread in the session and that q2dm1 is not stored yet.
    f.program->Hooks().Export.EnableWindows = [&](bool enabled) {
        if (enabled || hookRan)
            return;
        hookRan = true;
        // The map line reaches the session during the export and waits there.
        Send(*client, mapLine);
        EXPECT_TRUE(PumpUntil([&] { return f.session->PendingPeerBytes() >= static_cast<qint64>(mapLine.size()); }));
        EXPECT_TRUE(f.RunMaps().empty());
        // Changing the selection checks that the waiting line is later stored under the run's game
        // and not under the selection.
        f.program->Selection().SelectedGameID = -1; // whatever the export does with the selection
    };
    f.now += 10;
    f.session->ExportTimerTick();
    EXPECT_TRUE(hookRan);
    EXPECT_TRUE(fs::exists(site / "main.html"));
    EXPECT_TRUE(f.ui.questions.empty());
    // The line that waited is applied after the export: it ended the first map, stored under the
    // run's game.
    EXPECT_EQ(f.session->Run().LogLineCount(), 3);
    EXPECT_EQ(testsupport::MapsOfGame(f.program->Collection(), game),
              (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 10)}}}));
    EXPECT_TRUE(f.session->ExportTimer().isActive());

    // An interval of 0 exports at the next tick again.
    fs::remove(site / "main.html");
    f.now += 10;
    f.session->ExportTimerTick();
    EXPECT_TRUE(fs::exists(site / "main.html"));

    // The refresh of the TCP feed's read timer counts the live table.
    Send(*client, FragLine("Ann", "Bob", 20) + "\n");
    ASSERT_TRUE(f.LinesApplied(4));
    f.now = f.session->Run().NextReadTime() + 1;
    f.session->ReadTimerTick();
    const views::GridModel& table = f.session->LiveTable().FragTable;
    ASSERT_EQ(table.Rows(), 4);
    EXPECT_EQ(table.TextMatrix(1, 1), "Ann");
    EXPECT_EQ(table.TextMatrix(1, 2), "2");
    f.session->Stop();
}

// The real export into a folder that is not there: no box, the failure in the status panel and
// the run's log, and the peer's lines go on into the run.
TEST(RealTimeSession, ATimedExportThatFailsHoldsNothingUp)
{
    SessionFixture f;
    store::KVOptions& options = f.program->Options();
    // The folder is never created, so every export fails.
    options.HTMLDir = (f.home.path() / "no-such-site").string() + "/";
    options.UseTemplate = 0;
    options.RTSHTMLExport = 1;
    options.RTSHTMLExportInterval = 0;
    ASSERT_TRUE(f.session->Start());
    auto client = Connect(f.port);
    Send(*client, MapLine("q2dm1") + "\n" + FragLine("Ann", "Bob", 10) + "\n");
    ASSERT_TRUE(f.LinesApplied(2));

    const std::string told = std::string(logimport::RealTimeText::ExportFailed) + ": HTML export directory not found!";
    for (int tick = 1; tick <= 2; ++tick) {
        f.now += 10;
        f.session->ExportTimerTick();
        // Each failed tick sets the state to the failure text, adds one entry to the run's log and
        // keeps the export timer running.
        EXPECT_EQ(f.session->Run().Panels().State, told);
        ASSERT_EQ(f.session->Run().RunLog().size(), static_cast<std::size_t>(tick));
        EXPECT_TRUE(f.session->ExportTimer().isActive());
    }
    // The failure raises no message box or question and does not create the folder.
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_FALSE(fs::exists(f.home.path() / "no-such-site"));

    // The feed still works after the failures: the frag joins the open q2dm1.
    Send(*client, FragLine("Bob", "Ann", 11) + "\n");
    ASSERT_TRUE(f.LinesApplied(3));
    f.session->Stop();
    EXPECT_EQ(f.RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 10), Kill("Bob", "Ann", 11)}}}));
}

} // namespace
