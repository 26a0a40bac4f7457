/*
 * Counts, orders and draws the map statistics table, and switches the map statistics selection
 * mode on and off. CalculateAllMapStats replays the maps of each distinct map name through the
 * statistics calculation. CalculateOneMapStats then adds the listed players' category sums into
 * that name's row, and CalculateTotOfMapStats orders the rows by player appearances, fills the
 * totals row and picks the non-empty columns that DisplayMapStats writes into the Players grid.
 * The menu click enters or leaves the mode through DisableMenuesForMapStats and
 * LeaveSelectionMode. The Ranking helpers mark the results stale whenever the mode or a weapon
 * filter shaped them.
 */
#include "views/MapStatsView.h"

#include "shared/Sort.h"
#include "shared/Text.h"
#include "stats/DerivedColumns.h"
#include "stats/MapReplay.h"
#include "stats/Recalculation.h"
#include "views/CellText.h"
#include "views/DisplayHub.h"
#include "views/IndexedAccess.h"
#include "views/RowsAndColumns.h"
#include "views/ViewDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace views {

namespace {

namespace TypeId = shared::TypeOfScoreId;

// The rows that took part in the replay, ascending: no other row holds anything.
std::vector<Index> ActiveRowsAscending(const stats::StatisticsResults& results)
{
    // The results' set is read only, so a copy is sorted.
    std::vector<Index> rows(results.ActiveRows.begin(), results.ActiveRows.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Refreshes the names of the selected patch. In chooser mode the chooser's text becomes the first
// entry, or empty when there are none, and the hook then sees the new list.
void UpDateChooseMapForMap(ViewContext& context)
{
    DisplayState& display = context.Display;
    display.MapNameList = store::DistinctMapNames(context.Collection, context.Selection.SelectedPatch);
    if (!context.Selection.TreeMode)
        context.Selection.ChooseMapForMapText =
            display.MapNameList.empty() ? std::string() : display.MapNameList.front().EntryText();
    if (context.Hooks.UpDateChooseMapForMap)
        context.Hooks.UpDateChooseMapForMap(context);
}

// Returns true only when the user aborted. With no players, the emptied table is kept and false is
// returned.
bool CalculateAllMapStats(ViewContext& context)
{
    store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    stats::StatisticsResults& results = context.Results;
    shared::UserInterface& ui = context.Ui;
    MapStatTable& table = display.MapStats;

    const Index lastType = std::max<Index>(collection.LastTypeOfScoreID, 0);
    // There is room for one row per map and one more for the totals. With MapCount 10, that is
    // rows 0 .. 11, because names never outnumber maps.
    table.Reset(std::max<Index>(collection.MapCount, 0) + 1, lastType + 3);
    if (collection.PlayerCount == 0)
        return false;

    ui.Progress(0, 0);
    ui.StatusText("Calculating ...");
    UpDateChooseMapForMap(context);
    // A copy: the window events that run between names may rebuild the list.
    const std::vector<store::MapNameEntry> entries = display.MapNameList;
    const auto entryCount = static_cast<Index>(entries.size());
    // Progress is shown only when there are frags, in entryCount + 1 steps.
    long long progressMax = 0;
    if (collection.FragListCount > 0) {
        progressMax = entryCount + 1;
        ui.Progress(0, progressMax);
    }

    // Column choice per name is not needed: a category without data adds 0 to the sums. It runs
    // once at the end for the last name, which is what the tables then hold.
    stats::CalculationContext calculation{collection, context.Selection, results, ui, {}};
    calculation.Hooks.CalculateAllFormulars = context.Hooks.CalculateAllFormulars;

    // The arrays are prepared once for all names; later names only clear what the previous one
    // wrote.
    stats::PrepareArraysForCalculation(calculation);
    // Each name starts from fresh tables, yet only the rows the previous name wrote are cleared:
    // the active ones and those any of its maps touched.
    std::vector<std::int32_t> touched;
    bool aborted = false;
    for (Index k = 1; k <= entryCount; ++k) {
        const store::MapNameEntry& entry = entries[static_cast<std::size_t>(k - 1)];
        // Set before the replay; CalculateOneMapStats takes it as the row's label.
        context.Selection.MapNameForMapMode = entry.EntryText();
        if (k > 1) {
            stats::ClearResultsForNextMap(results, touched);
            touched.clear();
        }
        for (Index m : entry.Maps) {
            const store::FragRange& range = collection.MapFragRange[static_cast<std::size_t>(m)];
            stats::AddMapToFragDisplay(calculation, range.First, range.Last, m);
            // Collected over every map of the name, so the next clearing reaches every row any of
            // them wrote.
            const auto& rows = results.Map.TouchedRows();
            touched.insert(touched.end(), rows.begin(), rows.end());
        }
        if (progressMax > 0)
            ui.Progress(k, progressMax);
        // Lets an abort click arrive. On an abort this name's row is not written, yet the totals
        // below still cover the rows already done.
        ui.ProcessEvents();
        if (display.AbortRequested) {
            aborted = true;
            break;
        }
        const std::vector<Index> candidates = ActiveRowsAscending(results);
        CalculateOneMapStats(context, calculation, k, candidates);
    }
    CalculateTotOfMapStats(context);
    // Categories are checked for data only when at least one row exists.
    if (table.MapStatRowCount > 0)
        DataPresentInTypeOfScore(context);
    ui.Progress(0, 0);
    ui.StatusText("Ready");
    return aborted;
}

void CalculateOneMapStats(ViewContext& context, stats::CalculationContext& calculation, Index row,
                          std::span<const Index> candidateRows)
{
    const store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    MapStatTable& table = display.MapStats;
    // Rows outside 1 .. RowTop are ignored. MapStatRowCount becomes this row, so rows must come in
    // ascending order for the count to cover them all.
    if (row < 1 || row > table.RowTop())
        return;
    table.MapStatRowCount = row;
    table.MapStatNames[static_cast<std::size_t>(row)] = context.Selection.MapNameForMapMode;

    // The totals are counted before the players are chosen, and only the players
    // FindPlayersToDisplay lists are summed.
    stats::CalculateTotofFragDisplay(calculation);
    FindPlayersToDisplay(context, candidateRows);

    const stats::FragTotTable& fragTot = context.Results.FragTot;
    const std::span<const Index> rows = display.ListedRows();
    const Id lastType = collection.LastTypeOfScoreID;
    // Categories are walked in their display order. Ids that are out of range or hidden are
    // skipped.
    for (Index p = 1; p <= lastType; ++p) {
        const Id t = ValueAt(collection.TypeOrder, p);
        if (t < 1 || t > lastType || !ValueAt(collection.TypeDisplay, t))
            continue;
        switch (t) {
        // These categories are never summed, so their cells stay 0 and CalculateTotOfMapStats
        // gives them no column.
        case TypeId::Efficiency:
        case TypeId::Skill:
        case TypeId::RelFrags:
        case TypeId::Rank: break;
        case TypeId::MapsPlayed: {
            // Listed only while no single map is selected.
            if (context.Selection.SelectedMapID >= 1)
                break;
            // Appearances go to MapStatPlayers, not to the value cells, and each addition is
            // rounded half to even. For example, 3 + 1.5 gives 4.
            std::int32_t& players = table.MapStatPlayers[static_cast<std::size_t>(row)];
            for (Index r : rows)
                players = static_cast<std::int32_t>(
                    shared::RoundHalfEven(static_cast<double>(players) + static_cast<double>(fragTot.Get(r, t))));
            break;
        }
        default:
            // Ids beyond the columns made by Reset add nothing.
            if (!table.Contains(row, t))
                break;
            for (Index r : rows)
                table.Value(row, t) += fragTot.Get(r, t);
            break;
        }
    }
}

void CalculateTotOfMapStats(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    MapStatTable& table = context.Display.MapStats;
    const Index count = table.MapStatRowCount;
    // The totals row follows the last name row.
    const Index totals = count + 1;
    const Id lastType = collection.LastTypeOfScoreID;
    table.MapStatOrder.assign(static_cast<std::size_t>(totals + 1), {0, 0, 0});
    table.MapStatColumns.assign(static_cast<std::size_t>(std::max<Index>(lastType, 0) + 2), 0);
    table.MapStatColumnCount = 0;
    // When there is no room for the totals, the order stays all zero and no columns are listed.
    if (totals > table.RowTop())
        return;

    // Entries 1 .. count are sorted with vbQuickSortDe, keyed by appearances and carrying the row
    // number.
    shared::SortTable order(static_cast<std::size_t>(totals + 1));
    for (Index r = 1; r <= count; ++r)
        order[static_cast<std::size_t>(r)] = {static_cast<double>(table.MapStatPlayers[static_cast<std::size_t>(r)]),
                                              r};
    shared::vbQuickSortDe(order, 1, count);
    for (Index r = 1; r <= count; ++r) {
        auto& entry = table.MapStatOrder[static_cast<std::size_t>(r)];
        // Appearances are whole numbers, so turning the key back into an integer loses nothing.
        entry[0] = static_cast<std::int32_t>(order[static_cast<std::size_t>(r)].key);
        entry[1] = static_cast<std::int32_t>(order[static_cast<std::size_t>(r)].carried);
    }
    table.MapStatNames[static_cast<std::size_t>(totals)] = std::string(MapStatTotalsLabel);
    // The totals row is placed after every sorted row, with 0 in field 0.
    table.MapStatOrder[static_cast<std::size_t>(totals)] = {0, static_cast<std::int32_t>(totals), 0};

    for (Index i = 1; i <= lastType; ++i) {
        const Id t = ValueAt(collection.TypeOrder, i);
        // Contains accepts id 0, which is not a category, so it is excluded here.
        if (!table.Contains(totals, t) || t < 1)
            continue;
        float sum = 0.0f;
        for (Index r = 1; r <= count; ++r)
            sum += table.MapStatValues(r, t);
        table.Value(totals, t) = sum;
        // Only categories with a nonzero total become columns, in display order. Maps Played never
        // does, because its sums sit in MapStatPlayers.
        if (sum != 0.0f) {
            ++table.MapStatColumnCount;
            table.MapStatColumns[static_cast<std::size_t>(table.MapStatColumnCount)] = t;
        }
    }
    // Summed in 64 bits, then stored narrowed.
    std::int64_t players = 0;
    for (Index r = 1; r <= count; ++r)
        players += table.MapStatPlayers[static_cast<std::size_t>(r)];
    table.MapStatPlayers[static_cast<std::size_t>(totals)] = static_cast<std::int32_t>(players);
    // "FPH" is the rows' average, three decimals at most; without rows it stays as it is.
    if (count > 0 && table.Contains(totals, TypeId::FPH))
        table.Value(totals, TypeId::FPH) = static_cast<float>(stats::RoundToDecimals(
            static_cast<double>(table.MapStatValues(totals, TypeId::FPH)) / static_cast<double>(count), 3));
}

void DisplayMapStats(ViewContext& context)
{
    const MapStatTable& table = context.Display.MapStats;
    const Index count = table.MapStatRowCount;
    // With no rows, the grid keeps what it showed.
    if (count < 1)
        return;
    const Index totals = count + 1;
    const MainControls& controls = context.Controls;
    GridModel& grid = context.Controls.Players;

    grid.Visible = false;
    grid.Clear();
    // One header row, the name rows and the totals row; the columns are the names, the players and
    // one per listed category.
    grid.SetRows(count + 2);
    grid.SetCols(table.MapStatColumnCount + 2);
    grid.FixedRows = 1;
    grid.FixedCols = 1;
    grid.SetColAlignment(0, Alignment::LeftCenter);
    grid.SetTextMatrix(0, 0, "Map Name");
    grid.SetColAlignment(1, Alignment::RightCenter);
    grid.SetTextMatrix(0, 1, "Players");
    grid.SetColWidth(1, MeasuredWidth(controls, "Players", 200));

    const auto columnType = [&](Index j) { return ValueAt(table.MapStatColumns, j); };
    for (Index j = 1; j <= table.MapStatColumnCount; ++j) {
        const Id t = columnType(j);
        // Listed columns already have a nonzero total; this skip only guards that.
        if (table.MapStatValues(totals, t) == 0.0f)
            continue;
        const std::string& name = CategoryName(context.Collection, t);
        grid.SetColAlignment(j + 1, Alignment::RightCenter);
        grid.SetTextMatrix(0, j + 1, name);
        // A header column is its text width plus 200, floored, and never below 900.
        grid.SetColWidth(j + 1, std::max(std::floor(controls.MeasureText(name) + 200.0), 900.0));
        grid.SetCellAlignment(0, j + 1, Alignment::LeftCenter);
    }

    double labelWidth = 0;
    for (Index i = 1; i <= totals; ++i) {
        // Field 1 of each order entry is the row to draw. A row outside the names falls back to
        // entry 0, the unused row.
        const Index r = ValueAt(table.MapStatOrder, i)[1];
        const std::string& label = r >= 0 && r < static_cast<Index>(table.MapStatNames.size())
                                       ? table.MapStatNames[static_cast<std::size_t>(r)]
                                       : table.MapStatNames.front();
        grid.SetTextMatrix(i, 0, label);
        labelWidth = std::max(labelWidth, MeasuredWidth(controls, label, 200));
        grid.SetTextMatrix(i, 1, std::to_string(ValueAt(table.MapStatPlayers, r)));
        for (Index j = 1; j <= table.MapStatColumnCount; ++j) {
            const Id t = columnType(j);
            grid.SetTextMatrix(i, j + 1, ValueCellText(t, table.MapStatValues(r, t)));
        }
    }
    // The label column's width is set only after every label has been measured.
    grid.SetColWidth(0, labelWidth);
    // A value column is at least as wide as its widest text ("h:mm:ss" times run long), as the
    // label column is.
    for (Index j = 1; j <= table.MapStatColumnCount; ++j) {
        if (table.MapStatValues(totals, columnType(j)) == 0.0f)
            continue;
        double widest = grid.ColWidth(j + 1);
        for (Index i = 1; i <= totals; ++i)
            widest = std::max(widest, MeasuredWidth(controls, grid.TextMatrix(i, j + 1), 200));
        grid.SetColWidth(j + 1, widest);
    }
    grid.Visible = true;
}

void DisableMenuesForMapStats(ViewContext& context, bool enable)
{
    MenuState& menus = context.Display.Menus;
    const auto setAll = [&](bool on) {
        menus.ViewTableEnabled.fill(on);
        menus.mnPopUpTableViewEnabled.fill(on);
        menus.MnLastXMapsEnabled.fill(on);
    };
    // When disabling, the window's hook runs first and everything is then disabled over it. When
    // enabling, everything is enabled first and the hook has the last word.
    if (!enable) {
        if (context.Hooks.MnControl)
            context.Hooks.MnControl(context);
        setAll(false);
        // The mode's check comes after this: its menu rule is applied here.
        if (context.Collection.MapCount > 0)
            menus.MnDelEnabled = menus.MnRenEnabled = false;
    } else {
        setAll(true);
        if (context.Hooks.MnControl)
            context.Hooks.MnControl(context);
    }
}

void MnAllMapStats_Click(ViewContext& context)
{
    DisplayState& display = context.Display;
    MenuState& menus = display.Menus;
    shared::SelectionState& selection = context.Selection;
    // Entering runs the menu rules before the mode's flag is set. Leaving goes back through
    // BackToTreeOrChoosers. Both branches redraw with DisplayData, and then the resize hook lays
    // out for the new view.
    if (!menus.MnAllMapStats) {
        DisableMenuesForMapStats(context, false);
        menus.MnAllMapStats = true;
        selection.CurrentView = shared::TableView::MapStatistics;
        selection.SelectionMode = shared::DataSelectionMode::MapStatistics;
        menus.TreeView1Enabled = false;
        DisplayData(context, true, true);
    } else {
        BackToTreeOrChoosers(context);
        DisplayData(context, true, true);
    }
    if (context.Hooks.FormResize)
        context.Hooks.FormResize(context);
}

bool SelectionModeOn(const ViewContext& context)
{
    const MenuState& menus = context.Display.Menus;
    // An export puts SelectionMode back to 1 for its pages and leaves the marks to the end: the
    // marks and the disabled tree count as much as the mode itself.
    return context.Selection.SelectionMode != shared::DataSelectionMode::TreeOrChoosers || menus.MnAllMapStats ||
           std::any_of(menus.MnLastXMaps.begin(), menus.MnLastXMaps.end(), [](bool on) { return on; }) ||
           !menus.TreeView1Enabled || (!context.Selection.TreeMode && menus.ChooseMapForMapVisible);
}

bool LeaveSelectionMode(ViewContext& context)
{
    // Outside any selection mode, nothing changes and false is returned.
    if (!SelectionModeOn(context))
        return false;
    DisplayState& display = context.Display;
    MenuState& menus = display.Menus;
    shared::SelectionState& selection = context.Selection;
    if (menus.MnAllMapStats) {
        // Off before the window's menu rules run again: they follow the mode's check.
        menus.MnAllMapStats = false;
        DisableMenuesForMapStats(context, true);
        // The lowest index set in ViewTable becomes the view; Ranking stays only when none is set.
        selection.CurrentView = shared::TableView::Ranking;
        for (std::size_t v = 0; v < display.ViewTable.size(); ++v)
            if (display.ViewTable[v]) {
                selection.CurrentView = static_cast<shared::TableView>(v);
                break;
            }
    }
    // Map Statistics may have been entered from a map selection mode: its item goes off as well.
    menus.MnLastXMaps.fill(false);
    // -1 clears the last-maps and last-kills limits.
    selection.LastXMaps = -1;
    selection.LastXKills = -1;
    selection.TreeSelKey.clear();
    selection.SelectionMode = shared::DataSelectionMode::TreeOrChoosers;
    menus.TreeView1Enabled = true;
    if (!selection.TreeMode) {
        // The game and map choosers kept their entries, and the selection kept them.
        menus.ChooseDateVisible = true;
        menus.ChooseMapVisible = true;
        menus.ChooseMapForMapVisible = false;
    }
    return true;
}

void BackToTreeOrChoosers(ViewContext& context)
{
    // The tree is rebuilt as "Normal" only when a mode was left and the window is in tree mode.
    if (LeaveSelectionMode(context) && context.Selection.TreeMode && context.Hooks.UpdateTreeView)
        context.Hooks.UpdateTreeView(context, "Normal");
}

void ShowRankingOfTreeOrChoosers(ViewContext& context)
{
    DisplayState& display = context.Display;
    if (SelectionModeOn(context)) {
        BackToTreeOrChoosers(context);
        // The results are the mode's.
        display.ResultsStale = true;
    }
    // The Ranking is drawn without the weapon filter: results counted with one are of no use.
    if (context.Selection.WeaponFilter != 0)
        display.ResultsStale = true;
    // The display of a recalculation refills the weapon list; without one it lists the weapons of
    // this selection already.
    ViewTable_Click(context, static_cast<int>(shared::TableView::Ranking));
}

void ShowRankingAfterEditor(ViewContext& context)
{
    // The categories may have changed: the results are counted again in any case.
    context.Display.ResultsStale = true;
    ShowRankingOfTreeOrChoosers(context);
}

} // namespace views
