#pragma once
// One field, property or parameter value: Null, a whole number, a double or a text (UTF-8).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace store::dao {

class Value
{
public:
    Value() = default; // Null
    Value(std::int64_t v) : v_(v) {}
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(double v) : v_(v) {}
    // Flags are stored as the old engine did: true -1, false 0.
    Value(bool v) : v_(static_cast<std::int64_t>(v ? -1 : 0)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool IsDouble() const { return std::holds_alternative<double>(v_); }
    bool IsNumber() const { return IsInteger() || IsDouble(); }
    bool IsText() const { return std::holds_alternative<std::string>(v_); }

    // Readers' conversions: Null reads as 0 or the empty text. A double becomes a whole number
    // rounded half to even; a text its leading number.
    std::int64_t AsLong() const;
    double AsDouble() const;
    std::string AsText() const;
    bool AsBool() const { return AsLong() != 0; }

    friend bool operator==(const Value&, const Value&) = default;

    const std::variant<std::monostate, std::int64_t, double, std::string>& Raw() const { return v_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

} // namespace store::dao
