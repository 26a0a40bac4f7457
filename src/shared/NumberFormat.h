#pragma once
// Number texts. None of them but LocaleGeneralNumberText depends on the machine's locale: the
// decimal point is always ".", and there is never a thousands separator.
//
// Rounding: a value is first taken to 15 significant decimal digits (so 1.005 counts as
// 1.005, not as the binary 1.00499999...), then rounded to the last shown digit with halves
// away from zero. A text never shows a minus sign in front of a value that rounds to zero.
// Infinite values are written "Inf" and "-Inf", a NaN "NaN".

#include <string>
#include <string_view>

namespace shared {

// The value with a format pattern made of digit placeholders:
//   "0"  a digit that is always shown (leading zeros in front of the point, trailing zeros
//        after it);
//   "#"  a digit shown only when it is not a leading or trailing zero;
//   "."  the decimal point, written whenever the pattern has one, also when all optional
//        decimals drop out (12.001 with "0.##" is "12.").
// The value is rounded to the last placeholder after the point. Examples: 5 with "00" is
// "05", 0.5 with "#.00" is ".50", 12.345 with "0.##" is "12.35", 0 with "#" is "".
// Throws std::invalid_argument for a pattern with any other character or a second point.
std::string FormatNumber(double value, std::string_view pattern);

// Seconds as "h:mm:ss": the value is rounded to whole seconds first (halves to even), then
// split, so minutes and seconds always stay below 60 (3599.6 is "1:00:00"). Hours are
// neither padded nor cut (360000 is "100:00:00"). A negative value is written with a
// leading "-" in front of the time of its size.
std::string FormatSecondsAsTime(double seconds);

// Efficiency: 100 x frags / (frags + deaths) rounded to two decimals, or 0 when frags +
// deaths is not above 0.
double Efficiency(double frags, double deaths);

// The efficiency as the text pages and tables show it: the quotient with "#.00" (".50",
// "66.67", "100.00"), or "0" when frags + deaths is not above 0.
std::string EfficiencyText(double frags, double deaths);

// A value of a table cell: a whole number with "0", a value above 10 with "0.##", any other
// with "0.###" (7 is "7", 12.345 is "12.35", 0.33333 is "0.333", 10.0001 is "10.").
std::string FormatValueForCell(double value);

// The general form of a value in a grid cell or an expression text: at most seven
// significant digits, no trailing zeros, a zero before the point below 1 (0.5 is "0.5",
// 200/3 is "66.66667"). A whole number keeps all its digits (12345678 is "12345678"), and
// a fraction is never written with an exponent.
std::string GeneralNumberText(double value);

// The general form with the decimal separator of the locale in force for the C library (the
// user's, which the program takes on at its start): 0.5 is "0,5" under a German locale. No
// thousands separator. Only where the user's locale is asked for: the database information page.
std::string LocaleGeneralNumberText(double value);

// The plain number text of the pages: as the general form, but without the digit before
// the point when the value lies between -1 and 1 (0.5 is ".5", -0.25 is "-.25", 1/3 is
// ".3333333").
std::string PlainNumberText(double value);

} // namespace shared
