/*
 * Checks the map pages: one page per game, one per map within its game, and one for all games
 * together. Alongside them come an index frame indexm.html listing them and a frameset
 * mapmain.html that opens on the first page of the range. The Maps fixture loads three games and
 * three maps and routes graph images to a recorder that refuses one map. Write hands the current
 * style and names to the session before each export. The tests vary the export range, the
 * update-only option and a refused page, and check escaping, cut map names, index stylesheet sizes
 * and the character-set declaration on every page.
 */
#include "site/MapPages.h"

#include "SiteSectionsFixture.h"
#include "support/RecordingGraphImages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using ::testing::HasSubstr;
using ::testing::Not;

// Two games: "Cup" with a two-player map of a long name and a one-player map, "<i>Fun" with
// one map "<b>dm&" of two players; a third game without maps.
struct Maps : sitetest::Sections
{
    testsupport::RecordingGraphImages images;
    // The request and the session are both given the fixture's ui, so the tests read every message
    // from s.ui.messages.
    site::ExportRequest request{site::ExportRunMode::Interactive, b.c.KVOptions, b.c, selection, ui};
    site::ExportSession session{request, b.c.KVOptions, b.c, selection, ui, {}, {}, site::PageWriting(ui)};

    Maps()
    {
        const auto ann = b.AddPlayer("Ann");
        const auto bob = b.AddPlayer("<b>Bob");
        // Maps 100 and 101 belong to game 1 and map 102 to game 2; game 3 has no map but still
        // gets a page and an index entry.
        b.AddMap({GameStart(0), Kill(ann, bob, 10), Kill(ann, bob, 20), GameEnd(600)}, 1,
                 "q3dm17-the-longest-yard");                                     // id 100
        b.AddMap({GameStart(0), GameEnd(600)}, 1, "lonely17characters");         // id 101, nobody scored
        b.AddMap({GameStart(0), Kill(bob, ann, 10), GameEnd(600)}, 2, "<b>dm&"); // id 102
        // Game count, ids and names are set by hand; tests change GameCount to move the last game,
        // or a name to try other characters.
        b.c.GameCount = 3;
        b.c.GameIDs = {1, 2, 3};
        b.c.GameNames = {"Cup", "<i>Fun", "Empty"};
        Options().ExMap = 1;
        Options().ExTableAsRanking = 1;
        Options().GraphFormat = "png";
        MakeNames();
        // Graphs go to the recorder, which notes each file asked for.
        request.GraphImages = &images;
        // The graph of a selection with fewer than two players cannot be drawn.
        images.refuse = [](const site::GraphImageRequest& image) { return image.Map == 101; };
    }
    bool Write()
    {
        // The session is built before MakeNames runs in the constructor, so style and names are
        // handed over at each call, after any change a test makes.
        session.Style = style;
        session.HTMLPlayerNames = names;
        return site::MapsAndGamesToHTML(session, view);
    }
};

