/*
 * Checks the number-box readers against one table of texts: ReadNumberBox reports whether a number
 * was found and its value, NumberBoxValue gives that value alone, and NumberBoxWholeValue gives it
 * rounded to a 64-bit whole. NumberBoxWholeInRange gives the whole only when it lies within the
 * bounds. Every row goes through all three readers, so they must agree on where the number ends.
 */
#include "shared/NumberBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// One table row; when no number is expected, both the value and the whole are zero.
struct BoxCase
{
    std::string text;
    bool hasNumber;
    double value;
    std::int64_t whole;
};

TEST(NumberBox, ReadsTheNumberTheTextStartsWith)
{
    // Reading starts at the first non-blank and stops at the first character that cannot continue
    // the number: "7abc" gives 7, "1e3" gives 1 because no exponent is read, and "x12" gives no
    // number at all.
    const BoxCase cases[] = {
        {"12", true, 12.0, 12},       {"  1 2\t3\n", true, 123.0, 123}, // blanks, tabs and line feeds anywhere
        {"- 4", true, -4.0, -4},      {"2.5", true, 2.5, 2},            // halves to the even neighbour
        {"3.5", true, 3.5, 4},        {"-2.5", true, -2.5, -2},
        {"1 . 7 5x9", true, 1.75, 2}, {".5", true, 0.5, 0},
        {"7abc", true, 7.0, 7},       {"1,5", true, 1.0, 1}, // a comma is no decimal point, whatever the locale
        {"1e3", true, 1.0, 1},        {"&HFF", true, 255.0, 255},
        {"&h 1f", true, 31.0, 31},    {"", false, 0.0, 0},
        {"   ", false, 0.0, 0},       {"abc", false, 0.0, 0},
        {"-", false, 0.0, 0},         {".", false, 0.0, 0},
        {"&H", false, 0.0, 0},        {"&HG", false, 0.0, 0},
        {"x12", false, 0.0, 0},
    };
    for (const BoxCase& c : cases) {
        const shared::NumberBoxReading reading = shared::ReadNumberBox(c.text);
        EXPECT_EQ(reading.hasNumber, c.hasNumber) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(reading.value, c.value) << '"' << c.text << '"';
        // NumberBoxValue must match the reading's value, including 0 when nothing is found.
        EXPECT_DOUBLE_EQ(shared::NumberBoxValue(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(shared::NumberBoxWholeValue(c.text), c.whole) << '"' << c.text << '"';
    }
}

TEST(NumberBox, HugeNumbersSaturateInsteadOfWrapping)
{
    // 400 nines overflow a double, so the value saturates at its largest finite value and the
    // whole at the int64 ends; a run of 300 F digits after &H does the same.
    const std::string huge(400, '9');
    EXPECT_EQ(shared::NumberBoxValue(huge), std::numeric_limits<double>::max());
    EXPECT_EQ(shared::NumberBoxWholeValue(huge), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(shared::NumberBoxWholeValue("-" + huge), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(shared::NumberBoxValue("&H" + std::string(300, 'F')), std::numeric_limits<double>::max());
}

TEST(NumberBox, WholeInRangeRefusesMissingAndOutsideNumbers)
{
    // Both bounds are inclusive, so 30 and 30000 are both accepted.
    EXPECT_EQ(shared::NumberBoxWholeInRange("30", 30, 30000), std::optional<std::int64_t>(30));
    EXPECT_EQ(shared::NumberBoxWholeInRange(" 30 000 ", 30, 30000), std::optional<std::int64_t>(30000));
    // Rounding comes before the range check: 29.5 rounds to the even 30 and passes, while 29.4
    // rounds to 29 and is refused.
    EXPECT_EQ(shared::NumberBoxWholeInRange("29.5", 30, 30000), std::optional<std::int64_t>(30)); // halves to even
    // A missing number, from "" or "abc", is refused just like one outside the bounds.
    for (const char* refused : {"29.4", "30001", "-30", "", "abc", "70000"}) {
        EXPECT_EQ(shared::NumberBoxWholeInRange(refused, 30, 30000), std::nullopt) << refused;
    }
}

} // namespace
