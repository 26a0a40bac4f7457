#include "views/LiveFragTable.h"

#include "logimport/ImportFixture.h"
#include "shared/Types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Frag;
using testsupport::Kw;
using testsupport::Line;
using views::LiveColumn::Deaths;
using views::LiveColumn::Efficiency;
using views::LiveColumn::Frags;
using views::LiveColumn::Kills;
using views::LiveColumn::Suicides;
using views::LiveColumn::TotalScore;

// A run's import state fed line by line, and the live table counted from it.
struct LiveFixture : testsupport::ImportFixture
{
    views::LiveFragTableState live;

    LiveFixture() : ImportFixture({}, 0)
    {
        state.RealTimeRunning = true;
        state.ImportGameID = 7;
        live.DisplayMode = views::LiveDisplayMode::Table;
    }

    std::optional<std::string> Refresh() { return views::LiveDisplayData(live, state, collection); }

    const views::LiveFragTableState::Row& RowOf(const std::string& name) const
    {
        for (shared::Index id = 1; id <= collection.PlayerCount; ++id)
            if (collection.PlayerNames[static_cast<std::size_t>(id)] == name)
                return live.LiveFragTable.at(static_cast<std::size_t>(id));
        static const views::LiveFragTableState::Row none{};
        ADD_FAILURE() << "no player " << name;
        return none;
    }

    std::vector<std::string> GridRow(shared::Index row) const
    {
        std::vector<std::string> cells;
        for (shared::Index c = 0; c < live.FragTable.Cols(); ++c)
            cells.push_back(live.FragTable.TextMatrix(row, c));
        return cells;
    }

    // A stored map of `game` whose frags go straight into the collection, as the map writer leaves
    // them.
    void StoreMap(shared::Id game, const std::vector<shared::FragRecord>& frags)
    {
        store::MapTable& maps = collection;
        const auto first = static_cast<shared::Index>(collection.FragList.size());
        collection.FragList.insert(collection.FragList.end(), frags.begin(), frags.end());
        maps.MapGameIDs.push_back(game);
        maps.MapFragRange.push_back({first, first + static_cast<shared::Index>(frags.size()) - 1});
        maps.MapCount = static_cast<shared::Index>(maps.MapGameIDs.size());
    }
};

TEST(LiveFragTable, CountsTheOpenMapsRowsByTheirCategoryNames)
{
    LiveFixture f;
    f.Feed({Kw("map", "q2dm1"), Kw("player", "Ann"), Kw("player", "Bob"), Kw("player", "Joiner"),
            Frag("Ann", "Bob", "KILL", "Railgun", "1", "10"), Frag("Ann", "", "kill", "Railgun", "1", "20"),
            Frag("Bob", "", "Suicide", "Lava", "-1", "30"), Frag("Bob", "Ann", "Kill", "Blaster", "1", "40")});
    f.Refresh();
    // Every spelling of the kill counts; a kill without a target gives nobody a death.
    EXPECT_EQ(f.RowOf("Ann")[Kills], 2);
    EXPECT_EQ(f.RowOf("Ann")[Deaths], 1);
    EXPECT_EQ(f.RowOf("Bob")[Kills], 1);
    EXPECT_EQ(f.RowOf("Bob")[Deaths], 1);
    EXPECT_EQ(f.RowOf("Bob")[Suicides], 1);
    EXPECT_EQ(f.RowOf("Bob")[Frags], 0);

    // Only the new rows are counted at the next refresh; a capture adds its score once, its team
    // score event nothing.
    f.Feed({Frag("Ann", "Bob", "Kill", "Railgun", "1", "50"), Line({"Ann", "", "KVF. Capture", "", "5", "60"})});
    f.Refresh();
    EXPECT_EQ(f.RowOf("Ann")[Kills], 3);
    EXPECT_EQ(f.RowOf("Ann")[TotalScore], 5);
    EXPECT_EQ(f.live.CurMapTime, 60);

    EXPECT_EQ(f.GridRow(0),
              (std::vector<std::string>{"Place", "Name", "Kills", "Deaths", "Suicides", "Frags", "Efficiency", ""}));
    EXPECT_EQ(f.GridRow(1), (std::vector<std::string>{"1.", "Ann", "3", "1", "0", "3", "75", ""}));
    EXPECT_EQ(f.GridRow(2), (std::vector<std::string>{"2.", "Bob", "1", "2", "1", "0", "0", ""}));
    // The player who only joined is not shown.
    EXPECT_EQ(f.GridRow(3), (std::vector<std::string>{"", "Totals", "4", "3", "1", "3", "50", ""}));
    EXPECT_EQ(f.live.FragTable.Rows(), 4);
    EXPECT_GT(f.live.FragTable.ColWidth(1), 0);

    // By total score a column of its own leads.
    f.live.SortByFrags = false;
    f.Refresh();
    EXPECT_EQ(f.GridRow(0), (std::vector<std::string>{"Place", "Name", "Total Score", "Kills", "Deaths", "Suicides",
                                                      "Frags", "Efficiency"}));
    EXPECT_EQ(f.GridRow(1), (std::vector<std::string>{"1.", "Ann", "5", "3", "1", "0", "3", "75"}));
    EXPECT_EQ(f.GridRow(3), (std::vector<std::string>{"", "Totals", "5", "4", "3", "1", "3", "50"}));

    // The next run starts from an empty table.
    views::ResetLiveTableForRun(f.live);
    logimport::ResetImportState(f.state);
    f.Refresh();
    EXPECT_EQ(f.live.FragTable.Rows(), 2);
    EXPECT_EQ(f.GridRow(1)[1], "Totals");
}

