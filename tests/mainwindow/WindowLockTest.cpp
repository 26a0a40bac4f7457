#include "support/MainWindowFixture.h"
#include "support/SeededFolder.h"
#include "support/SqliteFiles.h"

#include "AutoExecFiles.h"

#include "export/StatusSink.h"
#include "program/LogImport.h"
#include "store/CollectionLock.h"
#include "store/DataBaseFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <sstream>

namespace mainwindowtest {
namespace {

using testsupport::ReadFileBytes;

// The games a collection file holds, read straight from the file; -1 when it cannot be read.
long long GamesInFile(const fs::path& file) { return testsupport::CountInFile(file, "SELECT count(*) FROM Games"); }

bool Shows(const std::vector<std::string>& messages, const std::string& text)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

struct RunOutcome
{
    int ExitStatus = 0;
    std::string Output;
    bool LogKept = false;
};

// A window and the unattended runs of a scheduled job on one collection.
class WindowLockTest : public WindowTest
{
protected:
    fs::path file = home.path() / "stats.kvd";

    // A scheduled run with a program folder of its own: it imports a log of the game `game` into
    // the collection, saves it and deletes the log.
    RunOutcome RunOn(const fs::path& collection, const std::string& game)
    {
        fs::create_directories(home.path() / "html");
        // Each run's log of its own: the runs record their logs by their bytes.
        std::string bytes = ReadFileBytes(Data("mainwindow/reference.log"));
        bytes.replace(bytes.find("\tdm1\r"), 5, "\t" + game + "\r");
        const fs::path log = home.Write("logs/" + game + ".log", bytes);
        const fs::path autoExec = WriteAutoExec(home, {{"DatabaseFile", collection.string()},
                                                       {"LogFile", log.string()},
                                                       {"DeleteLogAfterReading", "1"},
                                                       {"ExportToHTML", "0"},
                                                       {"SaveDataBase", "1"}});
        std::ostringstream out;
        exporting::StatusSink status(out);
        RunOutcome outcome;
        {
            const testsupport::TempHome runFolder;
            testsupport::SeededProgramFolder();
            outcome.ExitStatus = program::RunUnattended(autoExec.string(), runFolder.path(), status, false).ExitStatus;
        }
        outcome.Output = out.str();
        outcome.LogKept = fs::exists(log);
        return outcome;
    }

    // File > Open with the file chosen in the Open dialog.
    void OpenThroughTheMenu(const fs::path& collection)
    {
        Seam().Files = {collection.string()};
        ChooseFromMenu("MnLoad");
    }

    // The recent-databases entry of the file.
    QAction* RecentEntry(const fs::path& collection)
    {
        for (QAction* entry : Menus().MnLastXDB)
            if (entry->data().toString().toStdString() == collection.string())
                return entry;
        ADD_FAILURE() << "no recent entry for " << collection;
        return nullptr;
    }

