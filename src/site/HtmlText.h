#pragma once
// Making outside text safe to print into a page.

#include <string>
#include <string_view>

namespace site {

// The text with "&", "<", ">", '"' and "'" written as character references, so a name taken
// from a log always shows as text, in element content and in quoted attribute values alike.
std::string EscapeHtml(std::string_view text);

} // namespace site
