#include "export/RunLogFile.h"

#include "export/FileAttributes.h"
#include "export/FileHolder.h"
#include "logimport/LogKinds.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <utility>

#include <fcntl.h>
#include <grp.h>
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
        {"CR LF, CR or LF ends the line of a standard log of either kind",
         CrLog,
         "a\r\nb\rc\nd\r\ne",
         {2, 3, 4},
         "b\rc\nd\r\n"},
        {"a lone CR ends the line of the LF kind too", LfLog, "a\nb\rc\nd", {2}, "b\r"},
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

namespace {

using exporting::OpenForWriting;

const exporting::WriterCheckWays LeaseFirst{};
const exporting::WriterCheckWays ProcessesOnly{false, "/proc"};

// Runs body in a child process that has dropped to another user (nobody's ids) and gives its
// exit status; -1 when the child could not become that user.
int AsAnotherUser(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(testsupport::NobodyUid) != 0 ||
            ::setuid(testsupport::NobodyUid) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// A writer holds the log open, a reader (tail -f) does not, whichever way the system is asked:
// the read lease, or the descriptors of every process.
TEST(RunLogFile, TellsWhetherAProgramHasTheFileOpenForWriting)
{
    TempHome home;
    const fs::path log = home.Write("server.log", "a\r\n");
    struct Case
    {
        std::string what;
        int flags; // -1: nobody else has it open
        OpenForWriting answer;
    };
    const std::vector<Case> cases = {
        {"closed by everybody else", -1, OpenForWriting::No},
        {"open for reading only", O_RDONLY, OpenForWriting::No},
        {"open for appending", O_WRONLY | O_APPEND, OpenForWriting::Yes},
        {"open for reading and writing", O_RDWR, OpenForWriting::Yes},
    };
    for (const auto& [name, ways] : {std::pair{"a read lease first", LeaseFirst}, {"processes only", ProcessesOnly}}) {
        // Without root the processes of other users cannot be looked at: that way cannot answer.
        if (const exporting::RunLogFile probe(log.string());
            exporting::FileOpenForWriting(probe.Fd(), ways).Answer == OpenForWriting::CannotTell) {
            std::cout << "[ SKIPPED  ] " << name << ": this system does not answer that way here\n";
            continue;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            const shared::Descriptor other(c.flags < 0 ? -1 : ::open(log.c_str(), c.flags | O_CLOEXEC));
            ASSERT_TRUE(c.flags < 0 || other.get() >= 0);
            exporting::RunLogFile file(log.string());
            ASSERT_EQ(file.Error(), "");
            const exporting::WritersAnswer answer = exporting::FileOpenForWriting(file.Fd(), ways);
            EXPECT_EQ(answer.Answer, c.answer) << answer.Why;
            EXPECT_EQ(exporting::WhyLogChanged(log.string(), file.State()).empty(), c.answer == OpenForWriting::No);
        }
    }
}

// A server of its own account writes the log: the run (root here) sees its descriptor by either
// way; a run of a third user may take no lease on it and may not read root's descriptors, so it
// cannot tell, and says why, rather than answer "no writer".
TEST(RunLogFile, ALogOfAnotherUserIsWrittenOrCannotBeTold)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    TempHome home;
    fs::permissions(home.path(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    const fs::path log = home.Write("server.log", "a\r\n");
    ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
    {
        testsupport::FileHolder server(log, O_WRONLY | O_APPEND, testsupport::NobodyUid);
        ASSERT_TRUE(server.Holding());
        exporting::RunLogFile file(log.string());
        for (const auto& ways : {LeaseFirst, ProcessesOnly})
            EXPECT_EQ(exporting::FileOpenForWriting(file.Fd(), ways).Answer, OpenForWriting::Yes);
    }
    {
        testsupport::FileHolder reader(log, O_RDONLY, testsupport::NobodyUid);
        ASSERT_TRUE(reader.Holding());
        exporting::RunLogFile file(log.string());
        for (const auto& ways : {LeaseFirst, ProcessesOnly})
            EXPECT_EQ(exporting::FileOpenForWriting(file.Fd(), ways).Answer, OpenForWriting::No);
    }

    // Owned by root now, the log is another user's to the child that checks it.
    ASSERT_EQ(::chown(log.c_str(), 0, 0), 0);
    const int answer = AsAnotherUser([&] {
        exporting::RunLogFile file(log.string());
        if (!file.Error().empty())
            return 10;
        const exporting::WritersAnswer told = exporting::FileOpenForWriting(file.Fd());
        const bool saysWhy = told.Why.find("belongs to another user") != std::string::npos;
        return static_cast<int>(told.Answer) + (saysWhy ? 0 : 20);
    });
    ASSERT_NE(answer, -1) << "the child could not become another user";
    EXPECT_EQ(answer, static_cast<int>(OpenForWriting::CannotTell));
}

// The descriptors of every process answer only when all of them could be read: a process whose
// descriptors cannot be read leaves the question open; a read-only descriptor is no writer.
TEST(RunLogFile, TheDescriptorsOfEveryProcessAnswerOnlyWhenAllCanBeRead)
{
    TempHome home;
    const fs::path log = home.Write("server.log", "a\r\n");
    exporting::RunLogFile file(log.string());
    ASSERT_EQ(file.Error(), "");
    struct Case
    {
        std::string what;
        std::string fdinfoFlags; // empty: process 4242 has no "fd" folder
        OpenForWriting answer;
    };
    const std::vector<Case> cases = {
        {"a process opened it for reading", "0100000", OpenForWriting::No},
        {"a process opened it for appending", "02102001", OpenForWriting::Yes},
        {"a process opened it for reading and writing", "0100002", OpenForWriting::Yes},
        {"a process whose descriptors cannot be read", "", OpenForWriting::CannotTell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path proc = home.path() / ("proc-" + std::to_string(&c - cases.data()));
        fs::create_directories(proc / "self" / "ns");
        fs::create_symlink("pid:[4026531836]", proc / "self" / "ns" / "pid"); // the machine's own
        fs::create_directories(proc / "4242");
        if (!c.fdinfoFlags.empty()) {
            fs::create_directories(proc / "4242" / "fd");
            fs::create_symlink(log, proc / "4242" / "fd" / "7");
            home.Write(fs::relative(proc / "4242" / "fdinfo" / "7", home.path()).string(),
                       "pos:\t0\nflags:\t" + c.fdinfoFlags + "\nmnt_id:\t29\n");
        }
        const exporting::WritersAnswer answer = exporting::FileOpenForWriting(file.Fd(), {false, proc});
        EXPECT_EQ(answer.Answer, c.answer) << answer.Why;
        if (c.answer == OpenForWriting::CannotTell) {
            EXPECT_NE(answer.Why.find("process 4242"), std::string::npos) << answer.Why;
        }
    }
}

// A lease and the process list see only this machine: on a file system that other machines
// write, the run cannot tell that no server writes the log.
TEST(RunLogFile, NetworkFileSystemsAreKnownByTheirType)
{
    const std::vector<std::pair<unsigned long, std::string>> cases = {
        {0x6969, "NFS"},      {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB2"}, {0x01021997, "9P"},
        {0x65735546, "FUSE"}, {0xEF53, ""},         {0x01021994, ""},     {0x58465342, ""},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(exporting::NetworkFileSystemName(type), name) << std::hex << type;
}

// Nobody, root included, deletes an immutable or append-only file, nor a file of an append-only
// folder: a run that would have to is told so before it imports the log.
TEST(RunLogFile, AnImmutableOrAppendOnlyLogCannotBeDeleted)
{
    struct Case
    {
        std::string what;
        bool onFolder;
        int flag;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"an immutable log", false, FS_IMMUTABLE_FL, "the log is immutable (chattr +i)"},
        {"an append-only log", false, FS_APPEND_FL, "the log may only be appended to (chattr +a)"},
        {"an append-only folder", true, FS_APPEND_FL, "may only be added to (chattr +a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const fs::path log = home.Write("logs/server.log", "a\r\n");
        ScopedAttribute attribute(c.onFolder ? log.parent_path() : log, c.flag);
        if (!attribute.Error().empty())
            GTEST_SKIP() << attribute.Error();
        const std::string why = exporting::WhyLogCannotBeDeleted(log.string());
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        std::error_code ec;
        EXPECT_FALSE(fs::remove(log, ec));
    }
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
