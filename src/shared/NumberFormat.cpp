/*
 * Formats doubles as text. ToDecimal turns a finite value into significant digits and a point
 * position, RoundToDecimals cuts them with halves away from zero, and Render writes them padded.
 * FormatNumber drives these from a pattern of 0, # and one point, and SevenDigits from seven
 * significant digits. The time, efficiency and cell texts build on FormatNumber and RoundHalfEven.
 */
#include "shared/NumberFormat.h"

#include "shared/Text.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace shared {

namespace {

// A finite value as decimal digits: value = (negative ? -1 : 1) x 0.digits x 10^point.
// digits has no leading or trailing zeros; zero is the empty digit string.
struct Decimal
{
    bool negative = false;
    std::string digits;
    // Example: 0.0123 is digits "123", point -1; 1200 is digits "12", point 4.
    int point = 0;
};

void StripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    if (d.digits.empty()) {
        d.point = 0;
    }
}

Decimal ToDecimal(double value)
{
    Decimal d;
    // signbit marks -0.0 negative too; Render prints no sign once the digits are empty.
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    char buffer[64];
    constexpr double kExactLimit = 9007199254740992.0; // 2^53: every whole double below is exact
    if (magnitude == std::floor(magnitude) && magnitude < kExactLimit) {
        // Whole numbers keep every digit.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(magnitude));
        (void)error;
        d.digits.assign(buffer, end);
        d.point = static_cast<int>(d.digits.size());
        if (d.digits == "0") {
            d.digits.clear();
            d.point = 0;
        }
        StripTrailingZeros(d);
        return d;
    }
    // 15 significant digits: "d.dddddddddddddde+XX".
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    (void)error;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    // 0.1 gives "1.00000000000000e-01": digits "1" plus fourteen zeros, exponent -1, point 0, and
    // stripping leaves digits "1".
    d.digits += text[0];
    d.digits.append(text.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    d.point = exponent + 1;
    StripTrailingZeros(d);
    return d;
}

// Rounds to `decimals` digits after the point, halves away from zero.
void RoundToDecimals(Decimal& d, int decimals)
{
    if (d.digits.empty()) {
        return;
    }
    // keep counts the digits that stay. For 1.25 to one decimal: digits "125", point 1, keep 2,
    // and the cut '5' rounds up to "13", which is 1.3.
    const long keep = static_cast<long>(d.point) + decimals;
    if (keep >= static_cast<long>(d.digits.size())) {
        return;
    }
    // The first digit lies two or more places past the last kept one, so the value rounds to zero,
    // as 0.004 does to one decimal.
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        std::size_t i = d.digits.size();
        // Carry: 9.96 to one decimal cuts "996" to "99", which carries to "00". A 1 in front with
        // point 2 gives "100", stripped to 10.
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[--i] = '0';
        }
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    StripTrailingZeros(d);
}

// Writes a rounded decimal: at least minWhole digits before the point (zeros in front),
// between minDecimals and the available digits after it; the point when forcePoint is set
// or when decimals follow.
std::string Render(const Decimal& d, int minWhole, int minDecimals, bool forcePoint)
{
    std::string whole;
    std::string fraction;
    // A point past the digits pads the whole part with zeros ("12", point 4, is 1200). A point at
    // or below zero puts zeros before the fraction (point -1 gives ".0123").
    if (d.point > 0) {
        const auto n = static_cast<std::size_t>(d.point);
        whole = d.digits.substr(0, n);
        if (whole.size() < n) {
            whole.append(n - whole.size(), '0');
        }
        if (d.digits.size() > n) {
            fraction = d.digits.substr(n);
        }
    } else if (!d.digits.empty()) {
        fraction.assign(static_cast<std::size_t>(-d.point), '0');
        fraction += d.digits;
    }
    if (static_cast<int>(whole.size()) < minWhole) {
        whole.insert(0, static_cast<std::size_t>(minWhole) - whole.size(), '0');
    }
    if (static_cast<int>(fraction.size()) < minDecimals) {
        fraction.append(static_cast<std::size_t>(minDecimals) - fraction.size(), '0');
    }
    std::string out;
    if (d.negative && !d.digits.empty()) {
        out += '-';
    }
    out += whole;
    // Pattern "0." on 5 writes "5.". With minWhole 0, a value below 1 starts with the point, as in
    // ".5".
    if (forcePoint || !fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

const char* NonFiniteText(double value)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Inf" : "Inf";
}

// At most seven significant digits; whole numbers keep all of theirs.
std::string SevenDigits(double value, int minWhole)
{
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    Decimal d = ToDecimal(value);
    if (d.digits.empty()) {
        return "0";
    }
    // Decimals run up to the seventh significant digit: 123.456789 has point 3, so it gets four
    // decimals, 123.4568.
    RoundToDecimals(d, std::max(0, 7 - d.point));
    return Render(d, minWhole, 0, false);
}

} // namespace

