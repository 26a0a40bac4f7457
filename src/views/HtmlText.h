#pragma once
// Text that goes into an HTML page.

#include <string>
#include <string_view>

namespace views {

// The text with &, <, >, " and ' written as character references, so it shows as text.
std::string HtmlEscape(std::string_view text);

} // namespace views
