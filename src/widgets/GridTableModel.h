#pragma once
// A Qt table model over a grid of the core (views::GridModel), read in place: no cell is copied.
// The grid's first fixed row is the horizontal header; the other rows are the model's rows, the
// grid's row r at model row r - 1 (r when the grid has no fixed row). Fixed columns and any
// further fixed rows keep the button-face look of fixed cells.

#include "views/GridModel.h"

#include <QAbstractTableModel>

#include <memory>

namespace widgets {

class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridTableModel(const views::GridModel& grid, QObject* parent = nullptr);

    // The grid has changed: the model reads it afresh.
    void Refresh();
    // False once the grid has gone before the model (its window lets its grids go before its
    // child widgets): the model then reads no cell.
    bool GridThere() const { return !presence_.expired(); }

    // The grid row shown as the header (-1 none), and the grid row of a model row.
    int HeaderRow() const { return headerRow_; }
    views::Index GridRow(int modelRow) const { return modelRow + (headerRow_ >= 0 ? 1 : 0); }
    int ModelRow(views::Index gridRow) const { return static_cast<int>(gridRow) - (headerRow_ >= 0 ? 1 : 0); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const views::GridModel& grid_;
    std::weak_ptr<const void> presence_;
    // Taken at each refresh, so that the model's shape changes only between resets.
    int headerRow_ = -1;
    int rows_ = 0;
    int cols_ = 0;

    QVariant CellData(views::Index row, views::Index col, int role) const;
    bool IsFixed(views::Index row, views::Index col) const;
};

} // namespace widgets
