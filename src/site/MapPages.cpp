/*
 * Builds the maps-and-games section of the site. MapsAndGamesToHTML walks the export range and,
 * for each entry, sets the view's shared selection and recalculates through DisplayData.
 * CurMapToHTML then writes that entry's page and adds its line to the index text kept in a
 * MapSection. After the walk the index is wrapped in IndexFrameHead and written. The frameset page
 * follows only when a content page and the index both exist. The view's selection and sort fields
 * keep the values of the last entry.
 */
#include "site/MapPages.h"

#include "shared/NumberFormat.h"
#include "site/HtmlText.h"
#include "site/MapTables.h"
#include "views/DisplayHub.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace site {
namespace {

using shared::Id;
using shared::Index;

std::string Number(double value) { return shared::PlainNumberText(value); }

// The leading whole number of a font size setting such as "12" or "12px"; 0 without one.
long long LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t end = i;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    const std::size_t digits = end;
    // Skips leading white space and takes one optional sign, then at most 9 digits, so the value
    // always fits in a long long: "12px" gives 12 and "-3" gives -3.
    while (end < text.size() && end - digits < 9 && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    // A lone sign or text such as "px" has no digits and counts as 0.
    if (end == digits)
        return 0;
    // Parsing starts at i, so the sign is included: "+14" gives 14.
    return std::strtoll(text.substr(i, end - i).c_str(), nullptr, 10);
}

// " 20" or "-2": the blank gives way to the minus sign.
std::string ComputedSize(long long size)
{
    // With size 12 the H1 entry is " 20"; with size 0 the SMALL entry is "-2", with no blank.
    return size < 0 ? Number(static_cast<double>(size)) : " " + Number(static_cast<double>(size));
}

// State carried through one section export: the session and view it writes from, the index entries
// gathered so far, the first page that is present, and whether every write succeeded.
struct MapSection
{
    ExportSession& Session;
    views::ViewContext& View;
    std::string Index; // the index frame's entries, CR LF after each
    // The first content page that is present; the frameset shows it in its content frame.
    std::string FirstPage;
    // Cleared by any failed page or index write and never set back to true.
    bool Ok = true;
};

// A negative index is the all-games entry. An index past the name list gives an empty name rather
// than failing.
std::string GameText(const store::Collection& c, Index gameIndex)
{
    if (gameIndex < 0)
        return "All Games";
    return gameIndex < static_cast<Index>(c.GameNames.size()) ? c.GameNames[static_cast<std::size_t>(gameIndex)]
                                                              : std::string();
}

// Every page shows the ranking view with no weapon filter and clans kept apart, sorted by the
// export's sort category whatever was chosen on screen. DisplayData then refills the view's
// display and results for the selection the caller set just before.
void Recalculate(MapSection& s)
{
    s.View.Selection.CurrentView = shared::TableView::Ranking;
    s.View.Selection.WeaponFilter = 0;
    s.View.Selection.ClansAsPlayers = false;
    s.View.Collection.SortTypeID = s.Session.Style.ExportSortID;
    s.View.Collection.SortByTypeOfScore = s.Session.Style.ExportSortID;
    views::DisplayData(s.View, true, false);
}

// One index entry and its page for the current selection.
void CurMapToHTML(MapSection& s, Index gameIndex)
{
    ExportSession& session = s.Session;
    const store::KVOptions& options = session.Options;
    const store::Collection& c = s.View.Collection;
    const auto& selection = s.View.Selection;
    const std::string& q = session.Style.PageQuote;
    // Gives the UI a turn to handle pending events before each page.
    s.View.Ui.ProcessEvents();

    const Id game = selection.SelectedGameID;
    const Id map = selection.SelectedMapID;
    const Index mapIndex = selection.SelectedMapIndex;
    std::string page;
    std::string mapText = "All Maps";
    std::string before;
    std::string after;
    // Three kinds of entry: both IDs -1 is the all-games page, a map ID of -1 alone is a game
    // page, and anything else is a map page (game 3, map 7 gives "g3m7.html"). before holds the
    // link opening and after holds the link text and close, so an entry without a page can keep
    // its text without the link.
    if (game == -1 && map == -1) {
        page = "g-1.html";
        before = "<A HREF=" + q + page + q + " TARGET=" + q + "maps" + q + " >";
        after = "All Games</A>";
    } else if (map == -1) {
        page = "g" + Number(game) + ".html";
        before = "<P><A HREF=" + q + page + q + " TARGET=" + q + "maps" + q + " >";
        after = EscapeHtml(GameText(c, gameIndex)) + "</A>";
    } else {
        page = "g" + Number(game) + "m" + Number(map) + ".html";
        if (mapIndex >= 0 && mapIndex < static_cast<Index>(c.MapNames.size()))
            mapText = ShownMapName(c.MapNames[static_cast<std::size_t>(mapIndex)]);
        before = "<ul><LI><small><A HREF=" + q + page + q + " TARGET=" + q + "maps" + q + " >";
        after = "    " + EscapeHtml(mapText) + "</A></small></LI></ul>";
    }

    // With OnlyUpdate an existing page is not written again. It is still added to WrittenPages
    // below, so player links and the index treat it as present.
    bool present = options.OnlyUpdate == 1 && HTMLFileExists(options, page);
    if (!present) {
        HtmlPage html(options, session.Style, page,
                      "Game: " + EscapeHtml(GameText(c, gameIndex)) + "<br>Map: " + EscapeHtml(mapText));
        TableSource source = CurrentTable(s.View, session.HTMLPlayerNames, {});
        source.LinkPlayerPages = options.ExIndvPlayer == 1;
        source.WrittenPages = &session.Writing.WrittenPages;
        // Team colours and the team table need a single map; the all-games and game pages have map
        // index -1.
        source.ColourTeams = options.ExCTF == 1 && mapIndex != -1;
        source.Quote = q;
        if (options.ExCTF == 1 && mapIndex != -1)
            ExportTeamScores(html, source, s.View.Collection, s.View.Results, s.View.Selection,
                             session.Style.PageTableStart);
        // A nonzero ExTableAsRanking prints the ranking cut to the display's row count; zero
        // prints the kill matrix.
        if (options.ExTableAsRanking != 0)
            ExportMapAsRanking(html, source, s.View.Display.DisplayCount);
        else
            ExportMapAsMatrix(html, source);
        // The image tag is added only when SaveGraphImage reports success, so a failed graph
        // leaves no reference to a missing image.
        if (options.ExGraph == 1) {
            GraphImageRequest image;
            image.Game = game;
            image.Map = map;
            image.MapIndex = mapIndex;
            image.TypeOfScoreId = session.Style.ExportSortID;
            image.TeamGraph = options.ExCTF == 1;
            image.MapGrid = options.GamesMapsLegend == 1;
            image.FileName = MapGraphImageName(game, map, options.GraphFormat);
            image.Width = options.GraphWidth;
            image.Height = options.GraphHeight;
            if (SaveGraphImage(session, image))
                html.Line("<center><br><br><img src=" + q + "images/" + image.FileName + q + "><br></center>");
        }
        // End writes the page and records its name. False marks the section as failed, but the
        // walk goes on with the next entry.
        present = html.End("", "", session.Writing);
        if (!present)
            s.Ok = false;
    } else {
        session.Writing.WrittenPages.insert(page);
    }
    // The index links only pages that are there.
    if (present) {
        s.Index += before + after + "\r\n";
        if (s.FirstPage.empty())
            s.FirstPage = page;
    } else {
        // The entry keeps its text without its link: after is cut at "</A>" and the list markup is
        // rebuilt around it, so a failed map page still shows its name in the small bulleted form.
        const std::string text = after.substr(0, after.find("</A>"));
        s.Index +=
            (map == -1 ? (game == -1 ? "" : "<P>") + text : "<ul><LI><small>" + text + "</small></LI></ul>") + "\r\n";
    }
}

// Writes bytes that are already complete, with no HtmlPage frame, and records the name only on
// success; the frameset check further on relies on that record.
bool WriteWhole(ExportSession& session, const std::string& name, const std::string& bytes)
{
    if (!WritePageFile(PagePath(session.Options, name), bytes, session.Writing))
        return false;
    session.Writing.WrittenPages.insert(name);
    return true;
}

} // namespace

