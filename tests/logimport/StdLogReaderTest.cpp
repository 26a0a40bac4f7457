/*
 * Runs whole standard logs through AnalyseStandardLog and AnalyseStandardLogChunks, and lists of
 * logs through AnalyseSelectedLogs. Each test checks what reaches the fake store, what the
 * fixture's ui shows, and the LogImportResult returned. Logs come from the suite's data folder or
 * are written into a TempHome, where logout.tmp and the temp log files also appear. A log counts
 * only after its header line; its lines then pass to the line handler in order and maps are stored
 * as they end. RecordingReaders swaps in readers that only record, to show which reader each log
 * kind reaches.
 */
#include "logimport/ImportDriver.h"
#include "logimport/ImportFixture.h"
#include "logimport/StdLogFormat.h"
#include "support/TempHome.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using logimporttest::DataDir;
using logimporttest::PeakMemoryKiB;

using testsupport::ImportFixture;
using testsupport::NamedRow;
namespace text = logimport::StdLogText;

// The two maps of the fixture log, rows by name; the stored row order is the log's.
const std::vector<NamedRow> FirstMapRows = {
    {"", "", "", "10000", 0, 0},
    {"Alice", "", "", "10004", 0, 1},
    {"Bob", "", "", "10009", 1, 2},
    {"Carol", "", "", "10009", 2, 3},
    {"Alice", "Bob", "Railgun", "Kill", 1, 10},
    {"Bob", "Alice", "Railgun", "Kill", 1, 12},
    {"Carol", "", "Lava", "Suicide", -1, 15},
    {"Bob", "", "", "F. Capture", 5, 20},
    {"Bob", "", "", "10007", 5, 20},
    {"Alice", "", "", "10007", 0, 0},
    {"Alice", "", "", "10006", 2, 25},
    {"Carol", "", "", "10003", 0, 30},
};
// The second map has no team lines. Alicia is the fourth distinct player of the log.
const std::vector<NamedRow> SecondMapRows = {
    {"", "", "", "10000", 0, 0},
    {"Alicia", "Bob", "Rocket Launcher", "Kill", 1, 5},
    {"Bob", "Alicia", "Rocket Launcher", "Kill", 1, 8},
    {"Bob", "", "", "Suicide", -1, 9},
};

// Shared checks for the two-maps fixture log, whatever its line ends or reading kind: one game
// named for the import, both maps with patch, teams and named rows, and four players in all.
void ExpectTheTwoFixtureMaps(const ImportFixture& f)
{
    ASSERT_EQ(f.fakeStore.games, std::vector<std::string>{"two-maps"});
    ASSERT_EQ(f.fakeStore.maps.size(), 2u);
    const auto& first = f.fakeStore.maps[0];
    EXPECT_EQ(first.Name, "q2ctf1");
    EXPECT_EQ(first.Patch, "CTF 4.2");
    EXPECT_EQ(first.Team1, "Bob\x0C");
    EXPECT_EQ(first.Team2, "Carol\x0C");
    EXPECT_EQ(first.Named, FirstMapRows); // the team score row's killer is team 1, read as player 1
    const auto& second = f.fakeStore.maps[1];
    EXPECT_EQ(second.Name, "q2dm1");
    EXPECT_EQ(second.Patch, "CTF 4.2");
    // Without team lines both team strings are stored as "None".
    EXPECT_EQ(second.Team1, "None");
    EXPECT_EQ(second.Team2, "None");
    EXPECT_EQ(second.Named, SecondMapRows);
    EXPECT_EQ(f.collection.PlayerCount, 4);
}

// The CR LF and the LF copy of the fixture log must give the same two maps whether read as kind 1
// or kind 2.
TEST(AnalyseStandardLog, ImportsTheFixtureLogWithEitherLineEnd)
{
    struct Case
    {
        std::string file;
        int logType;
    };
    for (const Case& c : {Case{"two-maps-crlf.log", 1}, Case{"two-maps-lf.log", 2}, Case{"two-maps-crlf.log", 2},
                          Case{"two-maps-lf.log", 1}}) {
        testsupport::TempHome home;
        ImportFixture f;
        // The game name is passed in, not taken from the file name.
        const auto result = logimport::AnalyseStandardLog(f.context, "two-maps", DataDir + c.file, c.logType);
        SCOPED_TRACE(c.file + " as kind " + std::to_string(c.logType));
        ExpectTheTwoFixtureMaps(f);
        EXPECT_TRUE(result.Ok());
        EXPECT_EQ(result.MapsStored, 2);
        EXPECT_TRUE(result.Messages.empty());
        EXPECT_TRUE(f.ui.messages.empty());
        // The status ends at Ready, and the progress maximum returns to 0 when the import
        // finishes.
        EXPECT_EQ(f.ui.statusTexts.back(), text::Ready);
        EXPECT_EQ(f.ui.lastProgressMax, 0); // bar hidden at the end
    }
}

