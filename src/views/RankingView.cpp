/*
 * Draws the Ranking view and the totals line under it. DisplayFragRanking fills one grid line per
 * listed row in list order with a rank number, the name and each listed category's value and grade
 * format, then calls CalcTableTotals and writes one totals cell per category through
 * TotalsCellText. TableTotals is indexed by category id and sized LastTypeOfScoreID + 1, so an id
 * outside that range reads as 0 in the totals line. The rank cells are coloured by team when a map
 * is selected and teams are present, else given the button face colour.
 */
#include "views/RankingView.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "views/CellGrades.h"
#include "views/CellText.h"
#include "views/ViewDrawing.h"

#include <algorithm>

namespace views {

namespace TypeId = shared::TypeOfScoreId;

// Time categories are checked before the switch; e.g. a Skill total of 1.5 becomes "1.50", while a
// Kill total uses the "0" pattern.
std::string TotalsCellText(Id typeId, float total)
{
    if (shared::WrittenAsTime(typeId))
        return shared::TimeValueText(static_cast<double>(total));
    switch (typeId) {
    case TypeId::Efficiency:
    case TypeId::Skill:
    case TypeId::RelFrags: return shared::FormatNumber(static_cast<double>(total), "0.00");
    default: return shared::FormatNumber(static_cast<double>(total), "0");
    }
}

void CalcTableTotals(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    const stats::FragTotTable& fragTot = context.Results.FragTot;
    // One entry per category id from 0 to LastTypeOfScoreID, all reset to 0 so categories not
    // listed keep 0; a negative LastTypeOfScoreID still gives one entry.
    display.TableTotals.assign(static_cast<std::size_t>(std::max<Id>(collection.LastTypeOfScoreID, 0)) + 1, 0.0f);
    // Points to a category's entry, or null for an id outside the table, whose column is then
    // passed over.
    const auto total = [&](Id t) -> float* {
        return t >= 0 && t < static_cast<Id>(display.TableTotals.size())
                   ? &display.TableTotals[static_cast<std::size_t>(t)]
                   : nullptr;
    };
    // First pass: each listed category gets the plain sum over the listed rows, e.g. three rows
    // with 10, 4 and 7 give 21.
    for (Index p = 1; p < display.DisplayColumnCount; ++p) {
        const Id t = display.ColumnType(p);
        float* cell = total(t);
        if (!cell)
            continue;
        float sum = 0;
        for (Index k = 0; k < display.DisplayCount; ++k)
            sum += fragTot.Get(display.ListedRow(k), t);
        *cell = sum;
    }
    // Each listed category once, also when a column position repeats it.
    std::vector<bool> averaged(display.TableTotals.size(), false);
    // Averaging is a second pass so each sum is complete before it is divided; without the
    // averaged flags a repeated category would be divided twice, e.g. 21 / 3 / 3.
    for (Index p = 1; p < display.DisplayColumnCount; ++p) {
        const Id t = display.ColumnType(p);
        float* cell = total(t);
        if (!cell || averaged[static_cast<std::size_t>(t)])
            continue;
        averaged[static_cast<std::size_t>(t)] = true;
        // A category id past TypeAvOrSum reads as 0 here.
        const std::int32_t avOrSum = t < static_cast<Id>(collection.TypeAvOrSum.size())
                                         ? collection.TypeAvOrSum[static_cast<std::size_t>(t)]
                                         : 0;
        // Only categories marked Average are divided by the row count, e.g. 21 over 3 rows gives
        // 7; a count of 0 gives 0 instead of dividing.
        if (avOrSum == static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Average))
            *cell = display.DisplayCount <= 0 ? 0.0f : *cell / static_cast<float>(display.DisplayCount);
    }
}

