#pragma once
// The player debriefs of the template site: a "mission de-briefing" page "debrief<row>.html" per
// player of the export's ranking, in a short or a long form (KVOptions.LongDebriefs), the index
// "inddeb.html" and the one graph image "DEBRIEF1-1.<FORMAT>" all debriefs show.

#include "shared/Types.h"
#include "templatesite/TemplateExport.h"

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace templatesite {

inline constexpr std::string_view DebriefIndexPageName = "inddeb.html";

// "debrief<row>.html".
std::string DebriefPageName(shared::Index row);

// The category columns of a debrief's ranking excerpt and tables, display positions 0 .. count-1
// as the display lists them (position 0 holds nothing). A short debrief keeps positions 1 to 11
// at most, and then shows Total at 10 and Mod Total at 11, unless that category is the sort
// category (it keeps its place then) or the collection has none.
std::vector<shared::Id> DebriefDisplayColumns(std::span<const shared::Id> displayColumns, bool longForm,
                                              shared::Id sortId, shared::Id totalId, shared::Id modTotalId);

// The rows the debrief section writes pages for: the ranking of the export range sorted by the
// export's category. Recalculates the run's view.
std::set<shared::Index> PlannedDebriefRows(TemplateSiteRun& run);

// The section: every debrief page, then "inddeb.html", which links the pages written. The graph
// is drawn first, so the pages show it only when it was written; Escape during the pages leaves
// the index and the graph out. False when a page could not be written or Escape stopped it.
bool WritePlayerDebriefs(TemplateSiteRun& run);

} // namespace templatesite
