/*
 * Checks that a converted log written through ConvertedLogWriter imports exactly as the same text
 * read from a file, whether the writer keeps it in memory or spills it to disk, and that write
 * failures are reported. Import runs one import in a fresh fixture and gathers the result, stored
 * maps, messages, progress and error log into an Outcome. ExpectSame compares two Outcomes field
 * by field. Map builds one map's lines with a given count of frags. The second test forces write
 * failures through /dev/full, a folder path and a one-byte file size limit.
 */
#include "logimport/ConvertedLog.h"
#include "logimport/ImportFixture.h"
#include "logimport/ServerLogReader.h"
#include "logimport/StdLogReader.h"
#include "support/TempHome.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;
using testsupport::NamedRow;
using testsupport::ReadFileBytes;

namespace {

using logimporttest::StdLogHeader;

// Records every progress report, not only the last.
class ProgressRecorder : public testsupport::RecordingUserInterface
{
public:
    // Keeps each (value, max) pair in call order, so two imports must report the same progress
    // sequence to compare equal.
    std::vector<std::pair<long long, long long>> progress;
    void Progress(long long value, long long max) override
    {
        RecordingUserInterface::Progress(value, max);
        progress.emplace_back(value, max);
    }
};

// What one import of a log showed and stored.
struct Outcome
{
    logimport::LogImportResult result;
    std::vector<std::string> maps;
    std::vector<std::vector<NamedRow>> rows;
    std::vector<std::string> messages;
    std::vector<std::pair<long long, long long>> progress;
    std::string errorLog;
};

void ExpectSame(const Outcome& a, const Outcome& b)
{
    EXPECT_EQ(a.result.HeaderFound, b.result.HeaderFound);
    EXPECT_EQ(a.result.MapsStored, b.result.MapsStored);
    EXPECT_EQ(a.result.LinesRead, b.result.LinesRead);
    EXPECT_EQ(a.result.Messages, b.result.Messages);
    // An assert rather than an expect, so the loop below never indexes past the shorter warning
    // list.
    ASSERT_EQ(a.result.Warnings.size(), b.result.Warnings.size());
    for (std::size_t i = 0; i < a.result.Warnings.size(); ++i) {
        EXPECT_EQ(a.result.Warnings[i].File, b.result.Warnings[i].File);
        EXPECT_EQ(a.result.Warnings[i].Line, b.result.Warnings[i].Line);
        EXPECT_EQ(a.result.Warnings[i].Text, b.result.Warnings[i].Text);
    }
    EXPECT_EQ(a.maps, b.maps);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.progress, b.progress);
    EXPECT_EQ(a.errorLog, b.errorLog);
}

// Imports `text` as a converted log written through a writer that keeps at most memoryBytes in
// memory, or, without a writer, from a file written beforehand.
Outcome Import(const testsupport::TempHome& home, const std::string& text, std::optional<std::size_t> memoryBytes)
{
    testsupport::ImportFixture f;
    ProgressRecorder ui;
    logimport::ImportContext context{f.collection, f.state, f.fakeStore, ui, f.context.Settings};
    const fs::path temp = home.path() / "StdLogTemp.tmp";
    // Clears the error log left by an earlier call in the same home, so the error log read at the
    // end holds only this import's output.
    fs::remove(home.path() / "logout.tmp");
    Outcome out;
    if (memoryBytes) {
        // Pre-fills the file with longer text, so the check below fails if the writer leaves an
        // old tail behind instead of replacing the file.
        home.Write("StdLogTemp.tmp", text + "\r\nthe longer log of an earlier import\r\n");
        logimport::ConvertedLogWriter writer(temp, *memoryBytes);
        EXPECT_TRUE(writer.Open());
        // Written in small pieces, as a converter writes its lines.
        for (std::size_t at = 0; at < text.size(); at += 7)
            writer << std::string_view(text).substr(at, 7);
        EXPECT_TRUE(writer.Close());
        // The writer stays in memory only when the whole text fits the bound. With bound 0, any
        // non-empty text spills.
        EXPECT_EQ(writer.InMemory(), text.size() <= *memoryBytes);
        EXPECT_EQ(ReadFileBytes(temp), text) << "the file holds the log either way, and only the log";
        // The writer itself is handed to the analyser, so it can read the in-memory copy rather
        // than reopening the file.
        out.result = logimport::AnalyseConvertedLog(context, "game", writer, 1);
    } else {
        home.Write("StdLogTemp.tmp", text);
        out.result = logimport::AnalyseStandardLog(context, "game", temp, 1);
    }
    for (const auto& map : f.fakeStore.maps) {
        out.maps.push_back(map.Name);
        out.rows.push_back(map.Named);
    }
    out.messages = ui.messages;
    out.progress = ui.progress;
    out.errorLog = ReadFileBytes(home.path() / "logout.tmp");
    return out;
}

