#include "support/MainWindowFixture.h"
#include "support/SqliteFiles.h"
#include "support/SqliteLeftovers.h"
#include "export/FileAttributes.h"

#include "dialogs/SelectLog.h"
#include "mainwindow/MenuOpeners.h"
#include "program/FileCommands.h"
#include "program/LogImport.h"
#include "shared/ProgramIni.h"
#include "shared/Types.h"
#include "store/CollectionLock.h"
#include "store/DataBaseFile.h"
#include "store/FileState.h"
#include "store/SqliteHolders.h"
#include "store/dao/Error.h"
#include "views/CategoryMenus.h"
#include "views/MenuRules.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>

namespace mainwindowtest {
namespace {

using testsupport::ReadFileBytes;

bool Has(const std::vector<std::string>& texts, std::string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class FileCommandsTest : public WindowTest
{
protected:
    // The reference log imported into the open collection, as an import would leave it.
    void ImportReference()
    {
        P().ImportLogs({{Data("mainwindow/reference.log").string()}, "", 1, std::nullopt});
        views::InitCategoryAndSortByMenu(P().View());
        P().RecalculateAndDisplay();
        views::MnControl(P().View());
        window->Refresh();
    }
    // The collection file opened with the reference log imported, then written by a database tool
    // that closed it again.
    void OpenThenChangedByATool(const fs::path& file)
    {
        MakeCollection(file, {});
        Start(file.string());
        ImportReference();
        testsupport::SqliteHolder tool(file, testsupport::SqliteHolder::Mode::RollbackIdle);
        ASSERT_TRUE(tool.Write());
    }
    // The names column of the Ranking view without its totals line.
    std::vector<std::string> RankingNames()
    {
        std::vector<std::string> names = ShownColumn(Grid(), 1);
        if (!names.empty())
            names.pop_back();
        return names;
    }
};

TEST_F(FileCommandsTest, StartUpShowsTheStoredViewAndOpenEndsInRanking)
{
    const fs::path file = home.path() / "ref.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")}, shared::TableView::HighScores);
    Start(file.string());
    EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + file.string());
    EXPECT_EQ(P().Selection().CurrentView, shared::TableView::HighScores);
    EXPECT_TRUE(Menus().ViewTable[4]->isChecked());
    // The HighScores view is drawn: its holders head their blocks.
    ASSERT_TRUE(Grid().isVisible());
    EXPECT_EQ(Shown(Grid(), 0, 1), "Dicipline");
    EXPECT_TRUE(Has(ShownColumn(Grid(), 0), "Alice"));
    ASSERT_FALSE(Menus().MnLastXDB.empty());
    EXPECT_EQ(Menus().MnLastXDB[0]->data().toString().toStdString(), file.string());

    Seam().Files = {file.string()};
    Trigger("MnLoad");
    EXPECT_EQ(Seam().FileDialogTitles.back(), "Choose a database ...");
    EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    EXPECT_TRUE(Menus().ViewTable[1]->isChecked());
    EXPECT_FALSE(Menus().ViewTable[4]->isChecked());
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
}

// A window over the open collection's state that counts its close events.
class DependentWindow : public QWidget
{
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        QWidget::closeEvent(event);
    }
};

TEST_F(FileCommandsTest, OpeningACollectionClosesTheWindowsOverThePreviousOne)
{
    const fs::path file = home.path() / "ref.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    Start();
    auto* shown = new DependentWindow;
    auto* hidden = new DependentWindow;
    auto* gone = new DependentWindow;
    QPointer<DependentWindow> shownAlive(shown), hiddenAlive(hidden);
    int shownCloses = 0, hiddenCloses = 0;
    QObject::connect(shown, &QObject::destroyed, [&, shown] { shownCloses = shown->closeEvents; });
    QObject::connect(hidden, &QObject::destroyed, [&, hidden] { hiddenCloses = hidden->closeEvents; });
    shown->show();
    for (QWidget* w : {static_cast<QWidget*>(shown), static_cast<QWidget*>(hidden), static_cast<QWidget*>(gone)})
        window->AddDependentWindow(w);
    window->AddDependentWindow(shown); // once is enough
    delete gone;

    Seam().Files = {file.string()};
    Trigger("MnLoad");
    ASSERT_EQ(P().Collection().DataBaseFileName, file.string());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shownAlive.isNull());
    EXPECT_TRUE(hiddenAlive.isNull());
    EXPECT_EQ(shownCloses, 1);
    EXPECT_EQ(hiddenCloses, 1);

    // They are gone from the list: the next opening has nothing to close.
    Seam().Files = {file.string()};
    Trigger("MnLoad");
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
}

TEST_F(FileCommandsTest, AFileThatIsNoDatabaseIsLeftAsItWas)
{
    const std::string text = "These are my notes, not a collection.\n";
    const fs::path notes = home.Write("notes.kvd", text);
    Start();
    Seam().Files = {notes.string()};
    Trigger("MnLoad");
    EXPECT_TRUE(Has(Seam().Messages, store::NotADataBaseMessage));
    EXPECT_EQ(ReadFileBytes(notes), text);
    EXPECT_NE(P().Collection().DataBaseFileName.find(store::UntitledName), std::string::npos);
    EXPECT_EQ(P().Collection().MapCount, 0);
    for (QAction* recent : Menus().MnLastXDB)
        EXPECT_NE(recent->data().toString().toStdString(), notes.string());
}

