/*
 * Writes the plain site's high-score section. HTMLHighScores puts the view into the Ranking of the
 * export range and recalculates the high scores. For each category id from 1 to LastTypeOfScoreID
 * it re-sorts, and writes a top-rows page when the category has a leader. It then writes the
 * weapon rankings, the by-player page and, last, the index, which links only the category pages
 * that were written. The view's selection and the collection's sort fields are changed on the way
 * and are left that way.
 */
#include "site/HighScorePages.h"

#include "shared/NumberFormat.h"
#include "site/HtmlText.h"
#include "site/MapTables.h"
#include "site/WeaponRankingPages.h"
#include "stats/HighScores.h"
#include "views/DisplayHub.h"
#include "views/RowsAndColumns.h"

#include <algorithm>

namespace site {
namespace {

using shared::Index;

// Whether category id has a leader: the first listed row's value differs from the start value
// (1500 for Skill, 0 for any other).
bool HasLeader(const views::ViewContext& view, shared::Id id)
{
    // An empty display list has no first row to read, so the category has no leader.
    if (view.Display.DisplayCount <= 0 || view.Display.DisplayList.empty())
        return false;
    const float top = view.Results.FragTot.Get(view.Display.DisplayList[0], id);
    // Skill starts every player at SkillStartValue rather than 0, so a top Skill value still equal
    // to it counts as no leader.
    return id == shared::TypeOfScoreId::Skill ? top != stats::SkillStartValue : top != 0;
}

bool WriteHighScoresByPlayer(const store::KVOptions& options, const PageStyle& style,
                             const std::vector<stats::HighScoreEntry>& highScores, PageWriting& writing)
{
    HtmlPage page(options, style, "highs.html", "Highscores by Player");
    page.Line("<TR><TD><B>Name</B></TD><TD><B>Category</B></TD><TD><B>Score</B></TD></TR>");
    // One player line, then his scores; a spacer before every player but the first.
    const std::string* previous = nullptr;
    // Entry 0 of the table is skipped; HTMLHighScores copies from index 0, so the real entries
    // start at 1. Rows with an empty name are skipped and do not end the current player's group.
    for (std::size_t i = 1; i < highScores.size(); ++i) {
        const stats::HighScoreEntry& entry = highScores[i];
        writing.Ui.Progress(static_cast<long long>(i), static_cast<long long>(highScores.size()));
        if (entry.Name.empty())
            continue;
        // Only the previous named entry is compared, so a player whose entries are not adjacent
        // gets a second heading.
        if (previous == nullptr || *previous != entry.Name) {
            if (previous != nullptr)
                page.Line("<TR><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>");
            page.Line("<TR><TD align=middle><H2>" + EscapeHtml(entry.Name) +
                      "</H2></TD><TD>&nbsp</TD><TD>&nbsp;</TD></TR>");
            // The pointer stays valid because highScores is const and is never resized while the
            // loop runs.
            previous = &entry.Name;
        }
        page.Line("<TR><TD>&nbsp;</TD><TD>" + EscapeHtml(entry.Category) + "</TD><TD align=right>" +
                  EscapeHtml(entry.Value) + "</TD></TR>");
        writing.Ui.ProcessEvents();
    }
    page.Line("</Table></CENTER>");
    return page.End("", "", writing);
}

} // namespace

bool IndexOfHighScoresToHTML(const store::KVOptions& options, const PageStyle& style,
                             const std::vector<std::string>& weaponLinks, const std::vector<HighScorePageLink>& pages,
                             PageWriting& writing)
{
    const std::string& q = style.PageQuote;
    const std::size_t rows = std::max(weaponLinks.size(), pages.size());
    HtmlPage page(options, style, "highsma.html", "Index of HighScores");
    page.Line("</TABLE>");
    page.Line("<center><TABLE WIDTH=75% BORDER=0 cellpadding=3 cellspacing=3 align=middle text=" + q + "#FFFFFF" + q +
              ">");
    page.Line("<CAPTION><H2>Highscores by</H2></CAPTION>");
    page.Line("<TR>");
    page.Line("<TD><H2>Weapon/ Death</H2></TD>");
    page.Line("<TD><H2>Category</H2></TD>");
    // "highs.html" is linked only when it was written.
    if (writing.WrittenPages.contains("highs.html"))
        page.Line("<TD><H2><a href=" + q + "highs.html" + q + "> Player</a></H2></TD>");
    else
        page.Line("<TD><H2> Player</H2></TD>");
    page.Line("</TR>");
    // The loop runs rows + 1 times. For example, 3 weapon links and 5 pages give 6 rows, and the
    // last one holds only empty cells.
    for (std::size_t i = 0; i <= rows; ++i) {
        page.Line("<TR>");
        page.Line(i < weaponLinks.size() ? "<TD><LI>" + weaponLinks[i] + "</TD>" : "<TD>&nbsp;</TD>");
        page.Line(i < pages.size()
                      ? "<TD><LI><a href=" + q + pages[i].Page + q + ">" + EscapeHtml(pages[i].Name) + "</A></TD>"
                      : "<TD>&nbsp;</TD>");
        page.Line("<TD>&nbsp;</TD>");
        page.Line("</TR>");
    }
    page.Line("</TABLE>");
    return page.End("", "", writing);
}

bool HTMLHighScores(const store::KVOptions& options, const PageStyle& style,
                    const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view, PageWriting& writing)
{
    store::Collection& collection = view.Collection;
    shared::UserInterface& ui = writing.Ui;
    // The selection is fixed before DisplayData: players not merged into clans, the Ranking view,
    // and no weapon filter.
    view.Selection.ClansAsPlayers = false;
    view.Selection.CurrentView = shared::TableView::Ranking;
    view.Selection.WeaponFilter = 0;
    collection.SortTypeID = style.ExportSortID;
    SetCurGameAndCurMap(options, collection, collection, view.Selection);
    views::DisplayData(view, true, false);
    stats::CalculateHighScores(collection, view.Results, view.Display.ListedRows(), view.Display.ListedColumns());
    // The weapon rankings recalculate: "highs.html" is written from this table.
    const Index entries =
        std::min<Index>(view.Results.HighScoreCount, static_cast<Index>(view.Results.HighScores.size()) - 1);
    const std::vector<stats::HighScoreEntry> highScores(
        view.Results.HighScores.begin(), view.Results.HighScores.begin() + 1 + std::max<Index>(entries, 0));

    ui.StatusText(writing.Unattended ? "Writing Highscores ..." : "HighScores");
    bool ok = true;
    std::vector<HighScorePageLink> pages;
    const std::vector<std::string> noClanNames;
    // Each id sets SortByTypeOfScore and finds the displayed players again, so HasLeader reads the
    // first row of that category's order.
    for (shared::Id id = 1; id <= collection.LastTypeOfScoreID; ++id) {
        collection.SortByTypeOfScore = id;
        views::FindPlayersToDisplay(view);
        if (!HasLeader(view, id))
            continue;
        const std::string pageName = "highs" + shared::PlainNumberText(static_cast<double>(id)) + ".html";
        // An id past the stored names gets an empty name, both in the page title and in the index
        // link.
        const std::string name = id < static_cast<shared::Id>(collection.TypeOfScoreNames.size())
                                     ? collection.TypeOfScoreNames[static_cast<std::size_t>(id)]
                                     : std::string();
        HtmlPage page(options, style, pageName, "Top 20 by " + EscapeHtml(name));
        TableSource source = CurrentTable(view, htmlPlayerNames, noClanNames);
        source.LinkPlayerPages = options.ExIndvPlayer == 1;
        source.WrittenPages = &writing.WrittenPages;
        source.ColourTeams = options.ExCTF == 1 && view.Selection.SelectedMapIndex != -1;
        source.Quote = style.PageQuote;
        ExportMapAsRanking(page, source, TopRows);
        // Only pages that were written enter the list, so the index links no page that failed.
        if (page.End("", "", writing))
            pages.push_back({name, pageName});
        else
            ok = false;
    }

    const WeaponRankingResult weapons = WeaponRankingsToHTML(options, style, htmlPlayerNames, view, writing);
    ok = weapons.Ok && ok;
    // The writer is called before "&& ok", so it still runs after an earlier page failed.
    ok = WriteHighScoresByPlayer(options, style, highScores, writing) && ok;
    ok = IndexOfHighScoresToHTML(options, style, weapons.Links, pages, writing) && ok;
    // Progress(0, 0) and an empty status text clear what the loops showed.
    ui.Progress(0, 0);
    ui.StatusText("");
    return ok;
}

} // namespace site
