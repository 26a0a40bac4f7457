#pragma once
// The two grids of the player and clan editor: the players (name, clan, visible, id) with the
// search and the visible-only filter, and the clans (name, abbreviation).

#include "shared/Types.h"
#include "store/Collection.h"
#include "views/GridModel.h"

#include <string>
#include <vector>

namespace views {

inline constexpr double MinEditorColumnWidth = 1500; // twips

namespace PlayerColumn {
constexpr Index Name = 0;
constexpr Index Clan = 1;
constexpr Index Visible = 2;
constexpr Index ID = 3;
} // namespace PlayerColumn

struct PlayerListFilter
{
    bool VisibleOnly = false;
    std::string SearchText; // case-sensitive part of the name; "" lists every player
    Index SortCol = 0;      // sorted as text, ascending, also the ids
};

// Fills the players grid: a header row ("Player Name", "Clan", "Visible", "ID") and one row per
// player with a name that passes the filter, sorted on filter.SortCol as text.
void FillPlayerGrid(GridModel& grid, const store::Collection& collection, const PlayerListFilter& filter,
                    const TextWidthFunction& textWidth = ApproximateTextWidth);

// Sorts the player rows on col: as numbers ascending for the id column, else as text.
void SortPlayerGrid(GridModel& grid, Index col, bool descending);

// The clans grid: a header row ("Clan Name", "Clan Abriv.") and one row per clan with a name,
// sorted by name. Returns the ClanID of each row (index 0 for the header holds 0). With no clan in
// the collection the grid is left as it is and the old ids are returned.
std::vector<shared::Id> FillClanGrid(GridModel& grid, const store::Collection& collection,
                                     const std::vector<shared::Id>& oldRowIds,
                                     const TextWidthFunction& textWidth = ApproximateTextWidth);

// The player of a row of the players grid; 0 for the header row and rows outside the grid.
shared::Id PlayerOfRow(const GridModel& grid, Index row);
// The row that lists the player; 0 (the header row) when none does.
Index RowOfPlayer(const GridModel& grid, shared::Id player);
// The players of the selected rows (from the lower to the higher of Row and RowSel), header left out.
std::vector<shared::Id> SelectedPlayers(const GridModel& grid);
// The clans of the selected rows of the clans grid.
std::vector<shared::Id> SelectedClans(const GridModel& grid, const std::vector<shared::Id>& rowIds);

} // namespace views
