/*
 * Draws the Single Player view from the debrief that stats::CalculateSinglePlayer leaves in the
 * results. DisplaySinglePlayer computes the debrief and then fills the main grid, the opponents
 * grid and the high-score list from it. The main grid holds either the weapon summary or the
 * per-map table, depending on SinglePlayerMapMode. A double click on the main grid flips that
 * flag. Switching to the map table redraws only the main grid from the debrief already computed,
 * while switching back recomputes everything. Header clicks sort the grid, or in other views pass
 * the column's category to the sort hook, and remember the column in SinglePlayerViewState.
 */
#include "views/SinglePlayerView.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "stats/SinglePlayer.h"
#include "views/CellText.h"
#include "views/PlayerVsPlayerView.h"
#include "views/RowsAndColumns.h"
#include "views/ViewDrawing.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace views {

namespace {

// A debrief cell as the grids show it: numbers in the general form, texts as they are.
std::string DebriefText(const stats::DebriefCell& cell)
{
    if (const auto* number = std::get_if<double>(&cell))
        return shared::GeneralNumberText(*number);
    return std::get<std::string>(cell);
}

bool ChosenPlayerListed(const DisplayState& display)
{
    // SelectedPlayer is a position in the display list, not a result row, so it has to be below
    // both DisplayCount and the list's real size.
    return display.SelectedPlayer >= 0 && display.SelectedPlayer < display.DisplayCount &&
           display.SelectedPlayer < static_cast<Index>(display.DisplayList.size());
}

void DrawWeaponSummary(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    const stats::StatisticsResults& results = context.Results;
    const DisplayState& display = context.Display;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.Players;

    // The row count is limited by the table's size (entry 0 is not a weapon) and never goes below
    // 0. For example, SinglePlayerWeaponRows 7 with 5 entries gives 4.
    const Index w = std::max<Index>(
        std::min<Index>(results.SinglePlayerWeaponRows, static_cast<Index>(results.SinglePlayerWeapons.size()) - 1), 0);
    // Forcing m to at least 1 keeps the row count valid; with m = 1 no category rows follow.
    const Index m = std::max<Index>(display.DisplayColumnCount, 1);
    grid.Clear();
    // Layout: header at row 0, weapons at 1 .. w, row w + 1 left empty, categories at w + 2 .. w +
    // m. With w = 3 and m = 4 that is 8 rows, categories at rows 5 .. 7.
    grid.SetRows(m + w + 1);
    // With no weapon rows, neither the header nor the category rows are written; only the rows are
    // sized.
    if (w <= 0) {
        grid.SetColWidth(0, 150);
        return;
    }
    grid.ToolTipText = SinglePlayerGridTip;
    grid.SetCols(6);
    grid.FixedCols = 0;
    grid.FixedRows = 1;
    grid.SetColAlignment(0, Alignment::LeftCenter);
    static const char* const header[6] = {"Weapon", "Frags", "Deaths", "Efficiency", "% of Frags", "Av. %"};
    grid.SetTextMatrix(0, 0, header[0]);
    for (Index col = 1; col <= 5; ++col) {
        grid.SetTextMatrix(0, col, header[col]);
        grid.SetCellAlignment(0, col, Alignment::LeftCenter);
        grid.SetColWidth(col, 900);
    }

    double widest = 0;
    const auto writeName = [&](Index row, const std::string& name) {
        grid.SetTextMatrix(row, 0, name);
        widest = std::max(widest, controls.MeasureText(name));
    };
    for (Index i = 1; i <= w; ++i) {
        const auto& cells = results.SinglePlayerWeapons[static_cast<std::size_t>(i)];
        // Cell 0 holds the weapon number when it is a number; anything else becomes -1, whose name
        // is "".
        const auto* weapon = std::get_if<double>(&cells[0]);
        writeName(i, WeaponNameAt(collection, weapon ? static_cast<Index>(*weapon) : -1));
        for (Index col = 1; col <= 5; ++col) {
            grid.SetTextMatrix(i, col, DebriefText(cells[static_cast<std::size_t>(col)]));
            grid.SetCellAlignment(i, col, Alignment::RightCenter);
        }
    }
    // Category values are read from FragTot by the chosen player's result row, not by his list
    // position.
    const Index row = display.ListedRow(display.SelectedPlayer);
    // j starts at 1, so display column 0 gets no row. Row w + 1 is therefore never written and
    // stays as a gap.
    for (Index j = 1; j < m; ++j) {
        const Id t = display.ColumnType(j);
        writeName(w + 1 + j, CategoryName(collection, t));
        grid.SetTextMatrix(w + 1 + j, 1, ValueCellText(t, results.FragTot.Get(row, t)));
        grid.SetCellAlignment(w + 1 + j, 1, Alignment::RightCenter);
    }
    // The name column gets the widest measured name plus 150 twips.
    grid.SetColWidth(0, std::round(widest) + 150);
}

} // namespace

