/*
 * Checks the text helpers. These are conversion between Windows-1252 and UTF-8 in both directions,
 * UTF-8 validation, case folding and case-blind comparison over the letters 1252 can hold, and
 * ASCII-only case changes. They also include reading a number from the start of a string and
 * rounding half to even into a 64-bit integer that saturates. Most tests run a table of inputs and
 * expected outputs through the functions.
 */
#include "shared/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace std::string_literals;

TEST(Cp1252, EveryHighByteRoundTripsThroughUtf8)
{
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = shared::Cp1252ToUtf8(byte);
        // Every byte from 0x80 up becomes a character at U+0080 or above, which UTF-8 writes in
        // two or more bytes.
        EXPECT_GE(utf8.size(), 2u) << std::hex << b;
        EXPECT_EQ(shared::Utf8ToCp1252(utf8), byte) << std::hex << b;
    }
}

TEST(Cp1252, MapsBytesToTheirCharacters)
{
    struct Case
    {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"Quake 1", "Quake 1"},
        {"\x80", "€"},
        {"\x8A\x8C\x8E\x9F", "ŠŒŽŸ"},
        {"\x93quoted\x94 \x96 \x85", "“quoted” – …"},
        {"\xA0", "\u00A0"},
        {"J\xE4ger \xDF\xFF", "Jäger ßÿ"},
        // The five bytes 1252 leaves unassigned become the C1 control with the same number.
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {"a\0b"s, "a\0b"s},
    };
    for (const Case& c : cases) {
        // Each pair is checked in both directions, so these strings convert back and forth
        // unchanged, an embedded NUL included.
        EXPECT_EQ(shared::Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
        EXPECT_EQ(shared::Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Cp1252, CharactersItLacksAndBrokenUtf8BecomeQuestionMarks)
{
    struct Case
    {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"Ω", "?"},              // no Greek in 1252
        {"a😀b", "a?b"},          // four-byte character
        {"\u0080\u0085", "??"},  // C1 controls that are not one of the five
        {"x\xC3", "x?"},         // cut-off sequence at the end
        {"\xC3(", "?("},         // lead byte without continuation
        {"\xC0\xAF", "??"},      // overlong form of '/'
        {"\xED\xA0\x80", "???"}, // surrogate
        {"\xFF", "?"},
    };
    for (const Case& c : cases) {
        // A well-formed character with no 1252 form, such as the four-byte emoji, gives a single
        // '?'. In broken input each byte that fits no valid sequence gives its own '?', so the
        // overlong pair gives two and the surrogate three. The '(' after a bare lead byte
        // survives.
        EXPECT_EQ(shared::Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
    }
}

TEST(Utf8, WellFormedTextIsToldFromBrokenAnd1252Bytes)
{
    for (const std::string text : {"", "plain", "Café €", "a😀b", "\u0081"})
        EXPECT_TRUE(shared::IsUtf8(text)) << text;
    for (const std::string bytes :
         {"Caf\xE9", "\x80", "x\xC3", "\xC3(", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(shared::IsUtf8(bytes)) << bytes;
}

TEST(CaseBlind, FoldsAsciiAndTheLatinLettersOf1252)
{
    // Only letters with both cases in 1252 fold. The × and ß have no partner, and Ω stays because
    // 1252 has no Greek.
    EXPECT_EQ(shared::CaseFold("ABC xyz [Q]"), "abc xyz [q]");
    EXPECT_EQ(shared::CaseFold("ÀÉÖØÞ×"), "àéöøþ×");
    EXPECT_EQ(shared::CaseFold("ŠŒŽŸ"), "šœžÿ");
    EXPECT_EQ(shared::CaseFold("ß€Ω"), "ß€Ω");
    // Broken UTF-8 is left alone and nothing reads past the end.
    EXPECT_EQ(shared::CaseFold("A\xC3"), "a\xC3");

    for (int b = 0x80; b <= 0xFF; ++b) {
        // Folding never turns a 1252 character into one that 1252 lacks.
        const std::string utf8 = shared::Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
        // A result of "?" would mean the folded character fell outside 1252.
        EXPECT_NE(shared::Utf8ToCp1252(shared::CaseFold(utf8)), "?") << std::hex << b;
    }
}

TEST(CaseBlind, ComparesAndOrders)
{
    struct Case
    {
        std::string a;
        std::string b;
        int sign;
    };
    const Case cases[] = {
        {"PlayerOne", "playerone", 0},
        {"ÄRGER", "ärger", 0},
        {"Ÿves", "ÿVES", 0},
        {"abc", "ABD", -1},
        {"B", "a", 1},
        {"ab", "AB ", -1},
        {"", "", 0},
        {"z", "é", -1}, // code point order: é comes after every ASCII letter
    };
    for (const Case& c : cases) {
        const int r = shared::CompareCaseBlind(c.a, c.b);
        // CompareCaseBlind promises only a sign, so its result is reduced to -1, 0 or 1 before
        // comparing. A shorter prefix such as "ab" against "AB " orders first.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(shared::EqualsCaseBlind(c.a, c.b), c.sign == 0) << c.a << " / " << c.b;
    }
}

TEST(AsciiCase, ChangesOnlyTheAsciiLetters)
{
    // Whatever the machine's locale: UTF-8 and 1252 bytes stay as they are.
    const struct
    {
        std::string text, lower, upper;
    } cases[] = {
        {"Png", "png", "PNG"},
        {"[ZZ]aa@`{", "[zz]aa@`{", "[ZZ]AA@`{"},
        {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},
        {"\xC9\xE9\x8A", "\xC9\xE9\x8A", "\xC9\xE9\x8A"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // The characters '@', '[', '`' and '{' sit just outside the letter ranges and must stay.
        // Bytes from 0x80 up stay unchanged whatever the locale.
        EXPECT_EQ(shared::AsciiLower(c.text), c.lower) << c.text;
        EXPECT_EQ(shared::AsciiUpper(c.text), c.upper) << c.text;
    }
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart)
{
    struct Case
    {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {" 12.5x", 12.5}, {"x1", 0}, {"-.5", -0.5}, {"+3", 3},  {"\t 42\t7", 42}, {"007", 7},
        {"1.2.3", 1.2},   {"5.", 5}, {"1e3", 1},    {"1,5", 1}, {"- 1", 0},       {"--1", 0},
        {".", 0},         {"-", 0},  {"", 0},       {"   ", 0}, {"0.1", 0.1},     {"123456789012", 123456789012.0},
    };
    for (const Case& c : cases) {
        // Leading spaces and tabs are skipped, then one sign, digits and at most one point are
        // read. An exponent, a comma, a second point or a second sign ends the number, and a sign
        // followed by a space gives 0.
        EXPECT_DOUBLE_EQ(shared::LeadingNumber(c.text), c.value) << '"' << c.text << '"';
    }
    // The sign is kept even on zero, so "-0" reads as negative zero.
    EXPECT_TRUE(std::signbit(shared::LeadingNumber("-0")));
}

TEST(LeadingNumber, HugeAndTinyNumbersStayFinite)
{
    const std::string huge(400, '9');
    // Four hundred digits overflow a double, and the result stops at the largest finite value
    // instead of infinity. Four hundred zeros after the point underflow to 0.
    EXPECT_EQ(shared::LeadingNumber(huge), std::numeric_limits<double>::max());
    EXPECT_EQ(shared::LeadingNumber("-" + huge), -std::numeric_limits<double>::max());
    EXPECT_EQ(shared::LeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour)
{
    struct Case
    {
        double value;
        std::int64_t whole;
    };
    const Case cases[] = {
        {12.5, 12},
        {13.5, 14},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {2.4999, 2},
        {2.5001, 3},
        {-7.6, -8},
        {7, 7},
        {0, 0},
        {4503599627370495.5, 4503599627370496},
    };
    // 4503599627370495.5 is 2^52 - 0.5, where doubles still hold halves. Its odd lower neighbour
    // loses the tie, so it rounds to 4503599627370496. Likewise -0.5 goes to 0, and 2.4999 stays
    // below the half.
    for (const Case& c : cases) {
        EXPECT_EQ(shared::RoundHalfEven(c.value), c.whole) << c.value;
    }
}

TEST(RoundHalfEven, SaturatesOutsideTheRange)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Values beyond the int64 range clamp to the nearest end, and infinity is treated the same
    // way.
    EXPECT_EQ(shared::RoundHalfEven(1e300), kMax);
    EXPECT_EQ(shared::RoundHalfEven(-1e300), kMin);
    EXPECT_EQ(shared::RoundHalfEven(std::numeric_limits<double>::infinity()), kMax);
    // NaN has no nearest integer and gives 0.
    EXPECT_EQ(shared::RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
    // -9223372036854775808.0 is exactly -2^63, the int64 minimum, so it must come back as that
    // same value.
    EXPECT_EQ(shared::RoundHalfEven(-9223372036854775808.0), kMin);
}

} // namespace
