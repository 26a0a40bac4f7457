#include "views/MapStatsView.h"

#include "ViewsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace viewstest;
using shared::DataSelectionMode;
using shared::TableView;
using statstest::Event;

shared::FragRecord Join(Id player) { return Event(shared::EventCode::PlayerConnected, player, 0); }

// Three maps of two names: "dm4" (stored first) and "DM4" count as one name, "q2dm1" is the other.
// Everybody joins at 0 and stays to the end, so each one's time is the map's length.
//   dm4   (600 s):  Alice kills Bob twice, Bob kills Alice.
//   DM4   (1200 s): Alice kills Carl, Carl kills Alice twice.
//   q2dm1 (280 s):  Bob kills Carl three times, Carl kills himself.
struct MapNamesCollection
{
    MapNamesCollection()
    {
        alice = b.AddPlayer("Alice");
        bob = b.AddPlayer("Bob");
        carl = b.AddPlayer("Carl");
        b.AddMap(
            {Join(alice), Join(bob), Kill(alice, bob, 10), Kill(alice, bob, 20), Kill(bob, alice, 30), GameEnd(600)}, 1,
            "dm4");
        b.AddMap({Join(alice), Join(carl), Kill(alice, carl, 10), Kill(carl, alice, 20), Kill(carl, alice, 30),
                  GameEnd(1200)},
                 1, "DM4");
        b.AddMap({Join(bob), Join(carl), Kill(bob, carl, 10), Kill(bob, carl, 20), Kill(bob, carl, 30),
                  Suicide(carl, 40), GameEnd(280)},
                 2, "q2dm1");
    }
    CollectionBuilder b;
    Id alice = 0, bob = 0, carl = 0;
};

struct MapStatsTest : ::testing::Test
{
    MapNamesCollection fixture;
    Views v{fixture.b.c};
    views::MapStatTable& stats() { return v.display.MapStats; }
    Id alice() const { return fixture.alice; }
    Id bob() const { return fixture.bob; }

    void SwitchOn()
    {
        v.display.ViewTable[static_cast<std::size_t>(TableView::Ranking)] = true;
        views::MnAllMapStats_Click(v.context);
    }
};

