#include "dialogs/AutoExecStatus.h"
#include "dialogs/CreateAutoExec.h"
#include "mainwindow/ExportOpener.h"
#include "mainwindow/GamesTreeWidget.h"
#include "mainwindow/SelectionControls.h"
#include "program/FileCommands.h"
#include "shared/OpenDocument.h"
#include "export/ExportDriver.h"
#include "export/FileAttributes.h"
#include "site/ExportSession.h"
#include "site/GraphImages.h"
#include "templatesite/TemplateExport.h"
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"
#include "support/SiteLinks.h"
#include "support/SiteRanking.h"
#include "support/TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <set>

namespace mainwindowtest {
namespace {

using ::testing::IsEmpty;

class RecordingOpener : public shared::DocumentOpener
{
public:
    std::vector<std::string> opened;
    bool Open(const std::string& fileOrUrl) override
    {
        opened.push_back(fileOrUrl);
        return true;
    }
};

// Runs look each time the work lets events run, for as long as the test's timer lives.
class Watch
{
public:
    explicit Watch(std::function<void()> look)
    {
        QObject::connect(&timer_, &QTimer::timeout, std::move(look));
        timer_.start(0);
    }

private:
    QTimer timer_;
};

// The visible status window, or nullptr.
dialogs::AutoExecStatus* ShownStatusWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* status = qobject_cast<dialogs::AutoExecStatus*>(top); status != nullptr && status->isVisible())
            return status;
    return nullptr;
}

class ExportNowTest : public WindowTest
{
protected:
    fs::path collection = home.path() / "cup.kvd";
    fs::path html = home.path() / "html";
    QPointer<dialogs::frmCreateAutoExec> dialog;
    RecordingOpener opener;

    void SetUp() override { shared::SetDocumentOpener(&opener); }
    void TearDown() override { shared::SetDocumentOpener(nullptr); }

    // The example logs' collection in the main window, and the dialog opened on it; before it
    // opens, the person may use the main window.
    dialogs::frmCreateAutoExec& OpenOnExamples(const std::function<void()>& beforeDialog = {})
    {
        return OpenOn({fs::path(KORVALO_EXAMPLES_DIR) / "logs" / "cup-week1.log",
                       fs::path(KORVALO_EXAMPLES_DIR) / "logs" / "cup-week2.log"},
                      {}, beforeDialog);
    }

    // The same with a collection of other logs, which made may change before they are imported.
    dialogs::frmCreateAutoExec& OpenOn(const std::vector<fs::path>& logs,
                                       const std::function<void(program::Program&)>& made,
                                       const std::function<void()>& beforeDialog = {})
    {
        {
            testsupport::RecordingUserInterface ui;
            program::Program program(folder, ui);
            EXPECT_TRUE(program.New().has_value());
            if (made)
                made(program);
            for (const fs::path& log : logs) {
                const auto results = program.ImportLogs({{log.string()}, "", ScreenshotLogType(log), std::nullopt});
                EXPECT_GT(results.at(0).MapsStored, 0) << log;
            }
            EXPECT_TRUE(program.SaveAs(collection.string()).has_value());
            store::DeleteWorkingCopy(program.Collection());
        }
        Start(collection.string());
        if (beforeDialog)
            beforeDialog();
        fs::create_directories(html);
        Trigger("mnCreateAutoexecFile");
        dialog = window->Export().Dialog();
        EXPECT_FALSE(dialog.isNull());
        Type("txtHTMLDir", html.string() + "/");
        Tick("chkRanking", true);
        Tick("chkHighScores", true);
        return *dialog;
    }

