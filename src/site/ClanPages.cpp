/*
 * Writes the clan pages by setting up one shared view again and again and printing its ranking
 * table. Each page sets the selection (clans as rows or players as rows, one map or the export
 * range), recalculates through DisplayData and prints the table that results. ClanTeamTablesToHTML
 * runs three steps in this order: the clan ranking over the range, then one pass over every map
 * that fills a ClanMatchRecord with won and lost links, and last the front page built from that
 * record. ClanSection carries the state these steps share, and the view's ClansAsPlayers flag is
 * switched off again after each page.
 */
#include "site/ClanPages.h"

#include "shared/NumberFormat.h"
#include "site/HtmlText.h"
#include "site/MapTables.h"
#include "stats/ClanScores.h"
#include "views/DisplayHub.h"

#include <algorithm>
#include <utility>

namespace site {
namespace {

using shared::Index;

std::string Number(double value) { return shared::PlainNumberText(value); }

// What the clan pages share between their routines.
struct ClanSection
{
    const store::KVOptions& Options;
    const PageStyle& Style;
    const std::vector<std::string>& HTMLPlayerNames;
    // An owned copy of the clan names converted for HTML, indexed by ClanID. The match link texts
    // and the front page read it.
    std::vector<std::string> HTMLClanNames;
    // The one view that every step sets up again; settings left by one routine stay in place for
    // the next.
    views::ViewContext& View;
    PageWriting& Writing;
};

// The export's category sorts every clan and player table, all weapons counted.
void Recalculate(ClanSection& s, bool clansAsPlayers)
{
    // Results are recomputed from these settings together with whatever game and map the selection
    // already names, so a caller must choose the map before calling.
    s.View.Selection.ClansAsPlayers = clansAsPlayers;
    s.View.Selection.CurrentView = shared::TableView::Ranking;
    s.View.Selection.WeaponFilter = 0;
    s.View.Collection.SortByTypeOfScore = s.Style.ExportSortID;
    s.View.Collection.SortTypeID = s.Style.ExportSortID;
    views::DisplayData(s.View, true, false);
}

void RankingTable(HtmlPage& page, ClanSection& s)
{
    TableSource source = CurrentTable(s.View, s.HTMLPlayerNames, s.HTMLClanNames);
    // Player names become links only when individual player pages are exported, and the table is
    // handed the set of pages written so far.
    source.LinkPlayerPages = s.Options.ExIndvPlayer == 1;
    source.WrittenPages = &s.Writing.WrittenPages;
    // Team colours apply only when a single map is selected; index -1 means no map.
    source.ColourTeams = s.Options.ExCTF == 1 && s.View.Selection.SelectedMapIndex != -1;
    source.Quote = s.Style.PageQuote;
    ExportMapAsRanking(page, source, s.View.Display.DisplayCount);
}

bool ClanRankingBySortBy(ClanSection& s)
{
    // The current game and map are taken from the options before the clan ranking over the range
    // is computed.
    SetCurGameAndCurMap(s.Options, s.View.Collection, s.View.Collection, s.View.Selection);
    Recalculate(s, true);
    HtmlPage page(s.Options, s.Style, "clrank.html", "Clan Ranking");
    RankingTable(page, s);
    const bool written = page.End("", "", s.Writing);
    // The flag is cleared even when the page failed, so the next step starts with players as rows.
    s.View.Selection.ClansAsPlayers = false;
    return written;
}

// Every map of the collection, whatever the export range: a map that the table of clans shows
// with exactly two clans is a match, won by the one ahead in the export's category (the one
// listed first on a tie). Other maps get no page.
bool ClanDataByMap(ClanSection& s, ClanMatchRecord& record)
{
    const store::Collection& collection = s.View.Collection;
    auto& selection = s.View.Selection;
    // There is one slot for each ClanID from 0 to ClanCount. For example, ClanCount 3 gives four
    // slots, and a negative count still gives slot 0.
    const auto clans = static_cast<std::size_t>(std::max<Index>(collection.ClanCount, 0) + 1);
    record.Won.assign(clans, {});
    record.Lost.assign(clans, {});
    // The loop is bounded by the smallest of the map count and the three per-map vectors, so no
    // index runs past any of them.
    const Index maps = std::min<Index>({collection.MapCount, static_cast<Index>(collection.MapIDs.size()),
                                        static_cast<Index>(collection.MapGameIDs.size()),
                                        static_cast<Index>(collection.MapNames.size())});
    for (Index i = 0; i < maps; ++i) {
        const auto m = static_cast<std::size_t>(i);
        selection.SelectedMapID = collection.MapIDs[m];
        selection.SelectedGameID = collection.MapGameIDs[m];
        selection.SelectedMapIndex = i;
        Recalculate(s, true);
        const auto& results = s.View.Results;
        // Only the first clan match row is read. A map without a match gets no page and no record.
        if (results.ClanMatchCount < 1 || results.ClanMatches.empty())
            continue;
        const stats::ClanMatchRow& match = results.ClanMatches[0];
        // Columns 0 and 1 hold the two clan indexes and column 4 the result. When it is
        // FirstLower, the second clan won, so the two are swapped.
        Index winner = match[0];
        Index loser = match[1];
        if (match[4] == stats::ClanMatchResult::FirstLower)
            std::swap(winner, loser);
        // An index outside the record's slots skips this map instead of growing Won or Lost.
        if (winner < 0 || loser < 0 || static_cast<std::size_t>(winner) >= clans ||
            static_cast<std::size_t>(loser) >= clans)
            continue;

        // The page is named by the map's 0-based position in the collection, not by its MapID.
        const std::string pageName = "clmap" + Number(static_cast<double>(i)) + ".html";
        HtmlPage page(s.Options, s.Style, pageName, "Clan Ranking by Map");
        RankingTable(page, s);
        // The second recalculation keeps the map selected and switches to players as rows, so the
        // same page then lists the players.
        Recalculate(s, false);
        page.Line("<BR><BR><H2><CENTER>Ranking of Players</CENTER></H2>");
        page.Line("<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle>");
        RankingTable(page, s);
        const bool written = page.End("Back To Clan Index", "clmain.html", s.Writing);
        selection.ClansAsPlayers = false;
        // A failed page ends the pass at once. The front page is then never written, and the clmap
        // pages already written stay.
        if (!written)
            return false;

        // The map name is cut to ClanMatchMapNameLength characters first and escaped afterwards.
        const std::string map =
            " (" + EscapeHtml(FirstCharacters(collection.MapNames[m], ClanMatchMapNameLength)) + ")";
        // The winner's entry names the loser and the loser's entry names the winner, and both
        // point at the same page.
        record.Won[static_cast<std::size_t>(winner)].push_back({pageName, NameAt(s.HTMLClanNames, loser) + map});
        record.Lost[static_cast<std::size_t>(loser)].push_back({pageName, NameAt(s.HTMLClanNames, winner) + map});
    }
    return true;
}

void MatchLinks(HtmlPage& page, const std::string& q, const std::vector<std::vector<ClanMatchPage>>& matches,
                Index clan)
{
    page.Line("<TD>");
    // A clan index outside the record counts as having no matches.
    const std::vector<ClanMatchPage>* list = clan >= 0 && static_cast<std::size_t>(clan) < matches.size()
                                                 ? &matches[static_cast<std::size_t>(clan)]
                                                 : nullptr;
    if (list == nullptr || list->empty()) {
        // A clan without matches gets a non-breaking space. The caller closes the cell.
        page.Line("&nbsp;");
    } else {
        for (const ClanMatchPage& match : *list)
            page.Line("<A href=" + q + match.Page + q + ">" + match.Text + "</A><BR>");
    }
}

std::size_t CountOf(const std::vector<std::vector<ClanMatchPage>>& matches, Index clan)
{
    return clan >= 0 && static_cast<std::size_t>(clan) < matches.size() ? matches[static_cast<std::size_t>(clan)].size()
                                                                        : 0;
}

} // namespace

bool ClanFrontPage(const store::KVOptions& options, const PageStyle& style, const store::ClanTable& clans,
                   const std::vector<std::string>& htmlClanNames, const ClanMatchRecord& record, PageWriting& writing)
{
    // (won matches, ClanID); a deleted clan stands as an empty row without matches.
    std::vector<std::pair<std::size_t, Index>> rows;
    for (Index n = 1; n <= clans.ClanCount; ++n) {
        const bool deleted = static_cast<std::size_t>(n) >= clans.ClanNames.size() ||
                             clans.ClanNames[static_cast<std::size_t>(n)].Name.empty();
        // A deleted clan becomes (0, 0): it has no wins and ClanID 0, so its name and links are
        // read from slot 0.
        rows.push_back(deleted ? std::pair<std::size_t, Index>{0, 0} : std::pair{CountOf(record.Won, n), n});
    }
    // Rows are sorted by won count, highest first. The sort is stable, so wins 2, 0, 2 for clans
    // 1, 2, 3 give the order 1, 3, 2.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    const std::string& q = style.PageQuote;
    HtmlPage page(options, style, "clmain.html", "Clan Results");
    page.Line("<TR><TD><B>Clan Name</B></TD><TD><B>Score</B></TD><TD><B>Won</B></TD><TD><B>Lost</B></TD></TR>");
    for (const auto& [won, n] : rows) {
        page.Line("<TR><TD><B>");
        page.Line(NameAt(htmlClanNames, n));
        page.Line("</B></TD>");
        page.Line("<TD>");
        // The score is won against lost; three wins and one loss read as 3 : 1.
        page.Line(Number(static_cast<double>(CountOf(record.Won, n))) + " : " +
                  Number(static_cast<double>(CountOf(record.Lost, n))));
        page.Line("</TD>");
        MatchLinks(page, q, record.Won, n);
        page.Line("</TD>");
        MatchLinks(page, q, record.Lost, n);
        page.Line("</TD></TR>");
    }
    page.Line("</TABLE>");
    return page.End("", "", writing);
}

bool ClanTeamTablesToHTML(const store::KVOptions& options, const PageStyle& style,
                          const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view,
                          PageWriting& writing)
{
    // With no clans there is nothing to write, and that counts as success.
    if (view.Collection.ClanCount < 1)
        return true;
    writing.Ui.StatusText("Clans ...");
    ClanSection section{options, style,  htmlPlayerNames, ConvertClanNamesToHTMLClanNames(view.Collection),
                        view,    writing};
    ClanMatchRecord record;
    // The steps run in order and each one stops the chain: a failed ranking page skips the map
    // pass, and a failed map page skips the front page.
    const bool ok = ClanRankingBySortBy(section) && ClanDataByMap(section, record) &&
                    ClanFrontPage(options, style, view.Collection, section.HTMLClanNames, record, writing);
    // The flag is cleared here as well, so the caller gets players as rows whichever step failed.
    view.Selection.ClansAsPlayers = false;
    return ok;
}

} // namespace site
