// A real-time run over a growing log file and over received bytes, into a collection database,
// with its timers on a clock of the test's own.
#include "logimport/DataBaseImportStore.h"
#include "logimport/RealTimeRun.h"
#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/NamedMaps.h"
#include "support/RecordingUserInterface.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using logimporttest::StdLogHeader;

namespace fs = std::filesystem;
using logimport::RealTimeText::NoLogVersion;
using testsupport::NamedFrag;
using testsupport::NamedMap;

// Tests of RealTimeRun against a store loaded into the fixture's collection c. The run reads a
// standard log from a file on each read-timer pass, or takes bytes handed to it as from a TCP
// peer. It keeps the open map's frags apart until Stop writes them, and it runs a timed HTML
// export. The clock is a lambda returning now, so each test moves time by setting now and calling
// ReadTimerTick or ExportTimerTick itself. MapLine, FragLine and Kill build log lines and the
// frags they should store, field for field.
std::string MapLine(const std::string& name) { return "\t\tmap\t" + name; }
// The fields are separated by tabs: killer, target, Kill, Railgun, 1 and the time.
std::string FragLine(const std::string& killer, const std::string& target, int time)
{
    return killer + "\t" + target + "\tKill\tRailgun\t1\t" + std::to_string(time);
}
// Kill matches FragLine field for field, so a test can compare the stored maps with the lines it
// wrote.
NamedFrag Kill(const std::string& killer, const std::string& target, int time)
{
    return {killer, target, shared::FragKind::Kill, "Railgun", 1, time};
}

// StoreTest supplies c, the collection the run writes to, and home, a folder that holds the log.
class RealTimeRunTest : public storetest::StoreTest
{
protected:
    // It collects messages and questions instead of showing them, and tests check it stays empty
    // wherever no box may appear.
    testsupport::RecordingUserInterface ui;
    logimport::ImportState state;
    logimport::DataBaseImportStore writers;
    // This is the run's clock in seconds, read through the lambda given in SetUp.
    std::int64_t now = 1'700'000'000;
    std::unique_ptr<logimport::RealTimeRun> run;
    fs::path log;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
        log = home.path() / "server.log";
        c.KVOptions.MinKillsPerMap = 0;
        // The file feed with a 20-second interval is the default, and UseTcp switches the feed for
        // a test.
        c.KVOptions.RTSRecFile = 1;
        c.KVOptions.RTSLogFileName = log.string();
        c.KVOptions.RTSLogInterval = 20;
        // Time comes only from this lambda, so setting now moves the run's clock.
        run = std::make_unique<logimport::RealTimeRun>(c, state, writers, ui, [this] { return now; });
    }

    void UseTcp()
    {
        c.KVOptions.RTSRecFile = 0;
        c.KVOptions.RTSRecIP = 1;
    }

    // Each call opens and closes the file, so the bytes are there for the run's next read.
    void Append(const std::string& bytes) { std::ofstream(log, std::ios::binary | std::ios::app) << bytes; }
    void Rewrite(const fs::path& file, const std::string& bytes)
    {
        // trunc empties the file first, which can leave a log shorter than what the run has
        // already read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    // The first tick of the read timer after the next read is due.
    void Pass()
    {
        // This sets now one second past NextReadTime, since a tick in the due second itself does
        // not read.
        now = run->NextReadTime() + 1;
        run->ReadTimerTick();
    }

    // These are the maps stored under the run's game, read back from c.
    std::vector<NamedMap> RunMaps() const { return testsupport::MapsOfGame(c, state.ImportGameID); }
};

