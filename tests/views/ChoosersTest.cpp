/*
 * Drives the main window's selection choosers (game, map, patch, weapon and map-name lists)
 * through their click handlers, and checks both the listed entries and the resulting selection.
 * Each test starts from the tree fixture's collection. CountedMaps reports what the last
 * recalculation took in, so each change of choice is checked by its effect on the counted data. A
 * second fixture checks how EditSelectionNow reads the same choice from either the tree's selected
 * node or the choosers.
 */
#include "views/Choosers.h"

#include "TreeFixture.h"
#include "views/CategoryMenus.h"
#include "views/MapStatsView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace viewstest;

struct ChoosersTest : TreeFixture, ::testing::Test
{
    // Chooser mode needs TreeMode off before UpdateChooseDate, which fills the game chooser and,
    // as the first test shows, the map chooser below it.
    void ChooserMode()
    {
        v.selection.TreeMode = false;
        views::UpdateChooseDate(v.context);
    }
    std::vector<std::string> TreeTexts() const
    {
        std::vector<std::string> texts;
        for (const views::TreeNode& node : v.controls.TreeView1.Nodes)
            texts.push_back(node.Key + " " + node.Text);
        return texts;
    }
};

TEST_F(ChoosersTest, TheGameChooserCascadesToAllMapsAndAMapChoiceCountsThatMapAlone)
{
    ChooserMode();
    EXPECT_EQ(v.controls.ChooseDate.Items, (std::vector<std::string>{"All Games", "Zeta", "alpha"}));
    EXPECT_EQ(v.controls.ChooseMap.Items,
              (std::vector<std::string>{"All Maps", "dm4", "q2dm1", "dm[2]", "DM4", "lost"}));
    EXPECT_EQ(v.controls.ChooseMap.ListIndex, 0);
    EXPECT_EQ(CountedMaps(), 31);

    v.controls.ChooseDate.ListIndex = 1; // Zeta
    views::ChooseDate_Click(v.context);
    EXPECT_EQ(v.controls.ChooseMap.Items, (std::vector<std::string>{"All Maps", "dm4", "dm[2]", "DM4"}));
    EXPECT_EQ(v.selection.SelectedGameID, 7);
    // Choosing a game lists only that game's maps and counts less than the 31 taken in for all
    // games.
    EXPECT_EQ(CountedMaps(), 1 + 4 + 8);

    v.controls.ChooseMap.ListIndex = 2; // dm[2]
    views::ChooseMap_Click(v.context);
    // A map choice drops the game ID to -1, so the map alone decides what is counted.
    EXPECT_EQ(v.selection.SelectedGameID, -1);
    EXPECT_EQ(v.selection.SelectedMapID, 102);
    EXPECT_EQ(v.selection.SelectedMapIndex, 2);
    EXPECT_EQ(CountedMaps(), 4);

    // Without an entry in a chooser (tree mode) the selection is all, nothing recalculated.
    v.controls.ChooseDate.ListIndex = -1;
    views::ChooseMap_Click(v.context);
    EXPECT_EQ(v.selection.SelectedMapID, -1);
    EXPECT_EQ(CountedMaps(), 4);
}

TEST_F(ChoosersTest, AnEmptyCollectionListsOnlyTheAllEntriesAndSwitchesOffTheDataMenus)
{
    store::Collection empty;
    Views e{empty};
    e.selection.TreeMode = false;
    views::UpdateChooseDate(e.context);
    EXPECT_EQ(e.controls.ChooseDate.Items, (std::vector<std::string>{"All Games"}));
    EXPECT_EQ(e.controls.ChooseMap.Items, (std::vector<std::string>{"All Maps"}));
    const views::MenuState& m = e.display.Menus;
    // With no maps, the delete, save, table and rename menus are all switched off.
    EXPECT_FALSE(m.MnDelEnabled || m.MnSaveEnabled || m.MnTableEnabled || m.MnRenEnabled);

    e.selection.TreeMode = true;
    views::UpdateChooseDate(e.context);
    ASSERT_EQ(e.controls.TreeView1.Nodes.size(), 1u);
    EXPECT_EQ(e.controls.TreeView1.Selected, 0);
}

