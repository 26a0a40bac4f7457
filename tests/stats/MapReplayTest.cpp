#include "StatsFixture.h"

#include "stats/FragAccumulation.h"
#include "stats/MapReplay.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace statstest;
namespace TypeId = shared::TypeOfScoreId;
namespace Ev = shared::EventCode;
using stats::WeaponStatKind::Deaths;
using stats::WeaponStatKind::Kills;

// A recalculation as the display hub runs it, all maps selected unless the test chose otherwise.
Calculation& ReplayAll(Calculation& calc)
{
    calc.Recalculate();
    return calc;
}

TEST(MapReplay, TimeInMapFollowsJoinsLeavesAndReconnects)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    const Id late = b.AddPlayer("Late");
    const Id quiet = b.AddPlayer("Quiet");
    const Id gone = b.AddPlayer("Gone");
    const Id restart = b.AddPlayer("Restart");
    const Id back = b.AddPlayer("Back");
    b.AddMap({Event(Ev::PlayerConnected, back, 0), Event(Ev::PlayerConnected, a, 100), Kill(a, v, 150),
              // Leaves, and is back with no connect, first seen again as a victim.
              Kill(a, back, 160), Event(Ev::PlayerLeft, back, 200), Event(Ev::PlayerLeft, a, 300),
              // Reconnect while still in the map: the open stint 400 .. 500 is kept.
              Event(Ev::PlayerConnected, late, 400), Kill(late, v, 450), Kill(late, back, 460),
              Event(Ev::PlayerConnected, late, 500),
              // Connected, but no kill, death or suicide: no time.
              Event(Ev::PlayerConnected, quiet, 600),
              // A leave as the first row: joins and leaves at once.
              Event(Ev::PlayerLeft, gone, 700), Kill(gone, v, 800), Event(Ev::PlayerLeft, gone, 900),
              // A reconnect whose time lies below the open stint's start (the clock started again):
              // nothing to close, the new stint runs 50 .. 1200.
              Kill(restart, v, 1000), Event(Ev::PlayerConnected, restart, 50), GameEnd(1200)});
    Calculation calc(b.c);
    ReplayAll(calc);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Time), 200);    // 100 .. 300, the map end adds nothing
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Time), 1200);   // first seen as a victim: from 0
    EXPECT_FLOAT_EQ(calc.Cell(late, TypeId::Time), 800); // 400 .. 500 and 500 .. 1200
    EXPECT_FLOAT_EQ(calc.Cell(quiet, TypeId::Time), 0);
    // Gone left at 700 (joining and leaving at once), came back as a killer at 800, left at 900.
    EXPECT_FLOAT_EQ(calc.Cell(gone, TypeId::Time), 100);
    EXPECT_FLOAT_EQ(calc.Cell(restart, TypeId::Time), 1150);
    // 0 .. 200, then from his death at 460 on: never from the map's start again.
    EXPECT_FLOAT_EQ(calc.Cell(back, TypeId::Time), 940);
    // Quiet was still in the map at its end, so he played it.
    EXPECT_FLOAT_EQ(calc.Cell(quiet, TypeId::MapsPlayed), 1);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::MapsPlayed), 1);
    EXPECT_TRUE(calc.results.IsActive(quiet));
}

// A leave belongs to its map: in the next map a player first seen as a victim counts from its start.
TEST(MapReplay, ALeaveDoesNotFollowAPlayerIntoTheNextMap)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id back = b.AddPlayer("Back");
    b.AddMap({Event(Ev::PlayerConnected, back, 0), Kill(a, back, 50), Event(Ev::PlayerLeft, back, 100), GameEnd(200)});
    b.AddMap({Kill(a, back, 300), GameEnd(400)}, 1, "dm2");
    Calculation calc(b.c);
    ReplayAll(calc);
    EXPECT_FLOAT_EQ(calc.Cell(back, TypeId::Time), 100 + 400);
}

