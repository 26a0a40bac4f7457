#pragma once
// A tree control without a window: nodes in the order they were added, each with its key, its
// text and the key of its parent ("" for a top node).

#include <string>
#include <vector>

namespace views {

struct TreeNode
{
    std::string Key;
    std::string Text;
    std::string ParentKey;
    friend bool operator==(const TreeNode&, const TreeNode&) = default;
};

struct TreeModel
{
    std::vector<TreeNode> Nodes;
    bool Visible = true;
    std::string ToolTipText;
};

} // namespace views