// File > New where somebody saved work as "[Untitled].kvd", the name a new collection takes: that
// file is not made anew, and the collection open goes on with its unsaved import, which Quit still
// asks about.
TEST_F(FileCommandsTest, NewLeavesAnUntitledFileHoldingGamesAndTheOpenCollectionAsTheyAre)
{
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {});
    const fs::path untitled = folder / store::UntitledName;
    MakeCollection(untitled, {Data("mainwindow/reference.log")});
    const std::string before = ReadFileBytes(untitled);
    Start(file.string());
    ImportReference();
    ASSERT_TRUE(P().Collection().DataBaseChanged);

    Seam().Questions = {shared::Answer::No};
    ChooseFromMenu(Action("MnNew"));
    EXPECT_EQ(ReadFileBytes(untitled), before);
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_NE(Seam().Messages[0].find("The file " + untitled.string() + " holds a collection (games 1, maps 1)"),
              std::string::npos)
        << Seam().Messages[0];
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + file.string());
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));

    Seam().Questions = {shared::Answer::No};
    window->close();
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::SaveCurrentQuestion),
                                                               std::string(program::SaveYourQuestion)}));
}

// A start that can neither open a collection nor make one (somebody saved work as "[Untitled].kvd")
// leaves the window without a collection: its menus offer only what works without one, as a
// person finds them, until File > Open or File > New gives it one.
TEST_F(FileCommandsTest, WithoutACollectionTheMenusOfferOnlyWhatWorksWithoutOne)
{
    const fs::path file = home.path() / "ref.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    const fs::path untitled = folder / store::UntitledName;
    // The entries that work without a collection, and those that need one, by object name.
    const std::vector<const char*> offered = {"MnNew",    "MnLoad",  "MnQuit", "mnTreeView", "MnLatestNews", "MnMail",
                                              "MnReadMe", "MnAbout", "MnFile", "MnView",     "MnHelp"};
    const std::vector<const char*> needing = {"MnSave0",      "MnSave1",         "mnAddAnyLog", "MnExport",
                                              "mnCompressDB", "MnEdit",          "MnTable",     "MnGraph",
                                              "MnOptions",    "mnDisplayConfig", "MnSort",      "MnInfo"};
    // Whether each entry is enabled, read from the menu that holds it while the menu is open.
    const auto enabledInItsMenu = [this](const char* name) {
        QAction* action = Action(name);
        if (action == nullptr)
            return false;
        if (window->menuBar()->actions().contains(action)) // a menu of the menu bar
            return action->isEnabled();
        QMenu* holder = nullptr;
        for (QObject* owner : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner); menu != nullptr && menu != action->menu())
                holder = menu;
        if (holder == nullptr)
            return false;
        QMenu* top = holder;
        while (auto* parent = qobject_cast<QMenu*>(top->parentWidget()))
            top = parent;
        SCOPED_TRACE(name);
        OpenMenuBarMenu(*top);
        const bool enabled = action->isEnabled();
        top->close();
        QCoreApplication::processEvents();
        return enabled;
    };
    struct Route
    {
        const char* what;
        std::function<void()> take;
        bool data; // the collection it comes to holds games and maps
    };
    const Route routes[] = {
        {"File > Open",
         [&] {
             Seam().Files = {file.string()};
             ChooseFromMenu(Action("MnLoad"));
         },
         true},
        {"File > New once the untitled file is moved aside",
         [&] {
             fs::rename(untitled, home.path() / "kept.kvd");
             ChooseFromMenu(Action("MnNew"));
         },
         false},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        window.reset();
        fs::remove(untitled);
        MakeCollection(untitled, {Data("mainwindow/reference.log")});
        // A first start: no INI file names a collection to open.
        fs::remove(folder / shared::ProgramIniFileName);
        Start();
        ASSERT_FALSE(P().Collection().DB.IsOpen());
        ASSERT_EQ(Seam().Messages.size(), 1u);
        EXPECT_NE(Seam().Messages[0].find("holds a collection"), std::string::npos) << Seam().Messages[0];
        for (const char* name : offered)
            EXPECT_TRUE(enabledInItsMenu(name)) << name;
        for (const char* name : needing)
            EXPECT_FALSE(enabledInItsMenu(name)) << name;
        // A greyed entry chosen does nothing: no file dialog, no message.
        OpenMenuBarMenu(*Menus().MnFile);
        QTest::mouseClick(Menus().MnFile, Qt::LeftButton, {},
                          Menus().MnFile->actionGeometry(Menus().mnAddAnyLog).center());
        QCoreApplication::processEvents();
        Menus().MnFile->close();
        EXPECT_EQ(Seam().Messages.size(), 1u) << Seam().Messages.back();
        EXPECT_EQ(window->Openers().SelectLog(), nullptr);

        route.take();
        ASSERT_TRUE(P().Collection().DB.IsOpen());
        for (const char* name : {"mnAddAnyLog", "MnExport", "mnCompressDB", "MnOptions", "mnDisplayConfig"})
            EXPECT_TRUE(enabledInItsMenu(name)) << name;
        for (const char* name : {"MnSave0", "MnEdit", "MnTable", "MnGraph", "MnSort", "MnInfo"})
            EXPECT_EQ(enabledInItsMenu(name), route.data) << name;
        if (route.data) {
            EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
        }
    }
}

// The working copy is what a person opens to get lost work back: it must not be deleted by the
// opening, which makes the working copy anew.
TEST_F(FileCommandsTest, OpeningTheWorkingCopyOpensACopyWithItsWork)
{
    Start();
    ImportReference();
    const fs::path copy = folder / "kvtemp copy.kvd";
    Seam().Questions = {shared::Answer::No};
    Seam().Files = {store::WorkingCopyPath().string()};
    Trigger("MnLoad");
    EXPECT_EQ(P().Collection().DataBaseFileName, copy.string());
    EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + copy.string());
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_NE(Seam().Messages[0].find("is opened in its place"), std::string::npos) << Seam().Messages[0];
    // The import that was not saved is there, and stays once the copy is saved.
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
    Trigger("MnSave0");
    EXPECT_EQ(Seam().Messages.size(), 1u);
    EXPECT_TRUE(fs::exists(store::WorkingCopyPath()));
    Trigger("MnNew");
    Seam().Files = {copy.string()};
    Trigger("MnLoad");
    EXPECT_EQ(P().Collection().MapCount, 1);
}

