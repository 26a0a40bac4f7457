/*
 * Drives the Single Player view's opponents grid through its levels. The double-click handler
 * advances OpponentGridLevel and calls the weapon or map drawing, while the click handler only
 * sorts by a header. The weapon level turns the clicked name into a row, stores it as
 * SelectedOpponent and reads the pair tables in both directions. The map level reuses that
 * SelectedOpponent, builds OpponentMapTable from both players' map series and then draws it, so
 * CalculateSinglePlayerOppMap must run before DisplaySinglePlayerOppMaps.
 */
#include "views/OpponentDrillDown.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "views/SinglePlayerView.h"
#include "views/ViewDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace views {

namespace {

// The opponent named exactly (case counts) by a grid row: the lowest listed row of that name, a
// player or a clan listed as a player; -1 when no listed row has it.
Index FindOpponent(const ViewContext& context, const std::string& name)
{
    // Starting at -1 lets the first matching row be taken; a later match replaces it only when its
    // row is lower, so the result does not depend on the order in which ListedRows yields the
    // rows.
    Index found = -1;
    for (const Index row : context.Display.ListedRows())
        if ((found < 0 || row < found) && RowName(context.Collection, row) == name)
            found = row;
    return found;
}

} // namespace

void flxOpponents_DblClick(ViewContext& context)
{
    GridModel& grid = context.Controls.flxOpponents;
    std::int32_t& level = context.Display.SinglePlayer.OpponentGridLevel;
    // Row 0 is the header, so only a body cell in the name column counts as a double click on a
    // name.
    const bool onName = grid.Col == 0 && grid.Row != 0;
    switch (level) {
    case OpponentLevel::Opponents:
        if (onName) {
            level = OpponentLevel::Weapons;
            DisplayPlayerVsPlayerWeapons(context, grid.Row);
        }
        break;
    case OpponentLevel::Weapons:
        // The level moves to Maps even when the click is off a name; the weapons then stay drawn,
        // and the next double click falls to the default branch.
        level = OpponentLevel::Maps;
        if (onName) {
            CalculateSinglePlayerOppMap(context);
            DisplaySinglePlayerOppMaps(context);
        }
        break;
    // Every other level value, Maps included, redraws the opponents; this branch does not change
    // level itself.
    default: DisplaySinglePlayerOpponents(context); break;
    }
}

void flxOpponents_Click(ViewContext& context)
{
    GridModel& grid = context.Controls.flxOpponents;
    SinglePlayerViewState& state = context.Display.SinglePlayer;
    if (!IsHeaderClick(grid))
        return;
    const Index c = grid.Col;
    // Names A to Z first, numbers highest first.
    SortByHeader(grid, state.OpponentsSortDirection, c == state.OpponentsSortColumn,
                 c == 0 ? SortDirection::Ascending : SortDirection::Descending);
    // Remembering the column lets a second click on it reverse the direction instead of starting
    // again from the column's default.
    state.OpponentsSortColumn = c;
}