// A standard log's lines end at CR LF, at CR or at LF whatever its kind says: a log whose line
// ends changed on the way (a server moved from Windows to Linux, logs joined into one) stores
// every map, its lines numbered alike.
TEST(AnalyseStandardLog, StoresEveryMapWhateverItsLineEnds)
{
    // The lines of a log of three maps, each line ended by the next of ends (in turn).
    const auto log = [](const std::vector<std::string>& ends) {
        std::vector<std::string> lines = {"\t\tStdLog\t1.22"};
        for (const char* map : {"m1", "m2", "m3"})
            for (const std::string& line : {"\t\tMap\t" + std::string(map), std::string("\t\tGameStart\t\t\t0"),
                                            std::string("Al\tBo\tKill\tRailgun\t1\t5"),
                                            std::string("Bo\tAl\tKill\tRailgun\t1\t9"), std::string("\t\tGameEnd")})
                lines.push_back(line);
        std::string bytes;
        for (std::size_t i = 0; i < lines.size(); ++i)
            bytes += lines[i] + ends[i % ends.size()];
        return bytes;
    };
    // The header and the first map's lines (6 lines) CR LF, the rest in ends.
    const auto joined = [&](const std::string& end) {
        // Sixteen ends, the first six (the header and map one) CR LF, so the change comes at map
        // two.
        std::vector<std::string> ends(16, end);
        std::fill(ends.begin(), ends.begin() + 6, "\r\n");
        return log(ends);
    };
    struct Case
    {
        std::string what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"CR LF", log({"\r\n"})},
        {"LF", log({"\n"})},
        {"CR", log({"\r"})},
        {"maps 2 and 3 LF", joined("\n")},
        {"maps 2 and 3 CR", joined("\r")},
        {"every line another", log({"\r\n", "\n", "\r"})},
        {"no line end after the last line", log({"\n"}).substr(0, log({"\n"}).size() - 1)},
    };
    for (const Case& c : cases) {
        for (const int logType : {1, 2}) {
            SCOPED_TRACE(c.what + " as kind " + std::to_string(logType));
            testsupport::TempHome home;
            ImportFixture f;
            const auto path = home.Write("joined.log", c.bytes);
            // Each byte mix is read under both kinds, which must agree on maps, rows and line
            // numbers.
            const auto result = logimport::AnalyseStandardLog(f.context, "joined", path, logType);
            EXPECT_TRUE(result.Ok());
            EXPECT_EQ(result.MapsStored, 3);
            ASSERT_EQ(f.fakeStore.maps.size(), 3u);
            for (const testsupport::StoredMap& map : f.fakeStore.maps)
                EXPECT_EQ(map.Rows.size(), 3u) << map.Name; // the game start and two kills
            EXPECT_EQ(result.LinesRead, 16);
            EXPECT_EQ(result.FirstStoredLine, 4); // the first kill
            EXPECT_TRUE(result.Warnings.empty());
            EXPECT_TRUE(f.ui.messages.empty());
        }
    }
}

// The header must be the exact keyword StdLog with an accepted version. A lower-case keyword or
// version 1.1 counts as no header, so nothing reaches the store or the player table, and one
// message explains why.
TEST(AnalyseStandardLog, WithoutAHeaderNothingIsStored)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool unattended;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no header line", "\t\tMap\tm\r\nA\tB\tKill\tw\t1\t2\r\n", false, text::NoHeader},
        {"version 1.1", "\t\tStdLog\t1.1\r\n\t\tMap\tm\r\nA\tB\tKill\tw\t1\t2\r\n", false, text::NoHeader},
        {"lower-case keyword", "\t\tstdlog\t1.22\r\n\t\tMap\tm\r\nA\tB\tKill\tw\t1\t2\r\n", false, text::NoHeader},
        {"unattended", "\t\tMap\tm\r\n", true, text::NoHeaderUnattended},
    };
    for (const Case& c : cases) {
        testsupport::TempHome home;
        const auto log = home.Write("bad.log", c.bytes);
        ImportFixture f;
        // An unattended run gets its own wording and sets EndProgram.
        f.context.Settings.AutoExecRunning = c.unattended;
        const auto result = logimport::AnalyseStandardLog(f.context, "bad", log, 1);
        EXPECT_FALSE(result.HeaderFound) << c.what;
        EXPECT_EQ(result.EndProgram, c.unattended) << c.what;
        EXPECT_TRUE(f.fakeStore.games.empty()) << c.what;
        EXPECT_TRUE(f.fakeStore.maps.empty()) << c.what;
        EXPECT_EQ(f.collection.PlayerCount, 0) << c.what;
        EXPECT_EQ(f.ui.messages, std::vector<std::string>{c.message}) << c.what;
    }

    // A log that cannot be read (gone, or a folder) says why, with a window and without one, and
    // is not called a log of the wrong kind.
    for (const bool unattended : {false, true}) {
        for (const bool folder : {false, true}) {
            SCOPED_TRACE(std::string(unattended ? "unattended" : "window") + (folder ? ", folder" : ", gone"));
            testsupport::TempHome home;
            ImportFixture unreadable;
            unreadable.context.Settings.AutoExecRunning = unattended;
            const auto log = home.path() / "server.log";
            if (folder)
                std::filesystem::create_directory(log);
            const auto result = logimport::AnalyseStandardLog(unreadable.context, "gone", log, 1);
            EXPECT_FALSE(result.HeaderFound);
            EXPECT_EQ(result.EndProgram, unattended);
            ASSERT_EQ(unreadable.ui.messages.size(), 1u);
            // The reason is the C library's text for the error the open hits: EISDIR for a folder,
            // ENOENT for a missing file.
            const std::string reason = std::strerror(folder ? EISDIR : ENOENT);
            EXPECT_EQ(unreadable.ui.messages[0],
                      "Could not read the log " + log.string() + ": " + reason + ". Nothing was imported.");
            EXPECT_TRUE(unreadable.fakeStore.games.empty());
            // The read failure is shown and returned alike, in an unattended run as well.
            EXPECT_EQ(result.Messages, unreadable.ui.messages);
        }
    }
}

