#pragma once
// Pieces that the drawing of several views shares.

#include "views/DisplayState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace views {

// A category's name, "" for an id outside the table.
const std::string& CategoryName(const store::Collection& collection, Id typeId);
// The name of a row of the result tables (a player, or a clan listed as a player); "" outside.
const std::string& RowName(const store::Collection& collection, Index row);
// A map's name by map index, a weapon's name by weapon number; "" outside (a map index of -1
// stands for a range of frags that is not one map).
const std::string& MapNameAt(const store::Collection& collection, Index mapIndex);
const std::string& WeaponNameAt(const store::Collection& collection, Index weapon);

// A click that selected a whole column of a grid: what a click on the column's header cell does.
bool IsHeaderClick(const GridModel& grid);
// Sorts a grid by its current column after a header click: in firstDirection (a SortDirection),
// or the other way round when sameColumn was the last one sorted, in firstDirection. direction
// holds the direction of the grid's last sort.
void SortByHeader(GridModel& grid, std::int32_t& direction, bool sameColumn, std::int32_t firstDirection);

// A text's width plus a margin, to the nearest whole twip.
double MeasuredWidth(const MainControls& controls, std::string_view text, double margin);

// Progress of a drawing of many rows: shown above 200 rows, once per tenth of them.
class DrawingProgress
{
public:
    // Shows the bar and "Building Display ..." for more than 200 rows and lets window events
    // run once.
    DrawingProgress(shared::UserInterface& ui, Index rows);
    // Moves the bar at every tenth of the rows.
    void Step(Index done);
    // "Ready", bar hidden.
    void Finish();

private:
    shared::UserInterface& ui_;
    bool shown_ = false;
    Index step_ = 1;
    long long max_ = 0;
};

} // namespace views