TEST_F(RealTimeRunTest, AFragLineWrittenInTwoHalvesIsStoredOnceWhole)
{
    // The last line has no end yet, so Start reads only the header and the map line.
    Append(StdLogHeader + MapLine("q2dm1") + "\r\n" + "Ann\tBo");
    ASSERT_TRUE(run->Start());
    EXPECT_TRUE(run->Running());
    EXPECT_EQ(run->LogLineCount(), 2);
    EXPECT_EQ(state.TempFragCount, 0);

    // These bytes complete "Ann\tBo" to a Bob kill at time 10.
    Append("b\tKill\tRailgun\t1\t10\r\n");
    Pass();
    EXPECT_EQ(run->LogLineCount(), 3);
    EXPECT_TRUE(RunMaps().empty()); // the map is still open

    run->Stop();
    EXPECT_FALSE(run->Running());
    EXPECT_FALSE(state.RealTimeRunning);
    // Stop writes the open map, and the two halves arrived as one frag.
    EXPECT_EQ(RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 10)}}}));
    EXPECT_EQ(testsupport::PlayerNamesOf(c), (std::vector<std::string>{"Ann", "Bob"}));
    // Start added a game with this name as the last one.
    EXPECT_EQ(c.GameNames[static_cast<std::size_t>(c.GameCount - 1)], "Real Time Stats");
    EXPECT_TRUE(ui.messages.empty());
}

