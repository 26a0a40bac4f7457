#pragma once
// The value of a dialog's number box.
//
// The dialogs read what a user typed into a number box as the number the text starts with:
// blanks, tabs and line feeds are ignored wherever they stand ("1 2" is 12), an optional sign,
// digits and "." as the decimal point, or a leading "&H" followed by hexadecimal digits. A text
// that does not start with a number reads as 0. This is independent of the machine's locale.
// Log texts are read by shared::LeadingNumber instead, which stops at the first blank.

#include <cstdint>
#include <optional>
#include <string_view>

namespace shared {

struct NumberBoxReading
{
    bool hasNumber = false; // false: the text does not start with a number (value is 0)
    double value = 0.0;
};

NumberBoxReading ReadNumberBox(std::string_view text);

// The box's number, 0 when there is none.
double NumberBoxValue(std::string_view text);

// The box's number taken to the nearest whole number, halves to the even one (2.5 is 2,
// 3.5 is 4); 0 when there is none.
std::int64_t NumberBoxWholeValue(std::string_view text);

// The box's whole number when the box holds a number and that number, taken to the nearest
// whole number, lies within [min, max]; nothing otherwise. For boxes whose field keeps its old
// value, or whose dialog refuses the value, when the box holds no usable number.
std::optional<std::int64_t> NumberBoxWholeInRange(std::string_view text, std::int64_t min, std::int64_t max);

} // namespace shared
