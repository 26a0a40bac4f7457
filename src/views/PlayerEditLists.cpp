/*
 * Builds and sorts the editors' player and clan lists on GridModel grids, and maps the selected
 * grid rows back to ids. Body rows are copied out as string vectors, sorted stably and written
 * back under the fixed header row. The player grid carries each player's id as text in its ID
 * column, which PlayerOfRow, RowOfPlayer and SelectedPlayers read back. The clan grid has no id
 * column, so FillClanGrid returns a list of ids parallel to its rows, and SelectedClans needs that
 * list.
 */
#include "views/PlayerEditLists.h"

#include "shared/Text.h"

#include <algorithm>
#include <charconv>

namespace views {

namespace {

std::size_t At(Index i) { return static_cast<std::size_t>(i); }

using Row = std::vector<std::string>;

// Text order: letter case ignored first, then the exact bytes, so the order is total.
bool TextLess(const std::string& a, const std::string& b)
{
    // Two case-blind comparisons are made. When neither string is less, the two differ at most in
    // case, and byte order breaks the tie: "ABC" and "abc" are equal case-blind, then "ABC" comes
    // first because 'A' is below 'a'.
    const auto lower = [](char ch) { return shared::AsciiLower(ch); };
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [&](char x, char y) { return lower(x) < lower(y); });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [&](char x, char y) { return lower(x) < lower(y); });
    if (less || greater)
        return less;
    return a < b;
}