std::string Map(const std::string& name, int frags)
{
    std::string map = "\t\tMap\t" + name + "\r\n\t\tGameStart\t0\r\n";
    for (int i = 0; i < frags; ++i)
        map += std::string(i % 3 ? "Al\tBo" : "Bo\tAl") + "\tKill\tRocket\t1\t" + std::to_string(i) + "\r\n";
    // GameEnd carries the frag count as its value.
    return map + "\t\tGameEnd\t" + std::to_string(frags) + "\r\n";
}

} // namespace

TEST(ConvertedLog, ReadFromMemoryOrFromTheSpilledFileImportsAsTheFileDoes)
{
    std::string manyMaps = StdLogHeader;
    for (int i = 0; i < 40; ++i)
        manyMaps += Map("map" + std::to_string(i), 60); // well past one 64 KiB read
    struct Case
    {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"two maps", StdLogHeader + Map("q2dm1", 3) + Map("q2dm2", 2)},
        {"a bad line and an over-long one", StdLogHeader + Map("q2dm1", 2) + "a\tb\tc\td\te\tf\tg\th\ti\tj\r\n" +
                                                std::string(70000, 'x') + "\r\n" + Map("q2dm2", 1)},
        {"no header", "Al\tBo\tKill\r\n"},
        {"the last map left open, no line end at the end", StdLogHeader + "\t\tMap\tq2dm3\r\nAl\tBo\tKill\t\t1\t0"},
        {"many maps", manyMaps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        // The file-based import is the reference, computed once per case. Each writer run below
        // reuses the same home.
        const Outcome fromFile = Import(home, c.text, std::nullopt);
        // The default bound, 0 (spill at once) and 4096 (spill partway through the larger cases).
        for (const std::size_t memoryBytes :
             {logimport::ConvertedLogWriter::DefaultMemoryBytes, std::size_t{0}, std::size_t{4096}}) {
            SCOPED_TRACE("memory bound " + std::to_string(memoryBytes));
            ExpectSame(Import(home, c.text, memoryBytes), fromFile);
        }
    }
}

TEST(ConvertedLog, AFailedWriteIsReported)
{
    testsupport::TempHome home;
    // Every write to this device fails as on a full disk.
    for (const std::size_t memoryBytes : {logimport::ConvertedLogWriter::DefaultMemoryBytes, std::size_t{16}}) {
        logimport::ConvertedLogWriter writer("/dev/full", memoryBytes);
        ASSERT_TRUE(writer.Open());
        writer << StdLogHeader << Map("q2dm1", 3);
        EXPECT_FALSE(writer.Close()) << "memory bound " << memoryBytes;
    }
    // A folder cannot be opened as the target. Close after a failed Open also returns false.
    logimport::ConvertedLogWriter folder(home.path(), 16);
    EXPECT_FALSE(folder.Open());
    EXPECT_FALSE(folder.Close());

    // The frag log reader says so and imports nothing. Files may grow no longer than a byte here,
    // as on a full disk.
    testsupport::ImportFixture f;
    const fs::path fragLog = home.Write("frag.log", "\\A\\B\\\r\n\\B\\A\\\r\n");
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit oneByte = before;
    oneByte.rlim_cur = 1;
    // The limit covers the whole process, so both it and the signal handler are restored right
    // after the one call under test.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &oneByte), 0);
    const auto result = logimport::ServerAnalyseLogFile(f.context, "frag", fragLog);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result.Ok());
    // The message names the temp file the frag log is converted into, not the frag log itself.
    const std::string expected = "Korvalo could not write the file " + (home.path() / "StdLogTemp.tmp").string();
    EXPECT_EQ(result.Messages, std::vector<std::string>{expected});
    EXPECT_EQ(f.ui.messages, std::vector<std::string>{expected});
    // Nothing is stored after the failed conversion.
    EXPECT_TRUE(f.fakeStore.games.empty());
}
