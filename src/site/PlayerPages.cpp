#include "site/PlayerPages.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "site/DebriefCell.h"
#include "site/HtmlText.h"
#include "stats/SinglePlayer.h"
#include "views/DisplayHub.h"

#include <algorithm>
#include <optional>
#include <set>
#include <variant>

namespace site {
namespace {

using shared::Index;

std::string Number(double value) { return shared::PlainNumberText(value); }

// What one player's page is written from: the listed rows and shown categories of the
// calculation, and the debrief of the player.
struct PlayerTables
{
    const std::vector<Index>& Rows;
    const std::vector<shared::Id>& Columns;
    const store::Collection& Collection;
    const stats::StatisticsResults& Results;
    const std::vector<std::string>& Names;
    const std::string& Quote;
    const std::string& TableStart;
    // The rows whose page could not be written: their names stay text.
    const std::set<Index>& Unwritten;
};

// A cell of the targets and killers table: the other player as a link to his page, with the
// count in brackets. position is his place in the listed rows. The row linked is added to
// linked.
void DuelCell(HtmlPage& page, const PlayerTables& t, double position, double count, std::vector<Index>& linked)
{
    const auto p = static_cast<Index>(position);
    const Index other = p >= 0 && static_cast<std::size_t>(p) < t.Rows.size() ? t.Rows[static_cast<std::size_t>(p)] : 0;
    if (t.Unwritten.contains(other)) {
        page.Line("<TD>" + NameAt(t.Names, other) + " [" + Number(count) + "]</TD>");
        return;
    }
    linked.push_back(other);
    page.Line("<TD><A HREF=" + t.Quote + PlayerPageName(other) + t.Quote + " > ");
    page.Line(NameAt(t.Names, other) + " [" + Number(count) + "]</A></TD>");
}

// Writes the tables of the player at row; returns the rows his page links.
std::vector<Index> WritePlayerTables(HtmlPage& page, const PlayerTables& t, Index row)
{
    std::vector<Index> linked;
    const stats::StatisticsResults& r = t.Results;

    page.Line("</Table>");
    page.Line("<br><br>");
    page.Line(t.TableStart);
    page.Line("<CAPTION><H2>General Data</H2></CAPTION>");
    for (const shared::Id category : t.Columns) {
        // Every value as a number, a time too (in seconds).
        page.Line("<TR  ALIGN=RIGHT><TD ALIGN=LEFT>");
        page.Line(EscapedNameAt(t.Collection.TypeOfScoreNames, category));
        page.Line("</TD><TD>");
        page.Line(Number(r.FragTot.Get(row, category)));
        page.Line("</TD></TR>");
    }

    page.Line("</Table><br>");
    page.Line("<br><br>");
    page.Line(t.TableStart);
    page.Line("<CAPTION><H2>Kills, Deaths and Efficiency by Weapon</H2></CAPTION>");
    page.Line("<b><TR align=right><TD><b>Name of Weapon</TD><TD><b>Your Kills</TD><TD><b>Your Deaths</TD><TD><b>Weapon "
              "Efficiency</TD></TR>");
    const Index weaponRows =
        std::min<Index>(r.SinglePlayerWeaponRows, static_cast<Index>(r.SinglePlayerWeapons.size()) - 1);
    for (Index w = 1; w <= weaponRows; ++w) {
        const auto weapon =
            static_cast<Index>(DebriefCellNumber(r.SinglePlayerWeapons[static_cast<std::size_t>(w)][0]));
        page.Line("<TR align=right><TD align=left>");
        page.Line(EscapedNameAt(t.Collection.WeaponNames, weapon));
        page.Line("</TD><TD>");
        page.Line(Number(r.WeaponStats.Get(row, weapon, stats::WeaponStatKind::Kills)));
        page.Line("</TD><TD>");
        page.Line(Number(r.WeaponStats.Get(row, weapon, stats::WeaponStatKind::Deaths)));
        page.Line("</TD><TD>");
        page.Line(Number(r.WeaponStats.Get(row, weapon, stats::WeaponStatKind::SinglePlayerEfficiency)));
        page.Line("</TD></TR>");
    }
    if (weaponRows < 1) {
        page.Line("<TR  align=left><TD>");
        for (int cell = 0; cell < 4; ++cell) {
            page.Line("None");
            page.Line(cell < 3 ? "</TD><TD>" : "</TD></TR>");
        }
    }

    page.Line("</Table>");
    page.Line("<br><br>");
    page.Line(t.TableStart);
    page.Line("<CAPTION><H2>Your favorite Targets and Killers</H2></CAPTION>");
    page.Line("<TR><TD><b>Most beloved Targets [Kills]</TD><TD><b>Fear these Killers [Deaths]</TD></TR>");
    const Index opponents =
        std::min<Index>(r.SinglePlayerOpponentCount, static_cast<Index>(r.SinglePlayerOpponents.size()) - 1);
    const Index killers =
        std::min<Index>(r.SinglePlayerFavouriteCount, static_cast<Index>(r.SinglePlayerFavourites.size()) - 1);
    const auto kills = [&](Index c) {
        return DebriefCellNumber(r.SinglePlayerOpponents[static_cast<std::size_t>(c)][1]);
    };
    bool anyTarget = false;
    for (Index c = 0; c <= opponents; ++c)
        anyTarget = anyTarget || kills(c) != 0;
    // An empty column says "None" in its first row.
    const Index lastRow = std::max<Index>({opponents, killers, 0});
    for (Index c = 0; c <= lastRow; ++c) {
        page.Line("<TR>");
        if (c <= opponents && kills(c) != 0)
            DuelCell(page, t, DebriefCellNumber(r.SinglePlayerOpponents[static_cast<std::size_t>(c)][0]), kills(c),
                     linked);
        else
            page.Line(c == 0 && !anyTarget ? "<TD>None</TD>" : "<TD>&nbsp;</TD>");
        if (c <= killers) {
            const auto& killer = r.SinglePlayerFavourites[static_cast<std::size_t>(c)];
            DuelCell(page, t, DebriefCellNumber(killer[0]), DebriefCellNumber(killer[1]), linked);
        } else {
            page.Line(c == 0 ? "<TD>None</TD>" : "<TD>&nbsp;</TD>");
        }
        page.Line("</TR>");
    }

    page.Line("</Table>");
    page.Line("<br><br>");
    page.Line(t.TableStart);
    page.Line("<CAPTION><H2>Current Highscore</H2></CAPTION>");
    page.Line("<TR><TD><b>Category [Score]</TD></TR>");
    const Index highScores =
        std::min<Index>(r.SinglePlayerHighScoreCount, static_cast<Index>(r.SinglePlayerHighScores.size()) - 1);
    for (Index v = 1; v <= highScores; ++v) {
        page.Line("<TR><TD>");
        page.Line(EscapeHtml(r.SinglePlayerHighScores[static_cast<std::size_t>(v)]));
        page.Line("</TD></TR>");
    }
    if (highScores < 1) {
        page.Line("<TR><TD>");
        page.Line("None");
        page.Line("</TD></TR>");
    }
    page.Line("</Table>");
    return linked;
}

} // namespace

std::string PlayerPageName(Index row) { return "pl" + Number(static_cast<double>(row)) + ".html"; }

bool PlayersToHTML(const store::KVOptions& options, const PageStyle& style,
                   const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view, PageWriting& writing)
{
    shared::UserInterface& ui = writing.Ui;
    ui.StatusText("Players");
    // The Ranking view gives the same weapon and duel tables as the Single Player view at half
    // the replay cost.
    view.Collection.SortTypeID = style.ExportSortID;
    view.Selection.CurrentView = shared::TableView::Ranking;
    view.Selection.ClansAsPlayers = false;
    view.Selection.WeaponFilter = 0;
    SetCurGameAndCurMap(options, view.Collection, view.Collection, view.Selection);
    views::DisplayData(view, true, false);

    // The lists are copied: the window events let run between the pages must not move them.
    const auto listed = view.Display.ListedRows();
    const std::vector<Index> rows(listed.begin(), listed.end());
    const auto shown = view.Display.ListedColumns();
    const std::vector<shared::Id> columns(shown.begin(), shown.end());
    const auto n = static_cast<Index>(rows.size());
    std::set<Index> unwritten;
    const PlayerTables tables{
        rows,     columns, view.Collection, view.Results, htmlPlayerNames, style.PageQuote, style.PageTableStart,
        unwritten};
    // Writes the page of position i; the rows it links, or nothing when it was not written.
    // What every page shares is computed once for the whole list.
    const stats::DebriefCommon common = stats::PrepareDebriefs(view.Collection, view.Results, rows, columns);
    const auto writePage = [&](Index i) -> std::optional<std::vector<Index>> {
        stats::CalculateSinglePlayer(i, view.Collection, view.Results, rows, common);
        const Index row = rows[static_cast<std::size_t>(i)];
        HtmlPage page(options, style, PlayerPageName(row), NameAt(htmlPlayerNames, row));
        std::vector<Index> linked = WritePlayerTables(page, tables, row);
        if (!page.End("Player Index", "plmain.html", writing))
            return std::nullopt;
        return linked;
    };

    ui.StatusText("Writing Players ...");
    std::vector<std::vector<Index>> linkedRows(rows.size());
    for (Index i = 0; i < n; ++i) {
        ui.Progress(i, n + 1);
        ui.ProcessEvents();
        if (auto linked = writePage(i))
            linkedRows[static_cast<std::size_t>(i)] = std::move(*linked);
        else
            unwritten.insert(rows[static_cast<std::size_t>(i)]);
        ui.ProcessEvents();
    }
    bool ok = unwritten.empty();
    // A page written before another one failed links that one: it is written again with the
    // name as text, so no page links a page that is not there.
    for (Index i = 0; i < n && !unwritten.empty(); ++i) {
        const auto& linked = linkedRows[static_cast<std::size_t>(i)];
        if (std::none_of(linked.begin(), linked.end(), [&](Index r) { return unwritten.contains(r); }))
            continue;
        ui.ProcessEvents();
        if (!writePage(i))
            ok = false;
    }

    const std::string& q = style.PageQuote;
    HtmlPage index(options, style, "plmain.html", "Index of Players by " + EscapeHtml(style.ExportSortName));
    index.Line("</Table>");
    index.Line("<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle text=" + q + "#FFFFFF" + q + ">");
    index.Line("<TR><TD><B>Name</B></TD><TD><B>Score</B></TD></TR>");
    for (const Index row : rows) {
        const std::string name = NameAt(htmlPlayerNames, row);
        const std::string playerPage = PlayerPageName(row);
        const std::string cell =
            writing.WrittenPages.contains(playerPage) ? "<a href=" + playerPage + ">" + name + "</a>" : name;
        index.Line("<TR><TD>" + cell + "</TD><TD align=right>" +
                   Number(view.Results.FragTot.Get(row, style.ExportSortID)) + "</TD></TR>");
    }
    index.Line("</Table>");
    ok = index.End("Scores Index", "main.html", writing) && ok;

    ui.Progress(0, 0);
    ui.StatusText("Ready");
    return ok;
}

} // namespace site