long long Number(const std::string& text)
{
    long long n = 0;
    // from_chars leaves n at 0 when the text does not start with a number, so empty or non-numeric
    // cells count as 0; "12ab" reads as 12.
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

std::vector<Row> BodyRows(const GridModel& grid)
{
    std::vector<Row> rows;
    // Rows start after the fixed rows, so the header is never sorted with the body.
    for (Index r = grid.FixedRows; r < grid.Rows(); ++r) {
        Row row;
        for (Index c = 0; c < grid.Cols(); ++c)
            row.push_back(grid.TextMatrix(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

void WriteBodyRows(GridModel& grid, const std::vector<Row>& rows)
{
    // Rows are written back from the first body row, so the grid must already have FixedRows +
    // rows.size() rows.
    Index r = grid.FixedRows;
    for (const Row& row : rows) {
        for (Index c = 0; c < static_cast<Index>(row.size()); ++c)
            grid.SetTextMatrix(r, c, row[At(c)]);
        ++r;
    }
}

void SortRows(std::vector<Row>& rows, Index col, bool numeric, bool descending)
{
    // stable_sort keeps rows with equal keys in their previous order; descending swaps the
    // arguments rather than negating the result, so ties still stay in place.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const std::string& x = a[At(col)];
        const std::string& y = b[At(col)];
        if (numeric)
            return descending ? Number(y) < Number(x) : Number(x) < Number(y);
        return descending ? TextLess(y, x) : TextLess(x, y);
    });
}

std::vector<Index> SelectedRows(const GridModel& grid)
{
    std::vector<Index> rows;
    // Row and RowSel may be in either order and are clipped to the body: Row 5, RowSel 2 and
    // FixedRows 1 give rows 2 to 5, while Row and RowSel both 0 give nothing.
    const Index from = std::max<Index>(std::min(grid.Row, grid.RowSel), grid.FixedRows);
    const Index to = std::min<Index>(std::max(grid.Row, grid.RowSel), grid.Rows() - 1);
    for (Index r = from; r <= to; ++r)
        rows.push_back(r);
    return rows;
}

} // namespace

void FillPlayerGrid(GridModel& grid, const store::Collection& c, const PlayerListFilter& filter,
                    const TextWidthFunction& textWidth)
{
    grid.Reset();
    grid.FixedCols = 0;
    grid.FixedRows = 1;
    grid.SetCols(4);
    grid.SetRows(1);
    grid.SetTextMatrix(0, PlayerColumn::Name, "Player Name");
    grid.SetTextMatrix(0, PlayerColumn::Clan, "Clan");
    grid.SetTextMatrix(0, PlayerColumn::Visible, "Visible");
    grid.SetTextMatrix(0, PlayerColumn::ID, "ID");

    std::vector<Row> rows;
    double nameWidth = MinEditorColumnWidth;
    // Ids start at 1, and the loop also stops at the end of PlayerNames, so a PlayerCount larger
    // than the name list cannot read past it; empty names are skipped.
    for (shared::Id p = 1; p <= c.PlayerCount && At(p) < c.PlayerNames.size(); ++p) {
        const std::string& name = c.PlayerNames[At(p)];
        if (name.empty())
            continue;
        // A player without a visibility flag counts as hidden.
        const bool visible = At(p) < c.PlayerVisibleFlags.size() && c.PlayerVisibleFlags[At(p)];
        if (filter.VisibleOnly && !visible)
            continue;
        // The search is a case-sensitive substring match, and an empty search text keeps every
        // name.
        if (!filter.SearchText.empty() && name.find(filter.SearchText) == std::string::npos)
            continue;
        // A clan id of 0, or one beyond ClanNames, leaves the clan cell empty.
        const shared::Id clan = At(p) < c.PlayerClanIDs.size() ? c.PlayerClanIDs[At(p)] : 0;
        std::string clanName;
        if (clan > 0 && At(clan) < c.ClanNames.size())
            clanName = c.ClanNames[At(clan)].Name;
        rows.push_back({name, clanName, visible ? "Yes" : "No", std::to_string(p)});
        nameWidth = std::max(nameWidth, textWidth(name));
    }
    // The clan column is sized over every clan, not only the clans of the listed players.
    double clanWidth = MinEditorColumnWidth;
    for (shared::Id clan = 1; clan <= c.ClanCount && At(clan) < c.ClanNames.size(); ++clan)
        clanWidth = std::max(clanWidth, textWidth(c.ClanNames[At(clan)].Name));
    grid.SetColWidth(PlayerColumn::Name, nameWidth);
    grid.SetColWidth(PlayerColumn::Clan, clanWidth);

    // A sort column outside 0 to 3 falls back to the name column; rows are sorted ascending in
    // text order.
    const Index sortCol = filter.SortCol >= 0 && filter.SortCol < 4 ? filter.SortCol : 0;
    SortRows(rows, sortCol, false, false);
    grid.SetRows(static_cast<Index>(rows.size()) + 1);
    WriteBodyRows(grid, rows);
    grid.Col = sortCol;
    grid.ColSel = sortCol;
    // The selection goes to the first body row, or to the header when no player is listed.
    grid.Row = rows.empty() ? 0 : 1;
    grid.RowSel = grid.Row;
}

void SortPlayerGrid(GridModel& grid, Index col, bool descending)
{
    if (col < 0 || col >= grid.Cols())
        return;
    std::vector<Row> rows = BodyRows(grid);
    // The ID column is always sorted numerically ascending whatever descending says; every other
    // column is sorted as text in the requested direction.
    const bool numeric = col == PlayerColumn::ID;
    SortRows(rows, col, numeric, numeric ? false : descending);
    WriteBodyRows(grid, rows);
    // Only the column cursor moves; Row and RowSel keep their row numbers.
    grid.Col = col;
}

std::vector<shared::Id> FillClanGrid(GridModel& grid, const store::Collection& c,
                                     const std::vector<shared::Id>& oldRowIds, const TextWidthFunction& textWidth)
{
    // Without clans, the grid is left as it was and the old ids are returned unchanged, so they
    // still match the rows shown.
    if (c.ClanCount <= 0)
        return oldRowIds;
    grid.Reset();
    grid.FixedCols = 0;
    grid.FixedRows = 1;
    grid.SetCols(2);
    grid.SetRows(1);
    grid.SetTextMatrix(0, 0, "Clan Name");
    grid.SetTextMatrix(0, 1, "Clan Abriv.");
    struct ClanRow
    {
        shared::Id Id;
        Row Cells;
    };
    std::vector<ClanRow> rows;
    double nameWidth = MinEditorColumnWidth;
    for (shared::Id clan = 1; clan <= c.ClanCount && At(clan) < c.ClanNames.size(); ++clan) {
        const store::ClanName& names = c.ClanNames[At(clan)];
        if (names.Name.empty())
            continue;
        rows.push_back({clan, {names.Name, names.Abr}});
        nameWidth = std::max(nameWidth, textWidth(names.Name));
    }
    grid.SetColWidth(0, nameWidth);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ClanRow& a, const ClanRow& b) { return TextLess(a.Cells[0], b.Cells[0]); });
    grid.SetRows(static_cast<Index>(rows.size()) + 1);
    // ids[r] is the clan id of grid row r; element 0 is a placeholder 0 for the header, which
    // SelectedClans skips.
    std::vector<shared::Id> ids{0};
    Index r = 1;
    for (const ClanRow& row : rows) {
        grid.SetTextMatrix(r, 0, row.Cells[0]);
        grid.SetTextMatrix(r, 1, row.Cells[1]);
        ids.push_back(row.Id);
        ++r;
    }
    grid.Col = 0;
    grid.ColSel = 0;
    grid.Row = rows.empty() ? 0 : 1;
    grid.RowSel = grid.Row;
    return ids;
}

shared::Id PlayerOfRow(const GridModel& grid, Index row)
{
    if (row < grid.FixedRows || row >= grid.Rows())
        return 0;
    // The ID cell's text is read back as a number, so a non-numeric cell gives 0, meaning no
    // player.
    return static_cast<shared::Id>(Number(grid.TextMatrix(row, PlayerColumn::ID)));
}

Index RowOfPlayer(const GridModel& grid, shared::Id player)
{
    // An id of 0 or below is never searched for; 0 is returned both for that and when no row
    // matches, since row 0 is the header and never a body row.
    for (Index r = grid.FixedRows; player > 0 && r < grid.Rows(); ++r)
        if (PlayerOfRow(grid, r) == player)
            return r;
    return 0;
}

std::vector<shared::Id> SelectedPlayers(const GridModel& grid)
{
    std::vector<shared::Id> players;
    for (const Index r : SelectedRows(grid))
        if (const shared::Id p = PlayerOfRow(grid, r); p > 0)
            players.push_back(p);
    return players;
}

std::vector<shared::Id> SelectedClans(const GridModel& grid, const std::vector<shared::Id>& rowIds)
{
    std::vector<shared::Id> clans;
    for (const Index r : SelectedRows(grid))
        if (At(r) < rowIds.size() && rowIds[At(r)] > 0)
            clans.push_back(rowIds[At(r)]);
    return clans;
}

} // namespace views
