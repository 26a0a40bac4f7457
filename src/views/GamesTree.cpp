/*
 * Builds and drives the games-and-maps tree model and keeps the shared selection state in step
 * with it. BuildTreeNodes sorts the game table, then lays out the root at position 0, one game
 * node per game, then the map nodes that pass the patch filter, and chooses the selected node by
 * mode. Click, label edit, delete, drop and popup handlers change node images or the collection,
 * then rebuild or recompute through UpdateTreeView and DisplayData. Marked maps are the map nodes
 * with the "Display" image; SyncMarkedMapIDs copies them into MarkedMapIDs after each change. Node
 * keys carry the ids, so every handler reads its id back with IdOfKey.
 */
#include "views/GamesTree.h"

#include "store/GameMapEditing.h"
#include "views/Choosers.h"
#include "views/DisplayHub.h"

#include "shared/TeamMembers.h"
#include "shared/Text.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace views {

namespace {

std::size_t At(Index i) { return static_cast<std::size_t>(i); }

bool ScoresByMapsChecked(const ViewContext& context)
{
    return context.Display.Menus.MnLastXMaps[LastXMapsItem::ScoresByMaps];
}

TreeModel& Tree(ViewContext& context) { return context.Controls.TreeView1; }

TreeNode* SelectedNode(ViewContext& context)
{
    // Selected is -1 when nothing is chosen, so any position outside Nodes yields null.
    TreeModel& tree = Tree(context);
    if (tree.Selected < 0 || tree.Selected >= static_cast<int>(tree.Nodes.size()))
        return nullptr;
    return &tree.Nodes[static_cast<std::size_t>(tree.Selected)];
}

const TreeNode* SelectedNode(const ViewContext& context)
{
    const TreeModel& tree = context.Controls.TreeView1;
    if (tree.Selected < 0 || tree.Selected >= static_cast<int>(tree.Nodes.size()))
        return nullptr;
    return &tree.Nodes[static_cast<std::size_t>(tree.Selected)];
}

void SetFolderImages(TreeNode& node)
{
    node.Image = TreeImage::FolderClosed;
    node.ExpandedImage = TreeImage::FolderOpen;
}

// The last entry of a table whose id matches; -1 when none.
Index LastIndexOf(const std::vector<Id>& ids, Index count, Id id)
{
    // Scans backwards, so the last matching entry wins when an id repeats; only the first count
    // entries that the table really holds are searched.
    for (Index i = std::min<Index>(count, static_cast<Index>(ids.size())) - 1; i >= 0; --i)
        if (ids[At(i)] == id)
            return i;
    return -1;
}

// The selection state that choosing a node gives. A game or map no longer in memory counts as the
// root: the table must never count something other than what the tree shows.
void SelectionFromNode(ViewContext& context, const TreeNode* node)
{
    shared::SelectionState& s = context.Selection;
    const store::Collection& c = context.Collection;
    s.SelectedGameID = -1;
    s.SelectedMapID = -1;
    s.SelectedMapIndex = -1;
    // A null node leaves all three ids at -1, which is the root's selection.
    if (node == nullptr)
        return;
    const Id id = IdOfKey(node->Key);
    if (IsGameKey(node->Key)) {
        if (const Index g = LastIndexOf(c.GameIDs, c.GameCount, id); g >= 0)
            s.SelectedGameID = c.GameIDs[At(g)];
    } else if (IsMapKey(node->Key)) {
        // MapGameIDs is checked separately because it may be shorter than MapIDs.
        if (const Index m = LastIndexOf(c.MapIDs, c.MapCount, id);
            m >= 0 && m < static_cast<Index>(c.MapGameIDs.size())) {
            s.SelectedGameID = c.MapGameIDs[At(m)];
            s.SelectedMapID = id;
            s.SelectedMapIndex = m;
        }
    }
}

std::vector<std::size_t> ChildrenOf(const TreeModel& tree, const std::string& key)
{
    std::vector<std::size_t> children;
    for (std::size_t i = 0; i < tree.Nodes.size(); ++i)
        if (tree.Nodes[i].ParentKey == key)
            children.push_back(i);
    return children;
}

} // namespace