// Whatever the order of joins, leaves, reconnects, kills, deaths and suicides, a player's stints in a
// map do not overlap and lie within it: his Time is never longer than the map.
TEST(MapReplay, NoTimeInAMapIsLongerThanTheMap)
{
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 300; ++round) {
        CollectionBuilder b;
        const Id players[] = {b.AddPlayer("A"), b.AddPlayer("B"), b.AddPlayer("C"), b.AddPlayer("D")};
        std::vector<FragRecord> frags;
        std::int32_t time = 0;
        const int rows = 2 + static_cast<int>(next(14));
        for (int r = 0; r < rows; ++r) {
            time += static_cast<std::int32_t>(next(60));
            const Id one = players[next(4)];
            const Id other = players[next(4)];
            switch (next(4)) {
            case 0: frags.push_back(Event(Ev::PlayerConnected, one, time)); break;
            case 1: frags.push_back(Event(Ev::PlayerLeft, one, time)); break;
            default: frags.push_back(one == other ? Suicide(one, time) : Kill(one, other, time)); break;
            }
        }
        frags.push_back(GameEnd(time));
        b.AddMap(frags);
        Calculation calc(b.c);
        ReplayAll(calc);
        for (const Id p : players)
            EXPECT_LE(calc.Cell(p, TypeId::Time), static_cast<float>(time)) << "round " << round << " player " << p;
    }
}

TEST(MapReplay, RelativeFragsAndMapsPlayed)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id c = b.AddPlayer("C");
    const Id v = b.AddPlayer("V");
    std::vector<FragRecord> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(Kill(a, v, 10 + i));
    first.push_back(Kill(c, v, 30));
    first.push_back(Kill(c, v, 31));
    // V has 0 net frags but a death: he counts as active and lowers the average.
    b.AddMap(first);
    // Net frags 5 and -5 sum to 0: nothing changes.
    b.AddMap({Kill(a, v, 1), Kill(a, v, 2), Kill(a, v, 3), Kill(a, v, 4), Kill(a, v, 5), Suicide(c, 6), Suicide(c, 7),
              Suicide(c, 8), Suicide(c, 9), Suicide(c, 10)});
    Calculation calc(b.c);
    ReplayAll(calc);
    // First map: net 10, 2 and 0 over 3 active rows, average 4.
    EXPECT_NEAR(calc.results.RelFrags[static_cast<std::size_t>(a)], 2.5, 1e-6);
    EXPECT_NEAR(calc.results.RelFrags[static_cast<std::size_t>(c)], 0.5, 1e-6);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::MapsPlayed), 1);
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::MapsPlayed), 1);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::RelFrags), 2.5f);
}

TEST(MapReplay, TwoActivePlayersShareTheAverage)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id c = b.AddPlayer("C");
    std::vector<FragRecord> frags;
    for (int i = 0; i < 10; ++i)
        frags.push_back(Kill(a, c, i + 1));
    frags.push_back(Kill(c, a, 20));
    frags.push_back(Kill(c, a, 21));
    b.AddMap(frags);
    Calculation calc(b.c);
    ReplayAll(calc);
    EXPECT_NEAR(calc.results.RelFrags[static_cast<std::size_t>(a)], 10.0 / 6.0, 1e-5);
    EXPECT_NEAR(calc.results.RelFrags[static_cast<std::size_t>(c)], 2.0 / 6.0, 1e-5);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::RelFrags), 1.667f);
    EXPECT_FLOAT_EQ(calc.Cell(c, TypeId::RelFrags), 0.333f);
}

TEST(MapReplay, WeaponFilterGatesTheColumnsButNotTheWeaponCounts)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    b.AddMap({Kill(a, v, 10, 1), Kill(a, v, 20, 2), Suicide(v, 25, 2), ScoreEvent(TypeId::FCapture, a, v, 3, 30, 2),
              ScoreEvent(TypeId::FCapture, a, 0, 2, 40, 0)});
    struct Case
    {
        Id filter;
        float kills, deaths, suicides, captures;
        std::int32_t duel;
        bool skillMoved;
    };
    const Case cases[] = {
        {0, 2, 2, 1, 5, 2 + 3, true},
        {1, 1, 1, 0, 0, 1 + 3, true},
        {2, 1, 1, 1, 3, 1 + 3, true},
        {3, 0, 0, 0, 0, 0 + 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Calculation calc(b.c);
        calc.selection.WeaponFilter = c.filter;
        stats::PrepareArraysForCalculation(calc.context);
        stats::ReplaySelection(calc.context);
        EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Kill), c.kills);
        EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Deaths), c.deaths);
        EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Suicide), c.suicides);
        EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::FCapture), c.captures);
        EXPECT_EQ(calc.results.PlayerVsPlayer.Get(a, v), c.duel);
        EXPECT_EQ(calc.Cell(a, TypeId::Skill) != 1500.0f, c.skillMoved);
        // The weapon counts never follow the filter; score events add their score.
        const stats::WeaponStatsTable& w = calc.results.WeaponStats;
        EXPECT_EQ(w.Get(a, 1, Kills), 1);
        EXPECT_EQ(w.Get(a, 2, Kills), 1 + 3);
        EXPECT_EQ(w.Get(v, 2, Deaths), 1 + 3);
        EXPECT_EQ(w.Get(v, 2, stats::WeaponStatKind::Suicides), 1);
        EXPECT_EQ(w.Get(a, 0, Kills), 0); // a score event without weapon counts for no weapon
        // The map counters follow the filter for kills, not for score events: A's net frags are
        // kills + 3 + 2 in any case.
        EXPECT_EQ(calc.results.Map.MapKills(a), static_cast<std::int32_t>(c.kills) + 5);
    }
}

