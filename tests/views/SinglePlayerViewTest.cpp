#include "ViewsFixture.h"

#include "views/OpponentDrillDown.h"
#include "views/SinglePlayerView.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;
using Row = std::vector<std::string>;

// Alice against Bob and Carl over three maps, two of them named dm4 in different case.
//   dm4:   Alice kills Bob 3x with Weapon1, Carl with Weapon2 and Weapon3, kills herself 2x with
//          Weapon3; Bob kills Alice with Weapon1 and 3x with Weapon3.
//   q2dm1: Alice kills Bob 2x with Weapon2.
//   DM4:   Alice kills Bob 2x with Weapon1, Bob kills Alice with Weapon1.
// Sorted by kills, Alice's series is dm4 5, q2dm1 2, DM4 2; Bob's dm4 4, DM4 1 (no kill on
// q2dm1, so no entry there).
struct Debrief
{
    Debrief()
    {
        alice = b.AddPlayer("Alice");
        bob = b.AddPlayer("Bob");
        carl = b.AddPlayer("Carl");
        b.AddMap({GameStart(0), Kill(alice, bob, 10, 1), Kill(alice, bob, 20, 1), Kill(alice, bob, 30, 1),
                  Kill(bob, alice, 40, 1), Kill(alice, carl, 50, 2), Kill(alice, carl, 60, 3), Suicide(alice, 70, 3),
                  Suicide(alice, 80, 3), Kill(bob, alice, 90, 3), Kill(bob, alice, 100, 3), Kill(bob, alice, 110, 3),
                  GameEnd(600)},
                 1, "dm4");
        b.AddMap({GameStart(0), Kill(alice, bob, 10, 2), Kill(alice, bob, 20, 2), GameEnd(600)}, 1, "q2dm1");
        b.AddMap(
            {GameStart(0), Kill(alice, bob, 10, 1), Kill(alice, bob, 20, 1), Kill(bob, alice, 30, 1), GameEnd(600)}, 1,
            "DM4");
        b.c.SortTypeID = b.c.SortByTypeOfScore = TypeId::Kill;
    }
    CollectionBuilder b;
    Id alice = 0, bob = 0, carl = 0;
};

std::vector<Row> GridRows(views::GridModel& grid)
{
    std::vector<Row> rows;
    for (Index r = 0; r < grid.Rows(); ++r) {
        Row row;
        for (Index c = 0; c < grid.Cols(); ++c)
            row.push_back(grid.TextMatrix(r, c));
        rows.push_back(row);
    }
    return rows;
}

// The Single Player view drawn through the hub, with the player of the given name chosen.
void ShowSinglePlayer(Views& v, const std::string& name)
{
    v.selection.CurrentView = shared::TableView::SinglePlayer;
    for (Index row = 1; row <= v.collection.PlayerCount; ++row)
        if (v.collection.PlayerNames[static_cast<std::size_t>(row)] == name)
            v.display.SelectedPlayerRow = row;
    ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
    ASSERT_EQ(v.controls.PlayerList[0].Text(), name);
}

// A click on a grid's header cell: the whole column selected.
void ClickHeader(views::GridModel& grid, Index col)
{
    grid.Row = 1;
    grid.Col = col;
    grid.RowSel = grid.Rows() - 1;
    grid.ColSel = col;
}

void DoubleClickCell(views::GridModel& grid, Index row, Index col)
{
    grid.Row = grid.RowSel = row;
    grid.Col = grid.ColSel = col;
}

