/*
 * Keeps the grid as a vector of rows, each row a vector of cols_ cells, beside three per-column
 * settings vectors that grow on demand. Every cell read and write goes through Cell, which checks
 * the bounds, so reads outside fall back to defaults and writes outside do nothing. Column
 * settings are written only for columns inside the grid, while their readers check just the
 * settings vectors. Sort moves whole row vectors, so a cell's text and formatting travel with
 * their row.
 */
#include "views/GridModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace views {

namespace {

const std::string& EmptyText()
{
    // A function-local static gives TextMatrix a reference that outlives the call for cells
    // outside the grid.
    static const std::string empty;
    return empty;
}

// A cell text that reads as a number: optional blanks, a sign, digits with at most one point.
std::optional<double> NumberOfText(std::string_view text)
{
    // Only spaces are trimmed; a leading tab or other blank makes the text fail to read as a
    // number.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    // from_chars takes a leading minus but not a plus, so the plus is dropped here: " +12.5 "
    // gives 12.5.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    // The whole trimmed text must parse, so "12abc" and "1e3" stop early and are refused;
    // infinities and NaN are refused too.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

void GridModel::SetRows(Index rows)
{
    // A negative count counts as 0; new rows come in with cols_ default cells each, so every row
    // has the same length.
    rows = std::max<Index>(rows, 0);
    cells_.resize(static_cast<std::size_t>(rows), std::vector<GridCell>(static_cast<std::size_t>(cols_)));
}

void GridModel::SetCols(Index cols)
{
    cols_ = std::max<Index>(cols, 0);
    for (auto& row : cells_)
        row.resize(static_cast<std::size_t>(cols_));
    // Makes the settings vectors cover every column. They never shrink here, so a column dropped
    // and later added back finds its old width and alignments. With 0 columns the call gets -1 and
    // does nothing.
    GrowColumnSettings(cols_ - 1);
}

void GridModel::Clear()
{
    for (auto& row : cells_)
        for (auto& cell : row)
            cell = GridCell{};
}

// Unlike Clear this drops the column settings too; FixedRows, FixedCols, TopRow, LeftCol, Visible,
// ToolTipText and Width keep their values.
void GridModel::Reset()
{
    cells_.clear();
    cols_ = 0;
    colWidths_.clear();
    colAlignments_.clear();
    fixedAlignments_.clear();
    Row = Col = RowSel = ColSel = 0;
}

const GridCell* GridModel::Cell(Index row, Index col) const
{
    if (row < 0 || col < 0 || row >= Rows() || col >= cols_)
        return nullptr;
    return &cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

GridCell* GridModel::Cell(Index row, Index col)
{
    if (row < 0 || col < 0 || row >= Rows() || col >= cols_)
        return nullptr;
    return &cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

const std::string& GridModel::TextMatrix(Index row, Index col) const
{
    const GridCell* cell = Cell(row, col);
    return cell ? cell->Text : EmptyText();
}

void GridModel::SetTextMatrix(Index row, Index col, std::string text)
{
    if (GridCell* cell = Cell(row, col))
        cell->Text = std::move(text);
}

void GridModel::SetCellForeColor(Index row, Index col, Color color)
{
    if (GridCell* cell = Cell(row, col))
        cell->ForeColor = color;
}

void GridModel::SetCellBackColor(Index row, Index col, Color color)
{
    if (GridCell* cell = Cell(row, col))
        cell->BackColor = color;
}

void GridModel::SetCellAlignment(Index row, Index col, int alignment)
{
    if (GridCell* cell = Cell(row, col))
        cell->CellAlignment = alignment;
}

Color GridModel::CellForeColor(Index row, Index col) const
{
    const GridCell* cell = Cell(row, col);
    return cell ? cell->ForeColor : DefaultColor;
}

Color GridModel::CellBackColor(Index row, Index col) const
{
    const GridCell* cell = Cell(row, col);
    return cell ? cell->BackColor : DefaultColor;
}

int GridModel::EffectiveAlignment(Index row, Index col) const
{
    // Three levels are tried in turn: the cell's own code, then for a cell in a fixed row or
    // column the fixed alignment of its column, then the column alignment. Header cell (0, 2) with
    // no code of its own, FixedRows 1 and fixed alignment CenterCenter gives 4; an ordinary cell
    // of an unset column gives General, 9.
    const GridCell* cell = Cell(row, col);
    if (cell && cell->CellAlignment != Alignment::FromColumn)
        return cell->CellAlignment;
    if ((row < FixedRows || col < FixedCols) && FixedAlignment(col) != Alignment::FromColumn)
        return FixedAlignment(col);
    return ColAlignment(col);
}

void GridModel::GrowColumnSettings(Index col)
{
    if (col < 0)
        return;
    // Only the new tail gets the start values (-1 width, General, FromColumn), so columns already
    // set keep theirs; col 3 on empty vectors gives size 4.
    const auto size = static_cast<std::size_t>(col) + 1;
    if (colWidths_.size() < size) {
        colWidths_.resize(size, -1.0);
        colAlignments_.resize(size, Alignment::General);
        fixedAlignments_.resize(size, Alignment::FromColumn);
    }
}

double GridModel::ColWidth(Index col) const
{
    return col >= 0 && col < static_cast<Index>(colWidths_.size()) ? colWidths_[static_cast<std::size_t>(col)] : -1.0;
}

void GridModel::SetColWidth(Index col, double twips)
{
    if (col < 0 || col >= cols_)
        return;
    GrowColumnSettings(col);
    colWidths_[static_cast<std::size_t>(col)] = twips;
}

int GridModel::ColAlignment(Index col) const
{
    return col >= 0 && col < static_cast<Index>(colAlignments_.size()) ? colAlignments_[static_cast<std::size_t>(col)]
                                                                       : Alignment::General;
}

void GridModel::SetColAlignment(Index col, int alignment)
{
    if (col < 0 || col >= cols_)
        return;
    GrowColumnSettings(col);
    colAlignments_[static_cast<std::size_t>(col)] = alignment;
}

int GridModel::FixedAlignment(Index col) const
{
    return col >= 0 && col < static_cast<Index>(fixedAlignments_.size())
               ? fixedAlignments_[static_cast<std::size_t>(col)]
               : Alignment::FromColumn;
}

void GridModel::SetFixedAlignment(Index col, int alignment)
{
    if (col < 0 || col >= cols_)
        return;
    GrowColumnSettings(col);
    fixedAlignments_[static_cast<std::size_t>(col)] = alignment;
}

void GridModel::Sort(int code)
{
    // Codes outside 1..4, a current column outside the grid and a grid with no row below the fixed
    // rows all leave the rows as they are.
    if (code < GridSort::GenericAscending || code > GridSort::NumericDescending)
        return;
    if (Col < 0 || Col >= cols_ || FixedRows >= Rows())
        return;
    const auto column = static_cast<std::size_t>(Col);
    const bool descending = code == GridSort::GenericDescending || code == GridSort::NumericDescending;
    const bool numeric = code == GridSort::NumericAscending || code == GridSort::NumericDescending;
    // -1 when a is before b in ascending order, 1 after, 0 equal.
    const auto compare = [&](const std::vector<GridCell>& a, const std::vector<GridCell>& b) {
        const std::string& ta = a[column].Text;
        const std::string& tb = b[column].Text;
        const std::optional<double> na = NumberOfText(ta);
        const std::optional<double> nb = NumberOfText(tb);
        // Numeric codes compare every pair as numbers, a text that is not a number counting as 0;
        // generic codes use numbers only when both texts read as numbers. Generic "9" vs "10" puts
        // 9 first, while "10" vs "abc" falls to text.
        if (numeric || (na && nb)) {
            const double va = na.value_or(0.0);
            const double vb = nb.value_or(0.0);
            return va < vb ? -1 : va > vb ? 1 : 0;
        }
        // Byte-wise comparison, so "B" sorts before "a".
        const int c = ta.compare(tb);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    // A negative FixedRows counts as 0; descending only flips the comparison, so equal keys still
    // keep their order.
    std::stable_sort(cells_.begin() + static_cast<std::ptrdiff_t>(std::max<Index>(FixedRows, 0)), cells_.end(),
                     [&](const auto& a, const auto& b) {
                         const int c = compare(a, b);
                         return descending ? c > 0 : c < 0;
                     });
}

double ApproximateTextWidth(std::string_view text)
{
    // About 90 twips per character of the default 8-point sans-serif font; continuation bytes of
    // a UTF-8 character add nothing.
    double width = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            width += 90.0;
    return width;
}

} // namespace views
