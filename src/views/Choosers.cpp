/*
 * Keeps the main window's choosers and the selection state in step. A fill routine rebuilds a
 * ListBoxModel, sets its ListIndex and then calls the matching click handler, which writes
 * SelectionState and asks DisplayData to recalculate. A fill of the game chooser therefore runs
 * through the map chooser into one recalculation. In tree mode the same choices go through
 * BuildTreeNodes or UpdateTreeView, and ShowMapNameList fills either the map-name chooser or the
 * tree's nodes. BindSelectionHooks installs three of these routines as display hooks, so the
 * display code calls back into them.
 */
#include "views/Choosers.h"

#include "shared/Text.h"
#include "views/DisplayHub.h"
#include "views/GamesTree.h"
#include "views/MapStatsView.h"

#include <algorithm>
#include <unordered_set>

namespace views {

namespace {

// Converts an index for vector subscripts. The callers check that it is not negative first.
std::size_t At(Index i) { return static_cast<std::size_t>(i); }

void Enable(ViewContext& context, bool enable)
{
    // A hook is called only when it is bound; an unbound hook makes these calls do nothing.
    if (context.Hooks.DisableEnableForm)
        context.Hooks.DisableEnableForm(context, enable);
}

void MnControl(ViewContext& context)
{
    if (context.Hooks.MnControl)
        context.Hooks.MnControl(context);
}

// The weapon of a chooser or list position: ShownWeapons(p), 0 for "All Weapons"; -1 outside.
Id WeaponAt(const DisplayState& display, Index position)
{
    // Position 0 is "All Weapons", and positions 1 to ShownWeaponCount read ShownWeapons, which
    // must also be long enough. For example, a count of 3 with a vector of size 4 gives valid
    // positions 0 to 3, and 4 gives -1, which the click handlers ignore.
    if (position < 0 || position > display.ShownWeaponCount ||
        position >= static_cast<Index>(display.ShownWeapons.size()))
        return -1;
    return position == 0 ? 0 : display.ShownWeapons[At(position)];
}

// "All Weapons", then the names of the weapons with data; the entry of the filtered weapon is
// selected, none when it has no entry.
void FillWeapons(ViewContext& context, ListBoxModel& list)
{
    const DisplayState& display = context.Display;
    const store::Collection& c = context.Collection;
    list.Clear();
    list.AddItem(std::string(AllWeaponsEntry), 0);
    // Entry p holds ShownWeapons[p], so a list position and a WeaponAt position agree. A weapon id
    // outside WeaponNames still gets an entry, with an empty name and its id as item data.
    for (Index p = 1; p <= display.ShownWeaponCount && p < static_cast<Index>(display.ShownWeapons.size()); ++p) {
        const Id weapon = display.ShownWeapons[At(p)];
        list.AddItem(weapon >= 0 && weapon < static_cast<Index>(c.WeaponNames.size()) ? c.WeaponNames[At(weapon)] : "",
                     weapon);
        if (weapon == context.Selection.WeaponFilter)
            list.ListIndex = p;
    }
    // A zero filter means all weapons. It selects entry 0, and because this runs after the loop it
    // overrides any match.
    if (context.Selection.WeaponFilter == 0)
        list.ListIndex = 0;
}

// The map chooser with every map, at "All Maps".
void FillAllMaps(ViewContext& context)
{
    const store::Collection& c = context.Collection;
    ListBoxModel& maps = context.Controls.ChooseMap;
    maps.Clear();
    // Item data -1 marks "All Maps". This fill lists every map and does not run ChooseMap_Click.
    maps.AddItem(std::string(AllMapsEntry), -1);
    for (Index m = 0; m < c.MapCount && m < static_cast<Index>(c.MapNames.size()); ++m)
        maps.AddItem(c.MapNames[At(m)], m);
    maps.ListIndex = 0;
}

} // namespace

bool ChooseDateShown(const ViewContext& context)
{
    // Both tests can be false, in chooser mode while the map-for-map chooser is shown.
    return !context.Selection.TreeMode && context.Display.Menus.ChooseDateVisible &&
           !context.Display.Menus.ChooseMapForMapVisible;
}

bool TreeShown(const ViewContext& context) { return context.Selection.TreeMode; }

void UpdateChooseDate(ViewContext& context)
{
    const store::Collection& c = context.Collection;
    if (ChooseDateShown(context)) {
        ListBoxModel& games = context.Controls.ChooseDate;
        games.Clear();
        games.AddItem(std::string(AllGamesEntry), -1);
        for (Index g = 0; g < c.GameCount && g < static_cast<Index>(c.GameIDs.size()); ++g)
            games.AddItem(c.GameNames[At(g)], c.GameIDs[At(g)]);
        games.ListIndex = 0;
        ChooseDate_Click(context);
        // Reset after the cascade has recalculated. ChooseMap_Click, with the game chooser at
        // entry 0, has already left -1 here.
        context.Selection.SelectedGameID = -1;
    } else if (TreeShown(context)) {
        UpdateTreeView(context, "Update");
    }
    // This runs in both modes. With no games or no maps, Delete, Save, Table and Rename are
    // switched off, and nothing here switches them on again.
    if (c.GameCount < 1 || c.MapCount < 1) {
        MenuState& m = context.Display.Menus;
        m.MnDelEnabled = false;
        m.MnSaveEnabled = false;
        m.MnTableEnabled = false;
        m.MnRenEnabled = false;
    }
}

void ChooseDate_Click(ViewContext& context)
{
    if (!ChooseDateShown(context))
        return;
    const ListBoxModel& games = context.Controls.ChooseDate;
    // Entry 0 ("All Games") and an index outside the list both give -1. Any other entry gives its
    // item data, the game id set by the fill.
    context.Selection.SelectedGameID =
        games.ListIndex <= 0 || games.ListIndex >= games.ListCount() ? -1 : games.ItemData[At(games.ListIndex)];
    UpdateChooseMap(context);
}

void UpdateChooseMap(ViewContext& context)
{
    const store::Collection& c = context.Collection;
    const Id game = context.Selection.SelectedGameID;
    ListBoxModel& maps = context.Controls.ChooseMap;
    maps.Clear();
    maps.AddItem(std::string(AllMapsEntry), -1);
    // With game -1 every map is listed. Item data is the map's position in the collection, not its
    // id, for example entries -1, 2 and 5 for a game whose maps sit at positions 2 and 5.
    for (Index m = 0; m < c.MapCount && m < static_cast<Index>(c.MapGameIDs.size()); ++m)
        if (game == -1 || c.MapGameIDs[At(m)] == game)
            maps.AddItem(c.MapNames[At(m)], m);
    maps.ListIndex = 0;
    ChooseMap_Click(context);
    // Set back to -1 after ChooseMap_Click has recalculated with "All Maps".
    context.Selection.SelectedMapID = -1;
}

void ChooseMap_Click(ViewContext& context)
{
    shared::SelectionState& s = context.Selection;
    const store::Collection& c = context.Collection;
    const ListBoxModel& games = context.Controls.ChooseDate;
    const ListBoxModel& maps = context.Controls.ChooseMap;
    const bool gameChosen = games.ListIndex >= 0 && games.ListIndex < games.ListCount();
    const bool mapChosen = maps.ListIndex >= 0 && maps.ListIndex < maps.ListCount();
    // Without a selected entry in both choosers, the selection falls back to all games and nothing
    // is recalculated.
    if (!gameChosen || !mapChosen) {
        s.SelectedMapID = -1;
        s.SelectedGameID = -1;
        s.SelectedMapIndex = -1;
        return;
    }
    // Entry 0 is "All Maps", and any other entry carries a collection position that is checked
    // against MapCount and MapIDs.
    const Index mapIndex = maps.ListIndex == 0 ? -1 : static_cast<Index>(maps.ItemData[At(maps.ListIndex)]);
    if (mapIndex >= 0 && mapIndex < c.MapCount && mapIndex < static_cast<Index>(c.MapIDs.size())) {
        s.SelectedMapIndex = mapIndex;
        s.SelectedMapID = c.MapIDs[At(mapIndex)];
        // A single map selection clears the game id, so the selection never carries both.
        s.SelectedGameID = -1;
    } else {
        // "All Maps", or an entry whose map has gone since the fill: the chosen game as a whole.
        s.SelectedMapID = -1;
        s.SelectedGameID = games.ListIndex == 0 ? -1 : games.ItemData[At(games.ListIndex)];
        s.SelectedMapIndex = -1;
    }
    // Every game or map choice drops the weapon filter before the recalculation.
    s.WeaponFilter = 0;
    DisplayData(context, true, true);
}

std::vector<std::string> DistinctPatchNames(const store::Collection& c)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> known;
    for (Index m = 0; m < c.MapCount && m < static_cast<Index>(c.MapPatchNames.size()); ++m) {
        const std::string& patch = c.MapPatchNames[At(m)];
        // The set holds case-folded names, and insert(...).second is true only the first time. So
        // "V1" and "v1" count once, under the spelling of the first map that has it, and empty
        // names are skipped.
        if (!patch.empty() && known.insert(shared::CaseFold(patch)).second)
            names.push_back(patch);
    }
    return names;
}

