/*
 * Draws the Regular view: an n by n kill matrix of the listed rows, followed by one line per
 * listed category with each row's value. Columns and matrix rows both follow the list order, so
 * column k + 1 and row k + 1 name the same row. The grid is first sized n + 1 square and then
 * grown to n + m rows for the category lines.
 */
#include "views/RegularView.h"

#include "views/CellGrades.h"
#include "views/CellText.h"
#include "views/ViewDrawing.h"

#include <algorithm>

namespace views {

void DisplayFragDisplay(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.Players;
    const stats::StatisticsResults& results = context.Results;

    // w0, measured from a time-shaped sample, is the least width of each name column.
    const double w0 = MeasuredWidth(controls, "00:00:00", 100);
    const Index n = display.DisplayCount;
    if (collection.PlayerCount < 1 || n < 1) {
        grid.Visible = false;
        return;
    }
    // m counts column positions; position 0 is no category, so the lines are j = 1 to m - 1, and
    // the minimum of 1 keeps n + m from cutting into the matrix.
    const Index m = std::max<Index>(display.DisplayColumnCount, 1);

    DrawingProgress progress(context.Ui, n);
    controls.PlayerList[0].Visible = false;
    controls.PlayerList[1].Visible = false;
    grid.Visible = false;

    grid.Reset();
    grid.SetCols(n + 1);
    grid.SetRows(n + 1);
    grid.FixedCols = 1;
    grid.FixedRows = 1;
    grid.SetFixedAlignment(0, Alignment::LeftCenter);
    grid.SetTextMatrix(0, 0, "");

    double widest = 0;
    for (Index k = 0; k < n; ++k) {
        const std::string& name = RowName(collection, display.ListedRow(k));
        const double width = std::max(MeasuredWidth(controls, name, 100), w0);
        grid.SetColWidth(k + 1, width);
        widest = std::max(widest, width);
        grid.SetColAlignment(k + 1, Alignment::RightCenter);
        grid.SetCellAlignment(0, k + 1, Alignment::LeftCenter);
        grid.SetTextMatrix(0, k + 1, name);
    }
    // Column 0 starts as wide as the widest name column and may widen further for category names
    // below.
    grid.SetColWidth(0, widest);
    grid.SetColAlignment(0, Alignment::LeftCenter);

    for (Index r = 0; r < n; ++r)
        grid.SetTextMatrix(r + 1, 0, RowName(collection, display.ListedRow(r)));

    for (Index k = 0; k < n; ++k) {
        const Index killer = display.ListedRow(k);
        for (Index r = 0; r < n; ++r) {
            const Index target = display.ListedRow(r);
            const std::int32_t kills = results.PlayerVsPlayer.Get(killer, target);
            grid.SetTextMatrix(r + 1, k + 1, std::to_string(kills));
            // Red when the column's player killed the row's player more often than the reverse; a
            // tie, and so each diagonal cell, stays plain.
            if (kills > results.PlayerVsPlayer.Get(target, killer))
                grid.SetCellForeColor(r + 1, k + 1, ColorRed);
        }
        progress.Step(k);
    }

    // Row n + j holds category j, e.g. with 4 listed rows category 1 is row 5.
    grid.SetRows(n + m);
    for (Index j = 1; j < m; ++j) {
        const std::string& name = CategoryName(collection, display.ColumnType(j));
        grid.SetTextMatrix(n + j, 0, name);
        grid.SetColWidth(0, std::max(grid.ColWidth(0), MeasuredWidth(controls, name, 100)));
    }
    for (Index k = 0; k < n; ++k) {
        const Index row = display.ListedRow(k);
        for (Index j = 1; j < m; ++j) {
            const Id t = display.ColumnType(j);
            grid.SetTextMatrix(n + j, k + 1, ValueCellText(t, results.FragTot.Get(row, t)));
            SetCellFormat(grid, n + j, k + 1, display.CellGrade.Get(t, row));
        }
    }

    progress.Finish();
    grid.Visible = true;
}

} // namespace views