    template <typename T>
    T& Control(const char* name)
    {
        T* control = dialog->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    void Type(const char* name, const std::string& text)
    {
        auto& box = Control<QLineEdit>(name);
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClicks(&box, QString::fromStdString(text));
    }
    void Tick(const char* name, bool on)
    {
        auto& box = Control<QCheckBox>(name);
        if (box.isChecked() != on)
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
        EXPECT_EQ(box.isChecked(), on) << name;
    }
    // Brings a tab of the dialog to the front by a click on its tab.
    void ShowTab(const char* caption)
    {
        QTabBar& bar = *dialog->TabStrip1().tabBar();
        int index = -1;
        for (int i = 0; i < bar.count(); ++i)
            if (bar.tabText(i) == QString::fromUtf8(caption))
                index = i;
        ASSERT_GE(index, 0) << caption;
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(index).center());
        ASSERT_EQ(dialog->TabStrip1().currentIndex(), index) << caption;
    }
    // Chooses an entry of a drop-down list by its keys: Home, then Down until it is shown.
    void ChooseByKeys(const char* name, const char* entry)
    {
        auto& list = Control<QComboBox>(name);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Home);
        for (int i = 0; i < list.count() && list.currentText() != QString::fromUtf8(entry); ++i)
            QTest::keyClick(&list, Qt::Key_Down);
        ASSERT_EQ(list.currentText().toStdString(), entry);
    }
    void ExportNow()
    {
        ASSERT_TRUE(dialog->cmdExeHTML().isEnabled());
        QTest::mouseClick(&dialog->cmdExeHTML(), Qt::LeftButton);
    }
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    bool Written(const char* page) const { return fs::exists(html / page); }

    // Every node of the tree, "key text", in node order.
    std::vector<std::string> TreeNodes()
    {
        std::vector<std::string> nodes;
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
            nodes.push_back((*it)->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString() + " " +
                            (*it)->text(0).toStdString());
        return nodes;
    }
    // The grid as shown: the header, then the rows in sorted order (the export may leave
    // another sort column).
    std::vector<std::string> GridShown()
    {
        widgets::GridView& grid = Grid();
        const int columns = grid.TableModel().columnCount();
        std::string header;
        for (int c = 0; c < columns; ++c)
            header += Shown(grid, 0, c) + "|";
        std::vector<std::string> rows;
        for (int r = 0; r < grid.TableModel().rowCount(); ++r) {
            std::string row;
            for (int c = 0; c < columns; ++c)
                row += grid.TableModel().index(r, c).data().toString().toStdString() + "|";
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        rows.insert(rows.begin(), header);
        return rows;
    }

    // The export is over: the dialog has closed and the main window is back, usable and in the
    // Ranking view, with all games and maps selected.
    void ExpectBackInTheMainWindow()
    {
        Settle();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->Table().isEnabled());
        EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
        EXPECT_EQ(P().Selection().SelectedGameID, -1);
        EXPECT_EQ(P().Selection().SelectedMapID, -1);
        EXPECT_TRUE(P().Collection().DataBaseChanged);
        EXPECT_FALSE(P().ExportRunning());
        EXPECT_EQ(ShownStatusWindow(), nullptr);
    }
};

