#include "templatesite/TemplateDebriefs.h"

#include "site/DebriefPages.h"
#include "templatesite/TemplateSiteExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using shared::Id;
using shared::Index;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;
using templatetest::SiteExport;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The mission-log time stamp changes with the clock.
std::string WithoutStamp(const std::string& body)
{
    return std::regex_replace(body, std::regex(R"(MISSION LOG \d\d:\d\d [^,<]+, [^<]+</h1>)"),
                              "MISSION LOG (stamp)</h1>");
}

// Three players in one game: Ann kills Bob three times (two with Weapon1, one with Weapon2) and
// "<b>Eve&" once; Bob kills Ann once; Eve kills herself.
struct ThreePlayers : SiteExport
{
    Id ann = 0, bob = 0, eve = 0;

    ThreePlayers()
    {
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
        eve = b.AddPlayer("<b>Eve&");
        const auto cup = AddGame("Cup");
        b.AddMap({GameStart(0), Kill(ann, bob, 1, 1), Kill(ann, bob, 2, 1), Kill(ann, bob, 3, 2), Kill(ann, eve, 4, 1),
                  Kill(bob, ann, 5, 2), Suicide(eve, 6, 3), GameEnd(100)},
                 cup, "dm<1>");
        auto& o = b.c.KVOptions;
        o.ExDebrief = 1;
        o.GameName = "Example Cup";
        o.PatchName = "<Patch>";
        o.MissionParameters = {"", "<i>Deathmatch</i>", "p2", "p3", "p4", "p5", "p6"};
        o.ExGraph = 0;
    }
};

TEST(TemplateDebriefs, AShortDebriefShowsThePlayerTheRankingHisTablesAndTheIndexLinksEveryPage)
{
    ThreePlayers e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    EXPECT_EQ(e.Pages(), (std::set<std::string>{"debrief1.html", "debrief2.html", "debrief3.html", "inddeb.html"}));
    const std::string ann = WithoutStamp(e.Body("debrief1.html"));
    EXPECT_TRUE(ann.starts_with("<h2>MISSION DE-BRIEFING For</h2>\r\n<table width=100%>\r\n<tr>\r\n"
                                "<TD class='playername' valign='top' width='250'>Ann</td>\r\n"
                                "<TD class='worlddata' valign='top'>Position: #1/3&nbsp;\r\n"
                                "<BR>World: All Games</td>\r\n</tr>\r\n</table></CENTER>\r\n<table border>\r\n<tr>\r\n"
                                "<TD class='colhead'>No.</td>\r\n<TD class='colhead'>Name</td>\r\n"
                                "<TD class='colhead'>Frags</td>\r\n<TD class='colhead'>Kill</td>\r\n"))
        << ann;
    // Every listed player's name links his page, his own included; the column maximum is marked.
    EXPECT_THAT(ann, HasSubstr("<tr>\r\n<td>3.</td>\r\n<TD class='celltext'>\r\n"
                               "<A HREF=\"debrief3.html\">&lt;b&gt;Eve&amp;</A></td>\r\n<td>-1</td>\r\n"));
    EXPECT_THAT(ann, HasSubstr("<A HREF=\"debrief1.html\">Ann</A></td>\r\n<TD class='highscorecolor'>4</td>\r\n"));
    EXPECT_THAT(ann, HasSubstr("</Table>\r\n<h1> MISSION LOG (stamp)</h1>\r\n<TABLE COLS=2 WIDTH=\"100%\">\r\n"));
    EXPECT_THAT(ann,
                HasSubstr("<caption>Kills, Deaths And Efficiency by Weapon</caption>\r\n<tr>\r\n"
                          "<TD class='colhead'>Name of Weapon</td>\r\n<TD class='colhead'>\r\nYour Score\r\n</td>\r\n"
                          "</tr>\r\n<tr>\r\n<TD class='celltext'>Weapon1&nbsp;\r\n</td>\r\n<td>\r\n3&nbsp;\r\n"
                          "</td>\r\n</tr>\r\n<tr>\r\n<TD class='celltext'>Weapon2&nbsp;\r\n</td>\r\n<td>\r\n"
                          "1&nbsp;\r\n</td>\r\n</tr>\r\n</table></CENTER>\r\n"));
    EXPECT_THAT(ann, HasSubstr("<caption>Your Highscores</caption>\r\n<tr>\r\n<TD class='celltext'>Frags [4]</td>\r\n"
                               "<TD class='celltext'>Kill [4]</td>\r\n</tr>\r\n"));
    // Targets by kills, killers by deaths; a row without a killer gets a filler cell.
    EXPECT_THAT(ann, HasSubstr("<TR class='coldata'>\r\n<TD class='celltext'>Bob [3]</td>\r\n"
                               "<TD class='celltext'>Bob [1]</td>\r\n</tr>\r\n<TR class='coldata'>\r\n"
                               "<TD class='celltext'>&lt;b&gt;Eve&amp; [1]</td>\r\n<td>&nbsp;</td>\r\n</tr>\r\n"
                               "</table></CENTER>&nbsp;\r\n"));
    // The operator's parameters as they stand.
    EXPECT_THAT(ann, HasSubstr("<caption>Mission Parameters</caption>\r\n<tr>\r\n"
                               "<TD class='celltext'><i>Deathmatch</i></td>\r\n<TD class='celltext'>p2</td>\r\n"
                               "</tr>\r\n<tr>\r\n<TD class='celltext'>p3</td>\r\n"));
    EXPECT_TRUE(ann.ends_with("</table>\r\n</td>\r\n</tr>\r\n</table>\r\n</table>\r\n")) << ann;
    EXPECT_THAT(ann, Not(HasSubstr("<img")));
    EXPECT_THAT(ann, Not(HasSubstr("Best Maps Ever")));

    EXPECT_EQ(e.Body("inddeb.html"),
              "<TABLE BORDER>\r\n<tr>\r\n"
              "<TD class='colhead'>Pos</td><TD class='colhead'>Name</td><TD class='colhead'>Score</td>\r\n</tr>\r\n"
              "<tr>\r\n<td>1.</td>\r\n<TD class='celltext'><a href=\"debrief1.html\">Ann</a></td>\r\n<td>4</td>\r\n"
              "</tr>\r\n<tr>\r\n<td>2.</td>\r\n<TD class='celltext'><a href=\"debrief2.html\">Bob</a></td>\r\n"
              "<td>1</td>\r\n</tr>\r\n<tr>\r\n<td>3.</td>\r\n"
              "<TD class='celltext'><a href=\"debrief3.html\">&lt;b&gt;Eve&amp;</a></td>\r\n<td>-1</td>\r\n</tr>\r\n"
              "</Table>\r\n");
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

TEST(TemplateDebriefs, APlayerWhoKilledNobodyGetsFillerTargetCells)
{
    ThreePlayers e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    // Eve was killed by Ann once; she killed nobody.
    EXPECT_THAT(e.Body("debrief3.html"),
                HasSubstr("</tr>\r\n<TR class='coldata'>\r\n<td>&nbsp;</td>\r\n<TD class='celltext'>Ann [1]</td>\r\n"
                          "</tr>\r\n</table></CENTER>&nbsp;"));
}

} // namespace