void DisplayPlayerVsPlayerWeapons(ViewContext& context, Index gridRow)
{
    const store::Collection& collection = context.Collection;
    const stats::SinglePlayerPairTable& pairs = context.Results.SinglePlayerPairs;
    DisplayState& display = context.Display;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.flxOpponents;

    const Index p = display.SelectedPlayerRow;
    const Index o = FindOpponent(context, grid.TextMatrix(gridRow, 0));
    display.SelectedOpponent = o;
    // a is the pair row of the player over the opponent, and b is the reverse; without an opponent
    // both become 0, so PairRow is never called with -1.
    const std::int32_t a = o >= 0 ? pairs.PairRow(p, o) : 0;
    const std::int32_t b = o >= 0 ? pairs.PairRow(o, p) : 0;

    // The grid is hidden while it is rebuilt and shown again once every row is written.
    grid.Visible = false;
    grid.Clear();
    grid.ToolTipText = OpponentWeaponsGridTip;
    grid.SetCols(5);
    grid.SetRows(collection.WeaponCount + 1);
    grid.FixedRows = 1;
    grid.FixedCols = 0;
    const std::string& playerName = RowName(collection, p);
    const std::string& opponentName = RowName(collection, o);
    grid.SetTextMatrix(0, 0, "Weapon");
    grid.SetTextMatrix(0, 1, playerName);
    grid.SetTextMatrix(0, 2, opponentName);
    grid.SetTextMatrix(0, 3, "Balance");
    grid.SetTextMatrix(0, 4, "Rel.");
    for (Index col = 1; col <= 2; ++col) {
        const double width = controls.MeasureText(grid.TextMatrix(0, col));
        // The two name columns get at least 800 units, and a wider header gets 100 of padding: a
        // measured 950 gives 1050, and a measured 600 gives 800.
        grid.SetColWidth(col, width > 800 ? std::round(width) + 100 : 800);
    }

    Index rows = 0;
    double widest = 0;
    for (Index j = 0; j <= collection.WeaponCount + 1; ++j) {
        const std::int64_t f = pairs.PairWeapon(j, a);
        const std::int64_t g = pairs.PairWeapon(j, b);
        // A weapon with no score either way is skipped, so rows counts only the rows that are
        // drawn.
        if (f == 0 && g == 0)
            continue;
        ++rows;
        // j runs from 0 through WeaponCount + 1, which can produce more body rows than the initial
        // WeaponCount, so the grid grows one row at a time when needed.
        if (rows >= grid.Rows())
            grid.SetRows(rows + 1);
        const std::string& name = WeaponNameAt(collection, j);
        grid.SetTextMatrix(rows, 0, name);
        widest = std::max(widest, controls.MeasureText(name));
        grid.SetTextMatrix(rows, 1, std::to_string(f));
        grid.SetTextMatrix(rows, 2, std::to_string(g));
        grid.SetTextMatrix(rows, 3, std::to_string(f - g));
        std::string relative;
        // Rel. is f over g: "0" when f is 0, and f alone when g is 0 so nothing is divided by
        // zero. Otherwise it is the ratio formatted for the cell; for example, f = 6 and g = 4
        // give 1.5.
        if (f == 0)
            relative = "0";
        else if (g == 0)
            relative = std::to_string(f);
        else
            relative = shared::FormatValueForCell(static_cast<float>(static_cast<float>(f) / static_cast<float>(g)));
        grid.SetTextMatrix(rows, 4, std::move(relative));
    }
    // This trims the grid to the header plus the drawn rows, dropping the unused rows of the
    // initial size.
    grid.SetRows(rows + 1);
    grid.SetColWidth(0, std::round(widest) + 100);
    grid.Visible = true;
}

