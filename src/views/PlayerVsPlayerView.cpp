/*
 * Builds the Player vs Player comparison and keeps the two player lists behind it in step.
 * UpdatePlayerList refills both lists from the listed rows, each entry carrying its list position
 * as item data, then selects entry 0 in each and calls PlayerList_Click. For the Player vs Player
 * view that handler calls DisplayPlayerVSPlayer once both lists have a selection; for the Single
 * Player view it stores the chosen entry and runs the DisplaySinglePlayer hook.
 * DisplayPlayerVSPlayer turns each list's ListIndex into a row through ListedRow and reads FragTot
 * and PlayerVsPlayer for the two rows.
 */
#include "views/PlayerVsPlayerView.h"

#include "shared/NumberFormat.h"
#include "stats/SinglePlayer.h"
#include "views/CellText.h"
#include "views/ViewDrawing.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {

// Whole differences go through GeneralCellText like the side cells, so 3 - 1 shows as the others
// do; a fractional one such as 2.5 - 1.25 = 1.25 is formatted with the "0.###" pattern.
std::string BalanceText(float difference)
{
    if (difference == std::trunc(difference))
        return GeneralCellText(difference);
    return shared::FormatNumber(static_cast<double>(difference), "0.###");
}

} // namespace

void UpdatePlayerList(ViewContext& context)
{
    DisplayState& display = context.Display;
    auto& lists = context.Controls.PlayerList;
    if (display.DisplayCount <= 0)
        return;
    // Both lists stay hidden while they are refilled and are shown again only after the clicks
    // below have drawn the view.
    for (ListBoxModel& list : lists) {
        list.Visible = false;
        list.Clear();
    }
    for (Index i = 0; i < display.DisplayCount; ++i) {
        const std::string& name = RowName(context.Collection, display.ListedRow(i));
        // Both lists get the same entries; the item data is the list position i, not the row, and
        // PlayerList_Click turns it into a row through ListedRow.
        lists[0].AddItem(name, i);
        lists[1].AddItem(name, i);
    }
    // Selecting an entry runs the lists' click handler, as a click would.
    lists[0].ListIndex = 0;
    PlayerList_Click(context, 0);
    // Setting list 1 and clicking again has the comparison drawn with both lists on their first
    // entry.
    lists[1].ListIndex = 0;
    PlayerList_Click(context, 1);
    for (ListBoxModel& list : lists)
        list.Visible = true;
}

void DisplayPlayerVSPlayer(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    const DisplayState& display = context.Display;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.Players;
    const stats::StatisticsResults& results = context.Results;
    if (collection.PlayerCount < 1 || display.DisplayCount < 1) {
        grid.Visible = false;
        return;
    }
    const ListBoxModel& first = controls.PlayerList[0];
    const ListBoxModel& second = controls.PlayerList[1];
    // ListIndex is a list position; ListedRow maps it to the row that FragTot and PlayerVsPlayer
    // are read with.
    const Index a = display.ListedRow(first.ListIndex);
    const Index b = display.ListedRow(second.ListIndex);
    grid.Visible = false;

    // Row 0 is the header, rows 1 to m - 1 hold listed categories 1 to m - 1 (position 0 is no
    // category), and row m holds the direct points; m is at least 1 so the header and the
    // direct-points row exist even with no listed category.
    const Index m = std::max<Index>(display.DisplayColumnCount, 1);
    // What an earlier view left in the grid (texts, colours) does not show through.
    grid.Clear();
    grid.SetRows(m + 1);
    grid.SetCols(4);
    grid.FixedCols = 1;
    grid.SetColAlignment(0, Alignment::LeftCenter);

    const std::string header[3] = {first.Text(), "Balance", second.Text()};
    for (Index col = 1; col <= 3; ++col) {
        const std::string& text = header[col - 1];
        grid.SetTextMatrix(0, col, text);
        if (col != 2)
            grid.SetCellAlignment(0, col, Alignment::CenterCenter);
        // Each value column is at least 900 wide, or as wide as its measured header.
        grid.SetColWidth(col, std::max(900.0, controls.MeasureText(text)));
    }

    double widest = 0;
    for (Index j = 1; j < m; ++j) {
        const Id t = display.ColumnType(j);
        const std::string& name = CategoryName(collection, t);
        grid.SetTextMatrix(j, 0, name);
        widest = std::max(widest, controls.MeasureText(name));
        const float va = results.FragTot.Get(a, t);
        const float vb = results.FragTot.Get(b, t);
        grid.SetTextMatrix(j, 1, GeneralCellText(va));
        // Balance is the first value minus the second, e.g. 12 and 9.5 give 2.5.
        grid.SetTextMatrix(j, 2, BalanceText(va - vb));
        grid.SetTextMatrix(j, 3, GeneralCellText(vb));
        for (Index col = 1; col <= 3; ++col)
            grid.SetCellAlignment(j, col, Alignment::RightCenter);
    }
    // Column 0 gets the widest category name plus 200; the "Direct Points" label is not measured.
    grid.SetColWidth(0, widest + 200);

    // Get(a, b) is a's count against b, as in the Regular view's kill matrix; the middle cell is
    // the difference, e.g. 7 and 4 give 3.
    const std::int64_t aOnB = results.PlayerVsPlayer.Get(a, b);
    const std::int64_t bOnA = results.PlayerVsPlayer.Get(b, a);
    grid.SetTextMatrix(m, 0, "Direct Points");
    grid.SetTextMatrix(m, 1, std::to_string(aOnB));
    grid.SetTextMatrix(m, 2, std::to_string(aOnB - bOnA));
    grid.SetTextMatrix(m, 3, std::to_string(bOnA));
    for (Index col = 1; col <= 3; ++col)
        grid.SetCellAlignment(m, col, Alignment::RightCenter);

    grid.Visible = true;
}

void PlayerList_Click(ViewContext& context, int)
{
    DisplayState& display = context.Display;
    const auto& lists = context.Controls.PlayerList;
    // Nothing happens in either view until list 0 has a selection.
    if (lists[0].ListIndex < 0)
        return;
    switch (context.Selection.CurrentView) {
    case shared::TableView::PlayerVsPlayer:
        if (lists[1].ListIndex < 0)
            return;
        DisplayPlayerVSPlayer(context);
        return;
    case shared::TableView::SinglePlayer: {
        // The entry is checked against ItemData so a ListIndex past the stored item data does
        // nothing.
        const auto entry = static_cast<std::size_t>(lists[0].ListIndex);
        if (entry >= lists[0].ItemData.size())
            return;
        // SelectedPlayer is the list position stored as item data, and SelectedPlayerRow the row
        // that position lists.
        display.SelectedPlayer = lists[0].ItemData[entry];
        display.SelectedPlayerRow = display.ListedRow(display.SelectedPlayer);
        // The drawing computes the chosen player's debrief.
        if (context.Hooks.DisplaySinglePlayer)
            context.Hooks.DisplaySinglePlayer(context);
        return;
    }
    default: return;
    }
}

} // namespace views