// A window killed with unsaved work leaves it in the working copy. The next start keeps that as a
// file of its own and says where before it opens the INI file's collection, which makes the
// working copy anew; File > Open of the kept file brings the work back.
TEST_F(FileCommandsTest, TheStartAfterAKilledWindowKeepsItsWorkingCopy)
{
    const fs::path file = home.path() / "last.kvd";
    MakeCollection(file, {});
    Start(file.string());
    ImportReference();
    ASSERT_TRUE(P().Collection().DataBaseChanged);
    window.reset(); // killed: no quit, no question

    const fs::path copy = folder / "kvtemp copy.kvd";
    Start();
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_NE(Seam().Messages[0].find("It is kept as " + copy.string()), std::string::npos) << Seam().Messages[0];
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    EXPECT_EQ(P().Collection().MapCount, 0);
    Seam().Files = {copy.string()};
    Trigger("MnLoad");
    EXPECT_EQ(P().Collection().DataBaseFileName, copy.string());
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));

    // A start while another program has its working copy open leaves it alone.
    const std::size_t shown = Seam().Messages.size();
    testsupport::RecordingUserInterface ui;
    program::Program second(folder, ui);
    EXPECT_TRUE(second.KeepLeftoverWorkingCopy());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Seam().Messages.size(), shown);
    EXPECT_FALSE(fs::exists(folder / "kvtemp copy 2.kvd"));
    EXPECT_TRUE(P().Collection().DB.IsOpen());
}

// File > Save while a database tool has the collection open in WAL mode: one message, nothing put in
// the collection's place, the changes still unsaved; the tool's next change lands in a collection
// that stays whole. Once the tool has closed it, that change is in the file, and Save asks before
// it could go.
TEST_F(FileCommandsTest, SaveLeavesACollectionAnotherProgramHasOpenAsItIs)
{
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {});
    Start(file.string());
    ImportReference();
    ASSERT_TRUE(P().Collection().DataBaseChanged);
    const std::size_t shown = Seam().Messages.size();

    testsupport::SqliteHolder other(file, testsupport::SqliteHolder::Mode::Wal);
    const std::string before = ReadFileBytes(file);
    Trigger("MnSave0");
    ASSERT_EQ(Seam().Messages.size(), shown + 1);
    EXPECT_NE(Seam().Messages.back().find(store::HeldBySqliteMessage(file)), std::string::npos)
        << Seam().Messages.back();
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_TRUE(ReadFileBytes(file) == before) << "the collection changed";
    EXPECT_TRUE(other.Write());
    EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
    EXPECT_TRUE(other.Close());

    const std::string written = ReadFileBytes(file);
    Trigger("MnSave0");
    EXPECT_EQ(Seam().Messages.size(), shown + 1);
    ASSERT_EQ(Seam().QuestionsAsked.size(), 1u);
    EXPECT_EQ(Seam().QuestionsAsked[0].rfind(store::ChangedElsewhereMessage(file), 0), 0u);
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_TRUE(ReadFileBytes(file) == written) << "the collection changed";
}

// A database tool wrote into the open collection's file and closed it: File > Save, and a quit's
// save, say so and offer Save As or Cancel. Cancel leaves the file with the tool's work and the
// program with its unsaved changes; OK saves them under the name chosen in Save As.
TEST_F(FileCommandsTest, SaveOffersAnotherNameWhenAnotherProgramWroteTheFile)
{
    const fs::path file = home.path() / "cup.kvd";
    ASSERT_NO_FATAL_FAILURE(OpenThenChangedByATool(file));
    const std::string written = ReadFileBytes(file);
    const std::string asked = store::ChangedElsewhereMessage(file) + std::string(program::SaveElsewhereQuestion);

    // Cancel, also where the quit's question was answered Yes: nothing is saved, nothing ends.
    Seam().Questions = {shared::Answer::Cancel};
    Trigger("MnSave0");
    Seam().Questions = {shared::Answer::Yes, shared::Answer::Cancel};
    Trigger("MnQuit");
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{asked, std::string(program::SaveYourQuestion), asked}));
    EXPECT_TRUE(Seam().FileDialogTitles.empty());
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    EXPECT_TRUE(ReadFileBytes(file) == written) << "the collection changed";

    // OK: the Save As dialog, and the work goes under the name chosen there.
    const fs::path elsewhere = home.path() / "cup 2.kvd";
    Seam().Questions = {shared::Answer::Ok};
    Seam().Files = {elsewhere.string()};
    Trigger("MnSave0");
    EXPECT_EQ(Seam().FileDialogTitles, std::vector<std::string>{std::string(program::SaveDialogTitle)});
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Collection().DataBaseFileName, elsewhere.string());
    EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + elsewhere.string());
    EXPECT_TRUE(ReadFileBytes(file) == written) << "the collection changed";
    EXPECT_EQ(testsupport::IntegrityOf(elsewhere), "ok");
}

