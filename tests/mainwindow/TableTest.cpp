#include "support/MainWindowFixture.h"

#include "shared/Types.h"

#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QMenu>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace mainwindowtest {
namespace {

using testsupport::ReadFileBytes;
namespace TypeId = shared::TypeOfScoreId;

const QColor Red(255, 0, 0);

class TableTest : public WindowTest
{
protected:
    void SetUp() override
    {
        const fs::path file = home.path() / "ref.kvd";
        MakeCollection(file, {Data("mainwindow/reference.log")});
        Start(file.string());
    }
    // The grid column whose header reads `caption`, -1 when none does.
    int Column(const std::string& caption)
    {
        for (int col = 0; col < Grid().TableModel().columnCount(); ++col)
            if (Shown(Grid(), 0, col) == caption)
                return col;
        return -1;
    }
    std::vector<std::string> RankingNames()
    {
        std::vector<std::string> names = ShownColumn(Grid(), 1);
        if (!names.empty())
            names.pop_back(); // the totals line
        return names;
    }
};

TEST_F(TableTest, RankingViewShowsTheGridWithItsColours)
{
    QAbstractItemModelTester tester(&Grid().TableModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
    EXPECT_EQ(Shown(Grid(), 1, 0), "1.");
    const int kill = Column("Kill");
    ASSERT_GT(kill, 1);
    // The column maximum red, a value below the average in the grid's own colour.
    EXPECT_EQ(ShownValue(Grid(), 1, kill, Qt::ForegroundRole).value<QColor>(), Red);
    EXPECT_FALSE(ShownValue(Grid(), 2, kill, Qt::ForegroundRole).isValid());
    EXPECT_EQ(Shown(Grid(), 1, kill), "6");
    // The rank column has the look of fixed cells and stays at the left while the rest scrolls.
    EXPECT_EQ(ShownValue(Grid(), 1, 0, Qt::BackgroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::Button));
    EXPECT_TRUE(Grid().FrozenColumns()->isVisible());
    EXPECT_TRUE(Grid().FrozenColumns()->isColumnHidden(2));
    EXPECT_FALSE(Grid().FrozenColumns()->isColumnHidden(1));
    // Numbers right, names left; widths from twips.
    EXPECT_TRUE(ShownValue(Grid(), 1, kill, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(ShownValue(Grid(), 1, 1, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    EXPECT_EQ(Grid().columnWidth(1), qRound(P().Controls().Players.ColWidth(1) / 15.0));
    EXPECT_EQ(Grid().toolTip().toStdString(), "Click column header to sort.");
}

TEST_F(TableTest, AHeaderClickSortsByItsCategory)
{
    // Sort > By > Deaths first, then a click on the header "Kill".
    Menus().MnSortByItem[TypeId::Deaths - 1]->trigger();
    ASSERT_EQ(P().Collection().SortByTypeOfScore, TypeId::Deaths);
    EXPECT_EQ(RankingNames().front(), "Bob");
    Click(Grid(), 0, Column("Kill"));
    EXPECT_EQ(P().Collection().SortByTypeOfScore, TypeId::Kill);
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
    EXPECT_TRUE(Menus().MnSortByItem[TypeId::Kill - 1]->isChecked());
    EXPECT_FALSE(Menus().MnSortByItem[TypeId::Deaths - 1]->isChecked());
}

TEST_F(TableTest, RegularViewShowsWhoKilledWhomInRed)
{
    Trigger("ViewTable0");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::Regular);
    EXPECT_TRUE(Menus().ViewTable[0]->isChecked());
    EXPECT_TRUE(Menus().mnPopUpTableView[0]->isChecked());
    // Killers across, targets down: Alice's column, Bob's row.
    ASSERT_EQ(Shown(Grid(), 0, 1), "Alice");
    ASSERT_EQ(Shown(Grid(), 2, 0), "Bob");
    EXPECT_EQ(Shown(Grid(), 2, 1), "5");
    EXPECT_EQ(ShownValue(Grid(), 2, 1, Qt::ForegroundRole).value<QColor>(), Red);
    // Bob's 2 kills of Alice are fewer than hers of him.
    EXPECT_EQ(Shown(Grid(), 1, 2), "2");
    EXPECT_NE(ShownValue(Grid(), 1, 2, Qt::ForegroundRole).value<QColor>(), Red);
}

TEST_F(TableTest, SinglePlayerViewSwitchesToItsMapsOnADoubleClick)
{
    Trigger("ViewTable3");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::SinglePlayer);
    QListWidget& players = window->Table().PlayerList(0);
    ASSERT_TRUE(players.isVisible());
    EXPECT_FALSE(window->Table().PlayerList(1).isVisible());
    EXPECT_TRUE(window->Table().flxOpponents().isVisible());
    ASSERT_EQ(players.count(), 3);
    EXPECT_EQ(players.currentItem()->text(), QStringLiteral("Alice"));
    EXPECT_EQ(Shown(Grid(), 0, 0), "Weapon");

    DoubleClick(Grid(), 1, 0);
    EXPECT_TRUE(P().Display().SinglePlayer.SinglePlayerMapMode);
    EXPECT_EQ(Shown(Grid(), 0, 0), "Mapname");
    EXPECT_EQ(Shown(Grid(), 1, 0), "dm1");

    // Another player chosen in the list keeps the per-map table.
    const QRect bob = players.visualItemRect(players.item(1));
    QTest::mouseClick(players.viewport(), Qt::LeftButton, {}, bob.center());
    EXPECT_EQ(P().Display().SelectedPlayer, 1);
    EXPECT_EQ(Shown(Grid(), 0, 0), "Mapname");
}

TEST_F(TableTest, ThePopUpMenuHidesACategory)
{
    const int deaths = Column("Deaths");
    ASSERT_GT(deaths, 1);
    Click(Grid(), 1, 1); // Alice's row is the current row
    const auto point = Grid().CellPoint(1, 1);
    window->Table().Players().customContextMenuRequested(point.Position);
    // The frozen columns took the click: their signal opens the menu too.
    Grid().FrozenColumns()->customContextMenuRequested(point.Position);
    ASSERT_TRUE(Menus().mnPopUp->isVisible());
    EXPECT_EQ(Menus().mnAPlayer->title(), QStringLiteral("Assign Alice to"));
    Menus().mnPopUpDispCate[TypeId::Deaths - 1]->trigger();
    Menus().mnPopUp->hide();
    EXPECT_EQ(Column("Deaths"), -1);
    EXPECT_FALSE(Menus().mnPopUpDispCate[TypeId::Deaths - 1]->isChecked());
}

TEST_F(TableTest, LastXMapsAsksForItsNumber)
{
    Seam().Inputs = {std::string("1")};
    Trigger("MnLastXMaps1");
    EXPECT_EQ(Seam().InputPrompts, (std::vector<std::string>{"Type in the number of maps (max. 1) :"}));
    EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::LastXMaps);
    EXPECT_EQ(P().Selection().LastXMaps, 1);
    EXPECT_TRUE(Menus().MnLastXMaps[1]->isChecked());
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));

    // The checked item again: back to the tree's selection.
    Trigger("MnLastXMaps1");
    EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
    EXPECT_FALSE(Menus().MnLastXMaps[1]->isChecked());
}

TEST_F(TableTest, MapStatisticsIsAModeOfItsOwn)
{
    Trigger("MnAllMapStats");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::MapStatistics);
    EXPECT_TRUE(Menus().MnAllMapStats->isChecked());
    EXPECT_EQ(Shown(Grid(), 1, 0), "dm1 [1]");
    for (std::size_t v = 0; v < Menus().ViewTable.size(); ++v)
        EXPECT_FALSE(Menus().ViewTable[v]->isEnabled()) << v;

