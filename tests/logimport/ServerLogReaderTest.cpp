/*
 * Tests the server log import. Each frag line names a killer and a victim between backslashes.
 * ServerAnalyseLogFile converts the file into a standard log written to StdLogTemp.tmp in the
 * temporary home, then stores it as one map named after the game. ServerLogImport ties a temporary
 * home to an ImportFixture whose fake store records the stored games and maps, so each test reads
 * its results from the fixture after the call. The cases cover the converted text, the line
 * cutting of ServerLogFrag, names that differ only in case, empty and missing logs, and over-long
 * lines, including their memory cost and warning line numbers.
 */
#include "logimport/ImportFixture.h"
#include "logimport/ServerLogReader.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/resource.h>

namespace fs = std::filesystem;
using testsupport::NamedRow;
using testsupport::ReadFileBytes;

namespace {

// Expected text when no frag is found. It is shown through the fixture's user interface, or
// returned in the result's Messages while AutoExecRunning is set.
const std::string kNoData = "No data found! Check log and options settings!\nDid you choose correct log type?";

// Each instance owns its own temporary home and fixture, so a test that builds one per case starts
// each case from an empty fake store.
struct ServerLogImport
{
    testsupport::TempHome home;
    testsupport::ImportFixture f{{}, 1};

    // Writes the log to frag.log in the temporary home and imports it under the given game name,
    // which also becomes the stored map's name.
    logimport::LogImportResult Import(const std::string& log, const std::string& game = "frag")
    {
        return logimport::ServerAnalyseLogFile(f.context, game, home.Write("frag.log", log));
    }
    // Keeps only the Kill and Suicide rows of the map at index map, in stored order. at() throws
    // if the store holds fewer maps, so callers assert the map count first.
    std::vector<NamedRow> Frags(std::size_t map) const
    {
        std::vector<NamedRow> rows;
        for (const NamedRow& row : f.fakeStore.maps.at(map).Named)
            if (row.Art == "Kill" || row.Art == "Suicide")
                rows.push_back(row);
        return rows;
    }
};

} // namespace

TEST(ServerLog, ThreeFragsMakeOneMapNamedLikeTheGame)
{
    ServerLogImport run;
    // Three CR LF lines: A kills B, B kills A, and A kills A, which becomes a suicide.
    const auto result = run.Import("\\A\\B\\\r\n\\B\\A\\\r\n\\A\\A\\\r\n", "Fr\xC3\xA9g");

    // The converted log starts with a fixed header (version, map, patch, game start). Each frag is
    // then written as killer, victim, kind, an empty field, score and time. The suicide has no
    // victim and scores -1. The game name's two-byte sequence appears as one byte here, while the
    // fake store keeps the bytes as given.
    EXPECT_EQ(ReadFileBytes(run.home.path() / "StdLogTemp.tmp"),
              "\t\tStdLog\t1.22\r\n\t\tMap\tFr\xE9g\r\n\t\tPatchName\tServer Log\r\n\t\tGameStart\t0\r\n"
              "A\tB\tKill\t\t1\t0\r\nB\tA\tKill\t\t1\t0\r\nA\t\tSuicide\t\t-1\t0\r\n");
    EXPECT_TRUE(result.Ok());
    ASSERT_EQ(run.f.fakeStore.maps.size(), 1u);
    EXPECT_EQ(run.f.fakeStore.games, std::vector<std::string>{"Fr\xC3\xA9g"});
    EXPECT_EQ(run.f.fakeStore.maps[0].Patch, "Server Log");
    EXPECT_EQ(run.Frags(0),
              (std::vector<NamedRow>{
                  {"A", "B", "", "Kill", 1, 0}, {"B", "A", "", "Kill", 1, 0}, {"A", "", "", "Suicide", -1, 0}}));
}

