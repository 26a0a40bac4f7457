#pragma once
// The head and foot around a single exported page: a plain frame until the site's own page frame
// takes its place. Lines end with CR LF; the page is UTF-8 and says so.

#include "store/KVOptions.h"

#include <string>
#include <string_view>

namespace views {

// From "<HTML>" to the opening of the centred table: style from the font options, the top logo
// and top text when set, pageTitle as a heading when not empty.
std::string StartHTMLPage(const store::KVOptions& options, std::string_view pageTitle);

// A centred link when linkText is not empty, the bottom logo when set, the links to the legend
// and the front page, the creation date and time ("MM-DD-YYYY" at "HH:MM:SS", local time), and
// the end of the page.
std::string EndHTMLPage(const store::KVOptions& options, std::string_view linkText, std::string_view link);

} // namespace views
