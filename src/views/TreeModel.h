#pragma once
// A tree control without a window: nodes in the order they were added, each with its key, its
// text, the key of its parent ("" for a top node) and the names of its images (shown collapsed
// and expanded; "" for none).

#include <string>
#include <vector>

namespace views {

struct TreeNode
{
    std::string Key;
    std::string Text;
    std::string ParentKey;
    std::string Image{};
    std::string ExpandedImage{};
    friend bool operator==(const TreeNode&, const TreeNode&) = default;
};

struct TreeModel
{
    std::vector<TreeNode> Nodes;
    bool Visible = true;
    std::string ToolTipText;
    // The highlighted node's position in Nodes, -1 for none.
    int Selected = -1;
};

} // namespace views
