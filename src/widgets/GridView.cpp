#include "widgets/GridView.h"

#include "widgets/Conversions.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>
#include <string>

namespace widgets {

namespace {

// A column the grid leaves at its default width.
constexpr int DefaultColumnPixels = 64;

void SetUpTable(QTableView& view)
{
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    view.setWordWrap(false);
    view.verticalHeader()->hide();
    view.horizontalHeader()->setSectionsClickable(true);
    view.horizontalHeader()->setHighlightSections(false);
    view.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view.horizontalHeader()->setMinimumSectionSize(0);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Everything of the grid that the table shows, folded into one number.
std::size_t Fingerprint(const views::GridModel& grid)
{
    std::size_t seed = 1;
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    const std::hash<std::string> text;
    const std::hash<double> number;
    mix(static_cast<std::size_t>(grid.Rows()));
    mix(static_cast<std::size_t>(grid.Cols()));
    mix(static_cast<std::size_t>(grid.FixedRows));
    mix(static_cast<std::size_t>(grid.FixedCols));
    mix(number(grid.Width));
    for (views::Index col = 0; col < grid.Cols(); ++col) {
        mix(number(grid.ColWidth(col)));
        mix(static_cast<std::size_t>(grid.ColAlignment(col)));
        mix(static_cast<std::size_t>(grid.FixedAlignment(col)));
    }
    for (views::Index row = 0; row < grid.Rows(); ++row)
        for (views::Index col = 0; col < grid.Cols(); ++col) {
            const views::GridCell* cell = grid.Cell(row, col);
            mix(text(cell->Text));
            mix(cell->ForeColor);
            mix(cell->BackColor);
            mix(static_cast<std::size_t>(cell->CellAlignment));
        }
    return seed;
}

} // namespace

GridView::GridView(views::GridModel& grid, QWidget* parent) : QTableView(parent), grid_(grid), model_(grid)
{
    SetUpTable(*this);
    setModel(&model_);

    frozen_ = new QTableView(this);
    SetUpTable(*frozen_);
    frozen_->setModel(&model_);
    frozen_->setSelectionModel(selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    viewport()->stackUnder(frozen_);
    frozen_->hide();
    // The wheel over the frozen columns turns the whole table, Shift+wheel as much as elsewhere.
    frozen_->viewport()->installEventFilter(this);

    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Scrolled sideways, the grid moves by whole columns: a column half under the frozen ones would
    // show its values (right-aligned numbers) beside the names while its header (left-aligned)
    // lies under the frozen header.
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &GridView::StopAtColumn);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < frozenCols_) {
            frozen_->setColumnWidth(section, size);
            UpdateFrozenGeometry();
        }
    });

    for (QTableView* view : {static_cast<QTableView*>(this), frozen_}) {
        connect(view, &QAbstractItemView::clicked, this, &GridView::CellClicked);
        connect(view, &QAbstractItemView::doubleClicked, this, &GridView::CellDoubleClicked);
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::HeaderClicked);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { RightPressedAt(*view, pos); });
        // On the header row no row is under the pointer; the popup opens there all the same.
        view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view->horizontalHeader(), &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { HeaderRightPressedAt(*view, pos); });
    }
}

void GridView::ApplyColumns(QTableView& view)
{
    QHeaderView* header = view.horizontalHeader();
    header->setVisible(model_.HeaderRow() >= 0);
    for (int col = 0; col < model_.columnCount(); ++col) {
        const double twips = grid_.ColWidth(col);
        // A width of 0 hides the column, as in the grid the views were written for.
        view.setColumnHidden(col, twips == 0);
        int pixels = twips < 0 ? DefaultColumnPixels : std::max(TwipsToPixels(twips), 1);
        // The widths were chosen for a narrower font than this screen's: a header keeps its text.
        if (header->isVisible() && twips != 0) {
            const QString text = model_.headerData(col, Qt::Horizontal).toString();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            if (!text.isEmpty())
                pixels = std::max(pixels, header->fontMetrics().horizontalAdvance(text) + 2 * margin + 2);
        }
        view.setColumnWidth(col, pixels);
    }
}

