#include "shared/SingleInstance.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

fs::path KorvaloExecutable()
{
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "korvalo";
}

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

// Runs korvalo with the test's program folder and no display. Qt may add notes of its own to
// stderr before the program's lines.
Outcome RunKorvalo(const testsupport::TempHome& home, const std::string& argument)
{
    const fs::path errors = home.path() / "stderr.txt";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY KORVALO_HOME=" + Quoted(home.path().string()) +
                                " " + Quoted(KorvaloExecutable().string()) + " " + Quoted(argument) + " 2>" +
                                Quoted(errors.string()) + " </dev/null";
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
