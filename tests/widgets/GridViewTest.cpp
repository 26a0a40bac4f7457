#include "widgets/Conversions.h"
#include "widgets/GridView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>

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
