/*
 * Converts between code page 1252 and UTF-8, folds case for comparison, reads leading numbers and
 * rounds. Cp1252ToUtf8 maps each byte through AppendUtf8, using kHighControls for 0x80-0x9F.
 * Utf8ToCp1252 runs DecodeUtf8 and ByteOf the other way over the same table, so the mapping
 * round-trips. IsUtf8 reuses DecodeUtf8's checks, and CompareCaseBlind compares the outputs of
 * CaseFold byte by byte.
 */
#include "shared/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace shared {

namespace {

// Code points of the bytes 0x80-0x9F. The unassigned bytes map to the C1 control with the
// same number so that they round-trip.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// Encodes a code point as one to four UTF-8 bytes, for example U+00E9 as C3 A9 (0xC0 | 3, then
// 0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// All ones lies far above U+10FFFF, so it can never be a decoded character.
constexpr char32_t kBroken = 0xFFFFFFFF;

// Decodes one character at text[pos] and advances pos; a broken sequence gives kBroken and
// advances by one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    // Leads C0 and C1 are excluded because they could only start overlong two-byte forms. Leads F5
    // and above would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        smallest = 0x10000;
    } else {
        ++pos;
        return kBroken;
    }
    // A sequence cut off by the end of the text counts as broken. pos moves by one byte only, so
    // each remaining byte is judged on its own, and Utf8ToCp1252 turns each into '?'.
    if (pos + length > text.size()) {
        ++pos;
        return kBroken;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kBroken;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates, and values past
    // U+10FFFF that an F4 lead can still reach.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kBroken;
    }
    pos += length;
    return c;
}

int ByteOf(char32_t c)
{
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. Any other is searched in
    // the 32-entry table, whose index i gives the byte 0x80 + i.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xA0) {
            AppendUtf8(out, kHighControls[b - 0x80]);
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = DecodeUtf8(utf8, pos);
        const int b = c == kBroken ? -1 : ByteOf(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool IsUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size())
        if (DecodeUtf8(bytes, pos) == kBroken)
            return false;
    return true;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

std::string CaseFold(std::string_view utf8)
{
    std::string out(utf8);
    // Works in place on the UTF-8 bytes, and every change keeps the length: À (C3 80) becomes à
    // (C3 A0), and Ÿ (C5 B8) becomes ÿ (C3 BF).
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b + 0x20);
            continue;
        }
        // A non-ASCII byte in the last position has no following byte to pair with, so folding
        // stops there.
        if (i + 1 >= out.size()) {
            break;
        }
        // 0xC3 and 0xC5 are always lead bytes, so a match here is a whole character.
        const auto next = static_cast<unsigned char>(out[i + 1]);
        if (b == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
            out[i + 1] = static_cast<char>(next + 0x20); // À-Þ (not ×)
            ++i;
        } else if (b == 0xC5 && (next == 0xA0 || next == 0x92 || next == 0xBD)) {
            out[i + 1] = static_cast<char>(next + 1); // Š, Œ, Ž
            ++i;
        } else if (b == 0xC5 && next == 0xB8) {
            out[i] = static_cast<char>(0xC3); // Ÿ -> ÿ
            out[i + 1] = static_cast<char>(0xBF);
            ++i;
        }
    }
    return out;
}

bool EqualsCaseBlind(std::string_view a, std::string_view b) { return CompareCaseBlind(a, b) == 0; }

int CompareCaseBlind(std::string_view a, std::string_view b)
{
    const std::string fa = CaseFold(a);
    const std::string fb = CaseFold(b);
    // Byte order of UTF-8 is the order of the code points.
    const auto less = [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); };
    // Two one-way lexicographic tests give the three-way result. A text that is a prefix of the
    // other compares as less.
    if (std::lexicographical_compare(fa.begin(), fa.end(), fb.begin(), fb.end(), less)) {
        return -1;
    }
    if (std::lexicographical_compare(fb.begin(), fb.end(), fa.begin(), fa.end(), less)) {
        return 1;
    }
    return 0;
}

double LeadingNumber(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsSpaceOrTab(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t intStart = pos;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    const std::size_t intEnd = pos;
    std::size_t fracStart = pos;
    std::size_t fracEnd = pos;
    if (pos < text.size() && text[pos] == '.') {
        fracStart = ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
        }
        fracEnd = pos;
    }
    // With neither integer nor fraction digits, a lone sign or point such as "-." or "." gives 0.
    if (intEnd == intStart && fracEnd == fracStart) {
        return 0.0;
    }
    // The digits and point found above are exactly what from_chars reads in fixed form
    // (".5" and "5." included), so it parses the text in place.
    const std::size_t numberEnd = fracEnd > intEnd ? fracEnd : intEnd;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data() + intStart, text.data() + numberEnd, value, std::chars_format::fixed);
    (void)end;
    // from_chars leaves value unchanged on error, so the result is set here. A 400-digit integer
    // part has a non-zero digit and gives the largest double, while a fraction with hundreds of
    // leading zeros gives 0.
    if (error == std::errc::result_out_of_range) {
        // Too large (some non-zero digit before the point) or too small to represent.
        const bool large = text.substr(intStart, intEnd - intStart).find_first_not_of('0') != std::string_view::npos;
        value = large ? std::numeric_limits<double>::max() : 0.0;
    } else if (error != std::errc()) {
        value = 0.0;
    }
    // The sign is applied last, so "-0" gives negative zero.
    return negative ? -value : value;
}

std::int64_t RoundHalfEven(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    double rounded = std::round(value); // halves away from zero
    // Only exact halves are redone: 2.5 / 2 = 1.25 rounds to 1, giving 2, and -3.5 / 2 = -1.75
    // rounds to -2, giving -4.
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        rounded = 2.0 * std::round(value / 2.0);
    }
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (rounded >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // -2^63 itself still passes this test and converts exactly to the minimum.
    if (rounded < -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(rounded);
}

} // namespace shared
