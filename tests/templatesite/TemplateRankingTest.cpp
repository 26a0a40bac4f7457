#include "templatesite/TemplateRanking.h"

#include "export/ExportDriver.h"
#include "shared/ProgramFolder.h"
#include "support/SeededFolder.h"
#include "support/SiteLinks.h"
#include "templatesite/TemplateSiteExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;

// A template export of the ranking pages, each template pair marked so a test can tell them apart.
// The front page is left to its own tests: here it writes nothing.
struct Export : templatetest::SiteExport
{
    Export()
    {
        b.c.KVOptions.ExRanking = 1;
        home.Write("program/templates/ranktop.tpl", "<html><body>\r\nRANKTOP\r\n");
        home.Write("program/templates/rankbot.tpl", "RANKBOT\r\n</body></html>\r\n");
        home.Write("program/templates/mbntop.tpl", "<html><body>\r\nMBNTOP\r\n");
        home.Write("program/templates/indmbntop.tpl", "<html><body>\r\nINDEXTOP\r\n");
    }
};

// Player k of count kills the next player k times: player 1 ranks last by frags, player count first.
void AddPlayersWithDistinctFrags(statstest::CollectionBuilder& b, int count)
{
    std::vector<shared::Id> ids;
    for (int k = 1; k <= count; ++k)
        ids.push_back(b.AddPlayer(k == 7 ? "<b>Gr&nt</b>" : "P" + std::to_string(k)));
    std::vector<shared::FragRecord> frags{GameStart(0)};
    std::int32_t t = 1;
    for (int k = 1; k <= count; ++k)
        for (int n = 0; n < k; ++n)
            frags.push_back(Kill(ids[static_cast<std::size_t>(k - 1)], ids[static_cast<std::size_t>(k % count)], t++));
    frags.push_back(GameEnd(t + 10));
    b.AddMap(frags);
}

TEST(TemplateRanking, FortyFivePlayersGiveThreePagesNumberedThroughout)
{
    Export e;
    AddPlayersWithDistinctFrags(e.b, 45);
    ASSERT_EQ(e.Run(), ExportOutcome::Done);
    EXPECT_EQ(e.Pages(), (std::set<std::string>{"rank0.html", "rank1.html", "rank2.html"}));

    const std::string first = e.Read("rank0.html");
    const std::string second = e.Read("rank1.html");
    const std::string last = e.Read("rank2.html");
    EXPECT_EQ(first.rfind("<html><body>\r\nRANKTOP\r\n<H1>Ranking by Frags</H1><BR>\r\n", 0), 0u) << first;
    EXPECT_NE(first.find("<tr><td>1.</td><TD class='celltext'>P45</td>"), std::string::npos) << first;
    EXPECT_EQ(testsupport::CountOf(first, "<tr><td>"), 20u);
    EXPECT_NE(first.find("<a href='rank1.html'>Next 20 Players</a>"), std::string::npos);
    // The second page goes on with the 21st player of the whole list.
    const auto firstRow = second.find("<tr><td>");
    EXPECT_EQ(second.substr(firstRow, 53), "<tr><td>21.</td><TD class='celltext'>P25</td>\r\n<td>25");
    EXPECT_NE(second.find("<a href='rank2.html'>Next 20 Players</a>"), std::string::npos);
    EXPECT_EQ(testsupport::CountOf(last, "<tr><td>"), 5u);
    EXPECT_NE(last.find("<tr><td>45.</td>"), std::string::npos);
    EXPECT_EQ(last.find("Next 20 Players"), std::string::npos);
    // The bottom template with the credit line before its "</body>".
    EXPECT_NE(last.find("RANKBOT\r\n" + templatesite::CreditLine() + "\r\n</body></html>\r\n"), std::string::npos);

    // The leader's frags are the column maximum; without a debrief section no name is a link.
    EXPECT_NE(first.find("<TD class='highscorecolor'>45</td>"), std::string::npos) << first;
    EXPECT_EQ(first.find("debrief"), std::string::npos);
    // The hostile name (row 7, seventh from the end: 39.) is text.
    EXPECT_NE(second.find("<tr><td>39.</td><TD class='celltext'>&lt;b&gt;Gr&amp;nt&lt;/b&gt;</td>"), std::string::npos)
        << second;
    EXPECT_EQ(second.find("<b>Gr"), std::string::npos);
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), ::testing::IsEmpty());
}