TEST(LiveFragTable, NothingIsCountedWhileNoViewIsChosen)
{
    LiveFixture f;
    f.live.DisplayMode = views::LiveDisplayMode::Nothing;
    f.Feed({Kw("map", "q2dm1"), Frag("Ann", "Bob", "Kill", "Railgun", "1", "10")});
    EXPECT_EQ(f.Refresh(), std::nullopt);
    EXPECT_EQ(f.live.CountedTempRows, 0);
    f.live.DisplayMode = views::LiveDisplayMode::Table;
    f.Refresh();
    EXPECT_EQ(f.RowOf("Ann")[Kills], 1);
}

TEST(LiveFragTable, AMapLineRecountsTheStoredMapsOfTheRunsGameOnly)
{
    LiveFixture f;
    f.Feed({Kw("map", "q2dm1"), Frag("Ann", "Bob", "Kill", "Railgun", "1", "10")});
    f.Refresh();
    const auto ann = static_cast<std::int32_t>(1);
    const auto bob = static_cast<std::int32_t>(2);
    // What the map writer stored: the run's game twice, another game once.
    f.StoreMap(7, {{ann, bob, shared::FragKind::Kill, 1, 1, 100}, {ann, bob, shared::FragKind::Kill, 1, 1, 700}});
    f.StoreMap(3, {{bob, ann, shared::FragKind::Kill, 1, 1, 50}});
    f.StoreMap(7, {{bob, 0, shared::FragKind::Suicide, 1, -1, 500},
                   {ann, 0, 20, 0, 4, 1000},
                   {ann, 0, shared::EventCode::TeamScore, 0, 4, 1100}});

    f.Feed({Kw("map", "q2dm2"), Frag("Bob", "Ann", "Kill", "Railgun", "1", "300")});
    EXPECT_TRUE(f.state.RealTimeNewMap);
    const auto fph = f.Refresh();
    EXPECT_FALSE(f.state.RealTimeNewMap);
    EXPECT_EQ(f.RowOf("Ann")[Kills], 2); // the recount takes the place of the counts before
    EXPECT_EQ(f.RowOf("Ann")[Deaths], 1);
    EXPECT_EQ(f.RowOf("Ann")[TotalScore], 4);
    EXPECT_EQ(f.RowOf("Bob")[Kills], 1);
    EXPECT_EQ(f.RowOf("Bob")[Suicides], 1);
    EXPECT_EQ(f.live.GameTimeBase, 700 + 1100);
    EXPECT_EQ(f.live.CurMapTime, 300);
    // Totals frags 2 + 0 = 2 in 2100 seconds.
    EXPECT_EQ(fph, "3");
}

TEST(LiveFragTable, RowsStartedAgainByAGameStartAreCountedFromTheFirst)
{
    LiveFixture f;
    f.Feed({Kw("map", "q2dm1"), Frag("Ann", "Bob", "Kill", "Railgun", "1", "10"),
            Frag("Ann", "Bob", "Kill", "Railgun", "1", "11")});
    f.Refresh();
    // The game restarts and has more rows than before by the next refresh. The rows before the
    // game start are let go unstored, so they leave the table as a map too short to store does.
    f.Feed({Kw("GameStart", "", "", "0"), Frag("Bob", "Ann", "Kill", "Railgun", "1", "5"),
            Frag("Bob", "Ann", "Kill", "Railgun", "1", "6"), Frag("Bob", "Ann", "Kill", "Railgun", "1", "7")});
    f.Refresh();
    EXPECT_EQ(f.RowOf("Bob")[Kills], 3);
    EXPECT_EQ(f.RowOf("Ann")[Kills], 0);

    // A game end stores the map: the table counts it from the stored maps.
    f.Feed({Frag("Bob", "Ann", "Kill", "Railgun", "1", "8"), Kw("GameEnd")});
    const auto bob = static_cast<std::int32_t>(2);
    const auto ann = static_cast<std::int32_t>(1);
    f.StoreMap(7, {{0, 0, shared::EventCode::GameStart, 0, 0, 0},
                   {bob, ann, shared::FragKind::Kill, 1, 1, 5},
                   {bob, ann, shared::FragKind::Kill, 1, 1, 6},
                   {bob, ann, shared::FragKind::Kill, 1, 1, 7},
                   {bob, ann, shared::FragKind::Kill, 1, 1, 8}});
    f.Refresh();
    EXPECT_EQ(f.RowOf("Bob")[Kills], 4);
    EXPECT_EQ(f.RowOf("Ann")[Deaths], 4);
    EXPECT_EQ(f.live.CurMapTime, 0);
    EXPECT_EQ(f.live.GameTimeBase, 8);
}