TEST(AnalyseStandardLog, StoresTheOpenMapAtTheEndAndReportsWhatWentWrong)
{
    testsupport::TempHome home;
    // Lines before the header are skipped; a second header is an ignored keyword line; the
    // last map has no "GameEnd" and its last line no line end (kind 2 reads it all the same).
    const auto log = home.Write("open.log", "A\tB\tKill\tw\t1\t2\n"
                                            "\t\tStdLog\t1.2\n"
                                            "\t\tMap\t\n"
                                            "A\tB\tKill\tw\t1\t2\n"
                                            "\t\tStdLog\t1.22\n"
                                            "A\tB\tKill\tw\t1\t3\t\t\t\tcut off\n"
                                            "A\tB\tKill\tw\t1\t4");
    // The log's lines run: 1 a frag before the header, 2 the header with version 1.2, 3 a map with
    // no name, 4 a frag, 5 a second header, 6 a ten-field line, 7 a frag at time 4 without a line
    // end.
    ImportFixture f;
    const auto result = logimport::AnalyseStandardLog(f.context, "open", log, 2);
    ASSERT_EQ(f.fakeStore.maps.size(), 1u);
    EXPECT_EQ(f.fakeStore.maps[0].Name, "Unknown Map Name");
    ASSERT_EQ(f.fakeStore.maps[0].Rows.size(), 2u);
    EXPECT_EQ(f.fakeStore.maps[0].Rows[1].Time, 4);
    EXPECT_EQ(f.ui.messages, std::vector<std::string>{text::UnknownMapNames});
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "logout.tmp"), "Error: cut off\n");
    ASSERT_EQ(result.Warnings.size(), 1u);
    // Line numbers count from the file's first line, the skipped line before the header included.
    EXPECT_EQ(result.Warnings[0].Line, 6);
    EXPECT_EQ(result.Warnings[0].File, log.string());

    // Invalid frag lines are reported only when no map was stored.
    testsupport::TempHome home2;
    const auto bad = home2.Write("bad.log", "\t\tStdLog\t1.22\r\nA\tB\tKill\tw\t1\t2\r\n\t\tMap\tm\r\n\t\tGameEnd\r\n");
    ImportFixture g;
    logimport::AnalyseStandardLog(g.context, "bad", bad, 1);
    EXPECT_EQ(g.ui.messages, (std::vector<std::string>{text::InvalidLines, text::NothingSaved}));
}

