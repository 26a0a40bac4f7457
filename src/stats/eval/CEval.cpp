/*
 * Evaluate runs two passes in order: InfixToPostfix scans the text once, writing numbers straight
 * out and holding operators on a CStack until precedence or a closing parenthesis releases them,
 * and EvaluatePostfix then splits that output at spaces and folds it on a second CStack of
 * doubles. A State of what was read last tells a unary sign from a binary one, and Fail keeps the
 * first error's message in errorText_ for Evaluate to throw with its column.
 */
#include "stats/eval/CEval.h"

#include "stats/eval/CStack.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace stats::eval {

namespace {

// Parser state: what the last thing read was.
enum class State { Start, AfterOperand, AfterBinary, AfterUnary };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDecimalSeparator(char c) { return c == '.' || c == ','; }
bool IsBinaryOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// A postfix operand: digits with at most one decimal separator and at least one digit.
bool ReadNumber(std::string_view token, double& value)
{
    // Copied so that a ',' separator can be rewritten to '.', which std::from_chars needs.
    std::string text(token);
    bool separator = false;
    bool digit = false;
    for (char& c : text) {
        if (IsDigit(c)) {
            digit = true;
        } else if (IsDecimalSeparator(c) && !separator) {
            separator = true;
            c = '.';
        } else {
            return false;
        }
    }
    // Rejects a lone separator such as "." and an empty token, which then reaches the bad-token
    // error in EvaluatePostfix.
    if (!digit) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A digit string outside the range of double is thrown as an overflow rather than read as not
    // a number.
    if (error == std::errc::result_out_of_range) {
        throw EvalError(OverflowErrorNumber, "Overflow");
    }
    return error == std::errc() && end == text.data() + text.size();
}

// NaN becomes the invalid-argument error and either infinity the overflow error; e.g. 1e308*10 is
// infinite and throws "Overflow".
double Checked(double result)
{
    if (std::isnan(result)) {
        throw EvalError(InvalidArgumentErrorNumber, "Invalid procedure call or argument");
    }
    if (std::isinf(result)) {
        throw EvalError(OverflowErrorNumber, "Overflow");
    }
    return result;
}

// The value stack only ever receives doubles; Pop throws the stack error when an operator finds
// too few operands.
double PopNumber(CStack& stack) { return std::get<double>(stack.Pop()); }

} // namespace

// Columns start at 1, so a returned column is never mistaken for the success value 0.
std::int64_t CEval::Fail(std::int64_t column, const char* message)
{
    errorText_ = message;
    return column;
}

int CEval::OperatorPrecedence(std::string_view token)
{
    if (token == "+" || token == "-") {
        return 1;
    }
    if (token == "*" || token == "/") {
        return 2;
    }
    if (token == "^") {
        return 3;
    }
    // Above every binary operator, so a pending unary minus is emitted before the next operator:
    // -2^2 becomes "2 (-) 2 ^", which is 4.
    if (token == "(-)") {
        return 10;
    }
    return 0;
}

