/*
 * Settles which rows and category columns the table views list and which weapons have data.
 * ListRows, behind both FindPlayersToDisplay overloads, filters rows into DisplayList, sorts them
 * by SortByTypeOfScore and may cut them to the top-rows limit. DataPresentInTypeOfScore rebuilds
 * TypeHasData and DisplayColumns; CheckSortCrit runs it and then picks SortByTypeOfScore, which
 * ListRows reads, and moves that category to column position 1. Position 0 of DisplayColumns and
 * of ShownWeapons is never written here.
 */
#include "views/RowsAndColumns.h"

#include "shared/Sort.h"
#include "views/IndexedAccess.h"

#include <algorithm>

namespace views {

namespace TypeId = shared::TypeOfScoreId;

namespace {

// Grows v so index top is valid, e.g. size 3 and top 5 give size 6; it never shrinks and ignores a
// negative top.
template <typename T>
void GrowTo(std::vector<T>& v, Index top)
{
    if (top >= 0 && static_cast<Index>(v.size()) <= top)
        v.resize(static_cast<std::size_t>(top) + 1);
}

// Appends typeId at position DisplayColumnCount, growing the vector first when needed.
void ListColumn(DisplayState& display, Id typeId)
{
    GrowTo(display.DisplayColumns, display.DisplayColumnCount);
    display.DisplayColumns[static_cast<std::size_t>(display.DisplayColumnCount)] = typeId;
    ++display.DisplayColumnCount;
}

// Marks typeId as having data, growing TypeHasData to hold it.
void SetHasData(store::TypeOfScoreTable& table, Id typeId)
{
    GrowTo(table.TypeHasData, typeId);
    table.TypeHasData[static_cast<std::size_t>(typeId)] = true;
}

// The body of both FindPlayersToDisplay: candidates, when given, are the only rows that can hold
// anything (ascending); every other row is passed over unread.
void ListRows(ViewContext& context, std::span<const Index> candidates, bool onlyCandidates)
{
    store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    const stats::FragTotTable& fragTot = context.Results.FragTot;
    display.DisplayCount = 0;
    if (collection.PlayerCount < 1)
        return;

    // Rows first to last are considered, both ends included.
    Index first = 0;
    Index last = collection.PlayerCount;
    // With clans as players, clan c takes row PlayerCount + c, e.g. with 10 players clan 2 is row
    // 12, and only those rows are considered.
    if (context.Selection.ClansAsPlayers) {
        const Index top = collection.PlayerCount + collection.ClanCount;
        GrowTo(collection.PlayerVisibleFlags, top);
        GrowTo(collection.PlayerNames, top);
        for (Index c = 1; c <= collection.ClanCount; ++c) {
            const auto row = static_cast<std::size_t>(collection.PlayerCount + c);
            collection.PlayerVisibleFlags[row] = true;
            collection.PlayerNames[row] = ValueAt(collection.ClanNames, c).Name;
        }
        first = collection.PlayerCount + 1;
        last = top;
    }

    // Only the categories that carry a limit cost anything per row.
    struct Limit
    {
        Id typeId;
        std::int32_t min;
        std::int32_t max;
    };
    // Only categories with a nonzero min or max go into limits; a bound of 0 means no bound on
    // that side.
    std::vector<Limit> limits;
    for (Id a = 1; a <= collection.LastTypeOfScoreID; ++a) {
        const std::int32_t min = ValueAt(collection.TypeDispMin, a);
        const std::int32_t max = ValueAt(collection.TypeDispMax, a);
        if (min != 0 || max != 0)
            limits.push_back({a, min, max});
    }
    const std::int32_t fragLimit = collection.KVOptions.PlayerFragLimit;
    const Id totalId = collection.TotalTypeID;

    // DisplayList gets at least one entry per row of the range, so the writes in consider stay in
    // bounds.
    GrowTo(display.DisplayList, last - first + 1);
    const auto consider = [&](Index i) {
        if (!At(collection.PlayerVisibleFlags, i))
            return;
        // A row with no Total, Kill, Deaths or Suicide value is dropped even if other categories
        // hold values.
        if (fragTot.Get(i, totalId) == 0 && fragTot.Get(i, TypeId::Kill) == 0 && fragTot.Get(i, TypeId::Deaths) == 0 &&
            fragTot.Get(i, TypeId::Suicide) == 0)
            return;
        // The frag limit counts only from 1 up, e.g. limit 5 drops a row with 4 frags.
        if (fragLimit >= 1 && fragTot.Get(i, TypeId::Frags) < static_cast<float>(fragLimit))
            return;
        bool passes = true;
        for (const Limit& limit : limits) {
            const float v = fragTot.Get(i, limit.typeId);
            // E.g. with min 10 and max 0, a value of 9 fails and any value from 10 up passes.
            if ((limit.min != 0 && v < static_cast<float>(limit.min)) ||
                (limit.max != 0 && v > static_cast<float>(limit.max))) {
                passes = false;
                break;
            }
        }
        if (!passes)
            return;
        display.DisplayList[static_cast<std::size_t>(display.DisplayCount)] = i;
        ++display.DisplayCount;
    };
    // Candidates outside first to last are skipped, so with clans as players any player rows among
    // them are ignored.
    if (onlyCandidates) {
        for (Index i : candidates)
            if (i >= first && i <= last)
                consider(i);
    } else {
        for (Index i = first; i <= last; ++i)
            consider(i);
    }

    const Index n = display.DisplayCount;
    const Id sortBy = collection.SortByTypeOfScore;
    // Each entry pairs a row's sort value with the row it carries, which is read back after
    // sorting.
    shared::SortTable table(static_cast<std::size_t>(n) + 1);
    for (Index k = 0; k < n; ++k) {
        const Index row = display.DisplayList[static_cast<std::size_t>(k)];
        table[static_cast<std::size_t>(k)] = {static_cast<double>(fragTot.Get(row, sortBy)), row};
    }
    if (n > 0)
        shared::vbQuickSort(table, 0, n - 1);
    for (Index k = 0; k < n; ++k) {
        // With SortAscending set the sorted table is read from its end, reversing vbQuickSort's
        // order; e.g. with 3 rows k = 0 takes entry 2.
        const Index from = display.SortAscending ? n - 1 - k : k;
        display.DisplayList[static_cast<std::size_t>(k)] = table[static_cast<std::size_t>(from)].carried;
    }

    // Cut only when OnlyTopXPlayer is 1 and more rows passed than TopXPlayer; a negative
    // TopXPlayer lists no row, and the rows past the cut stay in DisplayList beyond DisplayCount.
    if (collection.KVOptions.OnlyTopXPlayer == 1 && display.DisplayCount > collection.KVOptions.TopXPlayer)
        display.DisplayCount = std::max<Index>(collection.KVOptions.TopXPlayer, 0);
}

} // namespace

void FindPlayersToDisplay(ViewContext& context) { ListRows(context, {}, false); }

void FindPlayersToDisplay(ViewContext& context, std::span<const Index> candidateRows)
{
    ListRows(context, candidateRows, true);
}

void DataPresentInTypeOfScore(ViewContext& context)
{
    store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    const stats::FragTotTable& fragTot = context.Results.FragTot;
    // Count 1 leaves position 0 unused; the early return with no categories leaves TypeHasData and
    // DisplayColumns as they were.
    display.DisplayColumnCount = 1;
    const Id lastId = collection.LastTypeOfScoreID;
    if (lastId <= 0)
        return;
    GrowTo(collection.TypeHasData, lastId);
    // Flags 1 to lastId are cleared first so only the categories set below end up with data; entry
    // 0 is kept.
    std::fill(collection.TypeHasData.begin() + 1, collection.TypeHasData.begin() + lastId + 1, false);
    GrowTo(display.DisplayColumns, lastId + 1);

    const bool mapStatistics = context.Selection.CurrentView == shared::TableView::MapStatistics;
    // hasData scans every player and clan row, 1 to PlayerCount + ClanCount, whether or not clans
    // are listed, and counts a nonzero value only on a visible row.
    const Index rowTop = collection.PlayerCount + collection.ClanCount;
    const auto hasData = [&](Id t) {
        for (Index k = 1; k <= rowTop; ++k)
            if (fragTot.Get(k, t) != 0 && At(collection.PlayerVisibleFlags, k))
                return true;
        return false;
    };

    // Positions 1 to lastId of TypeOrder give the display order; an id outside 1 to lastId is
    // skipped, and a category reached at two positions is listed twice.
    for (Index p = 1; p <= lastId; ++p) {
        const Id t = ValueAt(collection.TypeOrder, p);
        if (t < 1 || t > lastId)
            continue;
        const bool shown = At(collection.TypeDisplay, t);
        // Maps Played and Skill are flagged and listed by whether they are shown, without scanning
        // rows; other categories are flagged when a visible row has data and listed only when also
        // shown.
        if (t == TypeId::MapsPlayed) {
            if (shown && context.Selection.SelectedMapID < 1) {
                ListColumn(display, t);
                SetHasData(collection, t);
            }
        } else if (t == TypeId::Skill) {
            if (!mapStatistics && shown) {
                SetHasData(collection, t);
                ListColumn(display, t);
            }
        } else {
            if (t == TypeId::RelFrags && mapStatistics)
                continue;
            if (hasData(t)) {
                SetHasData(collection, t);
                if (shown)
                    ListColumn(display, t);
            }
        }
    }
    // Skill gets data whenever Frags has it, also in Map Statistics where its column is not
    // listed.
    if (At(collection.TypeHasData, TypeId::Frags))
        SetHasData(collection, TypeId::Skill);
}

void CheckSortCrit(ViewContext& context)
{
    store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    if (collection.LastTypeOfScoreID <= 0)
        return;
    DataPresentInTypeOfScore(context);
    // With no sort category yet, Kill is asked for.
    if (collection.SortTypeID == 0)
        collection.SortTypeID = TypeId::Kill;
    // All menu checks are cleared; only the MnSortByItem entry at the chosen id - 1 is checked
    // again below, and mnPopUpSortBy stays all false here.
    std::fill(display.MnSortByItem.begin(), display.MnSortByItem.end(), false);
    std::fill(display.mnPopUpSortBy.begin(), display.mnPopUpSortBy.end(), false);

    const Id asked = collection.SortTypeID;
    if (At(collection.TypeHasData, asked)) {
        collection.SortByTypeOfScore = asked;
        auto& columns = display.DisplayColumns;
        Index at = -1;
        for (Index q = 1; q < display.DisplayColumnCount; ++q)
            if (columns[static_cast<std::size_t>(q)] == asked) {
                at = q;
                break;
            }
        if (at < 0) {
            // Not shown: it goes in front and every listed column stays.
            GrowTo(columns, display.DisplayColumnCount);
            at = display.DisplayColumnCount;
            ++display.DisplayColumnCount;
        }
        // Positions 1 to at - 1 move one place right, e.g. columns [_, 4, 7, 9] with the asked 9
        // at 3 become [_, 9, 4, 7]; when it was not listed, at is the new last position and every
        // column moves.
        for (Index q = at; q > 1; --q)
            columns[static_cast<std::size_t>(q)] = columns[static_cast<std::size_t>(q - 1)];
        columns[1] = asked;
    } else {
        // Without data in the asked category the first listed column sorts, or 0 when none is
        // listed; SortTypeID keeps the asked id.
        collection.SortByTypeOfScore = display.DisplayColumnCount > 1 ? display.DisplayColumns[1] : 0;
    }

    const Id sortBy = collection.SortByTypeOfScore;
    if (sortBy > 0 && sortBy - 1 < static_cast<Id>(display.MnSortByItem.size()))
        display.MnSortByItem[static_cast<std::size_t>(sortBy - 1)] = true;
}

void FindWeaponsToDisplay(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    const stats::WeaponStatsTable& weaponStats = context.Results.WeaponStats;
    // Sized WeaponCount + 2 and zeroed; weapons are written from index 1 up, so index 0 stays 0.
    display.ShownWeapons.assign(static_cast<std::size_t>(std::max<Index>(collection.WeaponCount, 0) + 2), 0);
    display.ShownWeaponCount = 0;
    if (collection.PlayerCount < 1)
        return;
    // A weapon is added once, at the first player with any kill, death or suicide with it; the
    // break ends the player scan, and clan rows are not read.
    for (Index w = 1; w <= collection.WeaponCount; ++w) {
        for (Index p = 1; p <= collection.PlayerCount; ++p) {
            if (weaponStats.Get(p, w, stats::WeaponStatKind::Kills) != 0 ||
                weaponStats.Get(p, w, stats::WeaponStatKind::Deaths) != 0 ||
                weaponStats.Get(p, w, stats::WeaponStatKind::Suicides) != 0) {
                ++display.ShownWeaponCount;
                display.ShownWeapons[static_cast<std::size_t>(display.ShownWeaponCount)] = static_cast<Id>(w);
                break;
            }
        }
    }
}

} // namespace views
