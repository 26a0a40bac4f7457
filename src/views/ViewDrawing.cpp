/*
 * Provides name lookups by index that give "" when the index is out of range, header-click
 * detection and sorting for grids, text measuring, and a progress bar for long drawings.
 * DrawingProgress is built with the row count, Step is called once per drawn row, and Finish is
 * called at the end.
 */
#include "views/ViewDrawing.h"

#include "shared/Text.h"

#include <algorithm>

namespace views {

namespace {

const std::string& NameAt(const std::vector<std::string>& names, Index i)
{
    // A static empty string lets out-of-range lookups return a reference that never dangles.
    static const std::string none;
    return i >= 0 && i < static_cast<Index>(names.size()) ? names[static_cast<std::size_t>(i)] : none;
}

} // namespace

const std::string& CategoryName(const store::Collection& collection, Id typeId)
{
    return NameAt(collection.TypeOfScoreNames, typeId);
}

const std::string& RowName(const store::Collection& collection, Index row)
{
    return NameAt(collection.PlayerNames, row);
}

const std::string& MapNameAt(const store::Collection& collection, Index mapIndex)
{
    return NameAt(collection.MapNames, mapIndex);
}

const std::string& WeaponNameAt(const store::Collection& collection, Index weapon)
{
    return NameAt(collection.WeaponNames, weapon);
}

bool IsHeaderClick(const GridModel& grid)
{
    // A header click selects from row 1 down to the last row within the single current column.
    return grid.Row == 1 && grid.RowSel == grid.Rows() - 1 && grid.ColSel == grid.Col;
}

void SortByHeader(GridModel& grid, std::int32_t& direction, bool sameColumn, std::int32_t firstDirection)
{
    // For example, with firstDirection Descending: a new column sorts descending; the same column
    // after a descending sort sorts ascending; after that it sorts descending again.
    const bool reverse = sameColumn && direction == firstDirection;
    const bool ascending = (firstDirection == SortDirection::Ascending) != reverse;
    grid.Sort(ascending ? GridSort::GenericAscending : GridSort::GenericDescending);
    direction = ascending ? SortDirection::Ascending : SortDirection::Descending;
}

double MeasuredWidth(const MainControls& controls, std::string_view text, double margin)
{
    return static_cast<double>(shared::RoundHalfEven(controls.MeasureText(text) + margin));
}

DrawingProgress::DrawingProgress(shared::UserInterface& ui, Index rows) : ui_(ui)
{
    if (rows <= 200)
        return;
    shown_ = true;
    // For example, 1000 rows give a step of 100 and a maximum of 1100. 205 rows give a step of
    // RoundHalfEven(20.5) = 20 and a maximum of 225.
    step_ = std::max<Index>(shared::RoundHalfEven(static_cast<double>(rows) / 10.0), 1);
    // The bar's maximum is a whole number: 1.1 times the rows, the fraction dropped.
    max_ = static_cast<long long>(static_cast<float>(rows) * 1.1f);
    ui_.Progress(0, max_);
    ui_.StatusText("Building Display ...");
    ui_.ProcessEvents();
}

void DrawingProgress::Step(Index done)
{
    // step_ is never below 1, so the modulo cannot divide by zero; with 200 rows or fewer the bar
    // is never moved.
    if (shown_ && done % step_ == 0)
        ui_.Progress(done, max_);
}

void DrawingProgress::Finish()
{
    // Runs even when no bar was shown.
    ui_.StatusText("Ready");
    ui_.Progress(0, 0);
}

} // namespace views
