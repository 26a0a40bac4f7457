/*
 * Tests stats::CalculateClanScores, which groups the displayed rows into clans or, in the CTF
 * view, into Blue and Red teams, and stats::CalcWinLooseClan, which records one result row per
 * call that lists two clans. Each test sets clans, teams and per-row totals through a
 * ResultsBuilder, then calls the function with a selection state and a display order. It then
 * reads the groups back from the results: ClanScoreTop (the index of the last group, or -1 for
 * none), the ids, names, member lists, member counts and per-category sums. The CTF view writes
 * the team names into the collection's ClanNames entries 2 and 3 and uses those as group ids.
 */
#include "ResultsBuilder.h"

#include "stats/ClanScores.h"

#include <gtest/gtest.h>

namespace {

using namespace statstest;
namespace Cat = shared::TypeOfScoreId;
using shared::TableView;
using shared::TeamCode;

// The -1 default means no single map is selected; in the CTF view the case table below expects no
// group for it.
shared::SelectionState View(TableView view, Index selectedMap = -1)
{
    shared::SelectionState selection;
    selection.CurrentView = view;
    selection.SelectedMapIndex = selectedMap;
    return selection;
}

// Groups follow the display order of their first member: player 1 is shown first and belongs to
// clan 2, so clan 2 ("Y") is group 0; the clanless player 2 forms no group.
TEST(ClanScores, GroupsDisplayedPlayersByClanInDisplayOrder)
{
    ResultsBuilder b({"P1", "P2", "P3", "P4"}, {"X", "Y"});
    b.SetClan(1, 2);
    b.SetClan(3, 1);
    b.SetClan(4, 2);
    const std::vector<Index> display = {1, 2, 3, 4};
    stats::CalculateClanScores(b.collection, b.results, View(TableView::ClanTeamScores), display);

    const stats::StatisticsResults& r = b.results;
    // ClanScoreTop is zero-based, so 1 means two groups.
    ASSERT_EQ(r.ClanScoreTop, 1);
    EXPECT_EQ(r.ClanScoreIDs[0], 2);
    EXPECT_EQ(r.ClanScoreNames[0], "Y");
    EXPECT_EQ(r.ClanScoreMembers[0], (std::vector<Index>{1, 4}));
    EXPECT_EQ(r.ClanScoreMemberCount[0], 2);
    EXPECT_EQ(r.ClanScoreIDs[1], 1);
    EXPECT_EQ(r.ClanScoreMembers[1], (std::vector<Index>{3}));
}

// The expected sums are consistent with rounding halves to even after each addition: Kill 1.5 ->
// 2, then 2 + 1.5 = 3.5 -> 4; Suicide 0.5 -> 0 twice; the Skill average 1502.5 -> 1502.
TEST(ClanScores, SumsRoundEachAdditionAndRecomputeEfficiencySkillAndTotal)
{
    ResultsBuilder b({"A", "B", "C"}, {"X"});
    for (Index p = 1; p <= 3; ++p) {
        b.SetClan(p, 1);
    }
    b.Tot(1, Cat::Kill) = 1.5f;
    b.Tot(2, Cat::Kill) = 1.5f; // 1.5 -> 2, 2 + 1.5 = 3.5 -> 4
    b.Tot(1, Cat::Suicide) = 0.5f;
    b.Tot(2, Cat::Suicide) = 0.5f; // 0.5 -> 0, 0 + 0.5 -> 0
    b.Tot(1, Cat::Frags) = 6;
    b.Tot(2, Cat::Frags) = 4;
    b.Tot(2, Cat::Deaths) = 5;
    b.Tot(1, Cat::Efficiency) = 90;
    b.Tot(1, Cat::Skill) = 1500;
    b.Tot(2, Cat::Skill) = 1503;
    b.Tot(3, Cat::Skill) = 1504.5f; // average 1502.5 -> 1502
    b.Tot(1, Cat::ModTotal) = 3;
    b.Tot(1, Cat::Total) = 100;
    b.Tot(3, Cat::Time) = 600;
    b.Tot(1, Cat::Time) = 590;
    const std::vector<Index> display = {1, 2, 3};
    stats::CalculateClanScores(b.collection, b.results, View(TableView::ClanTeamScores), display);

    // One sum vector per group, indexed by score type id.
    const std::vector<std::int32_t>& sums = b.results.ClanScores[0];
    EXPECT_EQ(sums[Cat::Kill], 4);
    EXPECT_EQ(sums[Cat::Suicide], 0);
    // Efficiency is rebuilt from the summed Frags and Deaths as 10 / (10 + 5) x 100 = 66.67 -> 67,
    // ignoring member 1's own Efficiency of 90.
    EXPECT_EQ(sums[Cat::Efficiency], 67); // Frags 10, Deaths 5: 66.67
    EXPECT_EQ(sums[Cat::Skill], 1502);
    EXPECT_EQ(sums[Cat::Total], 13); // Mod Total + Frags, whatever the members' totals
    EXPECT_EQ(sums[Cat::Time], 1190);
    // Index 0 is no category and stays 0.
    EXPECT_EQ(sums[0], 0);
}

// Seventy members check that neither the member list nor the sum stops at a fixed size: 70 Kill
// values of 1 give 70.
TEST(ClanScores, EveryMemberOfALargeClanIsListedAndSummed)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 70; ++i) {
        names.push_back("p" + std::to_string(i));
    }
    ResultsBuilder b(names, {"Big"});
    std::vector<Index> display;
    for (Index p = 1; p <= 70; ++p) {
        b.SetClan(p, 1);
        b.Tot(p, Cat::Kill) = 1;
        display.push_back(p);
    }
    stats::CalculateClanScores(b.collection, b.results, View(TableView::ClanTeamScores), display);
    EXPECT_EQ(b.results.ClanScoreMemberCount[0], 70);
    EXPECT_EQ(b.results.ClanScoreMembers[0].size(), 70u);
    EXPECT_EQ(b.results.ClanScores[0][Cat::Kill], 70);
}