bool IsRootKey(std::string_view key) { return key == RootKey; }
// Only a lowercase 'g' counts, so the root "AG" is not a game key.
bool IsGameKey(std::string_view key) { return key.find('g') != std::string_view::npos; }
// A key holding both 'g' and 'm' counts as a game, never as a map.
bool IsMapKey(std::string_view key) { return !IsGameKey(key) && key.find('m') != std::string_view::npos; }

Id IdOfKey(std::string_view key)
{
    if (key.size() < 2)
        return -1;
    Id id = -1;
    const std::string_view digits = key.substr(1);
    // The whole rest of the key must be digits: "g12" gives 12, while "g12x" or "g" gives -1.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return -1;
    return id;
}

void SortGamesList(store::Collection& c)
{
    // Only entries present in both name and id tables are sorted, so a short table never gets
    // indexed past its end.
    const Index count =
        std::min<Index>(c.GameCount, static_cast<Index>(std::min(c.GameNames.size(), c.GameIDs.size())));
    if (count < 2)
        return;
    // A permutation of positions is sorted instead of the two tables, so names and ids move
    // together; e.g. names {"b","a"} with ids {7,3} sorted by name give order {1,0}.
    std::vector<std::size_t> order(At(count));
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort gives what repeated passes of neighbour swaps give: equal keys never move.
    if (c.KVOptions.GameOrderAlpha)
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return c.GameNames[a] < c.GameNames[b]; });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return c.GameIDs[a] < c.GameIDs[b]; });
    std::vector<std::string> names(At(count));
    std::vector<Id> ids(At(count));
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Names are moved out of the table into the buffer and moved back below; ids are plain
        // copies.
        names[k] = std::move(c.GameNames[order[k]]);
        ids[k] = c.GameIDs[order[k]];
    }
    std::move(names.begin(), names.end(), c.GameNames.begin());
    std::copy(ids.begin(), ids.end(), c.GameIDs.begin());
}

void BuildTreeNodes(ViewContext& context, std::string_view mode)
{
    store::Collection& c = context.Collection;
    shared::SelectionState& s = context.Selection;
    TreeModel& tree = Tree(context);
    // The old position is remembered before clearing, so "Delete" can pick the node before it.
    const int oldPosition = tree.Nodes.empty() ? -1 : tree.Selected;

    tree.Nodes.clear();
    tree.Selected = -1;
    TreeNode root{std::string(RootKey), std::string(RootText), "", "", ""};
    SetFolderImages(root);
    tree.Nodes.push_back(std::move(root));
    int found = -1;

    // Games are sorted first, so game node k (k from 1) is game table entry k - 1; the import case
    // relies on this.
    SortGamesList(c);
    std::unordered_map<Id, bool> gameNodes;
    for (Index g = 0; g < c.GameCount && g < static_cast<Index>(c.GameIDs.size()); ++g) {
        TreeNode node{"g" + std::to_string(c.GameIDs[At(g)]), c.GameNames[At(g)], "", "", ""};
        SetFolderImages(node);
        // Records which games got a node, so maps whose game id has none are left out below.
        gameNodes[c.GameIDs[At(g)]] = true;
        if (node.Key == s.TreeSelKey)
            found = static_cast<int>(tree.Nodes.size());
        tree.Nodes.push_back(std::move(node));
    }

    const bool allPatches = s.SelectedPatch == shared::AllPatches;
    const auto text = [](const std::vector<std::string>& v, Index i) -> const std::string& {
        static const std::string none;
        // A table shorter than the map count reads as an empty text instead of out of range.
        return i < static_cast<Index>(v.size()) ? v[At(i)] : none;
    };
    for (Index m = 0; m < c.MapCount && m < static_cast<Index>(c.MapIDs.size()); ++m) {
        const bool shown = allPatches || shared::EqualsCaseBlind(text(c.MapPatchNames, m), s.SelectedPatch);
        // A map whose game has no node is left out.
        if (shown && gameNodes.count(c.MapGameIDs[At(m)]) != 0) {
            // A map whose two team lists are both the no-members marker gets the Normal image, any
            // other the CTF image.
            const bool plain =
                text(c.MapTeam1, m) == shared::NoTeamMembers && text(c.MapTeam2, m) == shared::NoTeamMembers;
            tree.Nodes.push_back(TreeNode{"m" + std::to_string(c.MapIDs[At(m)]), c.MapNames[At(m)],
                                          "g" + std::to_string(c.MapGameIDs[At(m)]),
                                          std::string(plain ? TreeImage::Normal : TreeImage::Ctf), ""});
            if (tree.Nodes.back().Key == s.TreeSelKey)
                found = static_cast<int>(tree.Nodes.size()) - 1;
        }
    }
    // A remembered key that no longer has a node is forgotten, so Rename cannot select a vanished
    // node.
    if (found == -1)
        s.TreeSelKey.clear();

    const int count = static_cast<int>(tree.Nodes.size());
    if (s.NewGameImported) {
        s.NewGameImported = false;
        if (c.GameCount >= 1) {
            // With the root at position 0, the last game node is at position GameCount, and its id
            // is the last table entry after sorting.
            tree.Selected = static_cast<int>(c.GameCount);
            s.SelectedGameID = c.GameIDs[At(c.GameCount - 1)];
            s.SelectedMapID = -1;
            s.SelectedMapIndex = -1;
        } else {
            tree.Selected = 0;
            SelectionFromNode(context, nullptr);
        }
    } else if (mode == "Rename") {
        // found is -1 when the clicked key vanished, which leaves nothing selected; the selection
        // state is left as it was.
        tree.Selected = found;
    } else if (mode == "Delete") {
        // The node before the deleted one, and the selection follows it: the deleted game or a
        // compacted map index must not stay chosen.
        tree.Selected = oldPosition > 0 ? std::min(oldPosition - 1, count - 1) : 0;
        // Position 0 is the root, so it resets the selection instead of being read as a node.
        SelectionFromNode(context, tree.Selected > 0 ? &tree.Nodes[static_cast<std::size_t>(tree.Selected)] : nullptr);
    } else {
        tree.Selected = 0;
        SelectionFromNode(context, nullptr);
    }
    // Freshly built nodes carry no "Display" image, so this empties the marked list.
    SyncMarkedMapIDs(context);
}

