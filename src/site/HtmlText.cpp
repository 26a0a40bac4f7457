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

std::string EscapedNameAt(const std::vector<std::string>& names, long long index)
{
    return index >= 0 && static_cast<unsigned long long>(index) < names.size()
               ? EscapeHtml(names[static_cast<std::size_t>(index)])
               : std::string();
}

} // namespace site
