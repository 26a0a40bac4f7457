/*
 * Tests the Ranking grid built by `DisplayData` and `DisplayFragRanking` on a reference or
 * hand-built collection. It covers the tab-separated export from `GridAsTabTable`, cell colours
 * from grades and teams, column layout and widths, the empty case, and the totals from
 * `CalcTableTotals` and `TotalsCellText`.
 */
#include "ViewsFixture.h"

#include "views/GridExports.h"
#include "views/RankingView.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;

// Splits on CR LF; a last piece without CR LF gets a marker so an unterminated line fails the
// comparison, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(RankingView, ReferenceMapAsTabTable)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    ref.SelectTheMap(v.selection);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);

    // Game and map lines come first, then rows with a leading rank cell and a trailing tab. Totals
    // average the players: Time (590 + 600 + 600) / 3 = 596.7 s is shown as 0:09:57, and Rank (100
    // + 0 + 25) / 3 = 41.7 as 42.
    const std::vector<std::string> expected = {
        "Game: Game one",
        "Map: dm1",
        "\tNames\tKill\tDeaths\tSuicide\tFrags\tEfficiency\tSkill\tRel. Frags\tRank\tTime\tFPH\t",
        "1.\tAlice\t2\t0\t0\t2\t100\t1501.25\t6\t100\t0:09:50\t12\t",
        "2.\tBob\t0\t1\t1\t-1\t0\t1499\t-3\t0\t0:10:00\t-6\t",
        "3.\tCarl\t0\t1\t0\t0\t0\t1499.75\t0\t25\t0:10:00\t0\t",
        "\tTotals / Av.\t2\t2\t1\t1\t33.33\t1500.00\t1.00\t42\t0:09:57\t2\t",
    };
    EXPECT_EQ(Lines(views::GridAsTabTable(v.grid(), "Game one", "dm1")), expected);
}

TEST(RankingView, AllMapsAddsMapsPlayedAndColoursRanksAsButtonFace)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    // Without `SelectTheMap` the selection spans all maps, which adds the Maps Played column.
    views::DisplayData(v.context, true, false);
    views::DisplayFragRanking(v.context);
    const std::vector<std::string> header = v.GridRow(0);
    EXPECT_NE(std::find(header.begin(), header.end(), "Maps Played"), header.end());
    for (Index r = 1; r <= 3; ++r)
        EXPECT_EQ(v.grid().CellBackColor(r, 0), views::ButtonFaceColor);
}

TEST(RankingView, GradesColourTheValueCells)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    ref.SelectTheMap(v.selection);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    // Column 2 is Kill: Alice's 2 is the maximum (red); 0 is below the average 2/3 and keeps the
    // grid's colour. Column 3 is Deaths: the two 1s are the maximum, Alice's 0 below average.
    EXPECT_EQ(v.grid().CellForeColor(1, 2), views::ColorRed);
    EXPECT_EQ(v.grid().CellForeColor(2, 2), views::DefaultColor);
    EXPECT_EQ(v.grid().CellForeColor(2, 3), views::ColorRed);
    EXPECT_EQ(v.grid().CellForeColor(3, 3), views::ColorRed);
    EXPECT_EQ(v.grid().CellForeColor(1, 3), views::DefaultColor);
    // Skill: 1501.25 red, 1499.75 below the average 1500, 1499 too.
    EXPECT_EQ(v.grid().TextMatrix(0, 7), "Skill");
    EXPECT_EQ(v.grid().CellForeColor(1, 7), views::ColorRed);
    // Totals line keeps the grid's colour.
    EXPECT_EQ(v.grid().CellForeColor(4, 2), views::DefaultColor);
}

TEST(RankingView, TeamColoursOnASingleMapWithTeams)
{
    CollectionBuilder b;
    const Id alice = b.AddPlayer("Alice");
    const Id bob = b.AddPlayer("Bob");
    // Alice is the only member of the first team and Bob of the second; Alice leads with two
    // kills, so row 1 is hers.
    b.AddMap({GameStart(0), Kill(alice, bob, 10), Kill(bob, alice, 20), Kill(alice, bob, 30), GameEnd(600)}, 1, "ctf1",
             "", statstest::Members({"Alice"}), statstest::Members({"Bob"}));
    Views v(b.c);
    v.selection.SelectedGameID = 1;
    v.selection.SelectedMapID = b.c.MapIDs[0];
    v.selection.SelectedMapIndex = 0;
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    ASSERT_EQ(v.grid().TextMatrix(1, 1), "Alice");
    EXPECT_EQ(v.grid().CellBackColor(1, 0), views::ColorBlue);
    EXPECT_EQ(v.grid().CellBackColor(2, 0), views::ColorRed);
}

