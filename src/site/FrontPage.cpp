/*
 * Builds the two closing pages of a plain-site export: the front page with its section links and
 * database totals, and the fixed legend. CalcFrontPageTotals has to run first, because it repoints
 * the shared view at the frag Ranking and recalculates it before reading the totals.
 * FrontPageToHTML then writes those totals and checks writing.WrittenPages, so it must run after
 * the section writers whose links it may list. LegendToHTML needs only the options and style, and
 * the front page links its file without checking.
 */
#include "site/FrontPage.h"

#include "shared/NumberFormat.h"
#include "views/DisplayHub.h"
#include "views/RankingView.h"

#include <string>

namespace site {
namespace {

// A category outside the table's totals counts as zero instead of indexing past the vector.
double TotalOf(const views::DisplayState& display, std::int32_t category)
{
    return category >= 0 && static_cast<std::size_t>(category) < display.TableTotals.size()
               ? display.TableTotals[static_cast<std::size_t>(category)]
               : 0.0;
}

// One legend row: the term, and its paragraphs, each written as a separate page line inside a
// single cell.
struct LegendEntry
{
    const char* term;
    std::vector<const char*> lines;
};

} // namespace

// The view, sort and weapon filter are set before SetCurGameAndCurMap and DisplayData, so the
// table totals read below come from the Ranking-by-frags rows of the export range.
FrontPageTotals CalcFrontPageTotals(const store::KVOptions& options, views::ViewContext& view)
{
    view.Selection.CurrentView = shared::TableView::Ranking;
    view.Collection.SortTypeID = shared::TypeOfScoreId::Frags;
    view.Selection.WeaponFilter = 0;
    SetCurGameAndCurMap(options, view.Collection, view.Collection, view.Selection);
    views::DisplayData(view, true, false);
    views::CalcTableTotals(view);

    FrontPageTotals totals;
    // Players, games and maps come from the collection's counts, not from the listed rows; only
    // the frag, kill and suicide figures are table totals.
    totals.Players = static_cast<double>(view.Collection.PlayerCount);
    totals.Games = static_cast<double>(view.Collection.GameCount);
    totals.Maps = static_cast<double>(view.Collection.MapCount);
    totals.Frags = TotalOf(view.Display, shared::TypeOfScoreId::Frags);
    totals.Kills = TotalOf(view.Display, shared::TypeOfScoreId::Kill);
    totals.Suicides = TotalOf(view.Display, shared::TypeOfScoreId::Suicide);
    return totals;
}

bool FrontPageToHTML(const store::KVOptions& options, const PageStyle& style, const FrontPageTotals& totals,
                     PageWriting& writing)
{
    const std::string& q = style.PageQuote;
    HtmlPage page(options, style, "main.html", "Index of Scores");
    page.Line("</TABLE>");
    page.Line("<center><TABLE BORDER=0 cellpadding=3 cellspacing=1 align=middle text=" + q + "#FFFFFF" + q + ">");

    struct Link
    {
        const char* file;
        const char* text;
        bool spacer;
    };
    // Each text begins with ">", which closes the opening anchor tag built below, and carries the
    // rest of its table row. Every link except the Ranking one is followed by an empty spacer row.
    const Link links[] = {
        {"rank0.html", "> Ranking (20 by 20)</a></TD></TR>", false},
        {"mapmain.html", "> Maps and Games</a></TD></TR>", true},
        {"plmain.html", "> Scores of individual Players</a></TD></TR>", true},
        {"highsma.html", "> HighScores</a></TD></TR>", true},
        {"pldebrief.html", "> Player Debriefs</a></TD></TR>", true},
        {"teamdb.html", "> Team Debriefs</a></TD></TR>", true},
        {"clmain.html", ">Clan Tables</a></TD></TR>", true},
    };
    for (const auto& link : links) {
        // A section that wrote nothing in this export, or was not run, leaves no link behind.
        if (!writing.WrittenPages.contains(link.file))
            continue;
        page.Line("<TR><TD><a href=" + q + link.file + q + link.text);
        if (link.spacer)
            page.Line("<TR><TD>&nbsp;</TD></TR>");
    }
    page.Line("<TR><TD><a href=" + q + "legend.html" + q + "> Legend</a></TD></TR>");

    page.Line("</Table>");
    page.Line("<BR><BR><BR>");
    page.Line(style.GenFontOpen + "<H1>Player Database</H1>" + style.GenFontClose);
    page.Line("<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle text=" + q + "#FFFFFF" + q + ">");
    // Six pairs, three to a row. For example, i=0 and i=3 open a row, i=1 and i=4 are middle
    // cells, and i=2 and i=5 close the row.
    const std::pair<const char*, double> pairs[] = {
        {"Total Players", totals.Players}, {"Total Games", totals.Games}, {"Total Maps", totals.Maps},
        {"Total Frags", totals.Frags},     {"Total Kills", totals.Kills}, {"Total Suicides", totals.Suicides},
    };
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        const bool first = i % 3 == 0;
        const bool last = i % 3 == 2;
        page.Line(std::string(first ? "<TR><TD>" : "<TD>") + style.GenFontOpen + "<H2>" + pairs[i].first + "</H2>" +
                  style.GenFontClose + "</TD><TD align=right>" + style.GenFontOpen + "<H2>" +
                  shared::PlainNumberText(pairs[i].second) + "</H2>" + style.GenFontClose +
                  (last ? "</TD></TR>" : "</TD>"));
    }
    page.Line("</TABLE>");
    // The page's result is whatever End reports for writing it.
    return page.End("", "", writing);
}