void CalculateSinglePlayerOppMap(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    const stats::SinglePlayerTables& tables = context.Results;
    SinglePlayerViewState& state = context.Display.SinglePlayer;
    namespace Field = OpponentMapField;

    // Row 0 is a placeholder, so map rows are numbered from 1 like the grid's body rows;
    // OpponentMapRows counts them.
    state.OpponentMapTable.assign(1, {});
    state.OpponentMapRows = 0;
    const Index p = context.Display.SelectedPlayerRow;
    const Index o = context.Display.SelectedOpponent;
    // If either player has no map series, the table keeps only the placeholder and the row count
    // stays 0.
    if (tables.SinglePlayerMapCount(p) == 0 || tables.SinglePlayerMapCount(o) == 0)
        return;
    const auto& playerSeries = tables.SinglePlayerMaps[static_cast<std::size_t>(p)];
    const auto& opponentSeries = tables.SinglePlayerMaps[static_cast<std::size_t>(o)];

    // The opponent's first entry per map index, and the row of each map name (case-blind).
    std::unordered_map<Index, float> opponentValue;
    // try_emplace keeps the first entry of each map index, so later duplicates in the opponent's
    // series are ignored.
    for (const stats::SinglePlayerMapEntry& entry : opponentSeries)
        opponentValue.try_emplace(entry.MapIndex, entry.Value);
    std::unordered_map<std::string, Index> rowOfName;

    for (const stats::SinglePlayerMapEntry& entry : playerSeries) {
        const auto match = opponentValue.find(entry.MapIndex);
        if (match == opponentValue.end())
            continue;
        const float vp = entry.Value;
        const float vo = match->second;
        const float d = vp - vo;
        // The case-folded name either finds its existing row or claims row OpponentMapRows + 1, so
        // maps whose names differ only in case share a row.
        const auto [slot, added] =
            rowOfName.try_emplace(shared::CaseFold(MapNameAt(collection, entry.MapIndex)), state.OpponentMapRows + 1);
        // A new row's best and worst start at its first balance rather than 0; otherwise
        // all-negative balances would report a best of 0.
        if (added) {
            ++state.OpponentMapRows;
            auto& fresh = state.OpponentMapTable.emplace_back();
            fresh[Field::BestBalance] = d;
            fresh[Field::WorstBalance] = d;
        }
        auto& row = state.OpponentMapTable[static_cast<std::size_t>(slot->second)];
        // MapIndex is overwritten on every match, so it ends up holding the last matched map of
        // the name, which is used only to show the name.
        row[Field::MapIndex] = static_cast<float>(entry.MapIndex);
        row[Field::Times] += 1;
        row[Field::PlayerTotal] += vp;
        row[Field::OpponentTotal] += vo;
        row[Field::Balance] += d;
        row[Field::BestBalance] = std::max(row[Field::BestBalance], d);
        row[Field::WorstBalance] = std::min(row[Field::WorstBalance], d);
    }
    // For example, a name played twice with balances 3 and -1 gives Times 2, Balance 2, Best 3,
    // Worst -1 and Average 1. A single game keeps its balance as the average.
    for (Index k = 1; k <= state.OpponentMapRows; ++k) {
        auto& row = state.OpponentMapTable[static_cast<std::size_t>(k)];
        row[Field::AverageBalance] =
            row[Field::Times] > 1 ? row[Field::Balance] / row[Field::Times] : row[Field::Balance];
    }
}

void DisplaySinglePlayerOppMaps(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    const SinglePlayerViewState& state = context.Display.SinglePlayer;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.flxOpponents;
    const Index p = context.Display.SelectedPlayerRow;
    const Index o = context.Display.SelectedOpponent;
    // The count is clamped to the rows the table holds past its placeholder, so a count larger
    // than the table cannot index beyond it.
    const Index rows = std::min<Index>(state.OpponentMapRows, static_cast<Index>(state.OpponentMapTable.size()) - 1);

    grid.Visible = false;
    grid.Clear();
    grid.SetCols(8);
    grid.SetRows(std::max<Index>(rows, 0) + 1);
    grid.FixedRows = 1;
    grid.FixedCols = 0;
    grid.SetTextMatrix(0, 0, "Mapname");
    grid.SetTextMatrix(0, 1, "Times");
    grid.SetTextMatrix(0, 2, RowName(collection, p));
    grid.SetTextMatrix(0, 3, RowName(collection, o));
    grid.SetTextMatrix(0, 4, "Balance");
    grid.SetTextMatrix(0, 5, "Best Balance");
    grid.SetTextMatrix(0, 6, "Worst Balance");
    grid.SetTextMatrix(0, 7, "Av. Balance");

    double widest = 0;
    for (Index k = 1; k <= rows; ++k) {
        const auto& row = state.OpponentMapTable[static_cast<std::size_t>(k)];
        // MapIndex is stored as a float, so it is rounded back to an index before the name lookup.
        const std::string& name =
            MapNameAt(collection, static_cast<Index>(shared::RoundHalfEven(row[OpponentMapField::MapIndex])));
        grid.SetTextMatrix(k, 0, name);
        widest = std::max(widest, controls.MeasureText(name));
        // Grid column col shows field col + 1 of the row, so columns 1 to 7 read fields 2 to 8.
        for (Index col = 1; col <= 7; ++col)
            grid.SetTextMatrix(k, col, shared::FormatValueForCell(row[static_cast<std::size_t>(col + 1)]));
        // With a single game the average equals the balance, so the Av. Balance column shows
        // "Empty" instead.
        if (row[OpponentMapField::Times] == 1)
            grid.SetTextMatrix(k, 7, "Empty");
    }
    grid.SetColWidth(0, std::round(widest));
    grid.Visible = true;
}

} // namespace views