TEST(RankingView, LayoutAndWidths)
{
    ReferenceCollection ref;
    Views v(ref.b.c);
    ref.SelectTheMap(v.selection);
    views::DisplayData(v.context, true, false);
    views::DisplayFragRanking(v.context);
    const views::GridModel& grid = v.grid();
    EXPECT_TRUE(grid.Visible);
    EXPECT_EQ(grid.FixedRows, 1);
    EXPECT_EQ(grid.FixedCols, 2);
    // A header, three players and a totals row; two fixed columns plus ten value columns.
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.Cols(), 12);
    // 100 twips a character: "0000.000" gives 900; "Efficiency" 1100; the widest name "Alice" 600.
    EXPECT_EQ(grid.ColWidth(0), 900);
    EXPECT_EQ(grid.ColWidth(1), 600);
    EXPECT_EQ(grid.ColWidth(2), 900);  // "Kill"
    EXPECT_EQ(grid.ColWidth(6), 1100); // "Efficiency"
    EXPECT_EQ(grid.ColAlignment(0), views::Alignment::RightCenter);
    EXPECT_EQ(grid.ColAlignment(1), views::Alignment::LeftCenter);
    EXPECT_EQ(grid.ColAlignment(2), views::Alignment::RightCenter);
    // The header cell of column 3 reads left-aligned although the value columns are right-aligned.
    EXPECT_EQ(grid.EffectiveAlignment(0, 3), views::Alignment::LeftCenter);
    EXPECT_EQ(v.ui.statusTexts.back(), "Ready");
}

TEST(RankingView, NothingListedHidesTheGridAndLeavesTheStatus)
{
    CollectionBuilder b;
    b.AddPlayer("Idle");
    Views v(b.c);
    views::DisplayData(v.context, true, false);
    // Cleared after `DisplayData` so the check sees only what `DisplayFragRanking` writes: nothing
    // when no row is listed.
    v.ui.statusTexts.clear();
    views::DisplayFragRanking(v.context);
    EXPECT_FALSE(v.grid().Visible);
    EXPECT_TRUE(v.ui.statusTexts.empty());
}

TEST(RankingView, TotalsCoverOnlyTheListedRows)
{
    // Six players with 1 .. 6 kills of one victim each; the top three listed.
    CollectionBuilder b;
    const Id victim = b.AddPlayer("Victim");
    std::vector<shared::FragRecord> frags = {GameStart(0)};
    // Player Pn gets n kills, at times 10n + k, so P6 leads with 6.
    for (int p = 1; p <= 6; ++p) {
        const Id id = b.AddPlayer("P" + std::to_string(p));
        for (int k = 0; k < p; ++k)
            frags.push_back(Kill(id, victim, 10 * p + k));
    }
    frags.push_back(GameEnd(600));
    b.AddMap(frags);
    // Top three are P6, P5 and P4: 6 + 5 + 4 = 15 kills. The victim's 21 deaths are not listed, so
    // Deaths totals 0.
    b.c.KVOptions.OnlyTopXPlayer = 1;
    b.c.KVOptions.TopXPlayer = 3;
    Views v(b.c);
    views::DisplayData(v.context, true, false);
    views::CalcTableTotals(v.context);
    EXPECT_EQ(v.ListedNames(), (std::vector<std::string>{"P6", "P5", "P4"}));
    EXPECT_FLOAT_EQ(v.display.TableTotals[TypeId::Kill], 15.0f);
    EXPECT_FLOAT_EQ(v.display.TableTotals[TypeId::Deaths], 0.0f);
}

TEST(RankingView, TotalsCellTexts)
{
    struct Case
    {
        Id type;
        float total;
        const char* text;
    };
    // Efficiency, Skill and Rel. Frags show two decimals, counts show integers, FPH 12.6 rounds to
    // 13, Time 725 s is 0:12:05 and a zero time is just "0".
    const Case cases[] = {
        {TypeId::Efficiency, 12.5f, "12.50"}, {TypeId::Skill, 1500.0f, "1500.00"}, {TypeId::RelFrags, -3.0f, "-3.00"},
        {TypeId::Time, 725.0f, "0:12:05"},    {TypeId::Time, 0.0f, "0"},           {TypeId::Kill, 25.0f, "25"},
        {TypeId::FPH, 12.6f, "13"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(views::TotalsCellText(c.type, c.total), c.text) << c.type << " " << c.total;
}

} // namespace
