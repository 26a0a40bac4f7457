/*
 * These tests drive the main window's "Add a &Log" command through its file dialog seam and the
 * frmSelectLog dialog, then check what reaches the collection, the database, the games tree, the
 * players table and the recorded messages. Each test calls Start, then Open, which queues the file
 * dialog's answer before triggering the menu. It then chooses game and kind with simulated keys
 * and clicks, presses OK and calls Settle. Only after Settle has the dialog's deferred deletion
 * run, so that Openers().SelectLog() reads nullptr again.
 */
#include "dialogs/SelectLog.h"
#include "logimport/StdLogReader.h"
#include "mainwindow/MenuOpeners.h"
#include "program/LogImport.h"
#include "support/MainWindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <algorithm>
#include <fstream>

namespace mainwindowtest {
namespace {

class AddLogTest : public WindowTest
{
protected:
    // Log files live in this folder under the temporary home, so the dialog's log folder and path
    // texts can be compared against it.
    fs::path logs = home.path() / "logs";

    // Created before each test; create_directories does nothing if the folder already exists.
    void SetUp() override { fs::create_directories(logs); }

    fs::path Log(const std::string& fixture, const std::string& name)
    {
        // Overwriting lets a test copy several fixtures into the same folder. The copy's name, not
        // the fixture's, becomes the dialog's default game name: "cup.log" gives "cup".
        fs::copy_file(Data(fixture), logs / name, fs::copy_options::overwrite_existing);
        return logs / name;
    }

    // "Add a &Log" with the file dialog answered; the dialog it opened, or nullptr.
    dialogs::frmSelectLog* Open(const std::vector<fs::path>& files)
    {
        std::vector<std::string> chosen;
        for (const fs::path& file : files)
            chosen.push_back(file.string());
        // The list must be queued before the trigger, because the menu command takes it as the
        // file dialog's answer; an empty list stands for a cancelled dialog.
        Seam().FileLists.push_back(chosen);
        Trigger("mnAddAnyLog");
        // nullptr when the command opened no dialog.
        return window->Openers().SelectLog();
    }

    // Chooses the game as a person does with the keyboard on the closed list.
    static void ChooseGame(dialogs::frmSelectLog& dialog, const std::string& game)
    {
        QComboBox& list = dialog.cmbGame();
        const int target = list.findText(QString::fromStdString(game));
        ASSERT_GE(target, 0) << game;
        // Each key press moves the closed list by one row, so these loops walk to the target from
        // either side; from row 0 to row 2 takes two Down presses.
        while (list.currentIndex() < target)
            QTest::keyClick(&list, Qt::Key_Down);
        while (list.currentIndex() > target)
            QTest::keyClick(&list, Qt::Key_Up);
        // The form's own game index must agree with the list, proving the key presses reached the
        // form and not only the widget.
        ASSERT_EQ(dialog.Form().Games()[static_cast<std::size_t>(dialog.Form().Game())], game);
    }

    static void ChooseKind(dialogs::frmSelectLog& dialog, int kind)
    {
        // On the button's circle: the row is wider than its caption.
        QRadioButton& option = dialog.optLogTypes(kind);
        QTest::mouseClick(&option, Qt::LeftButton, {}, QPoint(8, option.height() / 2));
        // The form's log type must follow the click; a click on a disabled button would leave it
        // unchanged and fail here.
        ASSERT_EQ(dialog.Form().LogType(), kind);
    }

    static void SetGameName(dialogs::frmSelectLog& dialog, const std::string& name)
    {
        // Selecting first makes the typed name replace the default rather than extend it.
        dialog.txtGameName().selectAll();
        QTest::keyClicks(&dialog.txtGameName(), QString::fromStdString(name));
    }

