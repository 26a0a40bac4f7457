/*
 * Writes the games-and-maps section of the template site, then the index pages that lead to it.
 * WriteGameAndMapPages walks the export range. For each game or map it sets the selection and
 * recalculates run.View through Recalculate, then WritePage opens a template page,
 * WriteMapPageBody fills it from the freshly calculated table, and the page is closed. Each page
 * that is written adds a row to run.MapIndexTable: a game row, then rows for that game's maps.
 * WriteMapIndexPages reads that order to build the list, the select boxes and the frameset. A page
 * body must be written only after Recalculate, because every writer reads the last calculated
 * run.View.
 */
#include "templatesite/TemplateMaps.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "site/GraphImages.h"
#include "site/HtmlText.h"
#include "stats/ClanScores.h"
#include "templatesite/TemplateRanking.h"
#include "views/DisplayHub.h"

#include <algorithm>
#include <span>

namespace templatesite {
namespace {

using shared::Index;

std::string Plain(double value) { return shared::PlainNumberText(value); }

// The name at data row `row`, inserted as it stands with no EscapeHtml here; an empty string when
// the row is outside the list.
std::string PlayerName(const TemplateSiteRun& run, Index row)
{
    const auto& names = run.HTMLPlayerNames();
    return row >= 0 && static_cast<std::size_t>(row) < names.size() ? names[static_cast<std::size_t>(row)]
                                                                    : std::string();
}

// An empty string stands in for any index outside names, so a short name table never stops a page.
std::string NameAt(const std::vector<std::string>& names, Index i)
{
    return i >= 0 && static_cast<std::size_t>(i) < names.size() ? names[static_cast<std::size_t>(i)] : std::string();
}

template <typename T>
T At(const std::vector<T>& values, Index i, T otherwise)
{
    return i >= 0 && static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : otherwise;
}

// DisplayCount clamped into 0 .. DisplayList.size(): a count of -1 gives 0, and a count of 30 with
// 25 listed entries gives 25, so loops over ListedRow stay in range.
Index ListedCount(const TemplateSiteRun& run)
{
    const auto& display = run.View.Display;
    return std::min<Index>(std::max<Index>(display.DisplayCount, 0), static_cast<Index>(display.DisplayList.size()));
}

// -1 for game or map means "all". The selection must be set before DisplayData, because every page
// writer reads the table that call leaves in run.View.
void Recalculate(TemplateSiteRun& run, shared::Id game, shared::Id map, Index mapIndex)
{
    auto& selection = run.Selection();
    selection.SelectedGameID = game;
    selection.SelectedMapID = map;
    selection.SelectedMapIndex = mapIndex;
    views::DisplayData(run.View, true, false);
}

// Writes the open page's body and ends it; true when the page is on disk.
bool WritePage(TemplateSiteRun& run, const std::string& pageName, Index gameIndex)
{
    // The page is framed by whatever template pair was loaded last. WriteGameAndMapPages loads
    // none itself, so the caller's pair frames every game and map page.
    run.Frame.BeginTemplatePage(pageName);
    WriteMapPageBody(run, gameIndex);
    return run.Frame.EndTemplatePage();
}

void WriteGraphImage(TemplateSiteRun& run)
{
    const store::KVOptions& options = run.Options();
    const auto& selection = run.Selection();
    site::GraphImageRequest image;
    image.Game = selection.SelectedGameID;
    image.Map = selection.SelectedMapID;
    // With no map selected the index is forced to -1, so a map index left in the selection is not
    // sent with an all-maps graph.
    image.MapIndex = selection.SelectedMapID == -1 ? -1 : selection.SelectedMapIndex;
    image.TypeOfScoreId = options.SortBy;
    image.TeamGraph = options.ExCTF == 1;
    image.MapGrid = options.GamesMapsLegend == 1;
    image.FileName = site::MapGraphImageName(selection.SelectedGameID, selection.SelectedMapID, options.GraphFormat);
    image.Width = options.GraphWidth;
    image.Height = options.GraphHeight;
    image.JpegQuality = site::TemplateSiteJpegQuality;
    // The page links only an image that is there.
    if (site::SaveGraphImage(run.Session, image))
        run.Frame.Line("<center><br><br><img src='images/" + image.FileName + "'></center>");
}

} // namespace

// The page names are built from table positions, not ids: GamePageName(3) gives "game3.html" and
// MapPageName(7) gives "map7.html".
std::string GamePageName(Index gameIndex) { return "game" + Plain(static_cast<double>(gameIndex)) + ".html"; }
std::string MapPageName(Index mapIndex) { return "map" + Plain(static_cast<double>(mapIndex)) + ".html"; }
// The row is the game's position in MapIndexTable plus one, so a game entry at position 0 gets
// "selboxm1.html".
std::string MapChooserPageName(Index row) { return "selboxm" + Plain(static_cast<double>(row)) + ".html"; }

bool WriteGameAndMapPages(TemplateSiteRun& run)
{
    // Cleared first so the index pages list only pages written in this run.
    run.MapIndexTable.clear();
    const store::KVOptions& options = run.Options();
    const store::Collection& collection = run.Collection();
    SelectExportTable(run, shared::TableView::Ranking);
    const auto range = static_cast<shared::ExportRange>(options.ExRange);
    // Counts are capped by the id tables' sizes, so GameIDs and MapIDs are never read past their
    // end below.
    const Index gameCount = std::min<Index>(collection.GameCount, static_cast<Index>(collection.GameIDs.size()));
    const Index mapCount = std::min<Index>(collection.MapCount, static_cast<Index>(collection.MapIDs.size()));

    run.Ui().StatusText("Writing Maps ...");
    run.Ui().Progress(0, gameCount);
    bool ok = true;
    if (range == shared::ExportRange::All) {
        Recalculate(run, -1, -1, -1);
        // WritePage is evaluated before `&& ok`, so a failed page never stops later pages from
        // being written; ok only remembers the failure.
        ok = WritePage(run, "gameall.html", -1) && ok;
    }
    run.Ui().ProcessEvents();

    // LastGame starts at the last game. With no games, firstGame is -1, the max below lifts it to
    // 0 and the loop does not run.
    const Index firstGame = range == shared::ExportRange::LastGame ? gameCount - 1 : 0;
    for (Index i = std::max<Index>(firstGame, 0); i < gameCount; ++i) {
        run.Ui().Progress(i, gameCount);
        run.Ui().ProcessEvents();
        const shared::Id gameId = collection.GameIDs[static_cast<std::size_t>(i)];
        // LastMapOfLastGame writes no game pages and adds no game rows, so no per-game map chooser
        // exists later for that range.
        if (range != shared::ExportRange::LastMapOfLastGame) {
            Recalculate(run, gameId, -1, -1);
            const std::string page = GamePageName(i);
            if (WritePage(run, page, i))
                run.MapIndexTable.push_back({true, NameAt(collection.GameNames, i), page});
            else
                ok = false;
        }
        // For LastMapOfLastGame, k starts at the last map, so each game checks only that one map.
        // k >= 0 also stops the loop when mapCount is 0 (k would be -1).
        for (Index k = range == shared::ExportRange::LastMapOfLastGame ? mapCount - 1 : 0; k >= 0 && k < mapCount;
             ++k) {
            // A map belongs to this game only through MapGameIDs. A position past that table reads
            // -1 and is skipped like any other game's map.
            if (At<shared::Id>(collection.MapGameIDs, k, -1) != gameId)
                continue;
            const std::string page = MapPageName(k);
            // Every map page of the range is written anew, OnlyUpdate or not: the old site's
            // pages are replaced whole, so none of them can stand in for one.
            Recalculate(run, gameId, collection.MapIDs[static_cast<std::size_t>(k)], k);
            // A map with fewer than two listed players gets neither a page nor an index row; game
            // pages have no such limit.
            if (ListedCount(run) > 1) {
                if (WritePage(run, page, i))
                    run.MapIndexTable.push_back({false, NameAt(collection.MapNames, k), page});
                else
                    ok = false;
            }
            run.Ui().ProcessEvents();
            // Escape returns at once: pages already on disk stay, but the index pages are not
            // rewritten.
            if (run.Aborted())
                return false;
        }
        if (run.Aborted())
            return false;
    }
    // Progress(0, 0) clears the progress bar before the index pages are written.
    run.Ui().Progress(0, 0);
    // The index pages are written even when a game or map page failed; the earlier failure still
    // makes the result false.
    return WriteMapIndexPages(run) && ok;
}

void WriteMapPageBody(TemplateSiteRun& run, Index gameIndex)
{
    run.Ui().ProcessEvents();
    const store::KVOptions& options = run.Options();
    const store::Collection& collection = run.Collection();
    const auto& selection = run.Selection();
    std::string gameText;
    // If only a map were selected (game -1, map set), neither branch matches and the game text
    // stays empty.
    if (selection.SelectedGameID == -1 && selection.SelectedMapID == -1)
        gameText = "All Games";
    else if (selection.SelectedGameID != -1)
        gameText = site::EscapeHtml(NameAt(collection.GameNames, gameIndex));
    const std::string mapText = selection.SelectedGameID == -1 || selection.SelectedMapID == -1
                                    ? std::string("All Maps")
                                    : site::EscapeHtml(NameAt(collection.MapNames, selection.SelectedMapIndex));
    run.Frame.Line("<div class='gamename'>Game: " + gameText + "</div>");
    run.Frame.Line("<div class='mapname'>Map: " + mapText + "</div><br>");

    // The team tables come first, and only for a CTF export of a single map, because
    // WriteTeamTables ends with the "Individual Players" heading for what follows.
    if (options.ExCTF == 1 && selection.SelectedMapID != -1)
        WriteTeamTables(run);
    // The kill matrix takes precedence over the ranking table; with both options off the page has
    // no player table.
    if (options.ExMap == 1)
        WriteMapMatrix(run);
    else if (options.ExTableAsRanking == 1)
        WriteRankingTable(run, 0, ListedCount(run) - 1);
    if (options.ExGraph == 1)
        WriteGraphImage(run);
}

void WriteMapMatrix(TemplateSiteRun& run)
{
    const auto& display = run.View.Display;
    const auto& results = run.View.Results;
    const store::Collection& collection = run.Collection();
    // Only the first MatrixMaxPlayers listed rows appear; with 150 listed players, rows and
    // columns stop at 100.
    const Index n = std::min(ListedCount(run), MatrixMaxPlayers);
    // Maps a display position to a data row. Names, debrief links and scores are all looked up by
    // data row.
    const auto row = [&](Index k) { return display.ListedRow(k); };

    run.Frame.Line("<table border>");
    std::string header = "<tr><td>&nbsp;</td>";
    for (Index j = 0; j < n; ++j) {
        header += "<TD class='colhead'>";
        // The debrief page is named by data row, not display position, matching the ranking
        // table's links.
        if (run.LinksDebrief(row(j)))
            header +=
                "<a href='debrief" + Plain(static_cast<double>(row(j))) + ".html'>" + PlayerName(run, row(j)) + "</a>";
        else
            header += PlayerName(run, row(j));
        header += "</td>";
    }
    run.Frame.Line(header + "</tr>");

    for (Index r = 0; r < n; ++r) {
        std::string line = "<tr><TD class='celltext'>" + PlayerName(run, row(r)) + "</td>";
        for (Index j = 0; j < n; ++j)
            line += "<td>" + Plain(results.PlayerVsPlayer.Get(row(j), row(r))) + "</td>";
        run.Frame.Line(line + "</tr>");
    }

    // Column 0 of the display is skipped; each shown category from column 1 on gets one row under
    // the kill rows, in display column order.
    for (Index p = 1; p < display.DisplayColumnCount; ++p) {
        const shared::Id t = display.ColumnType(p);
        std::string line = "<tr><TD class='celltext'>" + site::EscapedNameAt(collection.TypeOfScoreNames, t) + "</td>";
        for (Index j = 0; j < n; ++j) {
            const double value = results.FragTot.Get(row(j), t);
            // Cells whose grade is Maximum get the highscore class; CategoryValueText formats the
            // value per category, with Plain as the number formatter.
            line += display.CellGrade.Get(t, row(j)) == views::Grade::Maximum ? "<TD class='highscorecolor'>" : "<td>";
            line += shared::CategoryValueText(t, value, Plain) + "</td>";
        }
        run.Frame.Line(line + "</tr>");
        run.Frame.Line("");
    }
    run.Frame.Line("</table>");
}

void WriteTeamTables(TemplateSiteRun& run)
{
    auto& selection = run.Selection();
    auto& results = run.View.Results;
    const auto& display = run.View.Display;
    store::Collection& collection = run.Collection();
    const Index n = ListedCount(run);
    // A view of the first n listed rows only; CalculateClanScores and the team lists both use this
    // same set.
    const std::span<const Index> listed(display.DisplayList.data(), static_cast<std::size_t>(n));

    // CalculateClanScores runs with the view set to CtfTeamScores, and the previous view is
    // restored right after, so later pages see the caller's view unchanged.
    const auto keptView = selection.CurrentView;
    selection.CurrentView = shared::TableView::CtfTeamScores;
    stats::CalculateClanScores(collection, results, selection, listed);
    selection.CurrentView = keptView;
    // If no listed player has a team other than 0, nothing is written, not even the "Individual
    // Players" heading.
    if (std::none_of(listed.begin(), listed.end(), [&](Index r) { return results.Map.PlayerTeam(r) != 0; }))
        return;

    const std::string q(QuoteChar);
    // Lists the listed players whose team number equals `team`; team 1 goes under Blue and team 2
    // under Red.
    const auto members = [&](std::int32_t team) {
        for (const Index r : listed)
            if (results.Map.PlayerTeam(r) == team)
                run.Frame.Line(PlayerName(run, r) + "<BR>");
    };
    // The team block is a table of its own, so the page stays well formed.
    run.Frame.Line("<center><table border>");
    run.Frame.Line("<tr>");
    run.Frame.Line("<td>&nbsp</td>");
    run.Frame.Line("<TD VALIGN=" + q + "TOP" + q + "BGCOLOR=" + q + "Blue" + q + ">" + "Blue Team<ul>");
    members(1);
    run.Frame.Line("</UL></td>");
    run.Frame.Line("<TD VALIGN=" + q + "TOP" + q + "BGCOLOR=" + q + "Red" + q + ">Red Team<ul>");
    members(2);
    run.Frame.Line("</ul></td></tr>");
    // One row for every category id 1 .. LastTypeOfScoreID, whether or not that category is
    // displayed elsewhere.
    for (shared::Id t = 1; t <= collection.LastTypeOfScoreID; ++t) {
        std::string line =
            "<TR align=right><TD align=left>" + site::EscapedNameAt(collection.TypeOfScoreNames, t) + "</td>";
        // Score columns run from 0 to ClanScoreTop inclusive. Column 0 is blue and column 1 is
        // red; any further column is uncoloured.
        for (Index g = 0; g <= results.ClanScoreTop; ++g) {
            line += g == 0   ? "<TD BGCOLOR=" + q + "BLUE" + q + ">"
                    : g == 1 ? "<TD BGCOLOR=" + q + "RED" + q + ">"
                             : "<td>";
            const auto& sums = results.ClanScores;
            // A team or category missing from ClanScores is printed as 0 instead of being read out
            // of range.
            const double value = static_cast<std::size_t>(g) < sums.size() &&
                                         static_cast<std::size_t>(t) < sums[static_cast<std::size_t>(g)].size()
                                     ? sums[static_cast<std::size_t>(g)][static_cast<std::size_t>(t)]
                                     : 0.0;
            line += Plain(value) + "</td>";
        }
        run.Frame.Line(line + "</tr>");
    }
    run.Frame.Line("</table></center><br><br><br>");
    run.Frame.Line("<h2>Individual Players</h2>");
}

bool WriteMapIndexPages(TemplateSiteRun& run)
{
    const store::KVOptions& options = run.Options();
    const auto& rows = run.MapIndexTable;
    const bool allGames = static_cast<shared::ExportRange>(options.ExRange) == shared::ExportRange::All;
    bool ok = true;

    // "indmap.html": each game with the list of its maps.
    run.Frame.LoadTemplate(7);
    run.Frame.BeginTemplatePage(std::string(MapIndexPageName));
    run.Frame.Line("<table><tr><td>");
    // Each game row opens a nested list that is closed before the next game row or after the last
    // row. Map rows that come before any game row stay outside a nested list.
    bool listOpen = false;
    for (const auto& row : rows) {
        if (row.IsGame) {
            if (listOpen)
                run.Frame.Line("</ul>");
            run.Frame.Line("<li class='gamename'><a href='" + row.File + "'>" + site::EscapeHtml(row.Name) +
                           "</a></li>");
            run.Frame.Line("<ul>");
            listOpen = true;
        } else {
            run.Frame.Line("<li class='mapname'><a href='" + row.File + "'>" + site::EscapeHtml(row.Name) +
                           "</a></li>");
        }
    }
    if (listOpen)
        run.Frame.Line("</ul>");
    run.Frame.Line("</td></tr></table>");
    ok = run.Frame.EndTemplatePage() && ok;

    // The game chooser.
    run.Frame.LoadTemplate(8);
    run.Frame.BeginTemplatePage("selboxga.html");
    run.Frame.Line("<option value=nothing>Select a game");
    run.Frame.Line("<option value='nothing'>------------");
    if (allGames) {
        run.Frame.Line("<option value='selboxag.html'>All Games");
        run.Frame.Line("<option value='nothing'>------------");
    }
    // The option value uses the same row+1 numbering as the chooser pages written below, so both
    // point to the same file.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].IsGame)
            run.Frame.Line("<option value='" + MapChooserPageName(static_cast<Index>(r + 1)) + "'>" +
                           site::EscapeHtml(rows[r].Name));
    ok = run.Frame.EndTemplatePage() && ok;

    // The map choosers: all maps, then the maps of each game.
    run.Frame.LoadTemplate(9);
    if (allGames) {
        run.Frame.BeginTemplatePage("selboxag.html");
        run.Frame.Line("<option value=nothing>Select a Map");
        run.Frame.Line("<option value='nothing'>------------");
        run.Frame.Line("<option value='gameall.html'>All Games");
        run.Frame.Line("<option value='nothing'>------------");
        for (const auto& row : rows)
            if (!row.IsGame)
                run.Frame.Line("<option value='" + row.File + "'>" + site::EscapeHtml(row.Name));
        ok = run.Frame.EndTemplatePage() && ok;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].IsGame)
            continue;
        run.Frame.BeginTemplatePage(MapChooserPageName(static_cast<Index>(r + 1)));
        run.Frame.Line("<option value='nothing'>Select a Map");
        run.Frame.Line("<option value='nothing'>------------");
        run.Frame.Line("<option value='" + rows[r].File + "'>All Maps of Game");
        run.Frame.Line("<option value='nothing'>------------");
        // A game's maps are the rows after its game row, up to the next game row. This relies on
        // WriteGameAndMapPages pushing each game row before its maps.
        for (std::size_t m = r + 1; m < rows.size() && !rows[m].IsGame; ++m)
            run.Frame.Line("<option value='" + rows[m].File + "'>" + site::EscapeHtml(rows[m].Name));
        ok = run.Frame.EndTemplatePage() && ok;
    }

    // The frameset, with no template. A frame without a start page (no game entry) stays empty.
    std::string dataStart;
    std::string mapsStart;
    // With all games, the frames open on gameall.html and the all-maps chooser; otherwise they
    // open on the first game row's page and its chooser.
    if (allGames) {
        dataStart = "gameall.html";
        mapsStart = "selboxag.html";
    } else {
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].IsGame) {
                dataStart = rows[r].File;
                mapsStart = MapChooserPageName(static_cast<Index>(r + 1));
                break;
            }
    }
    // A frame gets a src only for a page recorded as written, so a failed or skipped page leaves
    // its frame empty instead of pointing at a missing file.
    const auto source = [&](const std::string& page) {
        return run.PageWritten(page) ? " src='" + page + "'" : std::string();
    };
    std::string frameset;
    for (const std::string& line : {
             std::string("<html>"),
             std::string("<head>"),
             std::string("<title>Korvalo Map Stats</title>"),
             std::string("</head>"),
             std::string("<frameset rows=45,* border=0 frameborder=0 framespacing=0 width=100%>"),
             std::string("  <frameset cols='50%,*' border=0 frameborder=0 framespacing=0>"),
             "   <frame name='games'" + source("selboxga.html") + " scrolling=no marginheight=1 marginwidth=10>",
             "   <frame name='maps'" + source(mapsStart) + " scrolling=no marginheight=1 marginwidth=0>",
             std::string("  </frameset>"),
             " <frame name='data'" + source(dataStart) + ">",
             std::string("</frameset>"),
             std::string("<body><p>You need a browser capable of displaying frames. Get the lates version of "
                         "Netscape</p></body>"),
             std::string("</html>"),
         })
        frameset += line + "\r\n";
    const std::string framesetName(MapFramesetPageName);
    // The frameset goes straight to disk, not through Frame, so it is added to WrittenPages here
    // to keep PageWritten accurate.
    if (site::WritePageFile(site::PagePath(options, framesetName), frameset, run.Writing()))
        run.Writing().WrittenPages.insert(framesetName);
    else
        ok = false;
    return ok;
}

} // namespace templatesite
