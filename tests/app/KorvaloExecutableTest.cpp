#include "export/AutoExecFixture.h"
#include "export/FileHolder.h"
#include "shared/Sha256.h"
#include "shared/SingleInstance.h"
#include "shared/Text.h"
#include "site/GraphImages.h"
#include "store/DataBaseFile.h"
#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <csignal>
#include <cstdio>
#include <optional>
#include <set>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path KorvaloExecutable() { return fs::path(KORVALO_EXECUTABLE); }

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Outcome
{
    int exitStatus = -1;
    std::string stdoutText;
    std::string stderrText;
};

// Runs korvalo with the test's program folder and no display, and no Qt platform chosen for it.
// Qt's own notes are kept out of stderr by a private runtime folder, so stderr holds the program's
// lines only. The program folder is the test's folder unless programFolder names another.
Outcome RunKorvaloWith(const testsupport::TempHome& home, const std::vector<std::string>& arguments,
                       fs::path programFolder = {}, const std::string& displayRunner = {},
                       const fs::path& executable = KorvaloExecutable())
{
    const fs::path output = home.path() / "stdout.txt";
    const fs::path errors = home.path() / "stderr.txt";
    const fs::path runtime = home.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    if (programFolder.empty())
        programFolder = home.path();
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" + Quoted(runtime.string()) +
        " KORVALO_HOME=" + Quoted(programFolder.string()) + " " + displayRunner + (displayRunner.empty() ? "" : " ") +
        Quoted(executable.string());
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    command += " >" + Quoted(output.string()) + " 2>" + Quoted(errors.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.stdoutText = testsupport::ReadFileBytes(output);
    outcome.stderrText = testsupport::ReadFileBytes(errors);
    fs::remove(output);
    fs::remove(errors);
    return outcome;
}

Outcome RunKorvalo(const testsupport::TempHome& home, const std::string& argument, fs::path programFolder = {})
{
    return RunKorvaloWith(home, {argument}, std::move(programFolder));
}

// The last line of a text.
std::string LastLine(std::string text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// The second user the tests act as, nobody (65534), and the runner that runs the program as it.
constexpr unsigned Nobody = 65534;
constexpr const char* AsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

// Why a test cannot act as a second user here (it needs root and setpriv); "" when it can.
std::string WhyNoSecondUser()
{
    if (::geteuid() != 0)
        return "acting as a second user needs root";
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
        return "setpriv is not installed: no way to run as another user";
    return {};
}

// Gives folder and everything in it to nobody, but for what lies in rootsOwn (left root's).
void GiveToNobody(const fs::path& folder, const fs::path& rootsOwn = {})
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (rootsOwn.empty() || !entry.path().string().starts_with(rootsOwn.string())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), Nobody, Nobody), 0) << entry.path();
        }
    }
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
}

// Puts the test server log server1.log into run's logs folder, where its autoexec file reads.
void PutTheServerLog(testsupport::RunFolder& run)
{
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", run.home.path() / "logs" / "server1.log",
                  fs::copy_options::overwrite_existing);
}

// An autoexec file "import.kvc" in run's home that imports logs/server1.log (there) into an empty
// stats.kvd and keeps all three as they were: no export, no save, the log not deleted.
fs::path ImportOnlyRun(testsupport::RunFolder& run)
{
    auto lines = run.CompleteLines();
    lines[6] = "ExportToHTML=0";
    lines[26] = "SaveDataBase=0";
    lines[3] = "DeleteLogAfterReading=0";
    const fs::path file = run.home.Write("import.kvc", testsupport::JoinCrLf(lines));
    testsupport::MakeEmptyCollection(run.home.path() / "stats.kvd", 0);
    PutTheServerLog(run);
    return file;
}

} // namespace

TEST(KorvaloExecutable, CommandLineWithoutADisplay)
{
    testsupport::TempHome home;
    const fs::path program = home.path() / "program";
    fs::create_directories(program);
    const std::string collection = home.Write("stats.kvd", "x").string();
    const std::string folderRun = (home.path() / "nightly.kvc").string();
    fs::create_directories(folderRun);
    const std::string usage = "Usage: korvalo [collection.kvd]  or  korvalo run.kvc\n";
    const std::string noDisplay =
        "There is no display for the windows: without one Korvalo runs an autoexec file only.\n";
    struct Case
    {
        std::vector<std::string> arguments;
        std::string stdoutText;
        std::string stderrText;
        int exitStatus;
    };
    const std::vector<Case> cases = {
        {{"--help"}, usage, "", 0},
        {{"-h"}, usage, "", 0},
        {{"/logs/server.log"},
         "",
         "File has to have kvc (autoexec) or kvd (database) ending! (/logs/server.log)\n" + usage,
         2},
        {{"missing.kvc"},
         "",
         "Could not find the file (missing.kvc) with autoexec information!\nLooked for: " +
             (fs::current_path() / "missing.kvc").string() + " and " + (program / "missing.kvc").string() + "\n",
         1},
        {{}, "", noDisplay + usage, 2},
        // A collection, there or not, is said to be one: only the windows open it.
        {{collection},
         "",
         collection +
             " is a collection (kvd): only the windows open a collection, and there is no display for "
             "them. Without one Korvalo runs an autoexec file (kvc) only.\n" +
             usage,
         2},
        {{"results.kvd"},
         "",
         "results.kvd is a collection (kvd): only the windows open a collection, and there is no display for them. "
         "Without one Korvalo runs an autoexec file (kvc) only.\n" +
             usage,
         2},
        {{folderRun}, "", folderRun + " is a folder, not an autoexec file (kvc)!\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(no argument)" : c.arguments.front());
        const Outcome outcome = RunKorvaloWith(home, c.arguments, program);
        EXPECT_EQ(outcome.stdoutText, c.stdoutText);
        EXPECT_EQ(outcome.stderrText, c.stderrText);
        EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    }
}

TEST(KorvaloExecutable, ASecondInstanceIsRefused)
{
    testsupport::TempHome home;
    shared::SingleInstanceLock running(home.path());
    ASSERT_FALSE(running.HeldByAnother());
    const auto outcome = RunKorvalo(home, "/logs/server.txt");
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_TRUE(outcome.stderrText.ends_with("Korvalo is already running!\n")) << outcome.stderrText;
}

// Two accounts, each with its program folder, whose collections lie in one folder (the data folder
// both collections keep) import a client log each at the same time, and delete it: each run
// converts into a file of its own, and each collection stores its own console, none of the other's.
// The consoles are long enough that their converted logs are imported from their files.
TEST(KorvaloExecutable, TwoClientLogRunsAtOnceWithCollectionsInOneFolderStoreEachItsOwnConsole)
{
    struct Account
    {
        std::string killer, victim; // the players of its console
        testsupport::TempHome home; // its program folder
        fs::path collection, log, kvc;
        Outcome outcome;
    };
    testsupport::TempHome shared;
    const fs::path data = shared.path() / "collections";
    fs::create_directories(data);
    Account accounts[2] = {{"Alpha", "Bravo", {}, {}, {}, {}, {}}, {"Charlie", "Delta", {}, {}, {}, {}, {}}};
    const std::string fixture =
        testsupport::ReadFileBytes(fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "quake1-obituaries.log");
    const std::size_t level = fixture.find("\x02") + fixture.substr(fixture.find("\x02")).find("\r\n") + 2;
    for (Account& account : accounts) {
        account.collection = data / (account.killer + ".kvd");
        {
            store::Collection collection;
            collection.KVOptions = store::StartupKVOptions();
            collection.KVOptions.DataDir = data.string() + "/";
            collection.DataBaseFileName = account.collection.string();
            shared::TableView view = shared::TableView::Ranking;
            testsupport::RecordingUserInterface ui;
            ASSERT_TRUE(store::NewDataBase(collection, view, ui, {}).has_value());
            store::DeleteWorkingCopy(collection);
        }
        // One map: the fixture's banner, then its obituaries over and over, the players renamed.
        const auto players = [&](const std::string& text) {
            return testsupport::ReplaceAll(testsupport::ReplaceAll(text, "Alpha", account.killer), "Bravo",
                                           account.victim);
        };
        std::string console = players(fixture.substr(0, level));
        const std::string obituaries = players(fixture.substr(level));
        while (console.size() < std::size_t{5} << 20)
            console += obituaries;
        account.log = account.home.Write("logs/console.log", console);
        fs::create_directories(account.home.path() / "html");
        auto lines = testsupport::SplitCrLf(
            testsupport::ReplaceAll(testsupport::Fixture("complete.kvc"), "@DIR@", account.home.path().string()));
        ASSERT_NE(std::find(lines.begin(), lines.end(), "DeathDataFile=Quake1Data.kvl"), lines.end());
        lines[0] = "DatabaseFile=" + account.collection.string();
        lines[1] = "LogFile=" + account.log.string();
        lines[2] = "LogType=0";
        lines[6] = "ExportToHTML=0";
        account.kvc = account.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    }
    std::vector<std::thread> runs;
    for (Account& account : accounts)
        runs.emplace_back([&account] { account.outcome = RunKorvaloWith(account.home, {account.kvc.string()}); });
    for (std::thread& run : runs)
        run.join();

    for (const Account& account : accounts) {
        SCOPED_TRACE(account.killer);
        const Account& other = &account == &accounts[0] ? accounts[1] : accounts[0];
        EXPECT_EQ(account.outcome.exitStatus, 0) << account.outcome.stderrText;
        EXPECT_FALSE(fs::exists(account.log));
        const auto players = [&](const Account& of) {
            return testsupport::Count(account.collection, "SELECT count(*) FROM Players WHERE PlayerName IN ('" +
                                                              of.killer + "', '" + of.victim + "')");
        };
        EXPECT_EQ(players(account), 2);
        EXPECT_EQ(players(other), 0);
        EXPECT_EQ(testsupport::Count(account.collection, "SELECT count(*) FROM Maps"), 1);
        EXPECT_FALSE(fs::exists(account.home.path() / "StdLogTemp.tmp"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);
}

TEST(KorvaloExecutable, AMalformedAutoExecFileEndsTheRunWithItsMessage)
{
    testsupport::TempHome home;
    home.Write("run.kvc", "DatabaseFile=" + (home.path() / "missing.kvd").string() + "\r\n");
    const auto outcome = RunKorvalo(home, "run.kvc");
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.stderrText.find("Database not found! Check autoexec file!"), std::string::npos);
    EXPECT_FALSE(fs::exists(home.path() / "~kvtemp.kvd"));
}

namespace {

using testsupport::Count;

} // namespace

TEST(KorvaloExecutable, UnattendedRunImportsSavesAndDeletesTheLog)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    const fs::path log = run.home.path() / "logs" / "server1.log";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
    ASSERT_EQ(Count(database, "SELECT count(*) FROM Maps"), 0);
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", log,
                  fs::copy_options::overwrite_existing);
    auto lines = run.CompleteLines(); // names stats.kvd and logs/server1.log; saves, deletes, closes
    lines[6] = "ExportToHTML=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

    const auto outcome = RunKorvalo(run.home, file.string());
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Maps WHERE MapName = 'q2dm3'"), 1);
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Players"), 3);
    // The fixture's one map: three players; its frag rows are the game start, three connects and
    // four kills.
    // The summary is the run's output; nothing needs the operator.
    EXPECT_EQ(outcome.stdoutText, "Summary: collection " + database.string() +
                                      " (saved); imported games 1, maps 1, players 3, frag rows 8, skipped lines 0; "
                                      "no site written\n");
    EXPECT_EQ(outcome.stderrText, "");

    // A log that cannot be read is kept, the collection stays as it was, and the run fails.
    run.home.Write("logs/server1.log", "no standard log here\r\n");
    const std::string before = testsupport::ReadFileBytes(database);
    const auto failed = RunKorvalo(run.home, file.string());
    EXPECT_NE(failed.exitStatus, 0);
    EXPECT_TRUE(fs::exists(log));
    EXPECT_EQ(testsupport::ReadFileBytes(database), before);
}

