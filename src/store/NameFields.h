#pragma once
// Names bound for the database's text fields.

#include <cstddef>
#include <string>
#include <string_view>

namespace store {

// The first maxCharacters characters of a UTF-8 text (never splits a character). Names from logs
// are cut like this before they are looked up or stored, so a name longer than its field is always
// the same entry.
std::string CutToField(std::string_view utf8, std::size_t maxCharacters);

// Number of characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

} // namespace store