TEST_F(ExportNowTest, TheTemplateSiteShowsItsSectionsInTheStatusWindowAndOpensInTheBrowser)
{
    OpenOnExamples();
    Tick("chkUseTemplate", true);
    Tick("chkLegend", true);
    Tick("chkDatabaseInfo", true);
    Tick("chkRankingByMapName", true);
    P().Collection().DataBaseChanged = false;
    Seam().Questions = {shared::Answer::Yes};

    std::set<std::string> captions;
    std::vector<std::string> tasks;
    bool cancelShown = false;
    bool dialogShown = false;
    fs::path picture;
    Watch watch([&] {
        dialogs::AutoExecStatus* status = ShownStatusWindow();
        if (status == nullptr)
            return;
        captions.insert(status->windowTitle().toStdString());
        cancelShown = cancelShown || status->CancleAutoExec().isVisible();
        dialogShown = dialogShown || (dialog && dialog->isVisible());
        const std::string task = status->CurTaskLabel().text().toStdString();
        if (tasks.empty() || tasks.back() != task)
            tasks.push_back(task);
        if (picture.empty() && task.rfind("Writing", 0) == 0)
            picture = testsupport::SaveScreenshot(*status, "status-window-template-export");
    });
    Seam().DialogParents.clear();
    ExportNow();

    for (const char* page :
         {"indmain.html", "legend.html", "dbinfo.html", "indmbn.html", "rank0.html", "indhigh.html", "high2.html"})
        EXPECT_TRUE(Written(page)) << page;
    EXPECT_THAT(testsupport::BrokenSiteLinks(html), IsEmpty());

    EXPECT_EQ(captions, (std::set<std::string>{"Korvalo HTML Export"}));
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(dialogShown);
    // The sections as they ran, in their order.
    const auto at = [&](const std::string& task) { return std::find(tasks.begin(), tasks.end(), task); };
    EXPECT_NE(at("Writing Highscores ..."), tasks.end()) << ::testing::PrintToString(tasks);
    EXPECT_LT(at("Writing Highscores ..."), at("Writing Ranking ..."));
    EXPECT_FALSE(picture.empty());

    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(site::LoadPagesQuestion)}));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{(html / "indmain.html").string()}));
    // The dialog gave way to the status window: the question stands over that.
    EXPECT_EQ(Seam().DialogParents, (std::vector<std::string>{"AutoExecStatus"}));
    EXPECT_THAT(Seam().Messages, IsEmpty());
    ExpectBackInTheMainWindow();
}

TEST_F(ExportNowTest, ThePlainSiteReportsOnTheDialogAndTheStatusBar)
{
    dialogs::frmCreateAutoExec& d = OpenOnExamples();
    Tick("chkUseTemplate", false);
    Seam().Questions = {shared::Answer::No};

    int highestBar = 0;
    std::set<std::string> labels;
    std::set<std::string> statusBar;
    bool controlsLocked = false;
    Watch watch([&] {
        if (!dialog)
            return;
        controlsLocked = controlsLocked || (!d.cmdExeHTML().isEnabled() && !d.cmdCancle().isEnabled() &&
                                            !d.TabStrip1().isEnabled() && d.isVisible());
        highestBar = std::max(highestBar, d.ProgressBar().value());
        labels.insert(d.lblStatus().text().toStdString());
        statusBar.insert(window->statusBar()->currentMessage().toStdString());
        EXPECT_EQ(ShownStatusWindow(), nullptr);
    });
    Seam().DialogParents.clear();
    ExportNow();

    EXPECT_TRUE(Written("main.html"));
    EXPECT_TRUE(Written("legend.html"));
    EXPECT_FALSE(Written("indmain.html"));
    EXPECT_GT(highestBar, 0);
    EXPECT_TRUE(labels.count("Ranking ...")) << ::testing::PrintToString(labels);
    EXPECT_TRUE(statusBar.count("Ranking ...")) << ::testing::PrintToString(statusBar);
    // Answered No: nothing is opened. The question stood over the dialog, whose controls the
    // export held meanwhile; the main window stays hidden behind it.
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(site::LoadPagesQuestion)}));
    EXPECT_EQ(Seam().DialogParents, (std::vector<std::string>{"frmCreateAutoExec"}));
    EXPECT_TRUE(controlsLocked);
    EXPECT_THAT(opener.opened, IsEmpty());
    ExpectBackInTheMainWindow();
    // The grid's own HTML page takes the export's page style.
    EXPECT_NE(P().PageStyle().PageTableStart.find("<TABLE"), std::string::npos);
    EXPECT_EQ(P().PageStyle().PageBodyTag.rfind("<body", 0), 0u) << P().PageStyle().PageBodyTag;
}

