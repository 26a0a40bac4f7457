/*
 * Fills the display configuration grid. The grid has one header row and one row per display
 * position p, which shows the category TypeOrder(p) with its name, visibility, total mode and
 * limits. Every per-category read goes through At, so an id outside a vector reads as an empty
 * name, false or 0. The current cell is saved before the clear and restored within the new bounds.
 */
#include "views/DisplayConfigGrid.h"

#include <algorithm>
#include <string>

namespace views {

namespace {

// The width shared by the Visible, Min and Max columns.
constexpr double NarrowColumnWidth = 700; // twips

// Returns by value, giving T{} out of range: an empty string, false or 0.
template <typename T>
T At(const std::vector<T>& values, shared::Id id)
{
    return id >= 0 && static_cast<std::size_t>(id) < values.size() ? values[static_cast<std::size_t>(id)] : T{};
}

} // namespace

shared::Id DisplayConfigTypeOfRow(const store::Collection& collection, Index row)
{
    // Row 0 is the header, and rows past LastTypeOfScoreID have no category; both give 0.
    if (row < 1 || row > collection.LastTypeOfScoreID)
        return 0;
    return At(collection.TypeOrder, static_cast<shared::Id>(row));
}

void FillDisplayConfigGrid(GridModel& grid, const store::Collection& collection, const TextWidthFunction& textWidth)
{
    // Taken before Clear, which would lose the position.
    const Index row = grid.Row;
    const Index col = grid.Col;
    grid.Clear();
    grid.SetRows(collection.LastTypeOfScoreID + 1);
    grid.SetCols(5);
    grid.FixedRows = 1;
    grid.FixedCols = 0;

    grid.SetTextMatrix(0, DisplayConfigColumn::Name, "Type Of Score");
    grid.SetTextMatrix(0, DisplayConfigColumn::Visible, "Visible");
    grid.SetTextMatrix(0, DisplayConfigColumn::Total, "Total");
    grid.SetTextMatrix(0, DisplayConfigColumn::Min, "Min");
    grid.SetTextMatrix(0, DisplayConfigColumn::Max, "Max");
    grid.SetColWidth(DisplayConfigColumn::Visible, NarrowColumnWidth);
    grid.SetColWidth(DisplayConfigColumn::Min, NarrowColumnWidth);
    grid.SetColWidth(DisplayConfigColumn::Max, NarrowColumnWidth);

    // Starts from the header's width so the header always fits.
    double widest = textWidth(grid.TextMatrix(0, DisplayConfigColumn::Name));
    for (Index p = 1; p <= collection.LastTypeOfScoreID; ++p) {
        const shared::Id t = DisplayConfigTypeOfRow(collection, p);
        const std::string name = At(collection.TypeOfScoreNames, t);
        grid.SetTextMatrix(p, DisplayConfigColumn::Name, name);
        grid.SetTextMatrix(p, DisplayConfigColumn::Visible, At(collection.TypeDisplay, t) ? "Yes" : "No");
        const bool average =
            At(collection.TypeAvOrSum, t) == static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Average);
        grid.SetTextMatrix(p, DisplayConfigColumn::Total, average ? "Average" : "Sum");
        grid.SetTextMatrix(p, DisplayConfigColumn::Min, std::to_string(At(collection.TypeDispMin, t)));
        grid.SetTextMatrix(p, DisplayConfigColumn::Max, std::to_string(At(collection.TypeDispMax, t)));
        widest = std::max(widest, textWidth(name));
    }
    // For example, a widest text of 1000 gives a column width of 1200.
    grid.SetColWidth(DisplayConfigColumn::Name, widest * 1.2);

    // A saved row of 30 in an 11-row grid becomes 10. Rows() is at least 1 here, and the column is
    // kept within the five columns.
    grid.Row = std::clamp<Index>(row, 0, std::max<Index>(grid.Rows() - 1, 0));
    grid.Col = std::clamp<Index>(col, 0, 4);
    grid.RowSel = grid.Row;
    grid.ColSel = grid.Col;
    // No fixed column: the name column is the first one shown.
    grid.LeftCol = 0;
    // Scrolls up only when the restored row lies above the first row shown.
    if (grid.Row >= grid.FixedRows && grid.Row < grid.TopRow)
        grid.TopRow = grid.Row;
}

} // namespace views