TEST_F(ChoosersTest, PatchesAreListedOnceCaseBlindAndAChoiceRebuildsTheTree)
{
    views::UpdateChoosePatch(v.context);
    EXPECT_EQ(v.controls.ChoosePatch.Items, (std::vector<std::string>{"All Patches", "CTF"}));
    EXPECT_EQ(views::FirstPatchName(v.controls), "CTF");
    EXPECT_TRUE(v.controls.TreeView1.Nodes.empty()) << "All Patches was chosen already: nothing rebuilt";

    v.controls.ChoosePatch.ListIndex = 1;
    views::ChoosePatch_Click(v.context);
    EXPECT_EQ(v.selection.SelectedPatch, "CTF");
    EXPECT_EQ(v.controls.TreeView1.Nodes.size(), 6u) << "dm4, q2dm1 (ctf) and DM4 under the games";
    // q2dm1 carries the patch in lower case. The chooser merges the two spellings, but the replay
    // filter compares exactly, so q2dm1 is not counted.
    EXPECT_EQ(CountedMaps(), 1 + 8) << "the replay's own patch filter is exact";

    // The map-name list takes the exact patch only.
    views::UpDateChooseMapForMap(v.context);
    // dm4 [2] counts dm4 and DM4, both under CTF; q2dm1 is left out because its patch differs in
    // case.
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"m1 dm4 [2]"}));

    // A refill goes back to all patches and rebuilds.
    views::UpdateChoosePatch(v.context);
    EXPECT_EQ(v.selection.SelectedPatch, "All Patches");
    EXPECT_EQ(v.controls.TreeView1.Nodes.size(), 7u);
}

TEST_F(ChoosersTest, TheMapNameListCountsNamesCaseBlindAndADmTwoMapCountsUnderItsOwnEntry)
{
    views::InitCategoryAndSortByMenu(v.context);
    views::MnLastXMaps_Click(v.context, views::LastXMapsItem::ScoresByMaps);
    // Each entry has a running-number key, the map name and, in brackets, how many maps carry that
    // name case-blind, so dm4 and DM4 make one entry of 2.
    EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"m1 dm4 [2]", "m2 q2dm1 [1]", "m3 dm[2] [1]", "m4 lost [1]"}));
    EXPECT_EQ(v.controls.TreeView1.Selected, 0);

    Click("m3");
    // The bracket inside dm[2] is kept apart from the count suffix: the text holds both, and this
    // entry counts dm[2] alone.
    EXPECT_EQ(v.selection.MapNameForMapMode, "dm[2] [1]");
    EXPECT_EQ(v.selection.SelectedMapID, -1) << "running numbers are no map ids";
    EXPECT_EQ(CountedMaps(), 4);
    Click("m1");
    EXPECT_EQ(CountedMaps(), 1 + 8);

    // Chooser mode: the same entries, sorted case-blind, the first chosen.
    views::MnLastXMaps_Click(v.context, views::LastXMapsItem::ScoresByMaps);
    // TreeMode goes off before the next click, so the entries go to ChooseMapForMap instead of the
    // tree.
    v.selection.TreeMode = false;
    views::MnLastXMaps_Click(v.context, views::LastXMapsItem::ScoresByMaps);
    EXPECT_EQ(v.controls.ChooseMapForMap.Items,
              (std::vector<std::string>{"dm4 [2]", "dm[2] [1]", "lost [1]", "q2dm1 [1]"}));
    EXPECT_EQ(v.selection.ChooseMapForMapText, "dm4 [2]");
    EXPECT_EQ(CountedMaps(), 1 + 8);
    v.controls.ChooseMapForMap.ListIndex = 1;
    views::ChooseMapForMap_Click(v.context);
    EXPECT_EQ(CountedMaps(), 4);
}

