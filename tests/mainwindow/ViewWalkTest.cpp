// The table views visited one after another as a person does, each chosen by a click on its
// menu entry: every view shows all it holds, from its first column, whatever view came before.
#include "support/MainWindowFixture.h"

#include <QHeaderView>
#include <QScrollBar>

namespace mainwindowtest {
namespace {

// Long names, so that the High Scores grid holds more than its narrow width shows at once.
std::string LongNamesLog()
{
    const char* names[] = {"Sergeant_Thunderbolt_of_Clan_Nightfall", "Corporal_Whisper_of_Clan_Nightfall",
                           "Private_Ironclad_of_Clan_Daybreak"};
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (const char* map : {"dm1", "dm2"}) {
        log += std::string("\t\tMap\t") + map + "\r\n\t\tGameStart\t\t\t0\r\n";
        int time = 10;
        for (int round = 0; round < 3; ++round)
            for (int k = 0; k < 3; ++k) {
                log += std::string(names[k]) + "\t" + names[(k + 1 + round % 2) % 3] + "\tKill\t" +
                       (k == 0 ? "Railgun" : "Shotgun") + "\t1\t" + std::to_string(time) + "\r\n";
                time += 10;
            }
        log += "\t\tGameEnd\t\t\t600\r\n";
    }
    return log;
}

class ViewWalkTest : public WindowTest
{
protected:
    void SetUp() override
    {
        const fs::path file = home.path() / "walk.kvd";
        MakeCollection(file, {home.Write("long.log", LongNamesLog())});
        Start(file.string());
        window->resize(1100, 700);
        QCoreApplication::processEvents();
    }

    // The widget under the cell's middle in the window is the one that draws the cell.
    bool OnScreen(int row, int col)
    {
        const widgets::GridView::ClickPoint point = Grid().CellPoint(row, col);
        if (point.Widget == nullptr || !point.Widget->rect().contains(point.Position))
            return false;
        return window->childAt(point.Widget->mapTo(window.get(), point.Position)) == point.Widget;
    }

    // Every cell of the grid is in the table, with its text; the table starts at its first column
    // and row, and every cell of the part a person sees without scrolling is there on screen.
    void ExpectShowsAll(const std::string& view)
    {
        SCOPED_TRACE(view);
        QCoreApplication::processEvents();
        views::GridModel& grid = Grid().Grid();
        widgets::GridTableModel& model = Grid().TableModel();
        ASSERT_TRUE(Grid().isVisible());
        ASSERT_GT(grid.Rows(), 1);
        ASSERT_EQ(model.columnCount(), grid.Cols());
        ASSERT_EQ(model.rowCount(), model.ModelRow(grid.Rows()));
        for (views::Index row = 0; row < grid.Rows(); ++row)
            for (views::Index col = 0; col < grid.Cols(); ++col)
                ASSERT_EQ(Shown(Grid(), static_cast<int>(row), static_cast<int>(col)), grid.TextMatrix(row, col))
                    << row << "," << col;
        EXPECT_EQ(Grid().horizontalScrollBar()->value(), 0);
        EXPECT_EQ(Grid().verticalScrollBar()->value(), 0);

        const int width = Grid().viewport()->width();
        const int height = Grid().viewport()->height();
        int cellsSeen = 0;
        for (int col = 0; col < model.columnCount(); ++col) {
            if (Grid().isColumnHidden(col) ||
                Grid().horizontalHeader()->sectionPosition(col) + Grid().columnWidth(col) > width)
                continue;
            for (int row = 0; row < model.rowCount(); ++row) {
                if (Grid().rowViewportPosition(row) + Grid().rowHeight(row) > height)
                    break;
                const int gridRow = static_cast<int>(model.GridRow(row));
                EXPECT_TRUE(OnScreen(gridRow, col))
                    << "row " << gridRow << ", column " << col << ": \"" << grid.TextMatrix(gridRow, col) << "\"";
                ++cellsSeen;
            }
            if (model.HeaderRow() == 0) {
                EXPECT_TRUE(OnScreen(0, col)) << "header of column " << col;
            }
        }
        EXPECT_GT(cellsSeen, 0);
    }