TEST(LiveFragTable, EfficiencyAndFragsPerHourAreWholeNumbers)
{
    struct Case
    {
        std::int64_t kills, suicides, deaths, efficiency;
    };
    const std::vector<Case> cases = {
        {2, 0, 1, 67}, {1, 0, 7, 12}, {3, 0, 5, 38}, {0, 0, 0, 0}, {0, 3, 2, 0}, {5, 0, 0, 100},
    };
    for (const Case& c : cases) {
        store::Collection collection;
        collection.PlayerCount = 1;
        views::LiveFragTableState live;
        live.LiveFragTable.resize(2);
        live.LiveFragTable[1][Kills] = c.kills;
        live.LiveFragTable[1][Suicides] = c.suicides;
        live.LiveFragTable[1][Deaths] = c.deaths;
        views::CalcTableTotals(live, collection);
        EXPECT_EQ(live.LiveFragTable[1][Efficiency], c.efficiency) << c.kills << "/" << c.deaths;
        EXPECT_EQ(live.LiveFragTable[0][Efficiency], c.efficiency);
    }

    views::LiveFragTableState live;
    live.LiveFragTable.resize(1);
    live.LiveFragTable[0][Frags] = 45;
    EXPECT_EQ(views::FragsPerHour(live), std::nullopt); // no game time yet
    live.GameTimeBase = 1500;
    live.CurMapTime = 300;
    EXPECT_EQ(views::FragsPerHour(live), 90);
    live.LiveFragTable[0][Frags] = -1;
    EXPECT_EQ(views::FragsPerHour(live), -2);
}

TEST(LiveFragTable, ShowsThirtyTwoPlayersAndTheTotalsOfAll)
{
    LiveFixture f;
    std::vector<std::string> lines = {Kw("map", "q2dm1")};
    // Player k (1 .. 40) kills k times.
    for (int k = 1; k <= 40; ++k)
        for (int n = 0; n < k; ++n)
            lines.push_back(Frag("P" + std::to_string(k), "", "Kill", "Railgun", "1", std::to_string(n)));
    for (const std::string& line : lines)
        logimport::WriteStdLogLineToDataBase(f.context, line);
    f.Refresh();
    EXPECT_EQ(f.live.LastShownRow, 31);
    ASSERT_EQ(f.live.FragTable.Rows(), 34);
    EXPECT_EQ(f.GridRow(1)[0], "1.");
    EXPECT_EQ(f.GridRow(1)[1], "P40");
    EXPECT_EQ(f.GridRow(32)[0], "32.");
    EXPECT_EQ(f.GridRow(32)[1], "P9");
    EXPECT_EQ(f.GridRow(33)[1], "Totals");
    EXPECT_EQ(f.GridRow(33)[2], std::to_string(40 * 41 / 2));

    // With no player holding counts: the header and the totals only.
    LiveFixture empty;
    empty.Feed({Kw("map", "q2dm1"), Kw("player", "Ann")});
    empty.Refresh();
    ASSERT_EQ(empty.live.FragTable.Rows(), 2);
    EXPECT_EQ(empty.GridRow(1)[1], "Totals");
    EXPECT_EQ(empty.GridRow(1)[2], "0");
}

