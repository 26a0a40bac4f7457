#include "site/ClanPages.h"

#include "SiteSectionsFixture.h"

#include <gtest/gtest.h>

namespace {

using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;

// The lines of a page between the one after marker and the first line equal to end.
std::vector<std::string> LinesBetween(const std::string& page, const std::string& marker, const std::string& end)
{
    std::vector<std::string> lines;
    const auto at = page.find(marker);
    if (at == std::string::npos)
        return lines;
    std::size_t start = page.find("\r\n", at) + 2;
    while (start < page.size()) {
        const auto stop = page.find("\r\n", start);
        std::string line = page.substr(start, stop - start);
        if (line == end)
            break;
        lines.push_back(std::move(line));
        start = stop + 2;
    }
    return lines;
}

// Clans "<b>A&" and B meet on three maps of game 1 and A leads on two; a deleted clan sits
// between them and "Never", whose only player plays alone in game 2 against a player without
// a clan.
struct Clans : sitetest::Sections
{
    Clans()
    {
        const auto a = b.AddClan("<b>A&");
        const auto bee = b.AddClan("B");
        b.AddClan(""); // deleted
        const auto never = b.AddClan("Never");
        const auto a1 = b.AddPlayer("a1", a);
        const auto a2 = b.AddPlayer("a2", a);
        const auto b1 = b.AddPlayer("b1", bee);
        const auto b2 = b.AddPlayer("b2", bee);
        const auto n1 = b.AddPlayer("n1", never);
        const auto loner = b.AddPlayer("loner");
        b.AddMap({GameStart(0), Kill(a1, b1, 10), Kill(a1, b1, 20), Kill(a1, b1, 30), Kill(b1, a1, 40), GameEnd(600)},
                 1, "q3dm17-the-longest-yard");
        b.AddMap({GameStart(0), Kill(b1, a2, 10), Kill(b1, a2, 20), GameEnd(600)}, 1, "dm2");
        b.AddMap({GameStart(0), Kill(a2, b2, 10), Kill(a2, b2, 20), Kill(b2, a1, 30), GameEnd(600)}, 1, "dm3");
        b.AddMap({GameStart(0), Kill(n1, loner, 10), GameEnd(600)}, 2, "solo");
        b.c.GameCount = 2;
        b.c.GameIDs = {1, 2};
        b.c.GameNames = {"Cup", "Fun"};
        MakeNames();
    }
    bool Write() { return site::ClanTeamTablesToHTML(Options(), style, names, view, writing); }
};

TEST(ClanPages, WonAndLostMatchesWithTheirLinksMostWinsFirst)
{
    Clans s;
    s.selection.WeaponFilter = 2; // as the weapon rankings leave it: the clan pages count every weapon
    ASSERT_TRUE(s.Write());
    EXPECT_EQ(s.Pages(),
              (std::set<std::string>{"clrank.html", "clmap0.html", "clmap1.html", "clmap2.html", "clmain.html"}));
    const std::vector<std::string> expected = {
        // A: two won (the long map name cut to 15 characters), one lost; each link names the
        // other clan.
        "<TR><TD><B>", "&lt;b&gt;A&amp;", "</B></TD>", "<TD>", "2 : 1", "</TD>", "<TD>",
        "<A href=\"clmap0.html\">B (q3dm17-the-long)</A><BR>", "<A href=\"clmap2.html\">B (dm3)</A><BR>", "</TD>",
        "<TD>", "<A href=\"clmap1.html\">B (dm2)</A><BR>", "</TD></TR>", "<TR><TD><B>", "B", "</B></TD>", "<TD>",
        "1 : 2", "</TD>", "<TD>", "<A href=\"clmap1.html\">&lt;b&gt;A&amp; (dm2)</A><BR>", "</TD>", "<TD>",
        "<A href=\"clmap0.html\">&lt;b&gt;A&amp; (q3dm17-the-long)</A><BR>",
        "<A href=\"clmap2.html\">&lt;b&gt;A&amp; (dm3)</A><BR>", "</TD></TR>",
        // The deleted clan, then the one that never met another.
        "<TR><TD><B>", "", "</B></TD>", "<TD>", "0 : 0", "</TD>", "<TD>", "&nbsp;", "</TD>", "<TD>", "&nbsp;",
        "</TD></TR>", "<TR><TD><B>", "Never", "</B></TD>", "<TD>", "0 : 0", "</TD>", "<TD>", "&nbsp;", "</TD>", "<TD>",
        "&nbsp;", "</TD></TR>"};
    EXPECT_EQ(LinesBetween(s.Read("clmain.html"), "<TD><B>Lost</B></TD></TR>", "</TABLE>"), expected);
    EXPECT_NE(s.Read("clmain.html").find("<br><h2>Clan Results</h2>"), std::string::npos);
}

TEST(ClanPages, MatchPagesRankTheTwoClansThenThePlayersOfTheMap)
{
    Clans s;
    ASSERT_TRUE(s.Write());
    const std::string match = s.Read("clmap0.html");
    EXPECT_NE(match.find("<br><h2>Clan Ranking by Map</h2>"), std::string::npos);
    const auto clanTable = LinesBetween(match, "<TD><B>Name</B></TD>", "</TABLE></center>");
    ASSERT_EQ(clanTable.size(), 2u);
    EXPECT_NE(clanTable[0].find("<TD>1.</TD><TD align=left>&lt;b&gt;A&amp;</TD><TD>3</TD>"), std::string::npos);
    EXPECT_NE(clanTable[1].find("<TD>2.</TD><TD align=left>B</TD><TD>1</TD>"), std::string::npos);
    // The players' table starts without a font tag; no player page was written, so no name links.
    EXPECT_NE(match.find("<BR><BR><H2><CENTER>Ranking of Players</CENTER></H2>\r\n"
                         "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle>\r\n"),
              std::string::npos);
    const auto players = LinesBetween(match, "Ranking of Players</CENTER></H2>", "</TABLE></center>");
    ASSERT_EQ(players.size(), 4u); // the table start, the header, a1, b1
    EXPECT_NE(players[2].find("<TD>1.</TD><TD align=left>a1</TD><TD>3</TD>"), std::string::npos);
    EXPECT_NE(players[3].find("<TD>2.</TD><TD align=left>b1</TD><TD>1</TD>"), std::string::npos);
    EXPECT_NE(match.find("<A HREF=\"clmain.html\">Back To Clan Index</A>"), std::string::npos);
}

TEST(ClanPages, RankingFollowsTheExportRangeWhileMatchesCoverEveryMap)
{
    Clans s;
    s.Options().ExRange = static_cast<std::int16_t>(shared::ExportRange::LastGame);
    ASSERT_TRUE(s.Write());
    const auto ranking = LinesBetween(s.Read("clrank.html"), "<TD><B>Name</B></TD>", "</TABLE></center>");
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_NE(ranking[0].find("align=left>Never</TD>"), std::string::npos);
    EXPECT_NE(s.Read("clmain.html").find("2 : 1"), std::string::npos);
}

TEST(ClanPages, APageThatCannotBeWrittenEndsTheSection)
{
    Clans s;
    s.RefusePages({"clmap1.html"});
    EXPECT_FALSE(s.Write());
    EXPECT_EQ(s.Pages(), (std::set<std::string>{"clrank.html", "clmap0.html"}));
    EXPECT_EQ(s.ui.messages.size(), 1u);
    EXPECT_FALSE(s.selection.ClansAsPlayers);
}

TEST(ClanPages, NoClansNoPages)
{
    sitetest::Sections s;
    s.b.AddPlayer("a");
    s.b.AddPlayer("b");
    s.b.AddMap({GameStart(0), Kill(1, 2, 10), GameEnd(600)});
    s.MakeNames();
    ASSERT_TRUE(site::ClanTeamTablesToHTML(s.Options(), s.style, s.names, s.view, s.writing));
    EXPECT_TRUE(s.Pages().empty());
}

} // namespace