// After a database tool wrote into the open collection's file, OK to the save's question opens
// Save As for another name: the file the tool changed is refused there too (with a message naming
// it, the dialog again), so the tool's work is not erased by a name taken as offered.
TEST_F(FileCommandsTest, SaveAsAfterAnotherProgramsChangeRefusesThatFile)
{
    const fs::path file = home.path() / "cup.kvd";
    ASSERT_NO_FATAL_FAILURE(OpenThenChangedByATool(file));
    const std::string written = ReadFileBytes(file);
    const fs::path elsewhere = home.path() / "cup 2.kvd";
    Seam().Questions = {shared::Answer::Ok, shared::Answer::Yes};
    Seam().Files = {file.string(), elsewhere.string()};
    Trigger("MnSave0");
    EXPECT_EQ(Seam().Messages,
              std::vector<std::string>{std::string(program::ChangedElsewhereNameMessage) + "\r" + file.string()});
    EXPECT_EQ(Seam().FileDialogTitles.size(), 2u);
    EXPECT_EQ(Seam().QuestionsAsked.size(), 1u) << "the file was offered for replacing";
    EXPECT_TRUE(ReadFileBytes(file) == written) << "the tool's work was erased";
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Collection().DataBaseFileName, elsewhere.string());
    EXPECT_EQ(testsupport::IntegrityOf(elsewhere), "ok");
}

// File > Open on a collection that a database tool killed in WAL mode left: SQLite finishes the
// tool's committed change first, one message says so, and the collection opens with it. A tool in
// the middle of a change keeps its collection: the opening is refused with one message and the
// collection open before stays.
TEST_F(FileCommandsTest, OpenFinishesWhatAKilledToolLeftAndLeavesAChangeUnderWay)
{
    const fs::path first = home.path() / "first.kvd";
    const fs::path file = home.path() / "cup.kvd";
    const fs::path busy = home.path() / "busy.kvd";
    for (const fs::path& made : {first, file, busy})
        MakeCollection(made, {});
    Start(first.string());
    ASSERT_EQ(P().Collection().DataBaseFileName, first.string());

    testsupport::LeaveAsATool(file, testsupport::Leftover::KilledInWal);
    std::size_t shown = Seam().Messages.size();
    Seam().Files = {file.string()};
    Trigger("MnLoad");
    ASSERT_EQ(Seam().Messages.size(), shown + 1);
    EXPECT_EQ(Seam().Messages.back(), store::LeftChangesFinishedRemark(file, {fs::path(file.string() + "-wal")}));
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    auto rows = P().Collection().DB.Query("SELECT count(*) FROM other_tool");
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->Rows.front().front().AsLong(), 1);
    EXPECT_EQ(testsupport::IntegrityOf(file), "ok");

    testsupport::ToolMidChange tool(busy);
    shown = Seam().Messages.size();
    Seam().Files = {busy.string()};
    Trigger("MnLoad");
    ASSERT_EQ(Seam().Messages.size(), shown + 1);
    EXPECT_EQ(Seam().Messages.back(), store::ChangeBesideHeldMessage(busy, {fs::path(busy.string() + "-journal")}));
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    EXPECT_TRUE(P().Collection().DB.IsOpen());
    EXPECT_TRUE(tool.Commit());
}

// A collection whose options table is damaged is told once when File > Open opens it, as one with a
// damaged table of games or players is, and a new untitled collection takes its place; the file is
// left as it was.
TEST_F(FileCommandsTest, OpeningACollectionWithDamagedOptionsTellsItOnce)
{
    const fs::path file = home.path() / "damaged.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    testsupport::DamageTable(file, "kv_properties");
    const std::string before = ReadFileBytes(file);
    Start();
    const std::size_t shown = Seam().Messages.size();
    Seam().Files = {file.string()};
    Trigger("MnLoad");
    ASSERT_EQ(Seam().Messages.size(), shown + 1);
    EXPECT_EQ(Seam().Messages.back().rfind("The database has errors: its options could not be read.", 0), 0u)
        << Seam().Messages.back();
    EXPECT_EQ(fs::path(P().Collection().DataBaseFileName).filename(), std::string(store::UntitledName));
    EXPECT_EQ(P().Collection().MapCount, 0);
    EXPECT_TRUE(ReadFileBytes(file) == before) << "the collection changed";
}

TEST_F(FileCommandsTest, ARecentDatabaseThatIsGone)
{
    const fs::path file = home.path() / "gone.kvd";
    MakeCollection(file, {});
    Start(file.string());
    fs::remove(file);
    ASSERT_EQ(Menus().MnLastXDB[0]->data().toString().toStdString(), file.string());
    Menus().MnLastXDB[0]->trigger();
    EXPECT_EQ(Seam().Messages,
              (std::vector<std::string>{std::string(program::FileNotFoundMessage) + " " + file.string()}));
    EXPECT_EQ(Menus().MnLastXDB[0]->data().toString().toStdString(), file.string());
}

// "korvalo coll/x.kvd" started in one folder: the collection is remembered by its whole path, so
// that a later start from another folder, which holds a coll/x.kvd of its own, opens the same
// collection again, and so does its entry of the recent databases.
TEST_F(FileCommandsTest, ACollectionNamedRelativeIsRememberedWhole)
{
    const fs::path first = home.path() / "first";
    const fs::path second = home.path() / "second";
    const fs::path whole = first / "coll" / "x.kvd";
    fs::create_directories(whole.parent_path());
    fs::create_directories(second / "coll");
    MakeCollection(whole, {Data("mainwindow/reference.log")});
    MakeCollection(second / "coll" / "x.kvd", {});
    struct InFolder
    {
        fs::path before = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
    };
    {
        const InFolder in(first);
        Start("coll/x.kvd");
        EXPECT_EQ(P().Collection().DataBaseFileName, whole.string());
        EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + whole.string());
        ASSERT_FALSE(Menus().MnLastXDB.empty());
        EXPECT_EQ(Menus().MnLastXDB[0]->data().toString().toStdString(), whole.string());
        Trigger("MnQuit");
    }
    shared::ProgramIni ini;
    ASSERT_EQ(shared::KorvaloIniLoad(folder, ini), shared::IniLoadOutcome::Read);
    EXPECT_EQ(ini.DataBaseFileName, whole.string());
    ASSERT_FALSE(ini.RecentDatabases.empty());
    EXPECT_EQ(ini.RecentDatabases.front(), whole.string());

    const InFolder in(second);
    Start();
    EXPECT_EQ(P().Collection().DataBaseFileName, whole.string());
    EXPECT_GT(P().Collection().MapCount, 0);
    Trigger("MnNew");
    const auto entry = std::find_if(Menus().MnLastXDB.begin(), Menus().MnLastXDB.end(), [&](const QAction* action) {
        return action->data().toString().toStdString() == whole.string();
    });
    ASSERT_NE(entry, Menus().MnLastXDB.end());
    (*entry)->trigger();
    EXPECT_EQ(P().Collection().DataBaseFileName, whole.string());
    EXPECT_GT(P().Collection().MapCount, 0);
}