// The line an import reports as its first stored one is the first that gave a stored map a frag
// or capture row: the connects and maps without enough frags before it are no part of a game. The
// line it reports as that map's last is the one that gave it its last row (a player who leaves
// after the last frag included): the lines up to it hold the map whole.
TEST(AnalyseStandardLog, TheFirstStoredLineIsTheFirstFragOfTheFirstStoredMap)
{
    const std::string start = "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n"
                              "\t\tPlayerConnect\tSarge\t\t0\r\n\t\tPlayerConnect\tDoom\t\t0\r\n";
    const std::string frags = "Sarge\tDoom\tKill\tRailgun\t1\t20\r\nDoom\tSarge\tKill\tRailgun\t1\t25\r\n";
    struct Case
    {
        std::string what;
        std::string log;
        long long line; // 0: no map stored
        long long last;
    };
    const std::vector<Case> cases = {
        {"players connect, then frag", start + frags + "\t\tGameEnd\r\n", 6, 7},
        {"a capture first", start + "Sarge\t\tkvF. Capture\t\t5\t10\r\n" + frags, 6, 8},
        {"frags before the game's start are dropped",
         start + frags + "\t\tGameStart\t\t\t0\r\n\t\tPlayerConnect\tSarge\t\t0\r\n" + frags, 10, 11},
        {"a map with too few frags, then the stored one",
         start +
             "Sarge\tDoom\tKill\tRailgun\t1\t20\r\n\t\tGameEnd\r\n\t\tMap\tq2dm2\r\n"
             "\t\tPlayerConnect\tSarge\t\t0\r\n" +
             frags,
         10, 11},
        {"a player leaves after the last frag, then another stored map",
         start + frags + "\t\tPlayerLeft\tDoom\t\t30\r\n\t\tGameEnd\r\n" + start + frags, 6, 8},
        {"players that never frag", start + "\t\tGameEnd\r\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        // Minimum 1, so a single frag does not store a map.
        ImportFixture f({}, 1);
        const auto log = home.Write("games.log", c.log);
        const auto result = logimport::AnalyseStandardLog(f.context, "games", log, 1);
        EXPECT_EQ(result.MapsStored > 0, c.line > 0);
        EXPECT_EQ(result.FirstStoredLine, c.line);
        EXPECT_EQ(result.FirstStoredMapLastLine, c.last);
    }
}

// logout.tmp is opened only for a log that has a ten-field line. It is added to rather than
// overwritten, and closed when the import ends.
TEST(AnalyseStandardLog, OnlyALogWithAnErrorLineOpensTheErrorLogWhichItAddsTo)
{
    testsupport::TempHome home;
    const auto errorLog = home.path() / "logout.tmp";
    const auto clean = home.Write("clean.log", "\t\tStdLog\t1.22\n\t\tMap\tm\nA\tB\tKill\tw\t1\t2\n");
    ImportFixture f;
    logimport::AnalyseStandardLog(f.context, "clean", clean, 2);
    // A log with no error line leaves no error log behind.
    EXPECT_FALSE(std::filesystem::exists(errorLog));

    home.Write("logout.tmp", "Error: old\n");
    const auto broken = home.Write("broken.log", "\t\tStdLog\t1.22\n\t\tMap\tm\nA\tB\tKill\tw\t1\t2\t\t\t\tcut\n"
                                                 "A\tB\tKill\tw\t1\t3\t\t\t\toff\n");
    ImportFixture g;
    logimport::AnalyseStandardLog(g.context, "broken", broken, 2);
    EXPECT_EQ(testsupport::ReadFileBytes(errorLog), "Error: old\nError: cut\nError: off\n");
    EXPECT_EQ(g.state.ErrorLog, nullptr) << "closed when the import ends";
    // ErrorLogWanted is reset as well, so the next clean import leaves the file untouched, as the
    // last check shows.
    EXPECT_FALSE(g.state.ErrorLogWanted);
    logimport::AnalyseStandardLog(g.context, "clean", clean, 2);
    EXPECT_EQ(testsupport::ReadFileBytes(errorLog), "Error: old\nError: cut\nError: off\n");
}

// The error log left by another user (a run tried once as root) or a link put in its place: the
// error lines go to a file of this user's own, made anew, and nothing is written through the link.
TEST(AnalyseStandardLog, AnErrorLogOfAnotherUserOrALinkIsMadeAnew)
{
    struct Case
    {
        const char* name;
        bool link;
    };
    // One pass plants a read-only file at logout.tmp, the other a symbolic link pointing at
    // elsewhere.txt.
    for (const Case c : {Case{"another user's read-only file", false}, Case{"a link to another file", true}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        const auto errorLog = home.path() / "logout.tmp";
        const auto target = home.Write("elsewhere.txt", "not the error log\n");
        if (c.link) {
            std::filesystem::create_symlink(target, errorLog);
        } else {
            home.Write("logout.tmp", "Error: root's\n");
            // Root ignores permission bits, so under root the file is also handed to another
            // owner; otherwise read-only permissions alone set it up.
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(errorLog.c_str(), 65534, 65534), 0);
            }
            std::filesystem::permissions(errorLog, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
        }
        const auto broken = home.Write("broken.log", "\t\tStdLog\t1.22\n\t\tMap\tm\nA\tB\tKill\tw\t1\t2\t\t\t\tcut\n");
        ImportFixture f;
        logimport::AnalyseStandardLog(f.context, "broken", broken, 2);
        // The link itself is replaced by a regular file, while the file it pointed to keeps its
        // bytes.
        EXPECT_FALSE(std::filesystem::is_symlink(errorLog));
        // Only the new error line appears: the old content is not carried into the new file.
        EXPECT_EQ(testsupport::ReadFileBytes(errorLog), "Error: cut\n");
        EXPECT_EQ(testsupport::ReadFileBytes(target), "not the error log\n");
        struct stat made
        {
        };
        ASSERT_EQ(::stat(errorLog.c_str(), &made), 0);
        // The new file belongs to the effective user running the import.
        EXPECT_EQ(made.st_uid, ::geteuid());
    }
}

// Appends a line of `bytes` bytes (without its line end) in small pieces, so the test holds none of it.
void AppendLongLine(const std::filesystem::path& file, std::size_t bytes)
{
    // Opened in binary append mode, so no line end is translated and the earlier lines stay.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::string piece(4096, 'x');
    // The last piece is cut to what remains, so exactly `bytes` bytes are written.
    for (std::size_t written = 0; written < bytes; written += piece.size())
        out.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), bytes - written)));
}

