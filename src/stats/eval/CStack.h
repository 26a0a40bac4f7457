#pragma once
// The growable stack of the expression evaluator: operator tokens while an infix text is
// converted, numbers while a postfix text is evaluated.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace stats::eval {

using StackValue = std::variant<double, std::string>;

class CStack
{
public:
    // Room grows ten items at a time.
    static constexpr std::int64_t Growth = 10;

    std::int64_t StackSize() const { return count_; }
    std::int64_t Capacity() const { return capacity_; }

    void Push(StackValue value);
    // Both throw EvalError on an empty stack.
    StackValue Pop();
    const StackValue& GetPopValue() const;

private:
    std::vector<StackValue> items_; // item k at index k - 1
    std::int64_t capacity_ = 0;
    std::int64_t count_ = 0;
};

} // namespace stats::eval