bool LegendToHTML(const store::KVOptions& options, const PageStyle& style, PageWriting& writing)
{
    // Static, so the fixed texts are built once and shared by every export.
    static const LegendEntry entries[] = {
        {"Kills", {"How many times a players killed another player."}},
        {"Deaths", {"How many times a players has been killed by another player."}},
        {"Suicides",
         {"How many times a players has killed himself, either with a weapon or by falling, being squished, etc."}},
        {"Frags", {"Kills of a player minus his suiciedes."}},
        {"Efficiency", {"The frags of a player divided by the number of his deaths and suicides."}},
        {"Skill",
         {"Every player start of with a skill set to 1500. Each time the player kills another player something is "
          "added to his score. The amount that is added to his skill is subtracted from the targets skill "
          "(zero-sum-system). The higher the difference of skill between the killer and target is the less skill is "
          "added to the killers skill.",
          "Thus you receive more skill for killing a player with a high skill then for a player with a low skill. A "
          "skill stabilizes after a certain sum of kills (ca. 500), unless the player improves his game play. The "
          "formular is nearly the same as used for chess ranking. If you are intrested read the various sites "
          "existing, explaining it in detail or read the help file of Korvalo, where you find the exact formular.",
          "People have writting books on it, and these shall not be repeated here. Do not e-mail me for "
          "explanations."}},
        {"Rel. Frags",
         {"Add up all frags of a map and divide that total by the number of players on that map (=x). Then divide "
          "the individual players frags by x. If the player scored 1 the player scored the average frag score of "
          "players on that map. Above 1 the player had a better score. Below 1 the player scored worst."}},
        {"Rank", {"Is equal to a players kills minus his deaths and suicides."}},
        {"FPH", {"Frags per houre. Frags of a player divided by the time he played."}},
        {"Maps Played", {"How many maps a player played."}},
        {"General Comment",
         {"Each of these calculations has advantages and disadvantages. There is no formular in the world which can "
          "take care of all aspects of a player. But Skill, Rel. Frags and Efficiency do show independent of the "
          "amount a player plays how well a players scores. Please do not e-mail about liking or not liking one of "
          "these calculations. I am aware of their deficiencies. If you have an idea for a great formular then "
          "mail. But keep in mind which data is available."}},
    };
    const std::string& q = style.PageQuote;
    HtmlPage page(options, style, "legend.html", "Legend of the Scoring");
    page.Line("</TABLE>");
    page.Line("<center>");
    page.Line("<TABLE WIDTH=50% BORDER=0 cellpadding=3 cellspacing=5 align=middle text=" + q + "#FFFFFF" + q + ">");
    // Each entry becomes one table row: the term in the 25% cell and its paragraphs in the 75%
    // cell.
    for (const auto& entry : entries) {
        page.Line("<TR>");
        page.Line("<TD VALIGN=TOP WIDTH=" + q + "25%" + q + "><H2>" + style.GenFontOpen + entry.term + "</H2>" +
                  style.GenFontClose + "</TD>");
        const std::size_t n = entry.lines.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The first paragraph opens the cell and the font, and the last closes them. For a
            // one-paragraph entry both happen on the same line. Skill's three paragraphs give an
            // opening line, a bare line and a closing line.
            std::string line = i == 0 ? "<TD VALIGN=TOP WIDTH=" + q + "75%" + q + ">" + style.GenFontOpen : "";
            line += entry.lines[i];
            if (i + 1 == n)
                line += style.GenFontClose + "</TD>";
            page.Line(line);
        }
        page.Line("</TR>");
    }
    page.Line("</Table>");
    return page.End("", "", writing);
}

} // namespace site