void DisplaySinglePlayer(ViewContext& context)
{
    DisplayState& display = context.Display;
    MainControls& controls = context.Controls;
    // Any of these conditions leaves the grids and lists exactly as they were; only the main grid
    // is hidden.
    if (context.Collection.PlayerCount < 1 || display.DisplayCount < 1 || !ChosenPlayerListed(display)) {
        controls.Players.Visible = false;
        return;
    }
    // Computed before either grid is drawn; the map table drawn below and a later double click
    // both read this result.
    stats::CalculateSinglePlayer(display.SelectedPlayer, context.Collection, context.Results, display.ListedRows(),
                                 display.ListedColumns());
    ListBoxModel& highScores = controls.Fav[2];
    // All three controls stay hidden while they are filled and are shown together at the end. The
    // opponents grid shows itself when it is drawn.
    controls.Players.Visible = false;
    controls.flxOpponents.Visible = false;
    highScores.Visible = false;

    if (display.SinglePlayer.SinglePlayerMapMode)
        DisplaySinglePlayerMapData(context);
    else
        DrawWeaponSummary(context);
    // The opponents are drawn in both modes, and this resets the opponents grid to level 1.
    DisplaySinglePlayerOpponents(context);

    highScores.Clear();
    const stats::SinglePlayerTables& tables = context.Results;
    // Entries are read from 1, limited by the table size. An empty table gives -1, and then no
    // lines are added.
    const Index lines = std::min<Index>(tables.SinglePlayerHighScoreCount,
                                        static_cast<Index>(tables.SinglePlayerHighScores.size()) - 1);
    for (Index i = 1; i <= lines; ++i)
        highScores.AddItem(tables.SinglePlayerHighScores[static_cast<std::size_t>(i)]);

    controls.PlayerList[0].Visible = true;
    highScores.Visible = true;
    controls.Players.Visible = true;
}

