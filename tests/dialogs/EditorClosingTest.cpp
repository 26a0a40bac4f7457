// Closing the formula editor or the display configuration from every selection mode of the main
// window: the window ends in the Ranking of what its tree or choosers show, with that view's
// menus and checks, as after leaving the mode by its own menu entry.

#include "dialogs/ConfigDisplay.h"
#include "dialogs/FormularEditor.h"
#include "mainwindow/EditorOpeners.h"
#include "mainwindow/MenuOpeners.h"
#include "support/MainWindowFixture.h"

#include <QMenuBar>

#include <map>
#include <utility>

namespace mainwindowtest {
namespace {

using mainwindow::GamesTreeWidget;

// Game "cup": q3dm6 (Ann, Ben) and q3dm17 (Cid, Dee). Game "league": q3dm6 (Eve, Fay) and q3dm1
// (Gus, Hal). Every selection mode counts other players than all games or one game do.
std::string DuelMap(const std::string& map, const std::string& a, const std::string& b, int kills)
{
    std::string s = "\t\tMap\t" + map + "\r\n\t\tGameStart\t\t\t0\r\n";
    for (int k = 0; k < kills; ++k)
        s += a + "\t" + b + "\tKill\tRailgun\t1\t" + std::to_string(10 + k) + "\r\n";
    return s + b + "\t" + a + "\tKill\tShotgun\t1\t50\r\n\t\tGameEnd\t\t\t600\r\n";
}

// Which entries of the menu bar and the grid's popup are enabled and checked.
using MenuMarks = std::map<std::string, std::pair<bool, bool>>;

class EditorClosingTest : public WindowTest
{
protected:
    fs::path file = home.path() / "cup.kvd";
    shared::Id league = -1;