TEST_F(FileCommandsTest, SaveAsAndReopenKeepEveryRow)
{
    Start();
    ImportReference();
    ASSERT_TRUE(P().Collection().DataBaseChanged);
    ASSERT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));

    // The newest category hidden and another sort category: the save keeps both.
    const shared::Id newest = P().Collection().LastTypeOfScoreID;
    Menus().mnPopUpDispCate.back()->trigger();
    ASSERT_FALSE(P().Collection().TypeDisplay[static_cast<std::size_t>(newest)]);
    Menus().MnSortByItem[shared::TypeOfScoreId::Deaths - 1]->trigger();

    // Save on the untitled collection asks for a name.
    const fs::path copy = home.path() / "saved" / "copy.kvd";
    fs::create_directories(copy.parent_path());
    Seam().Files = {copy.string()};
    Trigger("MnSave0");
    EXPECT_EQ(Seam().FileDialogTitles, (std::vector<std::string>{std::string(program::SaveDialogTitle)}));
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + copy.string());
    EXPECT_EQ(P().Options().DataDir, copy.parent_path().string() + "/");

    // A new collection (no question: nothing unsaved), then the saved one again.
    Trigger("MnNew");
    EXPECT_TRUE(Seam().QuestionsAsked.empty());
    EXPECT_EQ(P().Collection().MapCount, 0);
    EXPECT_TRUE(ShownColumn(Grid(), 1).empty() || Grid().isHidden());
    Seam().Files = {copy.string()};
    Trigger("MnLoad");
    EXPECT_EQ(P().Collection().PlayerCount, 3);
    EXPECT_FALSE(P().Collection().TypeDisplay[static_cast<std::size_t>(newest)]);
    EXPECT_FALSE(Menus().mnPopUpDispCate.back()->isChecked());
    EXPECT_EQ(P().Collection().SortByTypeOfScore, shared::TypeOfScoreId::Deaths);
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Bob", "Alice", "Carl"}));
}

TEST_F(FileCommandsTest, OpenAndARecentEntryOfferToSaveFirst)
{
    const fs::path target = home.path() / "target.kvd";
    MakeCollection(target, {});
    const std::string openTitle = "Choose a database ...";
    const std::string saveTitle(program::SaveDialogTitle);
    const std::string question(program::SaveTheCurrentQuestion);
    Start();

    // No: the imported maps are left behind.
    ImportReference();
    Seam().Questions = {shared::Answer::No};
    Seam().Files = {target.string()};
    Trigger("MnLoad");
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{question}));
    EXPECT_EQ(Seam().FileDialogTitles, (std::vector<std::string>{openTitle}));
    ASSERT_EQ(P().Collection().DataBaseFileName, target.string());
    EXPECT_EQ(P().Collection().MapCount, 0);

    // Yes on a collection with its own file: saved in place, then the recent entry opened.
    ImportReference();
    Seam().Questions = {shared::Answer::Yes};
    ASSERT_EQ(Menus().MnLastXDB[0]->data().toString().toStdString(), target.string());
    Menus().MnLastXDB[0]->trigger();
    EXPECT_EQ(Seam().QuestionsAsked.back(), question);
    EXPECT_EQ(Seam().FileDialogTitles.size(), 1u);
    EXPECT_EQ(P().Collection().DataBaseFileName, target.string());
    EXPECT_EQ(P().Collection().MapCount, 1);
    EXPECT_FALSE(P().Collection().DataBaseChanged);

    // Yes on an untitled collection: Save As first; cancelled, nothing is opened or lost.
    Trigger("MnNew");
    ImportReference();
    Seam().FileDialogTitles.clear();
    Seam().Questions = {shared::Answer::Yes};
    Seam().Files = {std::nullopt, target.string()};
    Trigger("MnLoad");
    EXPECT_EQ(Seam().FileDialogTitles, (std::vector<std::string>{saveTitle}));
    EXPECT_NE(P().Collection().DataBaseFileName.find(store::UntitledName), std::string::npos);
    EXPECT_EQ(P().Collection().MapCount, 1);
    EXPECT_TRUE(P().Collection().DataBaseChanged);

    // Named in the Save As dialog, then the Open dialog.
    const fs::path saved = home.path() / "saved.kvd";
    Seam().FileDialogTitles.clear();
    Seam().Questions = {shared::Answer::Yes};
    Seam().Files = {saved.string(), target.string()};
    Trigger("MnLoad");
    EXPECT_EQ(Seam().FileDialogTitles, (std::vector<std::string>{saveTitle, openTitle}));
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(P().Collection().DataBaseFileName, target.string());
    Seam().Files = {saved.string()};
    Trigger("MnLoad");
    EXPECT_EQ(P().Collection().MapCount, 1);
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
}