TEST(ServerLog, AnOverlongLineIsSkippedWithOneWarningInBoundedMemory)
{
    // Runs once with the long line ended, so a frag follows it, and once with the file ending
    // inside the long line.
    for (const bool terminated : {true, false}) {
        SCOPED_TRACE(terminated ? "line end after the long line" : "the file ends inside the long line");
        ServerLogImport run;
        // The third line starts with a backslash and is completed below by 24 MiB of x, which the
        // reader must treat as over-long.
        const fs::path log = run.home.Write("long.log", "\\A\\B\\\r\n\\B\\A\\\r\n\\");
        {
            std::ofstream out(log, std::ios::binary | std::ios::app);
            const std::string piece(4096, 'x');
            for (int i = 0; i < 6 * 1024; ++i)
                out << piece;
            out << (terminated ? "\\B\\\r\n\\A\\A\\\r\n" : "");
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // ru_maxrss is the peak resident size so far, read as KiB as the failure message says. Its
        // growth across the import bounds the memory the reader held at once.
        const long before = usage.ru_maxrss;
        const auto result = logimport::ServerAnalyseLogFile(run.f.context, "frag", log);
        getrusage(RUSAGE_SELF, &usage);
        // 8 MiB is a third of the long line, so the import cannot have held the whole line in
        // memory.
        EXPECT_LT(usage.ru_maxrss - before, 8 * 1024) << "KiB more at the peak";
        ASSERT_EQ(run.f.fakeStore.maps.size(), 1u);
        // Only the two frags before the long line remain when the file ends inside it.
        EXPECT_EQ(run.Frags(0).size(), terminated ? 3u : 2u);
        ASSERT_FALSE(result.Warnings.empty());
        EXPECT_EQ(result.Warnings[0].File, log.string());
        // The warning names the log file and the line where the over-long line starts, counting
        // from 1.
        EXPECT_EQ(result.Warnings[0].Line, 3);
        EXPECT_EQ(result.Warnings[0].Text, logimport::StdLogText::LineTooLong);
    }
}

// ServerLogFrag skips the first character whatever it is, takes the killer up to the next
// backslash and the victim up to the one after. Text past that is ignored, and fewer than two such
// backslashes give no frag.
TEST(ServerLog, LinesAreCutAtTheFirstTwoBackslashesAfterTheFirstCharacter)
{
    struct Case
    {
        std::string line;
        bool frag;
        std::string killer, victim;
    };
    const Case cases[] = {
        {"\\Al\\Bo\\", true, "Al", "Bo"},
        {"xAl\\Bo\\ and more\\text", true, "Al", "Bo"},
        {"\\\\Bo\\", true, "", "Bo"},
        {"\\Al\\Bo", false, "", ""},
        {"\\Al", false, "", ""},
        {"\\", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string killer, victim;
        EXPECT_EQ(logimport::ServerLogFrag(c.line, killer, victim), c.frag) << c.line;
        // Killer and victim are only checked when a frag is expected.
        if (c.frag) {
            EXPECT_EQ(killer, c.killer) << c.line;
            EXPECT_EQ(victim, c.victim) << c.line;
        }
    }
}

TEST(ServerLog, NamesDifferingInCaseAreOnePlayerAndAKill)
{
    // The first two names differ only in case, so they count as one player and the row is a Kill,
    // not a Suicide. Every row keeps the first spelling, Bob, including the cleaned names on the
    // later lines.
    ServerLogImport run;
    // LF-only lines, control characters and highlighted letters are cleaned like a console line.
    run.Import("\\Bob\\bob\\\n\\\x01"
               "Bob\\Al\\\n\\Al\\\xC2o\xE2\\\n");
    // The map takes the game name passed to Import.
    ASSERT_EQ(run.f.fakeStore.maps.size(), 1u);
    EXPECT_EQ(run.f.fakeStore.maps[0].Name, "frag");
    EXPECT_EQ(run.Frags(0),
              (std::vector<NamedRow>{
                  {"Bob", "Bob", "", "Kill", 1, 0}, {"Bob", "Al", "", "Kill", 1, 0}, {"Al", "Bob", "", "Kill", 1, 0}}));
}

TEST(ServerLog, ALogWithoutFragsSaysNoDataAndStoresNothing)
{
    ServerLogImport run;
    // A log that has lines but no frag fails; the message reaches the interface once and no game
    // is stored.
    auto result = run.Import("no frags here\r\n\\only one\r\n");
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(run.f.ui.messages, std::vector<std::string>{kNoData});
    EXPECT_TRUE(run.f.fakeStore.games.empty());

    // During an automatic run the same message comes back in the result instead, so the interface
    // still holds only the first one.
    run.f.context.Settings.AutoExecRunning = true;
    result = run.Import("");
    EXPECT_EQ(result.Messages, std::vector<std::string>{kNoData});
    EXPECT_EQ(run.f.ui.messages.size(), 1u);

    run.f.context.Settings.AutoExecRunning = false;
    // A missing file also fails, and its message names the file.
    result = logimport::ServerAnalyseLogFile(run.f.context, "x", run.home.path() / "missing.log");
    EXPECT_FALSE(result.Ok());
    ASSERT_EQ(run.f.ui.messages.size(), 2u);
    EXPECT_NE(run.f.ui.messages[1].find("missing.log"), std::string::npos);
}

TEST(ServerLog, LineEndsAreFoundWhereverTheyFallInALongLog)
{
    // Filler lines push the frags across the point where a long log is read on; each line end
    // kind lands on that point at one of the offsets. The over-long line's number shows that
    // every line end was counted once.
    const std::string frags =
        "\\A\\B\\\r\n\\B\\C\\\r\\C\\A\\\n\r\n\\A\\A\\\r\r\\B\\A\\\n" + std::string(logimport::MaxLogLineBytes + 1, 'x');
    // The converted frags in file order, expected at the end of the temp file. The empty CR LF
    // line and empty CR line in the log add no rows.
    const std::string converted = "A\tB\tKill\t\t1\t0\r\nB\tC\tKill\t\t1\t0\r\nC\tA\tKill\t\t1\t0\r\n"
                                  "A\t\tSuicide\t\t-1\t0\r\nB\tA\tKill\t\t1\t0\r\n";
    const std::string line(99, 'y');
    testsupport::TempHome home;
    for (std::size_t offset = 0; offset < 80; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        std::string log;
        int lines = 0;
        // Filler of 100-byte lines stops while still under MaxLogLineBytes - 40. The z padding
        // below is therefore at least offset + 1 bytes, and the frags start at byte
        // MaxLogLineBytes - 39 + offset.
        for (; log.size() + line.size() + 1 < logimport::MaxLogLineBytes - 40; ++lines)
            log += line + '\n';
        log += std::string(logimport::MaxLogLineBytes - 40 + offset - log.size(), 'z') + '\n';
        testsupport::ImportFixture f{{}, 1};
        const auto result = logimport::ServerAnalyseLogFile(f.context, "frag", home.Write("frag.log", log + frags));
        ASSERT_EQ(result.Warnings.size(), 1u);
        // Filler lines, the z line and seven frag or empty lines precede the over-long line. Its
        // number is lines + 9 only if each CR LF counts as one line end.
        EXPECT_EQ(result.Warnings[0].Line, lines + 9);
        const std::string temp = ReadFileBytes(home.path() / "StdLogTemp.tmp");
        ASSERT_GE(temp.size(), converted.size());
        EXPECT_EQ(temp.substr(temp.size() - converted.size()), converted);
        ASSERT_EQ(f.fakeStore.maps.size(), 1u);
        const auto& rows = f.fakeStore.maps[0].Named;
        // Four kills; the fifth converted row is the suicide.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const NamedRow& r) { return r.Art == "Kill"; }), 4);
    }
}
