/*
 * Tests the player pages: the Players fixture builds four players and one map of kills,
 * PlayersToHTML writes a page for each player who played plus the plmain.html index, and each test
 * reads the pages back. Pages break lines with CRLF, so LinesAfter can cut out the exact lines of
 * one table and compare them whole. The tests cover index order by frags, escaping of a hostile
 * name, the weapon and record tables with their None rows, the target and killer columns, a page
 * that cannot be written, and a player who never played.
 */
#include "site/PlayerPages.h"

#include "SiteSectionsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;

// The lines of a page from the one after marker up to (without) the first line equal to end.
std::vector<std::string> LinesAfter(const std::string& page, const std::string& marker, const std::string& end)
{
    std::vector<std::string> lines;
    const auto at = page.find(marker);
    if (at == std::string::npos)
        return lines;
    // The +2 steps over the CRLF that ends the marker's own line, so collecting starts on the line
    // after it.
    std::size_t start = page.find("\r\n", at) + 2;
    while (start < page.size()) {
        const auto stop = page.find("\r\n", start);
        // Each piece is the text between two CRLFs, without them.
        std::string line = page.substr(start, stop - start);
        // The end line itself is left out, e.g. "</Table>" closes the run without being part of
        // it.
        if (line == end)
            break;
        lines.push_back(std::move(line));
        start = stop + 2;
    }
    return lines;
}

// Ann kills Bob three times and Dan once with weapon 1; Bob kills her once with weapon 2 and
// "<b>Eve&" twice with weapon 1. Frags: Ann 4, Eve 2, Bob 1, Dan 0.
struct Players : sitetest::Sections
{
    Players()
    {
        b.AddPlayer("Ann");
        b.AddPlayer("Bob");
        b.AddPlayer("<b>Eve&");
        b.AddPlayer("Dan");
        // AddPlayer order numbers the players Ann 1, Bob 2, Eve 3, Dan 4, and that number is also
        // the page: pl3.html is Eve's. Each Kill names killer, then victim; weapon 1 is used
        // unless a fourth argument gives another, as in Bob's kill with weapon 2.
        b.AddMap({GameStart(0), Kill(1, 2, 10), Kill(1, 2, 20), Kill(1, 2, 30), Kill(2, 1, 40, 2), Kill(3, 1, 50),
                  Kill(3, 1, 60), Kill(1, 4, 70), GameEnd(600)});
        // Everybody played the whole map: the time would make each of them a record holder.
        b.c.TypeDisplay[shared::TypeOfScoreId::Time] = false;
        // Called once every player and the map are in place and Time is hidden.
        MakeNames();
    }
    // Returns the writer's success flag, which goes false when any page fails, as the refused-page
    // test shows.
    bool Write() { return site::PlayersToHTML(Options(), style, names, view, writing); }
    std::vector<std::string> Duels(const std::string& page)
    {
        // The two-column targets and killers table, from the line after its heading up to its
        // closing tag.
        return LinesAfter(Read(page), "Fear these Killers [Deaths]", "</Table>");
    }
};