    // The cup collection opened, then the league log added through File > "Add a &Log": its game
    // is selected, as after every import.
    void StartAfterImport()
    {
        const std::string header = "\t\tStdLog\t1.22\r\n";
        MakeCollection(file, {home.Write("cup.log", header + DuelMap("q3dm6", "Ann", "Ben", 3) +
                                                        DuelMap("q3dm17", "Cid", "Dee", 2))});
        Start(file.string());
        const fs::path log =
            home.Write("league.log", header + DuelMap("q3dm6", "Eve", "Fay", 2) + DuelMap("q3dm1", "Gus", "Hal", 1));
        Seam().FileLists.push_back({log.string()});
        ChooseFromMenu("mnAddAnyLog");
        dialogs::frmSelectLog* dialog = window->Openers().SelectLog();
        ASSERT_NE(dialog, nullptr);
        ChooseQuake2StandardLog(*dialog);
        QTest::mouseClick(&dialog->cmdOK(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const store::Collection& c = P().Collection();
        ASSERT_EQ(c.GameCount, 2);
        league = c.GameIDs[1];
        ASSERT_EQ(Tree().currentItem()->data(0, GamesTreeWidget::KeyRole).toString().toStdString(), LeagueKey());
    }
    std::string LeagueKey() const { return "g" + std::to_string(league); }

    // Every cell of the grid, the header included.
    std::vector<std::string> GridTexts()
    {
        std::vector<std::string> texts;
        widgets::GridTableModel& model = Grid().TableModel();
        const int rows = model.rowCount() + (model.HeaderRow() == 0 ? 1 : 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                texts.push_back(Shown(Grid(), r, c));
        return texts;
    }

    MenuMarks Marks()
    {
        MenuMarks marks;
        QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
        menus.push_back(Menus().mnPopUp);
        for (QMenu* menu : menus)
            for (QAction* action : menu->actions())
                if (!action->objectName().isEmpty())
                    marks[action->objectName().toStdString()] = {action->isEnabled(), action->isChecked()};
        return marks;
    }

    // What the tree or the choosers show as chosen: "AG", "g<id>" or the game chooser's text.
    std::string ShownSelection()
    {
        if (P().Selection().TreeMode)
            return Tree().currentItem()
                       ? Tree().currentItem()->data(0, GamesTreeWidget::KeyRole).toString().toStdString()
                       : "<none>";
        return window->Choosers().ChooseDate().currentText().toStdString() + " / " +
               window->Choosers().ChooseMap().currentText().toStdString();
    }

    // Chooses all games or the league game as a person does: a click on the node, or the game
    // chooser's entry by the keyboard.
    void ChooseGame(bool all)
    {
        if (P().Selection().TreeMode) {
            ClickTreeNode(all ? "AG" : LeagueKey());
            return;
        }
        QComboBox& games = window->Choosers().ChooseDate();
        const int entry = all ? 0 : games.findText(QStringLiteral("league"));
        ASSERT_GE(entry, 0);
        games.setFocus();
        while (games.currentIndex() < entry)
            QTest::keyClick(&games, Qt::Key_Down);
        while (games.currentIndex() > entry)
            QTest::keyClick(&games, Qt::Key_Up);
    }

    void OpenAndCloseEditor(const char* entry)
    {
        ChooseFromMenu(entry);
        QWidget* editor = std::string(entry) == "mnFormularEditor"
                              ? static_cast<QWidget*>(window->Editors().FormularEditor())
                              : static_cast<QWidget*>(window->Editors().DisplayConfig());
        ASSERT_NE(editor, nullptr) << entry;
        ASSERT_TRUE(editor->isVisible()) << entry;
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

TEST_F(EditorClosingTest, ClosingAnEditorFromAnySelectionModeShowsTheRankingOfTheTreeOrChoosers)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;

    struct Mode
    {
        const char* entry;
        std::optional<std::string> answer; // to the "Last x" input box
    };
    const Mode modes[] = {
        {"MnAllMapStats", std::nullopt}, {"MnLastXMaps0", std::nullopt}, {"MnLastXMaps1", "1"}, {"MnLastXMaps2", "3"}};
    const char* editors[] = {"mnFormularEditor", "mnDisplayConfig"};
    const char* viewEntries[] = {"ViewTable0",   "ViewTable1",   "ViewTable2",  "ViewTable3",
                                 "ViewTable4",   "ViewTable5",   "ViewTable6",  "MnAllMapStats",
                                 "MnLastXMaps0", "MnLastXMaps1", "MnLastXMaps2"};

    for (const bool treeMode : {true, false}) {
        if (!treeMode)
            ChooseFromMenu("mnTreeView");
        ASSERT_EQ(P().Selection().TreeMode, treeMode);
        // The Ranking of all games and of the league game, with the menus of the Ranking.
        std::map<std::string, std::vector<std::string>> rankingOf;
        ChooseGame(true);
        rankingOf[ShownSelection()] = GridTexts();
        ChooseGame(false);
        rankingOf[ShownSelection()] = GridTexts();
        ASSERT_EQ(rankingOf.size(), 2u);
        ASSERT_NE(rankingOf.begin()->second, rankingOf.rbegin()->second);
        const MenuMarks rankingMarks = Marks();
        const auto rankingShown = [&rankingOf](const std::string& shown) {
            const auto found = rankingOf.find(shown);
            return found == rankingOf.end() ? std::vector<std::string>{"no Ranking of " + shown} : found->second;
        };

        for (const Mode& mode : modes)
            for (const char* editor : editors) {
                SCOPED_TRACE(std::string(treeMode ? "tree, " : "choosers, ") + mode.entry + ", " + editor);
                ChooseGame(false);
                if (mode.answer)
                    Seam().Inputs = {mode.answer};
                ChooseFromMenu(mode.entry);
                ASSERT_NE(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
                EXPECT_NE(GridTexts(), rankingShown(ShownSelection())) << "the mode shows a table of its own";

                OpenAndCloseEditor(editor);

                EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
                EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
                for (const char* name : viewEntries)
                    EXPECT_EQ(Action(name)->isChecked(), std::string(name) == "ViewTable1") << name;
                EXPECT_EQ(Marks(), rankingMarks);
                // The grid is the Ranking of what the tree or the choosers show.
                const std::string shown = ShownSelection();
                EXPECT_EQ(GridTexts(), rankingShown(shown)) << shown;
                if (treeMode) {
                    EXPECT_TRUE(Tree().isVisible());
                    EXPECT_TRUE(Tree().isEnabled());
                    EXPECT_EQ(Tree().topLevelItem(0)->text(0).toStdString(), "All Games");
                } else {
                    EXPECT_TRUE(window->Choosers().ChooseDate().isVisible());
                    EXPECT_TRUE(window->Choosers().ChooseMap().isVisible());
                    EXPECT_FALSE(window->Choosers().ChooseMapForMap().isVisible());
                }
                // And they choose again: the other selection's Ranking.
                const bool toAll = shown == LeagueKey() || shown.rfind("league", 0) == 0;
                ChooseGame(toAll);
                EXPECT_NE(ShownSelection(), shown);
                EXPECT_EQ(GridTexts(), rankingShown(ShownSelection()));
            }
    }
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
}

} // namespace
} // namespace mainwindowtest
