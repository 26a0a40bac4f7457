#pragma once
// A small collection with stored maps and frags, replayed by the real recalculation: for the
// tests of the tables built on top of a replay (formulas, group sums, high scores, debriefs).

#include "support/RecordingUserInterface.h"

#include "shared/SelectionState.h"
#include "shared/Types.h"
#include "stats/BuiltInCategories.h"
#include "stats/CalculationContext.h"
#include "stats/DerivedColumns.h"
#include "stats/Formulars.h"
#include "stats/Recalculation.h"
#include "stats/SinglePlayer.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <string>
#include <vector>

namespace statstest {

struct StoredMap
{
    std::string name;
    std::vector<shared::FragRecord> frags;
    std::string team1 = "None";
    std::string team2 = "None";
};

// The frag lines of a stored map. StatsFixture.h has helpers of the same names whose parameters
// come in another order; one test program holds both, so these keep a namespace of their own
// (under one name and signature the linker would keep either body for both).
namespace replay {

inline shared::FragRecord Kill(std::int32_t killer, std::int32_t target, std::int32_t weapon, std::int32_t time)
{
    return {killer, target, shared::FragKind::Kill, weapon, 1, time};
}
inline shared::FragRecord Suicide(std::int32_t player, std::int32_t weapon, std::int32_t time)
{
    return {player, 0, shared::FragKind::Suicide, weapon, -1, time};
}
inline shared::FragRecord Event(std::int32_t code, std::int32_t time) { return {0, 0, code, 0, 0, time}; }

} // namespace replay

class ReplayFixture
{
public:
    store::Collection collection;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    testsupport::RecordingUserInterface ui;

    ReplayFixture(const std::vector<std::string>& players, const std::vector<std::string>& weapons,
                  const std::vector<StoredMap>& maps)
    {
        store::Collection& c = collection;
        store::ReDimPlayerArray(c, static_cast<shared::Index>(players.size()), false);
        c.PlayerCount = static_cast<shared::Index>(players.size());
        for (std::size_t i = 0; i < players.size(); ++i) {
            c.PlayerNames[i + 1] = players[i];
            c.PlayerVisibleFlags[i + 1] = true;
        }
        c.WeaponCount = static_cast<shared::Index>(weapons.size());
        c.WeaponNames.assign(weapons.size() + 2, "");
        for (std::size_t i = 0; i < weapons.size(); ++i) {
            c.WeaponNames[i + 1] = weapons[i];
        }
        stats::InitData(c);
        for (shared::Id id = 1; id <= c.LastTypeOfScoreID; ++id) {
            c.TypeDisplay[static_cast<std::size_t>(id)] = true;
        }
        c.SortTypeID = c.SortByTypeOfScore = shared::TypeOfScoreId::Kill;
        c.FormularIDs.assign(store::FormularTop + 1, 0);
        c.FormularNames.assign(store::FormularTop + 1, "");
        c.FormularElements.assign(store::FormularElementTop + 1, {});

        store::ReDimMapArray(c, static_cast<shared::Index>(maps.size()), false);
        std::size_t frags = 0;
        for (const StoredMap& map : maps) {
            frags += map.frags.size();
        }
        store::ReDimFragListArray(c, static_cast<shared::Index>(frags), false);
        shared::Index next = 0;
        for (std::size_t m = 0; m < maps.size(); ++m) {
            c.MapNames[m] = maps[m].name;
            c.MapIDs[m] = static_cast<shared::Id>(m + 1);
            c.MapGameIDs[m] = 1;
            c.MapTeam1[m] = maps[m].team1;
            c.MapTeam2[m] = maps[m].team2;
            c.MapTeam3[m] = c.MapTeam4[m] = "None";
            c.MapFragRange[m] = {next, next + static_cast<shared::Index>(maps[m].frags.size()) - 1};
            for (const shared::FragRecord& frag : maps[m].frags) {
                c.FragList[static_cast<std::size_t>(next++)] = frag;
            }
        }
        c.MapCount = static_cast<shared::Index>(maps.size());
        c.FragListCount = next;
    }

    stats::CalculationContext Context()
    {
        stats::CalculationContext context{collection, selection, results, ui};
        context.Hooks.CalculateAllFormulars = [](stats::CalculationContext& ctx) {
            stats::CalculateAllFormulars(ctx.Collection, ctx.Results);
        };
        context.Hooks.AddMapToSinglePlayerMaps = stats::AddMapToSinglePlayerMaps;
        return context;
    }

    // A recalculation of the current selection as the display hub runs it, with the two
    // replays of the Single Player view.
    void Recalculate()
    {
        stats::CalculationContext context = Context();
        stats::PrepareArraysForCalculation(context);
        if (selection.CurrentView == shared::TableView::SinglePlayer) {
            stats::ReDimSinglePlayerData(collection, results);
            stats::ReplaySelection(context);
            selection.CurrentView = shared::TableView::Ranking;
            stats::PrepareArraysForCalculation(context);
            stats::ReplaySelection(context);
            stats::CalculateTotofFragDisplay(context);
            selection.CurrentView = shared::TableView::SinglePlayer;
        } else {
            stats::ReplaySelection(context);
        }
        stats::CalculateTotofFragDisplay(context);
    }
};

} // namespace statstest