    void Ok(dialogs::frmSelectLog& dialog) { QTest::mouseClick(&dialog.cmdOK(), Qt::LeftButton); }
    // The closed dialog's deletion is done.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    bool Told(const std::string& text) const
    {
        // A substring match lets a message that wraps the text with a path or a count still count
        // as told.
        return std::any_of(window->Ui().Seam().Messages.begin(), window->Ui().Seam().Messages.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    }

    std::vector<std::string> GameNames()
    {
        const store::Collection& c = P().Collection();
        // Only the first GameCount entries of GameNames are stored games.
        return {c.GameNames.begin(), c.GameNames.begin() + c.GameCount};
    }
};

TEST_F(AddLogTest, TheGameEnablesTheLogKindsAndTheKindShowsThePatchBox)
{
    Start();
    dialogs::frmSelectLog* dialog = Open({Log("logimport/two-maps-crlf.log", "cup.log")});
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->lblLogLoc().text().toStdString(), (logs / "cup.log").string());
    EXPECT_EQ(dialog->txtGameName().text().toStdString(), "cup");

    ChooseGame(*dialog, "Quake 1");
    std::vector<int> enabled;
    for (int k = 0; k < logimport::LogKindCount; ++k)
        if (dialog->optLogTypes(k).isEnabled())
            enabled.push_back(k);
    // With "Quake 1" chosen, only kinds 0, 3 and 5 can be picked.
    EXPECT_EQ(enabled, (std::vector<int>{0, 3, 5}));

    // Each kind where the game allows it: "Quake 1" for the server log, "Quake 2" for the rest.
    const std::pair<int, bool> kinds[] = {{3, false}, {0, true}, {1, false}, {2, false}, {4, true}, {5, false}};
    for (const auto& [kind, patchShown] : kinds) {
        // The game is chosen before the kind because the game decides which kind buttons are
        // enabled.
        ChooseGame(*dialog, kind == 3 ? "Quake 1" : "Quake 2");
        ChooseKind(*dialog, kind);
        EXPECT_EQ(dialog->txtPatchName().isVisibleTo(dialog), patchShown) << kind;
        // The data file chooser is enabled for kind 0 alone.
        EXPECT_EQ(dialog->cmbChooseDataFile().isEnabled(), kind == 0) << kind;
    }

    QTest::mouseClick(&dialog->cmdCancel(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(window->Openers().SelectLog(), nullptr);
    // Cancel leaves no dialog and adds no game.
    EXPECT_EQ(P().Collection().GameCount, 0);
}

TEST_F(AddLogTest, WithoutDataFilesOkAsksForAGame)
{
    // Without any .kvl data file there is no game to offer, so the game list is empty.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".kvl")
            fs::remove(entry.path());
    Start();
    dialogs::frmSelectLog* dialog = Open({Log("logimport/two-maps-crlf.log", "cup.log")});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cmbGame().count(), 0);
    for (int kind : {0, 5}) {
        ChooseKind(*dialog, kind);
        Seam().Messages.clear();
        Ok(*dialog);
        // For both kinds tried, OK shows exactly this one message and leaves the dialog open.
        EXPECT_EQ(Seam().Messages, std::vector<std::string>{std::string(logimport::ChooseAGame)});
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(P().Collection().GameCount, 0);
}

TEST_F(AddLogTest, TheRememberedDataFileIsPreselectedAndTooManyLogsAreCut)
{
    std::string own = testsupport::ReadFileBytes(folder / "Quake2Data.kvl");
    const std::size_t patch = own.find("\"Standard\"");
    ASSERT_NE(patch, std::string::npos);
    // 10 is the length of "Standard" with its two quotes, so only that patch name is renamed in
    // the copied Quake 2 data file.
    own.replace(patch, 10, "\"Rocket Arena\"");
    home.Write(fs::relative(folder / "RocketArena.kvl", home.path()).string(), own);
    Start();
    // Set in upper case after Start; the preselection checked below still finds "Rocket Arena", so
    // the test expects the file name match to ignore case.
    P().Options().DeathDataFileName = "ROCKETARENA.KVL";

    std::vector<fs::path> many;
    // None of these 250 files exists. The form keeps the first 200, so the last one kept is
    // log199.
    for (int k = 0; k < 250; ++k)
        many.push_back(logs / ("log" + std::to_string(k) + ".log"));
    dialogs::frmSelectLog* dialog = Open(many);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cmbGame().currentText().toStdString(), "Quake 2");
    EXPECT_EQ(dialog->cmbChooseDataFile().currentText().toStdString(), "Rocket Arena");
    EXPECT_EQ(dialog->Form().SelectedLogs().size(), 200u);
    EXPECT_EQ(dialog->Form().SelectedLogs().back(), (logs / "log199.log").string());
    // The log folder is remembered from the chosen files.
    EXPECT_EQ(P().Options().LogDir, logs.string());
    EXPECT_FALSE(dialog->txtGameName().isEnabled());
    // With more than one log the game name cannot be edited and shows the shared multiple-logs
    // name.
    EXPECT_EQ(dialog->txtGameName().text().toStdString(), logimport::MultipleLogsGameName);

    // A cancelled file dialog: the message, and the open dialog keeps its logs.
    Seam().FileLists.push_back({});
    Trigger("mnAddAnyLog");
    EXPECT_EQ(Seam().Messages.back(), logimport::NoFileSelected);
    EXPECT_EQ(window->Openers().SelectLog(), dialog);
    EXPECT_EQ(dialog->Form().SelectedLogs().size(), 200u);
}

TEST_F(AddLogTest, ImportsALogUnderTheEditedGameWithProgressAndReady)
{
    Start();
    dialogs::frmSelectLog* dialog = Open({WriteManyMaps(home, "logs/week.log", 40)});
    ASSERT_NE(dialog, nullptr);
    ChooseGame(*dialog, "Quake 2");
    ChooseKind(*dialog, 1);
    SetGameName(*dialog, "Summer Cup");

    // The highest value is recorded as it happens, because the bar is hidden again once the import
    // ends.
    int highest = 0;
    QObject::connect(&window->ProgressBar(), &QProgressBar::valueChanged,
                     [&highest](int value) { highest = std::max(highest, value); });
    Ok(*dialog);
    Settle();

    EXPECT_EQ(window->Openers().SelectLog(), nullptr);
    EXPECT_EQ(GameNames(), std::vector<std::string>{"Summer Cup"});
    EXPECT_EQ(P().Collection().MapCount, 40);
    EXPECT_GT(highest, 0);
    EXPECT_FALSE(window->ProgressBar().isVisible());
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "Ready");
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    const std::vector<std::string> names = ShownColumn(Grid(), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), "Ann"), names.end());
    // The kind used is remembered in the options.
    EXPECT_EQ(P().Options().LogType, 1);
}