// A 24 × 2^20 byte line must be skipped with one LineTooLong warning. Peak memory must meanwhile
// grow by under 8 × 1024 KiB. Both a line end after it and a file ending inside it are tried.
TEST(AnalyseStandardLog, AnOverlongLineIsSkippedWithOneWarningInBoundedMemory)
{
    constexpr std::size_t longLine = 24u << 20;
    for (const bool terminated : {true, false}) {
        SCOPED_TRACE(terminated ? "line end after the long line" : "the file ends inside the long line");
        testsupport::TempHome home;
        const auto log = home.Write("long.log", "\t\tStdLog\t1.22\n\t\tMap\tq2dm1\nA\tB\tKill\tw\t1\t2\nA\t");
        AppendLongLine(log, longLine);
        {
            std::ofstream out(log, std::ios::binary | std::ios::app);
            out << (terminated ? "\nB\tA\tKill\tw\t1\t3\n\t\tGameEnd\n" : "");
        }
        // Exactly at the cap a line is still read.
        const auto atCap = home.Write("cap.log", "\t\tStdLog\t1.22\n\t\tMap\tq2dm1\nA\tB\tKill\tw\t1\t2\n");
        {
            std::ofstream out(atCap, std::ios::binary | std::ios::app);
            std::string line = "B\tA\tKill\tw\t1\t3\t";
            // Padded with blanks to exactly MaxLogLineBytes bytes before its line end.
            line.resize(logimport::MaxLogLineBytes, ' ');
            out << line << "\n\t\tGameEnd\n";
        }

        ImportFixture f;
        const long before = PeakMemoryKiB();
        const auto result = logimport::AnalyseStandardLog(f.context, "long", log, 2);
        EXPECT_LT(PeakMemoryKiB() - before, 8 * 1024) << "KiB more at the peak";
        ASSERT_EQ(result.Warnings.size(), 1u);
        EXPECT_EQ(result.Warnings[0].Line, 4);
        EXPECT_EQ(result.Warnings[0].Text, text::LineTooLong);
        EXPECT_EQ(result.Warnings[0].File, log.string());
        ASSERT_EQ(f.fakeStore.maps.size(), 1u);
        EXPECT_EQ(f.fakeStore.maps[0].Rows.size(), terminated ? 2u : 1u);
        EXPECT_EQ(result.LinesRead, terminated ? 6 : 4);

        ImportFixture g;
        const auto capResult = logimport::AnalyseStandardLog(g.context, "cap", atCap, 2);
        EXPECT_TRUE(capResult.Warnings.empty());
        ASSERT_EQ(g.fakeStore.maps.size(), 1u);
        EXPECT_EQ(g.fakeStore.maps[0].Rows.size(), 2u);
    }
}

// One import state serves one import after the other (a folder of logs, the owner object's
// imports): nothing of a log's last map, stored or not, reaches the next log's maps.
TEST(AnalyseStandardLog, TheNextLogStartsWithoutTheTeamsOfAnUnstoredLastMap)
{
    // The first log's map has Alice on Blue and Zed on Red.
    testsupport::TempHome home;
    const auto first = home.Write("first.log", "\t\tStdLog\t1.22\n"
                                               "\t\tMap\tq2ctf1\n"
                                               "\t\tPlayerStartedAsTeam\tAlice\tBlue\n"
                                               "\t\tPlayerStartedAsTeam\tZed\tRed\n"
                                               "Alice\tZed\tKill\tRailgun\t1\t10\n"
                                               "\t\tGameEnd\n");
    const auto second = home.Write("second.log", "\t\tStdLog\t1.22\n"
                                                 "\t\tMap\tq2ctf2\n"
                                                 "\t\tPlayerStartedAsTeam\tBob\tBlue\n"
                                                 "Bob\tCarl\tKill\tRailgun\t1\t10\n"
                                                 "Carl\tBob\tKill\tRailgun\t1\t12\n"
                                                 "\t\tGameEnd\n");
    ImportFixture f({}, 1); // the first log's map, with one kill, is too small to store
    logimport::AnalyseStandardLog(f.context, "first", first, 2);
    EXPECT_TRUE(f.fakeStore.maps.empty());
    logimport::AnalyseStandardLog(f.context, "second", second, 2);
    ASSERT_EQ(f.fakeStore.maps.size(), 1u);
    // Only Bob: neither Alice nor Zed from the first log's unstored map carries over.
    EXPECT_EQ(f.fakeStore.maps[0].Team1, "Bob\x0C");
    EXPECT_EQ(f.fakeStore.maps[0].Team2, "None");
}