void UpdateChoosePatch(ViewContext& context)
{
    std::vector<std::string>& names = context.Controls.PatchNames;
    names = DistinctPatchNames(context.Collection);
    ListBoxModel& chooser = context.Controls.ChoosePatch;
    chooser.Clear();
    chooser.AddItem(std::string(shared::AllPatches));
    for (const std::string& name : names)
        chooser.AddItem(name);
    chooser.ListIndex = 0;
    ChoosePatch_Click(context);
}

void ChoosePatch_Click(ViewContext& context)
{
    const std::string chosen = context.Controls.ChoosePatch.Text();
    // Choosing the patch that is already selected, as a refill at "All Patches" does, returns
    // before anything is rebuilt.
    if (context.Controls.ChoosePatch.ListIndex < 0 || chosen == context.Selection.SelectedPatch)
        return;
    // The form stays disabled through the rebuild and the menu rules.
    Enable(context, false);
    context.Selection.SelectedPatch = chosen;
    if (context.Selection.SelectionMode == shared::DataSelectionMode::ScoresByMaps)
        UpDateChooseMapForMap(context);
    else
        UpdateTreeView(context, "ChoosePatch");
    MnControl(context);
    Enable(context, true);
}

void UpdateChooseWeapon(ViewContext& context)
{
    // Both lists share one fill, so WeaponAt reads the positions of either list the same way.
    ListBoxModel& list = context.Selection.TreeMode ? context.Controls.WeaponsList : context.Controls.ChooseWeapon;
    FillWeapons(context, list);
}