TEST_F(AddLogTest, ALogOfTheWrongKindStoresNothingAndKeepsTheMapsBefore)
{
    Start();
    dialogs::frmSelectLog* first = Open({Log("logimport/two-maps-crlf.log", "cup.log")});
    ASSERT_NE(first, nullptr);
    ChooseGame(*first, "Quake 2");
    ChooseKind(*first, 1);
    Ok(*first);
    Settle();
    // This first import of "cup", with two maps, is what every failing case below must leave
    // untouched.
    ASSERT_EQ(P().Collection().MapCount, 2);

    const fs::path lfLog = Log("logimport/two-maps-lf.log", "lfLog.log");
    const fs::path q3Log = Log("logimport/q3/two-maps.log", "games.log");
    const fs::path text = home.Write("logs/notes.log", "a few notes\nand nothing else\n");
    struct Case
    {
        fs::path log;
        const char* game;
        int kind;
        std::string message;
    };
    // Each case reads a log as a kind it is not: a Quake III log as kind 1, plain text as kind 5.
    for (const Case& c : {Case{q3Log, "Quake 2", 1, "Log type is incorrect!"},
                          Case{text, "Quake 1", 5, "is not read as a Quake III Arena server log"}}) {
        dialogs::frmSelectLog* dialog = Open({c.log});
        ASSERT_NE(dialog, nullptr);
        ChooseGame(*dialog, c.game);
        ChooseKind(*dialog, c.kind);
        Seam().Messages.clear();
        Ok(*dialog);
        Settle();
        EXPECT_TRUE(Told(c.message)) << c.log;
        EXPECT_EQ(P().Collection().MapCount, 2) << c.log;
        EXPECT_EQ(GameNames().front(), "cup");
    }

    dialogs::frmSelectLog* dialog = Open({lfLog});
    ASSERT_NE(dialog, nullptr);
    ChooseGame(*dialog, "Quake 2");
    ChooseKind(*dialog, 2);
    Ok(*dialog);
    Settle();
    // The LF-only log read as kind 2 adds its two maps to the earlier two: 2 + 2 = 4.
    EXPECT_EQ(P().Collection().MapCount, 4);
}