// failMapNamed makes the fake store refuse q2ctf1. The failure is shown with the store's reason,
// and the next map is still stored and counted.
TEST(AnalyseStandardLog, AStoreFailureIsReportedAndTheOtherMapsGoOn)
{
    testsupport::TempHome home;
    ImportFixture f;
    f.fakeStore.failMapNamed = "q2ctf1";
    const auto result = logimport::AnalyseStandardLog(f.context, "two-maps", DataDir + "two-maps-crlf.log", 1);
    ASSERT_EQ(f.fakeStore.maps.size(), 1u);
    EXPECT_EQ(f.fakeStore.maps[0].Name, "q2dm1");
    EXPECT_EQ(result.MapsStored, 1);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0], "The map q2ctf1 could not be stored: constraint failed");

    ImportFixture noGame;
    // A failed game insert stops the import before any map or player is written.
    noGame.fakeStore.failGame = true;
    const auto failed = logimport::AnalyseStandardLog(noGame.context, "two-maps", DataDir + "two-maps-crlf.log", 1);
    EXPECT_FALSE(failed.Ok());
    EXPECT_TRUE(noGame.fakeStore.maps.empty());
    EXPECT_EQ(noGame.collection.PlayerCount, 0);
    ASSERT_FALSE(noGame.ui.messages.empty());
    EXPECT_EQ(noGame.ui.messages[0], "The game two-maps could not be added: disk full");
}

// A read that fails part way (a disk or share failing under the reader) keeps the maps read
// before it, stores no map it cut, and counts as a failure of the import; the same bytes ending
// there without a failure store the cut map as a log that ends.
TEST(AnalyseStandardLog, AReadThatFailsPartWayKeepsTheMapsBeforeAndFailsTheImport)
{
    std::ifstream in(DataDir + "two-maps-crlf.log", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first chunk ends just before the second kill of the second map.
    const std::size_t cut = bytes.find("Bob\tAlicia\tKill");
    ASSERT_NE(cut, std::string::npos);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "read fails" : "log ends");
        testsupport::TempHome home;
        ImportFixture f;
        bool handedOut = false;
        // The callback returns the bytes up to cut on its first call. Every later call returns an
        // empty view, which marks the end, with readError set to EIO when the read is to fail.
        const auto result = logimport::AnalyseStandardLogChunks(f.context, "two-maps", "src.log", 1,
                                                                [&](int& readError) -> std::string_view {
                                                                    if (!handedOut) {
                                                                        handedOut = true;
                                                                        return std::string_view(bytes).substr(0, cut);
                                                                    }
                                                                    if (fails)
                                                                        readError = EIO;
                                                                    return {};
                                                                });
        ASSERT_GE(f.fakeStore.maps.size(), 1u);
        EXPECT_EQ(f.fakeStore.maps[0].Named, FirstMapRows);
        if (!fails) {
            EXPECT_EQ(f.fakeStore.maps.size(), 2u);
            EXPECT_TRUE(result.Ok());
            continue;
        }
        EXPECT_EQ(f.fakeStore.maps.size(), 1u);
        EXPECT_EQ(result.MapsStored, 1);
        // Counted as a failure of the import, which keeps a log read only in part.
        EXPECT_EQ(result.StoreFailures, 1);
        ASSERT_FALSE(f.ui.messages.empty());
        // The message gives the number of bytes read before the failure, here cut.
        EXPECT_EQ(f.ui.messages[0], "Could not read the log src.log past byte " + std::to_string(cut) + ": " +
                                        std::strerror(EIO) + ". The maps read before are stored.");
    }
}

// An unattended run shows nothing through the ui but still returns NothingSaved. The game record
// is added although the log holds no map.
TEST(AnalyseStandardLog, AnUnattendedRunShowsNoReports)
{
    testsupport::TempHome home;
    const auto log = home.Write("empty.log", "\t\tStdLog\t1.22\r\n");
    ImportFixture f;
    f.context.Settings.AutoExecRunning = true;
    const auto result = logimport::AnalyseStandardLog(f.context, "empty", log, 1);
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_EQ(result.Messages, std::vector<std::string>{text::NothingSaved});
    EXPECT_EQ(f.fakeStore.games.size(), 1u);
}

