/*
 * Checks the main window entries that open documents, windows and the tray. OpenersTest puts a
 * RecordingOpener in place of the shared document opener in SetUp and removes it in TearDown, so
 * requests for the help page, home page and mail link become strings the tests compare. The tests
 * cover the help page by menu and by F1, a tray round trip through a StandInTray, which opener
 * entries are enabled, the graphs and About windows, and the Info window's counts checked against
 * SQL counts on the collection file and sums taken map by map.
 */
#include "mainwindow/About.h"
#include "graphs/FPG.h"
#include "mainwindow/GraphsOpener.h"
#include "mainwindow/Info.h"
#include "mainwindow/MenuOpeners.h"
#include "widgets/Tray.h"
#include "shared/OpenDocument.h"
#include "site/PageFrame.h"
#include "support/MainWindowFixture.h"
#include "support/SqliteFiles.h"
#include "support/StandInTray.h"
#include "views/DatabaseInfo.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <sqlite3.h>

namespace mainwindowtest {
namespace {

class RecordingOpener : public shared::DocumentOpener
{
public:
    std::vector<std::string> opened;
    // Records each request in order and reports success, so callers go on as if it opened.
    bool Open(const std::string& fileOrUrl) override
    {
        opened.push_back(fileOrUrl);
        return true;
    }
};

using testsupport::StandInTray;

class OpenersTest : public WindowTest
{
protected:
    RecordingOpener opener;
    void SetUp() override { shared::SetDocumentOpener(&opener); }
    void TearDown() override { shared::SetDocumentOpener(nullptr); }
};

// Runs a single counting query on the collection file and returns its number.
std::int64_t Count(const fs::path& file, const char* sql) { return testsupport::CountInFile(file, sql); }

TEST_F(OpenersTest, HelpPressF1AndTheKeyOpenTheHelpPageOfTheProgramFolder)
{
    const fs::path page = folder / mainwindow::HelpPage;
    ASSERT_TRUE(fs::is_regular_file(page)); // a fresh program folder has it
    Start();
    Trigger("MnReadMe");
    // F1 is a key press sent to the window, so it must be active before the key click reaches it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    // The menu entry and the key both open the same page, giving two equal records.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{page.string(), page.string()}));

    Trigger("MnLatestNews");
    Trigger("MnMail");
    ASSERT_EQ(opener.opened.size(), 4u);
    EXPECT_EQ(opener.opened[2], site::KorvaloHomePage);
    // rfind from position 0 checks that the link starts with "mailto:".
    EXPECT_EQ(opener.opened[3].rfind("mailto:", 0), 0u);

    // A page removed since: said so, nothing opened.
    fs::remove(page);
    // With the page gone a message mentioning help is shown and the record count stays at 4.
    Trigger("MnReadMe");
    EXPECT_EQ(opener.opened.size(), 4u);
    EXPECT_NE(Seam().Messages.back().find("help"), std::string::npos);
}

TEST_F(OpenersTest, ToSysTrayHidesTheWindowAndMaximiseBringsItBack)
{
    Start();
    auto tray = std::make_unique<StandInTray>(true);
    StandInTray& icon = *tray;
    // Ownership moves into the tray; the icon reference keeps the test able to read shown and tip
    // afterwards.
    window->Openers().Tray().SetIcon(std::move(tray));
    window->Refresh();
    ASSERT_TRUE(Action("mnKorvaloToSysTray")->isEnabled());

    Trigger("mnKorvaloToSysTray");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(icon.shown);
    EXPECT_EQ(icon.tip, "Korvalo");
    EXPECT_EQ(window->Openers().Tray().TrayOwner(), widgets::TrayOwnerMain);

    // A right click opens the popup with its one entry.
    icon.RightClicked(QPoint(10, 10));
    QMenu& popup = window->Openers().mnPopUpSysTray();
    EXPECT_TRUE(popup.isVisible());
    ASSERT_EQ(popup.actions().size(), 1);
    EXPECT_EQ(popup.actions().front()->text().toStdString(), "Maximise");
    popup.hide();

    // Maximise shows the window again and hides the icon.
    window->Openers().mnSysTrayMax().trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(icon.shown);
    // Once out of the tray its clicks reach nobody.
    icon.RightClicked(QPoint(10, 10));
    EXPECT_FALSE(popup.isVisible());

    window->Openers().Tray().SetIcon(std::make_unique<StandInTray>(false));
    window->Refresh();
    EXPECT_FALSE(Action("mnKorvaloToSysTray")->isEnabled());
}

TEST_F(OpenersTest, TheEntriesWhoseWindowsAreNotBuiltAreDisabled)
{
    const fs::path file = home.path() / "two.kvd";
    MakeCollection(file, {Data("logimport/two-maps-crlf.log")});
    Start(file.string());
    // Real-time log reading is the only entry here expected to be disabled.
    for (const char* name : {"mnRealTimeLogReading"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    for (const char* name : {"mnAddAnyLog", "MnInfo", "MnAbout", "MnReadMe", "MnLatestNews", "MnMail", "MnEditPlayer",
                             "mnCreateAutoexecFile"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    for (const char* name : {"mnFormularEditor", "mnDisplayConfig", "MnOptions"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;

    // A wired entry: the menu rules decide ("&Graphs" needs data) and it opens its window.
    EXPECT_TRUE(Action("MnGraph")->isEnabled());
    Trigger("MnGraph");
    ASSERT_NE(window->Graphs().Window(), nullptr);
    EXPECT_TRUE(window->Graphs().Window()->isVisible());

    Trigger("MnAbout");
    auto* about = window->findChild<mainwindow::About*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(&about->Command1(), Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
}

TEST_F(OpenersTest, DatabaseInfoCountsTheWholeCollectionAfterASingleMapWasShown)
{
    const fs::path file = home.path() / "info.kvd";
    MakeCollection(file, {Data("logimport/two-maps-crlf.log"), Data("mainwindow/reference.log")});
    Start(file.string());
    store::Collection& c = P().Collection();
    ASSERT_GE(c.MapCount, 3);

    // Each map alone, as the map chooser shows it; the frag sums add up over them.
    P().Selection().TreeMode = false;
    std::int64_t frags = 0;
    std::int64_t ctf = 0;
    for (shared::Index m = 0; m < c.MapCount; ++m) {
        P().Selection().SelectedGameID = c.MapGameIDs[static_cast<std::size_t>(m)];
        P().Selection().SelectedMapID = c.MapIDs[static_cast<std::size_t>(m)];
        P().Selection().SelectedMapIndex = m;
        // The results for one map are recalculated, then counted and added to the running frag and
        // CTF sums.
        P().RecalculateAndDisplay();
        const views::DatabaseInfoCounts one = views::CountDatabaseInfo(c, P().Results());
        frags += one.TotalFrags;
        ctf += one.TotalCTF;
    }
    window->Refresh();

    Trigger("MnInfo");
    mainwindow::Info* info = window->Openers().InfoWindow();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->windowTitle().toStdString(), "Info");
    const auto shown = [info](int k) { return info->Value(k).text().toLongLong(); };
    // The Info rows in order: games, maps, named players, frags, CTF points, their sum and
    // FragListCount.
    EXPECT_EQ(shown(0), Count(file, "SELECT COUNT(*) FROM Games"));
    EXPECT_EQ(shown(1), Count(file, "SELECT COUNT(*) FROM Maps"));
    EXPECT_EQ(shown(2), Count(file, "SELECT COUNT(*) FROM Players WHERE PlayerName <> ''"));
    EXPECT_EQ(shown(3), frags);
    EXPECT_EQ(shown(4), ctf);
    EXPECT_EQ(shown(5), frags + ctf);
    EXPECT_EQ(shown(6), c.FragListCount);
    // After opening Info the selection is back at -1, so the counts cover the whole collection,
    // not the last map shown.
    EXPECT_EQ(P().Selection().SelectedMapIndex, -1);
    EXPECT_EQ(P().Selection().SelectedGameID, -1);

    // "OK" hides it; opening another collection closes it for good.
    QTest::mouseClick(&info->OK(), Qt::LeftButton);
    EXPECT_FALSE(info->isVisible());
    // OK only hides the window; the same object is kept.
    EXPECT_EQ(window->Openers().InfoWindow(), info);
    Trigger("MnNew");
    // Runs pending deferred deletions so the Info window closed by File > New is gone before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->Openers().InfoWindow(), nullptr);
}

} // namespace
} // namespace mainwindowtest
