#include "stats/Recalculation.h"

#include "store/MapNameList.h"

#include "shared/Text.h"
#include "stats/BuiltInCategories.h"
#include "stats/MapReplay.h"

#include <algorithm>

namespace stats {

namespace {

bool PassesPatchFilter(const CalculationContext& context, Index mapIndex)
{
    const std::string& patch = context.Selection.SelectedPatch;
    return patch == shared::AllPatches || patch == context.Collection.MapPatchNames[static_cast<std::size_t>(mapIndex)];
}

void ReplayMap(CalculationContext& context, Index mapIndex)
{
    const store::FragRange& range = context.Collection.MapFragRange[static_cast<std::size_t>(mapIndex)];
    AddMapToFragDisplay(context, range.First, range.Last, mapIndex);
}

bool IsLoadedMap(const CalculationContext& context, Index mapIndex)
{
    return mapIndex >= 0 && mapIndex < context.Collection.MapCount;
}

} // namespace

void PrepareArraysForCalculation(CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    StatisticsResults& results = context.Results;
    results.PlayerCount = std::max<Index>(collection.PlayerCount, 0);
    results.ClanCount = std::max<Index>(collection.ClanCount, 0);
    const Index rowTop = results.RowTop();
    const Index rows = rowTop + 1;

    results.PlayerVsPlayer.Reset(rowTop);
    // Never narrower than the built-in categories, so the replay's fixed columns always exist.
    const Index lastTypeId = std::max<Index>(collection.LastTypeOfScoreID, shared::TypeOfScoreId::BuiltInCount);
    results.FragTot.Reset(rowTop, lastTypeId + results.ClanCount + 5);
    results.WeaponStats.Reset(rowTop, std::max<Index>(collection.WeaponCount, 0));
    results.RelFrags.assign(static_cast<std::size_t>(rows), 0.0f);
    results.PlayerActive.assign(static_cast<std::size_t>(rows), 0);
    results.ActiveRows.clear();
    results.Map.Reset(rowTop, results.PlayerCount + 5);
    results.ClanMatches.assign(static_cast<std::size_t>(std::max<Index>(collection.MapCount, 0) + 4), ClanMatchRow{});
    results.ClanMatchCount = 0;

    results.TeamScoreCategoryID = 0;
    const Index lastType =
        std::min<Index>(collection.LastTypeOfScoreID, static_cast<Index>(collection.TypeOfScoreNames.size()) - 1);
    for (Index k = 1; k <= lastType; ++k)
        if (collection.TypeOfScoreNames[static_cast<std::size_t>(k)] == "TeamScore")
            results.TeamScoreCategoryID = static_cast<Id>(k);
    results.PlayerIdsByName.clear();
    results.PlayerIdsByNameBuilt = false;
}

bool CalculateAllFrags(CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    if (collection.PlayerCount == 0)
        return false;
    shared::UserInterface& ui = context.Ui;
    ui.StatusText("Calculating ...");
    long long progressMax = 0;
    if (collection.FragListCount > 0)
        progressMax = collection.MapCount + 1;
    ui.Progress(0, progressMax);
    bool aborted = false;
    for (Index i = 0; i < collection.MapCount; ++i) {
        if (!PassesPatchFilter(context, i))
            continue;
        ReplayMap(context, i);
        if (progressMax > i)
            ui.Progress(i, progressMax);
        ui.ProcessEvents();
        if (ui.AbortRequested()) {
            aborted = true;
            break;
        }
    }
    ui.Progress(0, 0);
    ui.StatusText("Ready");
    return aborted;
}

bool CalculateOneGame(CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    if (collection.PlayerCount == 0)
        return false;
    shared::UserInterface& ui = context.Ui;
    ui.StatusText("Calculating ...");
    const long long progressMax = collection.MapCount > 0 ? collection.MapCount : 0;
    ui.Progress(0, progressMax);
    ui.ProcessEvents();
    bool aborted = false;
    for (Index i = 0; i < collection.MapCount; ++i) {
        if (collection.MapGameIDs[static_cast<std::size_t>(i)] == context.Selection.SelectedGameID) {
            if (PassesPatchFilter(context, i))
                ReplayMap(context, i);
            ui.ProcessEvents();
            if (ui.AbortRequested()) {
                aborted = true;
                break;
            }
        }
        ui.Progress(i, progressMax);
    }
    ui.Progress(0, 0);
    return aborted;
}

bool CalculateOneMap(CalculationContext& context)
{
    if (context.Collection.PlayerCount == 0)
        return false;
    if (IsLoadedMap(context, context.Selection.SelectedMapIndex))
        ReplayMap(context, context.Selection.SelectedMapIndex);
    return false;
}

std::string MapNameOfEntry(std::string_view entry)
{
    const std::size_t bracket = entry.rfind('['); // the count's bracket: a name may hold "[" itself
    if (bracket == std::string_view::npos || bracket < 1)
        return {};
    return std::string(entry.substr(0, bracket - 1));
}

bool CalculateDatabyMap(CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    if (collection.MapCount < 1)
        return false;
    const shared::SelectionState& selection = context.Selection;
    const std::string& chosen =
        selection.TreeMode || selection.SelectionMode == shared::DataSelectionMode::MapStatistics
            ? selection.MapNameForMapMode
            : selection.ChooseMapForMapText;
    if (MapNameOfEntry(chosen).empty())
        return false;
    // The same list the tree and the chooser show, found by the same rule.
    const std::vector<store::MapNameEntry> list = store::DistinctMapNames(collection, selection.SelectedPatch);
    const store::MapNameEntry* entry = store::FindMapNameEntry(list, chosen);
    if (entry == nullptr)
        return false;
    for (Index i : entry->Maps)
        ReplayMap(context, i);
    return false;
}

namespace {

bool ReplayMarkedMaps(CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    // Copied: the walk moves SelectedMapID, which the caller may have tied to the list.
    const std::vector<Id> marked = context.Selection.MarkedMapIDs;
    for (Id mapId : marked) {
        context.Selection.SelectedMapID = mapId;
        const Index mapIndex = store::FindMapIndex(collection, mapId);
        if (IsLoadedMap(context, mapIndex))
            ReplayMap(context, mapIndex);
    }
    context.Selection.SelectedMapID = -1;
    return false;
}

bool ReplayLastXMaps(CalculationContext& context)
{
    const Index mapCount = context.Collection.MapCount;
    const Index x = context.Selection.LastXMaps;
    Index start = x > mapCount ? 0 : mapCount - x;
    for (Index i = std::max<Index>(start, 0); i < mapCount; ++i)
        ReplayMap(context, i);
    return false;
}

// What a stored row counts toward the x of Last x Kills: a kill or a suicide its Score (1, -1), a
// scored event its points. The armour and health picked up count nothing, nor do the game's own
// events (connects, leaves, team changes and team scores, whose Score is a team code or a team's
// points, not a frag of the player).
std::int64_t CountedTowardLastX(const store::Collection& collection, const shared::FragRecord& row)
{
    if (row.Art == shared::FragKind::Kill || row.Art == shared::FragKind::Suicide)
        return row.Score;
    if (shared::FragKind::IsScoreEvent(row.Art) && !IsPickupRow(collection, row))
        return row.Score;
    return 0;
}

bool ReplayLastXKills(CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    const std::vector<shared::FragRecord>& frags = collection.FragList;
    const Index count = collection.FragListCount;
    const Index x = context.Selection.LastXKills;
    // The entry at FragListCount is the free slot after the newest frag while nothing was stored
    // since the load, the newest frag itself after that; either way it is the last one looked at.
    const Index last = std::min<Index>(count, static_cast<Index>(frags.size()) - 1);
    if (last < 0)
        return false;
    // Back from the newest entry until the counted rows make x: the range begins at the row that
    // completes x, never at a row that counts nothing (the connects that open a map, a pickup).
    Index first = 0;
    if (count >= x) {
        std::int64_t sum = 0;
        Index i = last + 1;
        while (sum < x && i > 0) {
            --i;
            sum += CountedTowardLastX(collection, frags[static_cast<std::size_t>(i)]);
        }
        first = std::min(i, last);
    }
    // Empty entries before the first frag (the zero entry before maps stored since the load) hold
    // nothing to replay.
    while (first < last && frags[static_cast<std::size_t>(first)] == shared::FragRecord{})
        ++first;

    // The range is replayed map by map, each part begun and closed as a map is: a map's clock
    // starts again at 0, so a stint can only be measured against the rows of its own map, and the
    // maps played and relative frags count each map of the range. No part loads its map's teams,
    // so a range within one map gives what it gave as one replay. An entry of no map (the zero
    // entry before maps stored since the load, the frags of a map deleted since) has -1.
    std::vector<Index> mapOf(static_cast<std::size_t>(last - first + 1), -1);
    const Index maps = std::min<Index>(collection.MapCount, static_cast<Index>(collection.MapFragRange.size()));
    for (Index m = 0; m < maps; ++m) {
        const store::FragRange& range = collection.MapFragRange[static_cast<std::size_t>(m)];
        for (Index f = std::max(range.First, first); f <= std::min(range.Last, last); ++f)
            mapOf[static_cast<std::size_t>(f - first)] = m;
    }
    Index partStart = first;
    Index partMap = mapOf[0];
    for (Index f = first + 1; f <= last; ++f) {
        const Index map = mapOf[static_cast<std::size_t>(f - first)];
        if (map == partMap)
            continue;
        // Entries of no map that hold nothing (the free slot, the zero entry before new maps)
        // stay with the part before them.
        if (map == -1 && frags[static_cast<std::size_t>(f)] == shared::FragRecord{})
            continue;
        AddPartOfMapToFragDisplay(context, partStart, f - 1, partMap);
        partStart = f;
        partMap = map;
    }
    AddPartOfMapToFragDisplay(context, partStart, last, partMap);
    return false;
}

} // namespace

bool ReplaySelection(CalculationContext& context)
{
    const shared::SelectionState& selection = context.Selection;
    switch (selection.SelectionMode) {
    case shared::DataSelectionMode::TreeOrChoosers:
        if (selection.TreeCtrlSelect)
            return ReplayMarkedMaps(context);
        if (selection.SelectedMapID != -1)
            return CalculateOneMap(context);
        if (selection.SelectedGameID != -1)
            return CalculateOneGame(context);
        return CalculateAllFrags(context);
    case shared::DataSelectionMode::ScoresByMaps: return CalculateDatabyMap(context);
    case shared::DataSelectionMode::LastXMaps: return ReplayLastXMaps(context);
    case shared::DataSelectionMode::LastXKills: return ReplayLastXKills(context);
    case shared::DataSelectionMode::MapStatistics:
        return context.Hooks.CalculateAllMapStats ? context.Hooks.CalculateAllMapStats(context) : false;
    }
    return false;
}

} // namespace stats