TEST(AnalyseStandardLog, AnAbortStopsReadingAndKeepsTheStoredMaps)
{
    testsupport::TempHome home;
    std::string bytes = "\t\tStdLog\t1.22\r\n";
    // Forty maps of 500 kills each, each ended by the next Map line. With abort set from the
    // start, the reader stops before all of them are stored.
    for (int map = 0; map < 40; ++map) {
        bytes += "\t\tMap\tm" + std::to_string(map) + "\r\n";
        for (int i = 0; i < 500; ++i)
            bytes += "A\tB\tKill\tw\t1\t" + std::to_string(i) + "\r\n";
    }
    const auto log = home.Write("long.log", bytes);
    ImportFixture f;
    f.ui.abort = true;
    const auto result = logimport::AnalyseStandardLog(f.context, "long", log, 1);
    EXPECT_TRUE(result.Aborted);
    EXPECT_FALSE(result.Ok());
    EXPECT_LT(f.fakeStore.maps.size(), 40u);
    EXPECT_EQ(result.MapsStored, static_cast<shared::Index>(f.fakeStore.maps.size()));
    EXPECT_EQ(f.ui.messages.front(), text::Aborted);
}

// An existing stdtemplog.log replaces stdtemplog.bak, and no stdtemplog.log is left afterwards.
TEST(AnalyseStandardLog, MovesAnOldTempLogAside)
{
    testsupport::TempHome home;
    home.Write("stdtemplog.log", "new");
    home.Write("stdtemplog.bak", "old");
    const auto log = home.Write("one.log", "\t\tStdLog\t1.22\r\n\t\tMap\tm\r\nA\tB\tKill\tw\t1\t2\r\n");
    ImportFixture f;
    logimport::AnalyseStandardLog(f.context, "one", log, 1);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "stdtemplog.log"));
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "stdtemplog.bak"), "new");
}

// One recorded reader call; logType stays -1 for readers that take no kind.
struct DriverCall
{
    std::string reader;
    std::string game;
    std::string patch;
    std::string path;
    int logType = -1;
};

// Builds a reader set whose members only record their calls. The standard reader throws for the
// game "throws". The demo extractor writes text to extracted except for nolevel.dm2. The Q3 reader
// sets EndProgram for the game "fatal". The lambdas hold a reference to calls, which must outlive
// the returned readers.
logimport::LogReaders RecordingReaders(std::vector<DriverCall>& calls, const std::filesystem::path& extracted)
{
    logimport::LogReaders readers;
    readers.ClientLog = [&calls](logimport::ImportContext&, const std::string& game, const std::string& patch,
                                 const std::filesystem::path& path) {
        calls.push_back({"client", game, patch, path.string()});
        return logimport::LogImportResult{};
    };
    readers.StandardLog = [&calls](logimport::ImportContext&, const std::string& game,
                                   const std::filesystem::path& path, int logType) {
        calls.push_back({"standard", game, "", path.string(), logType});
        if (game == "throws")
            throw std::runtime_error("disk gone");
        return logimport::LogImportResult{};
    };
    readers.ServerLog = [&calls](logimport::ImportContext&, const std::string& game,
                                 const std::filesystem::path& path) {
        calls.push_back({"server", game, "", path.string()});
        return logimport::LogImportResult{};
    };
    readers.ExtractDemo = [&calls, extracted](logimport::ImportContext&, const std::filesystem::path& path) {
        calls.push_back({"demo", "", "", path.string()});
        logimport::DemoExtraction extraction;
        if (path.filename() != "nolevel.dm2") {
            // Leaving TextPath empty makes the driver skip the client-log step, as the nolevel.dm2
            // case shows.
            std::ofstream(extracted) << "console text";
            extraction.TextPath = extracted;
        }
        return extraction;
    };
    readers.Q3ArenaLog = [&calls](logimport::ImportContext&, const std::string& game,
                                  const std::filesystem::path& path) {
        calls.push_back({"q3", game, "", path.string()});
        logimport::LogImportResult result;
        result.EndProgram = game == "fatal";
        return result;
    };
    return readers;
}

