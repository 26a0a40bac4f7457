#include "export/AutoExecFixture.h"
#include "export/StatusSink.h"
#include "program/Program.h"
#include "shared/SingleInstance.h"
#include "store/WorkingCopy.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A status that stops its own run with a signal at the first line it writes once the run has
// made its working copy (or, when given, the file watched): a kill from outside in the middle of
// the run.
class SignalledStatus : public exporting::StatusSink
{
public:
    SignalledStatus(std::ostream& out, int signal, fs::path watched = {})
        : exporting::StatusSink(out), signal_(signal), watched_(std::move(watched))
    {
    }

protected:
    void Write(const std::string& text) override
    {
        std::error_code ec;
        if (signal_ != 0 && fs::exists(watched_.empty() ? store::WorkingCopyPath() : watched_, ec)) {
            const int signal = signal_;
            signal_ = 0;
            ::raise(signal);
        }
        exporting::StatusSink::Write(text);
    }

private:
    int signal_;
    fs::path watched_;
};

struct RunEnd
{
    int ExitStatus = -1; // -1 when a signal ended it
    int Signal = 0;
};

// Runs the autoexec file as a program of its own would: in a child process, which signal (0:
// none) stops during the run, or, with afterRun, once the run has handed its collection to the
// windows, or, with atCopyMade, the moment the run's opening has made its working copy.
// A child runs as the user of that id when as is given.
RunEnd RunInChild(const fs::path& folder, const fs::path& file, int signal, bool afterRun = false,
                  uid_t as = static_cast<uid_t>(-1), bool atCopyMade = false)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (as != static_cast<uid_t>(-1) && (::setgroups(0, nullptr) != 0 || ::setgid(as) != 0 || ::setuid(as) != 0))
            ::_exit(99);
        std::ostringstream out;
        SignalledStatus status(out, afterRun || atCopyMade ? 0 : signal);
        testsupport::RecordingUserInterface window;
        program::Program program(folder, window);
        if (atCopyMade)
            program.Hooks().DataBase.WorkingCopyMade = [signal] { ::raise(signal); };
        program.LoadIni();
        const exporting::AutoExecRunResult result = program.RunUnattended(file.string(), status, afterRun);
        if (afterRun && result.ProgramStaysOpen)
            ::raise(signal);
        ::_exit(result.ExitStatus);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return {};
    if (WIFSIGNALED(status))
        return {-1, WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

// The copies of a working copy that starts kept in the folder.
std::vector<std::string> KeptCopies(const fs::path& folder)
{
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(store::WorkingCopyCopyName))
            kept.push_back(entry.path().filename().string());
    return kept;
}

// What a start finds: the messages it shows (none when there is nothing to rescue).
std::vector<std::string> StartAfter(const fs::path& folder)
{
    testsupport::RecordingUserInterface ui;
    program::Program start(folder, ui);
    EXPECT_TRUE(start.KeepLeftoverWorkingCopy());
    return ui.messages;
}

constexpr uid_t Nobody = 65534;

struct NextRun
{
    int ExitStatus = -1;
    std::string Errors; // what it writes on standard error; its report goes to standard output
};

// The next run of the autoexec file as nobody, in a child, as cron starts it.
NextRun NextRunAsNobody(const fs::path& folder, const fs::path& file)
{
    int said[2];
    if (::pipe(said) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(said[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(99);
        std::ostringstream errors;
        std::ostringstream report;
        exporting::StatusSink status(errors);
        status.SetProgressWritten(false);
        status.SetReportStream(report);
        testsupport::RecordingUserInterface window;
        program::Program program(folder, window);
        program.LoadIni();
        const exporting::AutoExecRunResult result = program.RunUnattended(file.string(), status, false);
        const std::string text = errors.str();
        (void)!::write(said[1], text.data(), text.size());
        ::_exit(result.ExitStatus);
    }
    ::close(said[1]);
    NextRun next;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        next.Errors.append(buffer, static_cast<std::size_t>(n));
    ::close(said[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        next.ExitStatus = WEXITSTATUS(status);
    return next;
}

// A program folder of nobody's whose lock file is root's, as a run tried once with sudo leaves
// it: readable by nobody, not writable.
void GiveToNobodyWithRootsLockFile(const fs::path& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), Nobody, Nobody), 0) << entry.path();
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
    const shared::SingleInstanceLock roots(folder);
    ASSERT_FALSE(roots.HeldByAnother());
}

} // namespace

