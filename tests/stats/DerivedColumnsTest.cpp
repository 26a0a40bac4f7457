/*
 * Tests stats::CalculateTotofFragDisplay, which derives the Frags, Efficiency, Rank, FPH,
 * RelFrags, Skill, ModTotal and Total columns of FragTot from the raw counts of each row. Some
 * tests call PrepareArraysForCalculation, write counts with SetCounts and then run the
 * calculation. Others build a collection of maps and events and call Recalculate. The hook test
 * shows that the formula hook and then the column hook run after the derived columns are filled.
 */
#include "StatsFixture.h"

#include "stats/DerivedColumns.h"

#include <gtest/gtest.h>

namespace {

using namespace statstest;
namespace TypeId = shared::TypeOfScoreId;

// Counts of one row as a replay would leave them.
struct Counts
{
    // The field order matters because the case tables below use brace lists: kills, deaths,
    // suicides, time, mapsPlayed, relFrags, skill. Skill defaults to 1500.
    float kills = 0, deaths = 0, suicides = 0, time = 0, mapsPlayed = 0, relFrags = 0, skill = 1500;
};

// SetCounts also marks the row active; the performance-index cases count only active rows, for
// example "one active player".
void SetCounts(Calculation& calc, Index row, const Counts& c)
{
    stats::StatisticsResults& r = calc.results;
    r.FragTot(row, TypeId::Kill) = c.kills;
    r.FragTot(row, TypeId::Deaths) = c.deaths;
    r.FragTot(row, TypeId::Suicide) = c.suicides;
    r.FragTot(row, TypeId::Time) = c.time;
    r.FragTot(row, TypeId::MapsPlayed) = c.mapsPlayed;
    r.FragTot(row, TypeId::Skill) = c.skill;
    // The raw RelFrags sum is stored apart from FragTot; the RelFrags column is this sum divided
    // by mapsPlayed, for example 2.46912 / 2 = 1.23456 -> 1.235.
    r.RelFrags[static_cast<std::size_t>(row)] = c.relFrags;
    r.PlayerActive[static_cast<std::size_t>(row)] = 1;
}

// Traced cases: Frags = kills - suicides (10 - 2 = 8); Efficiency = Frags / (Frags + deaths) x 100
// (8 / 12 = 66.67); Rank = Frags - deaths (8 - 4 = 4). FPH is Frags x 3600 / time, floored: 7 x
// 3600 / 1000 = 25.2 -> 25 and -1 x 3600 / 1000 = -3.6 -> -4.
TEST(DerivedColumns, ColumnsOfOneRow)
{
    struct Case
    {
        const char* what;
        Counts in;
        float frags, efficiency, rank, fph, relFrags, skill;
    };
    const Case cases[] = {
        {"kills, suicides and deaths", {10, 4, 2}, 8, 66.67f, 4, 0, 0, 1500},
        {"efficiency below 1 reads back from .50", {1, 199}, 1, 0.5f, -198, 0, 0, 1500},
        {"frags and deaths not above 0", {0, 2, 5}, -5, 0, -7, 0, 0, 1500},
        {"1800 s, 8 frags", {8, 0, 0, 1800}, 8, 100, 8, 16, 0, 1500},
        {"1000 s, 7 frags is cut down", {7, 0, 0, 1000}, 7, 100, 7, 25, 0, 1500},
        {"a whole number per hour stays whole", {1, 0, 0, 360}, 1, 100, 1, 10, 0, 1500},
        {"negative frags", {0, 0, 3, 3600}, -3, 0, -3, -3, 0, 1500},
        {"negative frags floor down", {0, 0, 1, 1000}, -1, 0, -1, -4, 0, 1500},
        {"no frags: FPH keeps its value", {2, 0, 2, 1000}, 0, 0, 0, 0, 0, 1500},
        {"relative frags over maps played, three decimals", {1, 0, 0, 0, 2, 2.46912f}, 1, 100, 1, 0, 1.235f, 1500},
        {"no maps played: relative frags keep their value", {1, 0, 0, 0, 0, 5}, 1, 100, 1, 0, 0, 1500},
        {"skill to two decimals", {0, 0, 0, 0, 0, 0, 1500.456f}, 0, 0, 0, 0, 0, 1500.46f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionBuilder b;
        b.AddPlayer("A");
        Calculation calc(b.c);
        // A value of 0 selects the plain Frags - Deaths rank these cases expect, rather than the
        // performance index tested below.
        b.c.KVOptions.NewRankFormula = 0;
        // This has to run before SetCounts, which writes into the tables it prepares.
        stats::PrepareArraysForCalculation(calc.context);
        SetCounts(calc, 1, c.in);
        stats::CalculateTotofFragDisplay(calc.context);
        EXPECT_FLOAT_EQ(calc.Cell(1, TypeId::Frags), c.frags);
        EXPECT_FLOAT_EQ(calc.Cell(1, TypeId::Efficiency), c.efficiency);
        EXPECT_FLOAT_EQ(calc.Cell(1, TypeId::Rank), c.rank);
        EXPECT_FLOAT_EQ(calc.Cell(1, TypeId::FPH), c.fph);
        EXPECT_FLOAT_EQ(calc.Cell(1, TypeId::RelFrags), c.relFrags);
        EXPECT_FLOAT_EQ(calc.Cell(1, TypeId::Skill), c.skill);

        // A second run on the same tables changes nothing.
        const stats::FragTotTable once = calc.results.FragTot;
        stats::CalculateTotofFragDisplay(calc.context);
        for (Id id = 1; id <= TypeId::BuiltInCount; ++id)
            EXPECT_EQ(calc.results.FragTot(1, id), once(1, id)) << id;
    }
}

// Here Rank is the performance index. Each term is 25 x (value - min) / span for Frags, Skill,
// Efficiency and Rel. Frags. For row 2 of "four terms" that is 0.5 on each of the four, so 50. A
// term with no span is dropped when it is Efficiency. When Skill or Rel. Frags has no span, Rank
// falls back to Frags - Deaths.
TEST(DerivedColumns, OverallPerformanceIndex)
{
    struct Case
    {
        const char* what;
        std::vector<Counts> rows;
        std::vector<float> rank;
    };
    const Case cases[] = {
        {"one active player: Skill has no span, Rank stays Frags - Deaths", {{5, 2, 0, 0, 1, 1, 1502}}, {3}},
        {"the same efficiency for all leaves three terms, at most 75",
         {{4, 0, 0, 0, 1, 2, 1510}, {2, 0, 0, 0, 1, -1, 1490}},
         {75, 0}},
        {"no span in Rel. Frags", {{4, 1, 0, 0, 1, 0, 1510}, {2, 3, 0, 0, 1, 0, 1490}}, {3, -1}},
        {"four terms",
         {{6, 0, 0, 0, 1, 3, 1520}, {3, 3, 0, 0, 1, 1, 1500}, {1, 6, 1, 0, 1, -1, 1480}},
         // Frags 6 / 3 / 0: the 0 comes last, so the minimum is 0 and the spans run to 6; Skill
         // 1480 .. 1520, Efficiency 0 .. 100, Rel. Frags -1 .. 3.
         {100, 50, 0}},
        {"a Frags value of 0 ahead of the others is taken as no minimum yet",
         {{1, 1, 1, 0, 1, 0, 1500}, {3, 0, 0, 0, 1, 2, 1510}, {5, 0, 0, 0, 1, 4, 1520}},
         // Frags 0 / 3 / 5: the minimum becomes 3, so the first row's Frags term is negative;
         // Efficiency 0 / 100 / 100 likewise takes 100 as its minimum and drops out.
         {-37.5f, 25, 75}},
    };
    // In the last case, row 1's Frags term is 25 x (0 - 3) / (5 - 3) = -37.5, and its Skill and
    // Rel. Frags terms are both 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionBuilder b;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            b.AddPlayer("P" + std::to_string(i));
        Calculation calc(b.c);
        stats::PrepareArraysForCalculation(calc.context);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            SetCounts(calc, static_cast<Index>(i) + 1, c.rows[i]);
        stats::CalculateTotofFragDisplay(calc.context);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_NEAR(calc.Cell(static_cast<Index>(i) + 1, TypeId::Rank), c.rank[i], 1e-3) << "row " << i + 1;
    }
}

// A category added as ScoreEvent counts toward ModTotal, but a Computed one does not: A's ModTotal
// is FCapture 5 plus "Frag Bonus" 2, leaving out Armor 50 and "My Formula" 7.
TEST(DerivedColumns, ModTotalSumsTheLoggedCategoriesAndTotalAddsFrags)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id v = b.AddPlayer("V");
    const Id custom = b.AddCategory("Frag Bonus", shared::TypeOfScoreType::ScoreEvent);
    const Id formula = b.AddCategory("My Formula", shared::TypeOfScoreType::Computed);
    b.AddMap({Kill(a, v, 100), ScoreEvent(TypeId::FCapture, a, 0, 5, 200), ScoreEvent(custom, a, 0, 2, 300),
              ScoreEvent(TypeId::Armor, a, 0, 50, 400), ScoreEvent(formula, a, 0, 7, 500), Kill(v, a, 1800)});
    Calculation calc(b.c);
    calc.Recalculate();
    // Kill, Deaths and Suicide are logged but below id 12; Armor and formulas are computed.
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::ModTotal), 7);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Total), 1 + 7);
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::ModTotal), 0);
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::Total), 1);
    // FPH now follows Total: A played 100 .. 1800 s.
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Time), 1700);
    EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::FPH), 16); // 8 x 3600 / 1700 = 16.9
    EXPECT_FLOAT_EQ(calc.Cell(v, TypeId::FPH), 2);  // 1 x 3600 / 1800
}

// The formula hook already sees Frags = 1 for the single kill, so it runs after the derived
// columns; the column hook follows it.
TEST(DerivedColumns, HooksRunLastInOrder)
{
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    b.AddMap({Kill(a, 0, 10)});
    Calculation calc(b.c);
    std::vector<std::string> calls;
    calc.context.Hooks.CalculateAllFormulars = [&](stats::CalculationContext& context) {
        calls.push_back("formulas frags=" +
                        std::to_string(static_cast<int>(context.Results.FragTot(a, TypeId::Frags))));
    };
    calc.context.Hooks.DataPresentInTypeOfScore = [&](stats::CalculationContext&) { calls.push_back("columns"); };
    calc.Recalculate();
    EXPECT_EQ(calls, (std::vector<std::string>{"formulas frags=1", "columns"}));
}

} // namespace