TEST(MapReplay, SkillMovesOnlyWhileTheSkillColumnIsDisplayed)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    b.AddMap({Kill(a, v, 10)});
    b.c.TypeDisplay[TypeId::Skill] = false;
    Calculation calc(b.c);
    ReplayAll(calc);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Skill), 1500);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Kill), 1);
}

TEST(MapReplay, ScoreEventsMoveSkillByTheirCategoryKind)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    const Id computed = b.AddCategory("Computed", shared::TypeOfScoreType::Computed);
    b.AddMap({Kill(a, v, 1, 1, 0), // score 0: in the map, no skill moved
              ScoreEvent(computed, a, v, 4, 2), ScoreEvent(TypeId::FDef, a, 0, 2, 3)});
    Calculation calc(b.c);
    ReplayAll(calc);
    // Only the victimless F. Def. of score 2 moves: 0.5 x 2 to A, the same from V.
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Skill), 1501);
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Skill), 1499);
    EXPECT_FLOAT_EQ(calc.Cell(a, computed), 4);
    // The points of a computed category stay in their own column: no duel count.
    EXPECT_EQ(calc.results.PlayerVsPlayer.Get(a, v), 1);
}

TEST(MapReplay, TeamScoreGivesTheBonusToTheScorersTeamMates)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id bb = b.AddPlayer("B");
    const Id c = b.AddPlayer("C");
    const Id d = b.AddPlayer("D");
    const Id loner = b.AddPlayer("Loner");
    const Id teamScore = b.AddCategory("TeamScore", shared::TypeOfScoreType::ScoreEvent);
    b.AddMap({Kill(a, d, 10), Event(Ev::TeamScore, a, 20, 5), Event(Ev::TeamScore, loner, 30, 5),
              Event(Ev::TeamScore, d, 40, 5)},
             1, "ctf1", "", Members({"A", "B", "C"}), Members({"D"}));
    Calculation calc(b.c);
    ReplayAll(calc);
    // B and C get 10 though they never showed up; the scorer gets nothing; D's team has no one else.
    EXPECT_FLOAT_EQ(calc.Cell(a, teamScore), 0);
    EXPECT_FLOAT_EQ(calc.Cell(bb, teamScore), 10);
    EXPECT_FLOAT_EQ(calc.Cell(c, teamScore), 10);
    EXPECT_FLOAT_EQ(calc.Cell(d, teamScore), 0);
    EXPECT_FLOAT_EQ(calc.Cell(loner, teamScore), 0);
    EXPECT_EQ(calc.results.Map.PlayerTeam(a), 1);
    EXPECT_EQ(calc.results.Map.PlayerTeam(d), 2);
}

TEST(MapReplay, TeamEventsKeepTheReplaysOwnMemberStrings)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id bb = b.AddPlayer("B");
    const Id c = b.AddPlayer("C");
    b.AddMap({Event(Ev::PlayerConnectedWithTeam, c, 1, 2), Event(Ev::PlayerConnectedWithTeam, c, 2, 2),
              Event(Ev::TeamChange, a, 3, 2), Kill(bb, a, 4)},
             1, "ctf1", "", Members({"A", "B"}), "None");
    const std::string team1 = b.c.MapTeam1[0];
    Calculation calc(b.c);
    calc.selection.SelectedMapID = b.c.MapIDs[0];
    calc.selection.SelectedMapIndex = 0;
    ReplayAll(calc);
    EXPECT_EQ(calc.results.Map.MapTeamMembers[1], Members({"B"}));
    EXPECT_EQ(calc.results.Map.MapTeamMembers[2], Members({"C"})); // "None" replaced, C added once
    EXPECT_EQ(calc.results.Map.PlayerTeam(a), 2);
    EXPECT_EQ(calc.results.Map.PlayerTeam(c), 2);
    EXPECT_EQ(b.c.MapTeam1[0], team1);
    EXPECT_EQ(b.c.MapTeam2[0], "None");
}

