/*
 * Maps each byte of a log name through a 256-entry table built at compile time, trims bytes that
 * map to a blank at both ends, and writes the rest, turning the middle dot into its two-byte UTF-8
 * form.
 */
#include "logimport/ConvertName.h"

#include <array>
#include <cstdint>

namespace logimport {

namespace {

constexpr unsigned char MiddleDot = 183;

// Every byte starts as a blank and later assignments override earlier ones; unset bytes such as 0
// or 127 stay blanks.
constexpr std::array<unsigned char, 256> BuildTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = ' ';
    for (int c = 33; c <= 126; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (int c = 161; c <= 254; ++c)
        table[c] = static_cast<unsigned char>(c - 128);
    // Bytes 18 to 27 become "0" to "9": 18 + 30 = 48, the code of "0".
    for (int c = 18; c <= 27; ++c)
        table[c] = static_cast<unsigned char>(c + 30);
    // 146 - 98 = 48, so 146 to 155 also give "0" to "9".
    for (int c = 146; c <= 155; ++c)
        table[c] = static_cast<unsigned char>(c - 98);
    table[16] = table[144] = '[';
    table[17] = table[145] = ']';
    for (int c : {5, 14, 15, 28, 133, 142, 143, 156})
        table[c] = MiddleDot;
    for (int c : {29, 128, 157})
        table[c] = '<';
    for (int c : {30, 129, 158})
        table[c] = '=';
    for (int c : {31, 130, 141, 159})
        table[c] = '>';
    table[12] = 12;
    return table;
}

constexpr std::array<unsigned char, 256> Table = BuildTable();

} // namespace

std::string ConvertName(std::string_view logBytes)
{
    std::size_t first = 0;
    std::size_t last = logBytes.size();
    // Trimming tests mapped values, so a name of only blank-mapped bytes yields an empty string.
    while (first < last && Table[static_cast<unsigned char>(logBytes[first])] == ' ')
        ++first;
    while (last > first && Table[static_cast<unsigned char>(logBytes[last - 1])] == ' ')
        --last;

    std::string result;
    result.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const unsigned char mapped = Table[static_cast<unsigned char>(logBytes[i])];
        // Every other mapped value is ASCII or 12, so only 183 needs the UTF-8 pair.
        if (mapped == MiddleDot)
            result += "\xC2\xB7";
        else
            result += static_cast<char>(mapped);
    }
    return result;
}

} // namespace logimport
