/*
 * Each test builds a collection from a small log with MakeCollection, starts the main window on
 * it, opens the options dialog from its menu and types into the boxes as a person would. It then
 * clicks OK or the close box and checks the stored KVOptions, the collection's changed flag, the
 * game chooser, or a saved screenshot. Settle must run after a close so that a dialog deleted
 * later is really gone before a QPointer looks at it. Start must come before OpenOptions, because
 * the dialog is reached through the window.
 */
#include "dialogs/Options.h"
#include "mainwindow/EditorOpeners.h"
#include "mainwindow/SelectionControls.h"
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <iostream>

namespace mainwindowtest {
namespace {

class OptionsTest : public WindowTest
{
protected:
    fs::path collection = home.path() / "cup.kvd";

    // One map in which AB and Gabby each kill the other once; the log is written under the test's
    // home directory and its path is returned.
    fs::path WriteLog(const std::string& name)
    {
        return home.Write(name, "\t\tStdLog\t1.22\r\n\t\tMap\tdm1\r\n\t\tGameStart\t\t\t0\r\n"
                                "AB\tGabby\tKill\tRailgun\t1\t10\r\nGabby\tAB\tKill\tShotgun\t1\t20\r\n"
                                "\t\tGameEnd\t\t\t600\r\n");
    }

    // Triggers the menu entry and returns the dialog the window's editors hold; when none is open,
    // the expectation records a failure.
    dialogs::Options& OpenOptions()
    {
        Trigger("MnOptions");
        dialogs::Options* options = window->Editors().OptionsDialog();
        EXPECT_NE(options, nullptr);
        return *options;
    }

    // Selecting and deleting first makes the typed text replace the box's content instead of
    // joining it at the cursor.
    static void Type(QLineEdit& box, const QString& text)
    {
        box.selectAll();
        box.del();
        QTest::keyClicks(&box, text);
    }

    // Flushes the objects queued with deleteLater, so a closed dialog's QPointer reads null.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(OptionsTest, OkStoresTheBoxesAndTheCloseBoxDiscardsThem)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    dialogs::Options& options = OpenOptions();
    EXPECT_EQ(options.windowTitle().toStdString(), "Options");
    // The stored frag limit of 0 is shown with a leading blank, as " 0".
    EXPECT_EQ(options.IgnorePlayerFragLimit().text().toStdString(), " 0");
    EXPECT_FALSE(options.TopXPlayers().isEnabled());