// The user keeps the templates in a folder of their own, linked into the program folder: the first
// run names the link in its report (stdout) and ends 0; the next runs leave it unsaid while it
// stays.
TEST(KorvaloExecutable, ALinkOfTheUsersIsNamedInOneRunsReportOnly)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    PutTheServerLog(run);
    auto lines = run.CompleteLines();
    lines[3] = "DeleteLogAfterReading=0";
    lines[6] = "ExportToHTML=0";
    lines[11] = "MinKillsOfPlayer=0";
    lines[26] = "SaveDataBase=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    const fs::path program = run.home.path() / "program";
    fs::create_directories(program);
    fs::create_directories(run.home.path() / "our-templates");
    fs::create_directory_symlink(run.home.path() / "our-templates", program / "templates");

    const std::string named = "symbolic link where Korvalo keeps a file it ships: templates.";
    for (const bool first : {true, false, false}) {
        SCOPED_TRACE(first ? "the first run" : "a later run");
        const auto outcome = RunKorvalo(run.home, file.string(), program);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
        EXPECT_EQ(outcome.stderrText, "");
        EXPECT_EQ(outcome.stdoutText.find(named) != std::string::npos, first) << outcome.stdoutText;
        EXPECT_TRUE(LastLine(outcome.stdoutText).starts_with("Summary: ")) << outcome.stdoutText;
    }
    EXPECT_TRUE(fs::is_symlink(program / "templates"));
    EXPECT_TRUE(fs::is_empty(run.home.path() / "our-templates"));
}

// With a display the run shows its status window; its summary goes to stdout all the same, and
// nothing waits for a person.
TEST(KorvaloExecutable, UnattendedRunWithADisplayStillWritesItsSummaryToStdout)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no display to run with";
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
    PutTheServerLog(run);
    auto lines = run.CompleteLines(); // saves, deletes the log and closes
    lines[6] = "ExportToHTML=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

    const auto outcome = RunKorvaloWith(run.home, {file.string()}, {}, "timeout 120 xvfb-run -a");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
    // stderr is a file here, so it keeps to what needs the operator: nothing.
    EXPECT_EQ(outcome.stdoutText, "Summary: collection " + database.string() +
                                      " (saved); imported games 1, maps 1, players 3, frag rows 8, "
                                      "skipped lines 0; no site written\n");
    EXPECT_EQ(outcome.stderrText, "");
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Maps WHERE MapName = 'q2dm3'"), 1);
}

// An X server of the test's own that lets in only those that show its cookie (Cookies()), as
// another user's desktop session does (runuser in it); ended with the test. Empty Display() when
// Xvfb or xauth is not there.
class CookieXServer
{
public:
    explicit CookieXServer(const fs::path& folder)
    {
        if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
            return;
        std::string name;
        for (int number = 4300; number < 4400 && name.empty(); ++number) {
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
                !fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                name = ":" + std::to_string(number);
        }
        cookies_ = folder / "xvfb.auth";
        const fs::path& cookies = cookies_;
        const std::string add = "xauth -q -f " + Quoted(cookies.string()) + " add " + name +
                                " . 0123456789abcdef0123456789abcdef >/dev/null 2>&1";
        if (name.empty() || std::system(add.c_str()) != 0)
            return;
        server_ = ::fork();
        if (server_ == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-auth", cookies.c_str(), "-nolisten", "tcp", nullptr);
            ::_exit(127);
        }
        const fs::path socket = "/tmp/.X11-unix/X" + name.substr(1);
        for (int wait = 0; wait < 100 && server_ > 0 && !fs::exists(socket); ++wait)
            ::usleep(50000);
        if (server_ > 0 && fs::exists(socket))
            display_ = name;
    }
    ~CookieXServer()
    {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    CookieXServer(const CookieXServer&) = delete;
    CookieXServer& operator=(const CookieXServer&) = delete;
    const std::string& Display() const { return display_; }
    const fs::path& Cookies() const { return cookies_; }

private:
    pid_t server_ = -1;
    std::string display_;
    fs::path cookies_;
};

// A display named but not to be opened (another user's, as with runuser in a desktop session; a
// forwarded one that is gone; a platform the user or the desktop chose in QT_QPA_PLATFORM, empty
// among them): a run that needs no window runs without one, quietly, as with no display at all,
// and never aborts; a start of the windows says in one line that it cannot open the display.
TEST(KorvaloExecutable, ADisplayThatCannotBeOpenedStopsOnlyTheWindows)
{
    // A display number no X server listens on.
    std::string gone;
    for (int number = 4242; number < 4300 && gone.empty(); ++number) {
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            gone = ":" + std::to_string(number);
    }
    ASSERT_FALSE(gone.empty());

    testsupport::RunFolder run;
    const CookieXServer refusing(run.home.path());
    const std::string noCookie = "XAUTHORITY=" + Quoted((run.home.path() / "no-cookie").string());
    struct Case
    {
        std::string display;
        std::string environment;
    };
    std::vector<Case> cases = {
        {gone, "DISPLAY=" + gone},
        {gone, "DISPLAY=" + gone + " QT_QPA_PLATFORM=xcb"},
        {gone, "DISPLAY=" + gone + " QT_QPA_PLATFORM="},
        {"wayland-42", "WAYLAND_DISPLAY=wayland-42 QT_QPA_PLATFORM=wayland"},
    };
    if (refusing.Display().empty()) {
        ADD_FAILURE() << "Xvfb or xauth is missing: the display that refuses this user is not tried";
    } else {
        cases.push_back({refusing.Display(), "DISPLAY=" + refusing.Display() + " " + noCookie});
        cases.push_back(
            {refusing.Display(), "DISPLAY=" + refusing.Display() + " " + noCookie + " QT_QPA_PLATFORM=xcb"});
    }

    const fs::path database = run.home.path() / "stats.kvd";
    auto lines = run.CompleteLines(); // exports, saves, deletes the log and closes
    lines[11] = "MinKillsOfPlayer=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string unusable = "env " + c.environment;
        fs::remove(database);
        fs::remove_all(run.home.path() / "html");
        fs::create_directories(run.home.path() / "html");
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log",
                      run.home.path() / "logs" / "server1.log", fs::copy_options::overwrite_existing);
        const auto ran = RunKorvaloWith(run.home, {file.string()}, {}, unusable);
        EXPECT_EQ(ran.exitStatus, 0) << ran.stderrText;
        EXPECT_EQ(ran.stderrText, "");
        EXPECT_TRUE(ran.stdoutText.starts_with("Summary: collection " + database.string() + " (saved); "))
            << ran.stdoutText;
        EXPECT_TRUE(fs::is_regular_file(run.home.path() / "html" / "main.html"));
        EXPECT_EQ(Count(database, "SELECT count(*) FROM Maps WHERE MapName = 'q2dm3'"), 1);

        const std::string cannot = "Korvalo cannot open the display " + c.display +
                                   " for its windows (this user may not use it, or it is gone): start the windows "
                                   "where the display may be used; an autoexec file (kvc) runs without one.\n";
        for (const std::vector<std::string>& windows : {std::vector<std::string>{}, {database.string()}}) {
            SCOPED_TRACE(windows.empty() ? "(no argument)" : windows.front());
            const auto started = RunKorvaloWith(run.home, windows, {}, unusable);
            EXPECT_EQ(started.exitStatus, 1);
            EXPECT_EQ(started.stderrText, cannot);
            EXPECT_EQ(started.stdoutText, "");
        }
    }
}

