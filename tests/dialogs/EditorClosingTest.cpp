// Closing the formula editor or the display configuration from every selection mode of the main
// window: the window ends in the Ranking of what its tree or choosers show, with that view's
// menus and checks, as after leaving the mode by its own menu entry.

#include "dialogs/ConfigDisplay.h"
#include "dialogs/FormularEditor.h"
#include "mainwindow/EditorOpeners.h"
#include "mainwindow/MenuOpeners.h"
#include "dialogs/SelectionModes.h"

#include <map>

namespace mainwindowtest {
namespace {

class EditorClosingTest : public SelectionModeTest
{
protected:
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

    const char* editors[] = {"mnFormularEditor", "mnDisplayConfig"};

    for (const bool treeMode : {true, false}) {
        if (!treeMode)
            ChooseFromMenu("mnTreeView");
        ASSERT_EQ(P().Selection().TreeMode, treeMode);
        // The Ranking of all games and of the league game, with their weapon lists and the menus
        // of the Ranking.
        std::map<std::string, std::vector<std::string>> rankingOf;
        std::map<std::string, std::vector<std::string>> weaponsOf;
        ChooseGame(true);
        rankingOf[ShownSelection()] = GridTexts();
        weaponsOf[ShownSelection()] = WeaponEntries();
        ChooseGame(false);
        rankingOf[ShownSelection()] = GridTexts();
        weaponsOf[ShownSelection()] = WeaponEntries();
        ASSERT_EQ(rankingOf.size(), 2u);
        ASSERT_NE(rankingOf.begin()->second, rankingOf.rbegin()->second);
        const MenuMarks rankingMarks = Marks();
        const auto rankingShown = [&rankingOf](const std::string& shown) {
            const auto found = rankingOf.find(shown);
            return found == rankingOf.end() ? std::vector<std::string>{"no Ranking of " + shown} : found->second;
        };

        for (const SelectionModeEntry& mode : SelectionModes)
            for (const char* editor : editors) {
                SCOPED_TRACE(std::string(treeMode ? "tree, " : "choosers, ") + mode.entry + ", " + editor);
                ChooseGame(false);
                EnterMode(mode);
                EXPECT_NE(GridTexts(), rankingShown(ShownSelection())) << "the mode shows a table of its own";

                OpenAndCloseEditor(editor);

                EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
                EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
                for (const char* name : ViewEntries)
                    EXPECT_EQ(Action(name)->isChecked(), std::string(name) == "ViewTable1") << name;
                EXPECT_EQ(Marks(), rankingMarks);
                // The grid is the Ranking of what the tree or the choosers show.
                const std::string shown = ShownSelection();
                EXPECT_EQ(GridTexts(), rankingShown(shown)) << shown;
                EXPECT_EQ(WeaponEntries(), weaponsOf[shown]) << shown;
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