// Servers write their standard logs with CR LF or with LF alone; the feed reads either, also a
// line whose end arrives in a later pass.
TEST_F(RealTimeRunTest, ALogWithEitherKindOfLineEndIsFollowed)
{
    // The run is started again for each kind of line end, on a rewritten log.
    for (const std::string end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
        // The header, map and frag lines each end with the line end; the unfinished "Bob\tAn" is
        // completed by the next append.
        Rewrite(log, "\t\tStdLog\t1.22" + end + MapLine("q2dm1") + end + FragLine("Ann", "Bob", 1) + end + "Bob\tAn");
        ui.messages.clear();
        ASSERT_TRUE(run->Start());
        EXPECT_EQ(run->LogLineCount(), 3);
        Append("n\tKill\tRailgun\t1\t2" + end + FragLine("Ann", "Bob", 3) + end);
        Pass();
        // The two new lines are the completed Bob kill at 2 and the Ann kill at 3.
        EXPECT_EQ(run->LogLineCount(), 5);
        run->Stop();
        EXPECT_EQ(RunMaps(), (std::vector<NamedMap>{
                                 {"q2dm1", {Kill("Ann", "Bob", 1), Kill("Bob", "Ann", 2), Kill("Ann", "Bob", 3)}}}));
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(RealTimeRunTest, OnlyAHeaderAboveVersionOneOneStartsTheRun)
{
    struct Case
    {
        std::string header;
        bool starts;
    };
    // The header check is case sensitive, and version 1.1 itself is refused while 1.22 and 2 pass.
    const std::vector<Case> cases = {
        {"\t\tStdLog\t1.1", false},
        {"\t\tstdlog\t1.22", false},
        {"\t\tStdLog\t1.22", true},
        {"\t\tStdLog\t2", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.header);
        ui.messages.clear();
        const shared::Index games = c.GameCount;
        // Lines before the header are read again in the first pass.
        Rewrite(log, MapLine("early") + "\r\n" + k.header + "\r\n" + FragLine("Ann", "Bob", 3) + "\r\n");
        EXPECT_EQ(run->Start(), k.starts);
        EXPECT_EQ(run->Running(), k.starts);
        if (!k.starts) {
            EXPECT_EQ(ui.messages, std::vector<std::string>{NoLogVersion});
            // A refused header adds no game.
            EXPECT_EQ(c.GameCount, games);
            continue;
        }
        EXPECT_EQ(c.GameCount, games + 1);
        run->Stop();
        // The frag lands in the "early" map because the map line above the header was applied in
        // the first pass.
        EXPECT_EQ(RunMaps(), (std::vector<NamedMap>{{"early", {Kill("Ann", "Bob", 3)}}}));
    }
}

TEST_F(RealTimeRunTest, AStartWithoutWhatItNeedsIsRefusedWithItsMessage)
{
    fs::create_directory(home.path() / "folder");
    Rewrite(log, StdLogHeader);
    struct Case
    {
        std::string what;
        std::function<void(store::KVOptions&)> set;
        std::string message;
    };
    // Each case breaks one option of a good set and must bring exactly its own message.
    const std::vector<Case> cases = {
        {"no feed", [](store::KVOptions& o) { o.RTSRecFile = 0; }, logimport::RealTimeText::NoLoggingMode},
        {"interval 0", [](store::KVOptions& o) { o.RTSLogInterval = 0; }, logimport::RealTimeText::NoTimerInterval},
        {"no game name", [](store::KVOptions& o) { o.RTSGameName.clear(); }, logimport::RealTimeText::NoGameName},
        {"tcp, no game name",
         [](store::KVOptions& o) {
             o.RTSRecFile = 0;
             o.RTSRecIP = 1;
             // The TCP feed needs no log file but still needs a game name.
             o.RTSGameName.clear();
         },
         logimport::RealTimeText::NoGameName},
        {"no file", [](store::KVOptions& o) { o.RTSLogFileName = "None"; }, logimport::RealTimeText::CannotOpenLog},
        {"a pattern", [&](store::KVOptions& o) { o.RTSLogFileName = (home.path() / "*.log").string(); },
         logimport::RealTimeText::CannotOpenLog},
        {"a folder", [&](store::KVOptions& o) { o.RTSLogFileName = (home.path() / "folder").string(); },
         logimport::RealTimeText::CannotOpenLog},
    };
    // These options are kept so that each case starts from a set that passes.
    const store::KVOptions good = c.KVOptions;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.KVOptions = good;
        k.set(c.KVOptions);
        ui.messages.clear();
        EXPECT_FALSE(run->Start());
        EXPECT_FALSE(run->Running());
        EXPECT_EQ(ui.messages, std::vector<std::string>{k.message});
        // No refused start adds a game.
        EXPECT_EQ(c.GameCount, 0);
        EXPECT_FALSE(run->ReadTimer().Enabled);
    }
}

TEST_F(RealTimeRunTest, ALogCutShorterOrReplacedIsReadAgainFromItsStart)
{
    const std::string oldLog = StdLogHeader + MapLine("old") + "\r\n" + FragLine("Ann", "Bob", 1) + "\r\n" +
                               FragLine("Ann", "Bob", 2) + "\r\n" + FragLine("Ann", "Bob", 3) + "\r\n";
    const std::string newLog = StdLogHeader + MapLine("new") + "\r\n" + FragLine("Bob", "Ann", 7) + "\r\n";
    const std::string longerNewLog = newLog + FragLine("Bob", "Ann", 8) + "\r\n" + FragLine("Bob", "Ann", 9) + "\r\n" +
                                     FragLine("Bob", "Ann", 10) + "\r\n";
    // newLog is shorter, so the cut case is a file that shrank. longerNewLog is longer than what
    // was read, so the replaced case cannot be told from its size alone, yet the run must still
    // read it from its start.
    ASSERT_LT(newLog.size(), oldLog.size());
    ASSERT_GT(longerNewLog.size(), oldLog.size());

    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "cut shorter");
        Rewrite(log, oldLog);
        ASSERT_TRUE(run->Start());
        // Start has already read the whole old log, so this pass finds nothing new.
        Pass();
        std::vector<NamedFrag> newFrags = {Kill("Bob", "Ann", 7)};
        if (replaced) {
            // A new log moved into place under the old name, longer than the old one.
            Rewrite(home.path() / "next.log", longerNewLog);
            // The rename puts a different file under the same path.
            fs::rename(home.path() / "next.log", log);
            for (int t : {8, 9, 10})
                newFrags.push_back(Kill("Bob", "Ann", t));
        } else {
            Rewrite(log, newLog);
        }
        Pass();
        run->Stop();
        // The old frags appear once, and the new log's frags follow in their own map.
        EXPECT_EQ(RunMaps(),
                  (std::vector<NamedMap>{{"old", {Kill("Ann", "Bob", 1), Kill("Ann", "Bob", 2), Kill("Ann", "Bob", 3)}},
                                         {"new", newFrags}}));
    }
}