TEST(PlayerPages, APagePerListedPlayerAndTheIndexInRankingOrder)
{
    Players s;
    ASSERT_TRUE(s.Write());
    // Dan, with no frags, still gets pl4.html because he played the map.
    EXPECT_EQ(s.Pages(), (std::set<std::string>{"pl1.html", "pl2.html", "pl3.html", "pl4.html", "plmain.html"}));

    const std::vector<std::string> index = {
        "<TR><TD><B>Name</B></TD><TD><B>Score</B></TD></TR>",
        "<TR><TD><a href=pl1.html>Ann</a></TD><TD align=right>4</TD></TR>",
        "<TR><TD><a href=pl3.html>&lt;b&gt;Eve&amp;</a></TD><TD align=right>2</TD></TR>",
        "<TR><TD><a href=pl2.html>Bob</a></TD><TD align=right>1</TD></TR>",
        "<TR><TD><a href=pl4.html>Dan</a></TD><TD align=right>0</TD></TR>",
    };
    const std::string plmain = s.Read("plmain.html");
    // The lines after the end of the table's opening tag are the header row and one row per
    // player. The order is by frags, 4, 2, 1, 0, while each link keeps the player's number: Eve
    // stands second and links to pl3.html.
    EXPECT_EQ(LinesAfter(plmain, "align=middle text=\"#FFFFFF\">", "</Table>"), index);
    EXPECT_NE(plmain.find("<br><h2>Index of Players by Frags</h2>"), std::string::npos);
    EXPECT_NE(plmain.find("<A HREF=\"main.html\">Scores Index</A>"), std::string::npos);

    // The hostile name is text wherever it stands, the heading of its own page too.
    for (const auto& page : s.Pages())
        EXPECT_EQ(s.Read(page).find("<b>Eve"), std::string::npos) << page;
    // On her own page the heading shows the escaped form of the name.
    EXPECT_NE(s.Read("pl3.html").find("<br><h2>&lt;b&gt;Eve&amp;</h2>"), std::string::npos);
    EXPECT_NE(s.Read("pl1.html").find("<A HREF=\"plmain.html\">Player Index</A>"), std::string::npos);
}

TEST(PlayerPages, ValuesWeaponsAndHighScoresOfThePlayerOrNoneRows)
{
    Players s;
    ASSERT_TRUE(s.Write());
    const std::string ann = s.Read("pl1.html");
    // A value row spans several CRLF lines, the label and the number each on their own line.
    EXPECT_NE(ann.find("<TR  ALIGN=RIGHT><TD ALIGN=LEFT>\r\nFrags\r\n</TD><TD>\r\n4\r\n</TD></TR>"), std::string::npos);
    // Weapon 1: 4 kills, 2 deaths, efficiency 66.67 as a whole number. No kill with weapon 2.
    const std::vector<std::string> weapons = {"<TR align=right><TD align=left>",
                                              "Weapon1",
                                              "</TD><TD>",
                                              "4",
                                              "</TD><TD>",
                                              "2",
                                              "</TD><TD>",
                                              "67",
                                              "</TD></TR>"};
    // Ann's weapon 1 row: 4 kills, 2 deaths (Eve's), efficiency 4 / (4 + 2) = 66.67 shown as 67;
    // weapon 2 has no row because she killed nobody with it.
    EXPECT_EQ(LinesAfter(ann, "Weapon Efficiency</TD></TR>", "</Table>"), weapons);
    EXPECT_NE(ann.find("<TR><TD>\r\nWeapon1 [4]\r\n</TD></TR>"), std::string::npos);

    // Dan killed nobody and holds no record.
    const std::string dan = s.Read("pl4.html");
    const std::vector<std::string> noWeapon = {
        "<TR  align=left><TD>", "None", "</TD><TD>", "None", "</TD><TD>", "None", "</TD><TD>", "None", "</TD></TR>"};
    // A player with no kill gets one row of four None cells in place of the weapon rows.
    EXPECT_EQ(LinesAfter(dan, "Weapon Efficiency</TD></TR>", "</Table>"), noWeapon);
    EXPECT_EQ(LinesAfter(dan, "Category [Score]</TD></TR>", "</Table>"),
              (std::vector<std::string>{"<TR><TD>", "None", "</TD></TR>"}));
}