std::string ShownMapName(std::string_view name)
{
    // The name is kept whole only when it has at most 17 characters. An 18-character name becomes
    // its first 13 characters and "...".
    if (FirstCharacters(name, 17) == name)
        return std::string(name);
    return FirstCharacters(name, 13) + "...";
}

std::string IndexFrameHead(const store::KVOptions& options, const PageStyle& style)
{
    const std::string& f = options.GenFont;
    const std::string& s = options.GenFontSize;
    // Heading sizes are computed from the leading number of the setting: 12 gives H1 20, H2 16 and
    // SMALL 10. BODY, P, TD and TH get the setting text as it is.
    const long long size = LeadingNumber(s);
    // The index lists game and map names, written as UTF-8 like every page of the site.
    std::string head = "<HTML>\r\n<HEAD>\r\n<META http-equiv=" + style.PageQuote + "Content-Type" + style.PageQuote +
                       " content=" + style.PageQuote + "text/html; charset=utf-8" + style.PageQuote +
                       ">\r\n<STYLE TYPE='text/css'>\r\n<!--\r\n";
    head += "BODY { font-family:" + f + "; font-size: " + s + "px}\r\n";
    head += "P { font-family:" + f + "; font-size: " + s + "px}\r\n";
    head += "H1 { font-family:" + f + "; font-size: " + ComputedSize(size + 8) + "px}\r\n";
    head += "SMALL { font-family:" + f + "; font-size: " + ComputedSize(size - 2) + "px}\r\n";
    head += "H2 { font-family:" + f + "; font-size: " + ComputedSize(size + 4) + "px}\r\n";
    head += "TD { font-family:" + f + "; font-size: " + s + "px}\r\n";
    head += "TH { font-family:" + f + "; font-size: " + s + "px}\r\n";
    head += "-->\r\n</STYLE>\r\n<TITLE>" + std::string(IndexFrameTitle) + "</TITLE>\r\n</HEAD>\r\n";
    head += style.PageBodyTag + "\r\n";
    return head;
}