TEST_F(RealTimeRunTest, ALineOverTheCapIsDroppedAndCountedAndTheLinesAroundItAreStored)
{
    // 100000 characters is over the line cap; the run must drop the line although it arrives in
    // two reads of 70000 and 30000 characters.
    const std::string longLine(100'000, 'x');
    Append(StdLogHeader + MapLine("q2dm1") + "\r\n" + FragLine("Ann", "Bob", 1) + "\r\n" + longLine.substr(0, 70'000));
    ASSERT_TRUE(run->Start());
    Append(longLine.substr(70'000) + "\r\n" + FragLine("Bob", "Ann", 2) + "\r\n");
    Pass();
    EXPECT_EQ(run->OverlongLineCount(), 1);
    // The four lines are the header, the map and the two frags; the dropped line is counted apart.
    EXPECT_EQ(run->LogLineCount(), 4);
    run->Stop();
    EXPECT_EQ(RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 1), Kill("Bob", "Ann", 2)}}}));
    EXPECT_TRUE(ui.messages.empty());
}

// However many lines a peer sends for one map, the open map holds no more rows than a map of an
// import; the rest of that map is dropped, counted and told, and the next map is read again.
TEST_F(RealTimeRunTest, TheOpenMapHoldsAtMostTheRowsOfOneMapAndTellsWhatItDrops)
{
    UseTcp();
    ASSERT_TRUE(run->Start());
    run->PeerConnected("127.0.0.1:40000");
    const shared::Index extra = 5;
    std::string bytes = MapLine("flood") + "\n";
    // This is capacity plus 5 frag lines for one map, all handed over in one batch.
    for (shared::Index i = 0; i < logimport::OpenMapRowCapacity + extra; ++i)
        bytes += FragLine("Ann", "Bob", 1) + "\n";
    run->ApplyReceivedBytes(bytes);
    // Only OpenMapRowCapacity frags are kept in the open map.
    EXPECT_EQ(state.TempFragCount, logimport::OpenMapRowCapacity);
    EXPECT_EQ(run->OpenMapLinesDropped(), extra);
    run->ApplyReceivedBytes("\t\tGameEnd\n" + MapLine("q2dm2") + "\n" + FragLine("Bob", "Ann", 7) + "\n");
    // After GameEnd and a new map, nothing more is dropped.
    EXPECT_EQ(run->OpenMapLinesDropped(), extra);
    // Dropped lines are counted too: the flood map line, all its frags, GameEnd, the q2dm2 map
    // line and its frag.
    const shared::Index lines = logimport::OpenMapRowCapacity + extra + 4;
    EXPECT_EQ(run->LogLineCount(), lines);
    EXPECT_EQ(run->Panels().LineCount, std::to_string(lines) + " (5 dropped)");
    // The drop is told once, in the run's own log and not as a message box.
    ASSERT_EQ(run->RunLog().size(), 1u);
    EXPECT_NE(run->RunLog()[0].find("The map flood holds 30001 rows"), std::string::npos) << run->RunLog()[0];
    EXPECT_TRUE(ui.messages.empty());

    run->Stop();
    const std::vector<NamedMap> maps = RunMaps();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].Name, "flood");
    EXPECT_EQ(maps[0].Frags.size(), static_cast<std::size_t>(logimport::OpenMapRowCapacity));
    EXPECT_EQ(maps[1], (NamedMap{"q2dm2", {Kill("Bob", "Ann", 7)}}));
}