    // Ticking "Display only top x Players:" is what enables the count box.
    QTest::mouseClick(&options.DisplayOnlyTopXPlayers(), Qt::LeftButton);
    EXPECT_TRUE(options.TopXPlayers().isEnabled());
    Type(options.TopXPlayers(), QStringLiteral("10"));
    Type(options.IgnorePlayerFragLimit(), QStringLiteral("5"));
    Type(options.LineThickness(), QStringLiteral("3"));
    Type(options.IgnorePlayerInput(), QStringLiteral("[bot] Jim"));
    QTest::mouseClick(&options.IgnoreB(), Qt::LeftButton);
    // Tab 2 holds the top text; the screenshot test below names it "options-html".
    options.TabStrip1().setCurrentIndex(2);
    Type(options.TopText(), QStringLiteral("Spring Cup"));
    // Watched before OK so that its deletion after Settle can be seen.
    QPointer<dialogs::Options> watched(&options);
    QTest::mouseClick(&options.OK(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(watched.isNull());

    const store::KVOptions& o = P().Options();
    EXPECT_EQ(o.OnlyTopXPlayer, 1);
    EXPECT_EQ(o.TopXPlayer, 10);
    EXPECT_EQ(o.PlayerFragLimit, 5);
    EXPECT_EQ(o.LineThickness, 3);
    EXPECT_EQ(o.IgnorePlayer, "[bot] Jim");
    EXPECT_EQ(o.IgnoreBrackets, 1);
    EXPECT_EQ(o.TopText, "Spring Cup");

    // The close box: nothing typed is stored, and the dialog opens again on "Display" with the
    // stored values.
    dialogs::Options& again = OpenOptions();
    // The 5 stored by OK shows up again, also with the leading blank.
    EXPECT_EQ(again.IgnorePlayerFragLimit().text().toStdString(), " 5");
    again.TabStrip1().setCurrentIndex(2);
    Type(again.TopText(), QStringLiteral("Autumn Cup"));
    Type(again.IgnorePlayerFragLimit(), QStringLiteral("9"));
    // The close box: the "Autumn Cup" and "9" just typed must not reach the options.
    again.close();
    Settle();
    EXPECT_EQ(o.TopText, "Spring Cup");
    EXPECT_EQ(o.PlayerFragLimit, 5);
    dialogs::Options& third = OpenOptions();
    EXPECT_EQ(third.TabStrip1().currentIndex(), 0);
    EXPECT_EQ(third.TopText().text().toStdString(), "Spring Cup");

    // Clearing "Display only top x Players:" empties the count: OK stores 0 for both.
    QTest::mouseClick(&third.DisplayOnlyTopXPlayers(), Qt::LeftButton);
    // Unticking writes "0" into the count box and disables it, so OK stores 0 for the count as
    // well as the flag.
    EXPECT_EQ(third.TopXPlayers().text().toStdString(), "0");
    EXPECT_FALSE(third.TopXPlayers().isEnabled());
    QTest::mouseClick(&third.OK(), Qt::LeftButton);
    EXPECT_EQ(o.OnlyTopXPlayer, 0);
    EXPECT_EQ(o.TopXPlayer, 0);

    // The options go with the collection when it is saved.
    Trigger("MnSave0");
    Settle();
    Start(collection.string());
    EXPECT_EQ(P().Options().PlayerFragLimit, 5);
    EXPECT_EQ(P().Options().TopText, "Spring Cup");
}

// A box that holds no number, or one its option cannot hold, keeps the option's value; a number
// is read by the number-box rule.
// Options changed through OK make the collection due for saving (else quitting would drop them
// without a question); OK without a change leaves it as it was.
TEST_F(OptionsTest, ChangedOptionsMakeTheCollectionDueForSaving)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    // In tree mode OK leaves the game selection alone, as the last selection test shows.
    if (!P().Selection().TreeMode)
        Trigger("mnTreeView");
    // Cleared so that only what the dialog does is measured.
    P().Collection().DataBaseChanged = false;

    QTest::mouseClick(&OpenOptions().OK(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(P().Collection().DataBaseChanged);

    dialogs::Options& options = OpenOptions();
    Type(options.IgnorePlayerFragLimit(), QStringLiteral("5"));
    // A change typed and then dropped with the close box leaves the flag down.
    options.close();
    Settle();
    EXPECT_FALSE(P().Collection().DataBaseChanged);

    dialogs::Options& again = OpenOptions();
    Type(again.IgnorePlayerFragLimit(), QStringLiteral("5"));
    QTest::mouseClick(&again.OK(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(P().Options().PlayerFragLimit, 5);
    EXPECT_TRUE(P().Collection().DataBaseChanged);
}

TEST_F(OptionsTest, ANumberBoxWithoutAUsableNumberKeepsTheOldValue)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    store::KVOptions& o = P().Options();
    o.PlayerFragLimit = 7;
    o.ColWidth = 1200;
    o.MaxGraphPlayer = 20;
    o.MinKillsPerMap = 2;

    // Each field keeps its value when the box's number does not fit the field's width.
    struct Case
    {
        QString text;
        std::int32_t fragLimit; // 32-bit
        std::int16_t colWidth;  // 16-bit
        std::int16_t minKills;  // 16-bit
    };
    // For example, "40000" fits the 32-bit frag limit but not the 16-bit width or minimum kills,
    // so those keep 1200 and 2. "2.5" becomes 2, and "&H10" becomes 16.
    const std::vector<Case> cases = {
        {"", 7, 1200, 2},
        {"abc", 7, 1200, 2},
        {"-", 7, 1200, 2},
        {"40000", 40000, 1200, 2},         // too large for 16 bits
        {"3000000000", 7, 1200, 2},        // too large for 32 bits
        {" 1 2", 12, 12, 12},              // blanks are ignored
        {"2.5", 2, 2, 2},                  // halves go to the even neighbour
        {"&H10", 16, 16, 16},              // hexadecimal
        {"-32768", -32768, -32768, -32768} // the lowest 16-bit number
    };
    for (const Case& c : cases) {
        // Reset on each pass, because an earlier case may have stored new values.
        o.PlayerFragLimit = 7;
        o.ColWidth = 1200;
        o.MinKillsPerMap = 2;
        dialogs::Options& options = OpenOptions();
        Type(options.IgnorePlayerFragLimit(), c.text);
        Type(options.ColWidth(), c.text);
        Type(options.MinFrag(), c.text);
        // "x" is never a number, so the graph player limit must stay 20 in every case.
        Type(options.txtMaxGraphPlayer(), QStringLiteral("x"));
        QTest::mouseClick(&options.OK(), Qt::LeftButton);
        Settle();
        EXPECT_EQ(o.PlayerFragLimit, c.fragLimit) << c.text.toStdString();
        EXPECT_EQ(o.ColWidth, c.colWidth) << c.text.toStdString();
        EXPECT_EQ(o.MinKillsPerMap, c.minKills) << c.text.toStdString();
        EXPECT_EQ(o.MaxGraphPlayer, 20) << c.text.toStdString();
    }
}

TEST_F(OptionsTest, OkPutsTheGameChooserBackOnAllGamesButLeavesTheTreeAlone)
{
    MakeCollection(collection, {WriteLog("spring.log"), WriteLog("autumn.log")});
    Start(collection.string());
    if (P().Selection().TreeMode)
        Trigger("mnTreeView");
    QComboBox& games = window->Choosers().ChooseDate();
    // Two logs give three entries; entry 0 is the "all games" choice that OK returns to.
    ASSERT_EQ(games.count(), 3);
    games.setFocus();
    QTest::keyClick(&games, Qt::Key_Down);
    QTest::keyClick(&games, Qt::Key_Down);
    ASSERT_EQ(games.currentIndex(), 2);
    // Choosing a game sets its id, so the reset to -1 after OK can be told apart.
    ASSERT_NE(P().Selection().SelectedGameID, -1);

    QTest::mouseClick(&OpenOptions().OK(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(P().Selection().SelectedGameID, -1);
    EXPECT_EQ(games.currentIndex(), 0);

    // In tree mode the selection stays.
    Trigger("mnTreeView");
    ASSERT_TRUE(P().Selection().TreeMode);
    // Set directly, to check that OK keeps it in tree mode.
    P().Selection().SelectedGameID = 2;
    QTest::mouseClick(&OpenOptions().OK(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(P().Selection().SelectedGameID, 2);
}

TEST_F(OptionsTest, OpeningAnotherCollectionClosesTheDialogWithoutStoringIt)
{
    const fs::path other = home.path() / "other.kvd";
    MakeCollection(other, {WriteLog("other.log")});
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    dialogs::Options& options = OpenOptions();
    Type(options.IgnorePlayerFragLimit(), QStringLiteral("5"));
    QPointer<dialogs::Options> watched(&options);
    // Opening through P() directly also closes the dialog; the limit stays 0, so the typed 5 was
    // never stored.
    ASSERT_EQ(P().Open(other.string()), store::LoadResult::Opened);
    Settle();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(P().Options().PlayerFragLimit, 0);
}

TEST_F(OptionsTest, ScreenshotOfTheOptions)
{
    const fs::path file = home.path() / "screenshots.kvd";
    MakeScreenshotCollection(file);
    // The collection helper reports its own fatal failure, and there is nothing to show without
    // it.
    if (HasFatalFailure())
        return;
    Start(file.string());
    dialogs::Options& options = OpenOptions();
    // One file name per tab, in tab order 0 to 2.
    const char* names[3] = {"options-display", "options-logs", "options-html"};
    for (int tab = 0; tab < 3; ++tab) {
        options.TabStrip1().setCurrentIndex(tab);
        const fs::path png = testsupport::SaveScreenshot(options, names[tab]);
        ASSERT_FALSE(png.empty());
        std::cout << "screenshot: " << png.string() << '\n';
    }
}

} // namespace
} // namespace mainwindowtest
