#pragma once
// Names in Quake logs are single bytes that the game console draws as coloured or
// highlighted characters; ConvertName turns them into plain text.

#include <string>
#include <string_view>

namespace logimport {

// Maps every byte of a log name (code page 1252) to its plain character (highlighted letters
// to plain ones, console digits to "0".."9", brackets, arrows; unprintable bytes to spaces),
// keeps the team member separator (code 12), trims spaces at both ends and returns UTF-8.
// The result holds only ASCII, the separator and the middle dot U+00B7, so it is safe to
// compare and store; it must not be fed back into ConvertName (it takes log bytes, not UTF-8).
std::string ConvertName(std::string_view logBytes);

} // namespace logimport
