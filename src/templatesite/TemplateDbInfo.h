#pragma once
// "dbinfo.html": general figures of the whole collection and one row per distinct map name with
// its player appearances and its sums per type of score, as the Map Statistics view computes
// them, ending with the totals row.

#include <string_view>

namespace templatesite {

struct TemplateSiteRun;

inline constexpr std::string_view DatabaseInfoPageName = "dbinfo.html";

// Switches the run's view to Map Statistics over the export range, recalculates (without
// drawing) and writes "dbinfo.html" with the template pair the driver loaded. Map and category
// names are escaped. Escape stops the rows after the current one; the page is still closed.
// Leaves the view in Map Statistics. False when the page could not be written.
bool WriteDatabaseInfoPage(TemplateSiteRun& run);

} // namespace templatesite
