#include "views/DatabaseInfo.h"

#include "stats/StatisticsResults.h"
#include "store/Collection.h"
#include "views/Choosers.h"
#include "views/DisplayHub.h"

#include <cmath>

namespace views {

DatabaseInfoCounts CountDatabaseInfo(const store::Collection& c, const stats::StatisticsResults& results)
{
    DatabaseInfoCounts counts;
    counts.Games = c.GameCount;
    counts.Maps = c.MapCount;
    for (shared::Index p = 1; p <= c.PlayerCount && p < static_cast<shared::Index>(c.PlayerNames.size()); ++p)
        if (!c.PlayerNames[static_cast<std::size_t>(p)].empty())
            ++counts.Players;
    double frags = 0;
    double ctf = 0;
    for (shared::Index p = 1; p <= c.PlayerCount; ++p) {
        frags += results.FragTot.Get(p, shared::TypeOfScoreId::Frags);
        ctf += results.FragTot.Get(p, shared::TypeOfScoreId::ModTotal);
    }
    counts.TotalFrags = std::llround(frags);
    counts.TotalCTF = std::llround(ctf);
    counts.TotalPoints = counts.TotalFrags + counts.TotalCTF;
    counts.DbEntries = c.FragListCount;
    return counts;
}

namespace {

// Puts a chooser on its first entry as a person would, its own handling running; false when it
// was there already (or is empty).
bool ToFirstEntry(ListBoxModel& list, ViewContext& context, void (*click)(ViewContext&))
{
    if (list.ListCount() == 0 || list.ListIndex == 0)
        return false;
    list.ListIndex = 0;
    click(context);
    return true;
}

} // namespace

DatabaseInfoCounts UpDateInfo(ViewContext& context)
{
    MainControls& controls = context.Controls;
    if (ChooseDateShown(context)) {
        ToFirstEntry(controls.ChooseWeapon, context, &ChooseWeapon_Click);
        ToFirstEntry(controls.ChooseDate, context, &ChooseDate_Click);
        ToFirstEntry(controls.ChooseMap, context, &ChooseMap_Click);
    } else if (TreeShown(context)) {
        // The root "All Games", without the handling of a click on it.
        if (!controls.TreeView1.Nodes.empty())
            controls.TreeView1.Selected = 0;
        ToFirstEntry(controls.WeaponsList, context, &WeaponsList_Click);
    }
    // Whatever the choosers or the tree held, the figures are those of every game, map and weapon.
    shared::SelectionState& s = context.Selection;
    s.SelectedGameID = -1;
    s.SelectedMapID = -1;
    s.SelectedMapIndex = -1;
    s.WeaponFilter = 0;
    s.TreeCtrlSelect = false;
    DisplayData(context, true, true);
    return CountDatabaseInfo(context.Collection, context.Results);
}

} // namespace views
