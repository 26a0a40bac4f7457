/*
 * Turns outside text into text fit for a page: EscapeHtml writes the five markup characters as
 * references, FirstCharacters cuts UTF-8 text on a character boundary, and NameAt and
 * EscapedNameAt look up a list entry by a signed index, giving an empty string when the index
 * falls outside the list.
 */
#include "site/HtmlText.h"

namespace site {

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string FirstCharacters(std::string_view utf8, std::size_t count)
{
    // With count 2 and "aéb" (bytes a, C3, A9, b), the lead byte b is met when two characters are
    // already counted, so end stops at 3 and "aé" is returned. Text with fewer characters than
    // count runs end to its size.
    std::size_t end = 0;
    for (std::size_t characters = 0; end < utf8.size(); ++end) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && characters++ == count)
            break;
    }
    return std::string(utf8.substr(0, end));
}

std::string NameAt(const std::vector<std::string>& names, long long index)
{
    // The sign is checked before the unsigned cast, so -1 can never turn into a huge index.
    return index >= 0 && static_cast<unsigned long long>(index) < names.size() ? names[static_cast<std::size_t>(index)]
                                                                               : std::string();
}

std::string EscapedNameAt(const std::vector<std::string>& names, long long index)
{
    return EscapeHtml(NameAt(names, index));
}

} // namespace site
