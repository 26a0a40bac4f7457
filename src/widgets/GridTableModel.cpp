/*
 * Answers Qt's table queries by reading the grid's cells on each call, through CellData, which
 * both data and the horizontal header use. Only Refresh takes the header row and the row and
 * column counts, between a reset's begin and end, so views see the shape change there alone. Model
 * rows map to grid rows one further down when a header row exists.
 */
#include "widgets/GridTableModel.h"

#include "widgets/Conversions.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <algorithm>

namespace widgets {

GridTableModel::GridTableModel(const views::GridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), presence_(grid.Presence())
{
    Refresh();
}

void GridTableModel::Refresh()
{
    // With the grid gone the last shape stays and no reset is announced.
    if (!GridThere())
        return;
    beginResetModel();
    // A negative row count clamps to 0. Example: 5 grid rows with FixedRows 1 give headerRow_ 0
    // and rows_ 4; with FixedRows 0 they give -1 and 5.
    const auto rows = static_cast<int>(std::max<views::Index>(grid_.Rows(), 0));
    headerRow_ = grid_.FixedRows >= 1 && rows >= 1 ? 0 : -1;
    rows_ = rows - (headerRow_ >= 0 ? 1 : 0);
    cols_ = static_cast<int>(std::max<views::Index>(grid_.Cols(), 0));
    endResetModel();
}

int GridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

bool GridTableModel::IsFixed(views::Index row, views::Index col) const
{
    return row < grid_.FixedRows || col < grid_.FixedCols;
}

QVariant GridTableModel::CellData(views::Index row, views::Index col, int role) const
{
    if (!GridThere())
        return {};
    const views::GridCell* cell = grid_.Cell(row, col);
    if (cell == nullptr)
        return {};
    const QPalette palette = QApplication::palette();
    switch (role) {
    case Qt::DisplayRole: return FromUtf8(cell->Text);
    case Qt::ForegroundRole:
        // A colour the conversion turns down gives no value, so the view's own text colour stays.
        if (const auto color = FromWindowsColor(cell->ForeColor, palette))
            return *color;
        return {};
    case Qt::BackgroundRole:
        if (const auto color = FromWindowsColor(cell->BackColor, palette))
            return *color;
        // Fixed cells without a colour of their own take the palette's button colour.
        if (IsFixed(row, col))
            return palette.color(QPalette::Button);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(FromAlignmentCode(grid_.EffectiveAlignment(row, col), FromUtf8(cell->Text)));
    default: return {};
    }
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    // The counts from the last refresh bound the index, so a grid grown since is not read past
    // them.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= cols_)
        return {};
    return CellData(GridRow(index.row()), index.column(), role);
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row labels number the model rows from 1, apart from the grid's header row.
        if (role == Qt::DisplayRole && section >= 0 && section < rows_)
            return QString::number(section + 1);
        return {};
    }
    if (headerRow_ < 0 || section < 0 || section >= cols_)
        return {};
    // The header keeps its own background instead of the button colour given to fixed cells.
    if (role == Qt::BackgroundRole)
        return {};
    return CellData(headerRow_, section, role);
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace widgets
