/*
 * Writes the template site's rankings. WriteRankingTable prints a slice of the last calculated
 * table into the open page. WriteRankingPageSet cuts the listed rows into pages of
 * RankingRowsPerPage, each linked to the next. WriteRankingPages does this once for the overall
 * ranking. WriteRankingByMapNamePages recalculates once per distinct map name, with the selection
 * set to ScoresByMaps and tree mode, and records each ranking's first page in MapNameIndexTable.
 * WriteMapNameIndexPage then links the rankings whose first page is on disk. Every table written
 * here depends on DisplayData having run for the wanted selection first.
 */
#include "templatesite/TemplateRanking.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "site/HtmlText.h"
#include "store/MapNameList.h"
#include "views/DisplayHub.h"

#include <algorithm>

namespace templatesite {
namespace {

std::string Plain(shared::Index value) { return shared::PlainNumberText(static_cast<double>(value)); }

std::string PlayerName(const TemplateSiteRun& run, shared::Index row)
{
    const auto& names = run.HTMLPlayerNames();
    return row >= 0 && static_cast<std::size_t>(row) < names.size() ? names[static_cast<std::size_t>(row)]
                                                                    : std::string();
}

shared::Index ListedCount(const TemplateSiteRun& run)
{
    const auto& display = run.View.Display;
    return std::min<shared::Index>(std::max<shared::Index>(display.DisplayCount, 0),
                                   static_cast<shared::Index>(display.DisplayList.size()));
}

// The pages of the current table, twenty rows each; heading goes before each table.
bool WriteRankingPageSet(TemplateSiteRun& run, const std::string& heading,
                         const std::function<std::string(shared::Index)>& pageName, bool& stopped)
{
    bool ok = true;
    const shared::Index count = ListedCount(run);
    // i is the display position of a page's first row, and the page number is i / 20. With 45
    // rows, pages 0, 1 and 2 hold rows 0-19, 20-39 and 40-44, and only pages 0 and 1 get a "Next"
    // link.
    for (shared::Index i = 0; i < count; i += RankingRowsPerPage) {
        const shared::Index page = i / RankingRowsPerPage;
        run.Ui().Progress(i, count);
        run.Ui().ProcessEvents();
        run.Frame.BeginTemplatePage(pageName(page));
        if (!heading.empty())
            run.Frame.Line(heading);
        WriteRankingTable(run, i, std::min(i + RankingRowsPerPage - 1, count - 1));
        if (i + RankingRowsPerPage < count)
            run.Frame.Line("<a href='" + pageName(page + 1) + "'>Next 20 Players</a>");
        // A failed page does not stop the set. `stopped` is set only on Escape, after the current
        // page has been closed.
        if (!run.Frame.EndTemplatePage())
            ok = false;
        if (run.Aborted()) {
            stopped = true;
            break;
        }
    }
    return ok;
}

} // namespace

// Page numbers count from 0, so the first overall page is "rank0.html".
std::string RankingPageName(shared::Index page) { return "rank" + Plain(page) + ".html"; }

std::string MapNameRankingPageName(shared::Index node, shared::Index page)
{
    return "rankmn" + Plain(node) + "-" + Plain(page) + ".html";
}

void WriteRankingTable(TemplateSiteRun& run, shared::Index first, shared::Index last)
{
    const auto& display = run.View.Display;
    const auto& fragTot = run.View.Results.FragTot;
    const auto& collection = run.Collection();
    // last is clipped to the final listed position; if first is past it, only the heading and the
    // header row are written.
    last = std::min(last, ListedCount(run) - 1);

    run.Frame.Line("<H1>Ranking by " + site::EscapedNameAt(collection.TypeOfScoreNames, collection.SortByTypeOfScore) +
                   "</H1><BR>");
    run.Frame.Line("<TABLE BORDER>");
    run.Frame.Line("<tr>");
    run.Frame.Line("<TD class='colhead'>&nbsp</td><TD class='colhead'>Name</td>");
    std::string header;
    for (shared::Index col = 1; col < display.DisplayColumnCount; ++col)
        header += "<TD class='colhead'>" + site::EscapedNameAt(collection.TypeOfScoreNames, display.ColumnType(col)) +
                  "</td>";
    run.Frame.Line(header + "</tr>");

    const std::string q(QuoteChar);
    for (shared::Index i = first; i <= last; ++i) {
        const shared::Index p = display.ListedRow(i);
        // The rank shown is position + 1, so ranks continue across pages: the first row of page 1
        // reads "21.".
        std::string line = "<tr><td>" + Plain(i + 1) + ".</td><TD class='celltext'>";
        const bool link = run.LinksDebrief(p);
        if (link)
            line += "<A HREF=" + q + "debrief" + Plain(p) + ".html" + q + " TARGET=" + q + "_top" + q + ">";
        line += PlayerName(run, p);
        if (link)
            line += "</A>";
        run.Frame.Line(line + "</td>");

        std::string cells;
        for (shared::Index col = 1; col < display.DisplayColumnCount; ++col) {
            const shared::Id t = display.ColumnType(col);
            const double value = fragTot.Get(p, t);
            // Time categories use TimeValueText and are never highlighted; any other category gets
            // the highscore class when its grade is Maximum.
            if (shared::WrittenAsTime(t))
                cells += "<td>" + shared::TimeValueText(value) + "</td>";
            else
                cells +=
                    (display.CellGrade.Get(t, p) == views::Grade::Maximum ? "<TD class='highscorecolor'>" : "<td>") +
                    shared::PlainNumberText(value) + "</td>";
        }
        run.Frame.Line(cells + "</tr>");
        run.Ui().Progress(i, ListedCount(run));
    }
    run.Frame.Line("</table>");
}

bool WriteRankingPages(TemplateSiteRun& run)
{
    run.Ui().StatusText("Calculating Ranking ...");
    run.Ui().ProcessEvents();
    SelectExportTable(run, shared::TableView::Ranking);
    views::DisplayData(run.View, true, false);
    const shared::Index count = ListedCount(run);
    // An empty table counts as success with no pages written.
    if (count == 0)
        return true;

    run.Ui().Progress(0, count);
    run.Ui().StatusText("Writing Ranking ...");
    bool stopped = false;
    // The overall ranking has no heading line; the Escape flag is not needed here because nothing
    // follows the page set.
    const bool ok = WriteRankingPageSet(run, {}, RankingPageName, stopped);
    run.Ui().Progress(0, 0);
    return ok;
}

bool WriteRankingByMapNamePages(TemplateSiteRun& run)
{
    run.MapNameIndexTable.clear();
    SelectExportTable(run, shared::TableView::Ranking);
    auto& selection = run.Selection();
    // Only TreeMode is restored at the end; SelectionMode is left as ScoresByMaps.
    selection.SelectionMode = shared::DataSelectionMode::ScoresByMaps;
    // Each name is chosen as the tree chooses it: the replay takes the name from the entry text.
    const bool treeMode = selection.TreeMode;
    selection.TreeMode = true;
    std::vector<std::string> mapNameEntries;
    for (const auto& entry : store::DistinctMapNames(run.Collection(), selection.SelectedPatch))
        mapNameEntries.push_back(entry.EntryText());

    const auto nodes = static_cast<shared::Index>(mapNameEntries.size());
    run.Ui().StatusText("Writing Ranking by Map ...");
    run.Ui().Progress(0, nodes + 3);
    run.Ui().ProcessEvents();

    bool ok = true;
    // Names are numbered from 1, so the first map name's first page is "rankmn1-0.html".
    for (shared::Index i = 1; i <= nodes; ++i) {
        const std::string& entry = mapNameEntries[static_cast<std::size_t>(i - 1)];
        run.Ui().Progress(i, nodes + 3);
        run.Ui().ProcessEvents();
        selection.MapNameForMapMode = entry;
        views::DisplayData(run.View, true, false);
        // The index row is recorded before the pages are written; WriteMapNameIndexPage later
        // drops rows whose first page is not on disk.
        if (ListedCount(run) > 1) {
            run.MapNameIndexTable.push_back({entry, MapNameRankingPageName(i, 0)});
            bool stopped = false;
            const auto pageName = [i](shared::Index page) { return MapNameRankingPageName(i, page); };
            if (!WriteRankingPageSet(run, "<h1>" + site::EscapeHtml(entry) + "</h1>", pageName, stopped))
                ok = false;
            // Escape inside a page set ends the loop over names at once.
            if (stopped)
                break;
        }
        if (run.Aborted())
            break;
    }
    // Tree mode is restored before either return, so Escape leaves it as it was found.
    selection.TreeMode = treeMode;
    run.Ui().Progress(0, 0);
    if (run.Aborted())
        return false;
    return WriteMapNameIndexPage(run) && ok;
}

bool WriteMapNameIndexPage(TemplateSiteRun& run)
{
    // Template kind 14 frames the map-name index.
    run.Frame.LoadTemplate(14);
    run.Frame.BeginTemplatePage(std::string(MapNameIndexPageName));
    run.Frame.Line("<table>");
    for (const auto& row : run.MapNameIndexTable) {
        // Only rankings whose first page was written are linked.
        if (!run.PageWritten(row.File))
            continue;
        run.Frame.Line("<tr><td><a href='" + row.File + " '>" + site::EscapeHtml(row.MapName) + "</a></td></tr>");
    }
    run.Frame.Line("</table>");
    return run.Frame.EndTemplatePage();
}

} // namespace templatesite
