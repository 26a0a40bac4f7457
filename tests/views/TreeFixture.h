#pragma once
// Two games and five maps in memory for the tree and chooser tests. Map k holds 2^k kills of Alice
// on Bob, so Alice's kill total tells exactly which maps a calculation counted.

#include "ViewsFixture.h"
#include "views/Choosers.h"
#include "views/GamesTree.h"
#include "views/MenuRules.h"

#include <string>
#include <vector>

namespace viewstest {

struct TreeFixture
{
    TreeFixture()
    {
        alice = b.AddPlayer("Alice");
        bob = b.AddPlayer("Bob");
        store::Collection& c = b.c;
        // In database order: Zeta (GameID 7) before alpha (GameID 3).
        c.GameCount = 2;
        c.GameNames = {"Zeta", "alpha"};
        c.GameIDs = {7, 3};
        AddMap(0, 7, "dm4", "CTF");                                      // MapID 100
        AddMap(1, 3, "q2dm1", "ctf", statstest::Members({"Alice"}), ""); // 101, a team map
        AddMap(2, 7, "dm[2]", "");                                       // 102
        AddMap(3, 7, "DM4", "CTF");                                      // 103
        AddMap(4, 99, "lost", "");                                       // 104: its game has no row
        views::BindSelectionHooks(v.context.Hooks);
        v.context.Hooks.MnControl = &views::MnControl;
        v.selection.CurrentView = shared::TableView::Ranking;
    }

    void AddMap(int k, Id game, const std::string& name, const std::string& patch, const std::string& team1 = "None",
                const std::string& team2 = "None")
    {
        std::vector<shared::FragRecord> frags{GameStart(0)};
        for (int n = 0; n < (1 << k); ++n)
            frags.push_back(Kill(alice, bob, 10 + n));
        frags.push_back(GameEnd(600));
        b.AddMap(frags, game, name, patch, team1, team2);
    }

    // Alice's kills in the last calculation: the sum of 2^k over the maps counted.
    int CountedMaps() const { return static_cast<int>(v.results.FragTot.Get(alice, shared::TypeOfScoreId::Kill)); }

    // Index of the node with this key, -1 when none.
    int NodeOf(const std::string& key) const
    {
        const auto& nodes = v.controls.TreeView1.Nodes;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].Key == key)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> Images() const
    {
        std::vector<std::string> images;
        for (const views::TreeNode& node : v.controls.TreeView1.Nodes)
            images.push_back(node.Image);
        return images;
    }
    // A person's click on the node: the button goes down (Ctrl alone or not), the node is selected.
    void Click(const std::string& key, bool ctrl = false)
    {
        views::TreeView1_MouseDown(v.context, ctrl);
        v.controls.TreeView1.Selected = NodeOf(key);
        views::TreeView1_NodeClick(v.context);
    }

    CollectionBuilder b;
    Id alice = 0, bob = 0;
    Views v{b.c};
};

} // namespace viewstest