    // Another Korvalo holds the file now (a run at work, or a window of another program folder).
    static bool HeldByAnother(const fs::path& collection)
    {
        auto taken = store::CollectionFileLock::Take(collection);
        return !taken && taken.error().Number == store::dao::ErrorNumber::FileInUse;
    }
};

// A window's save used to write its working copy over the game a run had stored meanwhile (and
// the run had deleted its log): while the window has the collection open, the run is refused.
TEST_F(WindowLockTest, ARunIsRefusedTheCollectionOfAWindowUntilTheWindowLetsItGo)
{
    MakeCollection(file, {});
    Start();
    OpenThroughTheMenu(file);
    ASSERT_EQ(P().Collection().DataBaseFileName, file.string());
    const std::string before = ReadFileBytes(file);

    const RunOutcome refused = RunOn(file, "cron1");
    EXPECT_EQ(refused.ExitStatus, 1) << refused.Output;
    EXPECT_NE(refused.Output.find(store::CollectionInUseMessage(file)), std::string::npos) << refused.Output;
    EXPECT_TRUE(refused.LogKept);
    EXPECT_EQ(ReadFileBytes(file), before);

    // The window's own save is not stopped by its lock, and the lock stays on the saved file.
    P().ImportLogs({{Data("mainwindow/reference.log").string()}, "", 1, std::nullopt});
    program::RefreshAfterImport(P());
    window->Refresh();
    ChooseFromMenu("MnSave0");
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_EQ(GamesInFile(file), 1);
    const RunOutcome refusedAfterSave = RunOn(file, "cron2");
    EXPECT_EQ(refusedAfterSave.ExitStatus, 1) << refusedAfterSave.Output;
    EXPECT_TRUE(refusedAfterSave.LogKept);

    // File > New lets the collection go: the run stores its game, and the window finds both games
    // when it opens the collection again from the recent list.
    ChooseFromMenu("MnNew");
    const RunOutcome stored = RunOn(file, "cron3");
    EXPECT_EQ(stored.ExitStatus, 0) << stored.Output;
    EXPECT_FALSE(stored.LogKept);
    EXPECT_EQ(GamesInFile(file), 2);
    ChooseFromMenu(RecentEntry(file));
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    EXPECT_EQ(P().Collection().GameCount, 2);
    EXPECT_TRUE(HeldByAnother(file));

    // Save As moves the hold to the new file; the old one is free for the run.
    const fs::path copy = home.path() / "copy.kvd";
    Seam().Files = {copy.string()};
    ChooseFromMenu("MnSave1");
    ASSERT_EQ(P().Collection().DataBaseFileName, copy.string());
    EXPECT_TRUE(HeldByAnother(copy));
    const RunOutcome storedAfterSaveAs = RunOn(file, "cron4");
    EXPECT_EQ(storedAfterSaveAs.ExitStatus, 0) << storedAfterSaveAs.Output;
    EXPECT_EQ(GamesInFile(file), 3);
    EXPECT_EQ(RunOn(copy, "cron5").ExitStatus, 1);
}

// A game deleted in the window (Edit > Delete > This Game, then File > Save) takes the records of
// its log with it: the log, put back, is imported by the next run, not deleted unread.
TEST_F(WindowLockTest, ALogPutBackAfterItsGameIsDeletedInTheWindowIsImportedAgain)
{
    MakeCollection(file, {});
    for (const char* game : {"cron1", "cron2"}) {
        const RunOutcome run = RunOn(file, game);
        ASSERT_EQ(run.ExitStatus, 0) << run.Output;
    }
    ASSERT_EQ(GamesInFile(file), 2);
    Start(file.string());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const store::Collection& c = P().Collection();
    const auto cron1 = std::find(c.GameNames.begin(), c.GameNames.end(), "cron1") - c.GameNames.begin();
    ASSERT_LT(static_cast<std::size_t>(cron1), c.GameNames.size());
    ClickTreeNode("g" + std::to_string(c.GameIDs[static_cast<std::size_t>(cron1)]));
    Seam().Questions = {shared::Answer::Yes};
    OpenMenuBarMenu(*Menus().MnEdit);
    ChooseFromMenu(*Menus().MnEdit, *Menus().MnDel->menuAction());
    ChooseFromMenu(*Menus().MnDel, *Menus().MnDeleteGame);
    ASSERT_EQ(c.GameCount, 1);
    ChooseFromMenu("MnSave0");
    ASSERT_EQ(GamesInFile(file), 1);
    ChooseFromMenu("MnNew");

    const RunOutcome putBack = RunOn(file, "cron1");
    EXPECT_EQ(putBack.ExitStatus, 0) << putBack.Output;
    EXPECT_FALSE(putBack.LogKept);
    EXPECT_EQ(GamesInFile(file), 2) << putBack.Output;
}

// A collection another Korvalo holds is opened by no way of the window: it says so, and the
// collection open before stays open, held, and saved to its own file.
TEST_F(WindowLockTest, AWindowOpensNoCollectionAnotherKorvaloHolds)
{
    const fs::path held = home.path() / "held.kvd";
    const fs::path own = home.path() / "own.kvd";
    MakeCollection(held, {Data("mainwindow/reference.log"), Data("mainwindow/reference.log")});
    MakeCollection(own, {Data("mainwindow/reference.log")});
    Start(held.string());
    OpenThroughTheMenu(own);
    ASSERT_EQ(P().Collection().DataBaseFileName, own.string());
    // The window let the first collection go when it opened the second.
    auto other = store::CollectionFileLock::Take(held);
    ASSERT_TRUE(other.has_value());
    const std::string heldBytes = ReadFileBytes(held);
    const std::string inUse = store::CollectionInUseMessage(held);

    OpenThroughTheMenu(held);
    EXPECT_TRUE(Shows(Seam().Messages, inUse));
    Seam().Messages.clear();
    ChooseFromMenu(RecentEntry(held));
    EXPECT_TRUE(Shows(Seam().Messages, inUse));

    EXPECT_EQ(P().Collection().DataBaseFileName, own.string());
    EXPECT_EQ(window->windowTitle().toStdString(), "Korvalo: " + own.string());
    EXPECT_TRUE(P().Collection().DB.IsOpen());
    EXPECT_EQ(P().Collection().MapCount, 1);
    EXPECT_TRUE(HeldByAnother(own));
    Seam().Messages.clear();
    ChooseFromMenu("MnSave0");
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_EQ(ReadFileBytes(held), heldBytes);

    // Named on the command line, it is not opened either: the window starts with a new collection.
    Start(held.string());
    EXPECT_TRUE(Shows(Seam().Messages, inUse));
    EXPECT_TRUE(store::IsUntitledFile(P().Collection().DataBaseFileName)) << P().Collection().DataBaseFileName;
    EXPECT_TRUE(P().Collection().DB.IsOpen());
    EXPECT_EQ(ReadFileBytes(held), heldBytes);
}

} // namespace
} // namespace mainwindowtest