TEST_F(ExportNowTest, AFolderTheExportRefusesLeavesTheDialogAndTheMainWindowUsable)
{
    dialogs::frmCreateAutoExec& d = OpenOnExamples();
    // The root of the file system exists, but no export writes into it (or clears it).
    Type("txtHTMLDir", "/");
    Tick("chkUseTemplate", true);
    ExportNow();

    EXPECT_EQ(Seam().Messages, (std::vector<std::string>{"HTML export directory not found!"}));
    EXPECT_THAT(Seam().QuestionsAsked, IsEmpty());
    EXPECT_THAT(opener.opened, IsEmpty());
    Settle();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.isEnabled());
    EXPECT_TRUE(d.cmdExeHTML().isEnabled());
    EXPECT_TRUE(window->Table().isEnabled());
    EXPECT_FALSE(P().ExportRunning());
    EXPECT_EQ(ShownStatusWindow(), nullptr);

    // The dialog goes on: a folder that can take the site exports it.
    Type("txtHTMLDir", html.string() + "/");
    Seam().Questions = {shared::Answer::No};
    ExportNow();
    EXPECT_TRUE(Written("indmain.html"));
    ExpectBackInTheMainWindow();
}

// The dialog is switched off while its export runs: its close box does nothing then, so the main
// window does not come back halfway through and the dialog is there for the export to finish with.
TEST_F(ExportNowTest, TheDialogCannotBeClosedWhileItsExportRuns)
{
    dialogs::frmCreateAutoExec& d = OpenOnExamples();
    Tick("chkUseTemplate", false);
    Seam().Questions = {shared::Answer::No};

    bool tried = false;
    bool mainWindowShown = false;
    Watch watch([&] {
        if (!dialog || !P().ExportRunning())
            return;
        if (!tried) {
            tried = true;
            d.close();
        }
        mainWindowShown = mainWindowShown || window->isVisible();
    });
    ExportNow();

    ASSERT_TRUE(tried);
    EXPECT_FALSE(mainWindowShown);
    EXPECT_TRUE(Written("main.html"));
    ExpectBackInTheMainWindow();
}

TEST_F(ExportNowTest, EscapeOnTheStatusWindowStopsTheTemplateSiteAfterThePageAtHand)
{
    OpenOnExamples();
    Tick("chkUseTemplate", true);
    Tick("chkLegend", true);
    Tick("chkDatabaseInfo", true);

    bool escaped = false;
    Watch watch([&] {
        dialogs::AutoExecStatus* status = ShownStatusWindow();
        if (status == nullptr || escaped || status->CurTaskLabel().text() != QStringLiteral("Writing Highscores ..."))
            return;
        escaped = true;
        QTest::keyClick(status, Qt::Key_Escape);
        EXPECT_EQ(status->CurTaskLabel().text().toStdString(), "Escape has been pressed: Aborting ... ");
    });
    ExportNow();

    ASSERT_TRUE(escaped);
    // The pages written before Escape are not published: the folder is as it was, empty.
    for (const char* page :
         {"high1.html", "high2.html", "indhigh.html", "rank0.html", "dbinfo.html", "indmain.html", "legend.html"})
        EXPECT_FALSE(Written(page)) << page;
    EXPECT_FALSE(fs::exists(html / std::string(site::InsideStagingFolderName)));
    EXPECT_FALSE(fs::exists(site::BesideStagingFolder(html)));
    // A stopped export does not offer the browser, and says that the site there stays as it was.
    EXPECT_THAT(Seam().QuestionsAsked, IsEmpty());
    EXPECT_THAT(opener.opened, IsEmpty());
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_THAT(Seam().Messages[0],
                ::testing::StartsWith("The HTML export was stopped (Escape). The new site was not published: none of "
                                      "its pages were published, and the site in "));
    EXPECT_THAT(Seam().Messages[0], ::testing::EndsWith(" is unchanged."));
    ExpectBackInTheMainWindow();
}