TEST(MapReplay, TeamEventsMatchWholeNames)
{
    CollectionBuilder b;
    const Id bob = b.AddPlayer("bob");
    b.AddPlayer("superbob");
    const Id ann = b.AddPlayer("ann");
    // bob leaves Blue, where "superbob" stands before him; ann joins Red, which holds "superann".
    b.AddMap({Event(Ev::TeamChange, bob, 1, 2), Event(Ev::PlayerConnectedWithTeam, ann, 2, 2)}, 1, "ctf1", "",
             Members({"superbob", "ann", "bob"}), Members({"superann"}));
    Calculation calc(b.c);
    calc.selection.SelectedMapID = b.c.MapIDs[0];
    calc.selection.SelectedMapIndex = 0;
    ReplayAll(calc);
    EXPECT_EQ(calc.results.Map.MapTeamMembers[1], Members({"superbob", "ann"}));
    EXPECT_EQ(calc.results.Map.MapTeamMembers[2], Members({"superann", "ann"}));
}

TEST(MapReplay, ResetOnLeave)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    b.AddMap({Kill(a, v, 10), Kill(a, v, 20), Event(Ev::PlayerLeft, a, 30), Event(Ev::PlayerConnected, a, 40),
              Kill(v, a, 50), Event(Ev::TeamChange, v, 60, 1), Kill(a, v, 70)});
    struct Case
    {
        const char* what;
        std::int32_t option;
        bool oneMap;
        float aKills, aDeaths, vKills, vDeaths;
        std::int32_t aOnV;
    };
    const Case cases[] = {
        {"off", 0, true, 3, 1, 1, 3, 3},
        // One map: the leave clears A, the team change clears V.
        {"one map", 1, true, 1, 1, 0, 1, 1},
        // All maps of a game: only the team change resets.
        {"all maps", 1, false, 3, 1, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calculation calc(b.c);
        b.c.KVOptions.ResetOnLeave = static_cast<std::int16_t>(c.option);
        b.c.KVOptions.NewRankFormula = 0;
        if (c.oneMap) {
            calc.selection.SelectedMapID = b.c.MapIDs[0];
            calc.selection.SelectedMapIndex = 0;
        }
        stats::PrepareArraysForCalculation(calc.context);
        stats::ReplaySelection(calc.context);
        EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Kill), c.aKills);
        EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Deaths), c.aDeaths);
        EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Kill), c.vKills);
        EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Deaths), c.vDeaths);
        EXPECT_EQ(calc.results.PlayerVsPlayer.Get(a, v), c.aOnV);
        // Weapon counts are never reset.
        EXPECT_EQ(calc.results.WeaponStats.Get(a, 1, Kills), 3);
    }
}

TEST(MapReplay, AResetPutsSkillBackToItsStartValue)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    b.AddMap({Kill(a, v, 10), Event(Ev::PlayerLeft, a, 30)});
    Calculation calc(b.c);
    b.c.KVOptions.ResetOnLeave = 1;
    calc.selection.SelectedMapID = b.c.MapIDs[0];
    calc.selection.SelectedMapIndex = 0;
    stats::PrepareArraysForCalculation(calc.context);
    stats::ReplaySelection(calc.context);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Skill), 1500);
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Skill), 1499.5f);
}

TEST(MapReplay, ClansAsPlayersCountOnClanRows)
{
    CollectionBuilder b;
    const Id red = b.AddClan("Red");
    const Id blue = b.AddClan("Blue");
    const Id r1 = b.AddPlayer("R1", red);
    const Id r2 = b.AddPlayer("R2", red);
    const Id b1 = b.AddPlayer("B1", blue);
    const Id none = b.AddPlayer("None1");
    const Id teamScore = b.AddCategory("TeamScore", shared::TypeOfScoreType::ScoreEvent);
    b.AddMap({Kill(r1, b1, 10), Kill(r2, b1, 20), Kill(b1, none, 30), Event(Ev::TeamScore, r1, 40, 1),
              Event(Ev::TeamScore, b1, 50, 1)});
    Calculation calc(b.c);
    calc.selection.ClansAsPlayers = true;
    ReplayAll(calc);
    const Index redRow = b.c.PlayerCount + red;
    const Index blueRow = b.c.PlayerCount + blue;
    const Index clanless = b.c.PlayerCount;
    EXPECT_FLOAT_EQ(calc.Cell(redRow, TypeId::Kill), 2);
    EXPECT_FLOAT_EQ(calc.Cell(blueRow, TypeId::Deaths), 2);
    EXPECT_FLOAT_EQ(calc.Cell(blueRow, TypeId::Kill), 1);
    EXPECT_FLOAT_EQ(calc.Cell(clanless, TypeId::Deaths), 1);
    EXPECT_FLOAT_EQ(calc.Cell(r1, TypeId::Kill), 0);
    EXPECT_EQ(calc.results.PlayerVsPlayer.Get(redRow, blueRow), 2);
    // Red's row gets 10 for R2, the other member seen so far; Blue has no other member.
    EXPECT_FLOAT_EQ(calc.Cell(redRow, teamScore), 10);
    EXPECT_FLOAT_EQ(calc.Cell(blueRow, teamScore), 0);
    EXPECT_TRUE(calc.results.IsActive(redRow));
    EXPECT_FALSE(calc.results.IsActive(r1));
}