TEST(SinglePlayerView, WeaponSummarySeparatorAndCategoryRows)
{
    Debrief d;
    Views v(d.b.c);
    ShowSinglePlayer(v, "Alice");

    views::GridModel& grid = v.grid();
    const std::vector<Id> categories = v.ListedColumns();
    const auto m = static_cast<Index>(categories.size()) + 1;
    ASSERT_GE(m, 3);
    ASSERT_EQ(grid.Rows(), m + 3 + 1);
    ASSERT_EQ(grid.Cols(), 6);
    // Best net frags first; Weapon3 has one kill and two suicides, so -1. Alice's frags are 7;
    // everybody's 12 (Bob 5): Weapon1 7 of them, Weapon2 3, Weapon3 2 (Alice -1, Bob 3).
    const std::vector<Row> weaponPart = {
        {"Weapon", "Frags", "Deaths", "Efficiency", "% of Frags", "Av. %"},
        {"Weapon1", "5", "2", "71.43", "71.43", "58.33"},
        {"Weapon2", "3", "0", "100.00", "42.86", "25"},
        {"Weapon3", "-1", "3", "-50.00", "-14.286", "16.67"},
        {"", "", "", "", "", ""},
    };
    for (Index r = 0; r < static_cast<Index>(weaponPart.size()); ++r)
        for (Index c = 0; c < static_cast<Index>(weaponPart[static_cast<std::size_t>(r)].size()); ++c)
            EXPECT_EQ(grid.TextMatrix(r, c), weaponPart[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                << r << "," << c;
    // One row per listed category, in column order, the value in column 1 only.
    for (Index j = 1; j < m; ++j) {
        const Index row = 4 + j;
        EXPECT_EQ(grid.TextMatrix(row, 0), v.collection.TypeOfScoreNames[static_cast<std::size_t>(categories[j - 1])]);
        for (Index c = 2; c < 6; ++c)
            EXPECT_EQ(grid.TextMatrix(row, c), "");
    }
    const auto categoryRow = [&](Id type) {
        const auto at = std::find(categories.begin(), categories.end(), type);
        EXPECT_NE(at, categories.end());
        return 5 + static_cast<Index>(at - categories.begin());
    };
    EXPECT_EQ(grid.TextMatrix(categoryRow(TypeId::Kill), 1), "9");
    EXPECT_EQ(grid.TextMatrix(categoryRow(TypeId::Suicide), 1), "2");
    EXPECT_EQ(grid.TextMatrix(categoryRow(TypeId::Time), 1), "0:29:30")
        << "in from her first frag at 10 s, three maps to 600 s";

    EXPECT_EQ(grid.ToolTipText, views::SinglePlayerGridTip);
    EXPECT_EQ(grid.FixedRows, 1);
    EXPECT_EQ(grid.FixedCols, 0);
    EXPECT_EQ(grid.EffectiveAlignment(0, 2), views::Alignment::LeftCenter);
    EXPECT_EQ(grid.EffectiveAlignment(1, 2), views::Alignment::RightCenter);
    EXPECT_EQ(grid.EffectiveAlignment(categoryRow(TypeId::Kill), 1), views::Alignment::RightCenter);
    EXPECT_EQ(grid.ColWidth(1), 900);
    // The widest text of column 0 is a category name or "Weapon1" (100 twips a character).
    std::size_t widest = 7;
    for (const Id t : categories)
        widest = std::max(widest, v.collection.TypeOfScoreNames[static_cast<std::size_t>(t)].size());
    EXPECT_EQ(grid.ColWidth(0), 100.0 * static_cast<double>(widest) + 150);
    EXPECT_TRUE(grid.Visible);

    // Opponents, most kills first: 7 against 5 is the ratio 1.4; 2 against 0 the kills.
    EXPECT_EQ(GridRows(v.controls.flxOpponents), (std::vector<Row>{{"Name", "Kills", "Deaths", "Efficiency", "Balance"},
                                                                   {"Bob", "7", "5", "1.4", "2"},
                                                                   {"Carl", "2", "0", "2", "2"}}));
    EXPECT_EQ(v.controls.flxOpponents.ToolTipText, views::OpponentsGridTip);
    EXPECT_EQ(v.display.SinglePlayer.OpponentGridLevel, views::OpponentLevel::Opponents);
    EXPECT_TRUE(v.controls.Fav[2].Visible);
    EXPECT_TRUE(v.controls.PlayerList[0].Visible);
}

TEST(SinglePlayerView, PerMapTableByNameHighestTotalFirstAndBack)
{
    Debrief d;
    Views v(d.b.c);
    ShowSinglePlayer(v, "Alice");

    views::Players_DblClick(v.context);
    ASSERT_TRUE(v.display.SinglePlayer.SinglePlayerMapMode);
    views::GridModel& grid = v.grid();
    // dm4 and DM4 are one name: 5 then 2, average 3.5; q2dm1 once.
    EXPECT_EQ(GridRows(grid),
              (std::vector<Row>{
                  {"Mapname", "Total", "Played", "Best", "Worst", "Av. Score", "Last Score", "2nd Last", "3rd Last"},
                  {"dm4", "7", "2", "5", "2", "3.5", "2", "5", "Empty"},
                  {"q2dm1", "2", "1", "2", "2", "Empty", "2", "Empty", "Empty"},
              }));
    EXPECT_EQ(grid.CellForeColor(1, 6), views::ColorRed) << "below the average";
    EXPECT_EQ(grid.CellForeColor(1, 7), views::ColorBlack);
    EXPECT_EQ(grid.CellForeColor(1, 8), views::DefaultColor) << "an empty score is not coloured";
    EXPECT_EQ(grid.CellForeColor(2, 6), views::ColorBlack);
    EXPECT_EQ(grid.ColWidth(0), 500);
    EXPECT_EQ(grid.ColWidth(8), 900);
    EXPECT_EQ(grid.ColAlignment(3), views::Alignment::RightCenter);
    EXPECT_TRUE(grid.Visible);

    // A new drawing of the view (another player chosen, a recalculation) keeps the per-map table.
    views::DisplayData(v.context, true, true);
    EXPECT_EQ(grid.TextMatrix(0, 0), "Mapname");

    // The second double click computes afresh and returns to the weapons.
    views::Players_DblClick(v.context);
    EXPECT_FALSE(v.display.SinglePlayer.SinglePlayerMapMode);
    EXPECT_EQ(grid.TextMatrix(0, 0), "Weapon");
    EXPECT_EQ(grid.TextMatrix(1, 0), "Weapon1");

    // Only the Single Player view answers a double click.
    v.selection.CurrentView = shared::TableView::Ranking;
    views::Players_DblClick(v.context);
    EXPECT_FALSE(v.display.SinglePlayer.SinglePlayerMapMode);
}

TEST(SinglePlayerView, PerMapRowOfAFragRangeWithoutMap)
{
    Debrief d;
    Views v(d.b.c);
    ShowSinglePlayer(v, "Alice");
    stats::SinglePlayerTables& tables = v.results;
    tables.SinglePlayerMapTable.assign(2, {});
    tables.SinglePlayerMapTable[1] = {-1, 4, 1, 4, 4, 0, 4, 0, 0, 0};
    tables.SinglePlayerMapRows = 1;
    views::DisplaySinglePlayerMapData(v.context);
    EXPECT_EQ(v.GridRow(1), (Row{"", "4", "1", "4", "4", "Empty", "4", "Empty", "Empty"}));
}

TEST(SinglePlayerView, PlayerWithoutKillsOrOpponents)
{
    CollectionBuilder b;
    b.AddPlayer("Dave");
    b.AddMap({GameStart(0), Suicide(1, 10), GameEnd(600)});
    b.c.SortTypeID = b.c.SortByTypeOfScore = TypeId::Suicide;
    Views v(b.c);
    // What an earlier view left in the grid goes.
    v.grid().SetRows(30);
    v.grid().SetCols(4);
    v.grid().SetTextMatrix(3, 1, "old");
    ShowSinglePlayer(v, "Dave");

    EXPECT_EQ(v.grid().Rows(), v.display.DisplayColumnCount + 1);
    EXPECT_EQ(v.grid().Cols(), 4) << "the column count stays";
    for (Index r = 0; r < v.grid().Rows(); ++r)
        EXPECT_EQ(v.GridRow(r), Row(4, "")) << r;
    EXPECT_EQ(v.grid().ColWidth(0), 150);
    EXPECT_TRUE(v.grid().Visible);
    // No opponent: the header alone, not a fixed row.
    EXPECT_EQ(GridRows(v.controls.flxOpponents),
              (std::vector<Row>{{"Name", "Kills", "Deaths", "Efficiency", "Balance"}}));
    EXPECT_EQ(v.controls.flxOpponents.FixedRows, 0);
}

TEST(SinglePlayerView, NothingListedHidesTheGridOnly)
{
    CollectionBuilder empty;
    Views v(empty.c);
    v.selection.CurrentView = shared::TableView::SinglePlayer;
    v.controls.PlayerList[0].AddItem("kept", 0);
    v.controls.flxOpponents.SetRows(3);
    views::DisplaySinglePlayer(v.context);
    views::UpDateSinglePlayerList(v.context);
    EXPECT_FALSE(v.grid().Visible);
    EXPECT_EQ(v.controls.PlayerList[0].Items, std::vector<std::string>{"kept"});
    EXPECT_EQ(v.controls.flxOpponents.Rows(), 3);
}

TEST(SinglePlayerView, ListKeepsTheChosenPlayerWhileListed)
{
    Debrief d;
    Views v(d.b.c);
    ShowSinglePlayer(v, "Bob");
    EXPECT_EQ(v.display.SelectedPlayerRow, d.bob);
    EXPECT_EQ(v.controls.PlayerList[0].Items, (std::vector<std::string>{"Alice", "Bob", "Carl"}));
    EXPECT_EQ(v.controls.PlayerList[0].ItemData, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(v.GridRow(1)[0], "Weapon3") << "Bob's best weapon";

    // Bob is no longer listed: the first entry is chosen and shown.
    d.b.c.PlayerVisibleFlags[static_cast<std::size_t>(d.bob)] = false;
    views::DisplayData(v.context, true, true);
    EXPECT_EQ(v.controls.PlayerList[0].Items, (std::vector<std::string>{"Alice", "Carl"}));
    EXPECT_EQ(v.controls.PlayerList[0].ListIndex, 0);
    EXPECT_EQ(v.display.SelectedPlayerRow, d.alice);
    EXPECT_EQ(v.GridRow(2)[1], "3") << "Alice's second weapon";
}

TEST(SinglePlayerView, HeaderClicksSortTheGrid)
{
    Debrief d;
    Views v(d.b.c);
    ShowSinglePlayer(v, "Alice");
    views::GridModel& grid = v.grid();
    grid.SetRows(5); // the weapon rows and the separator
    const auto column = [&](Index c) {
        Row texts;
        for (Index r = 1; r < grid.Rows(); ++r)
            texts.push_back(grid.TextMatrix(r, c));
        return texts;
    };

    // A click inside the grid sorts nothing.
    DoubleClickCell(grid, 2, 3);
    views::Players_Click(v.context);
    EXPECT_EQ(column(0), (Row{"Weapon1", "Weapon2", "Weapon3", ""}));

    ClickHeader(grid, 2);
    views::Players_Click(v.context);
    EXPECT_EQ(column(2), (Row{"3", "2", "0", ""})) << "highest first";
    ClickHeader(grid, 2);
    views::Players_Click(v.context);
    EXPECT_EQ(column(2), (Row{"", "0", "2", "3"})) << "the same column again: lowest first";
    ClickHeader(grid, 1);
    views::Players_Click(v.context);
    EXPECT_EQ(column(1), (Row{"5", "3", "-1", ""})) << "another column: highest first again";
    EXPECT_EQ(v.display.SinglePlayer.PlayersSortColumn, 1);
    EXPECT_EQ(v.display.SinglePlayer.PlayersSortDirection, views::SortDirection::Descending);
}

TEST(SinglePlayerView, RankingHeaderClicksSortByTheColumnsCategory)
{
    Debrief d;
    Views v(d.b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    std::vector<int> asked;
    v.context.Hooks.mnPopUpSortBy_Click = [&](views::ViewContext&, int index) { asked.push_back(index); };
    views::GridModel& grid = v.grid();

    // Rank, "Names", then the categories: column 2 is the first listed category.
    for (const Index col : {2, 1, 0}) {
        grid.LeftCol = 5;
        ClickHeader(grid, col);
        views::Players_Click(v.context);
        EXPECT_EQ(grid.LeftCol, 2) << col;
        EXPECT_EQ(v.display.SinglePlayer.PlayersSortColumn, col);
    }
    EXPECT_EQ(asked, (std::vector<int>{v.ListedColumns()[0] - 1, -1})) << "nothing asked for column 0";

    // Map Statistics: the name and the players' column sort nothing; column 3 is the second
    // category shown.
    asked.clear();
    v.selection.CurrentView = shared::TableView::MapStatistics;
    v.display.MapStats.MapStatColumns = {0, TypeId::Kill, TypeId::Frags};
    v.display.MapStats.MapStatColumnCount = 2;
    for (const Index col : {0, 1, 3, 4}) {
        ClickHeader(grid, col);
        views::Players_Click(v.context);
    }
    EXPECT_EQ(asked, (std::vector<int>{TypeId::Frags - 1}));
}

TEST(SinglePlayerView, RankingHeaderClickThroughTheSortMenu)
{
    Debrief d;
    Views v(d.b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    ASSERT_EQ(v.ListedNames(), (std::vector<std::string>{"Alice", "Bob", "Carl"})) << "by kills";
    const std::vector<Id> columns = v.ListedColumns();
    const auto deaths = std::find(columns.begin(), columns.end(), TypeId::Deaths);
    ASSERT_NE(deaths, columns.end());

    // Bob died 7 times, Alice 5, Carl 2.
    ClickHeader(v.grid(), 2 + static_cast<Index>(deaths - columns.begin()));
    views::Players_Click(v.context);
    EXPECT_EQ(v.collection.SortByTypeOfScore, TypeId::Deaths);
    EXPECT_EQ(v.ListedNames(), (std::vector<std::string>{"Bob", "Alice", "Carl"}));
    EXPECT_TRUE(v.ui.messages.empty());

    ClickHeader(v.grid(), 1);
    views::Players_Click(v.context);
    ASSERT_EQ(v.ui.messages.size(), 1u);
    EXPECT_EQ(v.ui.messages[0], "There is no data, choose other sort item!");
    EXPECT_EQ(v.ListedNames(), (std::vector<std::string>{"Bob", "Alice", "Carl"})) << "the order stays";
}

TEST(OpponentDrillDown, LevelsWeaponsMapsAndBack)
{
    Debrief d;
    Views v(d.b.c);
    ShowSinglePlayer(v, "Alice");
    views::GridModel& grid = v.controls.flxOpponents;
    std::int32_t& level = v.display.SinglePlayer.OpponentGridLevel;

    // Level 1: a double click on Bob's kills does nothing.
    DoubleClickCell(grid, 1, 1);
    views::flxOpponents_DblClick(v.context);
    EXPECT_EQ(level, views::OpponentLevel::Opponents);
    EXPECT_EQ(grid.TextMatrix(0, 1), "Kills");

    // On his name: the weapons against him. 5 against 2 is 2.5; 2 against none is 2; none
    // against 3 is 0.
    DoubleClickCell(grid, 1, 0);
    views::flxOpponents_DblClick(v.context);
    EXPECT_EQ(level, views::OpponentLevel::Weapons);
    EXPECT_EQ(v.display.SelectedOpponent, d.bob);
    EXPECT_EQ(GridRows(grid), (std::vector<Row>{{"Weapon", "Alice", "Bob", "Balance", "Rel."},
                                                {"Weapon1", "5", "2", "3", "2.5"},
                                                {"Weapon2", "2", "0", "2", "2"},
                                                {"Weapon3", "0", "3", "-3", "0"}}));
    EXPECT_EQ(grid.ToolTipText, views::OpponentWeaponsGridTip);
    EXPECT_EQ(grid.ColWidth(0), 800);
    EXPECT_EQ(grid.ColWidth(1), 800);

    // Level 2, on a number: level 3, the weapons stay; the next double click goes back.
    DoubleClickCell(grid, 1, 2);
    views::flxOpponents_DblClick(v.context);
    EXPECT_EQ(level, views::OpponentLevel::Maps);
    EXPECT_EQ(grid.TextMatrix(0, 0), "Weapon");
    views::flxOpponents_DblClick(v.context);
    EXPECT_EQ(level, views::OpponentLevel::Opponents);
    EXPECT_EQ(grid.TextMatrix(1, 0), "Bob");

    // Down again, and from a weapon name to the maps: only dm4 and DM4 have a result of both
    // (5 - 4 and 2 - 1), labelled with the last of them.
    DoubleClickCell(grid, 1, 0);
    views::flxOpponents_DblClick(v.context);
    DoubleClickCell(grid, 3, 0);
    views::flxOpponents_DblClick(v.context);
    EXPECT_EQ(level, views::OpponentLevel::Maps);
    EXPECT_EQ(GridRows(grid), (std::vector<Row>{{"Mapname", "Times", "Alice", "Bob", "Balance", "Best Balance",
                                                 "Worst Balance", "Av. Balance"},
                                                {"DM4", "2", "7", "5", "2", "1", "1", "1"}}));
    EXPECT_EQ(grid.ColWidth(0), 300);

    // A name no listed row has: no opponent, the header alone.
    views::DisplaySinglePlayerOpponents(v.context);
    grid.SetTextMatrix(2, 0, "Nobody");
    DoubleClickCell(grid, 2, 0);
    views::flxOpponents_DblClick(v.context);
    EXPECT_EQ(v.display.SelectedOpponent, -1);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 2), "");
}

struct OppMapCase
{
    const char* name;
    std::vector<std::string> mapNames;               // by map index
    std::vector<stats::SinglePlayerMapEntry> player; // value, map index
    std::vector<stats::SinglePlayerMapEntry> opponent;
    std::vector<Row> rows; // below the header
};

TEST(OpponentDrillDown, MapsAgainstTheOpponent)
{
    const std::vector<OppMapCase> cases = {
        {"two plays of one map name",
         {"e1m1", "e1m1"},
         {{10, 0}, {20, 1}},
         {{15, 0}, {5, 1}},
         {{"e1m1", "2", "30", "20", "10", "15", "-5", "5"}}},
        {"names differing in case are one row, labelled with the last",
         {"DM6", "DM6", "dm6", "e1m1"},
         {{1, 0}, {3, 1}, {2, 2}, {7, 3}},
         {{1, 2}, {1, 1}, {1, 0}},
         {{"dm6", "3", "6", "3", "3", "2", "0", "1"}}},
        {"one shared play: no average, best and worst are the balance",
         {"q2dm1"},
         {{4, 0}},
         {{6, 0}},
         {{"q2dm1", "1", "4", "6", "-2", "-2", "-2", "Empty"}}},
        {"a range of frags that is not a map",
         {"dm2"},
         {{3, -1}},
         {{1, -1}},
         {{"", "1", "3", "1", "2", "2", "2", "Empty"}}},
        {"the opponent's first result of a map counts; maps he lacks do not",
         {"dm2", "dm3"},
         {{3, 0}, {9, 1}},
         {{1, 0}, {2, 0}},
         {{"dm2", "1", "3", "1", "2", "2", "2", "Empty"}}},
        {"nothing shared", {"dm2", "dm3"}, {{3, 0}}, {{1, 1}}, {}},
    };
    for (const OppMapCase& c : cases) {
        SCOPED_TRACE(c.name);
        CollectionBuilder b;
        const Id p = b.AddPlayer("P");
        const Id o = b.AddPlayer("O");
        for (const std::string& name : c.mapNames)
            b.AddMap({GameStart(0), GameEnd(600)}, 1, name);
        Views v(b.c);
        v.results.SinglePlayerMaps.assign(3, {});
        v.results.SinglePlayerMaps[static_cast<std::size_t>(p)] = c.player;
        v.results.SinglePlayerMaps[static_cast<std::size_t>(o)] = c.opponent;
        v.display.SelectedPlayerRow = p;
        v.display.SelectedOpponent = o;

        views::CalculateSinglePlayerOppMap(v.context);
        views::DisplaySinglePlayerOppMaps(v.context);

        std::vector<Row> rows = GridRows(v.controls.flxOpponents);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][2], "P");
        EXPECT_EQ(rows[0][3], "O");
        rows.erase(rows.begin());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(v.display.SinglePlayer.OpponentMapRows, static_cast<Index>(c.rows.size()));
    }
}

TEST(OpponentDrillDown, HeaderClicksSortNamesAToZAndNumbersHighestFirst)
{
    Debrief d;
    Views v(d.b.c);
    ShowSinglePlayer(v, "Alice");
    views::GridModel& grid = v.controls.flxOpponents;
    const auto names = [&] { return Row{grid.TextMatrix(1, 0), grid.TextMatrix(2, 0)}; };

    ClickHeader(grid, 0);
    views::flxOpponents_Click(v.context);
    EXPECT_EQ(names(), (Row{"Bob", "Carl"}));
    ClickHeader(grid, 0);
    views::flxOpponents_Click(v.context);
    EXPECT_EQ(names(), (Row{"Carl", "Bob"}));
    ClickHeader(grid, 1);
    views::flxOpponents_Click(v.context);
    EXPECT_EQ(names(), (Row{"Bob", "Carl"})) << "most kills first";
    ClickHeader(grid, 1);
    views::flxOpponents_Click(v.context);
    EXPECT_EQ(names(), (Row{"Carl", "Bob"}));
    // A double click elsewhere is not a header click.
    DoubleClickCell(grid, 1, 1);
    views::flxOpponents_Click(v.context);
    EXPECT_EQ(names(), (Row{"Carl", "Bob"}));
}

} // namespace
