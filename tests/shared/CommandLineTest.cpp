#include "shared/CommandLine.h"
#include "shared/SingleInstance.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(CommandLine, WhatTheArgumentNames)
{
    testsupport::TempHome home;
    const std::string full = home.Write("data/My Stats.KVD", "x").string();
    home.Write("run.kvc", "x");
    home.Write("nightlykvc", "x");
    struct Case
    {
        std::string argument;
        bool autoExec;
        bool dataBase;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"\"" + full + "\"", false, true, full},
        {full + "\"", false, true, full},
        {"run.kvc", true, false, (home.path() / "run.kvc").string()},
        {(home.path() / "run.kvc").string(), true, false, (home.path() / "run.kvc").string()},
        {"nightlykvc", true, false, (home.path() / "nightlykvc").string()},
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        testsupport::RecordingUserInterface ui;
        const auto line = shared::ReadCommandLine(c.argument, home.path(), ui);
        EXPECT_EQ(line.IsAutoExec, c.autoExec);
        EXPECT_EQ(line.IsDataBase, c.dataBase);
        EXPECT_EQ(line.File, c.file);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST(CommandLine, OtherEndingsMissingFilesAndFoldersGiveTheirMessages)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    auto line = shared::ReadCommandLine("\"/logs/server.TXT\"", home.path(), ui);
    EXPECT_FALSE(line.IsAutoExec || line.IsDataBase);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"TXT", "/logs/server.TXT",
                                                     "File has to have kvc (autoexec) or kvd (database) ending!"}));

    // A folder or a named pipe with the name of a file is not "not found": it is there, and it is
    // no file.
    const fs::path folderRun = home.path() / "nightly.kvc";
    fs::create_directories(folderRun);
    fs::create_directories(home.path() / "old.kvd");
    ASSERT_EQ(::mkfifo((home.path() / "pipe.kvd").c_str(), 0600), 0);
    struct Case
    {
        std::string argument;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"/nowhere/run.kvc", "Could not find the file (/nowhere/run.kvc) with autoexec information!"},
        {"gone.kvd", "Could not find the file (gone.kvd) with autoexec information!"},
        {folderRun.string(), folderRun.string() + " is a folder, not an autoexec file (kvc)!"},
        {"nightly.kvc", folderRun.string() + " is a folder, not an autoexec file (kvc)!"},
        {"old.kvd", (home.path() / "old.kvd").string() + " is a folder, not a database file (kvd)!"},
        {"pipe.kvd", (home.path() / "pipe.kvd").string() + " is a named pipe, not a database file (kvd)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        testsupport::RecordingUserInterface caseUi;
        line = shared::ReadCommandLine(c.argument, home.path(), caseUi);
        EXPECT_FALSE(line.IsAutoExec || line.IsDataBase);
        EXPECT_TRUE(line.NotFound);
        EXPECT_EQ(caseUi.messages, std::vector<std::string>{c.message});
    }
}

TEST(CommandLine, WithoutADisplayEachMessageIsOneWholeLine)
{
    testsupport::TempHome home;
    const auto lines = shared::CommandLineMessages::Lines;
    testsupport::RecordingUserInterface ui;
    auto line = shared::ReadCommandLine("--help", home.path(), ui, lines);
    EXPECT_TRUE(line.WrongEnding);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"File has to have kvc (autoexec) or kvd (database) ending! (--help)"});

    // A relative name is looked for in the current folder and in the program folder.
    testsupport::RecordingUserInterface missingUi;
    line = shared::ReadCommandLine("gone.kvc", home.path(), missingUi, lines);
    EXPECT_TRUE(line.NotFound);
    EXPECT_FALSE(line.IsAutoExec || line.IsDataBase);
    EXPECT_EQ(missingUi.messages,
              (std::vector<std::string>{"Could not find the file (gone.kvc) with autoexec information!",
                                        "Looked for: " + (fs::current_path() / "gone.kvc").string() + " and " +
                                            (home.path() / "gone.kvc").string()}));

    // Only the windows open a collection: without them it is named as given, and the caller says
    // what it is and what a start without a display takes.
    testsupport::RecordingUserInterface collectionUi;
    line = shared::ReadCommandLine("results.kvd", home.path(), collectionUi, lines);
    EXPECT_TRUE(line.IsDataBase);
    EXPECT_FALSE(line.NotFound);
    EXPECT_EQ(line.File, "results.kvd");
    EXPECT_TRUE(collectionUi.messages.empty());
}

TEST(CommandLine, HelpIsAskedForByEitherOption)
{
    const char* help[] = {"korvalo", "-h"};
    const char* longHelp[] = {"korvalo", "run.kvc", "--help"};
    const char* none[] = {"korvalo", "-help", "h"};
    EXPECT_TRUE(shared::AsksForHelp(2, help));
    EXPECT_TRUE(shared::AsksForHelp(3, longHelp));
    EXPECT_FALSE(shared::AsksForHelp(3, none));
    EXPECT_FALSE(shared::AsksForHelp(1, help));
}