TEST_F(ChoosersTest, TheWeaponChooserKeepsTheFilteredWeaponAndFallsBackToAllWeapons)
{
    // MapFragRange[2].First + 1 picks the second frag of map index 2, which is dm[2], so Weapon2
    // occurs in that map only.
    b.c.FragList[static_cast<std::size_t>(b.c.MapFragRange[2].First + 1)].Weapon = 2; // one kill of dm[2]
    ChooserMode();
    EXPECT_EQ(v.controls.ChooseWeapon.Items, (std::vector<std::string>{"All Weapons", "Weapon1", "Weapon2"}));
    EXPECT_EQ(v.controls.ChooseWeapon.ListIndex, 0);

    v.controls.ChooseWeapon.ListIndex = 2;
    views::ChooseWeapon_Click(v.context);
    EXPECT_EQ(v.selection.WeaponFilter, 2);
    EXPECT_EQ(CountedMaps(), 1);
    EXPECT_EQ(v.controls.ChooseWeapon.ListIndex, 2) << "kept after the redraw's refill";

    // A map without that weapon: no entry is chosen and the filter stays until the list opens.
    v.controls.ChooseMap.ListIndex = 1; // dm4
    views::ChooseMap_Click(v.context);
    v.selection.WeaponFilter = 2;
    views::DisplayData(v.context, true, true);
    // dm4 has no Weapon2 frag, so the refilled chooser has no entry for the filter and shows none,
    // while WeaponFilter keeps 2.
    EXPECT_EQ(v.controls.ChooseWeapon.ListIndex, -1);
    EXPECT_EQ(v.selection.WeaponFilter, 2);
    views::ChooseWeapon_DropDown(v.context);
    EXPECT_EQ(v.controls.ChooseWeapon.ListIndex, 0);
    // Opening the list settles on All Weapons and clears the filter.
    EXPECT_EQ(v.selection.WeaponFilter, 0);
    EXPECT_EQ(CountedMaps(), 1);

    // Tree mode: the weapon list.
    views::mnTreeView_Click(v.context);
    EXPECT_TRUE(v.selection.TreeMode);
    EXPECT_EQ(v.controls.WeaponsList.Items, (std::vector<std::string>{"All Weapons", "Weapon1", "Weapon2"}));
    v.controls.WeaponsList.ListIndex = 2;
    views::WeaponsList_Click(v.context);
    EXPECT_EQ(CountedMaps(), 1);
}

TEST_F(ChoosersTest, AnOpenedCollectionStartsAtAllGamesWithTheSortMarkFromItsOption)
{
    b.c.KVOptions.GameOrderAlpha = true;
    v.selection.SelectedPatch = "CTF";
    v.selection.SelectedMapID = 103;
    // The fill resets the stale patch and map choice. GameOrderAlpha sets the menu mark and the
    // case-sensitive name order, which puts Zeta before alpha.
    views::FillSelectionControls(v.context);
    EXPECT_TRUE(v.display.Menus.mnSortGamesAlpha);
    EXPECT_EQ(v.selection.SelectedPatch, "All Patches");
    EXPECT_EQ(v.selection.SelectedMapID, -1);
    EXPECT_EQ(v.controls.TreeView1.Nodes[1].Text, "Zeta");
    EXPECT_EQ(v.controls.ChooseDate.Items, (std::vector<std::string>{"All Games", "Zeta", "alpha"}));
    EXPECT_EQ(v.controls.ChoosePatch.Items, (std::vector<std::string>{"All Patches", "CTF"}));
}

} // namespace

namespace {

using namespace viewstest;

struct EditSelectionTest : TreeFixture, ::testing::Test
{
};

TEST_F(EditSelectionTest, TheTreesNodeStandsInForTheChoosersOfTheEditMenu)
{
    views::BuildTreeNodes(v.context, "Normal");
    struct Case
    {
        std::string key;
        int game, map;
        std::string gameText;
    };
    // AG stands for All Games (index 0), and a game node for a chosen game. A map node stands for
    // a chosen game and map and carries the map's game name, which is alpha for m101.
    for (const Case& t : std::vector<Case>{{"AG", 0, 0, ""}, {"g7", 1, 0, "Zeta"}, {"m101", 1, 1, "alpha"}}) {
        v.controls.TreeView1.Selected = NodeOf(t.key);
        const store::EditSelection e = views::EditSelectionNow(v.context);
        EXPECT_EQ(e.GameChooserIndex, t.game) << t.key;
        EXPECT_EQ(e.MapChooserIndex, t.map) << t.key;
        EXPECT_EQ(e.GameChooserText, t.gameText) << t.key;
    }
    // The root refuses as "All Games" does.
    v.controls.TreeView1.Selected = 0;
    EXPECT_EQ(store::DeleteMapRefusal(views::EditSelectionNow(v.context)), "You can't delete the totals!");

    v.selection.TreeMode = false;
    views::UpdateChooseDate(v.context);
    v.controls.ChooseDate.ListIndex = 2;
    views::ChooseDate_Click(v.context);
    const store::EditSelection e = views::EditSelectionNow(v.context);
    EXPECT_EQ(e.GameChooserIndex, 2);
    EXPECT_EQ(e.MapChooserIndex, 0);
    EXPECT_EQ(e.GameChooserText, "Zeta") << "the tree's build left the games in GameID order";
    EXPECT_EQ(e.SelectedGameID, 7);
}

} // namespace