std::string MapMainPage(std::string_view quote, std::string_view firstPage)
{
    const std::string q(quote);
    // The index frame always loads indexm.html. The content frame is named maps, which every index
    // link targets, and it opens at firstPage.
    const std::string lines[] = {
        "<HTML>",
        "<HEAD>",
        "<META NAME=" + q + " GENERATOR" + q + " CONTENT=" + q + " Korvalo Quake Playing Statistics " + q + ">",
        "<TITLE>Korvalo Quake Statistics</TITLE>",
        "</HEAD>",
        "<FRAMESET COLS=" + q + "25%,75%" + q + " BORDER=0 FRAMEBORDER=no FRAMESPACING=" + q + "0" + q + ">",
        "<FRAME SRC=" + q + "indexm.html" + q + " NAME=" + q + "index" + q + " RESIZE SCROLLING=Auto>",
        "<FRAME SRC=" + q + std::string(firstPage) + q + " NAME=" + q + "maps" + q + " RESIZE SCROLLING=Auto>",
        "</FRAMESET>",
        "<NOFRAMES>",
        "<HEAD><TITLE>Korvalo</TITLE></HEAD>",
        "<BODY>",
        "Viewing this page requires a browser capable of displaying frames.",
        "<TABLE WIDTH=" + q + "100%" + q + " BORDER=1>",
        "<TR>",
        "<TD WIDTH=120>",
        "</TD>",
        "<TD>",
        "</TD>",
        "</TR>",
        "</TABLE>",
        "...blah blah...",
        "</BODY>",
        "</NOFRAMES>",
        "</HTML>",
    };
    std::string page;
    for (const std::string& line : lines)
        page += line + "\r\n";
    return page;
}

