/*
 * Tests stats::CalculateAllFormulars, which evaluates each formula's elements for the rows that
 * took part and stores the result in FragTot under the formula's id. It also tests
 * stats::GetArgumentOfElement, which writes a row's value as operand text. Formulas are built by
 * ResultsBuilder::AddFormula from Category, Value, Op, Bracket and WeaponElement elements. The
 * cases show that the element texts are joined into one infix expression, that a failed evaluation
 * stores 0, and that formulas are computed in table order, each one seeing the results of the
 * formulas before it.
 */
#include "ResultsBuilder.h"

#include "stats/Formulars.h"
#include "stats/eval/CEval.h"

#include <gtest/gtest.h>

namespace {

using namespace statstest;
namespace Id_ = shared::TypeOfScoreId;

// These are the element contents that select a weapon statistic; the cases give frags as kills -
// suicides, so 7 - 1 = 6.
constexpr int kWeaponKills = 3, kWeaponSuicides = 4, kWeaponDeaths = 5, kWeaponFrags = 6;

// Traced values: 12 / 5 = 2.4; 2 / 3 is stored as 0.667. Value(1) Value(2) joins into "12". "--3"
// is a syntax error and gives 0. Bracket(5) closes like any content other than 1, giving (2 + 3) x
// 2 = 10. Unknown elements contribute no text, leaving Kill + 1 = 13.
TEST(Formulars, EvaluatesEachElementKindForARow)
{
    struct Case
    {
        const char* what;
        std::vector<store::FormularElement> elements;
        float value;
    };
    std::vector<store::FormularElement> sixtyOneOnes;
    for (int i = 0; i < 61; ++i) {
        if (i > 0) {
            sixtyOneOnes.push_back(Op('+'));
        }
        sixtyOneOnes.push_back(Value(1));
    }
    const Case cases[] = {
        {"Kill / Deaths", {Category(Id_::Kill), Op('/'), Category(Id_::Deaths)}, 2.4f},
        {"2/3 rounds to three decimals", {Value(2), Op('/'), Value(3)}, 0.667f},
        {"whole result", {Value(36), Op('/'), Value(3)}, 12},
        {"weapon kills", {WeaponElement(kWeaponKills, 2)}, 7},
        {"weapon suicides", {WeaponElement(kWeaponSuicides, 2)}, 1},
        {"weapon deaths", {WeaponElement(kWeaponDeaths, 2)}, 3},
        {"weapon frags", {WeaponElement(kWeaponFrags, 2)}, 6},
        {"two values run into one number", {Value(1), Value(2)}, 12},
        {"negative value after minus", {Value(10), Op('-'), Value(-3)}, 13},
        {"two minus signs at the start", {Op('-'), Value(-3)}, 0},
        {"division by zero last", {Value(10), Op('/'), Value(0)}, 0},
        {"division by zero then more", {Value(10), Op('/'), Value(0), Op('+'), Value(5)}, 0},
        {"brackets, any content but 1 closes",
         {Bracket(1), Value(2), Op('+'), Value(3), Bracket(5), Op('*'), Value(2)},
         10},
        {"no elements", {}, 0},
        {"unknown category and operator add nothing",
         {Category(Id_::Kill), Op('+'), Category(999), OpCode(9), Value(1)},
         13},
        {"unknown weapon adds nothing", {Value(4), WeaponElement(kWeaponKills, 99)}, 4},
        {"large values stay readable", {Category(Id_::Time), Op('/'), Value(1000)}, 10000},
        {"small fractions are not written with an exponent", {Category(Id_::RelFrags), Op('*'), Value(100000)}, 2},
        {"every element is used", sixtyOneOnes, 61},
        {"overflow stores 0", {Value(10), Op('^'), Value(400)}, 0},
    };
    for (const Case& c : cases) {
        // Row 1 (Ann) carries every count the cases read, and weapon 2 holds Ann's kills, suicides
        // and deaths.
        ResultsBuilder b({"Ann", "Bob"});
        const Id formula = b.AddFormula("F", c.elements);
        b.Tot(1, Id_::Kill) = 12;
        b.Tot(1, Id_::Deaths) = 5;
        b.Tot(1, Id_::Time) = 10'000'000;
        b.Tot(1, Id_::RelFrags) = 0.00002f;
        b.Weapon(1, 2, stats::WeaponStatKind::Kills) = 7;
        b.Weapon(1, 2, stats::WeaponStatKind::Suicides) = 1;
        b.Weapon(1, 2, stats::WeaponStatKind::Deaths) = 3;
        stats::CalculateAllFormulars(b.collection, b.results);
        EXPECT_FLOAT_EQ(b.results.FragTot(1, formula), c.value) << c.what;
    }
}

// Formula ids are assigned in order, so "Double" is 24, which the assertion checks before "Later"
// relies on it. Because "Later" runs first, it reads Double's column as the 0 it started with.
// Bob's 77 survives the call, so his row is not recomputed. The clan row is computed like a player
// row: 5 x 2 = 10.
TEST(Formulars, ComputesOnlyRowsThatTookPartAndInTableOrder)
{
    ResultsBuilder b({"Ann", "Bob", "Cy"}, {"Clan"});
    // "Later" reads "Double" (which comes after it) and "Double" reads Kill; "After" reads
    // "Double" once it is computed.
    const Id later = b.AddFormula("Later", {Category(24), Op('+'), Value(1)});
    const Id doubled = b.AddFormula("Double", {Category(Id_::Kill), Op('*'), Value(2)});
    const Id after = b.AddFormula("After", {Category(doubled), Op('+'), Value(1)});
    ASSERT_EQ(doubled, 24);
    b.Tot(1, Id_::Kill) = 3;
    b.Tot(b.collection.PlayerCount + 1, Id_::Kill) = 5; // a clan listed as a player
    b.results.FragTot(2, doubled) = 77;                 // Bob took no part

    // This overload takes an explicit evaluator instead of creating its own.
    stats::eval::CEval evaluator;
    stats::CalculateAllFormulars(b.collection, b.results, evaluator);

    EXPECT_FLOAT_EQ(b.results.FragTot(1, doubled), 6);
    EXPECT_FLOAT_EQ(b.results.FragTot(1, later), 1); // saw the 0 the recalculation started with
    EXPECT_FLOAT_EQ(b.results.FragTot(1, after), 7);
    EXPECT_FLOAT_EQ(b.results.FragTot(2, doubled), 77);
    EXPECT_FLOAT_EQ(b.results.FragTot(3, doubled), 0);
    EXPECT_FLOAT_EQ(b.results.FragTot(b.collection.PlayerCount + 1, doubled), 10);
}

// Values are written in fixed notation without an exponent, with up to seven significant digits
// for fractions (2/3 -> "0.6666667"), and whole floats are written in full (123456792).
TEST(Formulars, WritesValuesInPlainFixedNotation)
{
    struct Case
    {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {12, "12"},
        {2.5f, "2.5"},
        {-3, "-3"},
        {0.25f, "0.25"},
        {10'000'000, "10000000"},
        {123456792.0f, "123456792"},
        {0.00002f, "0.00002"},
        {2.0f / 3.0f, "0.6666667"},
    };
    ResultsBuilder b({"Ann"});
    for (const Case& c : cases) {
        b.results.FragTot(1, Id_::Kill) = c.value;
        EXPECT_EQ(stats::GetArgumentOfElement(b.results, 1, 0, Id_::Kill), c.text) << c.text;
    }
    // The second and third arguments select the element kind and content; an empty text and an
    // absent value (std::nullopt) are distinct results.
    EXPECT_EQ(stats::GetArgumentOfElement(b.results, 1, 2, 0), "");
    EXPECT_EQ(stats::GetArgumentOfElement(b.results, 1, 2, 6), std::nullopt);
    EXPECT_EQ(stats::GetArgumentOfElement(b.results, 1, 8, 1), "");
}

} // namespace
