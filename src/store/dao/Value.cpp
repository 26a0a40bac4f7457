/*
 * Converts values between Null, whole numbers, doubles and UTF-8 text for readers, and checks
 * values before they are stored in a field. The As… readers never fail: Null reads as 0 or "", and
 * a text gives its leading number. ConvertForField is stricter: a text must parse as a number in
 * full, and whole numbers must fit the field's range. Text length is counted in characters, not
 * bytes.
 */
#include "store/dao/Value.h"

#include "store/dao/Database.h"
#include "shared/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace store::dao {

namespace {

// Gives a whole finite value below 1e15 without a fraction, so 3.0 becomes "3". Any other value
// uses the shortest form that reads back to the same double, so 0.1 stays "0.1".
std::string DoubleText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<std::int64_t>(v));
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "é" is two bytes
// but one character.
std::size_t CharacterCount(std::string_view utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The whole text as a number (surrounding blanks allowed), or nothing.
bool ParseNumber(std::string_view text, double& out)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    // from_chars does not accept a leading '+', so it is dropped here. A trailing part such as
    // "12abc" still fails, because the whole rest must be used.
    if (text.front() == '+')
        text.remove_prefix(1);
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

} // namespace

std::int64_t Value::AsLong() const
{
    if (const auto* i = std::get_if<std::int64_t>(&v_))
        return *i;
    if (const auto* d = std::get_if<double>(&v_))
        return shared::RoundHalfEven(*d);
    if (const auto* s = std::get_if<std::string>(&v_))
        return shared::RoundHalfEven(shared::LeadingNumber(*s));
    return 0;
}

double Value::AsDouble() const
{
    if (const auto* i = std::get_if<std::int64_t>(&v_))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v_))
        return *d;
    if (const auto* s = std::get_if<std::string>(&v_))
        return shared::LeadingNumber(*s);
    return 0.0;
}

std::string Value::AsText() const
{
    if (const auto* i = std::get_if<std::int64_t>(&v_))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v_))
        return DoubleText(*d);
    if (const auto* s = std::get_if<std::string>(&v_))
        return *s;
    return {};
}

Result<Value> ConvertForField(const Value& value, FieldType type, int size, std::string_view fieldName)
{
    // Null is passed through unchanged for every field type, so a field can be cleared to Null.
    if (value.IsNull())
        return value;
    const std::string name(fieldName);
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        std::string text = value.AsText();
        if (text.empty())
            return Fail(ErrorNumber::ZeroLengthString, "Field '" + name + "' can't be a zero-length string.");
        // A size of 0 or less falls back to DefaultTextSize. Only Text fields are limited; Memo
        // keeps any length.
        const int limit = size > 0 ? size : DefaultTextSize;
        if (type == FieldType::Text && CharacterCount(text) > static_cast<std::size_t>(limit))
            return Fail(ErrorNumber::FieldTooSmall,
                        "The field '" + name + "' is too small to accept the " + std::to_string(CharacterCount(text)) +
                            " characters of the value (at most " + std::to_string(limit) + ").");
        return Value(std::move(text));
    }
    case FieldType::Double: {
        if (value.IsNumber())
            return Value(value.AsDouble());
        double d = 0;
        // Unlike AsDouble, "12abc" is refused here rather than read as 12.
        if (!ParseNumber(value.AsText(), d))
            return Fail(ErrorNumber::ConversionError, "Data type conversion error in field '" + name + "'.");
        return Value(d);
    }
    case FieldType::Boolean:
    case FieldType::Integer:
    case FieldType::Long: {
        double d = 0;
        if (value.IsInteger()) {
            d = static_cast<double>(value.AsLong());
        } else if (value.IsDouble()) {
            d = value.AsDouble();
        } else if (!ParseNumber(value.AsText(), d)) {
            return Fail(ErrorNumber::ConversionError, "Data type conversion error in field '" + name + "'.");
        }
        if (type == FieldType::Boolean)
            return Value(static_cast<std::int64_t>(d != 0 ? -1 : 0));
        // Infinite values are refused before any rounding is done.
        if (!std::isfinite(d))
            return Fail(ErrorNumber::NumericOverflow, "Numeric field overflow in field '" + name + "'.");
        // Whole-number inputs keep their exact int64 value instead of going through the double.
        const std::int64_t whole = value.IsInteger() ? value.AsLong() : shared::RoundHalfEven(d);
        const std::int64_t lo = type == FieldType::Integer ? std::numeric_limits<std::int16_t>::min()
                                                           : std::numeric_limits<std::int32_t>::min();
        const std::int64_t hi = type == FieldType::Integer ? std::numeric_limits<std::int16_t>::max()
                                                           : std::numeric_limits<std::int32_t>::max();
        // Integer fields take -32768..32767 and Long fields take the int32 range. For example,
        // 40000 overflows an Integer field, while 2.5 goes into a Long field as 2.
        if (whole < lo || whole > hi || std::fabs(d) > 9.2e18)
            return Fail(ErrorNumber::NumericOverflow, "Numeric field overflow in field '" + name + "'.");
        return Value(whole);
    }
    }
    // A field type not handled above gets the value unchanged.
    return value;
}

} // namespace store::dao
