#pragma once
// A table widget that shows a grid of the core (views::GridModel) as the grid describes it:
// texts, colours, alignments, column widths in twips, the first fixed row as a header and the
// fixed columns frozen at the left while the rest scrolls, visibility, tooltip and the first
// scrollable row and column shown.
// Clicks write the grid's current cell and selection (a header click selects the whole column,
// as the views expect) and are then signalled, so that the window calls the views' handler.

#include "views/GridModel.h"
#include "widgets/GridTableModel.h"

#include <QTableView>

#include <vector>

namespace widgets {

class GridView : public QTableView
{
    Q_OBJECT
public:
    explicit GridView(views::GridModel& grid, QWidget* parent = nullptr);

    views::GridModel& Grid() { return grid_; }
    GridTableModel& TableModel() { return model_; }
    // The view of the frozen fixed columns; hidden while the grid has none to freeze.
    QTableView* FrozenColumns() const { return frozen_; }

    // Reads the grid afresh. A grid whose contents did not change keeps its scroll position and
    // current cell.
    void Refresh();

    // For grids whose operations act on a range of rows (the player editor's): whole rows are
    // selected, one or a range of them (Shift with a click or the arrow keys), and the grid's
    // Row .. RowSel always names the rows shown selected, both ways. A header click then leaves
    // the selection as it is and is signalled as HeaderSectionClicked.
    void SetRowRangeSelection(bool on);

    // Where a person clicks on the grid's cell (row 0 is the header when the grid has a fixed
    // row): the widget that takes the mouse there and the point in it; no widget when the cell is
    // not shown.
    struct ClickPoint
    {
        QWidget* Widget = nullptr;
        QPoint Position;
    };
    ClickPoint CellPoint(views::Index row, views::Index col) const;

signals:
    void Clicked();
    void DoubleClicked();
    // The right mouse button, at this global position. The row under the pointer is the grid's
    // current row by then.
    void RightButtonPressed(const QPoint& globalPos);
    // A header cell was clicked (grids with row ranges only).
    void HeaderSectionClicked(int col);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    views::GridModel& grid_;
    GridTableModel model_;
    QTableView* frozen_ = nullptr;
    int frozenCols_ = 0;
    std::size_t shownFingerprint_ = 0;
    bool rowRanges_ = false;
    bool showingSelection_ = false;
    int shownOffset_ = 0;   // the horizontal scroll position last shown
    int sidewaysWheel_ = 0; // eighths of a degree turned with Shift held, not yet a whole column

    // The horizontal scroll positions that put a scrollable column's left edge at the frozen
    // columns' right edge, in increasing order.
    std::vector<int> ColumnStops() const;
    // Moves a scroll position between two stops on to the next stop in the direction it went.
    void StopAtColumn(int value);

    void SetCurrentCell(const QModelIndex& index);
    void CellClicked(const QModelIndex& index);
    void CellDoubleClicked(const QModelIndex& index);
    void HeaderClicked(int section);
    void RightPressedAt(const QTableView& view, const QPoint& pos);
    void HeaderRightPressedAt(const QTableView& view, const QPoint& pos);
    // Row ranges: the rows the table shows selected into the grid, and the grid's into the table.
    void TakeSelection();
    void ShowGridSelection();
    void ApplyColumns(QTableView& view);
    void UpdateFrozenGeometry();
    int FrozenWidth() const;
};

} // namespace widgets
