#pragma once
// A table grid without a window: what the views draw into and what the window, the exports and
// the tests read. It holds what the main window's grids show: the size, the fixed rows and
// columns, the cell texts, fore and back colours and alignments, the column widths and
// alignments, the current cell and selection, visibility, the tooltip and the first scrollable
// row and column.
//
// Rows and columns count from 0. Reading outside the grid gives an empty cell; writing outside
// it is ignored (a view that writes a cell the grid does not have loses only that cell).

#include "shared/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace views {

using shared::Index;

// Colours are Windows colour values, red in the low byte.
using Color = std::uint32_t;
inline constexpr Color DefaultColor = 0xFFFFFFFFu; // the grid's own colour for the cell
inline constexpr Color ColorBlack = 0x000000u;
inline constexpr Color ColorRed = 0x0000FFu;
inline constexpr Color ColorBlue = 0xFF0000u;
// A reference to the system's button-face colour, not an RGB value.
inline constexpr Color ButtonFaceColor = 0x8000000Fu;

// Alignment codes of the cells and columns.
namespace Alignment {
constexpr int LeftTop = 0;
constexpr int LeftCenter = 1;
constexpr int CenterCenter = 4;
constexpr int RightCenter = 7;
constexpr int General = 9;     // text left, numbers right: the grid's start value
constexpr int FromColumn = -1; // a cell without its own alignment follows its column
} // namespace Alignment

// The grid's own sort of the rows below the fixed rows by the current column.
namespace GridSort {
constexpr int GenericAscending = 1; // cells that read as numbers as numbers, others as text
constexpr int GenericDescending = 2;
constexpr int NumericAscending = 3;
constexpr int NumericDescending = 4;
} // namespace GridSort

struct GridCell
{
    std::string Text;
    Color ForeColor = DefaultColor;
    Color BackColor = DefaultColor;
    int CellAlignment = Alignment::FromColumn;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

class GridModel
{
public:
    // Size. Growing keeps every cell and adds empty ones; shrinking drops the cells outside.
    Index Rows() const { return static_cast<Index>(cells_.size()); }
    Index Cols() const { return cols_; }
    void SetRows(Index rows);
    void SetCols(Index cols);
    Index FixedRows = 1;
    Index FixedCols = 1;

    // Empties every cell's text and formatting; the size, widths and alignments of the columns
    // stay.
    void Clear();
    // Back to an empty grid of 0 rows and 0 columns, every column setting forgotten.
    void Reset();

    const std::string& TextMatrix(Index row, Index col) const;
    void SetTextMatrix(Index row, Index col, std::string text);
    // The cell, or nullptr outside the grid.
    const GridCell* Cell(Index row, Index col) const;
    GridCell* Cell(Index row, Index col);

    void SetCellForeColor(Index row, Index col, Color color);
    void SetCellBackColor(Index row, Index col, Color color);
    void SetCellAlignment(Index row, Index col, int alignment);
    Color CellForeColor(Index row, Index col) const;
    Color CellBackColor(Index row, Index col) const;
    // The cell's own alignment, else its column's (the fixed-cell alignment in a fixed cell when
    // one is set).
    int EffectiveAlignment(Index row, Index col) const;

    // Column settings; a column outside the grid reads its start value. Widths are in twips,
    // -1 = the grid's default width.
    double ColWidth(Index col) const;
    void SetColWidth(Index col, double twips);
    int ColAlignment(Index col) const;
    void SetColAlignment(Index col, int alignment);
    int FixedAlignment(Index col) const; // Alignment::FromColumn when not set
    void SetFixedAlignment(Index col, int alignment);

    // The current cell and the far corner of the selection.
    Index Row = 0;
    Index Col = 0;
    Index RowSel = 0;
    Index ColSel = 0;
    // First scrollable row and column shown.
    Index TopRow = 1;
    Index LeftCol = 1;

    bool Visible = true;
    std::string ToolTipText;
    // The control's own width in twips as a view sets it; -1 = left to the window's layout.
    double Width = -1;

    // Sorts the rows below the fixed rows on column Col with a GridSort code; rows keep their
    // cells together. Equal keys keep their order. Any other code does nothing.
    void Sort(int code);

    // Expires when this grid goes, for a reader that may outlive it: a window's table widget goes
    // with the window's children, after the window's own grids. A copy of a grid has its own.
    std::weak_ptr<const void> Presence() const { return presence_.Token; }

private:
    struct PresenceToken
    {
        std::shared_ptr<const void> Token = std::make_shared<const int>(0);
        PresenceToken() = default;
        PresenceToken(const PresenceToken&) {}
        PresenceToken& operator=(const PresenceToken&) { return *this; }
    };

    PresenceToken presence_;
    std::vector<std::vector<GridCell>> cells_;
    Index cols_ = 0;
    std::vector<double> colWidths_;
    std::vector<int> colAlignments_;
    std::vector<int> fixedAlignments_;

    void GrowColumnSettings(Index col);
};

// Measures a text in the window's font, in twips.
using TextWidthFunction = std::function<double(std::string_view)>;
// Without a window: a fixed average character width of the default font.
double ApproximateTextWidth(std::string_view text);

// A list box: entries with their item data, the selected entry (-1 = none), visibility.
struct ListBoxModel
{
    std::vector<std::string> Items;
    std::vector<std::int64_t> ItemData;
    Index ListIndex = -1;
    bool Visible = true;
    std::string ToolTipText;

    Index ListCount() const { return static_cast<Index>(Items.size()); }
    void Clear()
    {
        Items.clear();
        ItemData.clear();
        ListIndex = -1;
    }
    void AddItem(std::string text, std::int64_t data = 0)
    {
        Items.push_back(std::move(text));
        ItemData.push_back(data);
    }
    // The selected entry's text, "" when none is selected.
    std::string Text() const
    {
        return ListIndex >= 0 && ListIndex < ListCount() ? Items[static_cast<std::size_t>(ListIndex)] : std::string();
    }
};

} // namespace views
