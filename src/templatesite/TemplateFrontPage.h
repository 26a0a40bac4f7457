#pragma once
// The entry page of the template site, "indmain.html": one row per section the export wrote,
// with the section's description and a link to the legend when the legend is exported.

#include <string_view>

namespace templatesite {

struct TemplateSiteRun;

inline constexpr std::string_view LegendPageName = "legend.html";

// Writes "indmain.html" from the run's index table, framed by its own template pair (kind 10).
// A section whose entry page this export did not write keeps its row, with its title as plain
// text: the page links only files of the site. False when the page could not be written.
bool WriteFrontPage(TemplateSiteRun& run);

} // namespace templatesite