TEST(TemplateRanking, EscapeStopsAfterThePageBeingWritten)
{
    Export e;
    AddPlayersWithDistinctFrags(e.b, 45);
    e.RecordWrittenPages();
    EXPECT_EQ(e.Run({}, {[&] { return e.Wrote("rank0.html"); }, [] {}}), ExportOutcome::NotPublished);
    EXPECT_EQ(e.written, std::vector<std::string>{"rank0.html"});
    // A stopped export publishes nothing.
    EXPECT_TRUE(e.Pages().empty());
}

TEST(TemplateRanking, APageThatCannotBeWrittenIsReportedAndTheExportIsIncomplete)
{
    Export e;
    AddPlayersWithDistinctFrags(e.b, 45);
    fs::create_directories(e.site / "rank1.html"); // in the way of the second page
    EXPECT_EQ(e.Run(), ExportOutcome::NotPublished);
    // Nothing is published: the pages are not put in place one by one up to the obstacle.
    EXPECT_EQ(e.Pages(), (std::set<std::string>{"rank1.html"}));
    EXPECT_TRUE(fs::is_directory(e.site / "rank1.html"));
    // A real-time export says it on the status line, in one line that names the obstacle.
    EXPECT_TRUE(e.ui.messages.empty());
    ASSERT_FALSE(e.ui.statusTexts.empty());
    EXPECT_NE(e.ui.statusTexts.back().find("rank1.html"), std::string::npos) << e.Said();
    EXPECT_NE(e.ui.statusTexts.back().find("none of its pages were published"), std::string::npos) << e.Said();
}

// With the debriefs on, every ranked name links the debrief written for it.
TEST(TemplateRanking, NamesLinkTheDebriefsWritten)
{
    Export e;
    AddPlayersWithDistinctFrags(e.b, 3);
    e.b.c.KVOptions.ExDebrief = 1;
    e.b.c.KVOptions.LongDebriefs = 1;
    EXPECT_EQ(e.Run(), ExportOutcome::Done);
    EXPECT_EQ(e.Pages(),
              (std::set<std::string>{"rank0.html", "debrief1.html", "debrief2.html", "debrief3.html", "inddeb.html"}));
    const std::string ranking = e.Read("rank0.html");
    for (const char* page : {"debrief1.html", "debrief2.html", "debrief3.html"})
        EXPECT_NE(ranking.find("<A HREF=\"" + std::string(page) + "\" TARGET=\"_top\">"), std::string::npos) << page;
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), ::testing::IsEmpty());
}

TEST(TemplateRanking, EmptyTableWritesNoPage)
{
    Export e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done);
    EXPECT_TRUE(e.Pages().empty());
}