TEST(CommandLine, ArgumentsSplitByTheShellAreOneText)
{
    const char* argv[] = {"korvalo", "/my", "stats/run.kvc"};
    EXPECT_EQ(shared::JoinArguments(3, argv), "/my stats/run.kvc");
    EXPECT_EQ(shared::JoinArguments(1, argv), "");
}

TEST(SingleInstance, ASecondLockInTheSameFolderIsRefusedUntilTheFirstEnds)
{
    testsupport::TempHome home;
    {
        shared::SingleInstanceLock first(home.path());
        EXPECT_FALSE(first.HeldByAnother());
        shared::SingleInstanceLock second(home.path());
        EXPECT_TRUE(second.HeldByAnother());
    }
    shared::SingleInstanceLock again(home.path());
    EXPECT_FALSE(again.HeldByAnother());
}

namespace {

// What check gives when it runs as nobody, in a child process.
std::string AsNobody(const std::function<std::string()>& check)
{
    int said[2];
    if (::pipe(said) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(said[0]);
        std::string text = "could not become nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)
            text = check();
        (void)!::write(said[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(said[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(said[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

} // namespace

// Two users share a program folder, and the lock file is the other's (root's, after a run tried
// once with sudo). Locking needs no write access: a lock file this user may read tells whether
// that one's Korvalo runs, and only one that cannot even be read counts as held, with a message
// that says when the file may go. A lock file that root makes under a strict umask stays
// readable for the folder's user. Only a Korvalo that runs is said to run: a lock that cannot be
// taken for another reason (a file that cannot be read, something else in its place, a program
// folder only root may enter or write) gives that one reason.
TEST(SingleInstance, ALockFileOfAnotherUserTellsWhetherItsKorvaloRuns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const auto modeOf = [](const char* name, mode_t mode) {
        return [=](const fs::path& folder) { ASSERT_EQ(::chmod((folder / name).c_str(), mode), 0); };
    };
    const auto replaceLock = [](bool link) {
        return [=](const fs::path& folder) {
            fs::remove(folder / "korvalo.lock");
            if (link)
                fs::create_symlink(folder / "elsewhere", folder / "korvalo.lock");
            else
                fs::create_directory(folder / "korvalo.lock");
        };
    };
    struct Case
    {
        std::string what;
        mode_t umaskOfRoot;
        std::function<void(const fs::path& folder)> after; // what happens to the folder afterwards
        bool rootRuns;
        std::string seen; // "free", or how the message starts
    };
    const std::vector<Case> cases = {
        {"root's lock file, nothing runs", 022, nullptr, false, "free"},
        {"root's lock file made under umask 077, nothing runs", 077, nullptr, false, "free"},
        {"root's Korvalo runs", 022, nullptr, true, "Korvalo is already running!"},
        {"a lock file only root may read", 022, modeOf("korvalo.lock", 0600), false,
         "The lock file @DIR@/korvalo.lock of the program folder (root's) cannot be opened by this user (Permission "
         "denied), so a Korvalo of root may be running in this folder. Once none runs there, the file may be "
         "removed"},
        {"a program folder only root may enter", 077, modeOf(".", 0700), false,
         "The program folder @DIR@ belongs to root, so the user nobody cannot use it: give it to nobody (chown -R "
         "nobody @DIR@), or remove it, and the next start makes it anew."},
        {"a program folder root made under umask 022, others may only read", 022, modeOf(".", 0755), false,
         "The program folder @DIR@ belongs to root, so the user nobody cannot use it: give it to nobody (chown -R "
         "nobody @DIR@), or remove it, and the next start makes it anew."},
        {"a symbolic link in the lock file's place", 022, replaceLock(true), false,
         "The lock file @DIR@/korvalo.lock of the program folder is not a file but a symbolic link (which Korvalo "
         "does not follow), so Korvalo cannot tell whether another Korvalo runs in this folder. Remove it"},
        {"a folder in the lock file's place", 022, replaceLock(false), false,
         "The lock file @DIR@/korvalo.lock of the program folder is not a file but a folder, so Korvalo cannot tell "
         "whether another Korvalo runs in this folder. Remove it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        fs::permissions(home.path(), fs::perms::all, fs::perm_options::replace);
        std::optional<shared::SingleInstanceLock> root;
        {
            const mode_t before = ::umask(c.umaskOfRoot);
            root.emplace(home.path());
            ::umask(before);
        }
        ASSERT_FALSE(root->HeldByAnother());
        if (!c.rootRuns)
            root.reset();
        if (c.after) {
            ASSERT_NO_FATAL_FAILURE(c.after(home.path()));
        }

        const std::string seen = AsNobody([&] {
            const shared::SingleInstanceLock other(home.path());
            if (other.HeldByAnother())
                return other.Message();
            // Taken: a second start is refused while this one runs.
            const shared::SingleInstanceLock second(home.path());
            return std::string(second.HeldByAnother() ? "free" : "taken twice");
        });
        std::string expected = c.seen;
        for (auto at = expected.find("@DIR@"); at != std::string::npos; at = expected.find("@DIR@"))
            expected.replace(at, 5, home.path().string());
        if (expected == "free" || expected == std::string(shared::AlreadyRunningMessage))
            EXPECT_EQ(seen, expected);
        else
            EXPECT_TRUE(seen.starts_with(expected)) << seen;
    }
}