// SIGTERM at any moment of a start with its windows ends the program and frees the program
// folder's lock: a start that lived on, hidden, would have every later start and run refused as
// "already running".
TEST(KorvaloExecutable, ASignalDuringAWindowsStartEndsItAndFreesTheLock)
{
    testsupport::TempHome home;
    const CookieXServer display(home.path());
    if (display.Display().empty())
        GTEST_SKIP() << "Xvfb or xauth is not installed: no display to start the windows on";
    const fs::path runtime = home.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::string executable = KorvaloExecutable().string();
    const std::vector<std::string> environment = {
        "DISPLAY=" + display.Display(), "XAUTHORITY=" + display.Cookies().string(),
        "XDG_RUNTIME_DIR=" + runtime.string(), "KORVALO_HOME=" + home.path().string(),
        "PATH=" + std::string(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin")};
    for (const int delay : {0, 50, 150, 300, 600, 1000, 2000}) {
        SCOPED_TRACE("SIGTERM after " + std::to_string(delay) + " ms");
        const pid_t start = ::fork();
        ASSERT_GE(start, 0);
        if (start == 0) {
            const int quiet = ::open("/dev/null", O_RDWR);
            ::dup2(quiet, STDIN_FILENO);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            std::vector<char*> env;
            for (const std::string& variable : environment)
                env.push_back(const_cast<char*>(variable.c_str()));
            env.push_back(nullptr);
            ::execle(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr), env.data());
            ::_exit(127);
        }
        ::usleep(static_cast<useconds_t>(delay) * 1000);
        ASSERT_EQ(::kill(start, SIGTERM), 0);
        int status = 0;
        pid_t ended = 0;
        for (int wait = 0; wait < 200 && ended == 0; ++wait) {
            ended = ::waitpid(start, &status, WNOHANG);
            if (ended == 0)
                ::usleep(50000);
        }
        EXPECT_EQ(ended, start) << "the start lives on 10 s after the signal";
        if (ended != start) {
            ::kill(start, SIGKILL);
            ::waitpid(start, &status, 0);
            continue;
        }
        // Ended as a close ends it, or by the signal itself before the windows took it.
        EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
            << status;
        const shared::SingleInstanceLock next(home.path());
        EXPECT_FALSE(next.HeldByAnother()) << next.Message();
    }
}

// A run started by cron mails whatever it writes: without a terminal it writes its summary to
// stdout and its errors to stderr, never its progress nor the toolkit's notes (Qt's own note on a
// missing runtime folder among them). A person at a terminal sees the progress as well.
TEST(KorvaloExecutable, AScheduledRunWritesOnlyItsErrorsAndSummary)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
    const fs::path log = run.home.path() / "logs" / "server1.log";
    auto lines = run.CompleteLines(); // saves, deletes the log and closes
    lines[6] = "ExportToHTML=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    const std::string summary =
        "Summary: collection " + database.string() +
        " (saved); imported games 1, maps 1, players 3, frag rows 8, skipped lines 0; no site written";
    // As cron starts it: no display, no runtime folder, stdin from /dev/null, stderr to a file.
    const std::string program =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR KORVALO_HOME=" +
        Quoted(run.home.path().string()) + " " + Quoted(KorvaloExecutable().string()) + " " + Quoted(file.string());
    const fs::path errors = run.home.path() / "errors.txt";
    const fs::path output = run.home.path() / "output.txt";
    const auto scheduled = [&] {
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", log,
                      fs::copy_options::overwrite_existing);
        const int status = std::system(
            (program + " </dev/null >" + Quoted(output.string()) + " 2>" + Quoted(errors.string())).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(scheduled(), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(errors), "");
    EXPECT_EQ(testsupport::ReadFileBytes(output), summary + "\n");

    // A failing run writes its error to stderr and its summary to stdout, and fails.
    run.home.Write("logs/server1.log", "no standard log here\r\n");
    const int failed =
        std::system((program + " </dev/null >" + Quoted(output.string()) + " 2>" + Quoted(errors.string())).c_str());
    EXPECT_NE(WIFEXITED(failed) ? WEXITSTATUS(failed) : 0, 0);
    const std::string failedText = testsupport::ReadFileBytes(errors);
    EXPECT_NE(failedText.find("The log is kept: " + log.string() + "\n"), std::string::npos) << failedText;
    EXPECT_EQ(failedText.find("Summary:"), std::string::npos) << failedText;
    EXPECT_TRUE(
        testsupport::ReadFileBytes(output).starts_with("Summary: collection " + database.string() + " (not saved)"))
        << testsupport::ReadFileBytes(output);
    EXPECT_EQ(failedText.find("Loading database!"), std::string::npos) << failedText;
    EXPECT_EQ(failedText.find("QStandardPaths"), std::string::npos) << failedText;

    // At a terminal the progress is written as well.
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script is not installed: no terminal to run with";
    // A new collection: the first run's save remembers the log it deleted, so the same log again
    // would be taken for one already stored.
    fs::remove(database);
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", log,
                  fs::copy_options::overwrite_existing);
    const fs::path typescript = run.home.path() / "terminal.txt";
    const int watched = std::system(
        ("script -qec " + Quoted(program) + " /dev/null </dev/null >" + Quoted(typescript.string())).c_str());
    EXPECT_EQ(WIFEXITED(watched) ? WEXITSTATUS(watched) : -1, 0);
    const std::string terminal = testsupport::ReadFileBytes(typescript);
    EXPECT_NE(terminal.find("Loading database!"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(summary), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("QStandardPaths"), std::string::npos) << terminal;
}

TEST(KorvaloExecutable, UnattendedRunWritesThePlainSiteWithItsDecorationsAndCloses)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    // The plain site; a new collection would take the templates.
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    PutTheServerLog(run);
    auto lines = run.CompleteLines(); // exports, saves, deletes the log and closes (CloseKorvalo=1)
    ASSERT_EQ(lines[6], "ExportToHTML=1");
    ASSERT_EQ(lines[27], "CloseKorvalo=1");
    lines[11] = "MinKillsOfPlayer=0";
    // The decorations the program ships, copied into the program folder the first start makes.
    lines[37] = "TopLogo=velmbanner.jpg";
    lines[38] = "BotLogo=velmbut.gif";
    lines[39] = "WallPaper=wall3.jpg";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

    const fs::path program = run.home.path() / "program"; // not there yet: a first start
    const auto outcome = RunKorvalo(run.home, file.string(), program);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
    EXPECT_EQ(outcome.stderrText.find("Could not"), std::string::npos) << outcome.stderrText;
    const fs::path site = run.home.path() / "html";
    for (const char* page : {"main.html", "legend.html", "rank0.html"})
        EXPECT_TRUE(fs::is_regular_file(site / page)) << page;
    for (const char* decoration : {"velmbanner.jpg", "velmbut.gif", "wall3.jpg"}) {
        ASSERT_TRUE(fs::is_regular_file(site / "images" / decoration)) << decoration << "\n" << outcome.stderrText;
        EXPECT_EQ(testsupport::ReadFileBytes(site / "images" / decoration),
                  testsupport::ReadFileBytes(program / decoration))
            << decoration;
    }
    const std::string front = testsupport::ReadFileBytes(site / "main.html");
    EXPECT_NE(front.find("<IMG SRC=\"images/velmbanner.jpg\">"), std::string::npos);
    EXPECT_NE(front.find("BACKGROUND=\"images/wall3.jpg\""), std::string::npos);
    EXPECT_THAT(testsupport::BrokenSiteLinks(site), ::testing::IsEmpty());
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Maps WHERE MapName = 'q2dm3'"), 1);
}

// The program hands its chart drawing to the unattended run: the map pages of the plain site
// show graph images drawn offscreen at the size the autoexec file asks.
TEST(KorvaloExecutable, UnattendedRunDrawsTheGraphImagesOfTheMapPages)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    PutTheServerLog(run);
    auto lines = run.CompleteLines();
    lines[11] = "MinKillsOfPlayer=0";
    ASSERT_EQ(lines[17].rfind("NormalMapTable=", 0), 0u) << lines[17];
    ASSERT_EQ(lines[20].rfind("ExportGraphs=", 0), 0u) << lines[20];
    ASSERT_EQ(lines[25].rfind("GraphFormat=", 0), 0u) << lines[25];
    lines[17] = "NormalMapTable=1";
    lines[20] = "ExportGraphs=1";
    lines[23] = "GraphWidth=320";
    lines[24] = "GraphHeight=200";
    lines[25] = "GraphFormat=png";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

    const auto outcome = RunKorvalo(run.home, file.string(), run.home.path() / "program");
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
    const fs::path site = run.home.path() / "html";
    std::vector<std::string> images;
    for (const auto& entry : fs::directory_iterator(site)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("g", 0) != 0 || entry.path().extension() != ".html")
            continue;
        const std::string html = testsupport::ReadFileBytes(entry.path());
        for (auto at = html.find("images/GRAPH"); at != std::string::npos; at = html.find("images/GRAPH", at + 1))
            images.push_back(html.substr(at + 7, html.find_first_of("'\">", at) - at - 7));
    }
    ASSERT_FALSE(images.empty()) << outcome.stderrText;
    for (const std::string& image : images) {
        SCOPED_TRACE(image);
        const std::string png = testsupport::ReadFileBytes(site / "images" / image);
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        const auto number = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(number(16), 320u);
        EXPECT_EQ(number(20), 200u);
    }
    EXPECT_THAT(testsupport::BrokenSiteLinks(site), ::testing::IsEmpty());
}

// Every graph format the export offers: jpg, png, bmp and rle (a BMP whose rows are run-length
// compressed) give each graph image in that format; "pic", which the autoexec file accepts but no
// writer here writes, gives none, and the run says why on stderr and ends non-zero, its summary
// saying that the site went without its graphs. The maps are stored and the log deleted all the
// same: the pages are published.
TEST(KorvaloExecutable, UnattendedRunWritesTheGraphFormatItOffersOrSaysWhyNot)
{
    struct Case
    {
        const char* format;
        std::string start;  // the first bytes of every image; "": no image is written
        int bmpCompression; // the BMP header's compression field, or -1
    };
    const Case cases[] = {
        {"jpg", "\xFF\xD8\xFF", -1}, {"png", "\x89PNG", -1}, {"bmp", "BM", 0}, {"rle", "BM", 1}, {"pic", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        testsupport::RunFolder run;
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(run.home.path() / "stats.kvd", 0));
        const fs::path log = run.home.path() / "logs" / "server1.log";
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", log,
                      fs::copy_options::overwrite_existing);
        auto lines = run.CompleteLines();
        lines[11] = "MinKillsOfPlayer=0";
        ASSERT_EQ(lines[20], "ExportGraphs=1");
        ASSERT_EQ(lines[25].rfind("GraphFormat=", 0), 0u) << lines[25];
        lines[17] = "NormalMapTable=1";
        lines[23] = "GraphWidth=320";
        lines[24] = "GraphHeight=200";
        lines[25] = std::string("GraphFormat=") + c.format;
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

        const auto outcome = RunKorvalo(run.home, file.string(), run.home.path() / "program");
        const fs::path site = run.home.path() / "html";
        std::vector<std::string> images;
        for (const auto& entry : fs::directory_iterator(site / "images")) {
            if (const std::string name = entry.path().filename().string();
                name.starts_with("GRAPH") || name.starts_with("DEBRIEF"))
                images.push_back(name);
        }
        std::set<std::string> linked;
        for (const auto& entry : fs::directory_iterator(site)) {
            if (entry.path().extension() != ".html")
                continue;
            const std::string html = testsupport::ReadFileBytes(entry.path());
            for (const char* image : {"images/GRAPH", "images/DEBRIEF"})
                for (auto at = html.find(image); at != std::string::npos; at = html.find(image, at + 1))
                    linked.insert(html.substr(at + 7, html.find_first_of("'\">", at) - at - 7));
        }
        EXPECT_THAT(testsupport::BrokenSiteLinks(site), ::testing::IsEmpty());
        EXPECT_TRUE(fs::is_regular_file(site / "main.html"));
        EXPECT_FALSE(fs::exists(log));

        if (c.start.empty()) {
            EXPECT_EQ(outcome.exitStatus, 1);
            EXPECT_EQ(outcome.stderrText, std::string(site::PicFormatProblem) + "\n");
            EXPECT_THAT(images, ::testing::IsEmpty());
            EXPECT_THAT(linked, ::testing::IsEmpty());
            EXPECT_THAT(LastLine(outcome.stdoutText),
                        ::testing::EndsWith("site written to " + site.string() + "/ without its graph images"));
            continue;
        }
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
        EXPECT_EQ(outcome.stderrText, "");
        EXPECT_THAT(LastLine(outcome.stdoutText), ::testing::EndsWith("site written to " + site.string() + "/"));
        ASSERT_FALSE(images.empty());
        EXPECT_EQ(linked, std::set<std::string>(images.begin(), images.end()));
        for (const std::string& image : images) {
            SCOPED_TRACE(image);
            EXPECT_TRUE(image.ends_with("." + shared::AsciiUpper(c.format)));
            const std::string bytes = testsupport::ReadFileBytes(site / "images" / image);
            ASSERT_GE(bytes.size(), 34u);
            EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
            if (c.bmpCompression >= 0) {
                EXPECT_EQ(static_cast<int>(bytes[30]), c.bmpCompression);
            }
        }
    }
}