void UpdateTreeView(ViewContext& context, std::string_view mode)
{
    BuildTreeNodes(context, mode);
    // Both flags are passed as true after the rebuild so the table is recalculated and redrawn.
    DisplayData(context, true, true);
}

void SyncMarkedMapIDs(ViewContext& context)
{
    std::vector<Id>& marked = context.Selection.MarkedMapIDs;
    marked.clear();
    // The map-name list of "Scores by Maps" holds running numbers, not map ids.
    for (const TreeNode& node : Tree(context).Nodes)
        if (!node.ParentKey.empty() && IsMapKey(node.Key) && node.Image == TreeImage::Display)
            marked.push_back(IdOfKey(node.Key));
}

void TreeView1_MouseDown(ViewContext& context, bool ctrlOnly) { context.Selection.TreeCtrlSelect = ctrlOnly; }

void TreeView1_NodeClick(ViewContext& context)
{
    // The form is disabled for the whole update and re-enabled at the end, even when no node is
    // selected.
    if (context.Hooks.DisableEnableForm)
        context.Hooks.DisableEnableForm(context, false);
    TreeModel& tree = Tree(context);
    shared::SelectionState& s = context.Selection;
    TreeNode* selected = SelectedNode(context);
    if (selected != nullptr) {
        s.MapNameForMapMode = selected->Text;
        // Children are found by parent key, so only a game has them; the root's game nodes also
        // match its key.
        const std::vector<std::size_t> children = ChildrenOf(tree, selected->Key);
        if (s.TreeCtrlSelect) {
            if (IsGameKey(selected->Key) && !children.empty()) {
                // A game's own image decides the toggle: if it is not yet "Display", the game and
                // all its maps get marked, else the game goes back to folder images and its maps
                // to Normal.
                const bool mark = selected->Image != TreeImage::Display;
                if (mark)
                    selected->Image = TreeImage::Display;
                else
                    SetFolderImages(*selected);
                for (std::size_t child : children)
                    tree.Nodes[child].Image = mark ? TreeImage::Display : TreeImage::Normal;
            } else if (IsMapKey(selected->Key)) {
                selected->Image = selected->Image == TreeImage::Display ? TreeImage::Normal : TreeImage::Display;
            }
        } else {
            // A plain click clears every mark first; map nodes become Normal, including those that
            // showed the CTF image.
            for (TreeNode& node : tree.Nodes) {
                if (IsMapKey(node.Key)) {
                    node.Image = TreeImage::Normal;
                } else {
                    SetFolderImages(node);
                }
            }
            if (IsGameKey(selected->Key))
                for (std::size_t child : children)
                    tree.Nodes[child].Image = TreeImage::Display;
            // The key is kept, so a later rebuild for "Rename" can find this node again.
            s.TreeSelKey = selected->Key;
            selected->Image = TreeImage::Display;
            selected->ExpandedImage = TreeImage::Display;
            // The map-name list's keys are running numbers, not ids.
            if (!ScoresByMapsChecked(context))
                SelectionFromNode(context, selected);
        }
    }
    SyncMarkedMapIDs(context);
    DisplayData(context, true, true);
    if (context.Hooks.MnControl)
        context.Hooks.MnControl(context);
    if (context.Hooks.DisableEnableForm)
        context.Hooks.DisableEnableForm(context, true);
}

