#pragma once
// Map Statistics: one row per distinct map name of the selected patch with the player appearances
// and the category sums over all its maps, ordered by appearances, then a totals row. While the
// mode is on, CurrentView is Map Statistics and SelectionMode is Map Statistics.

#include "views/DisplayState.h"

#include <string_view>

namespace views {

inline constexpr std::string_view MapStatTotalsLabel = "Totals/ Av";

// Rebuilds DisplayState::MapNameList for SelectedPatch and hands it to the tree or the map-name
// chooser (hook). In chooser mode the chooser shows the first entry.
void UpDateChooseMapForMap(ViewContext& context);

// Fills DisplayState::MapStats: per map name, fresh result tables, the name's maps replayed, the
// derived columns and the listed rows (filters and top rows as for any table), their sums stored
// as the name's row; then the order and the totals. Each name starts from fresh tables, yet only
// the rows the previous name used are cleared, so the work follows the frags and the rows in use,
// not the number of players. Returns true when Escape stopped it (the rows done so far stay, with
// their totals). Leaves the result tables holding the last name.
bool CalculateAllMapStats(ViewContext& context);

// Stores the sums of the current result tables as row `row` (the name is MapNameForMapMode).
// calculation is the replay's context; candidateRows are the rows that may hold anything, in
// ascending order (the replay's active rows).
void CalculateOneMapStats(ViewContext& context, stats::CalculationContext& calculation, Index row,
                          std::span<const Index> candidateRows);

// Orders the rows by player appearances (highest first), builds the totals row ("FPH" is the
// average of the rows) and the list of columns whose total is not 0.
void CalculateTotOfMapStats(ViewContext& context);

// Draws DisplayState::MapStats into the main grid; nothing when there is no row.
void DisplayMapStats(ViewContext& context);

// View > Table > "Map Statistics": switches the mode on (menus disabled, tree disabled, all names
// recalculated and drawn) or off (BackToTreeOrChoosers, then recalculated and drawn).
void MnAllMapStats_Click(ViewContext& context);

// Whether the window is in a selection mode other than the tree or the choosers (selection mode
// 1), or still shows one's marks: Map Statistics or a map selection item checked, the tree
// disabled, the map-name chooser in place of the game and map choosers.
bool SelectionModeOn(const ViewContext& context);

// Back to choosing by the tree or the choosers (selection mode 1) from Map Statistics or a map
// selection mode ("Scores by Maps", "Last x Maps", "Last x Kills"): the mode's check marks off,
// the menus it disabled enabled again by the window's rules, the "Last x" counts unused, the tree
// enabled, in chooser mode the game and map choosers shown again with the game and map they hold.
// Leaving Map Statistics makes the view whose View > Table item is checked current (Ranking when
// none is). The tree is not rebuilt: for callers that build it (or the choosers) anew themselves.
// Nothing is recalculated. Returns false, with nothing changed, when no mode was on.
bool LeaveSelectionMode(ViewContext& context);

// LeaveSelectionMode, and in tree mode the tree rebuilt with all games chosen. Nothing is
// recalculated; without a mode on nothing changes.
void BackToTreeOrChoosers(ViewContext& context);

// Every way back to the Ranking that is not the user's own choice of the view (the end of an
// export, File > Open, an editor closing): whatever mode the window was in, it shows the Ranking
// of what the tree or the choosers choose, with the weapon list of that selection, one view item
// checked. The results are counted again when a mode was on, a weapon filter was set or they are
// stale.
void ShowRankingOfTreeOrChoosers(ViewContext& context);

// A category editor (formulas, display configuration) closed: ShowRankingOfTreeOrChoosers,
// recalculated with the edited categories.
void ShowRankingAfterEditor(ViewContext& context);

// The menu state of the mode: with enable false, the window's own menu rules run and then every
// view item, popup view item and map selection item is disabled, and with maps "&Delete" and
// "&Rename" too; with enable true they are enabled and then the window's rules decide.
void DisableMenuesForMapStats(ViewContext& context, bool enable);

} // namespace views