TEST(LiveGraph, ALinePerPlayerBeginsAtTheValueTwo)
{
    for (const bool byFrags : {true, false}) {
        SCOPED_TRACE(byFrags);
        LiveFixture f;
        f.live.DisplayMode = views::LiveDisplayMode::Graph;
        f.live.SortByFrags = byFrags;
        // Ann: 2 frags, total score 1; Bob: 1 frag, total score 3.
        f.Feed({Kw("map", "q2dm1"), Frag("Ann", "Bob", "Kill", "Railgun", "1", "10"),
                Frag("Ann", "Bob", "Kill", "Railgun", "1", "20"), Frag("Bob", "Ann", "Kill", "Railgun", "1", "30"),
                Frag("Bob", "", "Flag Capture", "", "3", "31"), Frag("Ann", "", "Flag Return", "", "1", "32")});
        f.Refresh();
        ASSERT_EQ(f.live.Series.size(), 2u);
        EXPECT_EQ(f.live.Series[0].Title, "Ann");
        EXPECT_EQ(f.live.Series[1].Title, "Bob");
        const auto& withPoint = f.live.Series[byFrags ? 0 : 1].Points;
        ASSERT_EQ(withPoint.size(), 1u);
        EXPECT_EQ(withPoint[0].Seconds, 32);
        EXPECT_EQ(withPoint[0].Value, byFrags ? 2 : 3);
        EXPECT_TRUE(f.live.Series[byFrags ? 1 : 0].Points.empty());

        // A player who joins later gets his line at the next refresh; points go on at the new time.
        f.Feed({Frag("Cid", "Ann", "Kill", "Railgun", "1", "40"), Frag("Cid", "Ann", "Kill", "Railgun", "1", "50"),
                Frag("Cid", "", "Flag Capture", "", "3", "55")});
        f.Refresh();
        ASSERT_EQ(f.live.Series.size(), 3u);
        EXPECT_EQ(f.live.Series[2].Title, "Cid");
        ASSERT_EQ(f.live.Series[2].Points.size(), 1u);
        EXPECT_EQ(f.live.Series[2].Points[0].Seconds, 55);
        EXPECT_EQ(f.live.Series[byFrags ? 0 : 1].Points.size(), 2u);
    }

    // While the table is shown, no points are added.
    LiveFixture table;
    table.Feed({Kw("map", "q2dm1"), Frag("Ann", "Bob", "Kill", "Railgun", "1", "10"),
                Frag("Ann", "Bob", "Kill", "Railgun", "1", "20")});
    table.Refresh();
    EXPECT_TRUE(table.live.Series.empty());
}

TEST(LiveGraph, AMapLineRedrawsTheStoredMapsInAboutAHundredSteps)
{
    struct Case
    {
        std::int32_t gameSeconds;
        std::int64_t step;
    };
    for (const Case& c : std::vector<Case>{{90, 1}, {100, 1}, {250, 2}, {40000, 400}}) {
        store::Collection collection;
        store::MapTable& maps = collection;
        collection.FragList = {{1, 2, shared::FragKind::Kill, 1, 1, c.gameSeconds / 2},
                               {1, 2, shared::FragKind::Kill, 1, 1, c.gameSeconds - c.gameSeconds / 2}};
        maps.MapGameIDs = {7, 7};
        maps.MapFragRange = {{0, 0}, {1, 1}};
        maps.MapCount = 2;
        EXPECT_EQ(views::CalcIntervalForGraphUpdate(collection, 7), c.step) << c.gameSeconds;
        EXPECT_EQ(views::CalcIntervalForGraphUpdate(collection, 8), 1);
    }

    LiveFixture f;
    f.live.DisplayMode = views::LiveDisplayMode::Graph;
    f.Feed({Kw("map", "q2dm1"), Kw("player", "Ann"), Kw("player", "Bob"),
            Frag("Ann", "Bob", "Kill", "Railgun", "1", "10"), Frag("Ann", "Bob", "Kill", "Railgun", "1", "20")});
    f.Refresh();
    const std::uint64_t removals = f.live.SeriesRemovals;
    // Two stored maps of 20000 seconds, Ann fragging every 100 seconds: a drawing step of 400.
    for (int map = 0; map < 2; ++map) {
        std::vector<shared::FragRecord> frags;
        for (std::int32_t t = 100; t <= 20000; t += 100)
            frags.push_back({1, 2, shared::FragKind::Kill, 1, 1, t});
        f.StoreMap(7, frags);
    }
    f.Feed({Kw("map", "q2dm2"), Frag("Bob", "Ann", "Kill", "Railgun", "1", "5"),
            Frag("Bob", "Ann", "Kill", "Railgun", "1", "6")});
    f.Refresh();
    EXPECT_GT(f.live.SeriesRemovals, removals);
    ASSERT_EQ(f.live.Series.size(), 2u);
    const auto& ann = f.live.Series[0].Points;
    // About a hundred points of the stored maps, then the one of this refresh.
    EXPECT_GE(ann.size(), 95u);
    EXPECT_LE(ann.size(), 105u);
    for (std::size_t i = 1; i < ann.size(); ++i)
        EXPECT_LT(ann[i - 1].Seconds, ann[i].Seconds) << i;
    // Game time goes on past nine hours as it is: no wrap, no limit.
    EXPECT_EQ(ann.back().Seconds, 40000 + 6);
    EXPECT_EQ(ann.back().Value, 400);
    ASSERT_EQ(f.live.Series[1].Points.size(), 1u);
    EXPECT_EQ(f.live.Series[1].Points[0].Value, 2);
}

} // namespace
