// The ways back to the Ranking that are not a choice of the view (the end of "Export now", File >
// Open, File > New and File > "Add a &Log"), taken from each selection mode, in tree and in
// chooser mode: the window ends in the Ranking of what its tree or choosers show, and they choose
// again. And "Scores by Maps" counts the map name it highlights.

#include "dialogs/CreateAutoExec.h"
#include "dialogs/SelectionModes.h"
#include "mainwindow/ExportOpener.h"
#include "mainwindow/MenuOpeners.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace mainwindowtest {
namespace {

class RankingRoutesTest : public SelectionModeTest
{
protected:
    fs::path html = home.path() / "html";
    int logsAdded = 0;

    void SetUp() override { fs::create_directories(html); }

    struct Route
    {
        const char* name;
        std::function<void()> take;
    };
    std::vector<Route> Routes()
    {
        return {
            {"add-a-log", [this] { AddAnotherLog(); }},
            {"export-now", [this] { ExportNow(); }},
            {"file-open", [this] { OpenCup(); }},
            {"file-new-add-a-log",
             [this] {
                 NewCollection();
                 AddAnotherLog();
             }},
        };
    }

    // A log of a game of its own: two maps, players and weapons no other game has.
    void AddAnotherLog()
    {
        const std::string n = std::to_string(++logsAdded);
        AddLog("added" + n + ".log", StdLogHeader + DuelMap("q3dm7", "Ivy" + n, "Jon" + n, 2, "Grenade") +
                                         DuelMap("q3dm6", "Kim" + n, "Lea" + n, 1, "Lightning"));
    }

    // File > Export Data > "HTML Export and Autoexec", the folder typed in, "Export now"; the
    // question whether to look at the pages answered No.
    void ExportNow()
    {
        ChooseFromMenu("mnCreateAutoexecFile");
        dialogs::frmCreateAutoExec* dialog = window->Export().Dialog();
        ASSERT_NE(dialog, nullptr);
        auto* folderBox = dialog->findChild<QLineEdit*>(QStringLiteral("txtHTMLDir"));
        ASSERT_NE(folderBox, nullptr);
        folderBox->selectAll();
        QTest::keyClick(folderBox, Qt::Key_Backspace);
        QTest::keyClicks(folderBox, QString::fromStdString(html.string() + "/"));
        Seam().Questions = {shared::Answer::No};
        QTest::mouseClick(&dialog->cmdExeHTML(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->Export().Dialog(), nullptr);
    }

    // File > Open of the cup collection; the changes made are not saved.
    void OpenCup()
    {
        Seam().Questions = {shared::Answer::No};
        Seam().Files = {file.string()};
        ChooseFromMenu("MnLoad");
        EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    }

    // File > New, the changes made not saved: an empty collection, out of every mode.
    void NewCollection()
    {
        Seam().Questions = {shared::Answer::No};
        ChooseFromMenu("MnNew");
        EXPECT_EQ(P().Collection().GameCount, 0);
        EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
        for (const char* name : ViewEntries)
            EXPECT_EQ(Action(name)->isChecked(), std::string(name) == "ViewTable1") << name;
        EXPECT_TRUE(P().Selection().TreeMode ? Tree().isEnabled() : window->Choosers().ChooseDate().isVisible());
    }

    // The window shows the Ranking of what the tree or the choosers show, with one view checked:
    // choosing that again as a person does gives the same cells, weapon list and menus, and
    // choosing a map gives another table.
    void ExpectRankingOfTheSelectionShown()
    {
        EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
        EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
        for (const char* name : ViewEntries) {
            EXPECT_EQ(Action(name)->isChecked(), std::string(name) == "ViewTable1") << name;
            EXPECT_TRUE(Action(name)->isEnabled() || std::string(name) == "ViewTable5" ||
                        std::string(name) == "ViewTable6")
                << name;
        }
        const std::vector<std::string> grid = GridTexts();
        const std::vector<std::string> weapons = WeaponEntries();
        const MenuMarks marks = Marks();
        const std::string shown = ShownSelection();
        EXPECT_GT(Grid().TableModel().rowCount(), 1) << "players are listed";

        if (P().Selection().TreeMode) {
            ASSERT_TRUE(Tree().isVisible());
            ASSERT_TRUE(Tree().isEnabled());
            EXPECT_EQ(Tree().topLevelItem(0)->text(0).toStdString(), "All Games");
            ClickTreeNode(shown);
            EXPECT_EQ(ShownSelection(), shown);
            EXPECT_EQ(GridTexts(), grid) << shown;
            EXPECT_EQ(WeaponEntries(), weapons) << shown;
            EXPECT_EQ(Marks(), marks) << shown;
            // A map of a game: another table.
            QTreeWidgetItem* map = nullptr;
            for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr && map == nullptr; ++it)
                if ((*it)->parent() != nullptr)
                    map = *it;
            ASSERT_NE(map, nullptr);
            ClickTreeNode(map->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString());
            EXPECT_NE(GridTexts(), grid);
        } else {
            QComboBox& maps = window->Choosers().ChooseMap();
            ASSERT_TRUE(window->Choosers().ChooseDate().isVisible());
            ASSERT_TRUE(maps.isVisible());
            EXPECT_FALSE(window->Choosers().ChooseMapForMap().isVisible());
            const int entry = maps.currentIndex();
            ASSERT_GE(maps.count(), 2);
            ChooseEntry(maps, entry == 0 ? 1 : 0);
            EXPECT_NE(GridTexts(), grid);
            ChooseEntry(maps, entry);
            EXPECT_EQ(ShownSelection(), shown);
            EXPECT_EQ(GridTexts(), grid) << shown;
            EXPECT_EQ(WeaponEntries(), weapons) << shown;
            EXPECT_EQ(Marks(), marks) << shown;
        }
    }
};

TEST_F(RankingRoutesTest, EveryWayBackToTheRankingLeavesTheSelectionModeFirst)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;
    for (const bool treeMode : {true, false}) {
        if (!treeMode)
            ChooseFromMenu("mnTreeView");
        ASSERT_EQ(P().Selection().TreeMode, treeMode);
        for (const SelectionModeEntry& mode : SelectionModes)
            for (const Route& route : Routes()) {
                SCOPED_TRACE(std::string(treeMode ? "tree, " : "choosers, ") + mode.entry + ", " + route.name);
                EnterMode(mode);
                route.take();
                ExpectRankingOfTheSelectionShown();
                if (HasFatalFailure())
                    return;
            }
    }
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
}

