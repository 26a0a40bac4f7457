/*
 * Checks the games tree: how nodes are built from the collection's games and maps, how games are
 * ordered, and which node a rebuild selects in each mode. It also checks how clicks, drags,
 * deletes, label edits and the popup act on the selection and the collection. The expectations
 * rest on two games, alpha (ID 3) and Zeta (ID 7), with maps 100 to 103 and one map of a game
 * without a row. Each test builds the tree, acts through the handlers, and then reads the nodes
 * and the SelectionState.
 */
#include "views/GamesTree.h"

#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace viewstest;
using views::TreeNode;

struct GamesTreeTest : TreeFixture, ::testing::Test
{
};

TEST_F(GamesTreeTest, BuildsTheRootTheGamesBesideItAndTheMapsUnderTheirGames)
{
    // These values are a selection left over from before the rebuild. LoadForm resets the node to
    // the root and the game to -1.
    v.controls.TreeView1.Selected = 3;
    v.selection.SelectedGameID = 7;
    views::UpdateTreeView(v.context, "LoadForm");

    // Games have key g plus GameID, and maps have m plus MapID with their game's key as parent. A
    // map's image is Normal, or CTF for a team map.
    const std::vector<TreeNode> expected = {
        {"AG", "All Games", "", "fldClosed", "fldOpen"},
        {"g3", "alpha", "", "fldClosed", "fldOpen"}, // by GameID
        {"g7", "Zeta", "", "fldClosed", "fldOpen"},
        {"m100", "dm4", "g7", "Normal", ""},
        {"m101", "q2dm1", "g3", "CTF", ""}, // "None" in one team only is a team map
        {"m102", "dm[2]", "g7", "Normal", ""},
        {"m103", "DM4", "g7", "Normal", ""},
        // the map of a game without a row is left out
    };
    EXPECT_EQ(v.controls.TreeView1.Nodes, expected);
    EXPECT_EQ(v.controls.TreeView1.Selected, 0);
    EXPECT_EQ(v.selection.SelectedGameID, -1);
    // UpdateTreeView reorders GameIDs itself, so alpha's 3 comes first.
    EXPECT_EQ(b.c.GameIDs[0], 3) << "the game table stays in tree order";
    EXPECT_EQ(CountedMaps(), 31) << "all games";
}

TEST_F(GamesTreeTest, APatchShowsItsMapsWhateverTheCaseAndKeepsEmptyGames)
{
    v.selection.SelectedPatch = "CTF";
    views::BuildTreeNodes(v.context, "ChoosePatch");
    std::vector<std::string> keys;
    for (const TreeNode& node : v.controls.TreeView1.Nodes)
        keys.push_back(node.Key);
    // m101, whose patch is ctf as the Choosers test notes, is kept with the two CTF maps, while
    // dm[2] (m102) drops out. Both games keep their nodes.
    EXPECT_EQ(keys, (std::vector<std::string>{"AG", "g3", "g7", "m100", "m101", "m103"}));
}

TEST_F(GamesTreeTest, SortsGamesByIdOrByCaseSensitiveNameKeepingEqualOnesInOrder)
{
    store::Collection& c = b.c;
    c.GameCount = 4;
    c.GameNames = {"alpha", "Zeta", "Beta", "Beta"};
    c.GameIDs = {4, 2, 9, 1};
    c.KVOptions.GameOrderAlpha = true;
    views::SortGamesList(c);
    // The sort is case-sensitive, so upper-case B and Z precede a. The two Betas keep their order,
    // IDs 9 then 1.
    EXPECT_EQ(c.GameNames, (std::vector<std::string>{"Beta", "Beta", "Zeta", "alpha"}));
    EXPECT_EQ(c.GameIDs, (std::vector<Id>{9, 1, 2, 4}));
    c.KVOptions.GameOrderAlpha = false;
    views::SortGamesList(c);
    EXPECT_EQ(c.GameIDs, (std::vector<Id>{1, 2, 4, 9}));
}