// "Delete files?" answered OK, then a full disk: the old site stays whole, no file is tried after
// the first that failed, and one message names that file and why.
TEST_F(ExportNowTest, DeleteFilesThenAFullDiskLeavesTheOldSiteWholeWithOneMessage)
{
    OpenOnExamples();
    Tick("chkUseTemplate", false);
    home.Write("html/main.html", "old main");
    home.Write("html/rank0.html", "old ranking");
    home.Write("html/images/GRAPH1M1.JPG", "old graph");
    int tries = 0;
    fs::path firstFailed;
    P().Hooks().WritePageFile = [&](const fs::path& file, const std::string&) {
        if (++tries == 1)
            firstFailed = file;
        return std::make_error_code(std::errc::no_space_on_device);
    };
    Seam().Questions = {shared::Answer::Ok, shared::Answer::Ok};
    ExportNow();

    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(exporting::HtmlFolderNotEmptyQuestion),
                                                               std::string(exporting::ImagesFolderNotEmptyQuestion)}));
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(testsupport::ReadFileBytes(html / "main.html"), "old main");
    EXPECT_EQ(testsupport::ReadFileBytes(html / "rank0.html"), "old ranking");
    EXPECT_EQ(testsupport::ReadFileBytes(html / "images" / "GRAPH1M1.JPG"), "old graph");
    ASSERT_EQ(Seam().Messages.size(), 1u) << ::testing::PrintToString(Seam().Messages);
    EXPECT_THAT(Seam().Messages[0], ::testing::StartsWith("Could not write the "));
    EXPECT_THAT(Seam().Messages[0],
                ::testing::HasSubstr(firstFailed.filename().string() + ": " +
                                     std::make_error_code(std::errc::no_space_on_device).message() + "."));
    EXPECT_THAT(Seam().Messages[0], ::testing::EndsWith(" is unchanged."));
    P().Hooks().WritePageFile = nullptr;
    ExpectBackInTheMainWindow();
}

// An old page that cannot be replaced stops the publishing halfway: one message says the site is
// incomplete and names the page, and no question follows as after a finished export.
TEST_F(ExportNowTest, AnOldPageThatCannotBeReplacedEndsTheExportWithoutTheBrowserQuestion)
{
    OpenOnExamples();
    Tick("chkUseTemplate", false);
    home.Write("html/rank0.html", "old ranking");
    testsupport::ScopedAttribute immutable(html / "rank0.html", FS_IMMUTABLE_FL);
    if (!immutable.Error().empty())
        GTEST_SKIP() << immutable.Error();
    Seam().Questions = {shared::Answer::Cancel, shared::Answer::Yes};
    ExportNow();

    EXPECT_EQ(Seam().QuestionsAsked, std::vector<std::string>{std::string(exporting::HtmlFolderNotEmptyQuestion)});
    EXPECT_THAT(opener.opened, IsEmpty());
    EXPECT_EQ(testsupport::ReadFileBytes(html / "rank0.html"), "old ranking");
    EXPECT_TRUE(Written("main.html")); // put in place before it
    ASSERT_EQ(Seam().Messages.size(), 1u) << ::testing::PrintToString(Seam().Messages);
    EXPECT_THAT(Seam().Messages[0],
                ::testing::StartsWith("The file " + (html / "rank0.html").string() + " could not be put in place: "));
    EXPECT_THAT(Seam().Messages[0], ::testing::HasSubstr(" is incomplete: "));
    ExpectBackInTheMainWindow();
}

// Pages without their top would replace the site with pages that have no head: nothing is
// published, and one message names the missing file and says the site is unchanged.
TEST_F(ExportNowTest, MissingTemplatesAreNamedAndTheExportPublishesNothing)
{
    OpenOnExamples();
    Tick("chkUseTemplate", true);
    const fs::path templates = templatesite::DefaultTemplateFolder(folder);
    ASSERT_TRUE(fs::remove(templates / "ranktop.tpl"));
    ExportNow();

    EXPECT_FALSE(Written("rank0.html"));
    EXPECT_FALSE(Written("indmain.html"));
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_THAT(Seam().Messages[0], ::testing::HasSubstr("not found in " + templates.string() + ": ranktop.tpl."));
    EXPECT_THAT(Seam().Messages[0], ::testing::EndsWith(" is unchanged."));
    ExpectBackInTheMainWindow();
}