// Each case must leave ClanScoreTop at -1; a clan is created only when c.clans is set, and only
// player 1 gets a clan and a team.
TEST(ClanScores, FormsNoGroupWhereThereIsNothingToGroup)
{
    struct Case
    {
        const char* what;
        TableView view;
        Index selectedMap;
        bool clans;
        bool teams;
        std::vector<Index> display;
    };
    const Case cases[] = {
        {"no displayed row", TableView::ClanTeamScores, -1, true, true, {}},
        {"no displayed row, CTF", TableView::CtfTeamScores, 0, true, true, {}},
        {"no clans in the collection", TableView::ClanTeamScores, -1, false, false, {1, 2}},
        {"only clanless players displayed", TableView::ClanTeamScores, -1, true, false, {2}},
        {"CTF with all maps selected", TableView::CtfTeamScores, -1, true, true, {1, 2}},
        {"CTF on a map without teams", TableView::CtfTeamScores, 0, true, false, {1, 2}},
        {"another view", TableView::Ranking, 0, true, true, {1, 2}},
    };
    for (const Case& c : cases) {
        ResultsBuilder b({"A", "B"}, c.clans ? std::vector<std::string>{"X"} : std::vector<std::string>{});
        if (c.clans) {
            b.SetClan(1, 1);
        }
        if (c.teams) {
            b.SetTeam(1, TeamCode::Blue);
        }
        stats::CalculateClanScores(b.collection, b.results, View(c.view, c.selectedMap), c.display);
        EXPECT_EQ(b.results.ClanScoreTop, -1) << c.what;
    }
}

