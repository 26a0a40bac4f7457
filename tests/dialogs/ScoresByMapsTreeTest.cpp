// While "Scores by Maps" or "Map Statistics" lists map names in place of the games, nothing offers
// to delete or rename a game or map: none is shown chosen. The tree's popup offers none of its
// entries, and Edit > Delete and Rename are greyed.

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

} // namespace
} // namespace mainwindowtest