TEST_F(RealTimeRunTest, ReceivedBytesAreAppliedAsWholeLinesOnly)
{
    UseTcp();
    ASSERT_TRUE(run->Start());
    EXPECT_EQ(run->Feed(), logimport::RealTimeFeed::Tcp);
    run->PeerConnected("127.0.0.1:40000");
    const std::string longLine(100'000, 'x');
    // The first packet holds an empty line between CR LF and LF and then half a frag. The
    // 100000-character line spans three packets. The CR after frag 12 meets its LF in the last
    // packet, which then leaves only "Ann\t" of frag 13.
    const std::vector<std::string> packets = {
        MapLine("q2dm1") + "\r\n\n" + "Ann\tBob\tKi", "ll\tRailgun\t1\t10\n" + longLine.substr(0, 40'000),
        longLine.substr(40'000, 40'000), longLine.substr(80'000) + "\n" + FragLine("Bob", "Ann", 12) + "\r",
        "\n" + FragLine("Ann", "Bob", 13).substr(0, 4)};
    for (const std::string& packet : packets)
        run->ApplyReceivedBytes(packet);
    EXPECT_EQ(run->LogLineCount(), 3); // the empty line and the long one are not counted
    EXPECT_EQ(run->OverlongLineCount(), 1);

    // The unfinished line of a closed peer is not joined to the next peer's first line.
    run->PeerClosed("127.0.0.1");
    run->PeerConnected("127.0.0.1:40001");
    // Frag 14 arrives whole from the new peer and is stored alone.
    run->ApplyReceivedBytes(FragLine("Bob", "Ann", 14) + "\n");
    run->Stop();
    EXPECT_EQ(RunMaps(), (std::vector<NamedMap>{
                             {"q2dm1", {Kill("Ann", "Bob", 10), Kill("Bob", "Ann", 12), Kill("Bob", "Ann", 14)}}}));
    EXPECT_EQ(testsupport::PlayerNamesOf(c), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(RealTimeRunTest, ASocketErrorLeavesTheRunStoppableAndANewStartEndsItFirst)
{
    UseTcp();
    ASSERT_TRUE(run->Start());
    const shared::Id firstGame = state.ImportGameID;
    run->PeerConnected("127.0.0.1:40000");
    run->ApplyReceivedBytes(MapLine("q2dm1") + "\n" + FragLine("Ann", "Bob", 5) + "\n");
    // The error shows in State but does not end the run.
    run->SocketError();
    EXPECT_EQ(run->Panels().State, logimport::RealTimeText::IpError);
    EXPECT_TRUE(run->Running());
    // Start stays enabled so that a new start can replace this run.
    EXPECT_TRUE(run->StartEnabled());
    EXPECT_TRUE(run->StopEnabled());

    // Starting again ends the first run, which writes its open map into the first game.
    ASSERT_TRUE(run->Start());
    EXPECT_NE(state.ImportGameID, firstGame);
    EXPECT_EQ(testsupport::MapsOfGame(c, firstGame), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 5)}}}));
    EXPECT_FALSE(run->StartEnabled());

    // A failed listen is told once, with the port and the reason; the run can still be stopped.
    c.KVOptions.RTSPortNr = "29000"; // the run keeps the port it started with
    run->ListenFailed("The address is in use");
    // The message names 28000, the port the run started with, not the changed option.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Could not listen on port 28000: The address is in use"});
    EXPECT_EQ(run->Panels().State, logimport::RealTimeText::IpError);
    EXPECT_EQ(run->PortNumber(), 28000);
    run->Stop();
    EXPECT_FALSE(run->Running());
}

