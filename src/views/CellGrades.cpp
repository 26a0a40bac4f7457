/*
 * Grades each listed value of the frag totals against its column and turns a grade into a cell
 * text colour. CalculateFragTotColor sizes the grade table from the collection, then fills it from
 * the results, so it must run after the results and DisplayState's columns and listed rows are
 * set. SetCellFormat colours one cell from a grade, and TeamsPresent looks at the listed rows'
 * teams.
 */
#include "views/CellGrades.h"

namespace views {

// Type ids run from 0 to lastTypeId and rows from 0 to rowTop, both inclusive, and every cell
// starts as None. For example, lastTypeId 5 and rowTop 12 give 6 × 13 = 78 grades, and a negative
// bound still leaves one slot.
void CellGradeTable::Reset(Index lastTypeId, Index rowTop)
{
    types_ = std::max<Index>(lastTypeId, 0) + 1;
    rows_ = std::max<Index>(rowTop, 0) + 1;
    grades_.assign(static_cast<std::size_t>(types_ * rows_), Grade::None);
}

void CalculateFragTotColor(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    const stats::FragTotTable& fragTot = context.Results.FragTot;
    display.CellGrade.Reset(collection.LastTypeOfScoreID, collection.PlayerCount + collection.ClanCount + 10);
    const Index n = display.DisplayCount;
    // Column 0 is not graded. Each other column gets its own maximum and average over the listed
    // rows only.
    for (Index p = 1; p < display.DisplayColumnCount; ++p) {
        const Id t = display.ColumnType(p);
        float sum = 0;
        float max = 0;
        float average = 0;
        for (Index k = 0; k < n; ++k) {
            const float v = fragTot.Get(display.ListedRow(k), t);
            sum += v;
            if (v > max)
                max = v;
        }
        if (n != 0)
            average = sum / static_cast<float>(n);
        // For example, the values 4, 2 and 0 give a maximum of 4 and an average of 2. So 4 is
        // Maximum, 2 is AtOrAboveAverage and 0 is BelowAverage. With no listed rows nothing is
        // graded.
        for (Index k = 0; k < n; ++k) {
            const Index row = display.ListedRow(k);
            const float v = fragTot.Get(row, t);
            if (v == max)
                display.CellGrade.Set(t, row, Grade::Maximum);
            else if (v >= average)
                display.CellGrade.Set(t, row, Grade::AtOrAboveAverage);
            else if (v < average)
                display.CellGrade.Set(t, row, Grade::BelowAverage);
        }
    }
}

void SetCellFormat(GridModel& grid, Index row, Index col, std::int32_t grade)
{
    grid.Row = row;
    grid.Col = col;
    if (grade == Grade::Maximum)
        grid.SetCellForeColor(row, col, ColorRed);
    else if (grade == Grade::AtOrAboveAverage)
        grid.SetCellForeColor(row, col, ColorBlack);
}

bool TeamsPresent(const ViewContext& context)
{
    const DisplayState& display = context.Display;
    for (Index k = 0; k < display.DisplayCount; ++k)
        if (context.Results.Map.PlayerTeam(display.ListedRow(k)) != 0)
            return true;
    return false;
}

} // namespace views