TEST(RunWorkingCopy, ARunThatHandsNothingToTheWindowsLeavesNoCopyForTheNextStart)
{
    struct Case
    {
        std::string what;
        std::vector<std::pair<std::size_t, std::string>> lines;
        bool headerOnly; // the fixture's header line alone: a standard log in which no map is found
        int signal;
        RunEnd end;
        bool atCopyMade = false;
    };
    const std::vector<Case> cases = {
        {"a run that does not save", {{26, "SaveDataBase=0"}}, false, 0, {0, 0}},
        {"a run whose log stores no map", {}, true, 0, {1, 0}},
        {"a run refused the save of a collection without a name", {{0, "DatabaseFile="}}, false, 0, {1, 0}},
        {"a run stopped by SIGTERM", {}, false, SIGTERM, {-1, SIGTERM}},
        {"a run stopped by SIGINT", {}, false, SIGINT, {-1, SIGINT}},
        {"a run stopped by SIGHUP at a log-out", {}, false, SIGHUP, {-1, SIGHUP}},
        {"a run stopped by SIGTERM as it makes its working copy", {}, false, SIGTERM, {-1, SIGTERM}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RunFolder run;
        const fs::path database = run.home.path() / "stats.kvd";
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
        std::string log = testsupport::Fixture("server1.log");
        if (c.headerOnly)
            log = log.substr(0, log.find("\r\n") + 2);
        run.home.Write("logs/server1.log", log);
        auto lines = run.CompleteLines();
        lines[6] = "ExportToHTML=0";
        for (const auto& [index, line] : c.lines)
            lines[index] = line;
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

        const RunEnd end = RunInChild(run.home.path(), file, c.signal, false, static_cast<uid_t>(-1), c.atCopyMade);
        EXPECT_EQ(end.ExitStatus, c.end.ExitStatus);
        EXPECT_EQ(end.Signal, c.end.Signal);
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
        EXPECT_EQ(StartAfter(run.home.path()), std::vector<std::string>{});
        EXPECT_EQ(KeptCopies(run.home.path()), std::vector<std::string>{});
    }
}

// A client-log run stopped by a signal while it converts its console takes its converted log with
// it, as it does its working copy: the console (a player's chat among it) is not left behind in the
// program folder, and the log stays for the next run.
TEST(RunWorkingCopy, AClientLogRunStoppedBySignalLeavesNoConvertedLog)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        testsupport::RunFolder run;
        const fs::path database = run.home.path() / "stats.kvd";
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data" / "Quake1Data.kvl",
                      run.home.path() / "Quake1Data.kvl", fs::copy_options::overwrite_existing);
        const std::string console =
            testsupport::ReadFileBytes(fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "quake1-obituaries.log");
        const fs::path log = run.home.Write("logs/console.log", console);
        auto lines = run.CompleteLines();
        lines[1] = "LogFile=" + log.string();
        lines[2] = "LogType=0";
        lines[6] = "ExportToHTML=0";
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
        const fs::path converted = run.home.path() / "StdLogTemp.tmp";

        const pid_t child = ::fork();
        if (child == 0) {
            std::ostringstream out;
            SignalledStatus status(out, signal, converted);
            testsupport::RecordingUserInterface window;
            program::Program program(run.home.path(), window);
            program.LoadIni();
            const exporting::AutoExecRunResult result = program.RunUnattended(file.string(), status, false);
            ::_exit(result.ExitStatus);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before its converted log was made: " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_FALSE(fs::exists(converted));
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
        EXPECT_TRUE(fs::exists(log));
    }
}

