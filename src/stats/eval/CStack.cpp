/*
 * Keeps the items in a vector that grows by Growth slots whenever a push passes the capacity;
 * count_ marks the top, and Pop only lowers it, so the vector never shrinks.
 */
#include "stats/eval/CStack.h"

#include "stats/eval/EvalError.h"

#include <utility>

namespace stats::eval {

void CStack::Push(StackValue value)
{
    ++count_;
    if (count_ > capacity_) {
        // E.g. the 11th push raises the capacity from 10 to 20.
        capacity_ += Growth;
        items_.resize(static_cast<std::size_t>(capacity_));
    }
    items_[static_cast<std::size_t>(count_ - 1)] = std::move(value);
}

StackValue CStack::Pop()
{
    if (count_ <= 0) {
        throw EvalError(StackErrorNumber, "Pop method invoked on empty stack");
    }
    --count_;
    return items_[static_cast<std::size_t>(count_)];
}

const StackValue& CStack::GetPopValue() const
{
    if (count_ <= 0) {
        throw EvalError(StackErrorNumber, "GetPopValue method invoked on empty stack");
    }
    return items_[static_cast<std::size_t>(count_ - 1)];
}

} // namespace stats::eval
