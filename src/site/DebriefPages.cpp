/*
 * Writes one debrief page for each player listed in the Ranking view, plus a tab-separated list of
 * the pages and an index page. PlayerDebriefToHTML first sets the view to Ranking sorted by the
 * export category. Then, for each position, it calls stats::CalculateSinglePlayer to fill the
 * per-player tables in view.Results before DebriefPage reads them. Each page is built as text in a
 * Lines buffer and saved through WriteFile, which records every name it writes. A set of players
 * whose pages failed is passed to every later page, so their names appear as plain text, and
 * earlier pages that linked them are written again.
 */
#include "site/DebriefPages.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "site/DebriefCell.h"
#include "site/HtmlText.h"
#include "stats/SinglePlayer.h"
#include "views/DisplayHub.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <variant>

namespace site {
namespace {

using shared::Id;
using shared::Index;

std::string Number(double value) { return shared::PlainNumberText(value); }

// Collects page text and ends every line with CR LF.
struct Lines
{
    std::string Text;
    void operator()(const std::string& line) { Text += line + "\r\n"; }
};

void WeaponTable(Lines& out, const ExportSession& s, const views::ViewContext& view, Index row)
{
    const std::string& q = s.Style.PageQuote;
    const std::string& gft = s.Style.GenFontOpen;
    const std::string& gfe = s.Style.GenFontClose;
    const stats::StatisticsResults& r = view.Results;
    out("<CENTER>");
    out("<H2>");
    out(gft + "<Font Size = -1> Kills, Deaths And Efficiency by Weapon</FONT>" + gfe + "</H2></CENTER>");
    out("<CENTER>");
    out("<TABLE VALIGN=" + q + "TOP" + q + " BORDER CELLPADDING=2 WIDTH=" + q + "350" + q + ">");
    out("<TR>");
    out("<TD VALIGN=CENTER WIDTH=" + q + "43%" + q + "><B>" + gft + "Name of Weapon" + gfe + "</B></TD>");
    for (const auto& [width, label] : {std::pair<const char*, const char*>{"17%", "Your Kills"},
                                       {"22%", "Your Deaths"},
                                       {"18%", "Weapon Efficiency"}}) {
        out("<TD VALIGN=CENTER WIDTH=" + q + width + q + ">");
        out("<CENTER><B>" + gft + "<FONT SIZE=-1>" + label + "</FONT>" + gfe + "</B></CENTER>");
        out("</TD>");
    }
    out("</TR>");
    // At most five weapons are shown, and row 0 is never read. A count of 8 with 9 entries gives
    // min(8, 8, 5) = 5; an empty table gives -1, so no rows are printed.
    const Index rows =
        std::min<Index>({r.SinglePlayerWeaponRows, static_cast<Index>(r.SinglePlayerWeapons.size()) - 1, 5});
    for (Index i = 1; i <= rows; ++i) {
        // Column 0 holds the weapon id; a text cell counts by its leading number.
        const auto w = static_cast<Index>(DebriefCellNumber(r.SinglePlayerWeapons[static_cast<std::size_t>(i)][0]));
        out("<TR>");
        out("<TD VALIGN=CENTER WIDTH=" + q + "43%" + q + ">" + gft + "<FONT SIZE=-1>" +
            EscapedNameAt(view.Collection.WeaponNames, w) + "&nbsp;</FONT>" + gfe);
        out("</TD>");
        const std::pair<const char*, int> cells[] = {{"17%", stats::WeaponStatKind::Kills},
                                                     {"22%", stats::WeaponStatKind::Deaths},
                                                     {"18%", stats::WeaponStatKind::SinglePlayerEfficiency}};
        for (const auto& [width, kind] : cells) {
            out("<TD VALIGN=CENTER WIDTH=" + q + width + q + ">");
            // The three values come from WeaponStats for this player's row and the weapon, not
            // from the debrief table.
            out("<DIV ALIGN=right>" + gft + "<FONT SIZE=-1>" + Number(r.WeaponStats.Get(row, w, kind)) +
                "&nbsp;</FONT>" + gfe + "</DIV>");
            out("</TD>");
        }
        out("</TR>");
    }
    out("</TABLE></CENTER>");
}

void HighScoreTable(Lines& out, const ExportSession& s, const views::ViewContext& view)
{
    const std::string& q = s.Style.PageQuote;
    const std::string& gft = s.Style.GenFontOpen;
    const std::string& gfe = s.Style.GenFontClose;
    const stats::StatisticsResults& r = view.Results;
    // Entries are 1-based. The count is capped by the vector size, so index n is always inside the
    // vector.
    const Index n =
        std::min<Index>(r.SinglePlayerHighScoreCount, static_cast<Index>(r.SinglePlayerHighScores.size()) - 1);
    out("<CENTER>");
    out("<H2>");
    out(gft + "<FONT SIZE=-1>Your Highscores</FONT>" + gfe + "</H2></CENTER>");
    out("<CENTER><TABLE VALIGN=" + q + "TOP" + q + " BORDER CELLPADDING=2 COLS=1 WIDTH=" + q + "85%" + q + ">");
    // Any index outside 1..n gives empty text, and the row loop prints that as a blank cell.
    const auto entry = [&](Index k) {
        return k >= 1 && k <= n ? EscapeHtml(r.SinglePlayerHighScores[static_cast<std::size_t>(k)]) : std::string();
    };
    const auto cell = [&](const std::string& text) {
        out("<TD VALIGN=CENTER>" + gft + "<FONT SIZE=-1>");
        out(text);
        out("</FONT>" + gfe + "</TD>");
    };
    // Every high score once, two to a row; "None" for a player who holds none.
    const Index rows = n > 10 ? 5 : (n + 1) / 2;
    out("<TR>");
    // The first row holds None when the player has no high scores and is empty otherwise.
    if (n < 1) {
        cell("None");
        out("<TD>&nbsp;</TD>");
    }
    out("</TR>");
    // With n = 7 there are four rows: pairs 1-2, 3-4 and 5-6, then 7 beside a blank. Above ten the
    // table stays at five rows, so entries after the tenth are not shown.
    for (Index i = 1; i <= rows; ++i) {
        out("<TR>");
        cell(entry(2 * i - 1));
        // An entry whose escaped text is empty also gets the blank cell.
        if (const std::string second = entry(2 * i); second.empty())
            out("<TD>&nbsp;</TD>");
        else
            cell(second);
        out("</TR>");
    }
    out("</TABLE>");
}

void TargetsAndKillers(Lines& out, const ExportSession& s, const views::ViewContext& view,
                       const std::vector<Index>& rows, const std::set<Index>& unlinked)
{
    const std::string& q = s.Style.PageQuote;
    const std::string& gft = s.Style.GenFontOpen;
    const std::string& gfe = s.Style.GenFontClose;
    const stats::StatisticsResults& r = view.Results;
    out("<CENTER>");
    out("<H2>");
    out(gft + "<FONT SIZE=-1>Your favorite Targets and Killers</FONT>" + gfe + "</H2></CENTER>");
    out("<CENTER><TABLE VALIGN=" + q + "TOP" + q + " BORDER CELLPADDING=2 WIDTH=" + q + "350" + q + ">");
    out("<TR>");
    out("<TD VALIGN=CENTER WIDTH=" + q + "51%" + q + ">");
    out("<CENTER><B>" + gft + "<FONT SIZE=-1>Most beloved Targets [Kills]</FONT>" + gfe + "</B></CENTER>");
    out("</TD>");
    out("<TD VALIGN=CENTER WIDTH=" + q + "50%" + q + ">");
    out("<CENTER><B>" + gft + "<FONT SIZE=-1>Fear these Killers [Deaths]</FONT>" + gfe + "</B></CENTER>");
    out("</TD>");
    out("</TR>");
    (void)unlinked;
    // A cell is blank when i is past the table's count or size, or when column 1 holds zero.
    // Column 0 is a position in rows and is turned into that player's row id, or 0 when out of
    // range.
    const auto duelCell = [&](const auto& table, Index count, Index i) {
        if (i > count || static_cast<std::size_t>(i) >= table.size() ||
            DebriefCellNumber(table[static_cast<std::size_t>(i)][1]) == 0) {
            out("<TD>&nbsp;</TD>");
            return;
        }
        const auto p = static_cast<Index>(DebriefCellNumber(table[static_cast<std::size_t>(i)][0]));
        const Index other = p >= 0 && static_cast<std::size_t>(p) < rows.size() ? rows[static_cast<std::size_t>(p)] : 0;
        out("<TD VALIGN=CENTER WIDTH=" + q + "50%" + q + ">" + gft + "<FONT SIZE=-1>" +
            NameAt(s.HTMLPlayerNames, other) + " [" + Number(DebriefCellNumber(table[static_cast<std::size_t>(i)][1])) +
            "]" + "</FONT>" + gfe + "</TD>");
    };
    // Rows run from 0 to m, at most four. The opponent count sets m for both columns, so a count
    // of 2 gives three rows, while each column still blanks past its own count.
    const Index m = std::min<Index>(std::max<Index>(r.SinglePlayerOpponentCount, 0), 3);
    for (Index i = 0; i <= m; ++i) {
        out("<TR>");
        duelCell(r.SinglePlayerOpponents, r.SinglePlayerOpponentCount, i);
        duelCell(r.SinglePlayerFavourites, r.SinglePlayerFavouriteCount, i);
        out("</TR>");
    }
    out("</TABLE></CENTER>&nbsp;");
}

void MissionParameters(Lines& out, const ExportSession& s)
{
    const std::string& q = s.Style.PageQuote;
    const std::string& gft = s.Style.GenFontOpen;
    const std::string& gfe = s.Style.GenFontClose;
    out("<CENTER>");
    out("<H2>");
    out("<B>" + gft + "<FONT SIZE=-1>Mission Parameters</FONT>" + gfe + "</B></H2></CENTER>");
    out("<CENTER><TABLE VALIGN=" + q + "TOP" + q + " BORDER CELLPADDING=2 COLS=2 WIDTH=" + q + "85%" + q + ">");
    // Three rows of two cells show MissionParameters 1-2, 3-4 and 5-6; index 0 is not shown.
    for (std::size_t k = 1; k <= 5; k += 2) {
        out("<TR>");
        for (std::size_t j = k; j <= k + 1; ++j)
            out("<TD WIDTH=" + q + "50%" + q + ">" + gft + "<FONT SIZE=-1>" + s.Options.MissionParameters[j] +
                "</FONT>" + gfe + "</TD>");
        out("</TR>");
    }
    out("</TABLE></CENTER>");
}

std::string DebriefPage(const ExportSession& s, const views::ViewContext& view, const std::vector<Index>& rows,
                        const std::vector<Id>& columns, Index position, const std::string& stamp,
                        const std::string& image, const std::set<Index>& unlinked, std::set<Index>& linked)
{
    const std::string& q = s.Style.PageQuote;
    const std::string& sft = s.Style.SpecFontOpen;
    const std::string& sfe = s.Style.SpecFontClose;
    // position is the place in the ranking. row is the player's row id, used for names, statistics
    // and the page name.
    const Index row = rows[static_cast<std::size_t>(position)];
    const auto count = static_cast<double>(rows.size());
    Lines out;
    out("<HTML>");
    out("<HEAD>");
    out("<META HTTP-EQUIV=" + q + "Content-Type" + q + " CONTENT=" + q + "text/html; charset=utf-8" + q + ">");
    out("<TITLE>Deathmatch Debrief</TITLE>");
    out("</HEAD>");
    out(s.Style.PageBodyTag);
    out("<BODY LINK=" + q + "#0000FF" + q + " VLINK=" + q + "#800080" + q + ">");
    out("&nbsp;<I>" + sft + "MISSION DE-BRIEFING");
    out("For" + sfe + "</I><CENTER><TABLE BORDER=0 CELLSPACING=0 WIDTH=" + q + "100%" + q + " >");
    out("<TR>");
    out("<TD VALIGN=TOP WIDTH=" + q + "50%" + q + "><I>" + sft + "<FONT SIZE=+4>" + NameAt(s.HTMLPlayerNames, row) +
        "</FONT>" + sfe + "</I></TD>");
    // The position is shown 1-based, so position 2 of 12 rows reads #3/12.
    out("<TD VALIGN=CENTER WIDTH=" + q + "47%" + q + "><I>" + sft + "<FONT SIZE=+1>Position: #" +
        Number(static_cast<double>(position + 1)) + "/" + Number(count) + "</FONT>" + sfe + "&nbsp;</I>&nbsp;");
    out("<BR><I>" + sft + "<FONT SIZE=+1>World: " + EscapeHtml(s.Options.GameName) + "</FONT>" + sfe + "</I></TD>");
    out("</TR>");
    out("</TABLE></CENTER>");
    // The page's own excerpt has no team column. It fills linked with the rows this page links,
    // which the rewrite pass checks later.
    out.Text += DebriefRankingExcerpt(s, view, rows, columns, position, false, unlinked, linked);
    out("<CENTER><B><I>" + sft + "<FONT SIZE=+2>" + EscapeHtml(s.Options.PatchName) + " MISSION LOG " + stamp +
        "</FONT>" + sfe + "</I></B></CENTER>");
    out("<CENTER>&nbsp;</CENTER>");
    out("<TABLE COLS=2 WIDTH=" + q + "100%" + q + ">");
    out("<TR>");
    out("<TD>");
    WeaponTable(out, s, view, row);
    out("</TD>");
    out("<TD>");
    HighScoreTable(out, s, view);
    out("</TD>");
    out("</TR>");
    out("<TR>");
    out("<TD>");
    TargetsAndKillers(out, s, view, rows, unlinked);
    out("</TD>");
    out("<TD>");
    MissionParameters(out, s);
    out("</TD>");
    out("</TR>");
    out("</TABLE>");
    // The shared graph is embedded only when it was written; it is loaded from the images folder
    // at the configured size.
    if (!image.empty())
        out("<center><br><br><img src=" + q + "images/" + image + q + " HEIGHT=" + Number(s.Options.GraphHeight) +
            " WIDTH=" + Number(s.Options.GraphWidth) + "><br></center>");
    out(DebriefCreditLine(s.Style));
    out("</BODY>");
    out("</HTML>");
    return out.Text;
}

bool WriteFile(ExportSession& s, const std::string& name, const std::string& bytes)
{
    // The name enters WrittenPages only after a successful write.
    if (!WritePageFile(PagePath(s.Options, name), bytes, s.Writing))
        return false;
    s.Writing.WrittenPages.insert(name);
    return true;
}

} // namespace

// Pages are named by the player's row id, so a player's page name does not depend on their
// position.
std::string DebriefPageName(Index row) { return "debrief" + Number(static_cast<double>(row)) + ".html"; }

std::string DebriefCreditLine(const PageStyle& style)
{
    // The home page without its scheme.
    std::string address(KorvaloHomePage);
    // Removes everything up to and including "://"; an address without a scheme stays as it is.
    if (const auto at = address.find("://"); at != std::string::npos)
        address.erase(0, at + 3);
    return "<center>" + style.GenFontOpen + "<Font Size = -2>Issued by Korvalo (" + address + ")</FONT>" +
           style.GenFontClose + "</center>";
}

std::string DebriefWeaponTable(const ExportSession& session, const views::ViewContext& view, Index row)
{
    Lines out;
    WeaponTable(out, session, view, row);
    return out.Text;
}

std::string DebriefMissionParameters(const ExportSession& session)
{
    Lines out;
    MissionParameters(out, session);
    return out.Text;
}

std::string MissionLogStamp(const std::tm& local)
{
    // AM and PM are written out: many locales have no text for them, and the heading keeps them.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char time[32] = {};
    // On the 12-hour clock, hour 0 reads 12 and hour 13 reads 01, so 13:05 gives 01:05 PM before
    // the comma and the date.
    std::snprintf(time, sizeof time, "%02d:%02d %s", hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    char date[64] = {};
    // The %b month abbreviation follows the current C locale.
    std::strftime(date, sizeof date, "%b. %d, %Y", &local);
    return std::string(time) + ", " + date;
}

std::vector<Id> DebriefColumns(std::span<const Id> shown, Id sortId, Id lastTypeId)
{
    std::vector<Id> list(shown.begin(), shown.end());
    // A table of more than eleven categories keeps its first nine and the two newest.
    if (list.size() > 11) {
        list.resize(11);
        list[9] = lastTypeId - 1;
        list[10] = lastTypeId;
    }
    std::vector<Id> columns;
    // The sort category and maps played are dropped after the cut, so the result can hold fewer
    // than eleven columns; the excerpt adds the sort column in front by itself.
    for (const Id c : list)
        if (c != sortId && c != shared::TypeOfScoreId::MapsPlayed)
            columns.push_back(c);
    return columns;
}

DebriefExcerptRange DebriefExcerptRows(Index count, Index position)
{
    // With fewer than six rows, all of them are shown; a count of 0 gives first 0 and last -1, so
    // no rows.
    if (count < 6)
        return {0, count - 1};
    // A position near the top shows the first five rows.
    if (position < 4)
        return {0, 4};
    // The last place shows itself and the two rows above it.
    if (position >= count - 1)
        return {position - 2, position};
    // Otherwise the excerpt is the rows around the position, so position 7 of 12 gives rows 6 to
    // 8.
    return {position - 1, position + 1};
}

std::string DebriefRankingExcerpt(const ExportSession& session, const views::ViewContext& view,
                                  const std::vector<Index>& rows, const std::vector<Id>& columns, Index position,
                                  bool teamColumn, const std::set<Index>& unlinked, std::set<Index>& linked)
{
    const std::string& q = session.Style.PageQuote;
    const std::string& gft = session.Style.GenFontOpen;
    const std::string& gfe = session.Style.GenFontClose;
    const Id sort = session.Style.ExportSortID;
    const auto& names = view.Collection.TypeOfScoreNames;
    const auto [first, last] = DebriefExcerptRows(static_cast<Index>(rows.size()), position);
    Lines out;
    out("<TABLE BORDER COLS=10 WIDTH=" + q + "100%" + q + ">");
    out("<TR>");
    out("<TD WIDTH=" + q + "5" + q + "><B>" + gft + "<FONT SIZE=-1>No.</FONT>" + gfe + "</B></TD>");
    out("<TD WIDTH=" + q + "100" + q + "><B>" + gft + "<FONT SIZE=-1>Name</FONT>" + gfe + "</B></TD>");
    // The sort column comes first, then the chosen columns.
    std::vector<Id> all{sort};
    all.insert(all.end(), columns.begin(), columns.end());
    for (const Id c : all) {
        out("<TD>");
        out("<CENTER><B>" + gft + "<FONT SIZE=-1>" + EscapedNameAt(names, c) + "</FONT>" + gfe + "</B></CENTER>");
        out("</TD>");
    }
    if (teamColumn)
        out("<TD><CENTER><B>" + gft + "<FONT SIZE=-1>Team</FONT>" + gfe + "</B></CENTER></TD>");
    out("</TR>");
    const auto rowOf = [&](Index i) {
        const Index id = rows[static_cast<std::size_t>(i)];
        out("<TR>");
        out("<TD><DIV ALIGN=right>" + gft + Number(static_cast<double>(i + 1)) + "." + gfe + "</TD>");
        const std::string name = NameAt(session.HTMLPlayerNames, id);
        // The player's own row and any player whose page failed stay plain text. Every other name
        // is linked and recorded in linked.
        if (i == position || unlinked.contains(id)) {
            out("<TD HEIGHT=" + q + "25" + q + ">" + gft + name + gfe + "</TD>");
        } else {
            linked.insert(id);
            out("<TD HEIGHT=" + q + "25" + q + ">" + gft + "<A HREF=" + q + DebriefPageName(id) + q + ">" + name + gfe +
                "</A></TD>");
        }
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Id c = all[k];
            // Every value comes from FragTot, looked up by row id and category id.
            const double value = view.Results.FragTot.Get(id, c);
            // The sort column is always written as a number.
            const std::string text = k > 0 ? shared::CategoryValueText(c, value, Number) : Number(value);
            out("<TD>");
            out("<DIV ALIGN=right>" + gft + text + gfe + "</DIV>");
            out("</TD>");
        }
        if (teamColumn) {
            const std::int32_t team = view.Results.Map.PlayerTeam(id);
            // Team code 1 reads Blue, 2 reads Red, 0 reads None, and any other code reads as
            // empty.
            const char* text = team == 1 ? "Blue" : team == 2 ? "Red" : team == 0 ? "None" : "";
            out("<TD><DIV ALIGN=left>" + gft + text + gfe + "</DIV></TD>");
        }
        out("</TR>");
    };
    // The leader is always shown. When the range starts lower, row 0 comes first, so position 7 of
    // 12 lists rows 0, 6, 7 and 8.
    if (first > 0)
        rowOf(0);
    for (Index i = first; i <= last; ++i)
        rowOf(i);
    out("</Table><BR>&nbsp;");
    return out.Text;
}

bool PlayerDebriefToHTML(ExportSession& session, views::ViewContext& view)
{
    const store::KVOptions& options = session.Options;
    shared::UserInterface& ui = session.Ui;
    // The debriefs share the tables of the Ranking view, with all weapons counted.
    view.Collection.SortTypeID = session.Style.ExportSortID;
    view.Collection.SortByTypeOfScore = session.Style.ExportSortID;
    view.Selection.CurrentView = shared::TableView::Ranking;
    view.Selection.ClansAsPlayers = false;
    view.Selection.WeaponFilter = 0;
    // The current game and map are taken from the options before the one recalculation that all
    // pages share.
    SetCurGameAndCurMap(options, view.Collection, view.Collection, view.Selection);
    views::DisplayData(view, true, false);
    // The unattended and windowed texts differ only in the space before the dots.
    ui.StatusText(session.Writing.Unattended ? "Writing Player Debriefs ..." : "Writing Player Debriefs...");
    ui.ProcessEvents();

    // rows holds row ids in ranking order; an index into it is what the pages call a position.
    const auto listed = view.Display.ListedRows();
    const std::vector<Index> rows(listed.begin(), listed.end());
    const auto shownColumns = view.Display.ListedColumns();
    const std::vector<Id> shown(shownColumns.begin(), shownColumns.end());
    const std::vector<Id> columns =
        DebriefColumns(shown, session.Style.ExportSortID, view.Collection.LastTypeOfScoreID);
    const auto n = static_cast<Index>(rows.size());

    // The one graph all debriefs show; linked only when it was written.
    std::string image;
    // A graph is made only for export ranges 0 to 2. Range 1 picks the last game; range 2 picks
    // the last map and the game it belongs to.
    if (options.ExGraph == 1 && options.ExRange >= 0 && options.ExRange <= 2) {
        GraphImageRequest request;
        const auto& c = view.Collection;
        // The counts are checked against the vectors before the last entry is taken.
        if (options.ExRange >= 1 && c.GameCount > 0 && static_cast<std::size_t>(c.GameCount) <= c.GameIDs.size())
            request.Game = c.GameIDs[static_cast<std::size_t>(c.GameCount - 1)];
        if (options.ExRange == 2 && c.MapCount > 0 && static_cast<std::size_t>(c.MapCount) <= c.MapIDs.size()) {
            request.Map = c.MapIDs[static_cast<std::size_t>(c.MapCount - 1)];
            request.MapIndex = c.MapCount - 1;
            request.Game = c.MapGameIDs[static_cast<std::size_t>(c.MapCount - 1)];
        }
        request.TypeOfScoreId = session.Style.ExportSortID;
        request.TeamGraph = options.ExCTF == 1;
        request.MapGrid = options.GamesMapsLegend == 1;
        request.FileName = "DEBRIEF1-1." + shared::AsciiUpper(options.GraphFormat);
        request.Width = options.GraphWidth;
        request.Height = options.GraphHeight;
        // A failed graph leaves image empty, so no page embeds it.
        if (SaveGraphImage(session, request))
            image = request.FileName;
    }

    // One stamp is used for every page of this run.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string stamp = MissionLogStamp(local);

    std::set<Index> unwritten;
    std::vector<std::set<Index>> linkedRows(rows.size());
    // What every debrief shares is computed once for the whole list.
    const stats::DebriefCommon common = stats::PrepareDebriefs(view.Collection, view.Results, rows, shown);
    const auto writePage = [&](Index p) {
        // The per-player tables for position p must be computed right before DebriefPage, because
        // its weapon, high score and opponent tables read them.
        stats::CalculateSinglePlayer(p, view.Collection, view.Results, rows, common);
        std::set<Index> linked;
        // The unwritten set serves as the unlinked set, so a page never links a page already known
        // to have failed.
        const std::string page = DebriefPage(session, view, rows, columns, p, stamp, image, unwritten, linked);
        if (!WriteFile(session, DebriefPageName(rows[static_cast<std::size_t>(p)]), page))
            return false;
        // Links are stored only for pages that were written; the rewrite pass checks them against
        // the final unwritten set.
        linkedRows[static_cast<std::size_t>(p)] = std::move(linked);
        return true;
    };
    for (Index p = 0; p < n; ++p) {
        // The maximum is n + 1, so the bar stays short of full during this loop.
        ui.Progress(p, n + 1);
        if (!writePage(p))
            unwritten.insert(rows[static_cast<std::size_t>(p)]);
        ui.ProcessEvents();
    }
    bool ok = unwritten.empty();
    // A page that links one that could not be written is written again with the name as text.
    for (Index p = 0; p < n && !unwritten.empty(); ++p) {
        const auto& linked = linkedRows[static_cast<std::size_t>(p)];
        // Two kinds of page are skipped: pages that failed themselves, and pages that link no
        // failed row. A page linking row 5 is written again only if row 5's page failed.
        if (unwritten.contains(rows[static_cast<std::size_t>(p)]) ||
            std::none_of(linked.begin(), linked.end(), [&](Index r) { return unwritten.contains(r); }))
            continue;
        // A failed rewrite only clears ok; the earlier version, with its link, stays on disk.
        if (!writePage(p))
            ok = false;
    }

    std::string list;
    for (const Index row : rows)
        if (!unwritten.contains(row))
            list += NameAt(session.HTMLPlayerNames, row) + "\t" + DebriefPageName(row) + "\r\n";
    // The list holds only written pages, as name, TAB, page name, CR LF. The write comes before &&
    // ok, so it runs even after failures.
    ok = WriteFile(session, "dblist.txt", list) && ok;

    const std::string& q = session.Style.PageQuote;
    // The index has one to three column groups: 10 players give 1, 20 give 2, and 40 or more give
    // 3.
    const Index g = std::min<Index>(n / 17 + 1, 3);
    HtmlPage index(options, session.Style, "pldebrief.html",
                   "Player Debriefs by " + EscapeHtml(session.Style.ExportSortName));
    index.Line("</Table>");
    index.Line("<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle text=" + q + "#FFFFFF" + q + ">");
    index.Line("<TR>");
    for (Index k = 0; k < g; ++k)
        index.Line("<TD><B>Pos</B></TD><TD><B>Name</B></TD><TD><B>Score</B></TD>");
    index.Line("</TR>");
    for (Index r = 0; r < n; r += g) {
        index.Line("<TR>");
        for (Index k = 0; k < g; ++k) {
            // Positions fill a row from left to right first; with two groups, the first row holds
            // positions 1 and 2.
            const Index p = r + k;
            // Cells after the last player are filled with blanks so the row stays complete.
            if (p >= n) {
                index.Line("<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>");
                continue;
            }
            const Index id = rows[static_cast<std::size_t>(p)];
            const std::string name = NameAt(session.HTMLPlayerNames, id);
            index.Line("<TD align=right><B>" + Number(static_cast<double>(p + 1)) + ".</B></TD>");
            // A player whose page failed is listed without a link.
            const std::string cell =
                unwritten.contains(id) ? name : "<a href=" + q + DebriefPageName(id) + q + ">" + name + "</a>";
            index.Line("<TD align=left>" + cell + "</TD><TD align=right>" +
                       Number(view.Results.FragTot.Get(id, session.Style.ExportSortID)) + "</TD>");
        }
        index.Line("</TR>");
    }
    index.Line("</Table>");
    ok = index.End("Scores Index", "main.html", session.Writing) && ok;
    // A maximum of 0 hides the progress bar.
    ui.Progress(0, 0);
    ui.StatusText("Ready");
    return ok;
}

} // namespace site