void ChooseWeapon_DropDown(ViewContext& context)
{
    ListBoxModel& chooser = context.Controls.ChooseWeapon;
    FillWeapons(context, chooser);
    // A negative index means the filtered weapon got no entry. Choosing entry 0 then runs the
    // click, which clears the filter and recalculates.
    if (chooser.ListIndex < 0) {
        chooser.ListIndex = 0;
        ChooseWeapon_Click(context);
    }
}

void ChooseWeapon_Click(ViewContext& context)
{
    const Id weapon = WeaponAt(context.Display, context.Controls.ChooseWeapon.ListIndex);
    // An invalid entry, or the weapon already filtered, does nothing, so a refill that reselects
    // the current filter does not recalculate.
    if (weapon < 0 || weapon == context.Selection.WeaponFilter)
        return;
    context.Selection.WeaponFilter = weapon;
    DisplayData(context, true, true);
    MnControl(context);
}

void WeaponsList_Click(ViewContext& context)
{
    const Id weapon = WeaponAt(context.Display, context.Controls.WeaponsList.ListIndex);
    if (weapon < 0 || weapon == context.Selection.WeaponFilter)
        return;
    // Unlike ChooseWeapon_Click, this disables the form around the recalculation and does not run
    // the menu rules.
    Enable(context, false);
    context.Selection.WeaponFilter = weapon;
    DisplayData(context, true, true);
    Enable(context, true);
}