// Width and height of a PNG file's bytes; zeros when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& png)
{
    if (png.size() < 24 || png.substr(1, 3) != "PNG")
        return {0, 0};
    const auto number = [&](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    return {number(16), number(20)};
}

// A last map played in teams gets its team debriefs: every page names the player's result and
// shows both team graphs, drawn offscreen, the team scores at their fixed size.
TEST(KorvaloExecutable, UnattendedRunWritesTheTeamDebriefsWithTheirGraphs)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "ctf-teams.log",
                  run.home.path() / "logs" / "server1.log", fs::copy_options::overwrite_existing);
    auto lines = run.CompleteLines();
    ASSERT_EQ(lines[43], "TeamDebriefs=1");
    lines[11] = "MinKillsOfPlayer=0";
    lines[20] = "ExportGraphs=1";
    lines[23] = "GraphWidth=320";
    lines[24] = "GraphHeight=200";
    lines[25] = "GraphFormat=png";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

    const auto outcome = RunKorvalo(run.home, file.string(), run.home.path() / "program");
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
    const fs::path site = run.home.path() / "html";
    EXPECT_EQ(PngSize(testsupport::ReadFileBytes(site / "images" / "Team1.png")), std::pair(450u, 250u));
    EXPECT_EQ(PngSize(testsupport::ReadFileBytes(site / "images" / "Team2.png")), std::pair(320u, 200u));

    // Blue (Ranger, Grunt) has 4 frags, Red (Visor, Major) 3.
    const std::string index = testsupport::ReadFileBytes(site / "teamdb.html");
    std::vector<std::string> results;
    for (auto at = index.find("<a href=\"team"); at != std::string::npos; at = index.find("<a href=\"team", at + 1)) {
        const std::string page = index.substr(at + 9, index.find('"', at + 9) - at - 9);
        const std::string html = testsupport::ReadFileBytes(site / page);
        const std::string name =
            index.substr(index.find('>', at) + 1, index.find("</a>", at) - index.find('>', at) - 1);
        const auto result = html.find("&nbsp;&nbsp;&nbsp;");
        ASSERT_NE(result, std::string::npos) << page;
        results.push_back(name + ": " + html.substr(result + 18, html.find("\r\n", result) - result - 18));
        EXPECT_NE(html.find("<IMG SRC=\"images/Team1.png\""), std::string::npos) << page;
        EXPECT_NE(html.find("<img src=\"images/Team2.png\" HEIGHT=200 WIDTH=320>"), std::string::npos) << page;
    }
    EXPECT_THAT(results, ::testing::UnorderedElementsAre("Ranger: Winning Team", "Grunt: Winning Team",
                                                         "Visor: Loosing Team", "Major: Loosing Team"));
    EXPECT_NE(testsupport::ReadFileBytes(site / "main.html").find("<a href=\"teamdb.html\">"), std::string::npos);
    EXPECT_THAT(testsupport::BrokenSiteLinks(site), ::testing::IsEmpty());
}

TEST(KorvaloExecutable, NoLogIsLostWhenTheRunStoresOrSavesNothing)
{
    struct Case
    {
        std::string what;
        bool headerOnly; // the fixture's header line alone: a standard log in which no map is found
        std::string saveLine;
        int exitStatus;
        std::string said; // on stderr when the run fails, else on stdout
    };
    const std::vector<Case> cases = {
        {"a log in which no map is found", true, "SaveDataBase=1", 1,
         "No data was saved! Check option setting and log type!"},
        {"a run that does not save", false, "SaveDataBase=0", 0,
         "The log is kept because the run does not save its collection (SaveDataBase=0): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RunFolder run;
        const fs::path database = run.home.path() / "stats.kvd";
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
        std::string log = testsupport::Fixture("server1.log");
        if (c.headerOnly)
            log = log.substr(0, log.find("\r\n") + 2);
        const fs::path logFile = run.home.Write("logs/server1.log", log);
        auto lines = run.CompleteLines();
        ASSERT_EQ(lines[2], "LogType=1");
        ASSERT_EQ(lines[3], "DeleteLogAfterReading=1");
        lines[6] = "ExportToHTML=0";
        lines[26] = c.saveLine;
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
        const std::string before = testsupport::ReadFileBytes(database);

        const auto outcome = RunKorvalo(run.home, file.string());
        EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.stderrText;
        EXPECT_EQ(testsupport::ReadFileBytes(logFile), log);
        EXPECT_EQ(testsupport::ReadFileBytes(database), before);
        const std::string& said = c.exitStatus == 0 ? outcome.stdoutText : outcome.stderrText;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(outcome.stderrText.empty(), c.exitStatus == 0) << outcome.stderrText;
        EXPECT_TRUE(
            LastLine(outcome.stdoutText).starts_with("Summary: collection " + database.string() + " (not saved)"))
            << outcome.stdoutText;
    }
}

// Run from cron over the server's log folder: a log the server still writes, an empty log (the
// server's log after logrotate's copytruncate) and a log of maps without kills need nobody. The
// run takes the closed log beside them, says in one line of its output what it did with each,
// writes nothing to stderr and succeeds. A log of the wrong type needs the operator.
TEST(KorvaloExecutable, AFolderRunThatDidAllItCanSucceedsWithItsReportOnStdout)
{
    enum class Kind { Live, Empty, NoKills, WrongType };
    struct Case
    {
        std::string what;
        Kind kind;
        int exitStatus;
        std::string reported; // stdout before the summary (@LOG@ the log)
        bool logStays;
    };
    const std::vector<Case> cases = {
        {"a log the server still writes", Kind::Live, 0,
         "Left for a later run: @LOG@ (a program still has it open for writing).\n", true},
        {"an empty log", Kind::Empty, 0, "Nothing to import: @LOG@ is empty.\n", true},
        {"a log of maps without kills", Kind::NoKills, 0,
         "Stored no map: @LOG@ holds 2 maps, none with enough kills to be stored; it is deleted.\n", false},
        {"a log of the wrong type", Kind::WrongType, 1, "", true},
    };
    const std::string idle =
        "\t\tStdLog\t1.22\r\n"
        "\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n\t\tPlayerConnect\tRanger\t\t1\r\n\t\tGameEnd\r\n"
        "\t\tMap\tq2dm2\r\n\t\tGameStart\t\t\t0\r\n\t\tGameEnd\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RunFolder run;
        const fs::path database = run.home.path() / "stats.kvd";
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
        const fs::path logs = run.home.path() / "logs";
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", logs / "server1.log",
                      fs::copy_options::overwrite_existing);
        const fs::path log = logs / "games.log";
        const std::string bytes = c.kind == Kind::Empty       ? ""
                                  : c.kind == Kind::NoKills   ? idle
                                  : c.kind == Kind::WrongType ? "no standard log here\r\n"
                                                              : testsupport::Fixture("server1.log");
        run.home.Write("logs/games.log", bytes);
        std::optional<testsupport::FileHolder> server;
        if (c.kind == Kind::Live)
            server.emplace(log, O_WRONLY | O_APPEND);
        auto lines = run.CompleteLines(); // type 1, deletes the logs, saves and closes
        lines[1] = "LogFile=" + logs.string() + "/All";
        lines[6] = "ExportToHTML=0";
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

        const auto outcome = RunKorvalo(run.home, file.string());
        EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.stderrText;
        EXPECT_EQ(fs::exists(log), c.logStays);
        EXPECT_FALSE(fs::exists(logs / "server1.log"));
        // The closed log is stored; nothing else, no game of a log that stored no map either.
        EXPECT_EQ(Count(database, "SELECT count(*) FROM Games"), 1);
        EXPECT_EQ(Count(database, "SELECT count(*) FROM Maps"), 1);
        const std::string summary = "Summary: collection " + database.string() +
                                    " (saved); imported games 1, maps 1, players 3, frag rows 8, skipped lines 0; "
                                    "no site written\n";
        EXPECT_EQ(outcome.stdoutText, testsupport::ReplaceAll(c.reported, "@LOG@", log.string()) + summary);
        if (c.exitStatus == 0) {
            EXPECT_EQ(outcome.stderrText, "");
        } else {
            EXPECT_NE(outcome.stderrText.find("The log is kept: " + log.string() + "\n"), std::string::npos)
                << outcome.stderrText;
        }
    }
}

TEST(KorvaloExecutable, ACollectionThatCannotBeOpenedEndsTheRunBeforeTheImport)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.Write("stats.kvd", "this is no collection");
    PutTheServerLog(run);
    auto lines = run.CompleteLines();
    lines[6] = "ExportToHTML=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));

    const auto outcome = RunKorvalo(run.home, file.string());
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.stderrText.find("Error loading database! " + database.string() +
                                      " is no database Korvalo can read: no new database is created, and the run "
                                      "ends before the import (the log is kept).\n"),
              std::string::npos)
        << outcome.stderrText;
    EXPECT_EQ(outcome.stderrText.find("Creating new!"), std::string::npos) << outcome.stderrText;
    EXPECT_EQ(testsupport::ReadFileBytes(database), "this is no collection");
    EXPECT_TRUE(fs::exists(run.home.path() / "logs" / "server1.log"));
    for (const auto& entry : fs::directory_iterator(run.home.path())) {
        if (entry.path() != database) {
            EXPECT_NE(entry.path().extension(), ".kvd") << entry.path();
        }
    }
}

// The guide to the autoexec file shows one complete file: it must run as the guide says, with its
// folders made and its collection named.
TEST(KorvaloExecutable, TheCompleteExampleOfTheAutoexecGuideRuns)
{
    const std::string guide = testsupport::ReadFileBytes(fs::path(KORVALO_DOCS_DIR) / "autoexec.md");
    const std::string open = "```kvc\n";
    const auto start = guide.find(open);
    ASSERT_NE(start, std::string::npos) << "the guide shows no complete example";
    const auto end = guide.find("\n```", start + open.size());
    ASSERT_NE(end, std::string::npos);
    std::string example = guide.substr(start + open.size(), end + 1 - start - open.size());
    ASSERT_EQ(std::count(example.begin(), example.end(), '\n'), 55 + 22) << "44 lines, the count, 22 flags, 10 lines";

    testsupport::TempHome home;
    const fs::path root = home.path() / "srv";
    example = testsupport::ReplaceAll(example, "/srv/quake/", root.string() + "/");
    const fs::path database = root / "stats" / "friday.kvd";
    fs::create_directories(database.parent_path());
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
    const fs::path site = root / "site";
    fs::create_directories(site);
    // A closed log as logrotate leaves it with the guide's stanza, and one under logrotate's usual
    // name: "All" takes the first under its own game and deletes it once the collection is saved;
    // the other it never takes, and names.
    const fs::path examples(KORVALO_EXAMPLES_DIR);
    const fs::path rotated = root / "logs" / "games-20261217.log";
    const fs::path untaken = root / "logs" / "games.log.1";
    fs::create_directories(rotated.parent_path());
    fs::copy_file(examples / "logs" / "cup-week1.log", untaken);
    fs::copy_file(examples / "logs" / "cup-week2.log", rotated);
    const fs::path file = home.Write("friday.kvc", example);

    const auto outcome = RunKorvalo(home, file.string());
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
    EXPECT_FALSE(fs::exists(rotated));
    EXPECT_TRUE(fs::exists(untaken));
    EXPECT_NE(outcome.stdoutText.find("which a run never takes: games.log.1."), std::string::npos)
        << outcome.stdoutText;
    EXPECT_EQ(outcome.stderrText, "");
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Games WHERE GameName = 'games-20261217'"), 1);
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Games"), 1);
    // A new collection uses the templates: the template site's front page and its ranking.
    EXPECT_TRUE(fs::is_regular_file(site / "indmain.html")) << outcome.stderrText;
    EXPECT_TRUE(fs::is_regular_file(site / "rank0.html")) << outcome.stderrText;
    EXPECT_THAT(testsupport::BrokenSiteLinks(site), ::testing::IsEmpty());
    const std::string summary = LastLine(outcome.stdoutText);
    EXPECT_TRUE(summary.starts_with("Summary: collection " + database.string() + " (saved); imported games 1, maps "))
        << summary;
    EXPECT_TRUE(summary.ends_with("; site written to " + site.string() + "/")) << summary;
}