TEST_F(RealTimeRunTest, AReadIsDueInTheFirstSecondAfterItsTime)
{
    Rewrite(log, StdLogHeader + MapLine("q2dm1") + "\r\n");
    ASSERT_TRUE(run->Start());
    EXPECT_TRUE(run->ReadTimer().Enabled);
    // The 20-second interval becomes a 20000 ms timer, and the first read is due 20 s after Start.
    EXPECT_EQ(run->ReadTimer().IntervalMs, 20'000);
    const std::int64_t started = now;
    EXPECT_EQ(run->NextReadTime(), started + 20);

    Append(FragLine("Ann", "Bob", 1) + "\r\n");
    now = started + 20;
    run->ReadTimerTick();
    EXPECT_EQ(run->LogLineCount(), 2); // the same second: not yet
    now = started + 21;
    run->ReadTimerTick();
    EXPECT_EQ(run->LogLineCount(), 3);
    EXPECT_EQ(run->NextReadTime(), now + 20); // counted from the end of the pass
    EXPECT_TRUE(run->ReadTimer().Enabled);

    // Past a minute the timer ticks every minute and the read waits for the first tick after.
    c.KVOptions.RTSLogInterval = 300;
    run->Stop();
    Rewrite(log, StdLogHeader);
    ASSERT_TRUE(run->Start());
    // 300 s is over a minute, so the timer ticks every 60000 ms and the next read is due at
    // passEnded + 300.
    EXPECT_EQ(run->ReadTimer().IntervalMs, 60'000);
    const std::int64_t passEnded = now;
    Append(MapLine("q2dm2") + "\r\n");
    for (int tick = 1; tick <= 5; ++tick) {
        // The ticks fall at +60 to +300; the last one is in the due second itself, so it does not
        // read.
        now = passEnded + 60 * tick;
        run->ReadTimerTick();
        EXPECT_EQ(run->LogLineCount(), 1) << "tick " << tick;
    }
    // +360 is the first tick past +300, so this tick reads the q2dm2 line.
    now = passEnded + 360;
    run->ReadTimerTick();
    EXPECT_EQ(run->LogLineCount(), 2);

    // A log interval of 0 (the TCP feed does not refuse it) leaves the read timer off.
    run->Stop();
    UseTcp();
    c.KVOptions.RTSLogInterval = 0;
    ASSERT_TRUE(run->Start());
    EXPECT_FALSE(run->ReadTimer().Enabled);
}

TEST_F(RealTimeRunTest, TheExportTimerExportsWhenDueAndOneIntervalAfterTheLastExportEnded)
{
    UseTcp();
    c.KVOptions.RTSHTMLExport = 1;
    c.KVOptions.RTSHTMLExportInterval = 60;
    int exports = 0;
    // This counts the exports and checks the run's state during each one; moving now by 125 shows
    // that the next export is counted from the end of this one.
    run->ExportSite = [&](shared::UserInterface&) {
        ++exports;
        EXPECT_TRUE(run->ExportRunning());
        EXPECT_EQ(run->Panels().State, logimport::RealTimeText::ExportingToHtml);
        now += 125; // the export takes its time
        return true;
    };
    ASSERT_TRUE(run->Start());
    const std::int64_t started = now;
    // The export timer ticks every 10 s, and an interval of 60 puts the first export 3600 s after
    // Start.
    EXPECT_EQ(run->ExportTimer().IntervalMs, 10'000);
    EXPECT_TRUE(run->ExportTimer().Enabled);
    EXPECT_EQ(run->NextHTMLExport(), started + 3600);
    EXPECT_EQ(run->Panels().ExportScheduleTip, logimport::RealTimeText::NextExportAt);

    now = started + 10;
    run->ExportTimerTick();
    EXPECT_EQ(exports, 0);
    // 3600 − 10 leaves 3590 s, shown as hh:mm:ss.
    EXPECT_EQ(run->Panels().ExportSchedule, "00:59:50");
    EXPECT_EQ(run->Panels().ExportScheduleTip, logimport::RealTimeText::TimeUntilNextExport);
    now = started + 3600;
    run->ExportTimerTick();
    // The export is due at +3600, but as with reads only a tick past that second exports.
    EXPECT_EQ(exports, 0);
    now = started + 3601;
    run->ExportTimerTick();
    EXPECT_EQ(exports, 1);
    // That is the end of the export (started + 3601 + 125) plus 3600.
    EXPECT_EQ(run->NextHTMLExport(), started + 3601 + 125 + 3600);
    EXPECT_TRUE(run->ExportTimer().Enabled);
    EXPECT_EQ(run->Panels().State, logimport::RealTimeText::WaitingForData);

    // An interval of 0 exports at every tick.
    run->Stop();
    EXPECT_FALSE(run->ExportTimer().Enabled);
    c.KVOptions.RTSHTMLExportInterval = 0;
    ASSERT_TRUE(run->Start());
    // Interval 0 has no next time, and each tick exports.
    EXPECT_EQ(run->NextHTMLExport(), std::nullopt);
    for (int tick = 1; tick <= 3; ++tick) {
        now += 10;
        run->ExportTimerTick();
        EXPECT_EQ(exports, 1 + tick);
    }

    // Timed export off: the timer stays off and a tick does nothing.
    run->Stop();
    c.KVOptions.RTSHTMLExport = 0;
    ASSERT_TRUE(run->Start());
    EXPECT_FALSE(run->ExportTimer().Enabled);
    run->ExportTimerTick();
    EXPECT_EQ(exports, 4);
}

// A timed export that fails tells it in the status panel and the run's log, with no box and no
// question; the run goes on and the next export comes at its time.
TEST_F(RealTimeRunTest, AFailedExportIsToldInThePanelAndTheRunsLogAndTheFeedGoesOn)
{
    UseTcp();
    c.KVOptions.RTSHTMLExport = 1;
    // Interval 0 makes every tick export, one case per tick.
    c.KVOptions.RTSHTMLExportInterval = 0;
    std::vector<std::string> messages;
    bool whole = false;
    run->ExportSite = [&](shared::UserInterface& reports) {
        for (const std::string& message : messages)
            reports.Message(message, "");
        // The export's question gets its default, No, without reaching ui.
        EXPECT_EQ(reports.Ask("Do you want to load the pages into the browser?", shared::QuestionButtons::YesNo,
                              shared::Answer::No),
                  shared::Answer::No);
        return whole;
    };
    ASSERT_TRUE(run->Start());
    run->PeerConnected("127.0.0.1:40000");
    struct Case
    {
        std::vector<std::string> messages;
        bool whole;
        std::string told; // empty: nothing went wrong
    };
    // The panel shows the first message with a count of the rest. With no messages and a site that
    // is not whole, it shows a fixed text, and when the site is whole it shows nothing.
    const std::vector<Case> cases = {
        {{"HTML export directory not found!"}, false, "HTML export failed: HTML export directory not found!"},
        {{"Could not write the page a.html.", "Could not write the page b.html."},
         false,
         "HTML export failed: Could not write the page a.html. (1 more messages)"},
        {{}, false, "HTML export failed: not every page of the site could be written"},
        {{}, true, ""},
    };
    std::size_t logged = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.told);
        messages = k.messages;
        whole = k.whole;
        now += 10;
        run->ExportTimerTick();
        EXPECT_TRUE(run->ExportTimer().Enabled);
        if (k.told.empty()) {
            EXPECT_EQ(run->Panels().State, logimport::RealTimeText::WaitingForData);
            EXPECT_EQ(run->RunLog().size(), logged);
            continue;
        }
        EXPECT_EQ(run->Panels().State, k.told);
        ASSERT_EQ(run->RunLog().size(), ++logged);
        // "hh:mm:ss " and the text.
        EXPECT_EQ(run->RunLog().back().substr(8), " " + k.told);
    }
    // Nothing reached the user interface as a box or a question.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());

    // Lines are still applied after the failed exports.
    run->ApplyReceivedBytes(MapLine("q2dm1") + "\n" + FragLine("Ann", "Bob", 4) + "\n");
    run->Stop();
    EXPECT_EQ(RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 4)}}}));
}

