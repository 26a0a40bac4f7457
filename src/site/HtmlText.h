#pragma once
// Making outside text safe to print into a page.

#include <string>
#include <string_view>
#include <vector>

namespace site {

// The text with "&", "<", ">", '"' and "'" written as character references, so a name taken
// from a log always shows as text, in element content and in quoted attribute values alike.
std::string EscapeHtml(std::string_view text);

// The first count characters of UTF-8 text (all of it when it is shorter); a character is never
// cut in two.
std::string FirstCharacters(std::string_view utf8, std::size_t count);

// The entry at index of a name list (players, categories, weapons); empty when index is outside
// the list.
std::string NameAt(const std::vector<std::string>& names, long long index);

// The same entry escaped for a page.
std::string EscapedNameAt(const std::vector<std::string>& names, long long index);

} // namespace site