TEST(RunWorkingCopy, ANewUntitledCollectionARunMadeAndDidNotSaveIntoGoesWithTheRun)
{
    struct Case
    {
        std::string what;
        std::string save;
        bool untitledBefore; // an empty untitled collection is there before the run
        int signal;
        RunEnd end;
        bool untitledAfter;
    };
    const std::vector<Case> cases = {
        {"a run that does not save", "SaveDataBase=0", false, 0, {0, 0}, false},
        {"a run refused the save without a display", "SaveDataBase=1", false, 0, {1, 0}, false},
        {"a run stopped by SIGTERM", "SaveDataBase=0", false, SIGTERM, {-1, SIGTERM}, false},
        {"a run over an untitled file that was there before", "SaveDataBase=0", true, 0, {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RunFolder run;
        const fs::path untitled = run.home.path() / "[Untitled].kvd";
        if (c.untitledBefore) {
            ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(untitled));
        }
        run.home.Write("logs/server1.log", testsupport::Fixture("server1.log"));
        auto lines = run.CompleteLines();
        lines[0] = "DatabaseFile=";
        lines[6] = "ExportToHTML=0";
        lines[26] = c.save;
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

        const RunEnd end = RunInChild(run.home.path(), file, c.signal);
        EXPECT_EQ(end.ExitStatus, c.end.ExitStatus);
        EXPECT_EQ(end.Signal, c.end.Signal);
        EXPECT_EQ(fs::exists(untitled), c.untitledAfter);
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
        // What the run imported is still in its log.
        EXPECT_TRUE(fs::exists(run.home.path() / "logs/server1.log"));
    }
}

TEST(RunWorkingCopy, TheCopyOfARunKilledOutrightIsReplacedWithoutAWordButAWindowsCopyIsKept)
{
    struct Case
    {
        std::string what;
        bool handedToTheWindows; // the run keeps the program open, the windows go on with its collection
        bool kept;
        bool atCopyMade = false;
    };
    for (const Case& c : std::vector<Case>{{"a run killed during its import", false, false},
                                           {"a run killed the moment its working copy is made", false, false, true},
                                           {"windows killed after a run handed them its collection", true, true}}) {
        SCOPED_TRACE(c.what);
        testsupport::RunFolder run;
        const fs::path database = run.home.path() / "stats.kvd";
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
        run.home.Write("logs/server1.log", testsupport::Fixture("server1.log"));
        auto lines = run.CompleteLines();
        lines[3] = "DeleteLogAfterReading=0";
        lines[6] = "ExportToHTML=0";
        lines[26] = "SaveDataBase=0";
        lines[27] = c.handedToTheWindows ? "CloseKorvalo=0" : "CloseKorvalo=1";
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

        const RunEnd end =
            RunInChild(run.home.path(), file, SIGKILL, c.handedToTheWindows, static_cast<uid_t>(-1), c.atCopyMade);
        ASSERT_EQ(end.Signal, SIGKILL);
        ASSERT_TRUE(fs::exists(store::WorkingCopyPath()));

        const std::vector<std::string> told = StartAfter(run.home.path());
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
        if (c.kept) {
            EXPECT_EQ(KeptCopies(run.home.path()), std::vector<std::string>{"kvtemp copy.kvd"});
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("did not end"), std::string::npos) << told[0];
        } else {
            EXPECT_EQ(KeptCopies(run.home.path()), std::vector<std::string>{});
            EXPECT_EQ(told, std::vector<std::string>{});
        }
    }
}