TEST(MapPages, AllGamesWritesEveryGameAndMapPageTheIndexAndTheFrameset)
{
    Maps s;
    // Graphs on, so every game page and map page asks for an image.
    s.Options().ExGraph = 1;
    ASSERT_TRUE(s.Write());
    // Pages are named g<game>.html and g<game>m<map>.html, with g-1.html for all games; images is
    // the folder of the graphs.
    EXPECT_EQ(s.Pages(), (std::set<std::string>{"images", "g-1.html", "g1.html", "g1m100.html", "g1m101.html",
                                                "g2.html", "g2m102.html", "g3.html", "indexm.html", "mapmain.html"}));

    const std::string index = s.Read("indexm.html");
    // Map names over 17 characters keep 13 and gain three dots, so q3dm17-the-longest-yard becomes
    // q3dm17-the-lo...; each map link sits indented four spaces under its game.
    EXPECT_EQ(index.substr(index.find("</HEAD>\r\n") + 11),
              "<UL>\r\n"
              "<A HREF=\"g-1.html\" TARGET=\"maps\" >All Games</A>\r\n"
              "<P><A HREF=\"g1.html\" TARGET=\"maps\" >Cup</A>\r\n"
              "<ul><LI><small><A HREF=\"g1m100.html\" TARGET=\"maps\" >    q3dm17-the-lo...</A></small></LI></ul>\r\n"
              "<ul><LI><small><A HREF=\"g1m101.html\" TARGET=\"maps\" >    lonely17chara...</A></small></LI></ul>\r\n"
              "<P><A HREF=\"g2.html\" TARGET=\"maps\" >&lt;i&gt;Fun</A>\r\n"
              "<ul><LI><small><A HREF=\"g2m102.html\" TARGET=\"maps\" >    &lt;b&gt;dm&amp;</A></small></LI></ul>\r\n"
              "<P><A HREF=\"g3.html\" TARGET=\"maps\" >Empty</A>\r\n"
              "</SMALL></UL></P>\r\n</BODY>\r\n</HTML>\r\n");
    // The frameset opens on the first page of the range, here the page for all games.
    EXPECT_THAT(s.Read("mapmain.html"), HasSubstr("<FRAME SRC=\"g-1.html\" NAME=\"maps\" RESIZE SCROLLING=Auto>\r\n"));

    // Titles: names escaped after cutting, the map's own game.
    EXPECT_THAT(s.Read("g-1.html"), HasSubstr("Game: All Games<br>Map: All Maps"));
    EXPECT_THAT(s.Read("g2.html"), HasSubstr("Game: &lt;i&gt;Fun<br>Map: All Maps"));
    EXPECT_THAT(s.Read("g1m100.html"), HasSubstr("Game: Cup<br>Map: q3dm17-the-lo..."));
    EXPECT_THAT(s.Read("g2m102.html"), HasSubstr("Game: &lt;i&gt;Fun<br>Map: &lt;b&gt;dm&amp;"));
    // images is a directory, not a page, so it is skipped.
    for (const auto& page : s.Pages()) {
        if (page != "images") {
            EXPECT_THAT(s.Read(page), Not(HasSubstr("<b>Bob"))) << page;
        }
    }

    // Images: every page asked; the refused one has no file and no tag.
    EXPECT_EQ(s.images.FileNames(),
              (std::vector<std::string>{"GRAPH-1M-1.PNG", "GRAPH1M-1.PNG", "GRAPH1M100.PNG", "GRAPH1M101.PNG",
                                        "GRAPH2M-1.PNG", "GRAPH2M102.PNG", "GRAPH3M-1.PNG"}));
    // Graphs are named GRAPH<game>M<map>.PNG, with -1 for all, and linked from the images folder;
    // the list above has seven, the refused map 101 included.
    EXPECT_THAT(s.Read("g1m100.html"), HasSubstr("<center><br><br><img src=\"images/GRAPH1M100.PNG\"><br></center>"));
    EXPECT_THAT(s.Read("g1m101.html"), Not(HasSubstr("<img src=\"images/GRAPH")));
    EXPECT_TRUE(s.session.Writing.WrittenPages.contains("mapmain.html"));
}

TEST(MapPages, LastGameAndLastMapRanges)
{
    {
        Maps s;
        // LastGame takes the game at GameCount, so lowering it to 2 makes the second game the
        // last.
        s.Options().ExRange = static_cast<int>(shared::ExportRange::LastGame);
        s.b.c.GameCount = 2; // the last game is "<i>Fun"
        ASSERT_TRUE(s.Write());
        EXPECT_EQ(s.Pages(), (std::set<std::string>{"g2.html", "g2m102.html", "indexm.html", "mapmain.html"}));
        // A single game gets no list of games, so no <UL> appears in the index.
        EXPECT_THAT(s.Read("indexm.html"), Not(HasSubstr("<UL>")));
        EXPECT_THAT(s.Read("mapmain.html"), HasSubstr("<FRAME SRC=\"g2.html\" NAME=\"maps\""));
        EXPECT_TRUE(s.images.requests.empty()); // graphs off
    }
    {
        // The last loaded map belongs to the first game: it is written under its own game.
        Maps s;
        // Map 103 joins game 1 although it is the last map loaded.
        s.b.AddMap({GameStart(0), Kill(1, 2, 10), GameEnd(600)}, 1, "dm3"); // id 103
        s.Options().ExRange = static_cast<int>(shared::ExportRange::LastMapOfLastGame);
        ASSERT_TRUE(s.Write());
        // Only the map page, the index and the frameset are written; this range writes no game
        // page.
        EXPECT_EQ(s.Pages(), (std::set<std::string>{"g1m103.html", "indexm.html", "mapmain.html"}));
        EXPECT_THAT(s.Read("g1m103.html"), HasSubstr("Game: Cup<br>Map: dm3"));
        EXPECT_THAT(s.Read("mapmain.html"), HasSubstr("<FRAME SRC=\"g1m103.html\" NAME=\"maps\""));
    }
}