bool MapsAndGamesToHTML(ExportSession& session, views::ViewContext& view)
{
    const store::KVOptions& options = session.Options;
    const store::Collection& c = view.Collection;
    auto& selection = view.Selection;
    const auto range = static_cast<shared::ExportRange>(options.ExRange);
    // Each count is capped at the length of its ID vectors, so indexing below stays in range when
    // a count runs ahead of the data.
    const Index games = std::min<Index>(c.GameCount, static_cast<Index>(c.GameIDs.size()));
    const Index maps =
        std::min<Index>({c.MapCount, static_cast<Index>(c.MapIDs.size()), static_cast<Index>(c.MapGameIDs.size())});

    session.Ui.StatusText(session.Writing.Unattended ? "Writing Maps..." : "Maps ...");
    // The total counts every game and map even when the range covers fewer, so the bar can stop
    // short before it is reset at the end.
    const long long steps = static_cast<long long>(maps) + games + 5;
    long long step = 0;
    session.Ui.Progress(step, steps);
    session.Ui.ProcessEvents();

    MapSection s{session, view, {}, {}, true};
    // The All range opens the list with the all-games entry and the <UL> that the closing text at
    // the end completes.
    if (range == shared::ExportRange::All) {
        selection.SelectedGameID = -1;
        selection.SelectedMapID = -1;
        selection.SelectedMapIndex = -1;
        Recalculate(s);
        s.Index += "<UL>\r\n";
        CurMapToHTML(s, -1);
    }

    if (range == shared::ExportRange::LastMapOfLastGame) {
        // The last loaded map, under the game that holds it.
        if (maps > 0) {
            const auto last = static_cast<std::size_t>(maps - 1);
            Index gameIndex = -1;
            // The loop keeps the last game whose ID matches. With no match gameIndex stays -1,
            // which GameText shows as "All Games".
            for (Index i = 0; i < games; ++i)
                if (c.GameIDs[static_cast<std::size_t>(i)] == c.MapGameIDs[last])
                    gameIndex = i;
            selection.SelectedGameID = c.MapGameIDs[last];
            selection.SelectedMapID = c.MapIDs[last];
            selection.SelectedMapIndex = maps - 1;
            Recalculate(s);
            CurMapToHTML(s, gameIndex);
        }
    } else {
        // All starts at the first game, and any other range at the last game. With no games the
        // start is 0 and the loop does not run.
        const Index start = range == shared::ExportRange::All ? 0 : std::max<Index>(games - 1, 0);
        for (Index i = start; i < games; ++i) {
            const Id game = c.GameIDs[static_cast<std::size_t>(i)];
            selection.SelectedGameID = game;
            selection.SelectedMapID = -1;
            selection.SelectedMapIndex = -1;
            Recalculate(s);
            CurMapToHTML(s, i);
            session.Ui.Progress(++step, steps);
            // Maps are scanned in load order and matched to the game by ID, so each game's map
            // entries follow that game's own entry in the index.
            for (Index k = 0; k < maps; ++k) {
                if (c.MapGameIDs[static_cast<std::size_t>(k)] == game) {
                    selection.SelectedGameID = game;
                    selection.SelectedMapID = c.MapIDs[static_cast<std::size_t>(k)];
                    selection.SelectedMapIndex = k;
                    Recalculate(s);
                    CurMapToHTML(s, i);
                    session.Ui.Progress(++step, steps);
                }
                session.Ui.ProcessEvents();
            }
        }
    }

    // The closing tags are appended whatever the range, including when the index text is empty.
    const std::string index =
        IndexFrameHead(options, session.Style) + s.Index + "</SMALL></UL></P>\r\n</BODY>\r\n</HTML>\r\n";
    if (!WriteWhole(session, "indexm.html", index))
        s.Ok = false;
    // Without a single content page there is nothing for the frameset to show.
    if (!s.FirstPage.empty() && session.Writing.WrittenPages.contains("indexm.html")) {
        if (!WriteWhole(session, "mapmain.html", MapMainPage(session.Style.PageQuote, s.FirstPage)))
            s.Ok = false;
    }
    // Progress and status are reset whether or not any page failed; only the return value tells.
    session.Ui.Progress(0, 0);
    session.Ui.StatusText("Ready");
    return s.Ok;
}

} // namespace site
