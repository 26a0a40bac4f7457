#include "widgets/Conversions.h"
#include "widgets/GridView.h"
#include "support/ScrollBarPart.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <cstddef>
#include <new>

#include <gtest/gtest.h>

namespace {

// A grid as the views draw one: a header row, a fixed name column, colours and alignments.
views::GridModel SmallGrid()
{
    views::GridModel grid;
    grid.SetRows(4);
    grid.SetCols(4);
    grid.FixedRows = 1;
    grid.FixedCols = 1;
    const char* texts[4][4] = {{"", "Kill", "Time", "Hidden"},
                               {"Ann", "12", "0:10:00", "x"},
                               {"Ben", "3.5", "text", "y"},
                               {"Cid", "-1", "", "z"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid.SetTextMatrix(r, c, texts[r][c]);
    grid.SetCellForeColor(1, 1, views::ColorRed);
    grid.SetCellBackColor(2, 1, views::ColorBlue);
    grid.SetColAlignment(2, views::Alignment::CenterCenter);
    grid.SetColWidth(0, 1500);
    grid.SetColWidth(3, 0);
    return grid;
}

TEST(GridView, ShowsTheGridAsItDescribesItself)
{
    views::GridModel grid = SmallGrid();
    widgets::GridView view(grid);
    QAbstractItemModelTester tester(&view.TableModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    view.Refresh();
    const widgets::GridTableModel& model = view.TableModel();

    // The fixed row is the header; the rest are the model's rows.
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kill"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Ann"));

    // Windows colour values (red in the low byte); the grid's own colour is none.
    EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_FALSE(model.index(1, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.index(1, 2).data(Qt::BackgroundRole).isValid());
    // A fixed column looks fixed.
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::Button));

    // The general alignment: numbers right, text left; a column's code applies to its cells.
    const auto alignment = [&](int row, int col) {
        return model.index(row, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_TRUE(alignment(0, 1) & Qt::AlignRight);
    EXPECT_TRUE(alignment(1, 1) & Qt::AlignRight);
    EXPECT_TRUE(alignment(0, 0) & Qt::AlignLeft);
    EXPECT_TRUE(alignment(0, 2) & Qt::AlignHCenter);

    // Widths in twips at 15 to a pixel; width 0 hides the column.
    EXPECT_EQ(view.columnWidth(0), 100);
    EXPECT_TRUE(view.isColumnHidden(3));
    EXPECT_FALSE(view.isColumnHidden(2));
}

TEST(GridView, ClicksSetTheGridsCurrentCellAndAHeaderClickItsWholeColumn)
{
    views::GridModel grid = SmallGrid();
    widgets::GridView view(grid);
    view.resize(400, 200);
    view.show();
    view.Refresh();
    QSignalSpy clicked(&view, &widgets::GridView::Clicked);
    QSignalSpy doubleClicked(&view, &widgets::GridView::DoubleClicked);

    const auto cell = view.CellPoint(2, 1);
    ASSERT_NE(cell.Widget, nullptr);
    QTest::mouseClick(cell.Widget, Qt::LeftButton, {}, cell.Position);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(grid.Row, 2);
    EXPECT_EQ(grid.Col, 1);
    EXPECT_EQ(grid.RowSel, 2);

    const auto header = view.CellPoint(0, 2);
    ASSERT_NE(header.Widget, nullptr);
    QTest::mouseClick(header.Widget, Qt::LeftButton, {}, header.Position);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(grid.Row, 1);
    EXPECT_EQ(grid.RowSel, 3);
    EXPECT_EQ(grid.Col, 2);
    EXPECT_EQ(grid.ColSel, 2);

    // The fixed column is frozen at the left and takes clicks of its own.
    ASSERT_TRUE(view.FrozenColumns()->isVisible());
    const auto name = view.CellPoint(3, 0);
    EXPECT_EQ(name.Widget, view.FrozenColumns()->viewport());
    QTest::mouseClick(name.Widget, Qt::LeftButton, {}, name.Position);
    QTest::mouseDClick(name.Widget, Qt::LeftButton, {}, name.Position);
    EXPECT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(grid.Row, 3);
    EXPECT_EQ(grid.Col, 0);
}

// A ranking as the views draw one, wider than its window: the rank and the names fixed, then
// columns of values, each headed by its own name and holding its number in every row.
views::GridModel WideGrid(int valueColumns)
{
    views::GridModel grid;
    grid.SetRows(6);
    grid.SetCols(2 + valueColumns);
    grid.FixedRows = 1;
    grid.FixedCols = 2;
    grid.SetTextMatrix(0, 1, "Names");
    grid.SetColWidth(0, 400);
    grid.SetColWidth(1, 1500);
    for (int c = 2; c < grid.Cols(); ++c) {
        grid.SetTextMatrix(0, c, "C" + std::to_string(c));
        grid.SetColWidth(c, 1200);
        for (int r = 1; r < grid.Rows(); ++r)
            grid.SetTextMatrix(r, c, std::to_string(c));
    }
    for (int r = 1; r < grid.Rows(); ++r) {
        grid.SetTextMatrix(r, 0, std::to_string(r));
        grid.SetTextMatrix(r, 1, "Player" + std::to_string(r));
    }
    return grid;
}

// At whatever place the table was scrolled to, sideways, each column's header stands over its
// values: no column is shown half under the frozen ones (its right-aligned values beside the
// names, its header hidden under theirs), the frozen columns stay where they are with their own
// headers, and the last column can be reached.
TEST(GridView, EachHeaderStandsOverItsColumnAtEveryScrollPosition)
{
    views::GridModel grid = WideGrid(12);
    QWidget window;
    window.resize(420, 240);
    widgets::GridView view(grid, &window);
    view.setGeometry(0, 0, 420, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view.Refresh();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.horizontalScrollBar();
    QHeaderView* header = view.horizontalHeader();
    QTableView* frozen = view.FrozenColumns();
    ASSERT_TRUE(frozen->isVisible());
    const int edge = view.columnWidth(0) + view.columnWidth(1);
    ASSERT_EQ(frozen->width(), edge);
    const int last = grid.Cols() - 1;

    const auto expectAgrees = [&](const std::string& how) {
        SCOPED_TRACE(how + " at " + std::to_string(bar->value()));
        QCoreApplication::processEvents();
        EXPECT_EQ(frozen->pos(), QPoint(view.frameWidth(), view.frameWidth()));
        for (int col = 0; col < 2; ++col) {
            EXPECT_EQ(frozen->horizontalHeader()->sectionViewportPosition(col), frozen->columnViewportPosition(col));
            EXPECT_EQ(frozen->horizontalHeader()->sectionViewportPosition(col), col == 0 ? 0 : view.columnWidth(0));
        }
        int besideNames = 0;
        for (int col = 2; col <= last; ++col) {
            const int left = view.columnViewportPosition(col);
            const int right = left + view.columnWidth(col);
            EXPECT_EQ(header->sectionViewportPosition(col), left) << "column " << col;
            EXPECT_TRUE(right <= edge || left >= edge) << "column " << col << " from " << left << " to " << right;
            besideNames += left == edge ? 1 : 0;
        }
        EXPECT_EQ(besideNames, 1);
    };
    const auto lastColumnShown = [&] {
        return view.columnViewportPosition(last) + view.columnWidth(last) <= view.viewport()->width();
    };
    const auto clickAt = [&](QStyle::SubControl part) {
        const QRect rect = testsupport::ScrollBarPart(*bar, part);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
    };

    // The arrows: one column for each click, to the end and back.
    int clicks = 0;
    for (; !lastColumnShown() && clicks < grid.Cols(); ++clicks) {
        const int before = bar->value();
        clickAt(QStyle::SC_ScrollBarAddLine);
        expectAgrees("right arrow");
        ASSERT_GT(bar->value(), before);
    }
    EXPECT_TRUE(lastColumnShown());
    EXPECT_GT(clicks, 2);
    const int end = bar->value();
    clickAt(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(bar->value(), end);
    while (bar->value() > 0 && clicks-- > -2) {
        clickAt(QStyle::SC_ScrollBarSubLine);
        expectAgrees("left arrow");
    }
    EXPECT_EQ(bar->value(), 0);

    // A page at a time, and the handle dragged.
    clickAt(QStyle::SC_ScrollBarAddPage);
    expectAgrees("page right");
    EXPECT_GT(bar->value(), 0);
    clickAt(QStyle::SC_ScrollBarSubPage);
    expectAgrees("page left");
    for (const int by : {37, 61, -23}) {
        const QPoint handle = testsupport::ScrollBarPart(*bar, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, handle);
        QTest::mouseMove(bar, handle + QPoint(by, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(by, 0));
        expectAgrees("handle dragged by " + std::to_string(by));
    }

    // The keys take the current cell along a row and the table follows it.
    bar->setValue(0);
    const auto first = view.CellPoint(1, 2);
    ASSERT_NE(first.Widget, nullptr);
    QTest::mouseClick(first.Widget, Qt::LeftButton, {}, first.Position);
    for (int col = 3; col <= last; ++col) {
        QTest::keyClick(&view, Qt::Key_Right);
        expectAgrees("key right to column " + std::to_string(col));
    }
    EXPECT_TRUE(lastColumnShown());
    for (int col = last - 1; col >= 2; --col) {
        QTest::keyClick(&view, Qt::Key_Left);
        expectAgrees("key left to column " + std::to_string(col));
    }
}

// Shift with the wheel scrolls the table sideways, over the frozen names as over the values: a
// grid with frozen columns by one whole column a notch, a plain grid as its bar moves.
TEST(GridView, ShiftWithTheWheelScrollsSideways)
{
    for (const int frozenColumns : {2, 0}) {
        for (const bool overNames : {false, true}) {
            if (overNames && frozenColumns == 0)
                continue;
            SCOPED_TRACE(std::to_string(frozenColumns) + " frozen, over the " + (overNames ? "names" : "values"));
            views::GridModel grid = WideGrid(12);
            grid.SetRows(40);
            grid.FixedCols = frozenColumns;
            QWidget window;
            window.resize(420, 240);
            widgets::GridView view(grid, &window);
            view.setGeometry(0, 0, 420, 240);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            view.Refresh();
            QCoreApplication::processEvents();
            QScrollBar* bar = view.horizontalScrollBar();
            ASSERT_GT(bar->maximum(), 0);
            QWidget* under = overNames ? view.FrozenColumns()->viewport() : view.viewport();
            const auto turn = [&](int notches, Qt::KeyboardModifiers modifiers) {
                const QPointF at(under->width() / 2.0, under->height() / 2.0);
                QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -notches * 120), Qt::NoButton,
                                  modifiers, Qt::NoScrollPhase, false);
                QApplication::sendEvent(under, &wheel);
                QCoreApplication::processEvents();
            };
            const int edge = frozenColumns == 0 ? 0 : view.columnWidth(0) + view.columnWidth(1);

            turn(1, Qt::ShiftModifier);
            EXPECT_EQ(view.verticalScrollBar()->value(), 0);
            EXPECT_GT(bar->value(), 0);
            if (frozenColumns > 0) {
                EXPECT_EQ(view.columnViewportPosition(3), edge);
                turn(2, Qt::ShiftModifier);
                EXPECT_EQ(view.columnViewportPosition(5), edge);
            }
            for (int k = 0; k < 40 && bar->value() < bar->maximum(); ++k)
                turn(1, Qt::ShiftModifier);
            EXPECT_EQ(bar->value(), bar->maximum());
            for (int k = 0; k < 40 && bar->value() > 0; ++k)
                turn(-1, Qt::ShiftModifier);
            EXPECT_EQ(bar->value(), 0);
            EXPECT_EQ(view.columnViewportPosition(frozenColumns), edge);

            // Without Shift the wheel goes down the rows and leaves the columns.
            turn(1, Qt::NoModifier);
            EXPECT_GT(view.verticalScrollBar()->value(), 0);
            EXPECT_EQ(bar->value(), 0);
        }
    }
}

// A window whose grid goes before its child widgets, as with every window that keeps its grids as
// members. The grid's memory is scribbled over once it has gone, so that a later read of it shows.
class GridOwnerWindow : public QWidget
{
public:
    GridOwnerWindow() : grid_(new (storage_) views::GridModel(SmallGrid()))
    {
        View = new widgets::GridView(*grid_, this);
        View->SetRowRangeSelection(true);
        View->Refresh();
        resize(400, 200);
        View->resize(400, 200);
    }
    ~GridOwnerWindow() override
    {
        grid_->~GridModel();
        for (std::size_t i = 0; i < sizeof storage_; ++i)
            storage_[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    GridOwnerWindow(const GridOwnerWindow&) = delete;
    GridOwnerWindow& operator=(const GridOwnerWindow&) = delete;

    widgets::GridView* View = nullptr;
    views::GridModel& Grid() { return *grid_; }

private:
    alignas(views::GridModel) unsigned char storage_[sizeof(views::GridModel)];
    views::GridModel* grid_;
};

TEST(GridView, AWindowClosedAfterAnEditGoesAfterItsGrid)
{
    auto* window = new GridOwnerWindow;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Rows selected, then an edit the table shows afresh (as after a rename).
    const auto first = window->View->CellPoint(1, 1);
    const auto last = window->View->CellPoint(3, 1);
    ASSERT_NE(first.Widget, nullptr);
    QTest::mouseClick(first.Widget, Qt::LeftButton, {}, first.Position);
    QTest::mouseClick(last.Widget, Qt::LeftButton, Qt::ShiftModifier, last.Position);
    ASSERT_EQ(window->View->selectionModel()->selectedRows().size(), 3);
    window->Grid().SetTextMatrix(0, 1, "Frags");
    window->View->Refresh();

    // Deleted while it is still shown: hiding the table measures its header again.
    QPointer<widgets::GridView> view = window->View;
    delete window;
    EXPECT_TRUE(view.isNull());
}

TEST(Conversions, ColoursAndAlignmentCodes)
{
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(*widgets::FromWindowsColor(0x00FF8040u, palette), QColor(0x40, 0x80, 0xFF));
    EXPECT_FALSE(widgets::FromWindowsColor(views::DefaultColor, palette));
    EXPECT_EQ(*widgets::FromWindowsColor(views::ButtonFaceColor, palette), palette.color(QPalette::Button));
    EXPECT_EQ(widgets::FromAlignmentCode(views::Alignment::LeftTop, "x"), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(widgets::FromAlignmentCode(views::Alignment::RightCenter, "x"), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(widgets::FromAlignmentCode(views::Alignment::General, "1,5"), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(widgets::FromAlignmentCode(views::Alignment::General, "Ann"), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(widgets::TwipsToPixels(1500), 100);
}

} // namespace
