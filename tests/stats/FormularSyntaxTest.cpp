#include "stats/eval/FormularSyntax.h"

#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stats::eval::FormularSyntaxReason;
using Reason = FormularSyntaxReason;

// Formulas from short element lists, one token per element: "v" a value, "c" a category, "w" a
// weapon count, "?" an element whose type was never chosen, "+" "-" "*" "/" "^" operators, "(" and
// ")" brackets. Formula k (1-based) gets the id 100 + k.
struct Formulas
{
    store::FormularTable table;

    Formulas()
    {
        table.FormularNames.assign(store::FormularTop + 1, "");
        table.FormularIDs.assign(store::FormularTop + 1, 0);
        table.FormularElements.assign(store::FormularElementTop + 1, {});
    }

    shared::Id Add(const std::string& name, const std::vector<std::string>& tokens)
    {
        const shared::Id id = 100 + static_cast<shared::Id>(++table.FormularCount);
        table.FormularNames[static_cast<std::size_t>(table.FormularCount)] = name;
        table.FormularIDs[static_cast<std::size_t>(table.FormularCount)] = id;
        for (const std::string& token : tokens)
            AddElement(id, token);
        return id;
    }

    void AddElement(shared::Id id, const std::string& token)
    {
        using shared::ElementType;
        store::FormularElement e{id, 0, 1, 0};
        if (token == "v")
            e.ElementType = static_cast<int>(ElementType::Value);
        else if (token == "c")
            e.ElementType = static_cast<int>(ElementType::TypeOfScore);
        else if (token == "w")
            e.ElementType = static_cast<int>(ElementType::WeaponFrags);
        else if (token == "?")
            e.ElementType = -1;
        else if (token == "(" || token == ")") {
            e.ElementType = static_cast<int>(ElementType::Bracket);
            e.ElementContent = token == "(" ? 1 : 2;
        } else {
            e.ElementType = static_cast<int>(ElementType::Operator);
            e.ElementContent = 1;
        }
        table.FormularElements[static_cast<std::size_t>(++table.FormularElementCount)] = e;
    }
};

TEST(FormularSyntax, FindsTheLastFindingWithTrailingOperatorAndBracketsFirst)
{
    struct Case
    {
        std::vector<std::string> elements;
        Reason reason;
    };
    const Case cases[] = {
        {{}, Reason::None},
        {{"(", ")"}, Reason::None},
        {{"c", "/", "c"}, Reason::None},
        {{"+", "v"}, Reason::None},      // a leading operator is read as a sign
        {{")", "v", "("}, Reason::None}, // only the final depth counts
        {{"(", "c", "+", "v", ")", "*", "w"}, Reason::None},
        {{"v", "+"}, Reason::TooManyOperators}, // an operator at the end
        {{"v", "+", "*", "v"}, Reason::TooManyOperators},
        {{"v", "v"}, Reason::TooManyArguments},
        {{"?", "c"}, Reason::TooManyArguments},           // an element of no type is an operand
        {{"v", "(", "v", ")"}, Reason::TooManyArguments}, // brackets do not separate operands
        {{"v", "("}, Reason::UnbalancedBrackets},
        {{"(", "v", ")", ")"}, Reason::UnbalancedBrackets},
        // A later finding replaces an earlier one along the elements ...
        {{"v", "+", "+", "v", "v"}, Reason::TooManyArguments},
        {{"v", "v", "+", "+", "v"}, Reason::TooManyOperators},
        // ... unbalanced brackets replace both, and an operator at the end replaces everything.
        {{"v", "v", "(", "v"}, Reason::UnbalancedBrackets},
        {{"(", "v", "v", "+"}, Reason::TooManyOperators},
    };
    for (const Case& c : cases) {
        Formulas f;
        const shared::Id id = f.Add("f", c.elements);
        std::string shown;
        for (const auto& e : c.elements)
            shown += e + " ";
        EXPECT_EQ(stats::eval::CheckFormularElements(f.table, id), c.reason) << shown;
    }
}

TEST(FormularSyntax, NamesTheFirstFaultyFormulaAndReturnsItsListIndex)
{
    Formulas f;
    const shared::Id first = f.Add("Kill / Deaths", {"c", "/"});
    f.Add("Frags per map", {"c", "/", "c"});
    f.Add("Broken", {"v"});
    // The first formula's closing element sits after the others' slots; a freed slot carries the
    // id -1 and belongs to no formula.
    f.AddElement(first, "c");
    f.AddElement(-1, "v");
    f.AddElement(103, "(");

    testsupport::RecordingUserInterface ui;
    EXPECT_EQ(stats::eval::CheckFromularSyntaxOK(f.table, ui), 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Syntax error in 'Broken'-formular: Too many open or closed brackets");

    // Repaired, every formula passes and nothing is shown.
    f.table.FormularElements[static_cast<std::size_t>(f.table.FormularElementCount)].FormularID = -1;
    EXPECT_EQ(stats::eval::CheckFromularSyntaxOK(f.table, ui), -1);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(FormularSyntax, StopsAtTheFirstFaultyFormula)
{
    Formulas f;
    f.Add("one", {"v", "v"});
    f.Add("two", {"v", "+"});
    const auto fault = stats::eval::FindFormularSyntaxFault(f.table);
    EXPECT_EQ(fault.ListIndex, 0);
    EXPECT_EQ(fault.Message, "Syntax error in 'one'-formular: Too many arguments");

    EXPECT_EQ(stats::eval::FindFormularSyntaxFault(Formulas{}.table).ListIndex, -1);
}

} // namespace
