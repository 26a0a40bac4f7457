/*
 * Counts and cuts UTF-8 text by characters; a byte of the form 10xxxxxx belongs to the character
 * before it.
 */
#include "store/NameFields.h"

namespace store {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

std::string CutToField(std::string_view utf8, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(utf8[i])))
            continue;
        // The cut is made at a lead byte, so with maxCharacters 2 the text "aéb" keeps "aé" with
        // both bytes of é.
        if (characters == maxCharacters)
            return std::string(utf8.substr(0, i));
        ++characters;
    }
    return std::string(utf8);
}

std::size_t CharacterCount(std::string_view utf8)
{
    std::size_t characters = 0;
    for (char c : utf8)
        if (!IsContinuation(static_cast<unsigned char>(c)))
            ++characters;
    return characters;
}

} // namespace store