// A service user's program folder where root tried the autoexec file once (with sudo): root's run
// leaves its own files there, the lock file among them. The user's scheduled runs go on as before:
// the next one imports, saves and deletes its log, and nothing of root's in the program folder
// stops it. The site's images folder that root's export made is not the user's to write: the
// user's export says whose it is and what to do.
TEST(KorvaloExecutable, ARunTriedOnceAsRootLeavesTheProgramFolderToItsUser)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    const fs::path folder = run.home.path();
    const fs::path database = folder / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    const fs::path log = folder / "logs" / "server1.log";
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", log,
                  fs::copy_options::overwrite_existing);
    auto lines = run.CompleteLines(); // exports, saves, deletes the log and closes
    lines[11] = "MinKillsOfPlayer=0";
    const fs::path exporting = run.home.Write("export.kvc", testsupport::JoinCrLf(lines));
    lines[6] = "ExportToHTML=0";
    const fs::path importing = run.home.Write("import.kvc", testsupport::JoinCrLf(lines));
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(folder));

    const auto roots = RunKorvalo(run.home, exporting.string());
    ASSERT_EQ(roots.exitStatus, 0) << roots.stderrText;
    ASSERT_FALSE(fs::exists(log));

    const auto usersRun = [&](const char* fixture, const fs::path& file) {
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / fixture, log);
        EXPECT_EQ(::chown(log.c_str(), Nobody, Nobody), 0);
        return RunKorvaloWith(run.home, {file.string()}, {}, AsNobody);
    };
    const auto users = usersRun("logimport/two-maps-crlf.log", importing);
    EXPECT_EQ(users.exitStatus, 0) << users.stderrText;
    EXPECT_EQ(users.stderrText, "");
    EXPECT_EQ(users.stdoutText, "Summary: collection " + database.string() +
                                    " (saved); imported games 1, maps 2, players 5, frag rows 16, skipped lines 0; "
                                    "no site written\n");
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Maps"), 3);
    EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));

    const auto exported = usersRun("export/ctf-teams.log", exporting);
    EXPECT_NE(exported.stderrText.find("The folder " + (folder / "html" / "images").string() +
                                       " is root's, and this user may not write in it: give it to this user (chown), "
                                       "or remove it, and the next export writes it anew."),
              std::string::npos)
        << exported.stderrText;
    EXPECT_NE(exported.exitStatus, 0);
    EXPECT_NE(exported.stdoutText.find(" (saved); "), std::string::npos) << exported.stdoutText;
}

// Root tries the service user's autoexec file once (with sudo, under umask 077) in the user's new,
// empty program folder: the data files and folders that root's run puts there are readable by all,
// so the user's runs go on quietly. A folder of root's that the user may not read (as an older
// Korvalo left it) is told in one line, with whose it is and what to do, and the run says so by
// its exit status.
TEST(KorvaloExecutable, DataFilesRootPutIntoAProgramFolderServeItsUser)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    const fs::path log = run.home.path() / "logs" / "server1.log";
    fs::remove(log);
    auto lines = run.CompleteLines(); // saves, deletes the log and closes
    lines[6] = "ExportToHTML=0";
    const fs::path file = run.home.Write("import.kvc", testsupport::JoinCrLf(lines));
    const fs::path folder = run.home.path() / "service";
    fs::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path()));

    const auto runAs = [&](bool root, const char* fixture) {
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / fixture, log);
        EXPECT_EQ(::chown(log.c_str(), Nobody, Nobody), 0);
        return RunKorvaloWith(run.home, {file.string()}, folder,
                              root ? "sh -c 'umask 077 && exec \"$@\"' sh" : AsNobody);
    };
    const auto roots = runAs(true, "export/server1.log");
    ASSERT_EQ(roots.exitStatus, 0) << roots.stderrText;
    ASSERT_TRUE(fs::exists(folder / "templates"));
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status;
        ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
        const mode_t readable = S_ISDIR(status.st_mode) ? 0005 : 0004;
        EXPECT_EQ(status.st_mode & readable, readable) << entry.path();
    }

    const auto users = runAs(false, "logimport/two-maps-crlf.log");
    EXPECT_EQ(users.exitStatus, 0) << users.stderrText;
    EXPECT_EQ(users.stderrText, "");
    EXPECT_TRUE(users.stdoutText.starts_with("Summary: collection " + database.string() + " (saved); "))
        << users.stdoutText;
    EXPECT_FALSE(fs::exists(log));

    // As an older Korvalo run by root left it: a folder of root's that only root may read, its
    // files missing.
    const fs::path help = folder / "help";
    fs::remove_all(help);
    fs::create_directories(help);
    fs::permissions(help, fs::perms::owner_all, fs::perm_options::replace);
    const auto blocked = runAs(false, "export/ctf-teams.log");
    EXPECT_EQ(blocked.stderrText, help.string() +
                                      " belongs to root, so the user nobody cannot read or replace the data files "
                                      "Korvalo keeps there: give it to nobody (chown -R nobody " +
                                      folder.string() + "), or remove it, and the next start copies the files anew.\n");
    EXPECT_EQ(blocked.exitStatus, 1);
    EXPECT_NE(blocked.stdoutText.find(" (saved); "), std::string::npos) << blocked.stdoutText;
}

// Root tries the run once under umask 077 before the service user ever ran it, and so makes the
// user's program folder, which only root may enter. Every later run of the user ends at once with
// the one reason (the folder is root's) and the remedy, not with a second, false one (another
// Korvalo running) after it.
TEST(KorvaloExecutable, AProgramFolderRootMadeGivesItsUserOneReason)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    auto lines = run.CompleteLines();
    lines[6] = "ExportToHTML=0";
    lines[26] = "SaveDataBase=0";
    const fs::path file = run.home.Write("import.kvc", testsupport::JoinCrLf(lines));
    PutTheServerLog(run);
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path()));
    const fs::path folder = run.home.path() / "service"; // not there yet: root's run makes it

    const auto roots = RunKorvaloWith(run.home, {file.string()}, folder, "sh -c 'umask 077 && exec \"$@\"' sh");
    ASSERT_EQ(roots.exitStatus, 0) << roots.stderrText;
    struct stat made
    {
    };
    ASSERT_EQ(::stat(folder.c_str(), &made), 0);
    ASSERT_EQ(made.st_mode & 0077, 0u) << "the folder is root's alone";

    const auto users = RunKorvaloWith(run.home, {file.string()}, folder, AsNobody);
    EXPECT_EQ(users.exitStatus, 1);
    EXPECT_EQ(users.stderrText, "The program folder " + folder.string() +
                                    " belongs to root, so the user nobody cannot use it: give it to nobody (chown -R "
                                    "nobody " +
                                    folder.string() + "), or remove it, and the next start makes it anew.\n");
    EXPECT_EQ(users.stdoutText, "");

    // Reached through a link of the user's own, the remedy names the folder: chown -R of the link
    // would change the link only.
    const fs::path link = run.home.path() / "my-korvalo";
    fs::create_directory_symlink(folder, link);
    ASSERT_EQ(::lchown(link.c_str(), Nobody, Nobody), 0);
    const auto linked = RunKorvaloWith(run.home, {file.string()}, link, AsNobody);
    EXPECT_EQ(linked.exitStatus, 1);
    EXPECT_EQ(linked.stderrText, "The program folder " + link.string() +
                                     " belongs to root, so the user nobody cannot use it: give it to nobody (chown -R "
                                     "nobody " +
                                     folder.string() + "), or remove it, and the next start makes it anew.\n");

    // No shipped files either: a reason of its own, told after the folder's, not only at the start
    // after the folder is mended.
    const fs::path nowhere = run.home.path() / "moved-away";
    const auto alsoNone = RunKorvaloWith(run.home, {file.string()}, folder,
                                         "env KORVALO_DATA_DIR=" + Quoted(nowhere.string()) + " " + AsNobody);
    EXPECT_EQ(alsoNone.exitStatus, 1);
    EXPECT_TRUE(alsoNone.stderrText.starts_with("The program folder " + folder.string() + " belongs to root"))
        << alsoNone.stderrText;
    const std::string none = "Korvalo found none of the data files it ships";
    const auto at = alsoNone.stderrText.find(none);
    ASSERT_NE(at, std::string::npos) << alsoNone.stderrText;
    EXPECT_EQ(alsoNone.stderrText.find(none, at + 1), std::string::npos) << alsoNone.stderrText;
    EXPECT_NE(alsoNone.stderrText.find(nowhere.string() + " (named by KORVALO_DATA_DIR: not there)"), std::string::npos)
        << alsoNone.stderrText;
    EXPECT_EQ(alsoNone.stderrText.find("already running"), std::string::npos) << alsoNone.stderrText;

    // A user the user database does not name (a uid given to a container's service): the remedy is
    // a command chown takes, with the number alone.
    unsigned unnamed = 4242;
    while (::getpwuid(unnamed) != nullptr)
        ++unnamed;
    const std::string id = std::to_string(unnamed);
    fs::permissions(run.home.path(),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace);
    const auto numbered = RunKorvaloWith(run.home, {file.string()}, folder,
                                         "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups");
    EXPECT_EQ(numbered.exitStatus, 1);
    EXPECT_NE(numbered.stderrText.find("(chown -R " + id + " " + folder.string() + ")"), std::string::npos)
        << numbered.stderrText;
}

// The installed program's shipped files in a folder this user may not enter (share closed to
// others by root's umask): the start names that folder and the reason, whether it then takes the
// files from a later place (the source tree, which may hold another version) or finds none.
TEST(KorvaloExecutable, ShippedFilesThisUserMayNotReadAreNamed)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    auto lines = run.CompleteLines();
    lines[6] = "ExportToHTML=0";
    lines[26] = "SaveDataBase=0";
    const fs::path file = run.home.Write("import.kvc", testsupport::JoinCrLf(lines));
    PutTheServerLog(run);
    // An installed tree: the program in bin, its files in share/korvalo, which only root may enter.
    const fs::path prefix = run.home.path() / "prefix";
    fs::create_directories(prefix / "bin");
    const fs::path program = prefix / "bin" / "korvalo";
    std::error_code linked;
    fs::create_hard_link(KorvaloExecutable(), program, linked);
    if (linked)
        fs::copy_file(KorvaloExecutable(), program);
    const fs::path share = prefix / "share" / "korvalo";
    run.home.Write("prefix/share/korvalo/Quake1Data.kvl", "installed");
    fs::permissions(share, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path(), share));
    const std::string asUser = AsNobody;

    struct Case
    {
        const char* name;
        std::string runner;
        std::string told;
    };
    const std::string closed = share.string() + " (where it is installed: Permission denied)";
    const std::vector<Case> cases{
        {"a later place serves", asUser,
         "Korvalo may not read the data files it ships in " + closed + ", and took them from " +
             (fs::path(KORVALO_DOCS_DIR).parent_path() / "data").string()},
        {"none serves", "env KORVALO_DATA_DIR=" + Quoted(share.string()) + " " + asUser,
         share.string() + " (named by KORVALO_DATA_DIR: Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = run.home.path() / (std::string("service-") + c.name);
        const auto ran = RunKorvaloWith(run.home, {file.string()}, folder, c.runner, program);
        EXPECT_EQ(ran.exitStatus, 1) << ran.stderrText;
        EXPECT_NE(ran.stderrText.find(c.told), std::string::npos) << ran.stderrText;
        EXPECT_NE(ran.stderrText.find("enter and read"), std::string::npos) << ran.stderrText;
        EXPECT_NE(ran.stdoutText.find("Summary: "), std::string::npos) << ran.stdoutText;
    }
}