// A line the reader leaves out is told once the import ends, with its place, while the rest of
// the log is stored.
TEST_F(AddLogTest, ALineLeftOutIsToldWithItsPlace)
{
    Start();
    const fs::path log = Log("logimport/two-maps-crlf.log", "cup.log");
    std::string bytes = testsupport::ReadFileBytes(log);
    bytes.insert(bytes.find("Alice\tBob\tKill"), std::string(70 * 1024, 'x') + "\r\n");
    // Written in binary so the log's CRLF line ends stay as they were.
    std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;
    dialogs::frmSelectLog* dialog = Open({log});
    ASSERT_NE(dialog, nullptr);
    ChooseGame(*dialog, "Quake 2");
    ChooseKind(*dialog, 1);
    Seam().Messages.clear();
    Ok(*dialog);
    Settle();
    EXPECT_EQ(P().Collection().MapCount, 2);
    EXPECT_TRUE(Told("1 line of the log could not be used and was left out:\n" + log.string() +
                     ", line 11: " + logimport::StdLogText::LineTooLong))
        << (Seam().Messages.empty() ? "" : Seam().Messages.back());
}

// A Quake III Arena server log whose map cycles all end without a kill stores no map: the game it
// would have gone under is neither in the tree nor in the collection afterwards, next to a game
// stored before, and the user is told why nothing came of the log.
TEST_F(AddLogTest, AnIdleQuake3LogAddsNoGame)
{
    Start();
    dialogs::frmSelectLog* first = Open({Log("logimport/two-maps-crlf.log", "cup.log")});
    ASSERT_NE(first, nullptr);
    ChooseGame(*first, "Quake 2");
    ChooseKind(*first, 1);
    Ok(*first);
    Settle();
    ASSERT_EQ(GameNames(), std::vector<std::string>{"cup"});

    std::string idle;
    // Six map cycles, each with a connect and a name change but no kill before Exit. That is why
    // NoMapStoredText is given 6.
    for (const char* map : {"q3dm1", "q3dm6", "q3dm17", "q3tourney2", "q3dm7", "q3dm13"})
        idle += "  0:00 ------------------------------------------------------------\n"
                "  0:00 InitGame: \\sv_hostname\\Test Server\\mapname\\" +
                std::string(map) +
                "\n  0:01 ClientConnect: 2\n"
                "  0:02 ClientUserinfoChanged: 2 n\\Zeh\\t\\0\n"
                " 10:00 Exit: Timelimit hit.\n 10:00 ShutdownGame:\n";
    const fs::path log = home.Write("logs/games.log", idle);
    dialogs::frmSelectLog* dialog = Open({log});
    ASSERT_NE(dialog, nullptr);
    ChooseGame(*dialog, "Quake 2");
    // The kind's index is derived from the log type rather than written as a number.
    ChooseKind(*dialog, logimport::LogKindCode(shared::LogType::Quake3Arena));
    Seam().Messages.clear();
    Ok(*dialog);
    Settle();

    EXPECT_EQ(GameNames(), std::vector<std::string>{"cup"});
    EXPECT_EQ(P().Collection().MapCount, 2);
    // The database itself must also hold a single game row, not only the in-memory collection.
    auto stored = P().Collection().DB.Query("SELECT GameName FROM Games");
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->Rows.size(), 1u);
    std::vector<std::string> games;
    // Every tree item is visited, and those whose key starts with 'g' are taken as game nodes.
    for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
        if ((*it)->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().startsWith(QLatin1Char('g')))
            games.push_back((*it)->text(0).toStdString());
    EXPECT_EQ(games, std::vector<std::string>{"cup"});
    EXPECT_TRUE(Told(program::NoMapStoredText(log.string(), 6)))
        << (Seam().Messages.empty() ? "nothing told" : Seam().Messages.back());
    // The table shows what the tree does: the stored game's players.
    const std::vector<std::string> names = ShownColumn(Grid(), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), "Alice"), names.end());
}

} // namespace
} // namespace mainwindowtest