std::int64_t CEval::InfixToPostfix(std::string_view infix, std::string& postfix)
{
    CStack operators;
    State state = State::Start;
    std::int64_t open = 0;
    const auto length = static_cast<std::int64_t>(infix.size());

    auto append = [&postfix](std::string_view token) {
        postfix += token;
        postfix += ' ';
    };

    // j is 1-based so that it is the column Fail reports; the character is read at j - 1.
    std::int64_t j = 1;
    while (j <= length) {
        const char c = infix[static_cast<std::size_t>(j - 1)];
        if (c == '(') {
            // "2(3)" fails: no operator is implied before a parenthesis.
            if (state == State::AfterOperand) {
                return Fail(j, "Operator expected");
            }
            operators.Push(std::string("("));
            // After a unary sign the parenthesis resets the state so a sign inside it is unary
            // again: "-(-3)" is read, not rejected as a doubled sign.
            if (state == State::AfterUnary) {
                state = State::AfterBinary;
            }
            ++open;
        } else if (c == ')') {
            if (state != State::AfterOperand) {
                return Fail(j, "Operand expected");
            }
            if (open == 0) {
                return Fail(j, "Closing parenthesis without matching open parenthesis");
            }
            // open > 0 guarantees a "(" below; the operators above it are emitted in stack order.
            for (;;) {
                std::string top = std::get<std::string>(operators.Pop());
                if (top == "(") {
                    break;
                }
                append(top);
            }
            --open;
        } else if (IsBinaryOperator(c)) {
            if (state == State::AfterOperand) {
                const std::string token(1, c);
                const int precedence = OperatorPrecedence(token);
                // Popping on equal precedence makes every operator left-associative, and "(" with
                // precedence 0 stops it: 2^3^2 becomes "2 3 ^ 2 ^", i.e. 64.
                while (operators.StackSize() > 0 &&
                       OperatorPrecedence(std::get<std::string>(operators.GetPopValue())) >= precedence) {
                    append(std::get<std::string>(operators.Pop()));
                }
                operators.Push(token);
                state = State::AfterBinary;
            } else if (state == State::AfterUnary) {
                return Fail(j, "Operand expected");
            } else if (c == '-') {
                operators.Push(std::string("(-)"));
                state = State::AfterUnary;
            } else if (c == '+') {
                state = State::AfterUnary;
            } else {
                // '*', '/' or '^' with no operand before it, e.g. "*3".
                return Fail(j, "Operand expected");
            }
        } else if (IsDigit(c) || IsDecimalSeparator(c)) {
            if (state == State::AfterOperand) {
                return Fail(j, "Operator expected");
            }
            // The operand runs over digits and separators; a second separator fails at its own
            // column, e.g. "1.2.3" at column 4.
            const std::int64_t start = j;
            bool separator = false;
            bool digit = false;
            while (j <= length) {
                const char d = infix[static_cast<std::size_t>(j - 1)];
                if (IsDigit(d)) {
                    digit = true;
                } else if (IsDecimalSeparator(d)) {
                    if (separator) {
                        return Fail(j, "Operand contains multiple decimal points");
                    }
                    separator = true;
                } else {
                    break;
                }
                ++j;
            }
            if (!digit) {
                return Fail(start, "Invalid operand");
            }
            // Written with its ',' untouched; ReadNumber converts it during evaluation.
            append(infix.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(j - start)));
            state = State::AfterOperand;
            continue; // j already stands on the character after the operand
        } else if (static_cast<unsigned char>(c) <= 32) {
            // blanks and control characters separate tokens
        } else {
            return Fail(j, "Unexpected character encountered");
        }
        ++j;
    }

    // Here j is length + 1, so "3+" reports column 3, as does the missing parenthesis of "(3".
    if (state == State::AfterBinary || state == State::AfterUnary) {
        return Fail(j, "Operand expected");
    }
    if (open > 0) {
        return Fail(j, "Closing parenthesis expected");
    }
    while (operators.StackSize() > 0) {
        append(std::get<std::string>(operators.Pop()));
    }
    return 0;
}

double CEval::EvaluatePostfix(std::string_view postfix) const
{
    CStack values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = postfix.find(' ', start);
        if (space == std::string_view::npos) {
            break;
        }
        const std::string_view token = postfix.substr(start, space - start);
        start = space + 1;

        double number = 0;
        if (ReadNumber(token, number)) {
            values.Push(number);
        } else if (token.size() == 1 && IsBinaryOperator(token[0])) {
            // The right operand was pushed last, so it is popped first: "5 3 -" gives 2.
            const double right = PopNumber(values);
            const double left = PopNumber(values);
            switch (token[0]) {
            case '+': values.Push(Checked(left + right)); break;
            case '-': values.Push(Checked(left - right)); break;
            case '*': values.Push(Checked(left * right)); break;
            case '/':
                // A division by 0 leaves nothing behind: alone it reads as 0, and an
                // operator after it runs out of operands.
                if (right != 0) {
                    values.Push(Checked(left / right));
                }
                break;
            default:
                // Only '^' reaches here; (-8)^0.5 and 0 to a negative power are rejected before
                // pow, and Checked still catches results such as 10^400.
                if ((left < 0 && std::trunc(right) != right) || (left == 0 && right < 0)) {
                    throw EvalError(InvalidArgumentErrorNumber, "Invalid procedure call or argument");
                }
                values.Push(Checked(std::pow(left, right)));
                break;
            }
        } else if (token == "(-)") {
            values.Push(-PopNumber(values));
        } else {
            throw EvalError(BadTokenErrorNumber, "Bad token in Evaluate: " + std::string(token));
        }
    }
    // An empty or blank formula, or a lone division by 0, leaves nothing and yields 0.
    if (values.StackSize() == 0) {
        return 0;
    }
    return std::get<double>(values.GetPopValue());
}

double CEval::Evaluate(std::string_view expression)
{
    std::string postfix;
    const std::int64_t column = InfixToPostfix(expression, postfix);
    if (column != 0) {
        // E.g. "Operand expected : Column 3" for "3+".
        throw EvalError(SyntaxErrorNumber, errorText_ + " : Column " + std::to_string(column));
    }
    return EvaluatePostfix(postfix);
}

} // namespace stats::eval
