/*
 * RankingToHTML recalculates the Ranking view over all weapons, sorted by the export's category.
 * It copies the listed rows and the shown categories into a RankingTable that only points at the
 * view's results and names, so the view must stay unchanged until writing returns.
 * WriteRankingPages then writes the rows RankingRowsPerPage to a page, each page opening with the
 * same header. It ends every page through HtmlPage::End and reports false when any of them failed.
 */
#include "site/RankingPages.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "site/HtmlText.h"
#include "views/DisplayHub.h"

#include <algorithm>
#include <optional>

namespace site {
namespace {

// A null list or an index outside it gives an empty string, so a missing name leaves a blank cell
// instead of failing.
std::string NameOf(const std::vector<std::string>* names, shared::Index i)
{
    return names != nullptr && i >= 0 && static_cast<std::size_t>(i) < names->size()
               ? (*names)[static_cast<std::size_t>(i)]
               : std::string();
}

// Page k is "rank<k>.html"; page 0 is the first one that other pages link to.
std::string PageName(shared::Index page)
{
    return "rank" + shared::PlainNumberText(static_cast<double>(page)) + ".html";
}

} // namespace

bool WriteRankingPages(const store::KVOptions& options, const PageStyle& style, const RankingTable& table,
                       PageWriting& writing)
{
    const auto n = static_cast<shared::Index>(table.Rows.size());
    // Both are needed for any row; without them nothing is written and the call still counts as a
    // success.
    if (n == 0 || table.FragTot == nullptr)
        return true;
    const std::string& q = style.PageQuote;
    // The title names SortedBy, while the first value column names SortTypeID; the two are
    // separate fields and are not assumed equal.
    const std::string title = "Ranking by " + EscapeHtml(NameOf(table.TypeOfScoreNames, table.SortedBy));

    std::vector<shared::Id> columns;
    std::string header = "<TR align=left><TD><B>No.</B></TD><TD><B>Name</B></TD><TD><B>" +
                         EscapeHtml(NameOf(table.TypeOfScoreNames, table.SortTypeID)) + "</B></TD>";
    // The sort category already leads the row, so it is dropped here; columns keeps the rest in
    // header order so each row's cells line up with the header.
    for (const shared::Id c : table.Columns) {
        if (c == table.SortTypeID)
            continue;
        columns.push_back(c);
        header += "<TD><B>" + EscapeHtml(NameOf(table.TypeOfScoreNames, c)) + "</B></TD>";
    }
    header += "</TR>";

    bool ok = true;
    // Held in an optional so that emplace can replace the page in place once the previous one has
    // ended.
    std::optional<HtmlPage> page;
    page.emplace(options, style, PageName(0), title);
    page->Line(header);
    for (shared::Index i = 0; i < n; ++i) {
        const shared::Index r = table.Rows[static_cast<std::size_t>(i)];
        std::string line =
            "<TR align=right><TD>" + shared::PlainNumberText(static_cast<double>(i + 1)) + ".</TD><TD align=left>";
        // A player's name links his page only when this export has written it.
        const std::string playerPage = "pl" + shared::PlainNumberText(static_cast<double>(r)) + ".html";
        const bool linked = table.LinkPlayerPages && writing.WrittenPages.contains(playerPage);
        if (linked)
            line += "<A HREF=" + q + playerPage + q + " TARGET=" + q + "_top" + q + ">";
        line += NameOf(table.HTMLPlayerNames, r);
        if (linked)
            line += "</A>";
        // The sort value is written plain, while the other columns go through CategoryValueText,
        // which formats by category.
        line += "</TD><TD>" + shared::PlainNumberText(table.FragTot->Get(r, table.SortTypeID)) + "</TD>";
        for (const shared::Id c : columns) {
            const double value = table.FragTot->Get(r, c);
            line += "<TD>" + shared::CategoryValueText(c, value, shared::PlainNumberText) + "</TD>";
        }
        page->Line(line + "</TR>");

        // A break follows every 20th row only when more rows remain. With 45 rows, rank1.html
        // starts after row 20 and rank2.html after row 40. With exactly 40 rows, no empty third
        // page is opened.
        if ((i + 1) % RankingRowsPerPage == 0 && i + 1 < n) {
            const std::string next = PageName((i + 1) / RankingRowsPerPage);
            page->Line("</TABLE></center>");
            page->Line("<br><br><br>");
            page->Line("<a href=" + next + ">Next 20 Players</a></center>");
            // End is called before the && so every page is still ended after an earlier failure.
            ok = page->End("Scores Index", "main.html", writing) && ok;
            page.emplace(options, style, next, title);
            page->Line(header);
        }
        writing.Ui.Progress(i, n);
        writing.Ui.ProcessEvents();
    }
    page->Line("</TABLE></center>");
    ok = page->End("Scores Index", "main.html", writing) && ok;
    writing.Ui.Progress(0, 0);
    return ok;
}

bool RankingToHTML(const store::KVOptions& options, const PageStyle& style,
                   const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view, PageWriting& writing)
{
    // Both sort fields take the export's category and the weapon filter is cleared before the view
    // is recalculated.
    view.Collection.SortTypeID = style.ExportSortID;
    view.Collection.SortByTypeOfScore = style.ExportSortID;
    view.Selection.CurrentView = shared::TableView::Ranking;
    view.Selection.WeaponFilter = 0;
    SetCurGameAndCurMap(options, view.Collection, view.Collection, view.Selection);
    views::DisplayData(view, true, false);

    writing.Ui.StatusText(writing.Unattended ? "Writing Ranking ..." : "Ranking ...");
    RankingTable table;
    // DisplayCount is clamped to 0 and to the list size: a negative count gives no rows, and a
    // count past the list reads no further than its end.
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<shared::Index>(view.Display.DisplayCount, 0)),
                              view.Display.DisplayList.size());
    table.Rows.assign(view.Display.DisplayList.begin(),
                      view.Display.DisplayList.begin() + static_cast<std::ptrdiff_t>(count));
    // Categories are taken from display column 1 on.
    for (shared::Index k = 1; k < view.Display.DisplayColumnCount; ++k)
        table.Columns.push_back(view.Display.ColumnType(k));
    table.FragTot = &view.Results.FragTot;
    table.TypeOfScoreNames = &view.Collection.TypeOfScoreNames;
    table.HTMLPlayerNames = &htmlPlayerNames;
    table.SortTypeID = style.ExportSortID;
    table.SortedBy = view.Collection.SortByTypeOfScore;
    // Even when set, a name links only to player pages already in WrittenPages, so those pages
    // must be written before this section.
    table.LinkPlayerPages = options.ExIndvPlayer == 1;
    return WriteRankingPages(options, style, table, writing);
}

} // namespace site