TEST_F(FileCommandsTest, SaveAsRefusesNamesThatWouldLoseData)
{
    const fs::path other = home.path() / "other.kvd";
    MakeCollection(other, {});
    const std::string otherBytes = ReadFileBytes(other);
    Start();
    ImportReference();

    // A pattern, then the working copy itself, then an existing file not to be replaced.
    Seam().Files = {"*.kvd", store::WorkingCopyPath().string(), other.string()};
    Seam().Questions = {shared::Answer::No};
    Trigger("MnSave1");
    EXPECT_EQ(Seam().Messages, (std::vector<std::string>{std::string(store::InvalidFileNameMessage),
                                                         std::string(program::SaveOverWorkingCopyMessage)}));
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::OverwriteQuestion)}));
    EXPECT_EQ(ReadFileBytes(other), otherBytes);
    EXPECT_TRUE(fs::exists(store::WorkingCopyPath()));
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Collection().MapCount, 1);
}

TEST_F(FileCommandsTest, CompressWritesTheCollectionIntoItsFile)
{
    // An untitled collection is named first.
    Start();
    ImportReference();
    const fs::path file = home.path() / "compact.kvd";
    Seam().Files = {file.string()};
    Trigger("mnCompressDB");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    // Opened again from the compacted file: everything is there, nothing is unsaved.
    EXPECT_EQ(P().Collection().MapCount, 1);
    EXPECT_EQ(P().Collection().PlayerCount, 3);
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + file.string());

    // A named one is compacted in place, with its changes.
    P().ImportLogs({{Data("logimport/two-maps-crlf.log").string()}, "", 1, std::nullopt});
    Trigger("mnCompressDB");
    EXPECT_EQ(P().Collection().MapCount, 3);
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_EQ(Seam().FileDialogTitles.size(), 1u);
}

TEST_F(FileCommandsTest, QuitAsksOnlyWithUnsavedChangesAndACancelledSaveKeepsTheProgram)
{
    Start();
    ImportReference();
    const fs::path workingCopy = store::WorkingCopyPath();
    ASSERT_TRUE(fs::exists(workingCopy));

    // Yes, then the Save As dialog cancelled: back to the program, nothing deleted.
    Seam().Questions = {shared::Answer::Yes};
    Trigger("MnQuit");
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::SaveYourQuestion)}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(fs::exists(workingCopy));
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Collection().MapCount, 1);

    // New with unsaved changes and the save cancelled: nothing happens either.
    Seam().Questions = {shared::Answer::Yes};
    Trigger("MnNew");
    EXPECT_EQ(Seam().QuestionsAsked.back(), program::SaveCurrentQuestion);
    EXPECT_EQ(P().Collection().MapCount, 1);

    // Saved, the program ends without a question and takes the working copy with it.
    const fs::path file = home.path() / "kept.kvd";
    Seam().Files = {file.string()};
    Trigger("MnSave1");
    ASSERT_FALSE(P().Collection().DataBaseChanged);
    Seam().QuestionsAsked.clear();
    Trigger("MnQuit");
    EXPECT_TRUE(Seam().QuestionsAsked.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(fs::exists(workingCopy));
    // The INI file names the collection for the next start.
    shared::ProgramIni ini;
    ASSERT_EQ(shared::KorvaloIniLoad(folder, ini), shared::IniLoadOutcome::Read);
    EXPECT_EQ(ini.DataBaseFileName, file.string());
}

// A question box closed without an answer (Escape, its close box) answers none of its buttons;
// New, Open and Quit then change nothing.
TEST_F(FileCommandsTest, ASaveQuestionClosedWithoutAnAnswerCancelsTheCommand)
{
    const fs::path other = home.path() / "other.kvd";
    MakeCollection(other, {});
    Start();
    struct Case
    {
        const char* what;
        std::function<void(QMessageBox&)> act;
        shared::Answer answer;
    };
    const std::vector<Case> cases = {
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, shared::Answer::Cancel},
        {"close box",
         [](QMessageBox& box) {
             QCloseEvent close;
             QApplication::sendEvent(box.windowHandle(), &close);
         },
         shared::Answer::Cancel},
        {"No", [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton); },
         shared::Answer::No},
        {"Return on the default Yes", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
         shared::Answer::Yes},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::unique_ptr<QMessageBox> box = mainwindow::MakeQuestionBox(
            window.get(), std::string(program::SaveYourQuestion), shared::QuestionButtons::YesNo, shared::Answer::Yes);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        k.act(*box);
        EXPECT_TRUE(QTest::qWaitFor([&box] { return !box->isVisible(); }, 2000));
        EXPECT_EQ(mainwindow::AnswerOf(*box), k.answer);
        EXPECT_EQ(box->buttons().size(), 3);
        EXPECT_FALSE(box->button(QMessageBox::Cancel)->isVisible()) << "the question offers Yes and No only";
    }

    ImportReference();
    const fs::path workingCopy = store::WorkingCopyPath();
    const std::string before = P().Collection().DataBaseFileName;
    Seam().Questions = {shared::Answer::Cancel, shared::Answer::Cancel, shared::Answer::Cancel};
    Seam().Files = {other.string()};
    Trigger("MnNew");
    Trigger("MnLoad");
    QCloseEvent close;
    QApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::SaveCurrentQuestion),
                                                               std::string(program::SaveTheCurrentQuestion),
                                                               std::string(program::SaveYourQuestion)}));
    EXPECT_TRUE(Seam().FileDialogTitles.empty()) << "no Open dialog";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(P().Collection().DataBaseFileName, before);
    EXPECT_EQ(P().Collection().MapCount, 1);
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_TRUE(fs::exists(workingCopy));
}

