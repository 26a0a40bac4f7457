#pragma once
// The two pages that close every plain-site export: the front page "main.html" with the links to
// the sections written and the database totals, and the fixed legend "legend.html".

#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

namespace site {

struct FrontPageTotals
{
    double Players = 0; // the highest PlayerID
    double Games = 0;
    double Maps = 0;
    double Frags = 0; // over the rows the Ranking view lists for the export range
    double Kills = 0;
    double Suicides = 0;
};

// Points the main table at the Ranking view by frags over the export range, recalculates (without
// drawing) and reads the totals. Leaves the view, sort and selection so.
FrontPageTotals CalcFrontPageTotals(const store::KVOptions& options, views::ViewContext& view);

// Writes "main.html". A section gets its link only when its first page was written in this
// export (writing.WrittenPages); the legend, written after it, is always linked.
bool FrontPageToHTML(const store::KVOptions& options, const PageStyle& style, const FrontPageTotals& totals,
                     PageWriting& writing);

// Writes "legend.html".
bool LegendToHTML(const store::KVOptions& options, const PageStyle& style, PageWriting& writing);

} // namespace site
