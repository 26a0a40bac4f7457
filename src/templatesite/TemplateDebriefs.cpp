/*
 * Writes the player debrief section of the template site: one page per ranked player, then an
 * index of them. WritePlayerDebriefs recalculates the Single Player view and builds a DebriefRun
 * holding the ranking order, the excerpt columns, the log stamp and the graph file. For each
 * ranking position it recalculates that player's results, then the Write helpers emit HTML lines
 * through the run's TemplateFrame between BeginTemplatePage and EndTemplatePage. Failed pages are
 * recorded in DebriefRun::Unwritten, and pages that linked them are written again. The run's
 * DebriefRows is then cut down to the pages that exist before the index is written.
 */
#include "templatesite/TemplateDebriefs.h"

#include "shared/CategoryTable.h"
#include "shared/Text.h"
#include "shared/NumberFormat.h"
#include "site/DebriefCell.h"
#include "site/DebriefPages.h"
#include "site/GraphImages.h"
#include "site/HtmlText.h"
#include "stats/SinglePlayer.h"
#include "views/DisplayHub.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

namespace templatesite {
namespace {

using shared::Id;
using shared::Index;

// Numbers in the pages go through shared::PlainNumberText; the Index overload widens to double so
// ranks, positions and row numbers print the same way scores do.
std::string Plain(double value) { return shared::PlainNumberText(value); }
std::string Plain(Index value) { return Plain(static_cast<double>(value)); }

template <typename Table>
const auto* RowOf(const Table& table, Index i)
{
    return i >= 0 && static_cast<std::size_t>(i) < table.size() ? &table[static_cast<std::size_t>(i)] : nullptr;
}

// True only for finite values without a fraction: 3.0 is whole, while 2.5, infinities and NaN are
// not. The score formatters use it to choose the integer pattern "0".
bool IsWhole(double value) { return std::isfinite(value) && value == std::floor(value); }

// What every page of one section run shares.
struct DebriefRun
{
    // Keeps a reference to the run, so a DebriefRun must not outlive the TemplateSiteRun it was
    // made from. The other fields start empty; WritePlayerDebriefs fills them before the first
    // page.
    explicit DebriefRun(TemplateSiteRun& run) : Run(run) {}

    TemplateSiteRun& Run;
    bool Long = false;
    std::vector<Index> Rows;   // the debriefed rows in ranking order
    std::vector<Id> Columns;   // display positions 0 .. count - 1 of the excerpt
    std::string Stamp;         // time and date of the mission log
    std::string Image;         // the graph file in "images", empty when none was written
    std::set<Index> Unwritten; // rows whose page could not be written: not linked