// Display order {4, 2, 1} starts with a Red player, yet Blue is group 0, so CTF groups come in a
// fixed Blue-then-Red order. Player 3 is not displayed but still counts as a Blue member: Kill 2 +
// 5 = 7. Player 4 has no team and joins no group, so its Kill of 9 is in neither sum.
TEST(ClanScores, CtfGroupsAreTheBlueAndRedPlayersOfTheMap)
{
    ResultsBuilder b({"Blue1", "Red1", "HiddenBlue", "NoTeam"}, {"X"});
    b.SetTeam(1, TeamCode::Blue);
    b.SetTeam(2, TeamCode::Red);
    b.SetTeam(3, TeamCode::Blue);
    b.Tot(1, Cat::Kill) = 2;
    b.Tot(3, Cat::Kill) = 5;
    b.Tot(2, Cat::Kill) = 4;
    b.Tot(4, Cat::Kill) = 9;
    const std::vector<Index> display = {4, 2, 1}; // player 3 hidden by the row filters
    stats::CalculateClanScores(b.collection, b.results, View(TableView::CtfTeamScores, 0), display);

    const stats::StatisticsResults& r = b.results;
    ASSERT_EQ(r.ClanScoreTop, 1);
    EXPECT_EQ(r.ClanScoreIDs[0], 2);
    EXPECT_EQ(r.ClanScoreIDs[1], 3);
    EXPECT_EQ(b.collection.ClanNames[2].Name, "Blue");
    EXPECT_EQ(b.collection.ClanNames[3].Name, "Red");
    EXPECT_EQ(r.ClanScoreNames[0], "Blue");
    EXPECT_EQ(r.ClanScoreMembers[0], (std::vector<Index>{1, 3}));
    EXPECT_EQ(r.ClanScoreMembers[1], (std::vector<Index>{2}));
    EXPECT_EQ(r.ClanScores[0][Cat::Kill], 7);
    EXPECT_EQ(r.ClanScores[1][Cat::Kill], 4);
}

// With no Red player, the Red group still exists, with zero members and an all-zero sum vector of
// LastTypeOfScoreID + 1 entries. Blue's Efficiency is 3 / (3 + 0) x 100 = 100.
TEST(ClanScores, CtfRedGroupExistsWithoutMembers)
{
    ResultsBuilder b({"A", "B"});
    b.SetTeam(1, TeamCode::Blue);
    b.Tot(1, Cat::Frags) = 3;
    const std::vector<Index> display = {1, 2};
    stats::CalculateClanScores(b.collection, b.results, View(TableView::CtfTeamScores, 0), display);

    ASSERT_EQ(b.results.ClanScoreTop, 1);
    EXPECT_EQ(b.results.ClanScoreMemberCount[1], 0);
    EXPECT_EQ(b.results.ClanScores[1], std::vector<std::int32_t>(b.collection.LastTypeOfScoreID + 1, 0));
    EXPECT_EQ(b.results.ClanScores[0][Cat::Efficiency], 100);
}

// Clan rows follow the player rows in the results table, so clan k sits at PlayerCount + k. The
// first row holds clans 1 and 2 and the result; with only Kill set, X's 3 against Y's 5 gives
// FirstLower. Calling again with y first adds a second row (FirstHigher) instead of replacing the
// first. Lists of three or of one index add nothing. In a one-clan collection, the pair {2, 1}
// also adds nothing.
TEST(ClanMatches, TwoListedClansAddOneResultPerDisplayRun)
{
    ResultsBuilder b({"A"}, {"X", "Y", "Z"});
    const Index x = b.collection.PlayerCount + 1, y = x + 1, z = x + 2;
    b.Tot(x, Cat::Kill) = 3;
    b.Tot(y, Cat::Kill) = 5;
    b.Tot(z, Cat::Kill) = 3;
    stats::StatisticsResults& r = b.results;

    stats::CalcWinLooseClan(b.collection, r, std::vector<Index>{x, y});
    ASSERT_EQ(r.ClanMatchCount, 1);
    EXPECT_EQ(r.ClanMatches[0], (stats::ClanMatchRow{1, 2, 0, 0, stats::ClanMatchResult::FirstLower, 0}));

    stats::CalcWinLooseClan(b.collection, r, std::vector<Index>{y, x}); // a redraw, sorted the other way
    stats::CalcWinLooseClan(b.collection, r, std::vector<Index>{x, z});
    ASSERT_EQ(r.ClanMatchCount, 3);
    EXPECT_EQ(r.ClanMatches[1][4], stats::ClanMatchResult::FirstHigher);
    EXPECT_EQ(r.ClanMatches[2][4], stats::ClanMatchResult::Equal);

    stats::CalcWinLooseClan(b.collection, r, std::vector<Index>{x, y, z});
    stats::CalcWinLooseClan(b.collection, r, std::vector<Index>{x});
    EXPECT_EQ(r.ClanMatchCount, 3);

    ResultsBuilder one({"A"}, {"X"});
    stats::CalcWinLooseClan(one.collection, one.results, std::vector<Index>{2, 1});
    EXPECT_EQ(one.results.ClanMatchCount, 0);
}

} // namespace
