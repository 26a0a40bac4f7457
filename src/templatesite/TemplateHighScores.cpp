/*
 * Writes the high-score section in a fixed order: a ranking page per displayed category that has a
 * leader, a page per shown weapon with ranked players, the holders' page, and last the index
 * linking them. Each step re-selects a table view, recalculates the shared run.View and may change
 * collection.SortTypeID, so every later step works on the state the earlier ones leave. A page
 * that fails to write is left out of the index and makes the result false. An abort returns false
 * from the category loop and cuts the weapon loop short.
 */
#include "templatesite/TemplateHighScores.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "site/HtmlText.h"
#include "stats/HighScores.h"
#include "templatesite/TemplateRanking.h"
#include "views/DisplayHub.h"
#include "views/RankingView.h"
#include "views/RowsAndColumns.h"

#include <algorithm>

namespace templatesite {
namespace {

using shared::Index;

std::string Plain(double value) { return shared::PlainNumberText(value); }

// A share as the tables show it (two decimals above 10, three below), taken back as a number.
float CellValue(double value) { return static_cast<float>(shared::LeadingNumber(shared::FormatValueForCell(value))); }

// DisplayCount clamped to 0 and to the list's length: a count of 25 with 20 listed rows gives 20,
// and -1 gives 0.
Index ListedCount(const TemplateSiteRun& run)
{
    const auto& display = run.View.Display;
    return std::min<Index>(std::max<Index>(display.DisplayCount, 0), static_cast<Index>(display.DisplayList.size()));
}

// A TopXPlayer of 0 means the default of HighScoreRows (20), a negative setting gives 0 rows, and
// any positive one is used as it is.
Index PageRows(const store::KVOptions& options)
{
    return options.TopXPlayer != 0 ? std::max<Index>(options.TopXPlayer, 0) : HighScoreRows;
}

// A category has a leader when the first listed row's value is not the start value (1500 for
// Skill, 0 for any other).
bool HasLeader(const TemplateSiteRun& run, shared::Id t)
{
    // The first listed row is read only when one exists.
    if (ListedCount(run) == 0)
        return false;
    const float top = run.View.Results.FragTot.Get(run.View.Display.ListedRow(0), t);
    // The comparison is exact, so a leader whose value happens to equal the start value counts as
    // no leader.
    return t == shared::TypeOfScoreId::Skill ? top != stats::SkillStartValue : top != 0;
}

// A row outside the escaped names gives an empty name instead of an out-of-range read.
std::string PlayerName(const TemplateSiteRun& run, Index row)
{
    const auto& names = run.HTMLPlayerNames();
    return row >= 0 && static_cast<std::size_t>(row) < names.size() ? names[static_cast<std::size_t>(row)]
                                                                    : std::string();
}

// Prints an already computed ranking: the caption states the average share, the third heading
// follows sortType, and each row numbers the player from 1, links the debrief page only where
// run.LinksDebrief allows, then prints frags, deaths, efficiency and own-score share.
void WriteWeaponRankingTable(TemplateSiteRun& run, shared::Id weapon, shared::Id sortType, const WeaponRanking& ranking)
{
    const std::string weaponName = site::EscapedNameAt(run.Collection().WeaponNames, weapon);
    run.Frame.Line("<H1>Ranking by " + weaponName + "</H1><BR>");
    run.Frame.Line("<table border>");
    // The caption is spread over three Line calls, so CR LF falls inside the caption text.
    run.Frame.Line("<caption>On average players scored " + Plain(ranking.AverageShare) + "% of their ");
    run.Frame.Line("score");
    run.Frame.Line(" with the " + weaponName + ".</caption>");
    run.Frame.Line("<tr>");
    run.Frame.Line("<TD class='colhead'>No.</td>");
    run.Frame.Line("<TD class='colhead'>Name</td>");
    run.Frame.Line(sortType == shared::TypeOfScoreId::Frags ? "<TD class='colhead'>Frags</td>"
                                                            : "<TD class='colhead'>Score</td>");
    run.Frame.Line("<TD class='colhead'>Deaths</td>");
    run.Frame.Line("<TD class='colhead'>Efficiency</td>");
    run.Frame.Line("<TD class='colhead'>% of Players Total Score</td>");
    run.Frame.Line("</tr>");
    Index position = 0;
    for (const auto& row : ranking.Rows) {
        std::string line = "<tr><td>" + Plain(static_cast<double>(++position)) + ".</td><TD class='celltext'>";
        const bool link = run.LinksDebrief(row.Row);
        if (link)
            line += "<A HREF='debrief" + Plain(static_cast<double>(row.Row)) + ".html'>";
        line += PlayerName(run, row.Row);
        if (link)
            line += "</A>";
        line += "</td>";
        for (const float value : {row.Frags, row.Deaths, row.Efficiency, row.ShareOfOwnScore})
            line += "<td>" + Plain(value) + "</td>";
        run.Frame.Line(line + "</tr>");
    }
    run.Frame.Line("</table>");
}

} // namespace

// Net frags are kills minus suicides with the weapon, in 64 bits. Every listed row adds to
// TotalFrags, zeros included, but only rows with nonzero net frags are ranked; negative ones are
// kept.
WeaponRanking CalcWeaponRanking(const TemplateSiteRun& run, shared::Id weapon, shared::Id sortType)
{
    const auto& results = run.View.Results;
    const auto& display = run.View.Display;
    WeaponRanking ranking;
    const auto netFrags = [&](Index row) {
        return std::int64_t{results.WeaponStats.Get(row, weapon, stats::WeaponStatKind::Kills)} -
               results.WeaponStats.Get(row, weapon, stats::WeaponStatKind::Suicides);
    };
    for (const Index row : display.ListedRows()) {
        const std::int64_t frags = netFrags(row);
        ranking.TotalFrags += frags;
        if (frags != 0)
            ranking.Rows.push_back({static_cast<float>(frags), row});
    }
    // A sortType outside the totals, or a zero total, leaves AverageShare at 0. Example:
    // TotalFrags 150 against a total of 600 gives 25, rounded by CellValue to the cell's decimals.
    const float total = sortType >= 0 && static_cast<std::size_t>(sortType) < display.TableTotals.size()
                            ? display.TableTotals[static_cast<std::size_t>(sortType)]
                            : 0.0f;
    if (total != 0)
        ranking.AverageShare = CellValue(static_cast<double>(ranking.TotalFrags) * 100.0 / total);

    // The stable sort keeps the display order among equal frags, so ties stay as the table sorted
    // them.
    std::stable_sort(ranking.Rows.begin(), ranking.Rows.end(),
                     [](const WeaponRankingRow& a, const WeaponRankingRow& b) { return a.Frags > b.Frags; });
    // The list is cut to the page length before deaths and shares are filled in, so only rows that
    // will be printed are looked up.
    const auto rows = static_cast<std::size_t>(PageRows(run.Session.Options));
    if (ranking.Rows.size() > rows)
        ranking.Rows.resize(rows);
    for (auto& row : ranking.Rows) {
        row.Deaths = static_cast<float>(results.WeaponStats.Get(row.Row, weapon, stats::WeaponStatKind::Deaths));
        row.Efficiency = static_cast<float>(shared::Efficiency(row.Frags, row.Deaths));
        // A zero own score leaves the share at 0 rather than dividing by zero; 30 frags of an own
        // score of 120 give 25.
        const float own = results.FragTot.Get(row.Row, sortType);
        if (own != 0)
            row.ShareOfOwnScore = CellValue(static_cast<double>(row.Frags) * 100.0 / own);
    }
    return ranking;
}

// A single Ranking calculation fixes the category list; each category then becomes the sort
// column, the sort is checked and the players found again, and a page is written only when
// HasLeader holds. Page numbers are display positions, so a skipped category leaves a gap, e.g.
// high1.html and high3.html with no high2.html.
bool WriteHighscorePages(TemplateSiteRun& run)
{
    store::Collection& collection = run.Collection();
    SelectExportTable(run, shared::TableView::Ranking);
    views::DisplayData(run.View, true, false);
    // The page numbers follow the display positions of this first calculation.
    const auto listedColumns = run.View.Display.ListedColumns();
    const std::vector<shared::Id> categories(listedColumns.begin(), listedColumns.end());

    run.Ui().StatusText("Writing Highscores ...");
    const auto positions = static_cast<Index>(categories.size());
    // The range is one step longer than the categories, so the bar is not full when the category
    // loop ends.
    run.Ui().Progress(0, positions + 1);
    bool ok = true;
    std::vector<HighscoreIndexRow> pages;
    for (Index p = 1; p <= positions; ++p) {
        const shared::Id t = categories[static_cast<std::size_t>(p - 1)];
        run.Ui().Progress(p, positions + 1);
        run.Ui().ProcessEvents();
        collection.SortTypeID = t;
        views::CheckSortCrit(run.View);
        views::FindPlayersToDisplay(run.View);
        if (HasLeader(run, t)) {
            const std::string page = "high" + Plain(static_cast<double>(p)) + ".html";
            run.Frame.BeginTemplatePage(page);
            // The last index is inclusive, so PageRows - 1 prints PageRows rows.
            WriteRankingTable(run, 0, PageRows(run.Options()) - 1);
            // Only a written page enters the index; its name is looked up by id and is empty when
            // the id lies past TypeOfScoreNames.
            if (run.Frame.EndTemplatePage())
                pages.push_back({static_cast<std::size_t>(t) < collection.TypeOfScoreNames.size()
                                     ? collection.TypeOfScoreNames[static_cast<std::size_t>(t)]
                                     : std::string(),
                                 page});
            else
                ok = false;
        }
        // An abort clears the bar and returns at once, so no weapon, holders or index page is
        // written.
        if (run.Aborted()) {
            run.Ui().Progress(0, 0);
            return false;
        }
    }

    const std::vector<std::string> weaponLinks = WriteWeaponPages(run, ok);
    // The call comes before && ok so the holders' and index pages are still written after an
    // earlier page failed.
    ok = WritePlayerHighscoresPage(run) && ok;
    ok = WriteHighscoreIndexPage(run, weaponLinks, pages) && ok;
    run.Ui().Progress(0, 0);
    return ok;
}

// The measure is Total when the collection has one (id above 0), else Frags; if Total's table
// total is 0 it switches to Frags and recalculates, so the shares get a nonzero base where one
// exists. With no listed row nothing is written and ok is left as it was.
std::vector<std::string> WriteWeaponPages(TemplateSiteRun& run, bool& ok)
{
    std::vector<std::string> links;
    store::Collection& collection = run.Collection();
    auto& display = run.View.Display;
    SelectExportTable(run, shared::TableView::Ranking);
    shared::Id sortType = collection.TotalTypeID > 0 ? collection.TotalTypeID : shared::TypeOfScoreId::Frags;
    collection.SortTypeID = sortType;
    views::DisplayData(run.View, true, false);
    views::CalcTableTotals(run.View);
    const auto totalOf = [&](shared::Id t) {
        return t >= 0 && static_cast<std::size_t>(t) < display.TableTotals.size()
                   ? display.TableTotals[static_cast<std::size_t>(t)]
                   : 0.0f;
    };
    if (sortType != shared::TypeOfScoreId::Frags && totalOf(sortType) == 0) {
        sortType = shared::TypeOfScoreId::Frags;
        collection.SortTypeID = sortType;
        views::DisplayData(run.View, true, false);
        views::CalcTableTotals(run.View);
        views::CheckSortCrit(run.View);
    }
    if (ListedCount(run) == 0)
        return links;

    // The weapons with data, fixed before the pages are written.
    std::vector<shared::Id> weapons;
    // Weapons are read from index 1 up to ShownWeaponCount; an index past the vector is skipped.
    for (Index k = 1; k <= display.ShownWeaponCount; ++k)
        if (static_cast<std::size_t>(k) < display.ShownWeapons.size())
            weapons.push_back(display.ShownWeapons[static_cast<std::size_t>(k)]);
    run.Ui().StatusText("Writing Weapons ....");
    const auto count = static_cast<Index>(weapons.size());
    run.Ui().Progress(0, count);
    const std::string q(QuoteChar);
    for (Index i = 1; i <= count; ++i) {
        const shared::Id weapon = weapons[static_cast<std::size_t>(i - 1)];
        run.Ui().Progress(i, count);
        run.Ui().ProcessEvents();
        const WeaponRanking ranking = CalcWeaponRanking(run, weapon, sortType);
        if (!ranking.Rows.empty()) {
            // The page number is the weapon's place in this list, so a weapon with no ranked
            // player leaves a gap in the highw numbering.
            const std::string page = "highw" + Plain(static_cast<double>(i)) + ".html";
            run.Frame.BeginTemplatePage(page);
            WriteWeaponRankingTable(run, weapon, sortType, ranking);
            if (run.Frame.EndTemplatePage())
                links.push_back("<a href=" + q + page + q + ">" + site::EscapedNameAt(collection.WeaponNames, weapon) +
                                " </a>");
            else
                ok = false;
        }
        run.Ui().ProcessEvents();
        // An abort ends the loop but still returns the links written so far, and the caller goes
        // on to the holders' and index pages.
        if (run.Aborted())
            break;
    }
    return links;
}

// Entries are printed in stored order, and entries with an empty name are skipped. Consecutive
// entries of one name share a heading, so a name that comes back after another name gets a second
// heading.
bool WritePlayerHighscoresPage(TemplateSiteRun& run)
{
    SelectExportTable(run, shared::TableView::HighScores);
    views::DisplayData(run.View, true, false);
    const auto& results = run.View.Results;
    // The count is bounded by the last slot, since slot 0 is not used: a HighScoreCount of 50 with
    // 31 slots gives 30 entries.
    const Index entries = std::min<Index>(results.HighScoreCount, static_cast<Index>(results.HighScores.size()) - 1);

    run.Ui().StatusText("Writing Player HighScores ...");
    run.Ui().Progress(0, entries);
    run.Frame.BeginTemplatePage("highpl.html");
    run.Frame.Line("<table>");
    const std::string* previous = nullptr;
    for (Index r = 1; r <= entries; ++r) {
        run.Ui().Progress(r, entries);
        const stats::HighScoreEntry& entry = results.HighScores[static_cast<std::size_t>(r)];
        if (entry.Name.empty())
            continue;
        // A spacer row separates the groups, but none comes before the first heading.
        if (previous == nullptr || *previous != entry.Name) {
            if (previous != nullptr)
                run.Frame.Line("<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>");
            // Name, category and value all pass through site::EscapeHtml before they reach the
            // page.
            run.Frame.Line("<tr><TD><h2>" + site::EscapeHtml(entry.Name) +
                           "</h2></td><td>&nbsp</td><td>&nbsp;</td></tr>");
            previous = &entry.Name;
        }
        run.Frame.Line("<tr><td>&nbsp;</td><td class='celltext'>" + site::EscapeHtml(entry.Category) + "</td><TD>" +
                       site::EscapeHtml(entry.Value) + "</td></tr>");
        run.Ui().ProcessEvents();
    }
    run.Frame.Line("</Table>");
    return run.Frame.EndTemplatePage();
}

// Loads pair 6, replacing the high-score pair, and sets weapon links beside category pages; the
// row count is that of the longer list, the shorter column is padded with empty cells, and the
// third column is always empty. Weapon links are already markup and go in as they are, while
// category names are escaped here.
bool WriteHighscoreIndexPage(TemplateSiteRun& run, const std::vector<std::string>& weaponLinks,
                             const std::vector<HighscoreIndexRow>& categoryPages)
{
    const std::string q(QuoteChar);
    const std::size_t rows = std::max(weaponLinks.size(), categoryPages.size());
    run.Frame.LoadTemplate(6);
    run.Frame.BeginTemplatePage("indhigh.html");
    run.Frame.Line("<table>");
    run.Frame.Line("<caption>Highscores by</caption>");
    run.Frame.Line("<tr>");
    run.Frame.Line("<td class='colhead'>Weapon/ Death</td>");
    run.Frame.Line("<td class='colhead'>Category</td>");
    // The heading links the holders' page only when it was written.
    run.Frame.Line(run.PageWritten("highpl.html")
                       ? "<td class='colhead'><a href=" + q + "highpl.html" + q + "> Player</a></td>"
                       : std::string("<td class='colhead'> Player</td>"));
    run.Frame.Line("</tr>");
    for (std::size_t i = 0; i < rows; ++i) {
        run.Frame.Line("<tr>");
        run.Frame.Line(i < weaponLinks.size() ? "<td><li>" + weaponLinks[i] + "</li></td>"
                                              : std::string("<td>&nbsp;</td>"));
        run.Frame.Line(i < categoryPages.size() ? "<td><li><a href=" + q + categoryPages[i].File + q + ">" +
                                                      site::EscapeHtml(categoryPages[i].Name) + "</a></li></td>"
                                                : std::string("<td>&nbsp;</td>"));
        run.Frame.Line("<td>&nbsp;</td>");
        run.Frame.Line("</tr>");
    }
    run.Frame.Line("</table>");
    return run.Frame.EndTemplatePage();
}

} // namespace templatesite