    // The grid's first column that holds this text below the header, -1 when none does.
    int ColumnHolding(const std::string& text)
    {
        views::GridModel& grid = Grid().Grid();
        for (views::Index col = 0; col < grid.Cols(); ++col)
            for (views::Index row = 1; row < grid.Rows(); ++row)
                if (grid.TextMatrix(row, col) == text)
                    return static_cast<int>(col);
        return -1;
    }
};

TEST_F(ViewWalkTest, EachViewShowsEverythingItHoldsWhateverViewCameBefore)
{
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    ExpectShowsAll("Ranking");
    const int rankingWidth = Grid().width();

    ChooseFromMenu("ViewTable2");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::PlayerVsPlayer);
    ExpectShowsAll("Player vs Player");

    ChooseFromMenu("ViewTable4");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::HighScores);
    ExpectShowsAll("High Scores");
    EXPECT_EQ(Shown(Grid(), 0, 0), "Name");
    EXPECT_EQ(ColumnHolding("Sergeant_Thunderbolt_of_Clan_Nightfall"), 0);
    // The window's layout gives it the width of the other views: its values are in sight too.
    EXPECT_EQ(Grid().width(), rankingWidth);
    EXPECT_TRUE(OnScreen(0, 2));
    EXPECT_TRUE(OnScreen(2, 2));

    ChooseFromMenu("ViewTable1");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    ExpectShowsAll("Ranking again");
    // The High Scores width went with that view.
    EXPECT_EQ(Grid().width(), rankingWidth);

    ChooseFromMenu("ViewTable3");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::SinglePlayer);
    ExpectShowsAll("Single Player");

    ChooseFromMenu("MnAllMapStats");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::MapStatistics);
    ExpectShowsAll("Map Statistics");
    EXPECT_EQ(Grid().width(), rankingWidth);
}

// A Ranking wider than the window, scrolled sideways a click at a time on the scroll bar's arrow:
// every column in sight has its own header over it, and the rank and names stay in place with
// theirs.
TEST_F(ViewWalkTest, TheRankingsHeadersStayOverTheirColumnsWhenScrolledSideways)
{
    window->resize(520, 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    widgets::GridView& grid = Grid();
    QScrollBar* bar = grid.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the Ranking fits the window";
    const int cols = grid.TableModel().columnCount();
    const QPoint names = grid.CellPoint(0, 1).Widget->mapTo(window.get(), grid.CellPoint(0, 1).Position);
    ASSERT_EQ(Shown(grid, 0, 1), "Names");

    for (int click = 0; click < 40 && bar->value() < bar->maximum(); ++click) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
        QCoreApplication::processEvents();
        SCOPED_TRACE("scrolled to " + std::to_string(bar->value()));
        ASSERT_GT(bar->value(), 0);
        EXPECT_TRUE(OnScreen(0, 1));
        EXPECT_EQ(grid.CellPoint(0, 1).Widget->mapTo(window.get(), grid.CellPoint(0, 1).Position), names);
        QTableView* frozen = grid.FrozenColumns();
        const int edge = frozen->mapTo(window.get(), QPoint(frozen->width(), 0)).x();
        QHeaderView* header = grid.horizontalHeader();
        for (int col = 2; col < cols; ++col) {
            if (grid.isColumnHidden(col))
                continue;
            // Half under the names, a column would show its right-aligned values beside them and
            // its header under theirs.
            const int left =
                header->viewport()->mapTo(window.get(), QPoint(header->sectionViewportPosition(col), 0)).x();
            EXPECT_EQ(left, grid.viewport()->mapTo(window.get(), QPoint(grid.columnViewportPosition(col), 0)).x())
                << "column " << col;
            EXPECT_TRUE(left >= edge || left + grid.columnWidth(col) <= edge) << "column " << col;
            // A column's values are in sight exactly when its header is.
            EXPECT_EQ(OnScreen(1, col), OnScreen(0, col)) << "column " << col << " \"" << Shown(grid, 0, col) << "\"";
        }
    }
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ViewWalkTest, HighScoresShowsItsNamesAfterEveryOtherView)
{
    for (const char* before : {"ViewTable2", "ViewTable3", "ViewTable0", "ViewTable1"}) {
        SCOPED_TRACE(before);
        ChooseFromMenu(before);
        ChooseFromMenu("ViewTable4");
        ASSERT_EQ(P().Selection().CurrentView, shared::TableView::HighScores);
        ExpectShowsAll(std::string("High Scores after ") + before);
        EXPECT_FALSE(Grid().FrozenColumns()->isVisible());
        // No view after it is a strip.
        ChooseFromMenu(before);
        EXPECT_EQ(Grid().maximumWidth(), QWIDGETSIZE_MAX);
    }
}

} // namespace
} // namespace mainwindowtest