// Where the lock file is root's (a run tried once with sudo), the folder's user cannot write into
// it. Its run's working copy says itself that it is a run's: the next run removes the copy of a run
// killed at any moment without a word and exits 0, as where the user owns the lock file, while a
// window's copy is still kept and offered, whatever an old record in the lock file names.
TEST(RunWorkingCopy, UnderRootsLockFileAKilledRunsCopyGoesQuietlyAndAWindowsCopyIsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    struct Case
    {
        std::string what;
        int signal; // 0: no run; the user's window crashed with its work in the working copy
        bool atCopyMade;
        bool kept;
    };
    for (const Case& c : std::vector<Case>{
             {"the user's run stopped by SIGTERM", SIGTERM, false, false},
             {"the user's run killed outright during its import", SIGKILL, false, false},
             {"the user's run killed outright the moment its copy is made", SIGKILL, true, false},
             {"the user's window copy at an inode an old record in root's lock file names", 0, false, true}}) {
        SCOPED_TRACE(c.what);
        testsupport::RunFolder run;
        const fs::path folder = run.home.path();
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(folder / "stats.kvd"));
        run.home.Write("logs/server1.log", testsupport::Fixture("server1.log"));
        auto lines = run.CompleteLines();
        lines[3] = "DeleteLogAfterReading=0";
        lines[6] = "ExportToHTML=0";
        lines[26] = "SaveDataBase=0";
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
        if (c.signal == 0)
            fs::copy_file(folder / "stats.kvd", store::WorkingCopyPath());
        ASSERT_NO_FATAL_FAILURE(GiveToNobodyWithRootsLockFile(folder));
        const fs::path lockFile = folder / shared::InstanceLockName;
        if (c.signal == 0) {
            struct stat copy
            {
            };
            ASSERT_EQ(::stat(store::WorkingCopyPath().c_str(), &copy), 0);
            std::ofstream(lockFile) << "run " << copy.st_dev << ' ' << copy.st_ino << '\n';
        } else {
            const RunEnd end = RunInChild(folder, file, c.signal, false, Nobody, c.atCopyMade);
            ASSERT_EQ(end.Signal, c.signal);
        }
        struct stat lock
        {
        };
        ASSERT_EQ(::stat(lockFile.c_str(), &lock), 0);
        ASSERT_EQ(lock.st_uid, 0u);

        const NextRun next = NextRunAsNobody(folder, file);
        // A window's work kept aside needs the operator: the run says so and ends non-zero.
        EXPECT_EQ(next.ExitStatus, c.kept ? 1 : 0) << next.Errors;
        if (c.kept) {
            EXPECT_NE(next.Errors.find("did not end"), std::string::npos) << next.Errors;
        } else {
            EXPECT_EQ(next.Errors, "");
        }
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
        EXPECT_FALSE(fs::exists(store::RunsWorkingCopyName(store::WorkingCopyPath())));
        EXPECT_EQ(KeptCopies(folder),
                  c.kept ? std::vector<std::string>{"kvtemp copy.kvd"} : std::vector<std::string>{});
    }
}

// Root's run killed outright leaves its copy root's: under its second name alone while it copies
// (private until the copy is complete), under both names after the copy of a private collection.
// No Korvalo of the folder runs while the user's run holds the folder's lock, so the copy is a dead
// run's: the user's next run replaces it without a word instead of failing, run after run, on a
// name it cannot make or a copy it takes for a running program's.
TEST(RunWorkingCopy, ACopyRootsKilledRunLeftDoesNotStopTheUsersRuns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "killed once its copy had both names" : "killed while it copied");
        testsupport::RunFolder run;
        const fs::path folder = run.home.path();
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(folder / "stats.kvd"));
        ASSERT_EQ(::chmod((folder / "stats.kvd").c_str(), 0600), 0);
        run.home.Write("logs/server1.log", testsupport::Fixture("server1.log"));
        auto lines = run.CompleteLines();
        lines[3] = "DeleteLogAfterReading=0";
        lines[6] = "ExportToHTML=0";
        lines[26] = "SaveDataBase=0";
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
        ASSERT_NO_FATAL_FAILURE(GiveToNobodyWithRootsLockFile(folder));
        const fs::path secondName = store::RunsWorkingCopyName(store::WorkingCopyPath());
        if (copied)
            fs::copy_file(folder / "stats.kvd", secondName);
        else
            std::ofstream(secondName) << std::string(4096, 'S');
        ASSERT_EQ(::chmod(secondName.c_str(), 0600), 0);
        if (copied) {
            ASSERT_EQ(::link(secondName.c_str(), store::WorkingCopyPath().c_str()), 0);
        }

        const NextRun next = NextRunAsNobody(folder, file);
        EXPECT_EQ(next.ExitStatus, 0) << next.Errors;
        EXPECT_EQ(next.Errors, "");
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
        EXPECT_FALSE(fs::exists(secondName));
        EXPECT_EQ(KeptCopies(folder), std::vector<std::string>{});
    }
}