TEST(TemplateRanking, OneRankingPerMapNameWithTwoOrMorePlayersLinkedFromTheIndex)
{
    Export e;
    auto& b = e.b;
    const auto ann = b.AddPlayer("Ann");
    const auto bob = b.AddPlayer("Bob");
    const auto cy = b.AddPlayer("Cy");
    const auto dee = b.AddPlayer("Dee");
    // "dm1" and "DM1" are one name; "solo" has one player; "<i>x&y" two players.
    b.AddMap({GameStart(0), Kill(ann, bob, 1), Kill(ann, bob, 2), GameEnd(100)}, 1, "dm1");
    b.AddMap({GameStart(0), Suicide(dee, 1), GameEnd(100)}, 1, "solo");
    b.AddMap({GameStart(0), Kill(cy, ann, 1), GameEnd(100)}, 1, "DM1");
    b.AddMap({GameStart(0), Kill(dee, cy, 1), Kill(dee, cy, 2), Kill(cy, dee, 3), GameEnd(100)}, 1, "<i>x&y");
    b.c.KVOptions.ExRanking = 0;
    ASSERT_EQ(e.Run({1, 0, 0}), ExportOutcome::Done) << (e.ui.messages.empty() ? "" : e.ui.messages.front());

    EXPECT_EQ(e.Pages(), (std::set<std::string>{"rankmn1-0.html", "rankmn3-0.html", "indmbn.html"}));
    const std::string dm1 = e.Read("rankmn1-0.html");
    EXPECT_EQ(dm1.rfind("<html><body>\r\nMBNTOP\r\n<h1>dm1 [2]</h1>\r\n<H1>Ranking by Frags</H1><BR>\r\n", 0), 0u)
        << dm1;
    // Both spellings count together, the other names do not.
    EXPECT_NE(dm1.find("<tr><td>1.</td><TD class='celltext'>Ann</td>\r\n<TD class='highscorecolor'>2</td>"),
              std::string::npos)
        << dm1;
    EXPECT_NE(dm1.find("<TD class='celltext'>Cy</td>\r\n<td>1</td>"), std::string::npos) << dm1;
    EXPECT_NE(dm1.find("<TD class='celltext'>Bob</td>"), std::string::npos);
    EXPECT_EQ(dm1.find("Dee"), std::string::npos);

    const std::string xy = e.Read("rankmn3-0.html");
    EXPECT_NE(xy.find("<h1>&lt;i&gt;x&amp;y [1]</h1>"), std::string::npos) << xy;
    EXPECT_EQ(xy.find("Ann"), std::string::npos);

    const std::string index = e.Read("indmbn.html");
    EXPECT_EQ(index, "<html><body>\r\nINDEXTOP\r\n<table>\r\n"
                     "<tr><td><a href='rankmn1-0.html '>dm1 [2]</a></td></tr>\r\n"
                     "<tr><td><a href='rankmn3-0.html '>&lt;i&gt;x&amp;y [1]</a></td></tr>\r\n</table>\r\n" +
                         templatesite::CreditLine() + "\r\n</body></html>\r\n");
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), ::testing::IsEmpty());
    // The export leaves the plain selection behind.
    EXPECT_EQ(e.selection.SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
    EXPECT_TRUE(e.selection.TreeMode);
}

// Every section this version writes, with the shipped templates: each local link of each page
// names a file of the site.
TEST(TemplateRanking, TheSiteOfTheBuiltSectionsLinksOnlyItsOwnFiles)
{
    Export e;
    // A program folder that does not exist yet is seeded with the shipped templates.
    setenv("KORVALO_HOME", (e.home.path() / "seeded").c_str(), 1);
    e.programFolder = testsupport::SeededProgramFolder();
    e.realFrontPage = true;
    AddPlayersWithDistinctFrags(e.b, 25);
    const auto ann = e.b.AddPlayer("Ann");
    const auto bob = e.b.AddPlayer("Bob");
    e.b.AddMap({GameStart(0), Kill(ann, bob, 1), GameEnd(100)}, 1, "Q2DM1");
    e.b.AddMap({GameStart(0), Kill(bob, ann, 1), GameEnd(100)}, 1, "<x>&map");
    ASSERT_EQ(e.Run({1, 0, 1}), ExportOutcome::Done) << (e.ui.messages.empty() ? "" : e.ui.messages.front());

    EXPECT_EQ(e.Pages(),
              (std::set<std::string>{"indmain.html", "legend.html", "rank0.html", "rank1.html", "indmbn.html",
                                     "rankmn1-0.html", "rankmn1-1.html", "rankmn2-0.html", "rankmn3-0.html"}));
    EXPECT_TRUE(fs::is_regular_file(e.site / "korvalo.css"));
    const std::string front = e.Read("indmain.html");
    EXPECT_NE(front.find("href='rank0.html'"), std::string::npos) << front;
    EXPECT_NE(front.find("href='indmbn.html'"), std::string::npos) << front;
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), ::testing::IsEmpty());
    for (const auto& page : e.Pages())
        EXPECT_EQ(e.Read(page).find("<x>"), std::string::npos) << page;
}

} // namespace