void ShowMapNameList(ViewContext& context)
{
    const std::vector<store::MapNameEntry>& list = context.Display.MapNameList;
    if (!context.Selection.TreeMode) {
        ListBoxModel& chooser = context.Controls.ChooseMapForMap;
        std::vector<std::string> entries;
        for (const store::MapNameEntry& entry : list)
            entries.push_back(entry.EntryText());
        // The sort ignores case and is stable, so texts that fold alike keep their list order. The
        // tree below keeps plain list order.
        std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
            return shared::CaseFold(a) < shared::CaseFold(b);
        });
        chooser.Clear();
        for (std::string& entry : entries)
            chooser.AddItem(std::move(entry));
        // An empty list gives -1, and the recorded text is then whatever Text() gives for no
        // entry.
        chooser.ListIndex = chooser.ListCount() > 0 ? 0 : -1;
        context.Selection.ChooseMapForMapText = chooser.Text();
        // Map Statistics fills the list as the first step of its own calculation: a display asked
        // from here would run that calculation again, and so on without end.
        if (context.Selection.SelectionMode != shared::DataSelectionMode::MapStatistics)
            ChooseMapForMap_Click(context);
        return;
    }
    TreeModel& tree = context.Controls.TreeView1;
    tree.Nodes.clear();
    // There is one node per entry, with keys m1, m2, ... in list order, so a node's index equals
    // its entry's position.
    for (std::size_t k = 0; k < list.size(); ++k)
        tree.Nodes.push_back(
            TreeNode{"m" + std::to_string(k + 1), list[k].EntryText(), "", std::string(TreeImage::Normal), ""});
    // The name Scores by Maps counts is the one highlighted: the name last chosen when the list
    // holds it, else the first (a game's text, say, names no map).
    std::string& chosen = context.Selection.MapNameForMapMode;
    const store::MapNameEntry* entry = store::FindMapNameEntry(list, chosen);
    if (entry == nullptr && !list.empty())
        entry = &list.front();
    // The pointer difference is the entry's position in the list, and so the index of its node.
    tree.Selected = entry == nullptr ? -1 : static_cast<int>(entry - list.data());
    chosen = entry == nullptr ? std::string() : entry->EntryText();
    SyncMarkedMapIDs(context);
}

void ChooseMapForMap_Click(ViewContext& context)
{
    context.Selection.ChooseMapForMapText = context.Controls.ChooseMapForMap.Text();
    // The chosen text is recorded even when there are no players to recalculate for.
    if (context.Collection.PlayerCount == 0)
        return;
    context.Selection.WeaponFilter = 0;
    DisplayData(context, true, true);
}

void FillSelectionControls(ViewContext& context)
{
    MainControls& controls = context.Controls;
    shared::SelectionState& s = context.Selection;
    const store::Collection& c = context.Collection;
    context.Display.Menus.mnSortGamesAlpha = c.KVOptions.GameOrderAlpha;

    s.SelectedPatch = std::string(shared::AllPatches);
    controls.PatchNames.clear();
    controls.ChoosePatch.Clear();
    // The patch chooser's fill chooses "All Patches", which is chosen already: nothing is rebuilt.
    UpdateChoosePatch(context);

    s.TreeSelKey.clear();
    s.SelectedGameID = -1;
    s.SelectedMapID = -1;
    s.SelectedMapIndex = -1;
    s.WeaponFilter = 0;
    // The selection is all games, as the choosers show: the newest game of an import is left for
    // the tree's next build to choose.
    const bool newGame = s.NewGameImported;
    // The flag is cleared only for this build and then restored, so the next build still sees it.
    s.NewGameImported = false;
    BuildTreeNodes(context, "Update");
    s.NewGameImported = newGame;
    // The game chooser is filled directly rather than through UpdateChooseDate, so
    // ChooseDate_Click does not run and nothing is recalculated.
    controls.ChooseDate.Clear();
    controls.ChooseDate.AddItem(std::string(AllGamesEntry), -1);
    for (Index g = 0; g < c.GameCount && g < static_cast<Index>(c.GameIDs.size()); ++g)
        controls.ChooseDate.AddItem(c.GameNames[At(g)], c.GameIDs[At(g)]);
    controls.ChooseDate.ListIndex = 0;
    FillAllMaps(context);
}