void DisplaySinglePlayerMapData(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    const stats::SinglePlayerTables& tables = context.Results;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.Players;
    namespace Column = stats::MapTableColumn;

    // With an empty table, r is -1. The grid then gets only the header row and the loop draws
    // nothing.
    const Index r =
        std::min<Index>(tables.SinglePlayerMapRows, static_cast<Index>(tables.SinglePlayerMapTable.size()) - 1);
    grid.Visible = false;
    grid.Clear();
    grid.SetCols(9);
    grid.SetRows(std::max<Index>(r, 0) + 1);
    grid.FixedRows = 1;
    grid.FixedCols = 0;
    static const char* const header[9] = {"Mapname",   "Total",      "Played",   "Best",    "Worst",
                                          "Av. Score", "Last Score", "2nd Last", "3rd Last"};
    for (Index col = 0; col < 9; ++col)
        grid.SetTextMatrix(0, col, header[col]);
    grid.SetColAlignment(0, Alignment::LeftCenter);
    for (Index col = 1; col < 9; ++col) {
        grid.SetColAlignment(col, Alignment::RightCenter);
        grid.SetColWidth(col, 900);
    }

    double widest = 0;
    for (Index k = 1; k <= r; ++k) {
        const auto& v = tables.SinglePlayerMapTable[static_cast<std::size_t>(k)];
        // The map index is stored as a float, so it is rounded half-even back to an index; an
        // index outside the names gives "".
        const std::string& name = MapNameAt(collection, static_cast<Index>(shared::RoundHalfEven(v[Column::MapIndex])));
        grid.SetTextMatrix(k, 0, name);
        widest = std::max(widest, controls.MeasureText(name));
        // The value at position col of the table row goes into grid column col, so the header
        // order follows the table's field order.
        for (Index col = Column::Total; col <= Column::ThirdLast; ++col) {
            const float value = v[static_cast<std::size_t>(col)];
            // A zero value is shown as "Empty" and is never coloured.
            grid.SetTextMatrix(k, col, value != 0 ? shared::FormatValueForCell(value) : std::string("Empty"));
            // The last three results: red below the row's average, black at or above it.
            if (col >= Column::Last && value != 0)
                grid.SetCellForeColor(k, col, value < v[Column::Average] ? ColorRed : ColorBlack);
        }
    }
    // Sorting only after every row is filled puts the highest Total first; the fixed header row
    // stays on top.
    grid.Col = Column::Total;
    grid.Sort(GridSort::NumericDescending);
    // Unlike the weapon summary, the name column gets no margin over the widest name.
    grid.SetColWidth(0, std::round(widest));
    grid.Visible = true;
}

void DisplaySinglePlayerOpponents(ViewContext& context)
{
    const stats::SinglePlayerTables& tables = context.Results;
    const DisplayState& display = context.Display;
    MainControls& controls = context.Controls;
    GridModel& grid = controls.flxOpponents;

    // Each drawing returns the grid to the opponents list, even if it showed weapons or maps
    // against one opponent before.
    context.Display.SinglePlayer.OpponentGridLevel = OpponentLevel::Opponents;
    // Unlike the weapon and map tables, opponent entries start at 0: entry r goes into grid row r
    // + 1.
    const Index n =
        std::min<Index>(tables.SinglePlayerOpponentCount, static_cast<Index>(tables.SinglePlayerOpponents.size()) - 1);
    grid.Visible = false;
    grid.Clear();
    grid.ToolTipText = OpponentsGridTip;
    // n = -1 (an empty table) gives a single row. That row is the header, which then cannot be
    // fixed, so FixedRows falls to 0.
    grid.SetRows(std::max<Index>(n, -1) + 2);
    grid.SetCols(5);
    grid.FixedRows = grid.Rows() > 1 ? 1 : 0;
    grid.FixedCols = 0;
    static const char* const header[5] = {"Name", "Kills", "Deaths", "Efficiency", "Balance"};
    for (Index col = 0; col < 5; ++col) {
        grid.SetTextMatrix(0, col, header[col]);
        grid.SetColWidth(col, 800);
    }
    // Starting at 800 keeps the name column from ever being narrower than the others.
    double widest = 800;
    for (Index r = 0; r <= n; ++r) {
        const auto& o = tables.SinglePlayerOpponents[static_cast<std::size_t>(r)];
        // Cell 0 holds the opponent's list position; it is turned into a result row before its
        // name is looked up.
        const auto* position = std::get_if<double>(&o[0]);
        const std::string& name =
            RowName(context.Collection, display.ListedRow(position ? static_cast<Index>(*position) : -1));
        grid.SetTextMatrix(r + 1, 0, name);
        widest = std::max(widest, controls.MeasureText(name));
        grid.SetTextMatrix(r + 1, 1, DebriefText(o[1]));
        grid.SetTextMatrix(r + 1, 2, DebriefText(o[2]));
        // The grid's column order differs from the entry's: field 4 goes under "Efficiency" and
        // field 3 under "Balance".
        grid.SetTextMatrix(r + 1, 3, DebriefText(o[4]));
        grid.SetTextMatrix(r + 1, 4, DebriefText(o[3]));
    }
    grid.SetColWidth(0, std::round(widest));
    grid.Visible = true;
}

