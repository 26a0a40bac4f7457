#pragma once
// Pieces that the drawing of several views shares.

#include "views/DisplayState.h"

#include <string>
#include <string_view>

namespace views {

// A category's name, "" for an id outside the table.
const std::string& CategoryName(const store::Collection& collection, Id typeId);
// The name of a row of the result tables (a player, or a clan listed as a player); "" outside.
const std::string& RowName(const store::Collection& collection, Index row);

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
