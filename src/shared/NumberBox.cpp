/*
 * Reads a number box's text. Blanks are dropped first. Then either an &H run of hexadecimal digits
 * is summed here, or a decimal prefix is checked here and valued by LeadingNumber. The other
 * functions all start from ReadNumberBox.
 */
#include "shared/NumberBox.h"

#include "shared/Text.h"

#include <cmath>
#include <limits>
#include <string>

namespace shared {

namespace {

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

NumberBoxReading ReadNumberBox(std::string_view text)
{
    // Drop the blanks first: what is left starts with the number, if any.
    std::string packed;
    packed.reserve(text.size());
    for (const char c : text) {
        if (!IsIgnored(c)) {
            packed.push_back(c);
        }
    }

    NumberBoxReading reading;
    // Hex: "&H1F" reads 31 and "&H" alone reads as no number. A run long enough to overflow the
    // double gives its largest finite value. A sign before &H is not read as hex.
    if (packed.size() >= 2 && packed[0] == '&' && (packed[1] == 'H' || packed[1] == 'h')) {
        double value = 0.0;
        std::size_t pos = 2;
        for (; pos < packed.size() && HexDigit(packed[pos]) >= 0; ++pos) {
            value = value * 16.0 + HexDigit(packed[pos]);
        }
        if (pos > 2) {
            reading.hasNumber = true;
            reading.value = std::isinf(value) ? std::numeric_limits<double>::max() : value;
        }
        return reading;
    }

    // Sign, digits, point and fraction digits: exactly what LeadingNumber reads once the
    // blanks are gone. A sign or point alone is no number.
    std::size_t pos = 0;
    if (pos < packed.size() && (packed[pos] == '+' || packed[pos] == '-')) {
        ++pos;
    }
    // The scan only decides whether a number is there: " - 1 2.5x" packs to "-12.5x" and counts,
    // ".5" counts, "+." does not. The value itself comes from LeadingNumber.
    bool digits = false;
    for (; pos < packed.size() && IsDigit(packed[pos]); ++pos) {
        digits = true;
    }
    if (pos < packed.size() && packed[pos] == '.') {
        for (++pos; pos < packed.size() && IsDigit(packed[pos]); ++pos) {
            digits = true;
        }
    }
    if (digits) {
        reading.hasNumber = true;
        reading.value = LeadingNumber(packed);
    }
    return reading;
}

double NumberBoxValue(std::string_view text) { return ReadNumberBox(text).value; }

std::int64_t NumberBoxWholeValue(std::string_view text) { return RoundHalfEven(ReadNumberBox(text).value); }

std::optional<std::int64_t> NumberBoxWholeInRange(std::string_view text, std::int64_t min, std::int64_t max)
{
    const NumberBoxReading reading = ReadNumberBox(text);
    // Text with no number gives nothing even where 0 is in range, so the field keeps its value
    // instead of becoming 0.
    if (!reading.hasNumber) {
        return std::nullopt;
    }
    const std::int64_t whole = RoundHalfEven(reading.value);
    if (whole < min || whole > max) {
        return std::nullopt;
    }
    return whole;
}

} // namespace shared