void UpDateSinglePlayerList(ViewContext& context)
{
    DisplayState& display = context.Display;
    ListBoxModel& list = context.Controls.PlayerList[0];
    // This recomputes DisplayCount and the listed rows that the loop below walks.
    FindPlayersToDisplay(context);
    // With no listed row, the list keeps its old entries and the view is not redrawn.
    if (display.DisplayCount < 1)
        return;
    list.Visible = false;
    list.Clear();
    Index chosen = 0;
    bool found = false;
    for (Index i = 0; i < display.DisplayCount; ++i) {
        const Index row = display.ListedRow(i);
        // Each entry carries its list position as item data, matching the positions that
        // SelectedPlayer uses.
        list.AddItem(RowName(context.Collection, row), i);
        // Only the first entry with the previous player's row is taken. If he is no longer listed,
        // chosen stays 0, the first entry.
        if (!found && row == display.SelectedPlayerRow) {
            chosen = i;
            found = true;
        }
    }
    // Selecting the entry runs the list's click handler, as a click would: it draws the view.
    list.ListIndex = chosen;
    // The list stays hidden while the click handler draws the view and is shown only afterwards.
    PlayerList_Click(context, 0);
    list.Visible = true;
}

void Players_Click(ViewContext& context)
{
    GridModel& grid = context.Controls.Players;
    SinglePlayerViewState& state = context.Display.SinglePlayer;
    if (!IsHeaderClick(grid))
        return;
    // The column is read before the view check because every header click stores it below, in
    // every view.
    const Index c = grid.Col;
    const shared::TableView view = context.Selection.CurrentView;
    if (view == shared::TableView::Ranking) {
        // Column 1 ("Names") stands for category 0, which has no data: the sort command says so.
        if (c >= 1 && context.Hooks.mnPopUpSortBy_Click)
            context.Hooks.mnPopUpSortBy_Click(context, static_cast<int>(context.Display.ColumnType(c - 1)) - 1);
        // The scroll happens on every header click in the Ranking view, even when column 0 was
        // clicked or no hook is set.
        grid.LeftCol = 2;
    } else if (view == shared::TableView::MapStatistics) {
        // Column j + 1 shows the category MapStatColumns(j); columns 0 and 1 are the name and
        // the player appearances.
        const MapStatTable& table = context.Display.MapStats;
        // The column is checked against both the stated count and the real size of MapStatColumns
        // before it is indexed.
        if (c > 1 && c - 1 <= table.MapStatColumnCount && c - 1 < static_cast<Index>(table.MapStatColumns.size()) &&
            context.Hooks.mnPopUpSortBy_Click)
            context.Hooks.mnPopUpSortBy_Click(
                context, static_cast<int>(table.MapStatColumns[static_cast<std::size_t>(c - 1)]) - 1);
    } else if (view == shared::TableView::SinglePlayer) {
        // The first click on a column sorts descending, a second click on the same column sorts
        // ascending, and a third click sorts descending again.
        SortByHeader(grid, state.PlayersSortDirection, c == state.PlayersSortColumn, SortDirection::Descending);
    }
    // The column is stored after the sort so that SortByHeader compares against the previous
    // click.
    state.PlayersSortColumn = c;
}

void Players_DblClick(ViewContext& context)
{
    if (context.Selection.CurrentView != shared::TableView::SinglePlayer)
        return;
    SinglePlayerViewState& state = context.Display.SinglePlayer;
    // Leaving map mode recomputes the debrief through the full drawing. Entering it redraws only
    // the main grid from the debrief already computed, so the opponents grid and the high scores
    // stay as they are.
    if (state.SinglePlayerMapMode) {
        state.SinglePlayerMapMode = false;
        DisplaySinglePlayer(context);
    } else {
        state.SinglePlayerMapMode = true;
        DisplaySinglePlayerMapData(context);
    }
}

} // namespace views