    Trigger("MnAllMapStats");
    EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    EXPECT_TRUE(Menus().ViewTable[1]->isEnabled());
    EXPECT_EQ(RankingNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"}));
}

// Last x Maps, Last x Kills and Map Statistics count maps of their own, not the game or map the tree
// or the choosers hold: Edit > Delete and Rename are greyed, and so are the tree and the game and map
// choosers, whichever of them View > TreeView shows, also when it is switched while the mode is on.
// Leaving the mode gives them back.
TEST_F(TableTest, ModesOfTheirOwnMapsGreyTheEditEntriesTheTreeAndTheChoosers)
{
    struct Case
    {
        const char* entry;
        std::vector<std::string> inputs;
        bool treeMode;
    };
    const Case cases[] = {
        {"MnLastXMaps1", {"1"}, true},  {"MnLastXMaps1", {"1"}, false}, {"MnLastXMaps2", {"3"}, true},
        {"MnLastXMaps2", {"3"}, false}, {"MnAllMapStats", {}, true},    {"MnAllMapStats", {}, false},
    };
    auto& choosers = window->Choosers();
    const auto expectOffered = [&](bool offered) {
        EXPECT_EQ(Menus().MnDel->menuAction()->isEnabled(), offered);
        EXPECT_EQ(Menus().MnRen->menuAction()->isEnabled(), offered);
        if (P().Selection().TreeMode) {
            EXPECT_EQ(Tree().isEnabled(), offered) << "the tree";
        } else {
            EXPECT_EQ(choosers.ChooseDate().isEnabled(), offered) << "the game chooser";
            EXPECT_EQ(choosers.ChooseMap().isEnabled(), offered) << "the map chooser";
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.treeMode ? " from the tree" : " from the choosers"));
        if (P().Selection().TreeMode != c.treeMode)
            Trigger("mnTreeView");
        ASSERT_EQ(P().Selection().TreeMode, c.treeMode);
        if (c.treeMode)
            ClickTreeNode("m1");
        expectOffered(true);

        Seam().Inputs.assign(c.inputs.begin(), c.inputs.end());
        Trigger(c.entry);
        ASSERT_NE(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
        expectOffered(false);
        Trigger("mnTreeView");
        expectOffered(false);
        Trigger("mnTreeView");
        expectOffered(false);

        Trigger(c.entry);
        ASSERT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
        expectOffered(true);
    }
}

// View > Table carries one check mark in the map statistics mode, "Map Statistics", also after a
// header click sorts the table, and the view's own again once the mode is left.
TEST_F(TableTest, ViewTableShowsOneCheckMarkAfterAHeaderClickInMapStatistics)
{
    const auto marks = [&] {
        std::vector<std::string> checked;
        for (QAction* action : Menus().MnTable->actions())
            if (action->isVisible() && action->isChecked())
                checked.push_back(action->objectName().toStdString());
        return checked;
    };
    ASSERT_EQ(marks(), (std::vector<std::string>{"ViewTable1"}));
    Trigger("MnAllMapStats");
    EXPECT_EQ(marks(), (std::vector<std::string>{"MnAllMapStats"}));
    Click(Grid(), 0, 2);
    EXPECT_EQ(marks(), (std::vector<std::string>{"MnAllMapStats"}));
    Trigger("MnAllMapStats");
    EXPECT_EQ(marks(), (std::vector<std::string>{"ViewTable1"}));
}

// At the window's default size the Single Player view's opponents grid, wider than its room, opens
// at its left: the names in view and the scroll bar's handle at the left.
TEST_F(TableTest, TheOpponentsGridOpensAtItsLeft)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Trigger("ViewTable3");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::SinglePlayer);
    QCoreApplication::processEvents();
    widgets::GridView& opponents = window->Table().flxOpponents();
    ASSERT_TRUE(opponents.isVisible());
    ASSERT_GT(opponents.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(opponents.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(opponents.columnViewportPosition(0), 0);
    EXPECT_EQ(opponents.horizontalHeader()->offset(), 0);
}

TEST_F(TableTest, TheGridExportsWriteWhatItShows)
{
    Trigger("MnTab");
    const fs::path table = fs::path(P().Options().DataDir) / "qresults.xls";
    const std::string text = ReadFileBytes(table);
    EXPECT_EQ(text.rfind("Game: All Games\r\nMap: All Maps\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\tAlice\t"), std::string::npos);

    Trigger("MnHTML");
    const fs::path page = fs::path(P().Options().HTMLDir) / "qresult.html";
    EXPECT_NE(ReadFileBytes(page).find("Alice"), std::string::npos);
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
}

TEST_F(WindowTest, OverAHundredPlayersAreDrawnInTheRegularViewOnlyWhenAsked)
{
    std::string log = "\t\tStdLog\t1.22\r\n\t\tMap\tdm1\r\n\t\tGameStart\t\t\t0\r\n";
    for (int p = 1; p <= 101; ++p)
        log += "P" + std::to_string(p) + "\tP0\tKill\tRailgun\t1\t" + std::to_string(p) + "\r\n";
    log += "\t\tGameEnd\t\t\t600\r\n";
    const fs::path file = home.path() / "many.kvd";
    MakeCollection(file, {home.Write("many.log", log)});
    Start(file.string());
    ASSERT_GT(P().Display().DisplayCount, 100);

    Seam().Questions = {shared::Answer::Cancel};
    Trigger("ViewTable0");
    EXPECT_EQ(Seam().QuestionsAsked,
              (std::vector<std::string>{"There are over 100 Players visible!\rThis is going to take a while!"}));
    EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    EXPECT_TRUE(Menus().ViewTable[1]->isChecked());
    EXPECT_FALSE(Menus().ViewTable[0]->isChecked());

    Seam().Questions = {shared::Answer::Ok};
    Trigger("ViewTable0");
    EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Regular);
    EXPECT_EQ(Grid().TableModel().columnCount(), P().Display().DisplayCount + 1);
}