void ChooseAllGames(ViewContext& context)
{
    BuildTreeNodes(context, "Normal");
    ListBoxModel& games = context.Controls.ChooseDate;
    // The game chooser is not refilled, and its click is not run; entry 0 is "All Games", or -1
    // when the chooser is empty.
    games.ListIndex = games.ListCount() > 0 ? 0 : -1;
    FillAllMaps(context);
    shared::SelectionState& s = context.Selection;
    s.SelectedGameID = -1;
    s.SelectedMapID = -1;
    s.SelectedMapIndex = -1;
}

store::EditSelection EditSelectionNow(const ViewContext& context)
{
    store::EditSelection e;
    e.SelectedGameID = context.Selection.SelectedGameID;
    e.SelectedMapID = context.Selection.SelectedMapID;
    if (!context.Selection.TreeMode) {
        const ListBoxModel& games = context.Controls.ChooseDate;
        e.GameChooserIndex = static_cast<int>(games.ListIndex);
        e.MapChooserIndex = static_cast<int>(context.Controls.ChooseMap.ListIndex);
        e.GameChooserText = games.Text();
        return e;
    }
    const TreeModel& tree = context.Controls.TreeView1;
    // With no valid selected node, only the game and map ids are set.
    if (tree.Selected < 0 || tree.Selected >= static_cast<int>(tree.Nodes.size()))
        return e;
    const TreeNode& node = tree.Nodes[static_cast<std::size_t>(tree.Selected)];
    if (IsGameKey(node.Key)) {
        // The chooser indexes are set to 1 rather than a real position, and the game is named by
        // text. For a map node that is the text of the node whose key equals its parent key, and
        // the last match wins if keys repeat.
        e.GameChooserIndex = 1;
        e.MapChooserIndex = 0;
        e.GameChooserText = node.Text;
    } else if (IsMapKey(node.Key) && !node.ParentKey.empty()) {
        e.GameChooserIndex = 1;
        e.MapChooserIndex = 1;
        for (const TreeNode& game : tree.Nodes)
            if (game.Key == node.ParentKey)
                e.GameChooserText = game.Text;
    } else {
        // The root, or any node that is neither a game nor a map with a parent, counts as all
        // games and all maps.
        e.GameChooserIndex = 0;
        e.MapChooserIndex = 0;
    }
    return e;
}

void AfterGameMapEdit(ViewContext& context, std::string_view mode)
{
    // Chooser mode goes through UpdateChooseDate, including its switch-off of menus for an empty
    // collection. Tree mode rebuilds with the edit's mode instead of "Update" and has no such
    // switch-off.
    if (ChooseDateShown(context))
        UpdateChooseDate(context);
    else if (TreeShown(context))
        UpdateTreeView(context, mode);
    MnControl(context);
}

std::string FirstPatchName(const MainControls& controls)
{
    return controls.PatchNames.empty() ? std::string() : controls.PatchNames.front();
}

void BindSelectionHooks(DisplayHooks& hooks)
{
    // The tree hook passes the mode straight to BuildTreeNodes.
    hooks.UpdateTreeView = [](ViewContext& context, const std::string& mode) { BuildTreeNodes(context, mode); };
    hooks.UpDateChooseMapForMap = &ShowMapNameList;
    hooks.UpdateChooseWeapon = &UpdateChooseWeapon;
}

} // namespace views