std::string FormatNumber(double value, std::string_view pattern)
{
    int minWhole = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool point = false;
    // '0' before the point asks for a whole digit, '#' for none. After the point each one allows a
    // decimal: "#.0#" gives minDecimals 1 and maxDecimals 2, so 3.14159 writes 3.14.
    for (const char c : pattern) {
        if (c == '.') {
            if (point) {
                throw std::invalid_argument("number pattern with two decimal points");
            }
            point = true;
        } else if (c == '0' || c == '#') {
            if (!point) {
                minWhole += c == '0' ? 1 : 0;
            } else {
                // A required decimal after an optional one makes the optional one required too.
                ++maxDecimals;
                if (c == '0') {
                    minDecimals = maxDecimals;
                }
            }
        } else {
            throw std::invalid_argument("unsupported character in number pattern");
        }
    }
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    Decimal d = ToDecimal(value);
    RoundToDecimals(d, maxDecimals);
    return Render(d, minWhole, minDecimals, point);
}

std::string FormatSecondsAsTime(double seconds)
{
    // 3725.5 rounds to 3726 and writes "1:02:06"; -61 writes "-0:01:01". Hours take as many digits
    // as they need.
    const std::int64_t total = RoundHalfEven(seconds);
    // The magnitude as unsigned, so that the lowest int64 does not overflow.
    const std::uint64_t size =
        total < 0 ? static_cast<std::uint64_t>(-(total + 1)) + 1 : static_cast<std::uint64_t>(total);
    const std::uint64_t hours = size / 3600;
    const std::uint64_t minutes = size % 3600 / 60;
    const std::uint64_t secs = size % 60;
    std::string out = total < 0 ? "-" : "";
    out += std::to_string(hours);
    out += ':';
    out += static_cast<char>('0' + minutes / 10);
    out += static_cast<char>('0' + minutes % 10);
    out += ':';
    out += static_cast<char>('0' + secs / 10);
    out += static_cast<char>('0' + secs % 10);
    return out;
}

double Efficiency(double frags, double deaths)
{
    // The negated test also sends a NaN sum to 0. The result passes through the two-decimal text,
    // so 1 frag and 2 deaths give 33.33.
    if (!(frags + deaths > 0)) {
        return 0.0;
    }
    return LeadingNumber(FormatNumber(100.0 * frags / (frags + deaths), "#.00"));
}

std::string EfficiencyText(double frags, double deaths)
{
    if (!(frags + deaths > 0)) {
        return "0";
    }
    return FormatNumber(100.0 * frags / (frags + deaths), "#.00");
}

std::string FormatValueForCell(double value)
{
    // 12.3456 writes 12.35 and 1.23456 writes 1.235. An infinity equals its floor and takes the
    // "0" pattern, which gives Inf.
    if (value == std::floor(value)) {
        return FormatNumber(value, "0");
    }
    return FormatNumber(value, value > 10 ? "0.##" : "0.###");
}

std::string GeneralNumberText(double value) { return SevenDigits(value, 1); }

std::string LocaleGeneralNumberText(double value)
{
    std::string text = GeneralNumberText(value);
    // Only the point is swapped for the decimal point of the current C locale; no grouping is
    // added.
    const std::lconv* conventions = std::localeconv();
    const std::size_t point = text.find('.');
    if (point != std::string::npos && conventions != nullptr && conventions->decimal_point != nullptr &&
        conventions->decimal_point[0] != '\0')
        text.replace(point, 1, conventions->decimal_point);
    return text;
}

std::string PlainNumberText(double value) { return SevenDigits(value, 0); }

} // namespace shared