void GridView::Refresh()
{
    if (!model_.GridThere())
        return;
    const std::size_t fingerprint = Fingerprint(grid_);
    const bool changed = fingerprint != shownFingerprint_;
    shownFingerprint_ = fingerprint;
    setToolTip(FromUtf8(grid_.ToolTipText));
    frozen_->setToolTip(toolTip());
    setVisible(grid_.Visible);
    if (!changed) {
        ShowGridSelection();
        return;
    }

    model_.Refresh();
    ApplyColumns(*this);
    frozenCols_ = static_cast<int>(std::clamp<views::Index>(grid_.FixedCols, 0, grid_.Cols()));
    if (frozenCols_ > 0 && frozenCols_ < model_.columnCount()) {
        ApplyColumns(*frozen_);
        for (int col = frozenCols_; col < model_.columnCount(); ++col)
            frozen_->setColumnHidden(col, true);
        frozen_->show();
        UpdateFrozenGeometry();
    } else {
        frozenCols_ = 0;
        frozen_->hide();
    }

    // The grid's own width (grid_.Width) is not applied: the window lays the grid out after every
    // drawing, and its layout gives the grid its width in every view.

    // The grid's current cell is where its views last wrote, not a place to show: the table
    // scrolls to the first scrollable row and column the grid names instead. A grid left at its
    // first column of 1 opens at its left also without a fixed column, where 1 would hide the
    // names of the first column.
    verticalScrollBar()->setValue(std::max(model_.ModelRow(grid_.TopRow), 0));
    const int left =
        static_cast<int>(std::clamp<views::Index>(grid_.LeftCol, 0, std::max(model_.columnCount() - 1, 0)));
    horizontalScrollBar()->setValue(left <= std::max(frozenCols_, 1) || model_.columnCount() == 0
                                        ? 0
                                        : horizontalHeader()->sectionPosition(left) - FrozenWidth());
    ShowGridSelection();
}

int GridView::FrozenWidth() const
{
    int width = 0;
    for (int col = 0; col < frozenCols_; ++col)
        if (!isColumnHidden(col))
            width += columnWidth(col);
    return width;
}

void GridView::UpdateFrozenGeometry()
{
    if (frozenCols_ == 0)
        return;
    frozen_->setGeometry(frameWidth(), frameWidth(), FrozenWidth(),
                         viewport()->height() + (horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0));
}

std::vector<int> GridView::ColumnStops() const
{
    std::vector<int> stops;
    const int frozen = FrozenWidth();
    for (int col = frozenCols_; col < model_.columnCount(); ++col)
        if (!isColumnHidden(col))
            stops.push_back(horizontalHeader()->sectionPosition(col) - frozen);
    return stops;
}

void GridView::StopAtColumn(int value)
{
    const int previous = std::exchange(shownOffset_, value);
    if (frozenCols_ == 0 || value == previous)
        return;
    const std::vector<int> stops = ColumnStops();
    if (stops.empty())
        return;
    int stop = value;
    if (value > previous) {
        const auto next = std::lower_bound(stops.begin(), stops.end(), value);
        stop = next != stops.end() ? *next : stops.back();
    } else {
        const auto after = std::upper_bound(stops.begin(), stops.end(), value);
        stop = after != stops.begin() ? *std::prev(after) : 0;
    }
    if (stop != value)
        horizontalScrollBar()->setValue(stop);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    if (frozenCols_ == 0)
        return;
    // The bar ends at the first stop that shows the last column whole, so that every column can
    // be reached at a stop: the room past the last column stays empty, as in a grid scrolled to
    // its end. A last column too wide for the room beside the frozen ones ends the bar where it
    // starts at their edge.
    QScrollBar* bar = horizontalScrollBar();
    if (bar->maximum() <= 0)
        return;
    const std::vector<int> stops = ColumnStops();
    if (stops.empty())
        return;
    const auto last = std::lower_bound(stops.begin(), stops.end(), bar->maximum());
    const int end = last != stops.end() ? *last : stops.back();
    if (end != bar->maximum())
        bar->setMaximum(end);
}

