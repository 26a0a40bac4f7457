// While "Scores by Maps" or "Map Statistics" lists map names in place of the games, nothing offers
// to delete or rename a game or map: none is shown chosen. The tree's popup offers none of its
// entries, and Edit > Delete and Rename are greyed. So in "Last x Maps" and "Last x Kills", whose
// table counts maps the greyed tree does not show chosen, and the game and map choosers, which
// choose nothing a mode of its own counts, are greyed as the tree is.

#include "dialogs/SelectionModes.h"

#include <QMenu>

namespace mainwindowtest {
namespace {

class ScoresByMapsTreeTest : public SelectionModeTest
{
protected:
    std::vector<std::string> TreeTexts()
    {
        std::vector<std::string> texts;
        for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr; ++it)
            texts.push_back((*it)->text(0).toStdString());
        return texts;
    }

    // The right button on the highlighted node: the tree's popup, open.
    QMenu* PopUpOnHighlightedNode()
    {
        Tree().expandAll();
        QTreeWidgetItem* item = Tree().currentItem();
        EXPECT_NE(item, nullptr);
        if (item == nullptr)
            return nullptr;
        RightClickAt(*Tree().viewport(), Tree().visualItemRect(item).center());
        auto* menu = window->findChild<QMenu*>(QStringLiteral("mnTreeViewRightMouseClick"));
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr || !QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            return nullptr;
        return menu;
    }
};

TEST_F(ScoresByMapsTreeTest, ThePopUpOffersNothingForAMapName)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;
    ChooseFromMenu("MnLastXMaps0");
    const std::vector<std::string> names = TreeTexts();
    const std::vector<std::string> grid = GridTexts();
    ASSERT_EQ(names.front(), "q3dm6 [2]");

    QMenu* menu = PopUpOnHighlightedNode();
    ASSERT_NE(menu, nullptr);
    for (QAction* entry : menu->actions())
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    // "Sort Games Alpha" chosen all the same: the map names stay, and so does their table.
    QAction* sort = window->findChild<QAction*>(QStringLiteral("mnSortGamesAlpha"));
    ASSERT_NE(sort, nullptr);
    ChooseFromMenu(*menu, *sort);
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(TreeTexts(), names);
    EXPECT_EQ(GridTexts(), grid);
    EXPECT_TRUE(Action("MnLastXMaps0")->isChecked());

    // Out of the mode, the games are sorted again from the popup of a game.
    ChooseFromMenu("MnLastXMaps0");
    ClickTreeNode(LeagueKey());
    menu = PopUpOnHighlightedNode();
    ASSERT_NE(menu, nullptr);
    for (QAction* entry : menu->actions())
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    const bool alpha = P().Collection().KVOptions.GameOrderAlpha;
    ChooseFromMenu(*menu, *sort);
    QCoreApplication::processEvents();
    EXPECT_NE(P().Collection().KVOptions.GameOrderAlpha, alpha);
}

// Map Statistics shows no chosen game or map: Edit > Rename > "This Game" would rename the game
// chosen before it, which neither the tree nor the choosers show.
TEST_F(ScoresByMapsTreeTest, MapStatisticsOffersNoDeleteOrRename)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;
    const auto offered = [this](QMenu& sub) {
        OpenMenuBarMenu(*Menus().MnEdit);
        const bool enabled = sub.menuAction()->isEnabled();
        Menus().MnEdit->close();
        QCoreApplication::processEvents();
        return enabled;
    };
    for (const bool treeMode : {true, false}) {
        SCOPED_TRACE(treeMode ? "tree" : "choosers");
        if (!treeMode)
            ChooseFromMenu("mnTreeView");
        ChooseGame(false);
        ChooseFromMenu("MnAllMapStats");
        EXPECT_FALSE(offered(*Menus().MnDel));
        EXPECT_FALSE(offered(*Menus().MnRen));
        // A weapon chosen in the mode runs the menu rules again.
        if (!treeMode) {
            ChooseEntry(window->Choosers().ChooseWeapon(), 1);
            EXPECT_FALSE(offered(*Menus().MnDel));
            EXPECT_FALSE(offered(*Menus().MnRen));
        }
        ChooseFromMenu("MnAllMapStats");
        ChooseGame(false);
        EXPECT_TRUE(offered(*Menus().MnDel));
        EXPECT_TRUE(offered(*Menus().MnRen));
    }
}