// A program moved away from its shipped files (the clone it was built from moved or removed, or
// KORVALO_DATA_DIR naming no folder): the run says so once on stderr with the places it looked in,
// ends non-zero, and its template export leaves the published site as it was instead of replacing
// it with pages that have no frame. With a display the same holds: the run waits for nobody, so the
// start's message is no box but a line of its account.
TEST(KorvaloExecutable, ARunWithoutItsShippedFilesSaysWhereItLookedAndKeepsTheSite)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database)); // the template site
    PutTheServerLog(run);
    auto lines = run.CompleteLines();
    lines[11] = "MinKillsOfPlayer=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    const fs::path site = run.home.path() / "html";
    const std::map<std::string, std::string> published{{"indmain.html", "<html><head>the good site</head>"},
                                                       {"rank0.html", "<html><head>its ranking</head>"}};
    for (const auto& [page, bytes] : published)
        run.home.Write("html/" + page, bytes);

    const fs::path nowhere = run.home.path() / "moved-away";
    const fs::path program = run.home.path() / "program";
    run.home.Write("program/Quake1Data.kvl", "the death-message file the autoexec file names");
    std::vector<std::string> displays{""};
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        displays.push_back("timeout 60 xvfb-run -a");
    for (const std::string& display : displays) {
        SCOPED_TRACE(display.empty() ? "no display" : display);
        // Each run stores the log and deletes it: the next one starts from the same place.
        fs::remove(database);
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log",
                      run.home.path() / "logs" / "server1.log", fs::copy_options::overwrite_existing);
        const auto outcome = RunKorvaloWith(run.home, {file.string()}, program,
                                            "env KORVALO_DATA_DIR=" + Quoted(nowhere.string()) + " " + display);
        EXPECT_EQ(outcome.exitStatus, 1) << outcome.stderrText;
        const std::string told = "found none of the data files it ships";
        const auto at = outcome.stderrText.find(told);
        ASSERT_NE(at, std::string::npos) << outcome.stderrText;
        EXPECT_EQ(outcome.stderrText.find(told, at + 1), std::string::npos) << outcome.stderrText;
        EXPECT_NE(outcome.stderrText.find(nowhere.string() + " (named by KORVALO_DATA_DIR: not there)"),
                  std::string::npos)
            << outcome.stderrText;
        EXPECT_NE(outcome.stderrText.find("is unchanged"), std::string::npos) << outcome.stderrText;
        for (const auto& [page, bytes] : published)
            EXPECT_EQ(testsupport::ReadFileBytes(site / page), bytes) << page;
        EXPECT_FALSE(fs::exists(site / "korvalo.css"));
    }
}

// A template in the program folder that the user of the run may not read (root's customised one of
// mode 0600 in a folder root keeps, or the user's own link to a colleague's such file): every run
// names it on stderr with why and what to do, ends 1 and leaves the published site as it was,
// instead of publishing its pages without their head.
TEST(KorvaloExecutable, ATemplateTheUserMayNotReadIsNamedAtEveryRunAndNoPageLosesItsHead)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    for (const bool byLink : {false, true}) {
        SCOPED_TRACE(byLink ? "the user's link to a colleague's template" : "root's template");
        testsupport::RunFolder run;
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(run.home.path() / "stats.kvd")); // templates
        PutTheServerLog(run);
        auto lines = run.CompleteLines();
        lines[3] = "DeleteLogAfterReading=0";
        lines[11] = "MinKillsOfPlayer=0";
        lines[26] = "SaveDataBase=0";
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
        fs::create_directories(run.home.path() / "runtime");
        ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path()));
        const fs::path folder = run.home.path() / "service";
        const fs::path site = run.home.path() / "html";
        const auto first = RunKorvaloWith(run.home, {file.string()}, folder, AsNobody);
        ASSERT_EQ(first.exitStatus, 0) << first.stderrText;
        const std::string framed = testsupport::ReadFileBytes(site / "rank0.html");
        ASSERT_TRUE(framed.starts_with("<!DOCTYPE html>")) << framed.substr(0, 200);

        const fs::path top = folder / "templates" / "ranktop.tpl";
        const fs::path closed = byLink ? run.home.path() / "colleague" / "ranktop.tpl" : top;
        fs::create_directories(closed.parent_path());
        fs::remove(top);
        run.home.Write(fs::relative(closed, run.home.path()).string(), "<html><head><title>custom</title></head>\r\n");
        fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        if (byLink) {
            fs::create_symlink(closed, top);
            ASSERT_EQ(::lchown(top.c_str(), Nobody, Nobody), 0);
        } else {
            // Kept from the start's refresh: the export's part alone is looked at here.
            ASSERT_EQ(::chown(top.parent_path().c_str(), 0, 0), 0);
        }
        const std::string told = "Template file " + top.string() +
                                 " cannot be read by the user nobody: permission denied (" +
                                 (byLink ? "it leads to " + closed.string() + ", which" : std::string("it")) +
                                 " belongs to root, mode 0600); give it to nobody (chown nobody " + closed.string() +
                                 "), or let every user read it (chmod a+r " + closed.string() + ").";
        for (int again = 1; again <= 2; ++again) {
            SCOPED_TRACE("run " + std::to_string(again));
            const auto outcome = RunKorvaloWith(run.home, {file.string()}, folder, AsNobody);
            EXPECT_EQ(outcome.exitStatus, 1) << outcome.stderrText;
            EXPECT_NE(outcome.stderrText.find(told), std::string::npos) << outcome.stderrText;
            EXPECT_NE(outcome.stderrText.find("is unchanged"), std::string::npos) << outcome.stderrText;
            EXPECT_EQ(testsupport::ReadFileBytes(site / "rank0.html"), framed);
        }
    }
}

namespace {

// Every file and folder under folder, as paths in it, sorted (links not followed).
std::vector<std::string> EntriesUnder(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        found.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(found.begin(), found.end());
    return found;
}

// The shipped files of the clone the program was built from.
fs::path SourceDataFolder() { return fs::path(KORVALO_DOCS_DIR).parent_path() / "data"; }

// A copy of the shipped files where the given files end in a line of a later version.
void ShipLaterVersion(const fs::path& to, const std::vector<std::string>& changed)
{
    fs::copy(SourceDataFolder(), to, fs::copy_options::recursive);
    for (const std::string& file : changed)
        std::ofstream(to / file, std::ios::app | std::ios::binary) << "\n<!-- a later version -->\n";
}

} // namespace

// A start refused because another Korvalo holds the program folder has changed nothing in it.
TEST(KorvaloExecutable, AStartRefusedAsAlreadyRunningWritesNothing)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "program";
    fs::create_directories(folder);
    shared::SingleInstanceLock running(folder);
    ASSERT_FALSE(running.HeldByAnother());
    const auto before = EntriesUnder(folder);
    const auto outcome = RunKorvalo(home, "/logs/server.txt", folder);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_TRUE(outcome.stderrText.ends_with("Korvalo is already running!\n")) << outcome.stderrText;
    EXPECT_EQ(EntriesUnder(folder), before);
}

namespace {

// Another account at work in its own program folder while root runs Korvalo there: it keeps
// renaming a symbolic link to a file of root's over one of the folder's files, as fast as it can,
// until it is stopped.
class LinkSwapper
{
public:
    LinkSwapper(const fs::path& folder, const std::string& name, const fs::path& target)
    {
        // Made before the fork: the child only makes system calls.
        const std::string swap = (folder / ".swap").string();
        const std::string over = (folder / name).string();
        const std::string to = target.string();
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        for (;;) {
            ::unlink(swap.c_str());
            if (::symlink(to.c_str(), swap.c_str()) == 0)
                ::rename(swap.c_str(), over.c_str());
        }
    }
    ~LinkSwapper()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A run of korvalo as RunKorvaloWith makes it, given up after the seconds given: a start that hangs
// fails its test instead of holding the suite. heldLock: the program folder's lock was held when it
// was given up.
struct TimedOutcome
{
    std::optional<Outcome> ended;
    bool heldLock = false;
};

TimedOutcome RunKorvaloAtMost(const testsupport::TempHome& home, const std::string& argument,
                              const fs::path& programFolder, int seconds)
{
    const fs::path output = home.path() / "stdout.txt";
    const fs::path errors = home.path() / "stderr.txt";
    const fs::path runtime = home.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // exec all the way down: the process waited for is korvalo itself, which a kill ends.
    const std::string command =
        "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" + Quoted(runtime.string()) +
        " KORVALO_HOME=" + Quoted(programFolder.string()) + " " + Quoted(KorvaloExecutable().string()) + " " +
        Quoted(argument) + " >" + Quoted(output.string()) + " 2>" + Quoted(errors.string()) + " </dev/null";
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    TimedOutcome timed;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            timed.heldLock = shared::SingleInstanceLock(programFolder).HeldByAnother();
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return timed;
        }
        ::usleep(20000);
    }
    Outcome outcome;
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.stdoutText = testsupport::ReadFileBytes(output);
    outcome.stderrText = testsupport::ReadFileBytes(errors);
    timed.ended = outcome;
    return timed;
}

} // namespace

