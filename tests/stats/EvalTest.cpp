/*
 * Tests CEval, which turns infix text into space-separated postfix text and evaluates it on a
 * CStack of doubles, and tests CStack on its own. InfixToPostfix returns 0 on success, or the
 * 1-based column of the first fault, and keeps the message for ErrorText. Evaluate throws an
 * EvalError that joins that message with " : Column n" and carries the number 0x80040001. Runtime
 * failures throw EvalError with their own numbers: 0x80040001 for an empty stack, 0x80040002 for a
 * bad postfix token, 5 for an invalid argument and 6 for overflow.
 */
#include "stats/eval/CEval.h"
#include "stats/eval/CStack.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using stats::eval::CEval;
using stats::eval::CStack;
using stats::eval::EvalError;

// "2^3^2" is (2^3)^2 = 64 and "-2^2" is (-2)^2 = 4. "12/5" = 2.4 shows that division is not
// integer division.
TEST(CEval, EvaluatesByPrecedenceAndAssociativity)
{
    struct Case
    {
        const char* infix;
        double value;
    };
    const Case cases[] = {
        {"", 0},        {"   ", 0},   {"1+2*3", 7},      {"(1+2)*3", 9}, {"2^3^2", 64}, // left-associative
        {"-2^2", 4}, // unary minus binds tighter than ^
        {"2*-3", -6},   {"+5", 5},    {"-(2+3)*2", -10}, {"10-4-3", 3},  {"12/5", 2.4},
        {"1 +\t2", 3},               // blanks and tabs between tokens
        {"1.5+1,5", 3},              // both separators read as the decimal point
        {".5*4", 2},    {"10/0", 0}, // the division leaves the stack empty
        {"((7))", 7},   {"0012", 12},
    };
    // One CEval serves all cases, so the results also show that nothing carries over from one
    // expression to the next.
    CEval eval;
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(eval.Evaluate(c.infix), c.value) << c.infix;
    }
}

// Columns count bytes from 1. "1, 2" fails at column 4 because "1," is read as one operand and the
// blank ends it. "--5" fails at column 2 because only one sign may stand before an operand. A
// non-ASCII byte is rejected at its own byte position.
TEST(CEval, SyntaxErrorsNameTheirMessageAndColumn)
{
    struct Case
    {
        const char* infix;
        const char* message;
        std::int64_t column;
    };
    const Case cases[] = {
        {"--5", "Operand expected", 2},
        {"5 5", "Operator expected", 3},
        {"1, 2", "Operator expected", 4},
        {"(1+2", "Closing parenthesis expected", 5},
        {"1+2)", "Closing parenthesis without matching open parenthesis", 4},
        {"()", "Operand expected", 2},
        {"1+", "Operand expected", 3},
        {"-", "Operand expected", 2},
        {"*2", "Operand expected", 1},
        {"2(3)", "Operator expected", 2},
        {"1.2.3", "Operand contains multiple decimal points", 4},
        {"1,2.3", "Operand contains multiple decimal points", 4},
        {"1+.", "Invalid operand", 3},
        {"1+,*2", "Invalid operand", 3},
        {"2a", "Unexpected character encountered", 2},
        {"1e5", "Unexpected character encountered", 2},
        {"3-\xC3\xA9", "Unexpected character encountered", 3},
    };
    for (const Case& c : cases) {
        // A fresh evaluator per case keeps ErrorText tied to this input alone.
        CEval eval;
        std::string postfix;
        EXPECT_EQ(eval.InfixToPostfix(c.infix, postfix), c.column) << c.infix;
        EXPECT_EQ(eval.ErrorText(), c.message) << c.infix;
        try {
            eval.Evaluate(c.infix);
            ADD_FAILURE() << c.infix << " evaluated";
        } catch (const EvalError& error) {
            EXPECT_EQ(error.what(), std::string(c.message) + " : Column " + std::to_string(c.column));
            EXPECT_EQ(error.Number(), 0x80040001u);
        }
    }
}