TEST(MapReplay, FragsOfUnknownPlayersCountNothingButTheirTime)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    b.AddMap({Kill(a, v, 10), Kill(a, 40000, 20), Kill(-3, v, 30), Kill(a, v, 40, 99), ScoreEvent(9000, a, v, 2, 50),
              GameEnd(100)});
    Calculation calc(b.c);
    ReplayAll(calc);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Kill), 2); // the kill with an unknown weapon still counts
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Deaths), 2);
    EXPECT_EQ(calc.results.WeaponStats.Get(a, 1, Kills), 1);
    EXPECT_EQ(calc.results.PlayerVsPlayer.Get(a, v), 2 + 2); // the score event beyond the columns
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Time), 100);
}

TEST(MapReplay, SinglePlayerViewReplaysEveryMapIntoClearedTables)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    const Id w = b.AddPlayer("W");
    b.AddMap({Kill(a, v, 10), Kill(a, v, 20)});
    b.AddMap({Kill(w, v, 10, 2)});
    b.AddMap({Kill(a, w, 10), Kill(w, a, 20, 3)});
    Calculation calc(b.c);
    calc.selection.CurrentView = shared::TableView::SinglePlayer;
    struct Seen
    {
        Index map;
        float aKills, wKills, vDeaths;
        std::int32_t duelAV;
        bool aActive;
    };
    std::vector<Seen> seen;
    calc.context.Hooks.AddMapToSinglePlayerMaps = [&](stats::CalculationContext& context, Index map) {
        const stats::StatisticsResults& r = context.Results;
        seen.push_back({map, r.FragTot(a, TypeId::Kill), r.FragTot(w, TypeId::Kill), r.FragTot(v, TypeId::Deaths),
                        r.PlayerVsPlayer.Get(a, v), r.IsActive(a)});
    };
    stats::PrepareArraysForCalculation(calc.context);
    calc.results.SinglePlayerPairs.Reset(calc.results.RowTop(), b.c.WeaponCount);
    stats::ReplaySelection(calc.context);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].aKills, 2);
    EXPECT_EQ(seen[0].duelAV, 2);
    EXPECT_EQ(seen[1].aKills, 0);
    EXPECT_EQ(seen[1].wKills, 1);
    EXPECT_EQ(seen[1].vDeaths, 1);
    EXPECT_EQ(seen[1].duelAV, 0);
    EXPECT_FALSE(seen[1].aActive);
    EXPECT_EQ(seen[2].aKills, 1);
    EXPECT_EQ(seen[2].vDeaths, 0);
    EXPECT_EQ(calc.results.WeaponStats.Get(w, 2, Kills), 0);
    EXPECT_EQ(calc.results.WeaponStats.Get(w, 3, Kills), 1);
    // The pair table spans the whole replay: four ordered pairs.
    const stats::SinglePlayerPairTable& pairs = calc.results.SinglePlayerPairs;
    EXPECT_EQ(pairs.PairRowCount(), 4);
    EXPECT_EQ(pairs.PairWeapon(1, pairs.PairRow(a, v)), 2);
    EXPECT_EQ(pairs.PairWeapon(3, pairs.PairRow(w, a)), 1);
    EXPECT_NE(pairs.PairRow(a, w), pairs.PairRow(w, a));
}