void GridView::wheelEvent(QWheelEvent* event)
{
    // Shift turns the wheel sideways, as in other desktop tables. Grids with frozen columns move
    // one whole column for each notch, plain ones as far as the bar moves for a notch.
    const QPoint delta = event->angleDelta();
    if (!(event->modifiers() & Qt::ShiftModifier) || delta.y() == 0 || std::abs(delta.x()) >= std::abs(delta.y())) {
        QTableView::wheelEvent(event);
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    event->accept();
    if (frozenCols_ == 0) {
        QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                             delta.transposed(), event->buttons(), event->modifiers() & ~Qt::ShiftModifier,
                             event->phase(), event->inverted(), event->source());
        QCoreApplication::sendEvent(bar, &sideways);
        return;
    }
    constexpr int Notch = QWheelEvent::DefaultDeltasPerStep;
    sidewaysWheel_ += delta.y();
    const int notches = sidewaysWheel_ / Notch;
    sidewaysWheel_ -= notches * Notch;
    const std::vector<int> stops = ColumnStops();
    if (notches == 0 || stops.empty())
        return;
    // Turned away from the person (a positive delta) the table goes back towards its start, as
    // the same turn goes up a table.
    const auto at = std::lower_bound(stops.begin(), stops.end(), bar->value());
    const auto index = static_cast<std::ptrdiff_t>(at - stops.begin()) - notches;
    const auto last = static_cast<std::ptrdiff_t>(stops.size()) - 1;
    bar->setValue(index < 0 ? 0 : stops[static_cast<std::size_t>(std::min(index, last))]);
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frozen_->viewport() && event->type() == QEvent::Wheel &&
        (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ShiftModifier)) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    UpdateFrozenGeometry();
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Keeps the current cell out from under the frozen columns when the keys move it left.
    QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (frozenCols_ > 0 && cursorAction == MoveLeft && current.column() >= frozenCols_ &&
        visualRect(current).topLeft().x() < FrozenWidth()) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - FrozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.column() >= frozenCols_)
        QTableView::scrollTo(index, hint);
}

void GridView::SetCurrentCell(const QModelIndex& index)
{
    grid_.Row = model_.GridRow(index.row());
    grid_.Col = index.column();
    grid_.RowSel = grid_.Row;
    grid_.ColSel = grid_.Col;
}

void GridView::CellClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (rowRanges_)
        TakeSelection();
    else
        SetCurrentCell(index);
    emit Clicked();
}

void GridView::CellDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (rowRanges_) {
        TakeSelection();
        grid_.Col = grid_.ColSel = index.column();
    } else {
        SetCurrentCell(index);
    }
    emit DoubleClicked();
}

void GridView::RightPressedAt(const QTableView& view, const QPoint& pos)
{
    // The popup acts on the row under the pointer. In a range of selected rows the range stays,
    // as the table itself keeps it on a right click.
    if (const QModelIndex index = view.indexAt(pos); index.isValid()) {
        if (!rowRanges_) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            SetCurrentCell(index);
        } else {
            selectionModel()->setCurrentIndex(index,
                                              selectionModel()->isSelected(index)
                                                  ? QItemSelectionModel::NoUpdate
                                                  : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            TakeSelection();
        }
    }
    emit RightButtonPressed(view.viewport()->mapToGlobal(pos));
}

void GridView::HeaderRightPressedAt(const QTableView& view, const QPoint& pos)
{
    // The header row is the current row then: what the popup offers for a row is off. Selected
    // rows of a range stay as they are.
    if (!rowRanges_ && model_.HeaderRow() == 0) {
        grid_.Row = 0;
        grid_.RowSel = 0;
    }
    emit RightButtonPressed(view.horizontalHeader()->mapToGlobal(pos));
}