// An export moves the selection and recalculates section by section, and the template site's
// ranking by map name fills the tree with map names; afterwards the main window shows the games
// tree again, "All Games" chosen, and the Ranking of all games, whatever sections ran. A click on
// a game then shows that game.
TEST_F(ExportNowTest, AfterAnExportTheTreeAndTheRankingOfAllGamesAreBack)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, bool>> ticks;
    } cases[] = {
        {"database info with ranking and high scores", {{"chkDatabaseInfo", true}}},
        {"ranking by map name alone",
         {{"chkRanking", false}, {"chkHighScores", false}, {"chkRankingByMapName", true}, {"chkDatabaseInfo", false}}},
        {"plain site with maps and debriefs",
         {{"chkUseTemplate", false}, {"chkNormalMap", true}, {"chkDebriefs_0", true}, {"chkTeamDebriefs", true}}},
    };
    int run = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ++run;
        collection = home.path() / ("cup" + std::to_string(run) + ".kvd");
        html = home.path() / ("html" + std::to_string(run));
        std::vector<std::string> treeBefore;
        std::vector<std::string> allGames;
        std::vector<std::string> oneGame;
        std::string gameKey;
        OpenOnExamples([&] {
            treeBefore = TreeNodes();
            ASSERT_GE(treeBefore.size(), 3u);
            ClickTreeNode("AG");
            allGames = GridShown();
            // The person had chosen a game before the export.
            gameKey = treeBefore[1].substr(0, treeBefore[1].find(' '));
            ClickTreeNode(gameKey);
            oneGame = GridShown();
            ASSERT_NE(oneGame, allGames);
        });
        ASSERT_NE(allGames.front().find("Skill"), std::string::npos) << allGames.front();
        Tick("chkUseTemplate", true);
        for (const auto& [box, on] : k.ticks)
            Tick(box, on);
        Seam().Questions = {shared::Answer::No};
        ExportNow();
        ExpectBackInTheMainWindow();

        EXPECT_EQ(TreeNodes(), treeBefore);
        ASSERT_NE(Tree().currentItem(), nullptr);
        EXPECT_EQ(Tree().currentItem()->data(0, mainwindow::GamesTreeWidget::KeyRole).toString(), "AG");
        EXPECT_TRUE(Menus().ViewTable[static_cast<std::size_t>(shared::TableView::Ranking)]->isChecked());
        EXPECT_EQ(GridShown(), allGames);

        ClickTreeNode(gameKey);
        EXPECT_EQ(P().Selection().SelectedGameID, std::stoi(gameKey.substr(1)));
        EXPECT_EQ(GridShown(), oneGame);
        window.reset();
    }
}