// The close box while a log is imported is refused with a message that waits for no answer: the
// import ends while it is still showing. Afterwards closing asks about the imported maps as always.
TEST_F(FileCommandsTest, ClosingDuringAnImportIsRefusedAndTheImportKept)
{
    Start();
    Seam().FileLists.push_back({Data("mainwindow/reference.log").string()});
    Trigger("mnAddAnyLog");
    dialogs::frmSelectLog* dialog = window->Openers().SelectLog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseQuake2StandardLog(*dialog));
    // The close box is clicked once the import lets the window's events run.
    bool importRanAtClose = false;
    QTimer::singleShot(0, window.get(), [this, &importRanAtClose] {
        importRanAtClose = P().ImportRunning();
        QCloseEvent close;
        QApplication::sendEvent(window->windowHandle(), &close);
    });
    QTest::mouseClick(&dialog->cmdOK(), Qt::LeftButton);
    EXPECT_TRUE(importRanAtClose);
    EXPECT_EQ(Seam().Messages, (std::vector<std::string>{std::string(mainwindow::ClosingDuringImportMessage)}));
    EXPECT_TRUE(Seam().QuestionsAsked.empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(P().Collection().MapCount, 1);
    EXPECT_EQ(P().Collection().PlayerCount, 3);
    EXPECT_TRUE(fs::exists(store::WorkingCopyPath()));
    EXPECT_FALSE(P().ImportRunning());
    // The import is over and the refusal is still there, unanswered; its OK closes it.
    QPointer<QMessageBox> refusal = window->findChild<QMessageBox*>(QStringLiteral("Notice"));
    ASSERT_FALSE(refusal.isNull());
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_FALSE(refusal->isModal());
    EXPECT_EQ(refusal->text().toStdString(), std::string(mainwindow::ClosingDuringImportMessage));
    QTest::mouseClick(refusal->button(QMessageBox::Ok), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(refusal.isNull());

    Seam().Questions = {shared::Answer::Cancel};
    QCloseEvent close;
    QApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::SaveYourQuestion)}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(P().Collection().MapCount, 1);
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheChanges)
{
    const fs::path file = home.path() / "ref.kvd";
    MakeCollection(file, {});
    const std::string before = ReadFileBytes(file);
    Start(file.string());
    ImportReference();
    P().Hooks().DataBase.BeforeReplace = [](const fs::path&) -> store::dao::Status {
        return store::dao::Fail(store::dao::ErrorNumber::DiskError, "The disk is full.");
    };
    Trigger("MnSave0");
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_NE(Seam().Messages[0].find("The disk is full."), std::string::npos) << Seam().Messages[0];
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_EQ(ReadFileBytes(file), before);

    // Quit: Yes, and the save fails again: the program goes on.
    Seam().Questions = {shared::Answer::Yes};
    Trigger("MnQuit");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(fs::exists(store::WorkingCopyPath()));
}

} // namespace
} // namespace mainwindowtest