// Each kind reaches one reader: 0 the client reader, 1 and 2 the standard reader with the kind
// passed on, 3 the server reader, 4 demo extraction and then the client reader on the extracted
// text, 5 the Q3 Arena reader, and any other kind none. The game is the file name without its last
// extension, with either path separator, and the patch reaches only the client reader.
TEST(AnalyseSelectedLogs, HandsEachLogToTheReaderOfItsKind)
{
    testsupport::TempHome home;
    const auto extracted = home.path() / "TempDemo.log";
    ImportFixture f;
    std::vector<DriverCall> calls;
    const auto readers = RecordingReaders(calls, extracted);
    const std::vector<std::string> logs = {"/l/q2.ctf.log", "c:\\l\\q2.dm.log"};

    struct Case
    {
        int logType;
        std::vector<std::string> readersCalled;
    };
    const std::vector<Case> cases = {
        {0, {"client", "client"}},
        {1, {"standard", "standard"}},
        {2, {"standard", "standard"}},
        {3, {"server", "server"}},
        {4, {"demo", "client", "demo", "client"}},
        {5, {"q3", "q3"}},
        {6, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        // The same context and readers serve every kind in turn; calls is cleared between them.
        logimport::AnalyseSelectedLogs(f.context, logs, c.logType, "patch", readers);
        std::vector<std::string> called;
        for (const auto& call : calls)
            called.push_back(call.reader);
        EXPECT_EQ(called, c.readersCalled) << "kind " << c.logType;
        for (const auto& call : calls) {
            if (call.reader == "demo")
                continue;
            EXPECT_TRUE(call.game == "q2.ctf" || call.game == "q2.dm") << call.game;
            EXPECT_EQ(call.patch, c.logType == 0 || c.logType == 4 ? "patch" : "") << "kind " << c.logType;
            if (call.reader == "standard") {
                EXPECT_EQ(call.logType, c.logType);
            }
            if (c.logType == 4) {
                EXPECT_EQ(call.path, extracted.string());
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(extracted)); // the extracted text is removed after reading
}

TEST(AnalyseSelectedLogs, AGameNamedForASingleLogReplacesItsFileName)
{
    testsupport::TempHome home;
    ImportFixture f;
    std::vector<DriverCall> calls;
    const auto readers = RecordingReaders(calls, home.path() / "TempDemo.log");
    // A given game name is used only when exactly one log is imported; with two logs each takes
    // its own file name.
    logimport::AnalyseSelectedLogs(f.context, {"/l/q2.ctf.log"}, 1, "", std::string("Summer Cup"), readers);
    logimport::AnalyseSelectedLogs(f.context, {"/l/a.log", "/l/b.log"}, 5, "", std::string("ignored"), readers);
    std::vector<std::string> games;
    for (const auto& call : calls)
        games.push_back(call.game);
    EXPECT_EQ(games, (std::vector<std::string>{"Summer Cup", "a", "b"}));
}

TEST(AnalyseSelectedLogs, GoesOnAfterAFailedLogAndStopsOnAbortOrAFatalResult)
{
    testsupport::TempHome home;
    ImportFixture f;
    std::vector<DriverCall> calls;
    const auto readers = RecordingReaders(calls, home.path() / "TempDemo.log");

    // The first log's exception becomes its result's message and a shown message, and the second
    // log is still read.
    auto results = logimport::AnalyseSelectedLogs(f.context, {"/l/throws.log", "/l/next.log"}, 1, "", readers);
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(results[0].Messages.size(), 1u);
    EXPECT_NE(results[0].Messages[0].find("disk gone"), std::string::npos);
    EXPECT_EQ(f.ui.messages, results[0].Messages);

    calls.clear();
    // Kind 4: nolevel.dm2 gets only the extraction. The client reader's result for fatal does not
    // stop the run, so the calls are 1 + 2 + 2.
    results =
        logimport::AnalyseSelectedLogs(f.context, {"/l/nolevel.dm2", "/l/fatal.log", "/l/after.log"}, 4, "", readers);
    EXPECT_EQ(calls.size(), 5u); // a demo without a level is skipped: no client-log call for it
    calls.clear();
    // The Q3 reader's EndProgram for fatal stops the run before after.log is read.
    results = logimport::AnalyseSelectedLogs(f.context, {"/l/fatal.log", "/l/after.log"}, 5, "", readers);
    EXPECT_EQ(calls.size(), 1u);

    calls.clear();
    // With abort set before the call, no reader runs at all.
    f.ui.abort = true;
    results = logimport::AnalyseSelectedLogs(f.context, {"/l/a.log", "/l/b.log"}, 1, "", readers);
    EXPECT_TRUE(calls.empty());
}

// The overload without a kind takes it from KVOptions.LogType and uses the real readers. The
// option holds 2 again once the import returns.
TEST(AnalyseSelectedLogs, TheOptionsLogKindIsWhatItWasAfterTheImport)
{
    testsupport::TempHome home;
    ImportFixture f;
    f.collection.KVOptions.LogType = 2;
    const auto results = logimport::AnalyseSelectedLogs(f.context, {DataDir + "two-maps-lf.log"}, "");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].MapsStored, 2);
    EXPECT_EQ(f.fakeStore.games, std::vector<std::string>{"two-maps-lf"});
    EXPECT_EQ(f.collection.KVOptions.LogType, 2);
}

// A missing file gives a failed result with a message and stores nothing, for each kind from 0 to
// 5.
TEST(AnalyseSelectedLogs, ALogThatCannotBeReadFailsWithAMessageWhateverItsKind)
{
    testsupport::TempHome home;
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        ImportFixture f;
        const auto results =
            logimport::AnalyseSelectedLogs(f.context, {(home.path() / "missing.log").string()}, kind, "");
        ASSERT_EQ(results.size(), 1u) << kind;
        EXPECT_FALSE(results[0].Ok()) << kind;
        EXPECT_FALSE(results[0].Messages.empty()) << kind;
        EXPECT_TRUE(f.fakeStore.maps.empty()) << kind;
    }
}

} // namespace
