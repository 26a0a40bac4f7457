#pragma once
// The one entry that recalculates and redraws the table views, and the view switch.

#include "views/DisplayState.h"

namespace views {

enum class DisplayOutcome {
    Done,
    Aborted,  // Escape during the replay: nothing derived or drawn, the grid shows what it showed
    Deferred, // asked while a display ran; it runs when that one ends
};

// Recalculate: replays the maps of the current selection into fresh result tables and derives
// the computed columns. Then, always: the sort category, the rows, the colour grades, the
// weapons and the current view's own tables. Redraw: draws the current view.
// A call that arrives while a display runs (through the window events it lets run) is not
// nested: it is kept and run once the running display ends; several such calls merge into one.
DisplayOutcome DisplayData(ViewContext& context, bool recalculate, bool redraw);

// View > Table item index (0 .. 6, and 7 for Map Statistics): switches CurrentView, sets the
// check marks and draws the view, recalculating only where the view needs it. Switching to the
// Regular view with more than 100 listed rows asks first; Cancel changes nothing. Asked while a
// display runs, the switch waits for its end. Any other index does nothing.
void ViewTable_Click(ViewContext& context, int index);

// Escape in the main window: asks the running replay or load to stop. Has no effect while idle.
void EscapePressed(DisplayState& display);

} // namespace views