TEST_F(RealTimeRunTest, NoLineIsAppliedWhileTheSiteIsExported)
{
    Rewrite(log, StdLogHeader + MapLine("q2dm1") + "\r\n" + FragLine("Ann", "Bob", 1) + "\r\n");
    c.KVOptions.RTSHTMLExport = 1;
    c.KVOptions.RTSHTMLExportInterval = 0;
    run->ExportSite = [&](shared::UserInterface&) {
        // While the export runs, no lines may be applied.
        EXPECT_FALSE(run->MayApplyLines());
        // A due read waits, and so does a stop: nothing changes under the export.
        Append(MapLine("q2dm2") + "\r\n");
        const shared::Index lines = run->LogLineCount();
        now = run->NextReadTime() + 1;
        run->ReadTimerTick();
        EXPECT_EQ(run->LogLineCount(), lines);
        // A stop asked for during the export is held: the run goes on and no map is written yet.
        run->Stop();
        EXPECT_TRUE(run->Running());
        EXPECT_TRUE(RunMaps().empty());
        return true;
    };
    ASSERT_TRUE(run->Start());
    run->ExportTimerTick();
    // The held stop takes effect once the export returns, and it writes the open map.
    EXPECT_FALSE(run->Running());
    EXPECT_EQ(RunMaps(), (std::vector<NamedMap>{{"q2dm1", {Kill("Ann", "Bob", 1)}}}));
    EXPECT_TRUE(run->MayApplyLines());
}

} // namespace