TEST_F(MapStatsTest, OneRowPerMapNameOrderedByPlayersWithTotals)
{
    SwitchOn();
    ASSERT_EQ(v.selection.CurrentView, TableView::MapStatistics);
    ASSERT_EQ(v.selection.SelectionMode, DataSelectionMode::MapStatistics);

    // dm4 [2]: Alice 2 maps, Bob 1, Carl 1; kills 3 + 1 + 2; times 1800 + 600 + 1200; FPH 6 + 6 + 6.
    // q2dm1 [1]: Bob 3 kills in 280 s (FPH 38), Carl 3 deaths and a suicide (frags -1, FPH -13);
    // both played 280 s.
    // Totals: sums, except FPH, the rows' average (18 + 25) / 2.
    ASSERT_EQ(stats().MapStatRowCount, 2);
    EXPECT_EQ(v.GridRow(0),
              (std::vector<std::string>{"Map Name", "Players", "Kill", "Deaths", "Suicide", "Frags", "Time", "FPH"}));
    EXPECT_EQ(v.GridRow(1), (std::vector<std::string>{"dm4 [2]", "4", "6", "6", "0", "6", "1:00:00", "18"}));
    EXPECT_EQ(v.GridRow(2), (std::vector<std::string>{"q2dm1 [1]", "2", "3", "3", "1", "2", "0:09:20", "25"}));
    EXPECT_EQ(v.GridRow(3), (std::vector<std::string>{"Totals/ Av", "6", "9", "9", "1", "8", "1:09:20", "21.5"}));
    EXPECT_EQ(v.grid().Rows(), 4);
    EXPECT_TRUE(v.grid().Visible);

    // Efficiency, Skill, Rel. Frags, Rank and Maps Played are never value columns; Mod Total and
    // Total add up to 0 and get none either.
    EXPECT_EQ(
        std::vector<Id>(stats().MapStatColumns.begin() + 1,
                        stats().MapStatColumns.begin() + 1 + stats().MapStatColumnCount),
        (std::vector<Id>{TypeId::Kill, TypeId::Deaths, TypeId::Suicide, TypeId::Frags, TypeId::Time, TypeId::FPH}));
    EXPECT_EQ(stats().MapStatValues(1, TypeId::Skill), 0.0f);
    EXPECT_EQ(stats().MapStatValues(1, TypeId::MapsPlayed), 0.0f);

    // Widths: labels measured + 200, headings + 200 but at least 900 (100 twips a character here).
    EXPECT_EQ(v.grid().ColWidth(0), 1200);
    EXPECT_EQ(v.grid().ColWidth(1), 900);
    EXPECT_EQ(v.grid().ColWidth(2), 900);
    EXPECT_EQ(v.grid().ColWidth(5), 900);
    EXPECT_EQ(v.grid().ColAlignment(2), views::Alignment::RightCenter);
    EXPECT_EQ(v.grid().EffectiveAlignment(0, 2), views::Alignment::LeftCenter);

    // The map-name list the mode walked stays for the tree, and the last name stays chosen.
    ASSERT_EQ(v.display.MapNameList.size(), 2u);
    EXPECT_EQ(v.display.MapNameList[0].Maps, (std::vector<Index>{0, 1}));
    EXPECT_EQ(v.selection.MapNameForMapMode, "q2dm1 [1]");

    // A name stored later with more appearances than "q2dm1" moves before it.
    const Id dave = fixture.b.AddPlayer("Dave");
    fixture.b.AddMap(
        {Join(alice()), Join(dave), Join(bob()), Kill(alice(), dave, 10), Kill(bob(), dave, 20), GameEnd(60)}, 3,
        "e1m1");
    views::DisplayData(v.context, true, true);
    EXPECT_EQ(v.grid().TextMatrix(1, 0), "dm4 [2]");
    EXPECT_EQ(v.grid().TextMatrix(2, 0), "e1m1 [1]");
    EXPECT_EQ(v.grid().TextMatrix(2, 1), "3");
    EXPECT_EQ(v.grid().TextMatrix(3, 0), "q2dm1 [1]");
    EXPECT_EQ(v.grid().TextMatrix(4, 0), "Totals/ Av");
}

TEST_F(MapStatsTest, EachNameSumsTheRowsItsOwnScoresByMapsTableLists)
{
    // Each name starts from fresh tables: its row must hold the sums of the rows that "Scores by
    // Maps" lists for that name alone, whatever the filters and the top-rows limit leave.
    struct Case
    {
        const char* what;
        std::int16_t onlyTop;
        std::int32_t topX;
        std::int32_t fragLimit;
    };
    for (const Case& c :
         {Case{"no limits", 0, 0, 0}, Case{"top row only", 1, 1, 0}, Case{"two frags at least", 0, 0, 2}}) {
        SCOPED_TRACE(c.what);
        fixture.b.c.KVOptions.OnlyTopXPlayer = c.onlyTop;
        fixture.b.c.KVOptions.TopXPlayer = c.topX;
        fixture.b.c.KVOptions.PlayerFragLimit = c.fragLimit;
        v.selection.CurrentView = TableView::MapStatistics;
        v.selection.SelectionMode = DataSelectionMode::MapStatistics;
        ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
        const views::MapStatTable table = stats();
        ASSERT_EQ(table.MapStatRowCount, 2);

        for (Index k = 1; k <= 2; ++k) {
            v.selection.CurrentView = TableView::Ranking;
            v.selection.SelectionMode = DataSelectionMode::ScoresByMaps;
            v.selection.MapNameForMapMode = table.MapStatNames[static_cast<std::size_t>(k)];
            views::DisplayData(v.context, true, false);
            float kills = 0, frags = 0, time = 0;
            std::int32_t players = 0;
            for (Index row : v.display.ListedRows()) {
                kills += v.results.FragTot.Get(row, TypeId::Kill);
                frags += v.results.FragTot.Get(row, TypeId::Frags);
                time += v.results.FragTot.Get(row, TypeId::Time);
                players += static_cast<std::int32_t>(v.results.FragTot.Get(row, TypeId::MapsPlayed));
            }
            EXPECT_EQ(table.MapStatValues(k, TypeId::Kill), kills) << k;
            EXPECT_EQ(table.MapStatValues(k, TypeId::Frags), frags) << k;
            EXPECT_EQ(table.MapStatValues(k, TypeId::Time), time) << k;
            EXPECT_EQ(table.MapStatPlayers[static_cast<std::size_t>(k)], players) << k;
        }
    }
}

