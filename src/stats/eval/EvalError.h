#pragma once
// The error an evaluation raises: a number and a text, as the formula editor shows them.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace stats::eval {

// Error numbers. Syntax errors (with their column) and an empty stack share the first
// application-defined number; an unknown postfix token has the next one. Arithmetic
// failures carry the classic run-time numbers.
inline constexpr std::uint32_t SyntaxErrorNumber = 0x80040001u;
inline constexpr std::uint32_t StackErrorNumber = 0x80040001u;
inline constexpr std::uint32_t BadTokenErrorNumber = 0x80040002u;
inline constexpr std::uint32_t InvalidArgumentErrorNumber = 5;
inline constexpr std::uint32_t OverflowErrorNumber = 6;

class EvalError : public std::runtime_error
{
public:
    EvalError(std::uint32_t number, const std::string& text) : std::runtime_error(text), number_(number) {}
    std::uint32_t Number() const { return number_; }

private:
    std::uint32_t number_;
};

} // namespace stats::eval
