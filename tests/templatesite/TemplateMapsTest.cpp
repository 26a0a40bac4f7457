#include "templatesite/TemplateMaps.h"

#include "shared/ProgramFolder.h"
#include "templatesite/TemplateSiteExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using statstest::Event;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;
using templatetest::SiteExport;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Two games. The first has three maps with pages (dm1, ctf1 with teams, "<x>&map") and a
// one-player map; the second a one-player map and dm2. Index rows: game 1, its maps 2 to 4,
// game 5, its map 6.
struct TwoGames : SiteExport
{
    shared::Id ann = 0, bob = 0, cy = 0, eve = 0, dee = 0;

    TwoGames()
    {
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
        cy = b.AddPlayer("Cy");
        eve = b.AddPlayer("<b>Eve&");
        dee = b.AddPlayer("Dee");
        const auto spring = AddGame("Spring <Cup>");
        const auto autumn = AddGame("Autumn");
        b.AddMap({GameStart(0), Kill(ann, bob, 1), Kill(ann, bob, 2), Kill(bob, ann, 3), GameEnd(100)}, spring, "dm1");
        b.AddMap({GameStart(0), Suicide(dee, 1), GameEnd(100)}, spring, "solo");
        b.AddMap({GameStart(0), Event(shared::EventCode::PlayerConnectedWithTeam, ann, 1, 1),
                  Event(shared::EventCode::PlayerConnectedWithTeam, bob, 1, 2),
                  Event(shared::EventCode::PlayerConnectedWithTeam, cy, 1, 1), Kill(ann, bob, 2), Kill(cy, bob, 3),
                  Kill(bob, cy, 4), GameEnd(100)},
                 spring, "ctf1");
        b.AddMap({GameStart(0), Kill(cy, eve, 1), GameEnd(100)}, spring, "<x>&map");
        b.AddMap({GameStart(0), Suicide(ann, 1), GameEnd(100)}, autumn, "solo2");
        b.AddMap({GameStart(0), Kill(eve, ann, 1), Kill(ann, eve, 2), Kill(eve, ann, 3), GameEnd(100)}, autumn, "dm2");
        b.c.KVOptions.ExMap = 1;
    }
};