TEST(MapStats, ANameStartsFreeOfWhatAnEarlierMapOfTheNameBeforeLeft)
{
    // "ctf1" twice: in the first, Alice's team score gives her team mate Bob a bonus though he never
    // shows up; the second is Alice's alone. Bob plays "dm2" afterwards: his bonus is not part of it.
    CollectionBuilder b;
    const Id alice = b.AddPlayer("Alice");
    const Id bob = b.AddPlayer("Bob");
    const Id dave = b.AddPlayer("Dave");
    const Id teamScore = b.AddCategory("TeamScore", shared::TypeOfScoreType::ScoreEvent);
    b.AddMap({Kill(alice, dave, 10), Event(shared::EventCode::TeamScore, alice, 20, 5), GameEnd(60)}, 1, "ctf1", "",
             statstest::Members({"Alice", "Bob"}), statstest::Members({"Dave"}));
    b.AddMap({Kill(alice, dave, 10), GameEnd(60)}, 1, "ctf1");
    b.AddMap({Kill(bob, dave, 10), GameEnd(60)}, 2, "dm2");
    Views v(b.c);
    v.selection.CurrentView = TableView::MapStatistics;
    v.selection.SelectionMode = DataSelectionMode::MapStatistics;
    ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);

    const views::MapStatTable& table = v.display.MapStats;
    ASSERT_EQ(table.MapStatRowCount, 2);
    ASSERT_EQ(table.MapStatNames[2], "dm2 [1]");
    EXPECT_EQ(table.MapStatValues(2, TypeId::Kill), 1.0f);
    EXPECT_EQ(table.MapStatValues(2, teamScore), 0.0f);
}

TEST_F(MapStatsTest, WithoutMapsPlayedEveryRowHasNoPlayersAndAllZeroColumnsDrop)
{
    v.collection.TypeDisplay[TypeId::MapsPlayed] = false;
    for (Id t : {TypeId::Kill, TypeId::Deaths, TypeId::Suicide, TypeId::Frags, TypeId::Time, TypeId::FPH})
        v.collection.TypeDisplay[static_cast<std::size_t>(t)] = false;
    SwitchOn();
    ASSERT_EQ(stats().MapStatRowCount, 2);
    EXPECT_EQ(stats().MapStatColumnCount, 0);
    EXPECT_EQ(v.grid().Cols(), 2);
    EXPECT_EQ(v.GridRow(3), (std::vector<std::string>{"Totals/ Av", "0"}));
    EXPECT_EQ(stats().MapStatPlayers[1] + stats().MapStatPlayers[2], 0);
}

TEST_F(MapStatsTest, APatchWithoutMapsAndACollectionWithoutPlayersDrawNothing)
{
    v.grid().SetRows(1);
    v.grid().SetCols(1);
    v.grid().SetTextMatrix(0, 0, "before");

    v.selection.SelectedPatch = "1.50";
    SwitchOn();
    EXPECT_EQ(stats().MapStatRowCount, 0);
    EXPECT_TRUE(v.display.MapNameList.empty());
    EXPECT_EQ(v.grid().TextMatrix(0, 0), "before");

    store::Collection empty;
    Views none(empty);
    EXPECT_FALSE(views::CalculateAllMapStats(none.context));
    EXPECT_EQ(none.display.MapStats.MapStatRowCount, 0);
}