// Root runs Korvalo in an account's program folder (a first start, and a run that saves and so
// writes the INI file) while the account keeps renaming a link to a file only root may read over
// the record of the shipped files or over the INI file. The file the link points to keeps its mode
// and its bytes: the new file had its mode before it had its name, nothing is done by the name
// afterwards, and a link found in the record's place is not followed.
TEST(KorvaloExecutable, RootsRunGivesNoModeThroughALinkAnAccountSwapsIn)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    struct Case
    {
        const char* file;
        bool saves; // the INI file is written once the collection is saved
    };
    for (const Case& c : {Case{"korvalo.shipped", false}, Case{"Korvalo.ini", true}}) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(std::string(c.file) + ", attempt " + std::to_string(attempt));
            testsupport::RunFolder run;
            auto lines = run.CompleteLines();
            lines[3] = "DeleteLogAfterReading=0";
            lines[6] = "ExportToHTML=0";
            lines[26] = c.saves ? "SaveDataBase=1" : "SaveDataBase=0";
            const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
            ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(run.home.path() / "stats.kvd", 0));
            fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log",
                          run.home.path() / "logs" / "server1.log", fs::copy_options::overwrite_existing);
            const fs::path rootsOwn = run.home.path() / "roots-own";
            const fs::path secret = run.home.Write("roots-own/secret", "root's alone");
            fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
            const fs::path folder = run.home.path() / "service";
            fs::create_directories(folder);
            ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path(), rootsOwn));
            fs::permissions(rootsOwn, fs::perms::owner_all, fs::perm_options::replace);

            Outcome roots;
            {
                const LinkSwapper account(folder, c.file, secret);
                ASSERT_TRUE(account.Running());
                roots = RunKorvaloWith(run.home, {file.string()}, folder);
            }
            struct stat after
            {
            };
            ASSERT_EQ(::lstat(secret.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, 0600u);
            EXPECT_EQ(after.st_uid, 0u);
            EXPECT_EQ(testsupport::ReadFileBytes(secret), "root's alone");
            // A start that finds the link in the record's place leaves it there and names it (exit
            // status 1); one that finds a record or none writes its own.
            const bool linkNamed = roots.stderrText.find("korvalo.shipped, is a symbolic link, not a file: Korvalo "
                                                         "does not follow it") != std::string::npos;
            EXPECT_EQ(roots.exitStatus, linkNamed ? 1 : 0) << roots.stderrText;
            if (c.saves) {
                EXPECT_NE(roots.stdoutText.find(" (saved); "), std::string::npos) << roots.stdoutText;
            }
        }
    }
}

// A named pipe in place of the record of the shipped files, of the INI file or of the working copy
// held every start for good, and with it the program folder's lock. Now the start reads none of
// them, says once what stood there, and ends; the next start says nothing of it.
TEST(KorvaloExecutable, ANamedPipeInTheProgramFolderIsSetAsideAndTheStartEnds)
{
    struct Case
    {
        const char* file;
        const char* said; // @ is the program folder
        bool fileAfter;   // a file of the program's stands there after the run
    };
    const Case cases[] = {
        {"korvalo.shipped",
         "The program folder's record of the files Korvalo put there, @/korvalo.shipped, was a named pipe, no file: "
         "Korvalo read nothing from it and wrote a new record in its place.",
         true},
        {"Korvalo.ini",
         "The program INI file @/Korvalo.ini was a named pipe, no file: Korvalo read no settings from it, removed it "
         "and starts with its defaults.",
         true},
        {"~kvtemp.kvd",
         "The working copy @/~kvtemp.kvd was a named pipe, no file: Korvalo read nothing from it and removed it.",
         false},
        // The second name a run's working copy is made under, which a killed run leaves: removed
        // without a word, as that run's copy would be.
        {"~kvtemp.kvd-run", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::RunFolder run;
        auto lines = run.CompleteLines();
        lines[3] = "DeleteLogAfterReading=0";
        lines[6] = "ExportToHTML=0";
        const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
        ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(run.home.path() / "stats.kvd", 0));
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log",
                      run.home.path() / "logs" / "server1.log", fs::copy_options::overwrite_existing);
        const fs::path folder = run.home.path() / "program";
        fs::create_directories(folder);
        ASSERT_EQ(::mkfifo((folder / c.file).c_str(), 0644), 0);

        const TimedOutcome first = RunKorvaloAtMost(run.home, file.string(), folder, 30);
        if (!first.ended) {
            ADD_FAILURE() << "the start did not end" << (first.heldLock ? ", holding the program folder's lock" : "");
            continue;
        }
        EXPECT_EQ(first.ended->exitStatus, 0) << first.ended->stderrText;
        EXPECT_EQ(first.ended->stderrText, "");
        const std::string said = testsupport::ReplaceAll(c.said, "@", folder.string());
        EXPECT_NE(first.ended->stdoutText.find(said), std::string::npos) << first.ended->stdoutText;
        EXPECT_NE(first.ended->stdoutText.find(" (saved); "), std::string::npos) << first.ended->stdoutText;
        EXPECT_FALSE(shared::SingleInstanceLock(folder).HeldByAnother());
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(folder / c.file)), c.fileAfter);
        EXPECT_FALSE(fs::exists(folder / "kvtemp copy.kvd"));

        const TimedOutcome next = RunKorvaloAtMost(run.home, file.string(), folder, 30);
        ASSERT_TRUE(next.ended);
        EXPECT_EQ(next.ended->stdoutText.find("no file"), std::string::npos) << next.ended->stdoutText;
    }
}

// KORVALO_DATA_DIR set to the wrong folder: an install's prefix, a clone, a folder that holds the
// program folder. Nothing of it is copied; the start names it once and where the files are.
TEST(KorvaloExecutable, KorvaloDataDirAtAWrongFolderCopiesNothing)
{
    testsupport::RunFolder run;
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(file = ImportOnlyRun(run));
    const fs::path slips = run.home.path() / "slips";
    fs::create_directories(slips / "prefix" / "share");
    fs::create_directories(slips / "clone");
    fs::copy(SourceDataFolder(), slips / "prefix" / "share" / "korvalo", fs::copy_options::recursive);
    run.home.Write("slips/prefix/bin/korvalo", "the program");
    fs::copy(SourceDataFolder(), slips / "clone" / "data", fs::copy_options::recursive);
    run.home.Write("slips/clone/src/main.cpp", "source");
    struct Case
    {
        const char* what;
        fs::path dataDir;
        fs::path programFolder;
        std::string told;
    };
    const std::vector<Case> cases{
        {"the prefix", slips / "prefix", slips / "home-a" / "korvalo",
         (slips / "prefix").string() + " (named by KORVALO_DATA_DIR: it holds none of the"},
        {"the clone", slips / "clone", slips / "home-b" / "korvalo", (slips / "clone" / "data").string() + " does)"},
        {"a folder that holds the program folder", slips / "home-c", slips / "home-c" / ".local" / "korvalo",
         (slips / "home-c").string() + " (named by KORVALO_DATA_DIR: it holds none of the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = RunKorvaloWith(run.home, {file.string()}, c.programFolder,
                                            "env KORVALO_DATA_DIR=" + Quoted(c.dataDir.string()));
        EXPECT_EQ(outcome.exitStatus, 1);
        const auto at = outcome.stderrText.find(c.told);
        EXPECT_NE(at, std::string::npos) << outcome.stderrText;
        EXPECT_EQ(outcome.stderrText.find("found none of the data files", at + 1), std::string::npos)
            << outcome.stderrText;
        EXPECT_EQ(EntriesUnder(c.programFolder), std::vector<std::string>{"korvalo.lock"});
    }
}

// The program copied by hand, its folder seeded from the clone, the clone gone: a run that has
// every file it reads does its work and ends 0 with a note on stdout, nothing on stderr.
TEST(KorvaloExecutable, AProgramFolderThatHasEveryFileRunsWithoutTheShippedFolder)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database));
    auto lines = run.CompleteLines();
    lines[11] = "MinKillsOfPlayer=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    const fs::path folder = run.home.path() / "program";
    const fs::path gone = run.home.path() / "clone-removed";
    struct Case
    {
        const char* what;
        std::string dataDir;
        const char* log;
    };
    for (const Case& c : {Case{"seeded from the clone", "", "export/server1.log"},
                          Case{"the clone removed", gone.string(), "export/ctf-teams.log"}}) {
        SCOPED_TRACE(c.what);
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / c.log, run.home.path() / "logs" / "server1.log",
                      fs::copy_options::overwrite_existing);
        const auto outcome = RunKorvaloWith(run.home, {file.string()}, folder,
                                            c.dataDir.empty() ? "" : "env KORVALO_DATA_DIR=" + Quoted(c.dataDir));
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
        EXPECT_EQ(outcome.stderrText, "");
        EXPECT_NE(outcome.stdoutText.find("Summary: collection " + database.string() + " (saved); "), std::string::npos)
            << outcome.stdoutText << outcome.stderrText;
        EXPECT_EQ(outcome.stdoutText.find("has every one of them from an earlier start") != std::string::npos,
                  !c.dataDir.empty())
            << outcome.stdoutText;
        EXPECT_NE(outcome.stdoutText.find("; site written to " + (run.home.path() / "html").string()),
                  std::string::npos)
            << outcome.stdoutText;
    }
}

// Files of the program folder the account reads but may not replace (root's leftovers of a run
// tried once; a help folder the user made read-only): an upgrade replaces what it can by a rename,
// the run goes on with the rest, says once on stdout which and how to mend it, and ends 0.
TEST(KorvaloExecutable, FilesAnUpgradeCannotReplaceAreNamedAndTheRunEndsZero)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(file = ImportOnlyRun(run));
    const fs::path later = run.home.path() / "later";
    ShipLaterVersion(later, {"game.jpg", "help/index.html", "templates/korvalo.css"});
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path()));
    struct Case
    {
        const char* what;
        bool rootTried;                     // else the user's help folder is read-only
        std::vector<std::string> refreshed; // the rest of the changed files are named
        std::string remedy;
    };
    const std::vector<Case> cases{
        {"root's leftovers", true, {"game.jpg"}, "(chown -R nobody @FOLDER@)"},
        {"a read-only help folder", false, {"game.jpg", "templates/korvalo.css"}, "(chmod u+w @FOLDER@/help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = run.home.path() / (c.rootTried ? "service-a" : "service-b");
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
        const auto first = RunKorvaloWith(run.home, {file.string()}, folder, c.rootTried ? "" : AsNobody);
        ASSERT_EQ(first.exitStatus, 0) << first.stderrText;
        if (!c.rootTried)
            fs::permissions(folder / "help", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);

        const auto upgraded = RunKorvaloWith(run.home, {file.string()}, folder,
                                             "env KORVALO_DATA_DIR=" + Quoted(later.string()) + " " + AsNobody);
        EXPECT_EQ(upgraded.exitStatus, 0) << upgraded.stderrText;
        EXPECT_EQ(upgraded.stderrText, "");
        for (const char* changed : {"game.jpg", "help/index.html", "templates/korvalo.css"}) {
            const bool refreshed = std::find(c.refreshed.begin(), c.refreshed.end(), changed) != c.refreshed.end();
            EXPECT_EQ(testsupport::ReadFileBytes(folder / changed) == testsupport::ReadFileBytes(later / changed),
                      refreshed)
                << changed;
            EXPECT_EQ(upgraded.stdoutText.find(changed) == std::string::npos, refreshed)
                << changed << " in " << upgraded.stdoutText;
        }
        std::string remedy = c.remedy;
        remedy.replace(remedy.find("@FOLDER@"), 8, folder.string());
        EXPECT_NE(upgraded.stdoutText.find(remedy), std::string::npos) << upgraded.stdoutText;
        EXPECT_EQ(upgraded.stdoutText.find("cannot read"), std::string::npos) << upgraded.stdoutText;
        // Said once: the next tick is quiet.
        const auto next = RunKorvaloWith(run.home, {file.string()}, folder,
                                         "env KORVALO_DATA_DIR=" + Quoted(later.string()) + " " + AsNobody);
        EXPECT_EQ(next.exitStatus, 0) << next.stderrText;
        EXPECT_EQ(next.stderrText, "");
        EXPECT_EQ(next.stdoutText.find("could not bring"), std::string::npos) << next.stdoutText;
        // Mended as told, the next start brings them up to date.
        if (c.rootTried)
            GiveToNobody(folder);
        else
            fs::permissions(folder / "help", fs::perms::owner_write, fs::perm_options::add);
        const auto mended = RunKorvaloWith(run.home, {file.string()}, folder,
                                           "env KORVALO_DATA_DIR=" + Quoted(later.string()) + " " + AsNobody);
        EXPECT_EQ(mended.exitStatus, 0) << mended.stderrText;
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "help" / "index.html"),
                  testsupport::ReadFileBytes(later / "help" / "index.html"));
        EXPECT_EQ(mended.stdoutText.find("could not bring"), std::string::npos) << mended.stdoutText;
    }
}