    TemplateFrame& Frame() const { return Run.Frame; }
    // row is a collection row (a value taken from Rows), not a ranking position; the name comes
    // from the run's HTML-escaped player names.
    std::string Name(Index row) const { return site::NameAt(Run.HTMLPlayerNames(), row); }
    // Maps a ranking position to its player's name, position 0 being the leader. A negative or too
    // large position gives an empty name instead of reading past Rows, so a table cell holding
    // such a position shows blank.
    std::string NameAtPosition(Index position) const
    {
        return position >= 0 && static_cast<std::size_t>(position) < Rows.size()
                   ? Name(Rows[static_cast<std::size_t>(position)])
                   : std::string();
    }
};

// Writes one row of the ranking excerpt: rank, name and one cell per excerpt column from position
// 1 on. Maps Played is skipped exactly as in the header, so cells stay under their headings. The
// name is a link unless the row's page failed. Every linked row is added to linked, which the
// caller keeps so this page can be rewritten if that target fails later.
void WriteDebriefRankingRow(DebriefRun& d, Index row, Index rank, std::set<Index>& linked)
{
    const std::string q(QuoteChar);
    const views::DisplayState& display = d.Run.View.Display;
    const auto& fragTot = d.Run.View.Results.FragTot;
    TemplateFrame& f = d.Frame();
    f.Line("<tr>");
    f.Line("<td>" + Plain(rank) + ".</td>");
    f.Line("<TD class='celltext'>");
    if (d.Unwritten.contains(row)) {
        f.Line(d.Name(row) + "</td>");
    } else {
        linked.insert(row);
        f.Line("<A HREF=" + q + DebriefPageName(row) + q + ">" + d.Name(row) + "</A></td>");
    }
    for (std::size_t k = 1; k < d.Columns.size(); ++k) {
        const Id t = d.Columns[k];
        if (t == shared::TypeOfScoreId::MapsPlayed)
            continue;
        const double value = fragTot.Get(row, t);
        const std::string text = shared::CategoryValueText(t, value, Plain);
        // A cell whose grade in the display is Maximum gets the highscore colour class; every
        // other cell is plain.
        f.Line((display.CellGrade.Get(t, row) == views::Grade::Maximum ? "<TD class='highscorecolor'>" : "<td>") +
               text + "</td>");
    }
    f.Line("</tr>");
}

// position is the ranking position of the page's own player; site::DebriefExcerptRows chooses the
// inclusive window First..Last of positions around it.
void WriteDebriefRankingExcerpt(DebriefRun& d, Index position, std::set<Index>& linked)
{
    const auto& names = d.Run.Collection().TypeOfScoreNames;
    TemplateFrame& f = d.Frame();
    const auto range = site::DebriefExcerptRows(static_cast<Index>(d.Rows.size()), position);
    f.Line("<table border>");
    f.Line("<tr>");
    f.Line("<TD class='colhead'>No.</td>");
    f.Line("<TD class='colhead'>Name</td>");
    for (std::size_t k = 1; k < d.Columns.size(); ++k)
        if (d.Columns[k] != shared::TypeOfScoreId::MapsPlayed)
            f.Line("<TD class='colhead'>" + site::EscapedNameAt(names, d.Columns[k]) + "</td>");
    f.Line("</tr>");
    // The leader always heads the excerpt.
    if (range.First > 0)
        WriteDebriefRankingRow(d, d.Rows.front(), 1, linked);
    // Ranks are position + 1. When the window starts past position 0, the leader was already
    // written above with rank 1, so a window 7..11 gives ranks 1, 8, 9, 10, 11, 12.
    for (Index k = range.First; k <= range.Last; ++k)
        WriteDebriefRankingRow(d, d.Rows[static_cast<std::size_t>(k)], k + 1, linked);
    f.Line("</Table>");
}

// Row 0 of SinglePlayerWeapons is not shown; rows 1 to SinglePlayerWeaponRows follow. In each row,
// cells[0] is a weapon number into the collection's weapon names and cells[1] the player's score.
// The long form adds text cells 2 to 5 under the four extra headings, in that order.
void WriteWeaponsOfPlayer(DebriefRun& d)
{
    const stats::StatisticsResults& r = d.Run.View.Results;
    const auto& weaponNames = d.Run.Collection().WeaponNames;
    TemplateFrame& f = d.Frame();
    f.Line("<center><table border cellspacing='2' width='350'>");
    f.Line("<caption>Kills, Deaths And Efficiency by Weapon</caption>");
    f.Line("<tr>");
    f.Line("<TD class='colhead'>Name of Weapon</td>");
    std::vector<std::string_view> headings{"Your Score"};
    if (d.Long)
        headings.insert(headings.end(), {"Your Deaths", "Efficiency", "% Frags", "% Average"});
    for (const auto heading : headings) {
        f.Line("<TD class='colhead'>");
        f.Line(heading);
        f.Line("</td>");
    }
    f.Line("</tr>");
    // Clamped to the table's last index, so a count larger than the table cannot read past it; an
    // empty table gives -1 and no rows. The short form then stops at five, so 12 weapons show rows
    // 1 to 5.
    Index rows = std::min<Index>(r.SinglePlayerWeaponRows, static_cast<Index>(r.SinglePlayerWeapons.size()) - 1);
    if (!d.Long)
        rows = std::min<Index>(rows, 5);
    for (Index i = 1; i <= rows; ++i) {
        const auto& cells = r.SinglePlayerWeapons[static_cast<std::size_t>(i)];
        f.Line("<tr>");
        f.Line("<TD class='celltext'>" +
               site::EscapedNameAt(weaponNames, static_cast<long long>(site::DebriefCellNumber(cells[0]))) + "&nbsp;");
        f.Line("</td>");
        f.Line("<td>");
        f.Line(Plain(site::DebriefCellNumber(cells[1])) + "&nbsp;");
        f.Line("</td>");
        if (d.Long) {
            for (std::size_t k = 2; k <= 5; ++k) {
                f.Line("<td>");
                f.Line(site::EscapeHtml(site::DebriefCellText(cells[k])) + (k == 2 ? "&nbsp" : "&nbsp;"));
                f.Line("</td>");
            }
        }
        f.Line("</tr>");
    }
    f.Line("</table></CENTER>");
}

// Lists the player's high score texts two to a row, odd entries on the left and even entries on
// the right. Entries start at index 1 and are HTML-escaped.
void WriteHighscoresOfPlayer(DebriefRun& d)
{
    const stats::StatisticsResults& r = d.Run.View.Results;
    TemplateFrame& f = d.Frame();
    // n is the usable count: SinglePlayerHighScoreCount clamped to the table's last index and
    // never below 0.
    const Index n = std::max<Index>(
        std::min<Index>(r.SinglePlayerHighScoreCount, static_cast<Index>(r.SinglePlayerHighScores.size()) - 1), 0);
    const auto entry = [&](Index k) {
        return k >= 1 && k <= n ? site::EscapeHtml(r.SinglePlayerHighScores[static_cast<std::size_t>(k)])
                                : std::string();
    };
    f.Line("<center><table border celspacing='2'>");
    f.Line("<caption>Your Highscores</caption>");
    if (n == 0) {
        f.Line("<tr>");
        f.Line("<TD class='celltext'>None</td>");
        f.Line("<td>&nbsp;</td>");
        f.Line("</tr>");
    }
    // Two to a row; a short debrief shows ten at most.
    const Index rows = !d.Long && n > 10 ? 5 : (n + 1) / 2;
    for (Index i = 1; i <= rows; ++i) {
        f.Line("<tr>");
        f.Line("<TD class='celltext'>" + entry(2 * i - 1) + "</td>");
        // The right cell is filler when its entry number passes n, which happens only in the last
        // row of an odd count.
        f.Line(2 * i <= n ? "<TD class='celltext'>" + entry(2 * i) + "</td>" : std::string("<td>&nbsp;</td>"));
        f.Line("</tr>");
    }
    f.Line("</table>");
}

// Unlike the weapons table, these tables are read from index 0. cells[0] of each row is a ranking
// position, turned into a name by NameAtPosition; the other cells hold counts or text.
void WriteTargetsAndKillers(DebriefRun& d)
{
    const std::string q(QuoteChar);
    const stats::StatisticsResults& r = d.Run.View.Results;
    TemplateFrame& f = d.Frame();
    // The usable last index: the recorded count, but never past the table's end; -1 for an empty
    // table.
    const auto count = [](const auto& table, Index last) {
        return std::min<Index>(last, static_cast<Index>(table.size()) - 1);
    };
    const Index opponents = count(r.SinglePlayerOpponents, r.SinglePlayerOpponentCount);
    if (!d.Long) {
        const Index killers = count(r.SinglePlayerFavourites, r.SinglePlayerFavouriteCount);
        f.Line("<CENTER><TABLE VALIGN=" + q + "TOP" + q + " BORDER CELLPADDING=2 WIDTH=" + q + "350" + q + ">");
        f.Line("<caption>Your favorite Targets and Killers</caption>");
        f.Line("<TR class='colhead'>");
        f.Line("<TD VALIGN=CENTER WIDTH=" + q + "51%" + q + ">");
        f.Line("<CENTER>Most beloved Targets [Kills]</CENTER>");
        f.Line("</td>");
        f.Line("<TD VALIGN=CENTER WIDTH=" + q + "50%" + q + ">");
        f.Line("Fear these Killers [Deaths]");
        f.Line("</td>");
        f.Line("</tr>");
        // A name with its count where the table has a row with a count; filler elsewhere.
        const auto cell = [&](const auto& table, Index last, Index i) {
            if (i > last)
                return std::string("<td>&nbsp;</td>");
            const auto& cells = table[static_cast<std::size_t>(i)];
            const double value = site::DebriefCellNumber(cells[1]);
            if (value == 0)
                return std::string("<td>&nbsp;</td>");
            return "<TD class='celltext'>" + d.NameAtPosition(static_cast<Index>(site::DebriefCellNumber(cells[0]))) +
                   " [" + Plain(value) + "]" + "</td>";
        };
        // Both columns share one row count: the longer list, capped at index 3, so the short form
        // shows four rows at most. For example, 6 opponents and 2 killers give rows 0..3, with the
        // killers' column filler in row 3.
        const Index m = std::min<Index>(std::max<Index>({opponents, killers, 0}), 3);
        for (Index i = 0; i <= m; ++i) {
            f.Line("<TR class='coldata'>");
            f.Line(cell(r.SinglePlayerOpponents, opponents, i));
            f.Line(cell(r.SinglePlayerFavourites, killers, i));
            f.Line("</tr>");
        }
    } else {
        f.Line("<CENTER><TABLE BORDER CELLPADDING=2 width='350'>");
        f.Line("<caption>Your targets and enemies</caption>");
        f.Line("<TR>");
        for (const char* heading : {"Name", "Kills", "Deaths", "Efficiency", "Balance"}) {
            f.Line("<TD class='colhead'>");
            f.Line(heading);
            f.Line("</td>");
        }
        f.Line("</tr>");
        // The long form lists opponents only, at indexes 0 to at most 9 (ten rows).
        const Index m = std::min<Index>(opponents, 9);
        for (Index i = 0; i <= m; ++i) {
            const auto& cells = r.SinglePlayerOpponents[static_cast<std::size_t>(i)];
            f.Line("<tr>");
            f.Line("<td class='celltext'>" + d.NameAtPosition(static_cast<Index>(site::DebriefCellNumber(cells[0]))) +
                   "</td>");
            // Cells are taken in the order 1, 2, 4, 3 against the headings Kills, Deaths,
            // Efficiency, Balance, so cell 4 is shown under Efficiency and cell 3 under Balance.
            for (const std::size_t k : {1, 2, 4, 3})
                f.Line("<td>" + site::EscapeHtml(site::DebriefCellText(cells[k])) + "</td>");
            f.Line("</tr>");
        }
    }
    f.Line("</table></CENTER>&nbsp;");
}

// Three rows of two: parameters 1 and 2, 3 and 4, 5 and 6. Index 0 is not shown, and a parameter
// past the end of the list prints as an empty cell.
void WriteMissionParameters(DebriefRun& d)
{
    const auto& parameters = d.Run.Options().MissionParameters;
    TemplateFrame& f = d.Frame();
    // The operator's own texts: written as they stand.
    const auto parameter = [&](std::size_t k) { return k < parameters.size() ? parameters[k] : std::string(); };
    f.Line("<table border cellspacing='2' width=100%>");
    f.Line("<caption>Mission Parameters</caption>");
    for (std::size_t k = 1; k <= 5; k += 2) {
        f.Line("<tr>");
        f.Line("<TD class='celltext'>" + parameter(k) + "</td>");
        f.Line("<TD class='celltext'>" + parameter(k + 1) + "</td>");
        f.Line("</tr>");
    }
    f.Line("</table>");
}

// Lays the four player tables out in a two-by-two grid: weapons and high scores on top, targets
// and mission parameters below, each in a top-aligned cell.
void WriteDebriefTables(DebriefRun& d)
{
    const std::string q(QuoteChar);
    TemplateFrame& f = d.Frame();
    f.Line("<TABLE COLS=2 WIDTH=" + q + "100%" + q + ">");
    f.Line("<tr>");
    f.Line("<TD valign='top'>");
    WriteWeaponsOfPlayer(d);
    f.Line("</td>");
    f.Line("<TD valign='top'>");
    WriteHighscoresOfPlayer(d);
    f.Line("</td>");
    f.Line("</tr>");
    f.Line("<tr>");
    f.Line("<TD valign='top'>");
    WriteTargetsAndKillers(d);
    f.Line("</td>");
    f.Line("<TD valign='top'>");
    WriteMissionParameters(d);
    f.Line("</td>");
    f.Line("</tr>");
    f.Line("</table>");
}

// A best score: ".5" below 1; a worst score or an average: "0.5".
std::string BestScoreText(double value) { return shared::FormatNumber(value, IsWhole(value) ? "0" : "#.###"); }
std::string WorstScoreText(double value) { return shared::FormatNumber(value, IsWhole(value) ? "0" : "0.###"); }
// A whole average goes through Plain like the other numbers; any other average uses the "0.###"
// pattern, with at most three decimal places.
std::string AverageText(double value) { return IsWhole(value) ? Plain(value) : shared::FormatNumber(value, "0.###"); }

// Long form only. Both tables are read from index 1. In SinglePlayerMapScores, [0] holds a score
// and [1] a map number into the collection's map names. In SinglePlayerMapAverages, [1] indexes
// SinglePlayerMapAverageNames instead.
void WriteBestAndWorstMaps(DebriefRun& d)
{
    const stats::StatisticsResults& r = d.Run.View.Results;
    const auto& mapNames = d.Run.Collection().MapNames;
    TemplateFrame& f = d.Frame();
    // s and a are the usable counts, each clamped to its table's last index and to at least 0.
    const Index s = std::max<Index>(
        std::min<Index>(r.SinglePlayerMapScoreCount, static_cast<Index>(r.SinglePlayerMapScores.size()) - 1), 0);
    const Index a = std::max<Index>(
        std::min<Index>({r.SinglePlayerMapAverageCount, static_cast<Index>(r.SinglePlayerMapAverages.size()) - 1}), 0);
    const auto mapName = [&](Index i) {
        return site::EscapedNameAt(mapNames,
                                   static_cast<long long>(r.SinglePlayerMapScores[static_cast<std::size_t>(i)][1]));
    };
    const auto score = [&](Index i) {
        return static_cast<double>(r.SinglePlayerMapScores[static_cast<std::size_t>(i)][0]);
    };
    const auto averageName = [&](Index i) {
        return site::EscapedNameAt(r.SinglePlayerMapAverageNames,
                                   static_cast<long long>(r.SinglePlayerMapAverages[static_cast<std::size_t>(i)][1]));
    };
    const auto average = [&](Index i) {
        return static_cast<double>(r.SinglePlayerMapAverages[static_cast<std::size_t>(i)][0]);
    };

    // A player without a result in any map has no map table: no empty table is written.
    if (s == 0 && a == 0)
        return;
    f.Line("<BR>");
    f.Line("<TABLE width='100%'>");
    if (s > 0) {
        f.Line("<tr><td valign='top'>");
        f.Line("<center><table>");
        f.Line("<caption>Best Maps Ever</caption>");
        // The best maps are taken from the end of the score table backwards and the worst from its
        // start, up to ten each. With s = 15 the best list shows entries 15 down to 6 and the
        // worst 1 to 10, so the two lists share entries whenever s is below 20.
        for (Index i = s; i >= std::max<Index>(1, s - 9); --i) {
            f.Line("<tr><td class='celltext'>");
            f.Line(mapName(i) + "</td>");
            f.Line("<td>");
            f.Line(BestScoreText(score(i)));
            f.Line("</td></tr>");
        }
        f.Line("</table></center>");
        f.Line("</td><td valign='top'>");
        f.Line("<center><table>");
        f.Line("<caption>Worst Maps Ever</caption>");
        for (Index i = 1; i <= std::min<Index>(s, 10); ++i) {
            f.Line("<tr><td class='celltext'>");
            f.Line(mapName(i) + "</td>");
            f.Line("<td>" + WorstScoreText(score(i)) + "</td>");
            f.Line("</tr>");
        }
        f.Line("</table></center>");
        f.Line("</td></tr>");
    }
    if (a > 0) {
        f.Line("<tr>");
        f.Line("<td valign='top'><center><table>");
        f.Line("<caption>Best Av. Map Score</caption>");
        // The averages table is read the other way round: best from index 1, worst from the end
        // backwards, again at most ten each.
        for (Index i = 1; i <= std::min<Index>(a, 10); ++i) {
            f.Line("<TR class='coldata'><TD class='celltext'>");
            f.Line(averageName(i));
            f.Line("</td><td>");
            f.Line(AverageText(average(i)));
            f.Line("</td></tr>");
        }
        f.Line("</table></center></td>");
        f.Line("<td valign='top'><center><table>");
        f.Line("<caption>Worst Av. Map Score</caption>");
        for (Index i = a; i >= std::max<Index>(1, a - 9); --i) {
            f.Line("<tr class='coldata'><td class='celltext'>");
            f.Line(averageName(i) + "</td>");
            f.Line("<td>");
            f.Line(AverageText(average(i)));
            f.Line("</td></tr>");
        }
        f.Line("</table></center></td>");
        f.Line("</tr>");
    }
    f.Line("</table>");
}

// Writes the body of the debrief page for ranking position position. That covers a heading with
// the name and place (e.g. "Position: #3/20"), the ranking excerpt and the mission log title with
// the shared stamp. It then adds the four tables and, if one was written, the graph. position must
// be a valid index into Rows.
void WriteDebriefContent(DebriefRun& d, Index position, std::set<Index>& linked)
{
    const std::string q(QuoteChar);
    const store::KVOptions& options = d.Run.Options();
    TemplateFrame& f = d.Frame();
    const Index row = d.Rows[static_cast<std::size_t>(position)];
    f.Line("<h2>MISSION DE-BRIEFING For</h2>");
    f.Line("<table width=100%>");
    f.Line("<tr>");
    f.Line("<TD class='playername' valign='top' width='250'>" + d.Name(row) + "</td>");
    f.Line("<TD class='worlddata' valign='top'>Position: #" + Plain(position + 1) + "/" +
           Plain(static_cast<Index>(d.Rows.size())) + "&nbsp;");
    f.Line("<BR>World: " + site::EscapeHtml(options.GameName) + "</td>");
    f.Line("</tr>");
    f.Line("</table></CENTER>");
    WriteDebriefRankingExcerpt(d, position, linked);
    f.Line("<h1>" + site::EscapeHtml(options.PatchName) + " MISSION LOG " + d.Stamp + "</h1>");
    WriteDebriefTables(d);
    // The image is referenced only when WriteDebriefGraph reported a saved file, so no page points
    // to a graph that was not written. Its size attributes come from the same options the graph
    // was drawn with.
    if (!d.Image.empty())
        f.Line("<center><img src=" + q + std::string(site::ImagesFolderName) + "/" + d.Image + q +
               " HEIGHT=" + Plain(static_cast<double>(options.GraphHeight)) +
               " WIDTH=" + Plain(static_cast<double>(options.GraphWidth)) + "></center>");
}

// The one graph of the debriefs, over the export range; its file name, or "" when none was
// written.
std::string WriteDebriefGraph(TemplateSiteRun& run)
{
    const store::KVOptions& options = run.Options();
    // No graph unless ExGraph is 1 and the export range is 0, 1 or 2; any other setting returns
    // the empty name, and the pages then show no image.
    if (options.ExGraph != 1 || options.ExRange < 0 || options.ExRange > 2)
        return {};
    const shared::SelectionState& selection = run.Selection();
    site::GraphImageRequest image;
    image.Game = selection.SelectedGameID;
    image.Map = selection.SelectedMapID;
    // Without a selected map (id -1), the map index is sent as -1 too, so index and id agree.
    image.MapIndex = selection.SelectedMapID == -1 ? -1 : selection.SelectedMapIndex;
    image.TypeOfScoreId = options.SortBy;
    image.TeamGraph = options.ExCTF == 1;
    image.MapGrid = options.GamesMapsLegend == 1;
    // Every debrief shares this one name. The extension is put in capitals, the form
    // IsTemplateSiteGraphImageName requires when old graph images are cleaned up.
    image.FileName = "DEBRIEF1-1." + shared::AsciiUpper(options.GraphFormat);
    image.Width = options.GraphWidth;
    image.Height = options.GraphHeight;
    image.JpegQuality = site::TemplateSiteJpegQuality;
    return site::SaveGraphImage(run.Session, image) ? image.FileName : std::string();
}

// Writes the index of all debriefs into the page the caller has begun, ends that page and returns
// whether it was written. Positions run across, then down, in g groups of Pos, Name and Score.
bool WriteDebriefIndex(DebriefRun& d)
{
    const std::string q(QuoteChar);
    TemplateSiteRun& run = d.Run;
    const auto& fragTot = run.View.Results.FragTot;
    const Id sortId = run.Collection().SortByTypeOfScore;
    const auto n = static_cast<Index>(d.Rows.size());
    // n / 17 + 1 groups per line, capped at 3: 10 players give 1, 17 to 33 give 2, and 34 or more
    // give 3.
    const Index g = std::min<Index>(n / 17 + 1, 3);
    TemplateFrame& f = d.Frame();
    f.Line("<TABLE BORDER>");
    f.Line("<tr>");
    for (Index j = 0; j < g; ++j)
        f.Line("<TD class='colhead'>Pos</td><TD class='colhead'>Name</td><TD class='colhead'>Score</td>");
    f.Line("</tr>");
    for (Index i = 0; i < n; i += g) {
        f.Line("<tr>");
        for (Index j = 0; j < g; ++j) {
            const Index k = i + j;
            if (k >= n) {
                // Past the last player the line is padded with empty cells, so every line has g
                // groups.
                f.Line("<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>");
                continue;
            }
            const Index row = d.Rows[static_cast<std::size_t>(k)];
            f.Line("<td>" + Plain(k + 1) + ".</td>");
            // A name links only to a page the session's writing record holds as written, so failed
            // or unwritten pages stay plain text.
            f.Line("<TD class='celltext'>" +
                   (run.PageWritten(DebriefPageName(row))
                        ? "<a href=" + q + DebriefPageName(row) + q + ">" + d.Name(row) + "</a>"
                        : d.Name(row)) +
                   "</td>");
            // The score is the row's value in SortByTypeOfScore, which SelectExportTable set to
            // the export's options.SortBy.
            f.Line("<td>" + Plain(fragTot.Get(row, sortId)) + "</td>");
        }
        f.Line("</tr>");
    }
    f.Line("</Table>");
    return f.EndTemplatePage();
}

} // namespace

// No padding: row 7 gives "debrief7.html". IsTemplateSitePageName matches this pattern when old
// pages are cleaned up.
std::string DebriefPageName(Index row) { return "debrief" + Plain(row) + ".html"; }

// Copies the display's columns; only the short form changes them. For example, 15 columns, with
// Total and Mod Total not the sort category, become positions 0..11 with Total at 10 and Mod Total
// at 11. With 11 columns only position 10 is replaced. An id of 0 or below leaves its column as it
// was.
std::vector<Id> DebriefDisplayColumns(std::span<const Id> displayColumns, bool longForm, Id sortId, Id totalId,
                                      Id modTotalId)
{
    std::vector<Id> columns(displayColumns.begin(), displayColumns.end());
    if (longForm)
        return columns;
    if (columns.size() > 12)
        columns.resize(12);
    if (columns.size() > 11 && modTotalId != sortId && modTotalId > 0)
        columns[11] = modTotalId;
    if (columns.size() > 10 && totalId != sortId && totalId > 0)
        columns[10] = totalId;
    return columns;
}

// Leaves the run in the Ranking view with its display recalculated. The returned set records which
// rows get pages, but not their ranking order.
std::set<Index> PlannedDebriefRows(TemplateSiteRun& run)
{
    SelectExportTable(run, shared::TableView::Ranking);
    views::DisplayData(run.View, true, false);
    const auto rows = run.View.Display.ListedRows();
    return {rows.begin(), rows.end()};
}

// Recalculates the Single Player view, fixes rows and columns, draws the graph, then writes each
// page. Next it rewrites pages that link failed ones, prunes DebriefRows, and writes the index
// with template pair 5.
bool WritePlayerDebriefs(TemplateSiteRun& run)
{
    store::Collection& collection = run.Collection();
    const store::KVOptions& options = run.Options();
    views::DisplayState& display = run.View.Display;
    // The Single Player view's recalculation also keeps each player's map series.
    SelectExportTable(run, shared::TableView::SinglePlayer);
    // An aborted recalculation returns before any page, graph or index is written.
    if (views::DisplayData(run.View, true, false) == views::DisplayOutcome::Aborted) {
        run.Ui().StatusText("The player debriefs were stopped (Escape) before their first page.");
        return false;
    }

    DebriefRun d(run);
    d.Long = options.LongDebriefs == 1;
    const auto listed = display.ListedRows();
    d.Rows.assign(listed.begin(), listed.end());
    const auto n = static_cast<Index>(d.Rows.size());
    // DisplayColumnCount is clamped to 0 and to the vector's size, so a count out of step with
    // DisplayColumns cannot make the span reach past it.
    const std::span<const Id> shown(
        display.DisplayColumns.data(),
        std::min<std::size_t>(display.DisplayColumns.size(),
                              static_cast<std::size_t>(std::max<Index>(display.DisplayColumnCount, 0))));
    d.Columns = DebriefDisplayColumns(shown, d.Long, collection.SortByTypeOfScore, collection.TotalTypeID,
                                      collection.ModTotalTypeID);
    // The statistics get the excerpt's columns without position 0, which holds nothing; one column
    // or none gives an empty span.
    const std::span<const Id> tableColumns =
        d.Columns.size() > 1 ? std::span<const Id>(d.Columns).subspan(1) : std::span<const Id>();

    run.Ui().Progress(0, n);
    run.Ui().StatusText("Writing Player Debriefs ...");
    run.Ui().ProcessEvents();

    // The graph is drawn before any page, so each page knows whether to show it.
    d.Image = WriteDebriefGraph(run);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The current local time is read once, so every page of this run carries the same stamp.
    localtime_r(&now, &local);
    d.Stamp = site::MissionLogStamp(local);

    // One set per ranking position, holding the rows that page linked; a slot is filled only when
    // its page was written.
    std::vector<std::set<Index>> linkedRows(d.Rows.size());
    // PrepareDebriefs, just below, then runs under the export's sort category.
    collection.SortTypeID = options.SortBy;
    // What every debrief shares is computed once for the whole ranking.
    const stats::DebriefCommon common = stats::PrepareDebriefs(collection, run.View.Results, d.Rows, tableColumns);
    // Writes the page for ranking position i. SortTypeID is set again before each
    // CalculateSinglePlayer, so each page starts from the export's sort category. When
    // EndTemplatePage fails, linked is dropped and the slot keeps its earlier set.
    const auto writePage = [&](Index i) {
        collection.SortTypeID = options.SortBy;
        stats::CalculateSinglePlayer(i, collection, run.View.Results, d.Rows, common);
        const Index row = d.Rows[static_cast<std::size_t>(i)];
        std::set<Index> linked;
        run.Frame.BeginTemplatePage(DebriefPageName(row));
        WriteDebriefContent(d, i, linked);
        if (d.Long)
            WriteBestAndWorstMaps(d);
        if (!run.Frame.EndTemplatePage())
            return false;
        linkedRows[static_cast<std::size_t>(i)] = std::move(linked);
        return true;
    };

    bool ok = true;
    for (Index i = 0; i < n; ++i) {
        run.Ui().Progress(i, n);
        run.Ui().ProcessEvents();
        // A failed page's row goes into Unwritten, so the excerpts of pages written after it show
        // that name as text.
        if (!writePage(i)) {
            d.Unwritten.insert(d.Rows[static_cast<std::size_t>(i)]);
            ok = false;
        }
        // Escape stops the section at once: DebriefRows keeps only the pages written so far, no
        // rewrite pass runs and the index is not written.
        if (run.Aborted()) {
            std::erase_if(run.DebriefRows, [&](Index row) { return !run.PageWritten(DebriefPageName(row)); });
            run.Ui().Progress(0, 0);
            return false;
        }
    }
    // A page that links one that could not be written is written again with the name as text.
    for (Index i = 0; i < n && !d.Unwritten.empty(); ++i) {
        // Only pages written before a failure can still link it. A page that failed itself is
        // skipped, and a rewrite that fails again only turns ok false.
        const auto& linked = linkedRows[static_cast<std::size_t>(i)];
        if (d.Unwritten.contains(d.Rows[static_cast<std::size_t>(i)]) ||
            std::none_of(linked.begin(), linked.end(), [&](Index r) { return d.Unwritten.contains(r); }))
            continue;
        if (!writePage(i))
            ok = false;
    }

    // Later sections link only the pages that are there.
    std::erase_if(run.DebriefRows, [&](Index row) { return !run.PageWritten(DebriefPageName(row)); });

    // Template pair 5 is loaded for the index page; WriteDebriefIndex ends the page begun here.
    run.Frame.LoadTemplate(5);
    run.Frame.BeginTemplatePage(std::string(DebriefIndexPageName));
    // The index is written even when some page failed; ok is combined after the call, so
    // short-circuiting cannot skip it.
    ok = WriteDebriefIndex(d) && ok;
    run.Ui().Progress(0, 0);
    return ok;
}

} // namespace templatesite