void DisplayFragRanking(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.Players;
    const stats::FragTotTable& fragTot = context.Results.FragTot;

    // TableTotals is reset before the early return, so a hidden grid leaves all-zero totals.
    display.TableTotals.assign(static_cast<std::size_t>(std::max<Id>(collection.LastTypeOfScoreID, 0)) + 1, 0.0f);
    // w0, measured from a sample value, is the least width of the rank column and of every value
    // column.
    const double w0 = MeasuredWidth(controls, "0000.000", 100);
    const Index n = display.DisplayCount;
    const Index m = display.DisplayColumnCount;
    if (collection.PlayerCount < 1 || n < 1 || m < 1) {
        grid.Visible = false;
        return;
    }

    grid.Visible = false;
    DrawingProgress progress(context.Ui, n);
    controls.PlayerList[0].Visible = false;
    controls.PlayerList[1].Visible = false;

    grid.Clear();
    // Column 0 holds the rank, 1 the name and j + 1 listed category j; row 0 is the header, r + 1
    // list entry r and n + 1 the totals line.
    grid.SetCols(m + 1);
    grid.SetRows(n + 2);
    grid.FixedRows = 1;
    grid.FixedCols = 2;
    grid.SetTextMatrix(0, 0, "");
    grid.SetColAlignment(0, Alignment::RightCenter);
    grid.SetColWidth(0, w0);
    grid.SetColAlignment(1, Alignment::LeftCenter);
    grid.SetFixedAlignment(2, Alignment::LeftCenter);
    grid.SetFixedAlignment(1, Alignment::LeftCenter);
    grid.SetTextMatrix(0, 1, "Names");

    for (Index j = 1; j < m; ++j) {
        const std::string& name = CategoryName(collection, display.ColumnType(j));
        grid.SetColAlignment(j + 1, Alignment::RightCenter);
        grid.SetColWidth(j + 1, std::max(MeasuredWidth(controls, name, 100), w0));
        grid.SetTextMatrix(0, j + 1, name);
        grid.SetCellAlignment(0, j + 1, Alignment::LeftCenter);
    }

    double widestName = 0;
    for (Index r = 0; r < n; ++r) {
        const Index row = display.ListedRow(r);
        const std::string& name = RowName(collection, row);
        // The rank is the list position plus one with a dot, e.g. "3." for entry 2, so it follows
        // DisplayList's order, not the values shown.
        grid.SetTextMatrix(r + 1, 0, std::to_string(r + 1) + ".");
        grid.SetTextMatrix(r + 1, 1, name);
        widestName = std::max(widestName, MeasuredWidth(controls, name, 0));
        for (Index j = 1; j < m; ++j) {
            const Id t = display.ColumnType(j);
            grid.SetTextMatrix(r + 1, j + 1, ValueCellText(t, fragTot.Get(row, t)));
            SetCellFormat(grid, r + 1, j + 1, display.CellGrade.Get(t, row));
        }
        progress.Step(r);
    }
    // The name column fits the widest name plus 100.
    grid.SetColWidth(1, widestName + 100);

    // CalcTableTotals reassigns and fills TableTotals; the line below reads it with the same range
    // check, so an out-of-range id shows 0.
    CalcTableTotals(context);
    grid.SetTextMatrix(n + 1, 1, "Totals / Av.");
    for (Index j = 1; j < m; ++j) {
        const Id t = display.ColumnType(j);
        const float total = t >= 0 && t < static_cast<Id>(display.TableTotals.size())
                                ? display.TableTotals[static_cast<std::size_t>(t)]
                                : 0.0f;
        grid.SetTextMatrix(n + 1, j + 1, TotalsCellText(t, total));
    }

    // Team colours need a selected map (SelectedMapID not -1) and teams present; a row whose team
    // is neither Blue nor Red keeps its rank cell colour unchanged.
    if (context.Selection.SelectedMapID != -1 && TeamsPresent(context)) {
        for (Index r = 0; r < n; ++r) {
            const std::int32_t team = context.Results.Map.PlayerTeam(display.ListedRow(r));
            if (team == static_cast<std::int32_t>(shared::TeamCode::Blue))
                grid.SetCellBackColor(r + 1, 0, ColorBlue);
            else if (team == static_cast<std::int32_t>(shared::TeamCode::Red))
                grid.SetCellBackColor(r + 1, 0, ColorRed);
        }
    } else {
        // Otherwise each rank cell, rows 1 to n, gets the button face colour.
        for (Index r = 1; r <= n; ++r)
            grid.SetCellBackColor(r, 0, ButtonFaceColor);
    }

    progress.Finish();
    grid.Visible = true;
}

} // namespace views