// Edit > Delete > "This Map" and Edit > Rename > "This Game" as a person tries them in "Last x Maps"
// and "Last x Kills": the table counts the last maps or frags, while the greyed tree (or the
// hidden choosers) keeps the game chosen before. Neither submenu opens, nothing is asked and the
// collection keeps its games and maps; out of the mode both work again.
TEST_F(ScoresByMapsTreeTest, LastXMapsAndKillsChangeNoGameOrMapTheyDoNotShow)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;
    const store::Collection& c = P().Collection();
    const std::vector<std::string> games = c.GameNames;
    const std::vector<std::string> maps = c.MapNames;
    // Opens Edit from the menu bar and clicks sub there; when sub opens, clicks entry in it with
    // the answers queued. Whether sub opened.
    const auto tryEntry = [this](QMenu& sub, QAction& entry) {
        Seam().Questions = {shared::Answer::Yes};
        Seam().Inputs = {std::string("renamed")};
        OpenMenuBarMenu(*Menus().MnEdit);
        const QPoint at = Menus().MnEdit->actionGeometry(sub.menuAction()).center();
        QTest::mouseMove(Menus().MnEdit, at);
        QTest::mouseClick(Menus().MnEdit, Qt::LeftButton, {}, at);
        const bool opened = QTest::qWaitFor([&sub] { return sub.isVisible(); }, 300);
        if (opened)
            QTest::mouseClick(&sub, Qt::LeftButton, {}, sub.actionGeometry(&entry).center());
        sub.close();
        Menus().MnEdit->close();
        QCoreApplication::processEvents();
        Seam().Questions.clear();
        Seam().Inputs.clear();
        return opened;
    };
    // The cup's q3dm17, which neither mode counts with the answers given, chosen as a person does.
    const auto chooseQ3dm17 = [&] {
        const auto at = std::find(maps.begin(), maps.begin() + c.MapCount, "q3dm17") - maps.begin();
        ASSERT_LT(at, c.MapCount);
        if (P().Selection().TreeMode) {
            ClickTreeNode("m" + std::to_string(c.MapIDs[static_cast<std::size_t>(at)]));
        } else {
            ChooseEntry(window->Choosers().ChooseDate(), window->Choosers().ChooseDate().findText("cup"));
            ChooseEntry(window->Choosers().ChooseMap(), window->Choosers().ChooseMap().findText("q3dm17"));
        }
        ASSERT_EQ(P().Selection().SelectedMapIndex, at);
    };
    for (const bool treeMode : {true, false}) {
        if (!treeMode)
            ChooseFromMenu("mnTreeView");
        for (const SelectionModeEntry& mode : {SelectionModes[2], SelectionModes[3]}) {
            SCOPED_TRACE(std::string(treeMode ? "tree, " : "choosers, ") + mode.entry);
            chooseQ3dm17();
            if (HasFatalFailure())
                return;
            EnterMode(mode);
            Seam().QuestionsAsked.clear();
            Seam().InputPrompts.clear();
            EXPECT_FALSE(tryEntry(*Menus().MnDel, *Menus().MnDeleteMap));
            EXPECT_FALSE(tryEntry(*Menus().MnRen, *Menus().MnRenameGame));
            EXPECT_EQ(Seam().QuestionsAsked, std::vector<std::string>{});
            EXPECT_EQ(Seam().InputPrompts, std::vector<std::string>{});
            EXPECT_EQ(c.GameNames, games);
            EXPECT_EQ(c.MapNames, maps);

            ChooseFromMenu(mode.entry);
            ASSERT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
            OpenMenuBarMenu(*Menus().MnEdit);
            EXPECT_TRUE(Menus().MnDel->menuAction()->isEnabled());
            EXPECT_TRUE(Menus().MnRen->menuAction()->isEnabled());
            Menus().MnEdit->close();
            QCoreApplication::processEvents();
        }
    }
}

// In chooser mode "Map Statistics" counts every game: the game and map choosers are greyed as the
// tree is in tree mode, also when the choosers come in place of the tree during the mode, and a
// person's keys on them change nothing. The weapon chooser still filters the table.
TEST_F(ScoresByMapsTreeTest, MapStatisticsGreysTheGameAndMapChoosers)
{
    StartAfterImport();
    if (HasFatalFailure())
        return;
    QComboBox& games = window->Choosers().ChooseDate();
    QComboBox& mapsChooser = window->Choosers().ChooseMap();
    for (const bool fromTree : {false, true}) {
        SCOPED_TRACE(fromTree ? "choosers shown during the mode" : "chooser mode");
        if (!fromTree)
            ChooseFromMenu("mnTreeView");
        ChooseGame(false);
        const std::string chosen = ShownSelection();
        ChooseFromMenu("MnAllMapStats");
        if (fromTree) {
            EXPECT_FALSE(Tree().isEnabled());
            ChooseFromMenu("mnTreeView");
            ASSERT_FALSE(P().Selection().TreeMode);
        }
        ASSERT_TRUE(games.isVisible());
        ASSERT_TRUE(mapsChooser.isVisible());
        EXPECT_FALSE(games.isEnabled());
        EXPECT_FALSE(mapsChooser.isEnabled());
        EXPECT_TRUE(window->Choosers().ChooseWeapon().isEnabled());
        const std::vector<std::string> grid = GridTexts();
        const std::string shown = ShownSelection();
        games.setFocus();
        QTest::keyClick(&games, Qt::Key_Up);
        QTest::keyClick(&mapsChooser, Qt::Key_Down);
        EXPECT_EQ(ShownSelection(), shown);
        EXPECT_EQ(GridTexts(), grid);
        EXPECT_TRUE(Action("MnAllMapStats")->isChecked());

        ChooseFromMenu("MnAllMapStats");
        EXPECT_TRUE(games.isEnabled());
        EXPECT_TRUE(mapsChooser.isEnabled());
        if (!fromTree) {
            EXPECT_EQ(ShownSelection(), chosen);
        }
        ChooseFromMenu("mnTreeView");
    }
}

} // namespace
} // namespace mainwindowtest