TEST(PlayerPages, TargetsAndKillersMostFirstWithNoneForAnEmptyColumn)
{
    Players s;
    ASSERT_TRUE(s.Write());
    // Ann's targets by kills, her killers by deaths; Eve, whom she never killed, fills no target.
    const std::vector<std::string> ann = {"<TR>",
                                          "<TD><A HREF=\"pl2.html\" > ",
                                          "Bob [3]</A></TD>",
                                          "<TD><A HREF=\"pl3.html\" > ",
                                          "&lt;b&gt;Eve&amp; [2]</A></TD>",
                                          "</TR>",
                                          "<TR>",
                                          "<TD><A HREF=\"pl4.html\" > ",
                                          "Dan [1]</A></TD>",
                                          "<TD><A HREF=\"pl2.html\" > ",
                                          "Bob [1]</A></TD>",
                                          "</TR>",
                                          "<TR>",
                                          "<TD>&nbsp;</TD>",
                                          "<TD>&nbsp;</TD>",
                                          "</TR>"};
    // Row n pairs her n-th target with her n-th killer: targets Bob 3 then Dan 1, killers Eve 2
    // then Bob 1. A row of two blank cells follows on this page.
    EXPECT_EQ(s.Duels("pl1.html"), ann);
    // Nobody killed Eve.
    const std::vector<std::string> eve = {"<TR>", "<TD><A HREF=\"pl1.html\" > ", "Ann [2]</A></TD>", "<TD>None</TD>",
                                          "</TR>"};
    // When one column has no entry at all, its cell says None beside the other column's rows.
    EXPECT_EQ(s.Duels("pl3.html"), eve);
    // Dan killed nobody.
    const std::vector<std::string> dan = {"<TR>", "<TD>None</TD>", "<TD><A HREF=\"pl1.html\" > ", "Ann [1]</A></TD>",
                                          "</TR>"};
    EXPECT_EQ(s.Duels("pl4.html"), dan);
}

TEST(PlayerPages, APageThatCannotBeWrittenIsReportedAndTheOthersGoOn)
{
    Players s;
    // Writing pl2.html is made to fail, so Bob's page is the one missing.
    s.RefusePages({"pl2.html"});
    EXPECT_FALSE(s.Write());
    EXPECT_EQ(s.Pages(), (std::set<std::string>{"pl1.html", "pl3.html", "pl4.html", "plmain.html"}));
    // One message for the one failed page, and it names that page.
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_NE(s.ui.messages[0].find("pl2.html"), std::string::npos);
    // The index names him without a link, and so does every page, Ann's too, written before his.
    const std::string plmain = s.Read("plmain.html");
    // Bob keeps his place and score in the index, without a link.
    EXPECT_NE(plmain.find("<TR><TD>Bob</TD><TD align=right>1</TD></TR>"), std::string::npos);
    for (const auto& page : s.Pages())
        EXPECT_EQ(s.Read(page).find("pl2.html"), std::string::npos) << page;
    const std::vector<std::string> ann = {"<TR>",
                                          "<TD>Bob [3]</TD>",
                                          "<TD><A HREF=\"pl3.html\" > ",
                                          "&lt;b&gt;Eve&amp; [2]</A></TD>",
                                          "</TR>",
                                          "<TR>",
                                          "<TD><A HREF=\"pl4.html\" > ",
                                          "Dan [1]</A></TD>",
                                          "<TD>Bob [1]</TD>",
                                          "</TR>",
                                          "<TR>",
                                          "<TD>&nbsp;</TD>",
                                          "<TD>&nbsp;</TD>",
                                          "</TR>"};
    // Eve's and Dan's links stay; both of Bob's cells lose theirs.
    EXPECT_EQ(s.Duels("pl1.html"), ann);
}

// A player added to no map gets no page, and the index holds only its header row.
TEST(PlayerPages, NoListedPlayerGivesOnlyTheIndexHeader)
{
    sitetest::Sections s;
    s.b.AddPlayer("Idle");
    s.MakeNames();
    ASSERT_TRUE(site::PlayersToHTML(s.Options(), s.style, s.names, s.view, s.writing));
    EXPECT_EQ(s.Pages(), std::set<std::string>{"plmain.html"});
    EXPECT_EQ(LinesAfter(s.Read("plmain.html"), "align=middle text=\"#FFFFFF\">", "</Table>"),
              std::vector<std::string>{"<TR><TD><B>Name</B></TD><TD><B>Score</B></TD></TR>"});
}

} // namespace
