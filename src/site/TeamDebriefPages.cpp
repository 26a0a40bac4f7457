/*
 * TeamDebriefToHTML recalculates the Ranking view for the last loaded map only. It writes nothing
 * when that map had no teams or nobody of its ranking was in one. Otherwise it sums the teams and
 * picks the winner by the export's sort category. It may write two graphs, then one page per
 * ranked player, then the index "teamdb.html". A single TeamPage carries what every page shares
 * (count, score table, images, stamp) and gets its per-player fields replaced in the loop. Names
 * added to WrittenPages decide which pages the excerpt and the index link.
 */
#include "site/TeamDebriefPages.h"

#include "shared/Text.h"
#include "shared/NumberFormat.h"
#include "site/DebriefPages.h"
#include "site/HtmlText.h"
#include "stats/ClanScores.h"
#include "stats/SinglePlayer.h"
#include "views/DisplayHub.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <set>
#include <vector>

namespace site {
namespace {

using shared::Id;
using shared::Index;

std::string Number(double value) { return shared::PlainNumberText(value); }

// The whole-number sum of group g in a category; 0 for a group or category the table lacks.
double GroupSum(const stats::StatisticsResults& results, Index g, Id category)
{
    // A group or category outside the table reads as 0, so two groups where only one exists still
    // compare: group 1 sums 0.
    const auto& sums = results.ClanScores;
    if (g < 0 || static_cast<std::size_t>(g) >= sums.size() || category < 0 ||
        static_cast<std::size_t>(category) >= sums[static_cast<std::size_t>(g)].size())
        return 0.0;
    return sums[static_cast<std::size_t>(g)][static_cast<std::size_t>(category)];
}

// True when the map at index was played in teams.
bool IsTeamMap(const store::Collection& c, Index index)
{
    // A negative index becomes a huge size and so counts as no team. The map counts as played in
    // teams when either team list holds something other than NoTeamMembers at that index.
    const auto i = static_cast<std::size_t>(index);
    const auto hasTeam = [&](const std::vector<std::string>& team) {
        return i < team.size() && team[i] != shared::NoTeamMembers;
    };
    return hasTeam(c.MapTeam1) || hasTeam(c.MapTeam2);
}

// The sums of the teams side by side, one row per shown category: the same text on every page.
std::string ScoreTable(const ExportSession& s, const views::ViewContext& view, const std::vector<Id>& shown)
{
    const std::string& q = s.Style.PageQuote;
    const std::string& gft = s.Style.GenFontOpen;
    const stats::StatisticsResults& r = view.Results;
    const auto cell = [&](const char* align, const std::string& text) {
        return "<TD ALIGN=" + std::string(align) + ">" + gft + "<FONT SIZE=-1>" + text + "</FONT></FONT></TD>";
    };
    // A header row holds one cell per group 0..ClanScoreTop, then one row per shown category holds
    // each group's sum in the same order.
    std::string text = "<TABLE BORDER COLS=10 WIDTH=" + q + "100%" + q + "><TR><TR><TD>&nbsp</TD>";
    for (Index g = 0; g <= r.ClanScoreTop; ++g)
        text += cell("CENTER", EscapedNameAt(r.ClanScoreNames, g));
    text += "</TR>";
    for (const Id col : shown) {
        text += "<TR>" + cell("LEFT", EscapedNameAt(view.Collection.TypeOfScoreNames, col));
        for (Index g = 0; g <= r.ClanScoreTop; ++g)
            text += cell("CENTER", Number(GroupSum(r, g, col)));
        text += "</TR>";
    }
    return text + "</TABLE>";
}

// Count, ScoreTable, the images and Stamp are set once. Position, Result, Excerpt and WeaponTable
// are overwritten for each player before his page is built.
struct TeamPage
{
    Index Position = 0;
    Index Count = 0;
    std::string Result;      // "Winning Team", "Loosing Team" or "Draw"
    std::string ScoreTable;  // the teams' sums
    std::string Team1Image;  // the team graph, "" when it was not written
    std::string Team2Image;  // the players' graph, "" when it was not written
    std::string Stamp;       // the MISSION LOG time and date
    std::string Excerpt;     // the ranking excerpt with the team column
    std::string WeaponTable; // the player's weapons
};

// Lines end in CRLF. The excerpt, the weapon table and the mission parameters are appended as they
// come, without an added line break.
std::string TeamDebriefPage(const ExportSession& s, const std::string& name, const TeamPage& t)
{
    const std::string& q = s.Style.PageQuote;
    const std::string& sft = s.Style.SpecFontOpen;
    const std::string& sfe = s.Style.SpecFontClose;
    std::string text;
    const auto out = [&text](const std::string& line) { text += line + "\r\n"; };
    out("<HTML>");
    out("<HEAD>");
    out("<META HTTP-EQUIV=" + q + "Content-Type" + q + " CONTENT=" + q + "text/html; charset=utf-8" + q + ">");
    out("<TITLE>Team Debrief</TITLE>");
    out("</HEAD>");
    out(s.Style.PageBodyTag);
    out("<BODY LINK=" + q + "#0000FF" + q + " VLINK=" + q + "#800080" + q + ">");
    out("&nbsp;<I>" + sft + "MISSION DE-BRIEFING");
    out("For" + sfe + "</I><CENTER><TABLE BORDER=0 CELLSPACING=0 WIDTH=" + q + "100%" + q + " >");
    out("<TR>");
    out("<TD VALIGN=TOP WIDTH=" + q + "50%" + q + "><I>" + sft + "<FONT SIZE=+4>" + name + "</FONT>" + sfe +
        "</I></TD>");
    // Position is stored 0-based: the first of 12 players shows "#1/12".
    out("<TD VALIGN=CENTER WIDTH=" + q + "47%" + q + "><I>" + sft + "<FONT SIZE=+1>Position: #" +
        Number(static_cast<double>(t.Position + 1)) + "/" + Number(static_cast<double>(t.Count)) +
        "&nbsp;&nbsp;&nbsp;" + t.Result);
    out("</FONT>" + sfe + "&nbsp;</I>&nbsp;");
    out("<BR><I>" + sft + "<FONT SIZE=+1>World: " + EscapeHtml(s.Options.GameName) + "</FONT>" + sfe + "</I></TD>");
    out("</TR>");
    out("<TR>");
    out("<TD WIDTH= 50 >");
    out(t.ScoreTable);
    out("</TD>");
    // An image that was not written leaves an empty cell, so the table keeps its two columns.
    if (t.Team1Image.empty())
        out("<TD><CENTER>&nbsp;</CENTER></TD>");
    else
        out("<TD><CENTER><IMG SRC=" + q + "images/" + t.Team1Image + q + " HEIGHT=" + q + "250" + q + " WIDTH=" + q +
            "450" + q + "></CENTER></TD>");
    out("</TR>");
    out("</TABLE></CENTER>");
    out("<CENTER><B><I>" + sft + "<FONT SIZE=+2>" + EscapeHtml(s.Options.PatchName) + " MISSION LOG " + t.Stamp +
        "</FONT>" + sfe + "</I></B></CENTER>");
    out("<CENTER>&nbsp;</CENTER>");
    text += t.Excerpt;
    out("<TABLE COLS=2 WIDTH=" + q + "100%" + q + ">");
    out("<TR>");
    out("<TD>");
    text += t.WeaponTable;
    out("</TD>");
    out("<TD>");
    text += DebriefMissionParameters(s);
    out("</TD>");
    out("</TR>");
    out("</TABLE>");
    // The players' graph is shown at the size from the options, which is the size it was saved
    // with.
    if (!t.Team2Image.empty())
        out("<center><br><br><img src=" + q + "images/" + t.Team2Image + q +
            " HEIGHT=" + Number(s.Options.GraphHeight) + " WIDTH=" + Number(s.Options.GraphWidth) + "><br></center>");
    out(DebriefCreditLine(s.Style));
    out("</BODY>");
    out("</HTML>");
    return text;
}

} // namespace

std::string TeamDebriefPageName(Index row) { return "team" + Number(static_cast<double>(row)) + ".html"; }

bool TeamDebriefToHTML(ExportSession& session, views::ViewContext& view)
{
    const store::KVOptions& options = session.Options;
    shared::UserInterface& ui = session.Ui;
    store::Collection& c = view.Collection;
    const Id sort = session.Style.ExportSortID;
    // The teams' pages share the tables of the Ranking view, with all weapons counted.
    c.SortTypeID = sort;
    c.SortByTypeOfScore = sort;
    view.Selection.CurrentView = shared::TableView::Ranking;
    // With clans off, the rows are single players, the unit the pages and team lookups work on.
    view.Selection.ClansAsPlayers = false;
    view.Selection.WeaponFilter = 0;

    // The last loaded map under its own game, as the rest of the export takes it.
    if (c.MapCount < 1 || static_cast<std::size_t>(c.MapCount) > c.MapIDs.size() ||
        static_cast<std::size_t>(c.MapCount) > c.MapGameIDs.size())
        return true;
    // The guard above makes last valid in both MapIDs and MapGameIDs, which the graph request
    // reads.
    const Index last = c.MapCount - 1;
    if (!IsTeamMap(c, last))
        return true;
    // The range is forced on a copy, so the export's own options stay as they are for the other
    // sections.
    store::KVOptions lastMap = options;
    lastMap.ExRange = static_cast<std::int16_t>(shared::ExportRange::LastMapOfLastGame);
    SetCurGameAndCurMap(lastMap, c, c, view.Selection);
    views::DisplayData(view, true, false);

    // The listed rows and columns are held as plain vectors for the rest of the function.
    const auto listed = view.Display.ListedRows();
    const std::vector<Index> rows(listed.begin(), listed.end());
    const auto shownColumns = view.Display.ListedColumns();
    const std::vector<Id> shown(shownColumns.begin(), shownColumns.end());
    const auto n = static_cast<Index>(rows.size());

    // The sums of the blue and the red team over the map's teams.
    view.Selection.CurrentView = shared::TableView::CtfTeamScores;
    stats::CalculateClanScores(c, view.Results, view.Selection, rows);
    view.Selection.CurrentView = shared::TableView::Ranking;
    // Team names on the map but nobody of the ranking in a team: there is nothing to compare.
    if (view.Results.ClanScoreTop < 0)
        return true;
    ui.StatusText(session.Writing.Unattended ? "Writing Team Debriefs ..." : "Writing Team Debriefs...");
    ui.ProcessEvents();

    // Group 0 is blue and group 1 red. Blue 30 against red 25 makes winner 1, and equal sums make
    // 0, a draw for every page.
    const double blue = GroupSum(view.Results, 0, sort);
    const double red = GroupSum(view.Results, 1, sort);
    const std::int32_t winner = blue > red ? 1 : red > blue ? 2 : 0;
    // Each player's team in the map, read before the pages' own calculations.
    std::vector<std::int32_t> teams;
    for (const Index row : rows)
        teams.push_back(view.Results.Map.PlayerTeam(row));

    TeamPage t;
    t.Count = n;
    t.ScoreTable = ScoreTable(session, view, shown);

    // The graphs go first, so the pages link only the images that were written.
    if (options.ExGraph == 1) {
        GraphImageRequest request;
        request.Game = c.MapGameIDs[static_cast<std::size_t>(last)];
        request.Map = c.MapIDs[static_cast<std::size_t>(last)];
        request.MapIndex = last;
        request.TypeOfScoreId = sort;
        // The team graph is saved at a fixed 450 by 250, the size its IMG tag on the page uses.
        request.MapGrid = options.GamesMapsLegend == 1;
        const std::string format = shared::AsciiLower(options.GraphFormat);
        request.TeamGraph = true;
        request.FileName = "Team1." + format;
        request.Width = 450;
        request.Height = 250;
        if (SaveGraphImage(session, request))
            t.Team1Image = request.FileName;
        request.TeamGraph = false;
        request.FileName = "Team2." + format;
        request.Width = options.GraphWidth;
        request.Height = options.GraphHeight;
        if (SaveGraphImage(session, request))
            t.Team2Image = request.FileName;
    }

    // The stamp is the local time at which the section is written.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    t.Stamp = MissionLogStamp(local);

    // The excerpt links a player's debrief only when that page is there.
    std::set<Index> noDebrief;
    for (const Index row : rows)
        if (!session.Writing.WrittenPages.contains(DebriefPageName(row)))
            noDebrief.insert(row);
    // The excerpt's columns derive from the shown categories, the sort category and
    // LastTypeOfScoreID.
    const std::vector<Id> columns = DebriefColumns(shown, sort, c.LastTypeOfScoreID);

    bool ok = true;
    std::set<Index> unwritten;
    // What every debrief shares is computed once for the whole list.
    const stats::DebriefCommon common = stats::PrepareDebriefs(c, view.Results, rows, shown);
    for (Index p = 0; p < n; ++p) {
        // The total is n + 1, so the bar is not full until the index is written.
        ui.Progress(p, n + 1);
        ui.ProcessEvents();
        const Index row = rows[static_cast<std::size_t>(p)];
        stats::CalculateSinglePlayer(p, c, view.Results, rows, common);
        const std::int32_t team = teams[static_cast<std::size_t>(p)];
        t.Position = p;
        // team is compared with winner (1 or 2), so a player whose team matches neither is on the
        // losing side.
        t.Result = winner == 0 ? "Draw" : team == winner ? "Winning Team" : "Loosing Team";
        std::set<Index> linked;
        t.Excerpt = DebriefRankingExcerpt(session, view, rows, columns, p, true, noDebrief, linked);
        t.WeaponTable = DebriefWeaponTable(session, view, row);
        const std::string name = TeamDebriefPageName(row);
        // Only a written page enters WrittenPages. A failed one keeps its row in unwritten, so the
        // index shows a plain name there, and the loop goes on.
        if (WritePageFile(PagePath(options, name), TeamDebriefPage(session, NameAt(session.HTMLPlayerNames, row), t),
                          session.Writing)) {
            session.Writing.WrittenPages.insert(name);
        } else {
            unwritten.insert(row);
            ok = false;
        }
    }

    // The index runs down the first column, then the second and the third.
    const std::string& q = session.Style.PageQuote;
    // Past 10 players the index has three columns of ceil(n/3) rows each. With n = 11, perColumn
    // is 4 and row 3 shows players 3, 7 and 11. Since 11 >= n, that last cell stays blank. With n
    // = 10 there is a single column of 10 rows.
    const bool three = n > 10;
    const Index perColumn = three ? (n + 2) / 3 : n;
    HtmlPage index(options, session.Style, "teamdb.html",
                   "Team Debriefs by " + EscapeHtml(session.Style.ExportSortName));
    index.Line("</Table>");
    index.Line("<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle text=" + q + "#FFFFFF" + q + ">");
    index.Line("<TR>");
    for (int k = 0; k < (three ? 3 : 1); ++k)
        index.Line("<TD><B>No.</B></TD><TD><B>Name</B></TD><TD><B>Score</B></TD>");
    index.Line("</TR>");
    const auto triple = [&](Index p) {
        // Indices past the list fill the row with empty cells, so the last row keeps three cells
        // per column.
        if (p >= n) {
            index.Line("<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>");
            return;
        }
        const Index id = rows[static_cast<std::size_t>(p)];
        const std::string name = NameAt(session.HTMLPlayerNames, id);
        const std::string cell =
            unwritten.contains(id) ? name : "<a href=" + q + TeamDebriefPageName(id) + q + ">" + name + "</a>";
        index.Line("<TD align=right>" + Number(static_cast<double>(p + 1)) + ".</TD><TD>" + cell +
                   "</TD><TD align=right>" + Number(view.Results.FragTot.Get(id, sort)) + "</TD>");
    };
    for (Index i = 0; i < perColumn; ++i) {
        index.Line("<TR>");
        triple(i);
        if (three) {
            triple(i + perColumn);
            triple(i + 2 * perColumn);
        }
        index.Line("</TR>");
    }
    index.Line("</Table>");
    // End comes first, so the index is written even after a failed player page.
    ok = index.End("Scores Index", "main.html", session.Writing) && ok;
    ui.Progress(0, 0);
    ui.StatusText("Ready");
    return ok;
}

} // namespace site
