/*
 * Prints the tables of a content page into an HtmlPage whose table is already open. CurrentTable
 * bundles references to the view's current display, results and names into a TableSource, which
 * every printer reads. ExportTeamScores alone writes back: it recalculates clan sums into the
 * results and switches the selection's view for that call. Rows come from the display list, capped
 * by Listed. Player and clan names come from the already-escaped lists the caller passes.
 */
#include "site/MapTables.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "site/HtmlText.h"
#include "stats/ClanScores.h"

#include <algorithm>

namespace site {
namespace {

std::string Number(double value) { return shared::PlainNumberText(value); }

// Category names are escaped here, while row names are taken from lists that are already escaped.
std::string CategoryName(const TableSource& source, shared::Id t)
{
    return EscapeHtml(NameAt(source.TypeOfScoreNames, t));
}

// The count of rows to print: DisplayCount, kept at zero or above and no higher than the display
// list's length, so every DisplayList index below it is valid.
shared::Index Listed(const TableSource& source)
{
    return std::min<shared::Index>(std::max<shared::Index>(source.Display.DisplayCount, 0),
                                   static_cast<shared::Index>(source.Display.DisplayList.size()));
}

// The text colour that reads on a team's cell: white on the blue, black on the red (both more
// than 4.5:1). Links in the cell take it too, since the page's link colour is blue.
std::string TeamTextStyle(std::int32_t team, const std::string& q)
{
    return " STYLE=" + q + (team == 1 ? "color:#FFFFFF" : "color:#000000") + q;
}

} // namespace

// The source holds references, so the view and both name lists must outlive it. LinkPlayerPages,
// ColourTeams, Quote and WrittenPages keep their defaults until the caller sets them.
TableSource CurrentTable(const views::ViewContext& view, const std::vector<std::string>& htmlPlayerNames,
                         const std::vector<std::string>& htmlClanNames)
{
    return TableSource{
        view.Display,    view.Results,  view.Collection.TypeOfScoreNames, view.Collection.SortByTypeOfScore,
        htmlPlayerNames, htmlClanNames, view.Collection.PlayerCount,      view.Selection.ClansAsPlayers};
}

void ExportMapAsRanking(HtmlPage& page, const TableSource& source, shared::Index n)
{
    const auto& display = source.Display;
    const std::string& q = source.Quote;
    // n is capped by Listed, so a caller may pass any count; zero or a negative n prints the
    // header only.
    n = std::min(n, Listed(source));
    const shared::Id sort = source.SortByTypeOfScore;

    // Column 0 is skipped, and the sort category is removed from the rest because it is printed
    // first as its own column. others keeps the remaining columns in order for the value cells.
    std::vector<shared::Id> others;
    std::string header =
        "<TR align=left><TD><B>No.</B></TD><TD><B>Name</B></TD><TD><B>" + CategoryName(source, sort) + "</B></TD>";
    for (shared::Index p = 1; p < display.DisplayColumnCount; ++p) {
        const shared::Id t = display.ColumnType(p);
        if (t == sort)
            continue;
        others.push_back(t);
        header += "<TD><B>" + CategoryName(source, t) + "</B></TD>";
    }
    page.Line(header + "</TR>");

    for (shared::Index i = 0; i < n; ++i) {
        const shared::Index r = display.DisplayList[static_cast<std::size_t>(i)];
        std::string line = "<TR align=right><TD>" + Number(static_cast<double>(i + 1)) + ".</TD>";
        // Without ColourTeams every row counts as team 0 and gets a plain cell; only teams 1 and 2
        // are coloured.
        const std::int32_t team = source.ColourTeams ? source.Results.Map.PlayerTeam(r) : 0;
        const bool teamCell = team == 1 || team == 2;
        if (team == 1)
            line += "<TD BGCOLOR=" + q + "BLUE" + q + TeamTextStyle(team, q) + " align=left>";
        else if (team == 2)
            line += "<TD BGCOLOR=" + q + "RED" + q + TeamTextStyle(team, q) + " align=left>";
        else
            line += "<TD align=left>";
        // Clan rows are numbered after the player rows, so a clan's name sits at r minus
        // PlayerCount. With PlayerCount 10, row 12 is clan entry 2.
        const std::string name = source.ClansAsPlayers ? NameAt(source.HTMLClanNames, r - source.PlayerCount)
                                                       : NameAt(source.HTMLPlayerNames, r);
        const std::string playerPage = "pl" + Number(static_cast<double>(r)) + ".html";
        // A name links to its player page only when player pages are on and the row is a player.
        // When WrittenPages is set, that page must also have been written in this export.
        if (source.LinkPlayerPages && !source.ClansAsPlayers &&
            (source.WrittenPages == nullptr || source.WrittenPages->contains(playerPage)))
            line += "<A HREF=" + q + playerPage + q + " TARGET=" + q + "_top" + q +
                    (teamCell ? TeamTextStyle(team, q) : std::string()) + ">" + name + "</A>";
        else
            line += name;
        // The sort column prints its plain number; the other columns go through CategoryValueText,
        // which formats by category.
        line += "</TD><TD>" + Number(source.Results.FragTot.Get(r, sort)) + "</TD>";
        for (const shared::Id t : others) {
            const double value = source.Results.FragTot.Get(r, t);
            line += "<TD>" + shared::CategoryValueText(t, value, Number) + "</TD>";
        }
        page.Line(line + "</TR>");
    }
    page.Line("</TABLE></center>");
}

void ExportMapAsMatrix(HtmlPage& page, const TableSource& source)
{
    const auto& display = source.Display;
    const shared::Index n = Listed(source);
    const auto row = [&](shared::Index i) { return display.DisplayList[static_cast<std::size_t>(i)]; };

    page.Line("<TR>");
    page.Line("<TD> </TD>");
    // Header cells are appended with Text, so they all share one source line.
    for (shared::Index i = 0; i < n; ++i)
        page.Text("<TD>" + NameAt(source.HTMLPlayerNames, row(i)) + "</TD>");
    page.Line("</TR>");

    for (shared::Index i = 0; i < n; ++i) {
        const shared::Index r = row(i);
        std::string line = "<TR align=right><TD align=left>" + NameAt(source.HTMLPlayerNames, r) + "</TD>";
        // Rows and columns use the same listed order, so the matrix is square. Each cell reads
        // PlayerVsPlayer with the column's row as the first argument and the row as the second.
        for (shared::Index j = 0; j < n; ++j)
            line += "<TD>" + Number(source.Results.PlayerVsPlayer.Get(row(j), r)) + "</TD>";
        page.Line(line + "</TR>");
    }

    // Below the matrix, each shown category other than column 0 gets one row of values in the same
    // column order.
    for (shared::Index p = 1; p < display.DisplayColumnCount; ++p) {
        const shared::Id t = display.ColumnType(p);
        page.Line("<TR align=right>");
        page.Line("<TD align=left>" + CategoryName(source, t) + "</TD>");
        for (shared::Index j = 0; j < n; ++j) {
            const double value = source.Results.FragTot.Get(row(j), t);
            page.Text("<TD>" + shared::CategoryValueText(t, value, Number) + "</TD>");
        }
        page.Line("</TR>");
        page.Line("");
    }
    page.Line("</Table></center>");
}

void ExportTeamScores(HtmlPage& page, const TableSource& source, store::Collection& collection,
                      stats::StatisticsResults& results, shared::SelectionState& selection,
                      const std::string& tableStart)
{
    const auto& display = source.Display;
    const std::string& q = source.Quote;
    const shared::Index n = Listed(source);
    // CalculateClanScores reads the selection, so the view is set to CtfTeamScores for that call
    // only and then restored.
    const auto keptView = selection.CurrentView;
    selection.CurrentView = shared::TableView::CtfTeamScores;
    stats::CalculateClanScores(collection, results, selection,
                               std::span<const shared::Index>(display.DisplayList.data(), static_cast<std::size_t>(n)));
    selection.CurrentView = keptView;
    // The sums are recalculated even when no listed row has a team; in that case nothing is
    // printed.
    if (!TeamScoresAvailable(source))
        return;

    page.Line("<TR>");
    page.Line("<TD>&nbsp</TD>");
    const auto members = [&](std::int32_t team) {
        for (shared::Index i = 0; i < n; ++i) {
            const shared::Index r = display.DisplayList[static_cast<std::size_t>(i)];
            if (results.Map.PlayerTeam(r) == team)
                page.Line(NameAt(source.HTMLPlayerNames, r) + "<BR>");
        }
    };
    page.Line("<TD VALIGN=" + q + "TOP" + q + "BGCOLOR=" + q + "Blue" + q + TeamTextStyle(1, q) + ">Blue Team<ul>");
    members(1);
    page.Line("</UL></TD>");
    page.Line("<TD VALIGN=" + q + "TOP" + q + "BGCOLOR=" + q + "Red" + q + TeamTextStyle(2, q) + ">Red Team<ul>");
    members(2);
    page.Line("</ul></TD></TR>");

    // One row per category ID from 1 to LastTypeOfScoreID. Cells run for groups 0 to ClanScoreTop:
    // group 0 is blue, group 1 is red, and any further group is plain. A sum missing from
    // ClanScores prints as 0.
    for (shared::Id t = 1; t <= collection.LastTypeOfScoreID; ++t) {
        page.Line("<TR align=right><TD align=left>" + CategoryName(source, t) + "</TD>");
        for (shared::Index g = 0; g <= results.ClanScoreTop; ++g) {
            const std::string open = g == 0   ? "<TD BGCOLOR=" + q + "BLUE" + q + TeamTextStyle(1, q) + ">"
                                     : g == 1 ? "<TD BGCOLOR=" + q + "RED" + q + TeamTextStyle(2, q) + ">"
                                              : "<TD>";
            const auto& sums = results.ClanScores;
            const double value = static_cast<std::size_t>(g) < sums.size() &&
                                         static_cast<std::size_t>(t) < sums[static_cast<std::size_t>(g)].size()
                                     ? sums[static_cast<std::size_t>(g)][static_cast<std::size_t>(t)]
                                     : 0.0;
            page.Line(open + Number(value) + "</TD>");
        }
        page.Line("</TR>");
    }
    // No side-by-side member table follows, so only its three line breaks are kept.
    page.Line("</table></center><br><br><br>");
    page.Line("<br><br><br>");
    page.Line("<center><h2>Individual Players</h2></center>");
    // The team table is closed above and tableStart opens another, so the caller's ranking or
    // matrix prints into a fresh table.
    page.Line(tableStart);
}

// Returns at the first listed row with a nonzero team; with no listed rows it gives false.
bool TeamScoresAvailable(const TableSource& source)
{
    const shared::Index n = Listed(source);
    for (shared::Index i = 0; i < n; ++i)
        if (source.Results.Map.PlayerTeam(source.Display.DisplayList[static_cast<std::size_t>(i)]) != 0)
            return true;
    return false;
}

} // namespace site