TEST_F(GamesTreeTest, ARebuildSelectsByItsModeAndTheSelectionFollowsTheSelectedNode)
{
    struct Case
    {
        const char* what;
        const char* mode;
        bool newGameImported;
        bool alpha;
        std::string treeSelKey;
        int selectedBefore;
        int selectedAfter;
        Id game, map;
        Index mapIndex;
    };
    // After a Normal build in ID order the nodes are 0 AG, 1 g3, 2 g7, 3 m100, 4 m101, 5 m102, 6
    // m103. With alpha order, Zeta comes first, so node 2 is g3. game, map and mapIndex are the
    // SelectionState after the rebuild, preset to 5, 55 and 5.
    const std::vector<Case> cases = {
        {"any other mode selects the root", "Update", false, false, "", 4, 0, -1, -1, -1},
        {"an import selects the last game, by name here", "Normal", true, true, "", 0, 2, 3, -1, -1},
        {"rename selects the node clicked last; the state stays", "Rename", false, false, "m102", 0, 5, 5, 55, 5},
        {"rename of a key no node carries selects nothing", "Rename", false, false, "m999", 3, -1, 5, 55, 5},
        {"delete selects the node before and follows it", "Delete", false, false, "", 5, 4, 3, 101, 1},
        {"delete before the first game selects the root", "Delete", false, false, "", 1, 0, -1, -1, -1},
    };
    for (const Case& t : cases) {
        views::BuildTreeNodes(v.context, "Normal");
        b.c.KVOptions.GameOrderAlpha = t.alpha;
        v.selection.NewGameImported = t.newGameImported;
        v.selection.TreeSelKey = t.treeSelKey;
        v.controls.TreeView1.Selected = t.selectedBefore;
        v.selection.SelectedGameID = 5;
        v.selection.SelectedMapID = 55;
        v.selection.SelectedMapIndex = 5;
        views::BuildTreeNodes(v.context, t.mode);
        EXPECT_EQ(v.controls.TreeView1.Selected, t.selectedAfter) << t.what;
        EXPECT_EQ(v.selection.SelectedGameID, t.game) << t.what;
        EXPECT_EQ(v.selection.SelectedMapID, t.map) << t.what;
        EXPECT_EQ(v.selection.SelectedMapIndex, t.mapIndex) << t.what;
        EXPECT_FALSE(v.selection.NewGameImported) << t.what;
        // A rebuild that finds a node to select leaves TreeSelKey empty.
        EXPECT_TRUE(t.selectedAfter != -1 || v.selection.TreeSelKey.empty()) << t.what;
        // Reset to ID order so the next case's Normal build gives the node order above.
        b.c.KVOptions.GameOrderAlpha = false;
    }
}

TEST_F(GamesTreeTest, APlainClickChoosesAGameOrMapAndMarksWhatIsCounted)
{
    views::UpdateTreeView(v.context, "Normal");
    Click("g7");
    // g7 and its three maps show Display, while m101 of the other game keeps Normal and the other
    // folders show fldClosed.
    EXPECT_EQ(Images(), (std::vector<std::string>{"fldClosed", "fldClosed", "Display", "Display", "Normal", "Display",
                                                  "Display"}));
    EXPECT_EQ(v.selection.SelectedGameID, 7);
    EXPECT_EQ(v.selection.SelectedMapID, -1);
    EXPECT_EQ(v.selection.TreeSelKey, "g7");
    // A game click marks all of its maps.
    EXPECT_EQ(v.selection.MarkedMapIDs, (std::vector<Id>{100, 102, 103}));
    EXPECT_EQ(CountedMaps(), 1 + 4 + 8);

    Click("m102");
    EXPECT_EQ(v.selection.SelectedGameID, 7);
    EXPECT_EQ(v.selection.SelectedMapID, 102);
    EXPECT_EQ(v.selection.SelectedMapIndex, 2);
    EXPECT_EQ(v.selection.MapNameForMapMode, "dm[2]");
    EXPECT_EQ(CountedMaps(), 4);
}

TEST_F(GamesTreeTest, CtrlClicksMarkMapsOfDifferentGamesAndOnlyThoseAreCounted)
{
    views::UpdateTreeView(v.context, "Normal");
    Click("AG");
    // Ctrl-clicks add maps to the marks without setting a selected map.
    Click("m103", true);
    Click("m101", true);
    EXPECT_EQ(v.selection.MarkedMapIDs, (std::vector<Id>{101, 103})) << "node order";
    EXPECT_EQ(CountedMaps(), 2 + 8);
    EXPECT_EQ(v.selection.SelectedMapID, -1);

    // Ctrl on an unmarked game marks it with its maps, again unmarks them all.
    Click("g7", true);
    EXPECT_EQ(v.selection.MarkedMapIDs, (std::vector<Id>{100, 101, 102, 103}));
    Click("g7", true);
    // The second Ctrl-click on g7 unmarks all of Zeta's maps, m103 included, which leaves only
    // m101.
    EXPECT_EQ(v.selection.MarkedMapIDs, (std::vector<Id>{101}));
    EXPECT_EQ(CountedMaps(), 2);

    // A plain click ends it: every map shows "Normal", team maps too, until the next rebuild.
    Click("m100");
    // m100 shows Display and every other map shows Normal, m101's CTF image included.
    EXPECT_EQ(Images(), (std::vector<std::string>{"fldClosed", "fldClosed", "fldClosed", "Display", "Normal", "Normal",
                                                  "Normal"}));
    EXPECT_EQ(CountedMaps(), 1);
    // A rebuild while marking leaves nothing marked and so nothing counted.
    views::TreeView1_MouseDown(v.context, true);
    views::UpdateTreeView(v.context, "Normal");
    EXPECT_TRUE(v.selection.MarkedMapIDs.empty());
    EXPECT_EQ(CountedMaps(), 0);
}