bool TreeView1_BeforeLabelEdit(const ViewContext& context)
{
    const TreeNode* selected = SelectedNode(context);
    return selected != nullptr && !IsRootKey(selected->Key) && !ScoresByMapsChecked(context);
}

void TreeView1_AfterLabelEdit(ViewContext& context, const std::string& newText)
{
    const TreeNode* selected = SelectedNode(context);
    // An empty text is ignored without rebuilding, so the widget keeps whatever it shows.
    if (selected == nullptr || IsRootKey(selected->Key) || ScoresByMapsChecked(context) || newText.empty())
        return;
    const Id id = IdOfKey(selected->Key);
    // Any key that is not a game key is renamed as a map.
    const store::dao::Status renamed = IsGameKey(selected->Key) ? store::RenameGame(context.Collection, id, newText)
                                                                : store::RenameMap(context.Collection, id, newText);
    if (!renamed)
        context.Ui.Message(renamed.error().Description);
    else
        context.Collection.DataBaseChanged = true;
    // Either way the tree shows the stored name.
    UpdateTreeView(context, "Rename");
}

void TreeView1_KeyDown(ViewContext& context, int keyCode)
{
    if (keyCode != KeyDelete && keyCode != KeyBack)
        return;
    const TreeNode* selected = SelectedNode(context);
    if (selected == nullptr || IsRootKey(selected->Key) || ScoresByMapsChecked(context))
        return;
    store::Collection& c = context.Collection;
    const Id id = IdOfKey(selected->Key);
    const bool game = IsGameKey(selected->Key);
    const std::string question = game ? store::DeleteGameQuestion(c, id) : store::DeleteMapQuestion(c, id);
    // The default answer is No, so only an explicit Yes deletes.
    if (context.Ui.Ask(question, shared::QuestionButtons::YesNo, shared::Answer::No) != shared::Answer::Yes)
        return;
    const store::dao::Status deleted = game ? store::DeleteGame(c, id) : store::DeleteMap(c, id);
    if (!deleted) {
        context.Ui.Message(deleted.error().Description);
        return;
    }
    c.DataBaseChanged = true;
    // Pending events are processed before the tree is rebuilt from the changed collection.
    context.Ui.ProcessEvents();
    UpdateTreeView(context, "Delete");
    if (context.Hooks.MnControl)
        context.Hooks.MnControl(context);
}

bool CanDragNode(const ViewContext& context, int node)
{
    const TreeModel& tree = context.Controls.TreeView1;
    if (node < 0 || node >= static_cast<int>(tree.Nodes.size()))
        return false;
    const std::string& key = tree.Nodes[static_cast<std::size_t>(node)].Key;
    // Only map keys pass; the root and games cannot be dragged.
    return !IsGameKey(key) && !IsRootKey(key);
}