// Escape after the first name: the rows done so far stay with their totals; the hub draws nothing.
class EscapeAfter : public testsupport::RecordingUserInterface
{
public:
    EscapeAfter(views::DisplayState& display, int calls) : display_(display), calls_(calls) {}
    void ProcessEvents() override
    {
        if (++processEventsCalls == calls_)
            views::EscapePressed(display_);
    }

private:
    views::DisplayState& display_;
    int calls_;
};

TEST_F(MapStatsTest, EscapeKeepsTheNamesDoneAndDrawsNothing)
{
    // The hub lets events run once at its start, the map statistics once per name.
    EscapeAfter ui(v.display, 3);
    views::ViewContext context{v.collection, v.selection, v.results, v.display, v.controls, ui, {}};
    v.selection.CurrentView = TableView::MapStatistics;
    v.selection.SelectionMode = DataSelectionMode::MapStatistics;
    v.grid().SetTextMatrix(0, 0, "");

    EXPECT_EQ(views::DisplayData(context, true, true), views::DisplayOutcome::Aborted);
    ASSERT_EQ(stats().MapStatRowCount, 1);
    EXPECT_EQ(stats().MapStatNames[1], "dm4 [2]");
    EXPECT_EQ(stats().MapStatNames[2], "Totals/ Av");
    EXPECT_EQ(stats().MapStatPlayers[2], 4);
    EXPECT_EQ(v.grid().Rows(), 0);
    EXPECT_FALSE(v.display.AbortRequested);
}

TEST_F(MapStatsTest, TheModeDisablesTheViewAndSelectionMenusAndLeavesToTheCheckedView)
{
    v.display.ViewTable[static_cast<std::size_t>(TableView::HighScores)] = true;
    v.display.Menus.MnLastXMaps[views::LastXMapsItem::LastXMaps] = true;
    int treeRebuilds = 0;
    v.context.Hooks.UpdateTreeView = [&](views::ViewContext&, const std::string& mode) {
        EXPECT_EQ(mode, "Normal");
        ++treeRebuilds;
    };

    views::MnAllMapStats_Click(v.context);
    const views::MenuState& menus = v.display.Menus;
    EXPECT_TRUE(menus.MnAllMapStats);
    EXPECT_FALSE(menus.TreeView1Enabled);
    for (bool enabled : menus.ViewTableEnabled)
        EXPECT_FALSE(enabled);
    for (bool enabled : menus.mnPopUpTableViewEnabled)
        EXPECT_FALSE(enabled);
    for (bool enabled : menus.MnLastXMapsEnabled)
        EXPECT_FALSE(enabled);

    views::MnAllMapStats_Click(v.context);
    EXPECT_FALSE(menus.MnAllMapStats);
    EXPECT_TRUE(menus.TreeView1Enabled);
    EXPECT_EQ(v.selection.CurrentView, TableView::HighScores);
    EXPECT_EQ(v.selection.SelectionMode, DataSelectionMode::TreeOrChoosers);
    EXPECT_EQ(treeRebuilds, 1);
    for (bool enabled : menus.ViewTableEnabled)
        EXPECT_TRUE(enabled);
    // Selection mode 1 again: no map selection item stays checked.
    for (bool checked : menus.MnLastXMaps)
        EXPECT_FALSE(checked);

    // Without a checked view item the Ranking view follows.
    v.display.ViewTable.fill(false);
    views::MnAllMapStats_Click(v.context);
    views::MnAllMapStats_Click(v.context);
    EXPECT_EQ(v.selection.CurrentView, TableView::Ranking);
}

} // namespace
