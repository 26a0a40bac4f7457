/*
 * Tests the site's front page and legend page and an export with every section off. BodyLines cuts
 * a written page down to the lines between the frame's head and its foot. The Site fixture gives
 * each test a temporary HTML folder, a default style and a page writer that reports to a recording
 * UI. Tests compare those lines with expected HTML, or search them.
 */
#include "site/FrontPage.h"

#include "export/ExportDriver.h"
#include "stats/StatisticsResults.h"

#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// The lines of a page between the frame's head and foot.
std::vector<std::string> BodyLines(const std::string& page)
{
    std::vector<std::string> lines;
    // Skips the line holding the first middle-aligned tag, then collects each CRLF-ended line
    // without its CRLF, up to the footer's link line.
    std::size_t start = page.find("align=middle>\r\n");
    start = page.find("\r\n", start) + 2;
    const std::size_t stop = page.find("<BR><CENTER><A href=");
    while (start < stop) {
        const auto end = page.find("\r\n", start);
        lines.push_back(page.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct Site
{
    testsupport::TempHome home;
    store::KVOptions options;
    site::PageStyle style;
    testsupport::RecordingUserInterface ui;
    // The set of written pages is kept here; the front page links only the sections found in it.
    site::PageWriting writing{ui};
    Site()
    {
        // The trailing slash is kept because the HTML folder option is used as a folder prefix.
        options.HTMLDir = home.path().string() + "/";
        options.BotLogo.clear();
    }
    std::string Read(const char* name) const { return testsupport::ReadFileBytes(home.path() / name); }
};

TEST(FrontPage, LinksOnlyTheSectionsWrittenAndShowsTheTotals)
{
    Site s;
    s.writing.WrittenPages = {"rank0.html", "clmain.html", "mapmain.html"};
    // In order these are players, games, maps, frags, kills and suicides, matching the totals
    // table below.
    site::FrontPageTotals totals{46, 2, 7, 1234, 1300, 66};
    ASSERT_TRUE(site::FrontPageToHTML(s.options, s.style, totals, s.writing));
    const std::vector<std::string> expected = {
        "</TABLE>",
        "<center><TABLE BORDER=0 cellpadding=3 cellspacing=1 align=middle text=\"#FFFFFF\">",
        "<TR><TD><a href=\"rank0.html\"> Ranking (20 by 20)</a></TD></TR>",
        "<TR><TD><a href=\"mapmain.html\"> Maps and Games</a></TD></TR>",
        "<TR><TD>&nbsp;</TD></TR>",
        "<TR><TD><a href=\"clmain.html\">Clan Tables</a></TD></TR>",
        "<TR><TD>&nbsp;</TD></TR>",
        "<TR><TD><a href=\"legend.html\"> Legend</a></TD></TR>",
        "</Table>",
        "<BR><BR><BR>",
        "<H1>Player Database</H1>",
        "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle text=\"#FFFFFF\">",
        "<TR><TD><H2>Total Players</H2></TD><TD align=right><H2>46</H2></TD>",
        "<TD><H2>Total Games</H2></TD><TD align=right><H2>2</H2></TD>",
        "<TD><H2>Total Maps</H2></TD><TD align=right><H2>7</H2></TD></TR>",
        "<TR><TD><H2>Total Frags</H2></TD><TD align=right><H2>1234</H2></TD>",
        "<TD><H2>Total Kills</H2></TD><TD align=right><H2>1300</H2></TD>",
        "<TD><H2>Total Suicides</H2></TD><TD align=right><H2>66</H2></TD></TR>",
        "</TABLE>",
    };
    // Only the sections listed as written get links, besides the legend, in the order shown.
    EXPECT_EQ(BodyLines(s.Read("main.html")), expected);
    // Writing the front page also adds it to the set of written pages.
    EXPECT_TRUE(s.writing.WrittenPages.contains("main.html"));
}

TEST(FrontPage, LegendRowsCarryTheFontTagsAndSkillSpansThreeLines)
{
    Site s;
    s.style.GenFontOpen = "<FONT FACE=\"arial\">";
    s.style.GenFontClose = "</FONT>";
    ASSERT_TRUE(site::LegendToHTML(s.options, s.style, s.writing));
    const auto lines = BodyLines(s.Read("legend.html"));
    // 3 + 11 × 4 + 2 + 1 = 50 lines in all.
    ASSERT_EQ(lines.size(), 3u + 11u * 4u + 2u + 1u);
    EXPECT_EQ(lines[3], "<TR>");
    EXPECT_EQ(lines[4], "<TD VALIGN=TOP WIDTH=\"25%\"><H2><FONT FACE=\"arial\">Kills</H2></FONT></TD>");
    EXPECT_EQ(lines[5], "<TD VALIGN=TOP WIDTH=\"75%\"><FONT FACE=\"arial\">How many times a players killed another "
                        "player.</FONT></TD>");
    const auto skill = std::find(lines.begin(), lines.end(),
                                 "<TD VALIGN=TOP WIDTH=\"25%\"><H2><FONT FACE=\"arial\">Skill</H2></FONT></TD>");
    ASSERT_NE(skill, lines.end());
    EXPECT_EQ(skill[1].rfind("<TD VALIGN=TOP WIDTH=\"75%\"><FONT FACE=\"arial\">Every player", 0), 0u);
    EXPECT_EQ(skill[2].rfind("Thus you receive", 0), 0u);
    // 25 is the length of the expected ending, so this compares the line's last characters.
    EXPECT_EQ(skill[3].substr(skill[3].size() - 25), "explanations.</FONT></TD>");
    EXPECT_EQ(lines.back(), "</Table>");
}

TEST(FrontPage, ExportWithEverySectionOffWritesOnlyFrontPageAndLegend)
{
    testsupport::TempHome home;
    store::KVOptions options;
    options.UseTemplate = 0;
    // This folder is given without a trailing slash and is created before the export runs.
    options.HTMLDir = (home.path() / "site").string();
    std::filesystem::create_directories(options.HTMLDir);
    store::Collection collection;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    testsupport::RecordingUserInterface ui;
    views::ViewContext view{collection, selection, results, display, controls, ui};
    exporting::ExportRequest request(exporting::ExportRunMode::RealTime, options, collection, selection, ui);
    request.ProgramFolder = home.path();
    exporting::SetBuiltInSections(request.Sections, view);

    EXPECT_EQ(exporting::ExportHtml(request), exporting::ExportOutcome::Done);
    std::set<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(options.HTMLDir))
        pages.insert(entry.path().filename().string());
    // With an empty collection and every built-in section off, only the front page, the legend and
    // the images folder are left.
    EXPECT_EQ(pages, (std::set<std::string>{"images", "main.html", "legend.html"}));
    const auto main = testsupport::ReadFileBytes(home.path() / "site" / "main.html");
    EXPECT_EQ(main.find("rank0.html"), std::string::npos);
    const auto frags = main.find("<H2>Total Frags</H2>");
    ASSERT_NE(frags, std::string::npos);
    // frags + 10 moves past the opening "<H2>" of the heading, so the next "<H2>" is the value
    // cell; matching where "<H2>0</H2>" is found shows the frag total is 0.
    EXPECT_EQ(main.find("<H2>0</H2>", frags), main.find("<H2>", frags + 10));
}

} // namespace
