#pragma once
// The tables of the map statistics: one row per distinct map name with the player appearances and
// the category sums of its maps, then a totals row. Kept until the next map statistics calculation;
// the database-information page reads them too.

#include "shared/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace views {

struct MapStatTable
{
    // Rows 1 .. MapStatRowCount are the map names in calculation order, MapStatRowCount + 1 the
    // totals row; row 0 is not used.
    shared::Index MapStatRowCount = 0;
    std::vector<std::string> MapStatNames;    // the entry text "name [count]"; "Totals/ Av"
    std::vector<std::int32_t> MapStatPlayers; // player appearances ("Maps Played" sums)
    // Display order: entries 1 .. MapStatRowCount + 1, field 0 the player appearances, field 1 the
    // row number; the totals row comes last.
    std::vector<std::array<std::int32_t, 3>> MapStatOrder;
    // The category ids shown as columns, entries 1 .. MapStatColumnCount, in display order.
    std::vector<shared::Id> MapStatColumns;
    shared::Index MapStatColumnCount = 0;

    // Recreates the sums empty for rows 0 .. rowTop and category ids 0 .. columnTop.
    void Reset(shared::Index rowTop, shared::Index columnTop)
    {
        MapStatRowCount = 0;
        MapStatNames.assign(static_cast<std::size_t>(rowTop + 1), std::string());
        MapStatPlayers.assign(static_cast<std::size_t>(rowTop + 1), 0);
        values_.assign(static_cast<std::size_t>((rowTop + 1) * (columnTop + 1)), 0.0f);
        rows_ = rowTop + 1;
        columns_ = columnTop + 1;
        MapStatOrder.clear();
        MapStatColumns.clear();
        MapStatColumnCount = 0;
    }

    // The sum of a category in a row; 0 outside the table.
    float MapStatValues(shared::Index row, shared::Index typeId) const
    {
        return Contains(row, typeId) ? values_[static_cast<std::size_t>(row * columns_ + typeId)] : 0.0f;
    }
    // The cell itself; the row and category must lie inside the table.
    float& Value(shared::Index row, shared::Index typeId)
    {
        return values_[static_cast<std::size_t>(row * columns_ + typeId)];
    }
    bool Contains(shared::Index row, shared::Index typeId) const
    {
        return row >= 0 && row < rows_ && typeId >= 0 && typeId < columns_;
    }
    shared::Index RowTop() const { return rows_ - 1; }
    shared::Index ColumnTop() const { return columns_ - 1; }

private:
    std::vector<float> values_;
    shared::Index rows_ = 0;
    shared::Index columns_ = 0;
};

} // namespace views
