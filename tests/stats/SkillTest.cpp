/*
 * Checks the skill rating rules: the two per-player-count factors that SkillFactorsFor returns,
 * and how UpdateSkill moves ratings between a killer, a target and the other players present on
 * the current map. Each case builds a fifteen-player collection and prepares the result tables. It
 * then opens a map with the chosen rows present, writes their starting ratings into the Skill
 * column and makes one UpdateSkill call. Finally it compares every present row and checks that the
 * ratings still sum to what they did before.
 */
#include "StatsFixture.h"

#include "stats/Skill.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace statstest;
namespace TypeId = shared::TypeOfScoreId;

TEST(Skill, FactorsByPlayersInTheMap)
{
    // One band of player counts, from and to inclusive, with the D and C factors that every count
    // in it must give.
    struct Row
    {
        Index from, to;
        float d, c;
    };
    // The bands cover every count from 2 to 40 without gaps; D falls from 1.0 to 0.3 while C rises
    // from 1.0 to 1.6 as the map fills. The comparison is exact float equality, so the factors
    // must come back as these very literals.
    const Row table[] = {{2, 3, 1.0f, 1.0f}, {4, 4, 0.9f, 1.05f},  {5, 5, 0.8f, 1.1f},   {6, 7, 0.7f, 1.2f},
                         {8, 9, 0.6f, 1.3f}, {10, 11, 0.5f, 1.4f}, {12, 14, 0.4f, 1.5f}, {15, 40, 0.3f, 1.6f}};
    for (const Row& row : table)
        for (Index n = row.from; n <= row.to; ++n) {
            const stats::SkillFactors f = stats::SkillFactorsFor(n);
            EXPECT_EQ(f.D, row.d) << n;
            EXPECT_EQ(f.C, row.c) << n;
        }
}

TEST(Skill, MovesBetweenKillerVictimAndTheOthersInTheMap)
{
    // One UpdateSkill call: starting ratings of rows 1 to n, the killer and target rows (0 for
    // none), the score multiplier and the ratings expected afterwards. An empty expectation is
    // filled in by the loop below.
    struct Case
    {
        const char* what;
        std::vector<float> skills; // rows 1 .. n, all in the map
        Index killer, target;
        std::int32_t multiplier;
        std::vector<float> expected;
    };
    // With two equal players D is 1.0 and a kill moves half a point, scaled by the multiplier. A
    // suicide (target 0, multiplier -1) takes 0.5 from the row and splits it over the two others.
    // A victimless score 3 with four present gives 0.9 × 0.5 × 3 = 1.35 to the scorer and takes
    // 0.45 from each of the other three. The 200-point cases move 0.75975 or 0.24025, matching
    // 1/(1+10^(±200/400)). One player alone, or killer row 0, moves nothing.
    const Case cases[] = {
        {"two equal players, one kill", {1500, 1500}, 1, 2, 1, {1500.5f, 1499.5f}},
        {"a kill of score 2 doubles the move", {1500, 1500}, 1, 2, 2, {1501.0f, 1499.0f}},
        {"a kill of score 0 moves nothing", {1500, 1500}, 1, 2, 0, {1500, 1500}},
        {"suicide with three present", {1500, 1500, 1500}, 2, 0, -1, {1500.25f, 1499.5f, 1500.25f}},
        {"victimless score 3 with four present",
         {1500, 1500, 1500, 1500},
         1,
         0,
         3,
         {1501.35f, 1499.55f, 1499.55f, 1499.55f}},
        {"the victim rated 200 above the killer", {1400, 1600}, 1, 2, 1, {1400.75975f, 1599.24025f}},
        {"the killer rated 200 above the victim", {1600, 1400}, 1, 2, 1, {1600.24025f, 1399.75975f}},
        {"a much lower victim moves almost nothing", {2500, 1000}, 1, 2, 1, {2500.0002f, 999.9998f}},
        {"fifteen present", std::vector<float>(15, 1500.0f), 3, 4, 1, {}},
        {"one player alone", {1500}, 1, 0, -1, {1500}},
        {"no killer", {1500, 1500}, 0, 2, 1, {1500, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionBuilder b;
        // Fifteen players exist in every case so that rows 1 to 15 of the result tables are sized
        // whatever the case uses; only the rows pushed into CurPlayersOfMap count as present.
        for (std::size_t i = 0; i < 15; ++i)
            b.AddPlayer("P" + std::to_string(i + 1));
        // The context binds the builder's collection; PrepareArraysForCalculation has to run
        // before any FragTot cell is written.
        Calculation calc(b.c);
        stats::PrepareArraysForCalculation(calc.context);
        stats::StatisticsResults& r = calc.results;
        // The present list is filled after BeginMap, one row per starting rating, so its count is
        // the n that picks the factors.
        r.Map.BeginMap();
        for (std::size_t i = 0; i < c.skills.size(); ++i) {
            r.FragTot(static_cast<Index>(i) + 1, TypeId::Skill) = c.skills[i];
            r.Map.CurPlayersOfMap.push_back(static_cast<std::int32_t>(i) + 1);
        }
        const float before = std::accumulate(c.skills.begin(), c.skills.end(), 0.0f);
        // The killer's and target's current ratings are passed by value beside their rows; a
        // killer or target of 0 reads row 0 of the table.
        stats::UpdateSkill(r, r.Map.CurPlayersOfMapCount(), r.FragTot(c.killer, TypeId::Skill),
                           r.FragTot(c.target, TypeId::Skill), c.multiplier, c.killer, c.target);

        std::vector<float> expected = c.expected;
        if (expected.empty()) { // fifteen present: d 0.3, so 0.15 moves
            expected = c.skills;
            expected[2] += 0.15f;
            expected[3] -= 0.15f;
        }
        float after = 0.0f;
        for (std::size_t i = 0; i < c.skills.size(); ++i) {
            EXPECT_NEAR(r.FragTot(static_cast<Index>(i) + 1, TypeId::Skill), expected[i], 2e-4) << "row " << i + 1;
            after += r.FragTot(static_cast<Index>(i) + 1, TypeId::Skill);
        }
        // Whatever moves, the sum over the present rows stays the same within float rounding,
        // which the suicide and victimless cases test with uneven splits.
        EXPECT_NEAR(after, before, 1e-3) << "the ratings are zero-sum";
    }
}

} // namespace