namespace mainwindowtest {
namespace {

// The keys of the tree's nodes, in the order shown.
std::vector<std::string> TreeKeysOf(QTreeWidget& tree)
{
    std::vector<std::string> keys;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        keys.push_back((*it)->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString());
    return keys;
}

// A collection made by another account (or a copy of one) names that account's folders. Root, who
// runs these tests, may write any folder, so the stored folder here is a file: this user cannot
// make a file in it either. The exports, Save As and File > New then work from the program folder.
TEST_F(FileCommandsTest, ACollectionWhoseStoredFolderTakesNoFileWorksFromTheProgramFolder)
{
    const fs::path theirs = home.Write("theirs", "a file where the other account's folder was");
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    {
        testsupport::RecordingUserInterface ui;
        program::Program maker(folder, ui);
        ASSERT_EQ(maker.Open(file.string()), store::LoadResult::Opened);
        maker.Options().DataDir = theirs.string() + "/";
        maker.Options().HTMLDir = theirs.string();
        ASSERT_TRUE(maker.Save().has_value());
        store::DeleteWorkingCopy(maker.Collection());
    }
    Start(file.string());
    ASSERT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_EQ(P().Options().DataDir, store::AppDir());

    ChooseFromMenu("MnTab");
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_NE(ReadFileBytes(folder / "qresults.xls").find("\tAlice\t"), std::string::npos);

    // The HTML folder named is the file itself: said once, with the folder and the reason.
    ChooseFromMenu("MnHTML");
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_EQ(Seam().Messages[0].rfind("Some file could not be copied to the html dir!\rThe HTML folder " +
                                           theirs.string() + " could not be made: ",
                                       0),
              0u)
        << Seam().Messages[0];
    Seam().Messages.clear();

    Seam().Files = {std::nullopt};
    ChooseFromMenu("MnSave1");
    EXPECT_EQ(Seam().FileDialogFolders, (std::vector<std::string>{store::AppDir()}));

    ChooseFromMenu("MnNew");
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    const std::string untitled = store::AppDir() + std::string(store::UntitledName);
    EXPECT_EQ(P().Collection().DataBaseFileName, untitled);
    EXPECT_EQ(window->windowTitle().toStdString(), untitled);
    EXPECT_TRUE(fs::is_regular_file(untitled));
    EXPECT_TRUE(Action("mnAddAnyLog")->isEnabled());
}

// File > New where the folder takes no file any more (it was moved away and a file stands in its
// place): the new collection cannot be made, which is said once, and the one open stays whole on
// screen: its title, its tree, its table, its unsaved import and the commands on it.
TEST_F(FileCommandsTest, AFailedNewLeavesTheOpenCollectionWhole)
{
    const fs::path data = home.path() / "data";
    fs::create_directories(data);
    const fs::path file = data / "cup.kvd";
    MakeCollection(file, {});
    Start(file.string());
    ImportReference();
    // The tree gains the game as after an import in the window.
    program::RefreshAfterImport(P());
    window->Refresh();
    const std::string title = window->windowTitle().toStdString();
    const std::vector<std::string> tree = TreeKeysOf(Tree());
    ASSERT_GT(tree.size(), 1u);
    ASSERT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
    fs::rename(data, home.path() / "moved");
    home.Write("data", "a file now");

    Seam().Questions = {shared::Answer::No};
    ChooseFromMenu("MnNew");
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_EQ(
        Seam().Messages[0].rfind("The database " + (data / store::UntitledName).string() + " could not be created!", 0),
        0u)
        << Seam().Messages[0];
    EXPECT_EQ(window->windowTitle().toStdString(), title);
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    EXPECT_EQ(TreeKeysOf(Tree()), tree);
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
    for (const char* name : {"MnSave0", "MnSave1", "mnAddAnyLog", "MnExport"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;

    // The import is still unsaved work: Save As keeps it under another name.
    ASSERT_TRUE(P().Collection().DataBaseChanged);
    const fs::path kept = home.path() / "kept.kvd";
    Seam().Files = {kept.string()};
    ChooseFromMenu("MnSave1");
    EXPECT_EQ(Seam().Messages.size(), 1u);
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_TRUE(fs::is_regular_file(kept));
}

} // namespace
} // namespace mainwindowtest

namespace mainwindowtest {
namespace {

// File > Open of a collection in a folder this user cannot make files in (another account's; here
// a folder made immutable, which even root cannot write): an opening that fails or is refused
// leaves the data folder where it was, so the new collection it starts, and a later File > New,
// are made where this user can make them.
TEST_F(FileCommandsTest, AnOpeningThatFailsInAFolderThatTakesNoFileKeepsTheDataFolder)
{
    const fs::path data = home.path() / "data";
    const fs::path theirs = home.path() / "theirs";
    fs::create_directories(data);
    fs::create_directories(theirs);
    const fs::path file = data / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    const fs::path notACollection = home.Write("theirs/notes.kvd", "not a collection");
    const fs::path inUse = theirs / "busy.kvd";
    MakeCollection(inUse, {Data("mainwindow/reference.log")});
    auto held = store::CollectionFileLock::Take(inUse);
    ASSERT_TRUE(held.has_value());
    testsupport::ScopedAttribute immutable(theirs, FS_IMMUTABLE_FL);
    if (!immutable.Error().empty())
        GTEST_SKIP() << immutable.Error();
    Start(file.string());
    const std::string untitled = (data / store::UntitledName).string();

    // Not a collection: the opening gives up, and the new collection it starts is made in the
    // data folder the user had, not in the chosen one.
    Seam().Files = {notACollection.string()};
    Trigger("MnLoad");
    ASSERT_EQ(Seam().Messages.size(), 1u) << Seam().Messages.back();
    EXPECT_EQ(P().Collection().DataBaseFileName, untitled);
    EXPECT_NE(window->windowTitle().toStdString().find(untitled), std::string::npos)
        << window->windowTitle().toStdString();
    EXPECT_TRUE(fs::is_regular_file(untitled));
    EXPECT_TRUE(Action("mnAddAnyLog")->isEnabled());
    Seam().Messages.clear();

    // In use by another Korvalo: refused, the collection open stays, and File > New afterwards
    // makes its file in the data folder.
    Seam().Files = {inUse.string()};
    Trigger("MnLoad");
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_EQ(P().Collection().DataBaseFileName, untitled);
    Seam().Messages.clear();
    ChooseFromMenu("MnNew");
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_EQ(P().Collection().DataBaseFileName, untitled);
    EXPECT_EQ(P().Options().DataDir, data.string() + "/");
    EXPECT_TRUE(Action("mnAddAnyLog")->isEnabled());
}

// The INI file (code page 1252) cannot hold a path of Polish or Cyrillic letters: the person hears
// of it once for that path while the program runs, not at every opening and save, through File >
// Open, Save and Save As alike. Another such path is a new note of its own.
TEST_F(FileCommandsTest, APathTheIniFileCannotHoldIsSaidOnceForThatPath)
{
    const fs::path polish = home.path() /
                            "\xC5\x81\xC3\xB3"
                            "d\xC5\xBA" /
                            "cup.kvd";
    const fs::path cyrillic = home.path() / "\xD0\x94\xD0\xBE\xD0\xBA" / "cup.kvd";
    fs::create_directories(polish.parent_path());
    fs::create_directories(cyrillic.parent_path());
    MakeCollection(polish, {Data("mainwindow/reference.log")});
    const auto notesOn = [&](const fs::path& path) {
        return std::count(Seam().Messages.begin(), Seam().Messages.end(), shared::IniCannotHoldNote(path.string()));
    };
    Start();
    Seam().Messages.clear();

    Seam().Files = {polish.string()};
    ChooseFromMenu("MnLoad");
    ASSERT_EQ(P().Collection().DataBaseFileName, polish.string());
    EXPECT_EQ(notesOn(polish), 1);
    ImportReference();
    ChooseFromMenu("MnSave0");
    ASSERT_FALSE(P().Collection().DataBaseChanged);
    ImportReference();
    Seam().Files = {polish.string()};
    Seam().Questions = {shared::Answer::Yes}; // replace the file of that name
    ChooseFromMenu("MnSave1");
    ASSERT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_EQ(Seam().Messages, std::vector<std::string>{shared::IniCannotHoldNote(polish.string())});

    Seam().Files = {cyrillic.string()};
    ChooseFromMenu("MnSave1");
    ASSERT_EQ(P().Collection().DataBaseFileName, cyrillic.string());
    EXPECT_EQ(notesOn(cyrillic), 1);
    EXPECT_EQ(Seam().Messages.size(), 2u);
}

} // namespace
} // namespace mainwindowtest