// The graph format chosen in the dialog as a person chooses it (its tab, then the list by its
// keys). "pic", which the list offers but no writer here writes, is said in a box and the pages
// of either site go without their graphs; a format that is written gives every graph its image.
// A new collection's dialog starts its site's ranking at Frags, and "Export now" ranks the players
// by their frags. A collection that stores another sort shows and exports its own, also Suicide,
// which earlier versions gave every collection; File > New while it is open starts at Frags again.
TEST_F(ExportNowTest, ANewCollectionsSiteRanksByFragsAndAStoredSortIsKept)
{
    struct Case
    {
        std::string what;
        std::function<void(program::Program&)> made;
        std::string shown;
        std::vector<std::string> firstRows;
    };
    const std::vector<Case> cases = {
        {"a new collection", {}, "Frags", {"Ranger", "Visor", "Grunt", "Sarge"}},
        {"a collection that stores Suicide",
         [](program::Program& p) { p.Options().SortBy = shared::TypeOfScoreId::Suicide; },
         "Suicide",
         {"Sarge", "Grunt"}},
    };
    int run = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ++run;
        collection = home.path() / ("cup" + std::to_string(run) + ".kvd");
        html = home.path() / ("html" + std::to_string(run));
        window.reset(); // the collection is made in the program folder the window holds
        OpenOn({testsupport::Data("export/suicides.log")}, k.made);
        EXPECT_EQ(Control<QComboBox>("cbSortCrit").currentText().toStdString(), k.shown);
        Seam().Questions = {shared::Answer::No};
        ExportNow();
        ExpectBackInTheMainWindow();
        EXPECT_THAT(Seam().Messages, IsEmpty());
        const std::string ranking = testsupport::ReadFileBytes(html / "rank0.html");
        EXPECT_NE(ranking.find("<H1>Ranking by " + k.shown + "</H1>"), std::string::npos) << ranking;
        std::vector<std::string> rows = testsupport::RankingRows(ranking);
        rows.resize(std::min(rows.size(), k.firstRows.size()));
        EXPECT_EQ(rows, k.firstRows);
    }

    // The collection open stores Suicide; its export changed it, which is not saved.
    Seam().Questions = {shared::Answer::No};
    Seam().QuestionsAsked.clear();
    ChooseFromMenu("MnNew");
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::SaveCurrentQuestion)}));
    ASSERT_EQ(P().Collection().GameCount, 0);
    Trigger("mnCreateAutoexecFile");
    dialog = window->Export().Dialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(Control<QComboBox>("cbSortCrit").currentText().toStdString(), "Frags");
    QTest::mouseClick(&dialog->cmdCancle(), Qt::LeftButton);
    Settle();
}

TEST_F(ExportNowTest, AGraphFormatThatCannotBeWrittenIsSaidInABox)
{
    const struct
    {
        const char* format;
        bool templates;
    } cases[] = {{"pic", true}, {"pic", false}, {"rle", true}, {"jpg", false}};
    int run = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.format) + (k.templates ? " in the template site" : " in the plain site"));
        ++run;
        collection = home.path() / ("cup" + std::to_string(run) + ".kvd");
        html = home.path() / ("html" + std::to_string(run));
        OpenOnExamples();
        Tick("chkUseTemplate", k.templates);
        Tick("chkNormalMap", true);
        Tick("chkDebriefs_0", true);
        ShowTab("HTML Graphics");
        Tick("chkGraphs", true);
        ChooseByKeys("cbGraphFormat", k.format);
        Seam().Questions = {shared::Answer::No};
        ExportNow();
        ExpectBackInTheMainWindow();

        std::vector<std::string> images;
        for (const auto& entry : fs::directory_iterator(html / "images")) {
            if (const std::string name = entry.path().filename().string();
                name.starts_with("GRAPH") || name.starts_with("DEBRIEF"))
                images.push_back(name);
        }
        EXPECT_TRUE(Written(k.templates ? "indmain.html" : "main.html"));
        EXPECT_THAT(testsupport::BrokenSiteLinks(html), IsEmpty());
        EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(site::LoadPagesQuestion)}));
        if (std::string(k.format) == "pic") {
            EXPECT_EQ(Seam().Messages, (std::vector<std::string>{std::string(site::PicFormatProblem)}));
            EXPECT_THAT(images, IsEmpty());
        } else {
            EXPECT_THAT(Seam().Messages, IsEmpty());
            EXPECT_GE(images.size(), 2u) << ::testing::PrintToString(images);
            for (const std::string& image : images)
                EXPECT_TRUE(image.ends_with("." + QString::fromUtf8(k.format).toUpper().toStdString())) << image;
        }
        window.reset();
    }
}

} // namespace
} // namespace mainwindowtest
