#pragma once
// Text helpers: code page 1252 <-> UTF-8, case-blind comparison, and reading the number
// at the start of a log text.
//
// Logs, death-message files and the old database texts are single-byte code page 1252;
// inside the program every text is UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// Code page 1252 bytes to UTF-8. Every byte has a character: 0x00-0x7F are ASCII, 0xA0-0xFF
// are U+00A0-U+00FF, 0x80-0x9F are the 1252 characters (euro sign, quotes, dashes, Š, Œ, ...).
// The five bytes 1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control
// with the same number (U+0081, U+008D, U+008F, U+0090, U+009D), so every byte survives a
// round trip through UTF-8 and back.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to code page 1252. A character that 1252 lacks becomes '?', and so does each byte of
// a broken UTF-8 sequence. U+0081, U+008D, U+008F, U+0090 and U+009D go back to their bytes.
std::string Utf8ToCp1252(std::string_view utf8);

// True when the bytes are well-formed UTF-8: no cut-off sequence, no overlong form, no
// surrogate, nothing above U+10FFFF. Plain ASCII (and the empty text) is UTF-8.
bool IsUtf8(std::string_view bytes);

// The case fold of UTF-8 text for case-blind comparison: A-Z, À-Þ (not ×), Š, Œ, Ž and Ÿ
// become their small letters; every other byte is kept as it is.
std::string CaseFold(std::string_view utf8);

// A-Z made a-z (AsciiLower) or a-z made A-Z (AsciiUpper); every other byte, UTF-8 included, is
// kept as it is, whatever the machine's locale. For keywords, file endings and image formats.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// Case-blind equality and order of two UTF-8 texts (the order is that of the folded texts'
// code points). CompareCaseBlind returns <0, 0 or >0.
bool EqualsCaseBlind(std::string_view a, std::string_view b);
int CompareCaseBlind(std::string_view a, std::string_view b);

// The number at the start of a text: leading blanks (spaces, tabs) are skipped, then an
// optional sign, digits, an optional decimal point "." and fraction digits; 0 when the text
// does not start with a number. " 12.5x" is 12.5, "x1" is 0, "-.5" is -0.5, "1e3" is 1.
// No exponent, no thousands separator, independent of the machine's locale. A number too
// large for a double gives the largest double of its sign.
double LeadingNumber(std::string_view text);

// The nearest whole number, halves to the even neighbour (12.5 is 12, 13.5 is 14, -2.5 is
// -2). Values beyond the 64-bit range saturate; NaN gives 0.
std::int64_t RoundHalfEven(double value);

} // namespace shared