TEST(MapPages, OnlyUpdateLeavesAnExistingPageAndItsImageAndStillListsIt)
{
    Maps s;
    s.Options().ExGraph = 1;
    s.Options().OnlyUpdate = 1;
    // A page already on disk with known content shows whether it was rewritten.
    std::ofstream(s.home.path() / "g1m100.html", std::ios::binary) << "old page";
    ASSERT_TRUE(s.Write());
    EXPECT_EQ(s.Read("g1m100.html"), "old page");
    const auto names = s.images.FileNames();
    // Its graph is neither asked for nor written.
    EXPECT_EQ(std::count(names.begin(), names.end(), "GRAPH1M100.PNG"), 0);
    EXPECT_THAT(s.Read("indexm.html"), HasSubstr("<A HREF=\"g1m100.html\""));
    // Pages not yet on disk are still written.
    EXPECT_THAT(s.Read("g2m102.html"), HasSubstr("Game: "));
}

TEST(MapPages, APageThatCannotBeWrittenIsReportedNotLinkedAndTheOthersGoOn)
{
    Maps s;
    s.RefusePages({"g1m100.html"});
    // The session writes through its own PageWriting, so the fixture's refusing writer is copied
    // in, and one attempt makes the refusal final at once.
    s.session.Writing.WriteFile = s.writing.WriteFile;
    s.session.Writing.MaxAttempts = 1;
    EXPECT_FALSE(s.Write());
    EXPECT_FALSE(s.Pages().contains("g1m100.html"));
    EXPECT_TRUE(s.Pages().contains("g2m102.html"));
    EXPECT_THAT(s.ui.messages, ::testing::Contains(HasSubstr("g1m100.html")));
    const std::string index = s.Read("indexm.html");
    EXPECT_THAT(index, Not(HasSubstr("g1m100.html")));
    // The map keeps its place in the index as plain text, without a link.
    EXPECT_THAT(index, HasSubstr("<ul><LI><small>    q3dm17-the-lo...</small></LI></ul>"));
}

TEST(MapPages, IndexStyleSizesAndShownMapNames)
{
    store::KVOptions options;
    options.GenFont = "verdana";
    site::PageStyle style;
    style.PageBodyTag = "<body>";
    // Each case gives the base size and the expected H1, SMALL and H2: base + 8, base - 2 and base
    // + 4, with empty text read as 0. A base of 1 gives 9, -1 and 5.
    const struct
    {
        std::string size;
        std::string h1, small, h2;
    } cases[] = {
        {"12", "  20px", "  10px", "  16px"}, {"1", "  9px", " -1px", "  5px"}, {"", "  8px", " -2px", "  4px"}};
    for (const auto& c : cases) {
        options.GenFontSize = c.size;
        const std::string head = site::IndexFrameHead(options, style);
        // BODY repeats the size text as given; only the other sizes are computed.
        EXPECT_THAT(head, HasSubstr("BODY { font-family:verdana; font-size: " + c.size + "px}\r\n")) << c.size;
        EXPECT_THAT(head, HasSubstr("H1 { font-family:verdana; font-size:" + c.h1 + "}\r\n")) << c.size;
        EXPECT_THAT(head, HasSubstr("SMALL { font-family:verdana; font-size:" + c.small + "}\r\n")) << c.size;
        EXPECT_THAT(head, HasSubstr("H2 { font-family:verdana; font-size:" + c.h2 + "}\r\n")) << c.size;
    }
    // A name of up to 17 characters stays whole; at 18 it keeps 13 characters and adds three dots.
    EXPECT_EQ(site::ShownMapName("seventeen-chars17"), "seventeen-chars17");
    EXPECT_EQ(site::ShownMapName("eighteen-chars--18"), "eighteen-char...");
    // Length is counted in characters, not bytes: eighteen two-byte letters are cut to thirteen
    // letters.
    EXPECT_EQ(site::ShownMapName("ääääääääääääääääää"), "äääääääääääää...");
}

// Game and map names are written as UTF-8: every page that lists them says so, the index frame too,
// or a browser shows "Café" as "CafÃ©".
TEST(MapPages, EveryPageWithNamesDeclaresItsCharacterSet)
{
    Maps s;
    // Non-ASCII names for the first game and the first map, both shown in the index.
    s.b.c.GameNames[0] = "Café";
    s.b.c.MapNames[0] = "Straße";
    ASSERT_TRUE(s.Write());
    EXPECT_THAT(s.Read("indexm.html"), HasSubstr("Café"));
    EXPECT_THAT(s.Read("indexm.html"), HasSubstr("Straße"));
    for (const auto& page : s.Pages()) {
        if (page == "images")
            continue;
        const std::string text = s.Read(page);
        // Any byte from 0x80 up is part of a multi-byte UTF-8 character; only pages holding one
        // are checked for the declaration.
        const bool beyondAscii =
            std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (beyondAscii) {
            EXPECT_THAT(text, HasSubstr("charset=utf-8")) << page;
        }
    }
}

} // namespace
