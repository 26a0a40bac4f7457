#include "export/AutoExecFixture.h"
#include "shared/SingleInstance.h"
#include "store/DataBaseFile.h"
#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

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
    std::string stderrText;
};

// Runs korvalo with the test's program folder and no display, and no Qt platform chosen for it.
// Qt may add notes of its own to stderr before the program's lines.
// The program folder is the test's folder unless programFolder names another.
Outcome RunKorvalo(const testsupport::TempHome& home, const std::string& argument, fs::path programFolder = {})
{
    const fs::path errors = home.path() / "stderr.txt";
    if (programFolder.empty())
        programFolder = home.path();
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KORVALO_HOME=" + Quoted(programFolder.string()) + " " +
        Quoted(KorvaloExecutable().string()) + " " + Quoted(argument) + " 2>" + Quoted(errors.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.stderrText = testsupport::ReadFileBytes(errors);
    fs::remove(errors);
    return outcome;
}

} // namespace

TEST(KorvaloExecutable, CommandLineMessagesAndANormalStart)
{
    testsupport::TempHome home;
    auto outcome = RunKorvalo(home, "/logs/server.txt");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(outcome.stderrText.ends_with(
        "txt\n/logs/server.txt\nFile has to have kvc (autoexec) or kvd (database) ending!\n"))
        << outcome.stderrText;

    outcome = RunKorvalo(home, "missing.kvc");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_TRUE(outcome.stderrText.ends_with("Could not find the file (missing.kvc) with autoexec information!\n"))
        << outcome.stderrText;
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

    // A log that cannot be read is kept, the collection stays as it was, and the run fails.
    run.home.Write("logs/server1.log", "no standard log here\r\n");
    const std::string before = testsupport::ReadFileBytes(database);
    const auto failed = RunKorvalo(run.home, file.string());
    EXPECT_NE(failed.exitStatus, 0);
    EXPECT_TRUE(fs::exists(log));
    EXPECT_EQ(testsupport::ReadFileBytes(database), before);
}

TEST(KorvaloExecutable, UnattendedRunWritesThePlainSiteWithItsDecorationsAndCloses)
{
    testsupport::RunFolder run;
    const fs::path database = run.home.path() / "stats.kvd";
    // The plain site; a new collection would take the templates.
    ASSERT_NO_FATAL_FAILURE(testsupport::MakeEmptyCollection(database, 0));
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", run.home.path() / "logs" / "server1.log",
                  fs::copy_options::overwrite_existing);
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