TEST_F(RankingRoutesTest, ScreenshotsOfTheRankingAfterEachRouteFromMapStatistics)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;
    for (const bool treeMode : {true, false}) {
        if (!treeMode)
            ChooseFromMenu("mnTreeView");
        for (const Route& route : Routes()) {
            EnterMode(SelectionModes[0]);
            route.take();
            EXPECT_FALSE(testsupport::SaveScreenshot(*window, std::string("main-ranking-after-map-statistics-") +
                                                                  route.name + (treeMode ? "-tree" : "-choosers"))
                             .empty());
        }
    }
}

TEST_F(RankingRoutesTest, ScoresByMapsCountsTheMapNameItHighlights)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;
    struct Before
    {
        const char* name;
        std::function<void()> take;
    };
    const Before befores[] = {
        {"a game chosen", [&] { ChooseGame(false); }},
        {"Map Statistics on and off",
         [&] {
             ChooseFromMenu("MnAllMapStats");
             ChooseFromMenu("MnAllMapStats");
         }},
    };
    for (const bool treeMode : {true, false}) {
        if (!treeMode)
            ChooseFromMenu("mnTreeView");
        for (const Before& before : befores) {
            SCOPED_TRACE(std::string(treeMode ? "tree, " : "choosers, ") + before.name);
            before.take();
            ChooseFromMenu("MnLastXMaps0");
            const std::vector<std::string> grid = GridTexts();
            EXPECT_GT(Grid().TableModel().rowCount(), 1) << "players are listed";
            // The highlighted name chosen again, as a person does: the same table.
            if (treeMode) {
                ASSERT_NE(Tree().currentItem(), nullptr);
                const std::string highlighted =
                    Tree().currentItem()->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString();
                const std::string other = highlighted == "m1" ? "m2" : "m1";
                ClickTreeNode(other);
                EXPECT_NE(GridTexts(), grid);
                ClickTreeNode(highlighted);
            } else {
                QComboBox& names = window->Choosers().ChooseMapForMap();
                ASSERT_TRUE(names.isVisible());
                const int entry = names.currentIndex();
                ASSERT_GE(names.count(), 2);
                ChooseEntry(names, entry == 0 ? 1 : 0);
                EXPECT_NE(GridTexts(), grid);
                ChooseEntry(names, entry);
            }
            EXPECT_EQ(GridTexts(), grid);
            ChooseFromMenu("MnLastXMaps0");
        }
    }
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
}

} // namespace
} // namespace mainwindowtest
