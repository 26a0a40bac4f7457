#pragma once
// Infix arithmetic evaluator for the user formulas: numbers, + - * / ^, unary minus and
// plus, parentheses. The text is first turned into postfix with an operator stack, then
// the postfix text is evaluated with a value stack.
//
// Numbers are read in one fixed format that does not depend on the machine's locale: digits
// with at most one decimal separator, "." or ",". The formulas write their values with ".".
//
// Every binary operator is left-associative ("^" too: 2^3^2 is 64) and unary minus binds
// tighter than all of them (-2^2 is 4). A division by 0 consumes both operands and pushes
// nothing, so 10/0 is 0 while 10/0+5 fails for want of an operand.

#include "stats/eval/EvalError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace stats::eval {

class CEval
{
public:
    // The value of an infix text; an empty text is 0. Throws EvalError: a syntax error as
    // its message, " : Column " and the 1-based column; the errors of EvaluatePostfix as
    // they are.
    double Evaluate(std::string_view expression);

    // Appends the postfix tokens of infix to postfix, each followed by one space ("(-)" is
    // unary minus). Returns 0 on success, else the 1-based column of the first error, with
    // its message in ErrorText().
    std::int64_t InfixToPostfix(std::string_view infix, std::string& postfix);

    // 1 for "+" "-", 2 for "*" "/", 3 for "^", 10 for "(-)", 0 for anything else.
    static int OperatorPrecedence(std::string_view token);

    // The value of a postfix text (tokens end at a space; text after the last space is not
    // read); 0 when nothing is left on the stack. Throws EvalError on an unknown token, an
    // empty stack or an arithmetic failure (overflow, a negative number to a fractional
    // power, 0 to a negative power).
    double EvaluatePostfix(std::string_view postfix) const;

    const std::string& ErrorText() const { return errorText_; }

private:
    std::int64_t Fail(std::int64_t column, const char* message);

    std::string errorText_;
};

} // namespace stats::eval