TEST_F(GamesTreeTest, DropsOnlyAMapOntoAnotherNodeAndOnlyAGameTakesIt)
{
    views::BuildTreeNodes(v.context, "Normal");
    const int map = NodeOf("m100");
    // A drop onto the dragged node itself shows no message and asks nothing.
    views::TreeView1_DragDrop(v.context, map, map);
    EXPECT_TRUE(v.ui.messages.empty());
    EXPECT_TRUE(v.ui.questions.empty());
    for (const char* target : {"AG", "m101"}) {
        views::TreeView1_DragDrop(v.context, map, NodeOf(target));
        EXPECT_EQ(v.ui.messages.back(), "You may only drop maps into folders!") << target;
    }
    EXPECT_FALSE(views::CanDragNode(v.context, NodeOf("g7")));
    EXPECT_FALSE(views::CanDragNode(v.context, NodeOf("AG")));
    // Cancel answers "Move Map?", so the map stays in game 7 and DataBaseChanged stays false.
    v.ui.nextAnswers = {shared::Answer::Cancel};
    views::TreeView1_DragDrop(v.context, map, NodeOf("g3"));
    EXPECT_EQ(v.ui.questions, (std::vector<std::string>{"Move Map?"}));
    EXPECT_EQ(b.c.MapGameIDs[0], 7);
    EXPECT_FALSE(b.c.DataBaseChanged);
}

TEST_F(GamesTreeTest, DeleteAsksFirstAndNoKeepsEverything)
{
    views::BuildTreeNodes(v.context, "Normal");
    v.controls.TreeView1.Selected = NodeOf("g7");
    // Key code 65 is neither Delete nor Back.
    views::TreeView1_KeyDown(v.context, 65);
    EXPECT_TRUE(v.ui.questions.empty()) << "other keys do nothing";
    // Two No answers: one for the game asked about through Back, one for the map asked about
    // through popup item 0. Both leave the map and game counts as they were.
    v.ui.nextAnswers = {shared::Answer::No, shared::Answer::No};
    views::TreeView1_KeyDown(v.context, views::KeyBack);
    v.controls.TreeView1.Selected = NodeOf("m101");
    views::mnTreeViewPopUp_Click(v.context, 0);
    EXPECT_EQ(v.ui.questions,
              (std::vector<std::string>{"Delete the game Zeta with its 3 maps?", "Delete the map q2dm1?"}));
    EXPECT_EQ(b.c.MapCount, 5);
    EXPECT_EQ(b.c.GameCount, 2);
    EXPECT_FALSE(b.c.DataBaseChanged);

    v.controls.TreeView1.Selected = 0;
    views::TreeView1_KeyDown(v.context, views::KeyDelete);
    EXPECT_EQ(v.ui.questions.size(), 2u) << "the root is never deleted";
    // With the root selected, the popup's items are off.
    EXPECT_FALSE(views::TreePopUpItemsEnabled(v.context));
}

TEST_F(GamesTreeTest, LabelEditsAndThePopupStayOffTheRootAndTheMapNameList)
{
    views::BuildTreeNodes(v.context, "Normal");
    v.controls.TreeView1.Selected = 0;
    EXPECT_FALSE(views::TreeView1_BeforeLabelEdit(v.context));
    v.controls.TreeView1.Selected = NodeOf("m100");
    EXPECT_TRUE(views::TreeView1_BeforeLabelEdit(v.context));
    // An empty label leaves the name as it was.
    views::TreeView1_AfterLabelEdit(v.context, "");
    EXPECT_EQ(b.c.MapNames[0], "dm4");

    // With the map-name list on (ScoresByMaps checked), label edits, the delete key and the popup
    // all leave the first map's name and patch as they were and ask nothing.
    v.display.Menus.MnLastXMaps[views::LastXMapsItem::ScoresByMaps] = true;
    EXPECT_FALSE(views::TreeView1_BeforeLabelEdit(v.context));
    views::TreeView1_AfterLabelEdit(v.context, "renamed");
    views::TreeView1_KeyDown(v.context, views::KeyDelete);
    views::mnTreeViewPopUp_Click(v.context, 2);
    EXPECT_EQ(b.c.MapNames[0], "dm4");
    EXPECT_TRUE(v.ui.questions.empty());
    EXPECT_EQ(b.c.MapPatchNames[0], "CTF");
}

TEST_F(GamesTreeTest, SortGamesAlphaTurnsTheOptionAroundAndRebuilds)
{
    views::mnSortGamesAlpha_Click(v.context);
    EXPECT_TRUE(b.c.KVOptions.GameOrderAlpha);
    EXPECT_TRUE(v.display.Menus.mnSortGamesAlpha);
    EXPECT_EQ(v.controls.TreeView1.Nodes[1].Text, "Zeta");
    views::mnSortGamesAlpha_Click(v.context);
    EXPECT_EQ(v.controls.TreeView1.Nodes[1].Text, "alpha");
    EXPECT_FALSE(b.c.DataBaseChanged);
}

} // namespace