void GridView::SetRowRangeSelection(bool on)
{
    rowRanges_ = on;
    for (QTableView* view : {static_cast<QTableView*>(this), frozen_}) {
        view->setSelectionMode(on ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    }
    // TakeSelection itself does nothing while row ranges are off.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &GridView::TakeSelection,
            Qt::UniqueConnection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &GridView::TakeSelection,
            Qt::UniqueConnection);
    ShowGridSelection();
}

void GridView::TakeSelection()
{
    // The selection also changes while the widget goes, which may be after its grid.
    if (!rowRanges_ || showingSelection_ || !model_.GridThere())
        return;
    int top = model_.rowCount();
    int bottom = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
    }
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid()) {
        grid_.Col = current.column();
        grid_.ColSel = current.column();
    }
    if (bottom < 0) {
        // Nothing selected: the header row, which names no row.
        grid_.Row = grid_.RowSel = model_.GridRow(-1);
        return;
    }
    // The selection ends where the person last went (the current row) when that is an end of
    // the range; a range entered in its middle counts from its top to its bottom.
    int end = bottom;
    int start = top;
    if (current.isValid() && current.row() == top) {
        end = top;
        start = bottom;
    } else if (current.isValid() && current.row() == bottom) {
        end = bottom;
        start = top;
    }
    grid_.Row = model_.GridRow(start);
    grid_.RowSel = model_.GridRow(end);
}

void GridView::ShowGridSelection()
{
    if (!rowRanges_)
        return;
    showingSelection_ = true;
    const int rows = model_.rowCount();
    const int cols = model_.columnCount();
    const int top = std::max(model_.ModelRow(std::min(grid_.Row, grid_.RowSel)), 0);
    const int bottom = std::min(model_.ModelRow(std::max(grid_.Row, grid_.RowSel)), rows - 1);
    if (cols == 0 || top > bottom) {
        selectionModel()->clear();
    } else {
        selectionModel()->select(QItemSelection(model_.index(top, 0), model_.index(bottom, cols - 1)),
                                 QItemSelectionModel::ClearAndSelect);
        const int end = std::clamp(model_.ModelRow(grid_.RowSel), top, bottom);
        const int col = static_cast<int>(std::clamp<views::Index>(grid_.ColSel, 0, cols - 1));
        selectionModel()->setCurrentIndex(model_.index(end, col), QItemSelectionModel::NoUpdate);
    }
    showingSelection_ = false;
}

void GridView::HeaderClicked(int section)
{
    if (section < 0 || section >= model_.columnCount())
        return;
    if (rowRanges_) {
        grid_.Col = section;
        grid_.ColSel = section;
        emit HeaderSectionClicked(section);
        return;
    }
    // A click on a header cell selects its whole column: the current cell is the first row
    // below the fixed row and the selection reaches the last row.
    grid_.Row = std::min<views::Index>(grid_.FixedRows, std::max<views::Index>(grid_.Rows() - 1, 0));
    grid_.RowSel = grid_.Rows() - 1;
    grid_.Col = section;
    grid_.ColSel = section;
    emit Clicked();
}

GridView::ClickPoint GridView::CellPoint(views::Index row, views::Index col) const
{
    const QTableView* view = col < frozenCols_ ? frozen_ : this;
    if (col < 0 || col >= model_.columnCount())
        return {};
    if (row == 0 && model_.HeaderRow() == 0) {
        const QHeaderView* header = view->horizontalHeader();
        const int x =
            header->sectionViewportPosition(static_cast<int>(col)) + header->sectionSize(static_cast<int>(col)) / 2;
        return {header->viewport(), QPoint(x, header->height() / 2)};
    }
    const QModelIndex index = model_.index(model_.ModelRow(row), static_cast<int>(col));
    if (!index.isValid())
        return {};
    return {view->viewport(), view->visualRect(index).center()};
}

} // namespace widgets
