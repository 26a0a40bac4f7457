/*
 * Checks the shared number-to-text functions: FormatNumber with patterns of 0, # and a point, the
 * time, efficiency and cell texts, and the general and plain forms. Each test runs a table of
 * values against expected texts. One test installs a comma-point C++ locale and, where installed,
 * a comma-point C locale, and expects every text to keep the point. Only LocaleGeneralNumberText
 * follows the locale in force.
 */
#include "shared/NumberFormat.h"

#include "support/LocaleInForce.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

namespace {

// A value and its expected text, shared by the time table and the cell table.
struct NumberCase
{
    double value;
    std::string text;
};

TEST(FormatNumber, WritesDigitPlaceholderPatterns)
{
    struct PatternCase
    {
        double value;
        const char* pattern;
        std::string text;
    };
    // 0 is a required digit and # an optional one, and the point is written even when every
    // decimal drops out, so 12.001 with 0.## gives "12.". Halves round away from zero by the
    // decimal digits shown, so 2.675 gives 2.68 even though its binary value lies just below
    // 2.675.
    const PatternCase cases[] = {
        {5, "0", "5"},
        {2.5, "0", "3"}, // halves away from zero in patterns
        {-2.5, "0", "-3"},
        {0.4, "0", "0"},
        {-0.4, "0", "0"}, // no minus in front of a zero
        {5, "00", "05"},
        {1234567890123.0, "0", "1234567890123"},
        {12.345, "0.##", "12.35"},
        {12.001, "0.##", "12."}, // the point stays when the decimals drop out
        {12, "0.##", "12."},
        {0.5, "0.###", "0.5"},
        {1.0005, "0.###", "1.001"},
        {1.005, "0.00", "1.01"}, // decimal halves, not the binary value below them
        {2.675, "0.00", "2.68"},
        {0.5, "#.00", ".50"},
        {100, "#.00", "100.00"},
        {0, "#.00", ".00"},
        {-0.5, "#.00", "-.50"},
        {-0.001, "#.00", ".00"},
        {0.999, "#.00", "1.00"},
        {99.995, "0.00", "100.00"},
        {4.2, "0.0", "4.2"},
        {1.23456, "#.###", "1.235"},
        {3, "#.###", "3."},
        {0, "#", ""},
        {7.5, "#", "8"},
        {1234.5678, "0000.000", "1234.568"},
        {1.5, "0000.000", "0001.500"},
        {0.25, "##0.000", "0.250"},
        {0.125, "0.#0", "0.13"}, // a required decimal after an optional one
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(shared::FormatNumber(c.value, c.pattern), c.text) << c.value << " with " << c.pattern;
    }
}

TEST(FormatNumber, RefusesPatternsItDoesNotKnow)
{
    // Only a single point among 0 and # is accepted; a second point, a comma group or a percent
    // sign throws invalid_argument.
    EXPECT_THROW(shared::FormatNumber(1, "0.0.0"), std::invalid_argument);
    EXPECT_THROW(shared::FormatNumber(1, "#,##0"), std::invalid_argument);
    EXPECT_THROW(shared::FormatNumber(1, "0%"), std::invalid_argument);
}

TEST(NumberTexts, NonFiniteValuesAreVisible)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Infinity and NaN come out as Inf, -Inf and NaN in every form instead of digits.
    EXPECT_EQ(shared::FormatNumber(inf, "0.00"), "Inf");
    EXPECT_EQ(shared::PlainNumberText(-inf), "-Inf");
    EXPECT_EQ(shared::GeneralNumberText(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(shared::FormatValueForCell(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

TEST(FormatSecondsAsTime, WritesHoursMinutesSeconds)
{
    // Seconds round to a whole second, halves to even, before being split. So 3599.6 becomes 3600
    // and gives 1:00:00 rather than 0:60:00, and 90.5 rounds to 90 while 91.5 rounds to 92.
    const NumberCase cases[] = {
        {0, "0:00:00"},      {59, "0:00:59"},       {3661, "1:01:01"},
        {36000, "10:00:00"}, {360000, "100:00:00"}, {90.5, "0:01:30"}, // halves to even
        {91.5, "0:01:32"},   {0.4, "0:00:00"},      {0.6, "0:00:01"},
        {59.9, "0:01:00"},   {3599.6, "1:00:00"}, // never "0:60:00"
        {3599.4, "0:59:59"}, {7199.5, "2:00:00"},   {-90, "-0:01:30"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(shared::FormatSecondsAsTime(c.value), c.text) << c.value;
    }
}

TEST(Efficiency, IsAPercentageWithTwoDecimals)
{
    struct EfficiencyCase
    {
        double frags;
        double deaths;
        double value;
        std::string text;
    };
    // The value is frags over frags plus deaths, as a percent with two decimals: 8/(8+4) gives
    // 66.67. When the sum is zero or below, as with 0+0 or -3+2, the value is 0 and the text is a
    // bare "0", not ".00". With -3 and 5, -3/2 gives -150.
    const EfficiencyCase cases[] = {
        {8, 4, 66.67, "66.67"},   {1, 199, 0.5, ".50"},   {10, 0, 100, "100.00"},
        {0, 5, 0, ".00"},         {0, 0, 0, "0"}, // nothing counted
        {-3, 2, 0, "0"},                          // negative frags outweigh the deaths
        {-3, 5, -150, "-150.00"}, {1, 2, 33.33, "33.33"}, {2, 1, 66.67, "66.67"},
    };
    for (const EfficiencyCase& c : cases) {
        EXPECT_DOUBLE_EQ(shared::Efficiency(c.frags, c.deaths), c.value) << c.frags << "/" << c.deaths;
        EXPECT_EQ(shared::EfficiencyText(c.frags, c.deaths), c.text) << c.frags << "/" << c.deaths;
    }
}

TEST(FormatValueForCell, ChoosesThePatternByTheValue)
{
    // Whole values have no point. Values above 10 take two optional decimals and those up to 10
    // take three, so 9.8765 gives 9.877 and 10.0001 gives "10.". A zero result drops its minus, so
    // -0.0001 gives "0.".
    const NumberCase cases[] = {
        {7, "7"},
        {1500, "1500"},
        {-3, "-3"},
        {0, "0"},
        {12.345, "12.35"},
        {10.5, "10.5"},
        {10.0001, "10."},
        {12.001, "12."},
        {10.25, "10.25"}, // exactly 10 and below keep three decimals
        {9.8765, "9.877"},
        {0.5, "0.5"},
        {0.33333, "0.333"},
        {2.25, "2.25"},
        {-15.25, "-15.25"},
        {-0.0001, "0."},
        {static_cast<double>(66.6666f), "66.67"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(shared::FormatValueForCell(c.value), c.text) << c.value;
    }
}

TEST(NumberTexts, GeneralFormBesidePlainText)
{
    struct TwoForms
    {
        double value;
        std::string general;
        std::string plain;
    };
    // The general form keeps seven significant digits (1/3 gives 0.3333333) but never cuts whole
    // digits, so 12345678.9 gives 12345679. It writes no exponent, even for 1e20 or 1.5e-10. The
    // plain form is the same text without the zero before the point, and -0.0 gives 0 in both.
    const TwoForms cases[] = {
        {0.5, "0.5", ".5"},
        {-0.25, "-0.25", "-.25"},
        {1500, "1500", "1500"},
        {1.0 / 3.0, "0.3333333", ".3333333"},
        {200.0 / 3.0, "66.66667", "66.66667"},
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {-3, "-3", "-3"},
        {12345678, "12345678", "12345678"},   // whole numbers keep every digit
        {12345678.9, "12345679", "12345679"}, // a fraction is cut to the whole digits
        {1234567.89, "1234568", "1234568"},
        {9999999.5, "10000000", "10000000"},
        {0.99999999, "1", "1"},
        {0.000123456789, "0.0001234568", ".0001234568"},
        {1.5e-10, "0.00000000015", ".00000000015"},
        {2.5, "2.5", "2.5"},
        {static_cast<double>(0.1f), "0.1", ".1"}, // single-precision values widened to double
        {static_cast<double>(66.67f), "66.67", "66.67"},
        {1e20, "100000000000000000000", "100000000000000000000"},
    };
    for (const TwoForms& c : cases) {
        EXPECT_EQ(shared::GeneralNumberText(c.value), c.general) << c.value;
        EXPECT_EQ(shared::PlainNumberText(c.value), c.plain) << c.value;
    }
}

// A numpunct facet with a comma decimal point and dot grouping by threes, put into the global C++
// locale to show the texts ignore it.
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberTexts, IgnoreTheMachineLocale)
{
    // A C++ locale with a decimal comma and grouping, and a C locale with one when the
    // machine has it installed; the texts must not change.
    const std::locale cppBefore = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // The C locale name is copied because the string setlocale returns may be overwritten by the
    // next call; both locales are put back at the end.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    // Uses the first of these locales the machine has installed; if none is, only the C++ facet is
    // in effect.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            break;
        }
    }
    EXPECT_EQ(shared::FormatNumber(1234.5, "0.00"), "1234.50");
    EXPECT_EQ(shared::GeneralNumberText(12345.5), "12345.5");
    EXPECT_EQ(shared::PlainNumberText(-0.25), "-.25");
    EXPECT_EQ(shared::FormatValueForCell(12.345), "12.35");
    EXPECT_EQ(shared::FormatSecondsAsTime(3661), "1:01:01");
    std::setlocale(LC_ALL, cBefore.c_str());
    std::locale::global(cppBefore);
}

TEST(NumberTexts, LocaleFormTakesTheDecimalSeparatorOfTheLocaleInForce)
{
    struct LocaleCase
    {
        double value;
        std::string c;
        std::string german;
    };
    const LocaleCase cases[] = {{0.5, "0.5", "0,5"},
                                {12345.5, "12345.5", "12345,5"},
                                {-2.25, "-2.25", "-2,25"},
                                {1234567, "1234567", "1234567"}};
    // Before the German locale is set, the locale form writes a point just like GeneralNumberText.
    for (const LocaleCase& c : cases)
        EXPECT_EQ(shared::LocaleGeneralNumberText(c.value), c.c) << c.value;
    testsupport::LocaleInForce german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok()) << "the locale de_DE.UTF-8 is missing: tools/install-deps.sh generates it";
    // Under de_DE.UTF-8 the locale form swaps only the point for a comma and adds no grouping, as
    // 1234567 shows, while GeneralNumberText keeps the point.
    for (const LocaleCase& c : cases) {
        EXPECT_EQ(shared::LocaleGeneralNumberText(c.value), c.german) << c.value;
        EXPECT_EQ(shared::GeneralNumberText(c.value), c.c) << c.value;
    }
}

} // namespace