// A map replayed whole keeps its pair counts aside and hands them to PlayerVsPlayer at its end.
// Replayed frag by frag they go there at once. Both must give the same tables, pair order
// included: with more players than fit aside, a score of 0 that still records its pair, a killer
// of row 0, and a reset in the middle of the map that clears the player's pairs.
TEST(MapReplay, AWholeMapCountsPairsAsFragByFragDoes)
{
    CollectionBuilder b;
    std::vector<Id> p;
    for (int i = 0; i < 45; ++i)
        p.push_back(b.AddPlayer("P" + std::to_string(i)));
    std::vector<FragRecord> frags{GameStart()};
    std::int32_t time = 0;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 45; ++i) {
            const auto k = static_cast<std::size_t>((i * 7 + round) % 45);
            const auto v = static_cast<std::size_t>((i * 11 + 3 * round + 1) % 45);
            if (k != v)
                frags.push_back(Kill(p[k], p[v], ++time, 1 + i % 3));
            if (i == 5 && round == 0) { // while few players are in the map yet
                frags.push_back(Event(Ev::PlayerLeft, p[0], ++time));
                frags.push_back(Event(Ev::PlayerConnected, p[0], ++time));
            }
        }
    frags.push_back(ScoreEvent(TypeId::FDef, p[2], p[3], 0, ++time)); // records the pair at 0
    frags.push_back(ScoreEvent(TypeId::FDef, p[44], p[2], 0, ++time));
    frags.push_back(Kill(0, p[5], ++time));
    frags.push_back(Kill(p[0], p[1], ++time)); // after P0's reset
    frags.push_back(GameEnd(++time));
    const Index map = b.AddMap(frags);
    b.c.KVOptions.ResetOnLeave = 1; // one map selected: a leave resets the player

    struct Pair
    {
        std::int32_t first, second, value;
        bool operator==(const Pair&) const = default;
    };
    const auto replay = [&](bool whole) {
        Calculation calc(b.c);
        calc.selection.SelectedMapID = b.c.MapIDs[static_cast<std::size_t>(map)];
        calc.selection.SelectedMapIndex = map;
        stats::PrepareArraysForCalculation(calc.context);
        const store::FragRange& range = b.c.MapFragRange[static_cast<std::size_t>(map)];
        if (whole) {
            stats::AddMapToFragDisplay(calc.context, range.First, range.Last, map);
        } else {
            stats::BeginMapReplay(calc.context, map);
            for (Index f = range.First; f <= range.Last; ++f)
                stats::AddScoreToFragDisplay(calc.context, f);
            stats::EndMapReplay(calc.context, map);
        }
        std::vector<Pair> pairs;
        calc.results.PlayerVsPlayer.ForEach([&](const stats::PairTable::Entry& e) {
            pairs.push_back({e.First, e.Second, e.Value});
        });
        std::vector<float> cells;
        for (Index row = 0; row <= calc.results.FragTot.RowTop(); ++row)
            for (Id column : {TypeId::Kill, TypeId::Deaths, TypeId::Skill, TypeId::Time})
                cells.push_back(calc.Cell(row, column));
        return std::make_pair(pairs, cells);
    };
    const auto whole = replay(true);
    const auto byFrag = replay(false);
    EXPECT_TRUE(whole.first == byFrag.first);
    EXPECT_TRUE(whole.second == byFrag.second);
    // The pairs themselves, besides agreeing.
    const std::vector<Pair>& pairs = whole.first;
    const auto valueOf = [&](Id first, Id second) {
        for (const Pair& pair : pairs)
            if (pair.first == first && pair.second == second)
                return std::optional<std::int32_t>(pair.value);
        return std::optional<std::int32_t>();
    };
    EXPECT_EQ(valueOf(p[2], p[3]), 0);
    EXPECT_EQ(valueOf(p[44], p[2]), 0);
    EXPECT_EQ(valueOf(0, p[5]), 1);
    EXPECT_EQ(valueOf(p[0], p[1]), 1); // P0's earlier kills of P1 went with the reset
}

TEST(MapReplay, CurrentPlayers)
{
    stats::MapReplayState map;
    map.Reset(10, 10);
    map.BeginMap();
    for (Index row : {3, 5, 3, 7, 9})
        stats::AddCurPlayersOfMap(map, row);
    EXPECT_EQ(map.CurPlayersOfMap, (std::vector<std::int32_t>{3, 5, 7, 9}));
    stats::RemoveCurPlayersOfMap(map, 5);
    stats::RemoveCurPlayersOfMap(map, 4);
    EXPECT_EQ(map.CurPlayersOfMap, (std::vector<std::int32_t>{3, 7, 9}));
}

} // namespace
