/*
 * Drives the autoexec status window through its public calls and through simulated keys and
 * clicks, using GoogleTest and QTest. Each test builds the window over its own string stream, sets
 * status text, progress, caption and the cancel button, then checks both what the widgets show and
 * what the stream recorded. Escape and the Cancle button are checked separately: one sets a flag,
 * the other runs a callback the test injects.
 */
#include "dialogs/AutoExecStatus.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Returns a label's text as a standard string so expectations compare against plain literals.
std::string Shown(const QLabel& label) { return label.text().toStdString(); }

TEST(AutoExecStatus, ShowsWhatTheWorkSetsAndWritesItToItsStreamToo)
{
    std::ostringstream account;
    dialogs::AutoExecStatus window(account);
    window.show();

    window.ShowCaption("Korvalo Autoexec Status");
    window.ShowCancel(true);
    // The embedded carriage return is expected back as a newline, on the label and in the stream
    // alike.
    window.StatusText("Read variables of autoexec config file.\rOK!");
    EXPECT_EQ(window.windowTitle().toStdString(), "Korvalo Autoexec Status");
    EXPECT_TRUE(window.CancleAutoExec().isVisible());
    EXPECT_EQ(window.CancleAutoExec().text().toStdString(), "Cancle");
    EXPECT_EQ(Shown(window.CurTaskLabel()), "Read variables of autoexec config file.\nOK!");

    window.StatusText("Loading database!");
    // AppendTaskLine adds a line under the current status instead of replacing it.
    window.AppendTaskLine("OK");
    window.Progress(30, 120);
    EXPECT_EQ(Shown(window.CurTaskLabel()), "Loading database!\nOK");
    EXPECT_EQ(window.ProgBar().maximum(), 120);
    EXPECT_EQ(window.ProgBar().value(), 30);

    // A count beyond the bar's range is scaled, not wrapped.
    window.Progress(3'000'000'000LL, 6'000'000'000LL);
    EXPECT_GT(window.ProgBar().maximum(), 0);
    // Six billion exceeds an int, so only the ratio is checked: 3e9 of 6e9 must sit near half the
    // bar, whatever scale is chosen.
    EXPECT_NEAR(double(window.ProgBar().value()) / window.ProgBar().maximum(), 0.5, 0.01);
    // A zero total must not fail or leave the bar at its earlier value.
    window.Progress(0, 0);
    EXPECT_EQ(window.ProgBar().value(), 0);

    // The template writer's caption and its hidden cancel button.
    window.ShowCaption("Korvalo HTML Export");
    window.ShowCancel(false);
    EXPECT_EQ(window.windowTitle().toStdString(), "Korvalo HTML Export");
    EXPECT_FALSE(window.CancleAutoExec().isVisible());

    // Only status and appended lines reach the stream, each ending in a newline; caption, cancel
    // and progress calls add nothing.
    EXPECT_EQ(account.str(), "Read variables of autoexec config file.\nOK!\nLoading database!\nOK\n");
    EXPECT_EQ(window.CurTaskLabel().toolTip().toStdString(), "Press ESC to abort.");
    EXPECT_EQ(window.ProgBar().toolTip().toStdString(), "Press ESC to abort.");
}

// A run whose stderr is no terminal keeps its progress off the account; the window shows it still.
TEST(AutoExecStatus, ShowsTheProgressItKeepsOffItsStream)
{
    std::ostringstream account;
    dialogs::AutoExecStatus window(account);
    // With writing switched off, status and appended lines stay out of the stream while Message
    // still writes to it.
    window.SetProgressWritten(false);
    window.show();
    window.StatusText("Loading database!");
    window.AppendTaskLine("OK");
    EXPECT_EQ(Shown(window.CurTaskLabel()), "Loading database!\nOK");
    window.Message("Database not found! Check autoexec file!");
    EXPECT_EQ(account.str(), "Database not found! Check autoexec file!\n");
}

TEST(AutoExecStatus, EscapeAsksTheExportToStopAndOtherKeysDoNothing)
{
    std::ostringstream account;
    dialogs::AutoExecStatus window(account);
    window.show();
    window.StatusText("Writing Ranking ...");

    // Keys other than Escape leave both the flag and the label untouched.
    QTest::keyClick(&window, Qt::Key_A);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.AbortExport());
    EXPECT_EQ(Shown(window.CurTaskLabel()), "Writing Ranking ...");

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.AbortExport());
    // The expected text keeps its trailing space.
    EXPECT_EQ(Shown(window.CurTaskLabel()), "Escape has been pressed: Aborting ... ");
    EXPECT_NE(account.str().find("Escape has been pressed: Aborting ... \n"), std::string::npos);
    // The database load and the recalculation never look at it.
    EXPECT_FALSE(window.AbortRequested());

    // The flag stays set until it is cleared explicitly.
    window.ClearAbortExport();
    EXPECT_FALSE(window.AbortExport());
}

TEST(AutoExecStatus, CancleEndsTheProgramAndNoKeyPressesIt)
{
    std::ostringstream account;
    dialogs::AutoExecStatus window(account);
    int ended = 0;
    // Counting calls lets the test see the program end exactly once without a real exit.
    window.SetEndProgram([&] { ++ended; });
    window.ShowCancel(true);
    window.show();

    // Keys never reach the button: only a click ends the program.
    QTest::keyClick(&window, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(ended, 0);

    QTest::mouseClick(&window.CancleAutoExec(), Qt::LeftButton);
    EXPECT_EQ(ended, 1);
    EXPECT_NE(account.str().find("Cancle"), std::string::npos);
}

TEST(AutoExecStatus, IsCentredOnTheScreenWhenShown)
{
    std::ostringstream account;
    dialogs::AutoExecStatus window(account);
    // Moving to the corner first shows that show itself recentres; the 2-pixel tolerance covers
    // rounding.
    window.move(0, 0);
    window.show();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_NEAR(window.frameGeometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(window.frameGeometry().center().y(), area.center().y(), 2);
}

} // namespace