// Map Statistics sums the players' time of every map of a name: long sums ("h:mm:ss" with many
// hours) and their total stand whole in their column at the window's default size, as the map
// names do in theirs.
TEST_F(WindowTest, MapStatisticsShowsLongTimesWhole)
{
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (const char* map : {"dm1", "dm2", "dm1"}) {
        log += std::string("\t\tMap\t") + map + "\r\n\t\tGameStart\t\t\t0\r\n";
        for (const char* player : {"Ann", "Ben", "Cid", "Dan"})
            log += std::string("\t\tPlayerConnect\t") + player + "\t\t1\r\n";
        log += "Ann\tBen\tKill\tRailgun\t1\t10\r\nBen\tCid\tKill\tShotgun\t1\t20\r\n"
               "Cid\tDan\tKill\tRailgun\t1\t30\r\nDan\tAnn\tKill\tRailgun\t1\t880000\r\n"
               "\t\tGameEnd\t\t\t880000\r\n";
    }
    const fs::path file = home.path() / "long.kvd";
    MakeCollection(file, {home.Write("long.log", log)});
    Start(file.string());
    ChooseFromMenu("MnAllMapStats");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::MapStatistics);
    int time = -1;
    for (int col = 0; col < Grid().TableModel().columnCount(); ++col)
        if (Shown(Grid(), 0, col) == "Time")
            time = col;
    ASSERT_GT(time, 1);
    // A cell's text has the focus frame's margin and one pixel on either side, and the grid line.
    const int margin = Grid().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &Grid()) + 1;
    const QFontMetrics metrics(Grid().font());
    const int rows = Grid().TableModel().rowCount();
    ASSERT_EQ(rows, 3); // two map names and the totals
    for (int row = 1; row <= rows; ++row) {
        const std::string text = Shown(Grid(), row, time);
        SCOPED_TRACE(text);
        ASSERT_GE(text.size(), 9u) << "hours of three digits and more";
        EXPECT_GE(Grid().columnWidth(time) - 1 - 2 * margin, metrics.horizontalAdvance(QString::fromStdString(text)));
    }
    EXPECT_EQ(Shown(Grid(), rows, 0), "Totals/ Av");
}

} // namespace
} // namespace mainwindowtest