// Each postfix token is followed by a space; unary minus becomes the token "(-)", and operands
// keep their text as written, such as "1,5" and ".5".
TEST(CEval, WritesPostfixWithASpaceAfterEveryToken)
{
    struct Case
    {
        const char* infix;
        const char* postfix;
    };
    const Case cases[] = {
        {"2*(3+4)", "2 3 4 + * "},
        {"-2^2", "2 (-) 2 ^ "},
        {"1,5 - -.5", "1,5 .5 (-) - "},
        {"", ""},
    };
    CEval eval;
    for (const Case& c : cases) {
        std::string postfix;
        EXPECT_EQ(eval.InfixToPostfix(c.infix, postfix), 0) << c.infix;
        EXPECT_EQ(postfix, c.postfix) << c.infix;
    }
    // With a precedence of 0, an open bracket on the operator stack is never popped by an incoming
    // operator.
    EXPECT_EQ(CEval::OperatorPrecedence("^"), 3);
    EXPECT_EQ(CEval::OperatorPrecedence("("), 0);
}

// "10/0+5" fails because the division leaves the stack empty and "+" then pops from it, whereas
// "10/0" alone evaluates to 0.
TEST(CEval, RuntimeFailuresRaiseTheirErrors)
{
    struct Case
    {
        const char* text;
        bool postfix; // evaluate as postfix text rather than infix
        const char* message;
        std::uint32_t number;
    };
    const Case cases[] = {
        {"10/0+5", false, "Pop method invoked on empty stack", 0x80040001u},
        {"2 x + ", true, "Bad token in Evaluate: x", 0x80040002u},
        {"+ ", true, "Pop method invoked on empty stack", 0x80040001u},
        {"(-2)^0.5", false, "Invalid procedure call or argument", 5},
        {"0^-1", false, "Invalid procedure call or argument", 5},
        {"10^400", false, "Overflow", 6},
    };
    CEval eval;
    for (const Case& c : cases) {
        try {
            c.postfix ? eval.EvaluatePostfix(c.text) : eval.Evaluate(c.text);
            ADD_FAILURE() << c.text << " evaluated";
        } catch (const EvalError& error) {
            EXPECT_EQ(error.what(), std::string(c.message)) << c.text;
            EXPECT_EQ(error.Number(), c.number) << c.text;
        }
    }
}

// Only space-terminated tokens are read; the result is the top of the stack, which is 3 in "2 3
// +", and an empty text gives 0.
TEST(CEval, PostfixTextAfterTheLastSpaceIsNotRead)
{
    CEval eval;
    EXPECT_DOUBLE_EQ(eval.EvaluatePostfix("2 3 +"), 3); // the "+" is never read
    EXPECT_DOUBLE_EQ(eval.EvaluatePostfix("7 "), 7);
    EXPECT_DOUBLE_EQ(eval.EvaluatePostfix(""), 0);
}

// Capacity grows in steps of ten, from 0 to 10 to 20. GetPopValue reads the top without removing
// it, while Pop removes it. On an empty stack, GetPopValue and Pop each throw EvalError, and the
// GetPopValue message names that method.
TEST(CStack, GrowsTenAtATimeAndReportsAnEmptyStack)
{
    CStack stack;
    EXPECT_EQ(stack.Capacity(), 0);
    stack.Push(1.0);
    EXPECT_EQ(stack.Capacity(), 10);
    for (int i = 2; i <= 11; ++i) {
        stack.Push(static_cast<double>(i));
    }
    EXPECT_EQ(stack.Capacity(), 20);
    EXPECT_EQ(stack.StackSize(), 11);
    EXPECT_EQ(std::get<double>(stack.GetPopValue()), 11);
    EXPECT_EQ(std::get<double>(stack.Pop()), 11);
    EXPECT_EQ(stack.StackSize(), 10);

    CStack empty;
    try {
        empty.GetPopValue();
        ADD_FAILURE();
    } catch (const EvalError& error) {
        EXPECT_STREQ(error.what(), "GetPopValue method invoked on empty stack");
    }
    EXPECT_THROW(empty.Pop(), EvalError);
}

} // namespace
