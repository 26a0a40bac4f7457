#include "export/RunLogFile.h"

#include "logimport/LogKinds.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

constexpr int CrLog = logimport::LogKindCode(shared::LogType::Standard);
constexpr int LfLog = logimport::LogKindCode(shared::LogType::StandardLf);
constexpr int Q3Log = logimport::LogKindCode(shared::LogType::Quake3Arena);
constexpr int ClientLog = logimport::LogKindCode(shared::LogType::ClientConsole);

} // namespace

// The lines are cut as the log's reader cut them when it counted them, and copied with their line
// ends, so that the kept file holds them byte for byte.
TEST(RunLogFile, KeepsTheNumberedLinesWholeAsTheReaderCountedThem)
{
    const std::string longLine(70 * 1024, 'x');
    struct Case
    {
        std::string what;
        int logType;
        std::string log;
        std::vector<long long> lines;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"LF ends the line; a CR before it is kept", LfLog, "a\nb\r\nc\nd", {2, 4}, "b\r\nd"},
        {"a Quake III log ends its lines at LF", Q3Log, "a\rb\nc\n", {1}, "a\rb\n"},
        {"CR, or CR LF, ends the line; a lone LF stays in it", CrLog, "a\r\nb\rc\nd\r\ne", {2, 3}, "b\rc\nd\r\n"},
        {"a cut last line", CrLog, "a\r\nb\r\ncut", {3}, "cut"},
        {"a line longer than a read, its CR LF across two reads",
         CrLog,
         "h\r\n" + longLine + "\r\nz",
         {2, 3},
         longLine + "\r\nz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const fs::path log = home.Write("logs/server.log", c.log);
        exporting::RunLogFile file(log.string());
        ASSERT_EQ(file.Error(), "");
        const exporting::KeptLines kept =
            exporting::KeepLinesOfLog(file.Fd(), c.logType, c.lines, home.path(), log.string());
        ASSERT_EQ(kept.Error, "");
        EXPECT_EQ(kept.File.parent_path(), home.path());
        EXPECT_TRUE(ReadFileBytes(kept.File) == c.kept) << ReadFileBytes(kept.File).substr(0, 40);
    }
}

TEST(RunLogFile, KeptLinesNeverOverwriteAndAreRefusedWhenTheyCannotBeFound)
{
    TempHome home;
    const fs::path log = home.Write("server.log", "a\r\nb\r\n");
    exporting::RunLogFile file(log.string());
    const auto first = exporting::KeepLinesOfLog(file.Fd(), CrLog, {1}, home.path(), log.string());
    const auto second = exporting::KeepLinesOfLog(file.Fd(), CrLog, {2}, home.path(), log.string());
    ASSERT_EQ(first.Error, "");
    ASSERT_EQ(second.Error, "");
    EXPECT_NE(first.File, second.File);
    EXPECT_EQ(ReadFileBytes(first.File), "a\r\n");
    EXPECT_EQ(ReadFileBytes(second.File), "b\r\n");

    EXPECT_NE(exporting::KeepLinesOfLog(file.Fd(), CrLog, {5}, home.path(), log.string()).Error, "");
    // A client log's lines are counted by its own reader, not by these line ends.
    EXPECT_NE(exporting::KeepLinesOfLog(file.Fd(), ClientLog, {1}, home.path(), log.string()).Error, "");
    const auto files = std::distance(fs::directory_iterator(home.path()), fs::directory_iterator());
    EXPECT_EQ(files, 3);
}

// Told as the system tells it, not as a log of the wrong kind.
TEST(RunLogFile, ALogThatCannotBeReadSaysWhy)
{
    TempHome home;
    fs::create_directories(home.path() / "folder.log");
    EXPECT_EQ(exporting::RunLogFile((home.path() / "folder.log").string()).Error(), std::strerror(EISDIR));
    EXPECT_EQ(exporting::RunLogFile((home.path() / "gone.log").string()).Error(), std::strerror(ENOENT));
}

// Linux grants a write lease only while no other descriptor has the file open, the caller's own
// included.
TEST(RunLogFile, TellsWhenTheFileIsOpenElsewhere)
{
    TempHome home;
    const fs::path log = home.Write("server.log", "a\r\n");
    exporting::RunLogFile file(log.string());
    ASSERT_EQ(file.Error(), "");
    const auto alone = exporting::FileOpenElsewhere(file.Fd());
    if (alone == exporting::OpenElsewhere::CannotTell)
        GTEST_SKIP() << "this file system grants no leases";
    EXPECT_EQ(alone, exporting::OpenElsewhere::No);
    {
        const shared::Descriptor writer(::open(log.c_str(), O_WRONLY | O_APPEND));
        ASSERT_GE(writer.get(), 0);
        EXPECT_EQ(exporting::FileOpenElsewhere(file.Fd()), exporting::OpenElsewhere::Yes);
        EXPECT_NE(exporting::WhyLogChanged(log.string(), file.State()), "");
    }
    EXPECT_EQ(exporting::FileOpenElsewhere(file.Fd()), exporting::OpenElsewhere::No);
    const exporting::LogFileState read = file.State();
    file.Close();
    EXPECT_EQ(exporting::WhyLogChanged(log.string(), read), "");
}

// A folder the run may not change: without write permission (where the run's user is not root,
// who may write in any folder), or on a read-only mount (made in a child's own mount namespace,
// where the system lets the test make one).
TEST(RunLogFile, AFolderTheRunCannotChangeKeepsItsLogs)
{
    TempHome home;
    const fs::path logs = home.path() / "logs";
    const fs::path log = home.Write("logs/server.log", "a\r\n");
    EXPECT_EQ(exporting::WhyLogCannotBeDeleted(log.string()), "");

    bool tried = false;
    if (::geteuid() != 0) {
        tried = true;
        fs::permissions(logs, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_NE(exporting::WhyLogCannotBeDeleted(log.string()), "");
        fs::permissions(logs, fs::perms::owner_write, fs::perm_options::add);
    }

    constexpr int NoMount = 77;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(logs.c_str(), logs.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, logs.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(NoMount);
        const std::string why = exporting::WhyLogCannotBeDeleted(log.string());
        ::_exit(why == "its folder " + logs.string() + " is on a read-only file system" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != NoMount) {
        tried = true;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    if (!tried)
        GTEST_SKIP() << "root may write in any folder, and no read-only mount can be made here";
}