TEST(TemplateMaps, AllGamesWriteEveryPageTheIndexAndTheChoosersNumberedByIndexRow)
{
    TwoGames e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    EXPECT_EQ(e.Pages(), (std::set<std::string>{"gameall.html", "game0.html", "game1.html", "map0.html", "map2.html",
                                                "map3.html", "map5.html", "indmap.html", "indmap2.html",
                                                "selboxga.html", "selboxag.html", "selboxm1.html", "selboxm5.html"}));

    EXPECT_EQ(e.Body("indmap.html"), "<table><tr><td>\r\n"
                                     "<li class='gamename'><a href='game0.html'>Spring &lt;Cup&gt;</a></li>\r\n"
                                     "<ul>\r\n"
                                     "<li class='mapname'><a href='map0.html'>dm1</a></li>\r\n"
                                     "<li class='mapname'><a href='map2.html'>ctf1</a></li>\r\n"
                                     "<li class='mapname'><a href='map3.html'>&lt;x&gt;&amp;map</a></li>\r\n"
                                     "</ul>\r\n"
                                     "<li class='gamename'><a href='game1.html'>Autumn</a></li>\r\n"
                                     "<ul>\r\n"
                                     "<li class='mapname'><a href='map5.html'>dm2</a></li>\r\n"
                                     "</ul>\r\n"
                                     "</td></tr></table>\r\n");
    EXPECT_EQ(e.Body("selboxga.html"), "<option value=nothing>Select a game\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='selboxag.html'>All Games\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='selboxm1.html'>Spring &lt;Cup&gt;\r\n"
                                       "<option value='selboxm5.html'>Autumn\r\n");
    EXPECT_EQ(e.Body("selboxag.html"), "<option value=nothing>Select a Map\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='gameall.html'>All Games\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='map0.html'>dm1\r\n"
                                       "<option value='map2.html'>ctf1\r\n"
                                       "<option value='map3.html'>&lt;x&gt;&amp;map\r\n"
                                       "<option value='map5.html'>dm2\r\n");
    EXPECT_EQ(e.Body("selboxm5.html"), "<option value='nothing'>Select a Map\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='game1.html'>All Maps of Game\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='map5.html'>dm2\r\n");
    const std::string frameset = e.Read("indmap2.html");
    EXPECT_THAT(frameset, HasSubstr("   <frame name='games' src='selboxga.html' scrolling=no"));
    EXPECT_THAT(frameset, HasSubstr("   <frame name='maps' src='selboxag.html' scrolling=no"));
    EXPECT_THAT(frameset, HasSubstr(" <frame name='data' src='gameall.html'>\r\n</frameset>\r\n"));
    EXPECT_TRUE(frameset.starts_with("<html>\r\n<head>\r\n<title>Korvalo Map Stats</title>\r\n")) << frameset;
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

TEST(TemplateMaps, TheLastGameOrTheLastMapWritesOnlyItsPages)
{
    struct Case
    {
        int range;
        std::set<std::string> pages;
        const char* index;
        const char* frames;
    };
    const Case cases[] = {
        {1,
         {"game1.html", "map5.html", "indmap.html", "indmap2.html", "selboxga.html", "selboxm1.html"},
         "<table><tr><td>\r\n<li class='gamename'><a href='game1.html'>Autumn</a></li>\r\n<ul>\r\n"
         "<li class='mapname'><a href='map5.html'>dm2</a></li>\r\n</ul>\r\n</td></tr></table>\r\n",
         "<frame name='maps' src='selboxm1.html' scrolling=no marginheight=1 marginwidth=0>\r\n"
         "  </frameset>\r\n <frame name='data' src='game1.html'>"},
        // No game entry: both start pages are empty, and the frames show nothing.
        {2,
         {"map5.html", "indmap.html", "indmap2.html", "selboxga.html"},
         "<table><tr><td>\r\n<li class='mapname'><a href='map5.html'>dm2</a></li>\r\n</td></tr></table>\r\n",
         "<frame name='maps' scrolling=no marginheight=1 marginwidth=0>\r\n  </frameset>\r\n <frame name='data'>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        TwoGames e;
        e.b.c.KVOptions.ExRange = static_cast<std::int16_t>(c.range);
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
        EXPECT_EQ(e.Pages(), c.pages);
        EXPECT_EQ(e.Body("indmap.html"), c.index);
        EXPECT_THAT(e.Body("selboxga.html"), Not(HasSubstr("All Games")));
        EXPECT_THAT(e.Read("indmap2.html"), HasSubstr(c.frames));
        EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
    }
}

TEST(TemplateMaps, APageShowsItsGameAndMapTheTeamsOfACtfMapAndTheKillMatrix)
{
    TwoGames e;
    e.b.c.KVOptions.ExCTF = 1;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();

    const std::string dm1 = e.Body("map0.html");
    EXPECT_TRUE(dm1.starts_with("<div class='gamename'>Game: Spring &lt;Cup&gt;</div>\r\n"
                                "<div class='mapname'>Map: dm1</div><br>\r\n<table border>\r\n"))
        << dm1;
    // Columns are the killers, rows their victims: Ann killed Bob twice, Bob killed Ann once.
    EXPECT_THAT(dm1, HasSubstr("<tr><td>&nbsp;</td><TD class='colhead'>Ann</td><TD class='colhead'>Bob</td></tr>\r\n"
                               "<tr><TD class='celltext'>Ann</td><td>0</td><td>1</td></tr>\r\n"
                               "<tr><TD class='celltext'>Bob</td><td>2</td><td>0</td></tr>\r\n"));
    EXPECT_THAT(dm1, HasSubstr("<tr><TD class='celltext'>Frags</td><TD class='highscorecolor'>2</td><td>1</td></tr>"));
    EXPECT_THAT(dm1, Not(HasSubstr("Blue Team")));
    EXPECT_THAT(dm1, Not(HasSubstr("debrief")));

    const std::string ctf = e.Body("map2.html");
    EXPECT_THAT(ctf, HasSubstr("<center><table border>\r\n<tr>\r\n<td>&nbsp</td>\r\n"
                               "<TD VALIGN=\"TOP\"BGCOLOR=\"Blue\">Blue Team<ul>\r\nAnn<BR>\r\nCy<BR>\r\n</UL></td>\r\n"
                               "<TD VALIGN=\"TOP\"BGCOLOR=\"Red\">Red Team<ul>\r\nBob<BR>\r\n</ul></td></tr>\r\n"));
    EXPECT_THAT(ctf, HasSubstr("<TR align=right><TD align=left>Kill</td><TD BGCOLOR=\"BLUE\">2</td>"
                               "<TD BGCOLOR=\"RED\">1</td></tr>"));
    EXPECT_THAT(ctf, HasSubstr("</table></center><br><br><br>\r\n<h2>Individual Players</h2>\r\n<table border>"));
    for (const char* page : {"gameall.html", "game0.html", "map0.html"})
        EXPECT_THAT(e.Read(page), Not(HasSubstr("Blue Team"))) << page;

    EXPECT_TRUE(e.Body("gameall.html")
                    .starts_with("<div class='gamename'>Game: All Games</div>\r\n"
                                 "<div class='mapname'>Map: All Maps</div><br>\r\n"));
    EXPECT_TRUE(e.Body("game1.html")
                    .starts_with("<div class='gamename'>Game: Autumn</div>\r\n"
                                 "<div class='mapname'>Map: All Maps</div><br>\r\n"));
    // The hostile name is text wherever it shows.
    for (const auto& page : e.Pages())
        EXPECT_THAT(e.Read(page), Not(HasSubstr("<b>Eve"))) << page;
    EXPECT_THAT(e.Body("map3.html"), HasSubstr("&lt;b&gt;Eve&amp;"));

    // The ranking table instead of the matrix.
    TwoGames ranking;
    ranking.b.c.KVOptions.ExMap = 0;
    ranking.b.c.KVOptions.ExTableAsRanking = 1;
    ASSERT_EQ(ranking.Run(), ExportOutcome::Done) << ranking.Said();
    EXPECT_THAT(ranking.Body("map0.html"), HasSubstr("<br>\r\n<H1>Ranking by Frags</H1><BR>\r\n<TABLE BORDER>"));
    EXPECT_THAT(ranking.Body("map0.html"), Not(HasSubstr("colhead'>Ann")));
}

TEST(TemplateMaps, TheMatrixShowsAtMostAHundredPlayers)
{
    SiteExport e;
    const auto game = e.AddGame("Big");
    std::vector<shared::Id> ids;
    for (int k = 0; k < 150; ++k)
        ids.push_back(e.b.AddPlayer("P" + std::to_string(k)));
    std::vector<shared::FragRecord> frags{GameStart(0)};
    for (std::size_t k = 0; k < ids.size(); ++k)
        frags.push_back(Kill(ids[k], ids[(k + 1) % ids.size()], static_cast<std::int32_t>(k + 1)));
    frags.push_back(GameEnd(1000));
    e.b.AddMap(frags, game, "big");
    e.b.c.KVOptions.ExMap = 1;
    e.b.c.KVOptions.ExRange = 2;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    const std::string page = e.Body("map0.html");
    EXPECT_EQ(testsupport::CountOf(page, "colhead"), 100u);
    // A hundred player rows of a hundred and one cells, then one row per shown category.
    const auto kills = page.find("<tr><TD class='celltext'>Kill</td>");
    ASSERT_NE(kills, std::string::npos);
    const auto killRow = page.substr(kills, page.find("</tr>", kills) - kills);
    EXPECT_EQ(testsupport::CountOf(killRow, "<td>") + testsupport::CountOf(killRow, "highscorecolor"), 100u);
    EXPECT_EQ(testsupport::CountOf(page, "<tr><TD class='celltext'>P"), 100u);
}

TEST(TemplateMaps, PagesLinkOnlyTheGraphImagesThatWereWritten)
{
    TwoGames e;
    auto& options = e.b.c.KVOptions;
    options.ExGraph = 1;
    options.ExCTF = 1;
    options.GraphFormat = "png";
    options.GraphWidth = 640;
    options.GraphHeight = 320;
    options.GamesMapsLegend = 1;
    e.images.refuse = [](const site::GraphImageRequest& image) { return image.Game == 11 && image.Map == -1; };
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();

    EXPECT_EQ(e.images.FileNames(),
              (std::vector<std::string>{"GRAPH-1M-1.PNG", "GRAPH10M-1.PNG", "GRAPH10M100.PNG", "GRAPH10M102.PNG",
                                        "GRAPH10M103.PNG", "GRAPH11M-1.PNG", "GRAPH11M105.PNG"}));
    const auto& ctf = e.images.requests[3];
    EXPECT_EQ(ctf.Game, 10);
    EXPECT_EQ(ctf.MapIndex, 2);
    EXPECT_TRUE(ctf.TeamGraph);
    EXPECT_TRUE(ctf.MapGrid);
    EXPECT_EQ(ctf.TypeOfScoreId, shared::TypeOfScoreId::Frags);
    EXPECT_EQ(ctf.Width, 640);
    EXPECT_EQ(ctf.Height, 320);
    EXPECT_EQ(ctf.JpegQuality, 50);
    EXPECT_EQ(ctf.Folder, e.site / "images");
    EXPECT_EQ(e.images.requests[1].MapIndex, -1);

    EXPECT_THAT(e.Body("map2.html"),
                HasSubstr("</table>\r\n<center><br><br><img src='images/GRAPH10M102.PNG'></center>"));
    EXPECT_THAT(e.Read("game1.html"), Not(HasSubstr("<img")));
    EXPECT_THAT(e.ui.statusTexts, ::testing::Contains(e.images.refusal));
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

TEST(TemplateMaps, EscapeStopsTheSectionBeforeTheIndexPages)
{
    TwoGames e;
    const auto firstMap = e.site / "map0.html";
    EXPECT_EQ(e.Run({}, {[&] { return fs::exists(firstMap); }, [] {}}), ExportOutcome::DoneWithFailures);
    EXPECT_EQ(e.Pages(), (std::set<std::string>{"gameall.html", "game0.html", "map0.html"}));
}

// Every section of the template site with the shipped templates and graphs: each link, frame
// source and chooser entry names a file of the site.
TEST(TemplateMaps, TheWholeSiteWithTheShippedTemplatesLinksOnlyItsOwnFiles)
{
    TwoGames e;
    // A program folder that does not exist yet is seeded with the shipped templates.
    setenv("KORVALO_HOME", (e.home.path() / "seeded").c_str(), 1);
    e.programFolder = shared::ProgramFolder();
    e.realFrontPage = true;
    auto& options = e.b.c.KVOptions;
    options.ExRanking = 1;
    options.ExHighScore = 1;
    options.ExCTF = 1;
    options.ExGraph = 1;
    options.GraphFormat = "jpg";
    e.images.refuse = [](const site::GraphImageRequest& image) { return image.Map == 102; };
    ASSERT_EQ(e.Run({1, 1, 1}), ExportOutcome::Done) << e.Said();

    const auto pages = e.Pages();
    for (const char* page :
         {"indmain.html", "legend.html", "dbinfo.html", "indmbn.html", "rank0.html", "indhigh.html", "highpl.html",
          "highw1.html", "indmap.html", "indmap2.html", "selboxga.html", "selboxm5.html", "map2.html"})
        EXPECT_TRUE(pages.contains(page)) << page;
    const std::string front = e.Read("indmain.html");
    for (const char* link : {"'indhigh.html'", "'indmap.html'", "'indmap2.html'"})
        EXPECT_THAT(front, HasSubstr(link));
    EXPECT_TRUE(fs::is_regular_file(e.site / "images" / "GRAPH10M100.JPG"));
    EXPECT_FALSE(fs::exists(e.site / "images" / "GRAPH10M102.JPG"));
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
    for (const auto& page : pages)
        EXPECT_THAT(e.Read(page), Not(HasSubstr("<b>Eve"))) << page;
}

} // namespace