// The user empties the rank pages' bottom template to have none. The runs keep it empty and
// publish the pages without a bottom, saying nothing of it while the version it stands in for is
// the one they ship; a later version of it is named once, with the other changes kept.
TEST(KorvaloExecutable, AnEmptiedTemplateIsKeptAndItsPagesHaveNoBottom)
{
    testsupport::RunFolder run;
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(run.home.path() / "stats.kvd"));
    PutTheServerLog(run);
    auto lines = run.CompleteLines();
    lines[3] = "DeleteLogAfterReading=0";
    lines[11] = "MinKillsOfPlayer=0";
    lines[26] = "SaveDataBase=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    const fs::path folder = run.home.path() / "program";
    const fs::path page = run.home.path() / "html" / "rank0.html";
    const auto first = RunKorvaloWith(run.home, {file.string()}, folder);
    ASSERT_EQ(first.exitStatus, 0) << first.stderrText;
    const std::string bottomLine = "<footer class=\"site-foot\">";
    ASSERT_NE(testsupport::ReadFileBytes(page).find(bottomLine), std::string::npos);

    const fs::path bottom = folder / "templates" / "rankbot.tpl";
    std::ofstream(bottom, std::ios::trunc);
    const fs::path later = run.home.path() / "later";
    ShipLaterVersion(later, {"templates/rankbot.tpl"});
    struct Step
    {
        const char* what;
        bool upgraded;
        bool named;
    };
    for (const Step& step : {Step{"the next run", false, false}, Step{"the one after", false, false},
                             Step{"a later version's run", true, true}, Step{"the one after it", true, false}}) {
        SCOPED_TRACE(step.what);
        const auto outcome = RunKorvaloWith(run.home, {file.string()}, folder,
                                            step.upgraded ? "env KORVALO_DATA_DIR=" + Quoted(later.string()) : "");
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.stderrText;
        EXPECT_EQ(outcome.stderrText, "");
        EXPECT_EQ(fs::file_size(bottom), 0u);
        const std::string written = testsupport::ReadFileBytes(page);
        EXPECT_TRUE(written.starts_with("<!DOCTYPE html>")) << written.substr(0, 200);
        EXPECT_EQ(written.find(bottomLine), std::string::npos);
        EXPECT_EQ(written.find("</body>"), std::string::npos);
        EXPECT_EQ(outcome.stdoutText.find("templates/rankbot.tpl") != std::string::npos, step.named)
            << outcome.stdoutText;
        if (step.named) {
            EXPECT_NE(outcome.stdoutText.find("that you changed in the program folder " + folder.string() +
                                              "; yours is kept, and the new one lies in " + later.string()),
                      std::string::npos)
                << outcome.stdoutText;
        }
    }
}

// An operator customises the account's rank page template and settings as root under umask 077 and
// moves them in: the account may read neither. Its runs never put the shipped template in the
// customised one's place, nor delete the settings: the first run names both on stdout, with whose
// they are and what to do, and ends 0; the next run says nothing of them.
TEST(KorvaloExecutable, FilesTheAccountMayNotReadAreKeptAndNamedOnce)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(file = ImportOnlyRun(run));
    const fs::path folder = run.home.path() / "service";
    fs::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path()));
    const auto first = RunKorvaloWith(run.home, {file.string()}, folder, AsNobody);
    ASSERT_EQ(first.exitStatus, 0) << first.stderrText;

    const fs::path ranktop = folder / "templates" / "ranktop.tpl";
    const fs::path ini = folder / "Korvalo.ini";
    const std::string settings = "\"\"\r\n4000\r\n#TRUE#\r\n2000\r\n1\r\n2\r\n3\r\n4\r\n1\r\n\"/srv/roots.kvd\"\r\n";
    for (const auto& [place, bytes] : {std::pair{ranktop, std::string("root's top")}, std::pair{ini, settings}}) {
        const fs::path edited = run.home.Write("edited", bytes);
        ASSERT_EQ(::chown(edited.c_str(), 0, 0), 0);
        fs::permissions(edited, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        fs::rename(edited, place);
    }
    const auto named = RunKorvaloWith(run.home, {file.string()}, folder, AsNobody);
    EXPECT_EQ(named.exitStatus, 0) << named.stderrText;
    EXPECT_EQ(named.stderrText, "");
    for (const std::string& part :
         {"Korvalo may not read templates/ranktop.tpl (root's, mode 0600) of the program folder " + folder.string(),
          "give it to nobody (chown nobody " + ranktop.string() + ")",
          "The program INI file " + ini.string() + " is one Korvalo may not read (root's, mode 0600)",
          "kept the file, unchanged, as " + ini.string() + ".unreadable"})
        EXPECT_NE(named.stdoutText.find(part), std::string::npos) << part << " in " << named.stdoutText;
    EXPECT_EQ(testsupport::ReadFileBytes(ranktop), "root's top");
    EXPECT_EQ(testsupport::ReadFileBytes(ini.string() + ".unreadable"), settings);

    const auto next = RunKorvaloWith(run.home, {file.string()}, folder, AsNobody);
    EXPECT_EQ(next.exitStatus, 0) << next.stderrText;
    EXPECT_EQ(next.stderrText, "");
    EXPECT_EQ(next.stdoutText.find("may not read"), std::string::npos) << next.stdoutText;
    EXPECT_EQ(testsupport::ReadFileBytes(ranktop), "root's top");
    EXPECT_EQ(testsupport::ReadFileBytes(ini.string() + ".unreadable"), settings);
}

// Root's start in an account's program folder whose help folder and style sheet are links to places
// only root may write, with a record that claims the files there: nothing is written through them.
TEST(KorvaloExecutable, RootsStartWritesNothingThroughALinkInAnAccountsFolder)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(file = ImportOnlyRun(run));
    const fs::path folder = run.home.path() / "service";
    const fs::path rootsOwn = run.home.path() / "roots-own";
    run.home.Write("roots-own/index.html", "root's page");
    run.home.Write("roots-own/korvalo.css", "root's sheet");
    fs::create_directories(folder / "templates");
    fs::create_directory_symlink(rootsOwn, folder / "help");
    fs::create_symlink(rootsOwn / "korvalo.css", folder / "templates" / "korvalo.css");
    run.home.Write("service/korvalo.shipped", shared::Sha256Hex("root's page") + " - help/index.html\n" +
                                                  shared::Sha256Hex("root's sheet") + " - templates/korvalo.css\n");
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(run.home.path(), rootsOwn));
    fs::permissions(rootsOwn, fs::perms::owner_all, fs::perm_options::replace);

    const auto roots = RunKorvaloWith(run.home, {file.string()}, folder);
    EXPECT_EQ(roots.exitStatus, 0) << roots.stderrText;
    EXPECT_EQ(roots.stderrText, "");
    EXPECT_EQ(EntriesUnder(rootsOwn), (std::vector<std::string>{"index.html", "korvalo.css"}));
    EXPECT_EQ(testsupport::ReadFileBytes(rootsOwn / "index.html"), "root's page");
    EXPECT_EQ(testsupport::ReadFileBytes(rootsOwn / "korvalo.css"), "root's sheet");
    EXPECT_TRUE(fs::is_symlink(folder / "help"));
    EXPECT_TRUE(fs::is_symlink(folder / "templates" / "korvalo.css"));
    EXPECT_NE(roots.stdoutText.find("symbolic links where Korvalo keeps files it ships: help and "
                                    "templates/korvalo.css."),
              std::string::npos)
        << roots.stdoutText;
}

// Root runs an account's autoexec file with the account's folders: a program folder that is the
// account's link to a folder only root may write, and a copy of the shipped files whose templates
// folder is the account's link to files only root may read. Neither link is followed: the start
// ends at once with one line and writes nothing where the first points, and nothing of what the
// second points at reaches the program folder.
TEST(KorvaloExecutable, RootsStartFollowsNoLinkOfAnAccountToItsFolders)
{
    if (const std::string why = WhyNoSecondUser(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::RunFolder run;
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(file = ImportOnlyRun(run));
    const fs::path rootsOwn = run.home.path() / "roots-own";
    fs::create_directories(rootsOwn);
    const fs::path account = run.home.path() / "account";
    fs::create_directories(account);
    fs::create_directory_symlink(rootsOwn, account / "korvalo");
    const fs::path copy = account / "data";
    fs::copy(SourceDataFolder(), copy, fs::copy_options::recursive);
    fs::remove_all(copy / "templates");
    const fs::path secrets = run.home.path() / "roots-secrets";
    for (const auto& entry : fs::directory_iterator(SourceDataFolder() / "templates"))
        run.home.Write("roots-secrets/" + entry.path().filename().string(), "root's secret");
    fs::create_directory_symlink(secrets, copy / "templates");
    ASSERT_NO_FATAL_FAILURE(GiveToNobody(account));
    fs::permissions(rootsOwn, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(secrets, fs::perms::owner_all, fs::perm_options::replace);

    const auto linkedHome = RunKorvaloWith(run.home, {file.string()}, account / "korvalo");
    EXPECT_EQ(linkedHome.exitStatus, 1);
    EXPECT_EQ(linkedHome.stderrText,
              "The program folder " + (account / "korvalo").string() +
                  " is a symbolic link of nobody, and Korvalo run by root follows no other user's link to its program "
                  "folder (nobody may point it at any folder): set KORVALO_HOME to a folder of root's own, or to the "
                  "folder itself (" +
                  rootsOwn.string() + ") if that is the one meant.\n");
    EXPECT_EQ(linkedHome.stdoutText, "");
    EXPECT_EQ(EntriesUnder(rootsOwn), std::vector<std::string>{});

    const fs::path folder = run.home.path() / "service";
    const auto linkedData =
        RunKorvaloWith(run.home, {file.string()}, folder, "env KORVALO_DATA_DIR=" + Quoted(copy.string()));
    EXPECT_EQ(linkedData.exitStatus, 1);
    EXPECT_NE(linkedData.stderrText.find(copy.string() + " (named by KORVALO_DATA_DIR: it holds a symbolic link in "
                                                         "place of templates, which Korvalo does not follow)"),
              std::string::npos)
        << linkedData.stderrText;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            EXPECT_NE(testsupport::ReadFileBytes(entry.path()), "root's secret") << entry.path();
        }
    }
}