void TreeView1_DragDrop(ViewContext& context, int dragNode, int dropNode)
{
    TreeModel& tree = Tree(context);
    const int count = static_cast<int>(tree.Nodes.size());
    if (dragNode < 0 || dragNode >= count || dropNode < 0 || dropNode >= count || dragNode == dropNode)
        return;
    if (!CanDragNode(context, dragNode))
        return;
    const TreeNode& target = tree.Nodes[static_cast<std::size_t>(dropNode)];
    // The map-name list of "Scores by Maps" holds no games: every drop there is refused.
    if (!IsGameKey(target.Key)) {
        context.Ui.Message(std::string(DropOnlyIntoFoldersMessage));
        return;
    }
    if (context.Ui.Ask(std::string(MoveMapQuestion), shared::QuestionButtons::OkCancel, shared::Answer::Ok) !=
        shared::Answer::Ok)
        return;
    const Id gameId = IdOfKey(target.Key);
    const Id mapId = IdOfKey(tree.Nodes[static_cast<std::size_t>(dragNode)].Key);
    store::Collection& c = context.Collection;
    const Index m = LastIndexOf(c.MapIDs, c.MapCount, mapId);
    // A map not found in memory, or dropped on the game it already belongs to, changes nothing and
    // asks no more.
    if (m < 0 || c.MapGameIDs[At(m)] == gameId)
        return;
    if (const store::dao::Status moved = store::MoveMapToGame(c, mapId, gameId); !moved) {
        context.Ui.Message(moved.error().Description);
        return;
    }
    c.DataBaseChanged = true;
    UpdateTreeView(context, "Normal");
}

bool TreePopUpItemsEnabled(const ViewContext& context)
{
    // The map-name list of "Scores by Maps" holds neither games nor maps.
    const TreeNode* selected = SelectedNode(context);
    // Any key containing "AG" counts as the root and disables the items.
    return selected != nullptr && selected->Key.find(RootKey) == std::string::npos && !ScoresByMapsChecked(context);
}

bool SortGamesAlphaEnabled(const ViewContext& context) { return !ScoresByMapsChecked(context); }

void mnTreeViewPopUp_Click(ViewContext& context, int index)
{
    if (index == 0) {
        // "Delete" goes through the same path as the Delete key, including its question.
        TreeView1_KeyDown(context, KeyDelete);
        return;
    }
    if (index != 2 || ScoresByMapsChecked(context))
        return;
    const TreeNode* selected = SelectedNode(context);
    if (selected == nullptr || !(IsGameKey(selected->Key) || IsMapKey(selected->Key)))
        return;
    const std::string key = selected->Key;
    std::optional<std::string> answer;
    // Without an InputBox hook, an empty answer is passed on, and AssignGameToPatch decides what
    // that means.
    if (context.Hooks.InputBox)
        answer = context.Hooks.InputBox(context, store::AssignPatchPrompt);
    const store::dao::Result<bool> assigned =
        store::AssignGameToPatch(context.Collection, key, answer ? *answer : std::string());
    if (!assigned) {
        context.Ui.Message(assigned.error().Description);
        return;
    }
    // The patch chooser is refreshed only when the assignment reports that something changed.
    if (*assigned)
        UpdateChoosePatch(context);
}

void mnSortGamesAlpha_Click(ViewContext& context)
{
    if (!SortGamesAlphaEnabled(context))
        return;
    bool& alpha = context.Collection.KVOptions.GameOrderAlpha;
    // The option is flipped before the rebuild because BuildTreeNodes sorts by it.
    alpha = !alpha;
    context.Display.Menus.mnSortGamesAlpha = alpha;
    UpdateTreeView(context, "Normal");
}

void mnTreeView_Click(ViewContext& context)
{
    shared::SelectionState& s = context.Selection;
    // The new mode decides which branch runs: the tree is rebuilt, or the choosers take its place.
    s.TreeMode = !s.TreeMode;
    if (s.TreeMode) {
        UpdateTreeView(context, "Normal");
    } else {
        // The choosers fill in place of the tree, and their cascade recalculates.
        context.Display.Menus.ChooseDateVisible = true;
        context.Display.Menus.ChooseMapVisible = true;
        UpdateChooseDate(context);
    }
    // The form is resized after either switch so the layout fits the control now shown.
    if (context.Hooks.FormResize)
        context.Hooks.FormResize(context);
}

} // namespace views
