/*
 * Checks the HTML tables of one map. These are the ranking, with one row per listed player or
 * clan; the matrix of kills between players; and the team table, with each side's members and
 * sums. The Tables fixture fills the display settings, score totals and kills between players by
 * hand, and Source wraps them in a TableSource for each call. Body cuts a page's text after the
 * opened table into lines, so a test can compare whole rows.
 */
#include "site/MapTables.h"

#include "shared/NumberFormat.h"

#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Tables
{
    views::DisplayState display;
    stats::StatisticsResults results;
    // Category names by column; column 4 is Frags and column 9 Time.
    std::vector<std::string> typeNames = {"", "Kill", "Deaths", "Suicide", "Frags", "", "", "", "", "Time"};
    // The names arrive escaped, and the expected rows show them exactly as given.
    std::vector<std::string> players = {"", "&lt;b&gt;Eve", "Bob", "Cy", ""};
    std::vector<std::string> clans = {"", "[A]", "[B]"};
    store::KVOptions options;
    site::PageStyle style;

    Tables()
    {
        // Rows appear in this order: Bob, Eve, Cy.
        display.DisplayList = {2, 1, 3};
        display.DisplayCount = 3;
        display.DisplayColumns = {0, 1, 4, 9};
        display.DisplayColumnCount = 4;
        // Player r gets r kills in column 1 and 10 r frags in column 4; only Bob has time, 3725
        // seconds in column 9.
        results.FragTot.Reset(6, 9);
        for (shared::Index r = 1; r <= 3; ++r) {
            results.FragTot(r, 4) = static_cast<float>(10 * r);
            results.FragTot(r, 1) = static_cast<float>(r);
        }
        results.FragTot(2, 9) = 3725;
        results.PlayerVsPlayer.Reset(6);
        results.PlayerVsPlayer.Add(1, 2, 5); // Eve killed Bob five times
        results.PlayerVsPlayer.Add(2, 1, 1);
        results.Map.Reset(6, 4);
        results.Map.BeginMap();
    }
    site::TableSource Source()
    {
        return site::TableSource{display, results, typeNames, 4, players, clans, 3, false, false, false, "\""};
    }
    // The page's lines after the frame's open table, up to the foot.
    static std::vector<std::string> Body(const site::HtmlPage& page)
    {
        const std::string& text = page.Content();
        std::vector<std::string> lines;
        // 15 is the length of align=middle> with its CRLF, so the first line is the first row
        // inside the table.
        std::size_t start = text.find("align=middle>\r\n") + 15;
        while (start < text.size()) {
            const auto end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
};

TEST(MapTables, RankingTableSortColumnFirstLimitLinksAndTeamColours)
{
    Tables t;
    // Bob plays for team 1 and Eve for team 2; Cy has no team.
    t.results.Map.Touch(2).PlayerTeam = 1;
    t.results.Map.Touch(1).PlayerTeam = 2;
    auto source = t.Source();
    source.LinkPlayerPages = true;
    source.ColourTeams = true;
    site::HtmlPage page(t.options, t.style, "m.html", "");
    // With a limit of 2 the rows follow DisplayList, not the values: Bob then Eve, and Cy, who has
    // the most frags, is cut.
    site::ExportMapAsRanking(page, source, 2);
    // Frags comes before Kill although listed after it. Team 1 is blue with white text and team 2
    // red with black, and links target _top. Bob's 3725 seconds go through FormatSecondsAsTime,
    // while Eve's missing time shows as 0.
    const std::vector<std::string> expected = {
        "<TR align=left><TD><B>No.</B></TD><TD><B>Name</B></TD><TD><B>Frags</B></TD><TD><B>Kill</B></TD>"
        "<TD><B>Time</B></TD></TR>",
        "<TR align=right><TD>1.</TD><TD BGCOLOR=\"BLUE\" STYLE=\"color:#FFFFFF\" align=left><A HREF=\"pl2.html\" "
        "TARGET=\"_top\" STYLE=\"color:#FFFFFF\">Bob</A>"
        "</TD><TD>20</TD><TD>2</TD><TD>" +
            shared::FormatSecondsAsTime(3725) + "</TD></TR>",
        "<TR align=right><TD>2.</TD><TD BGCOLOR=\"RED\" STYLE=\"color:#000000\" align=left><A HREF=\"pl1.html\" "
        "TARGET=\"_top\" STYLE=\"color:#000000\">&lt;b&gt;Eve"
        "</A></TD><TD>10</TD><TD>1</TD><TD>0</TD></TR>",
        "</TABLE></center>",
    };
    EXPECT_EQ(Tables::Body(page), expected);

    // Clans as rows: clan names, no links, no colours without a single map; n beyond the rows.
    t.display.DisplayList = {4, 5};
    t.display.DisplayCount = 2;
    // Rows 4 and 5 of the list stand for the clans [A] and [B].
    auto clanSource = t.Source();
    clanSource.ClansAsPlayers = true;
    clanSource.LinkPlayerPages = true;
    site::HtmlPage clanPage(t.options, t.style, "c.html", "");
    site::ExportMapAsRanking(clanPage, clanSource, 20);
    const auto lines = Tables::Body(clanPage);
    // The heading, two rows and the closing line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 44), "<TR align=right><TD>1.</TD><TD align=left>[A");
    EXPECT_EQ(lines[2].substr(0, 45), "<TR align=right><TD>2.</TD><TD align=left>[B]");

    // Given the pages written, a name links only a page among them.
    const std::set<std::string> written = {"pl2.html"};
    // Restores the player list that the clan case replaced.
    t.display.DisplayList = {2, 1, 3};
    t.display.DisplayCount = 3;
    source.WrittenPages = &written;
    site::HtmlPage linkPage(t.options, t.style, "l.html", "");
    site::ExportMapAsRanking(linkPage, source, 2);
    const auto linked = Tables::Body(linkPage);
    ASSERT_EQ(linked.size(), 4u);
    EXPECT_NE(linked[1].find("<A HREF=\"pl2.html\" TARGET=\"_top\" STYLE=\"color:#FFFFFF\">Bob</A>"),
              std::string::npos);
    EXPECT_NE(linked[2].find("align=left>&lt;b&gt;Eve</TD>"), std::string::npos);
}

TEST(MapTables, MatrixShowsKillsOfColumnOverRowThenTheCategories)
{
    Tables t;
    t.display.DisplayList = {1, 2};
    t.display.DisplayCount = 2;
    t.display.DisplayColumns = {0, 4, 9};
    t.display.DisplayColumnCount = 3;
    site::HtmlPage page(t.options, t.style, "m.html", "");
    // A cell holds the kills of its column's player over its row's player: row Eve, column Bob is
    // 1, and row Bob, column Eve is 5.
    site::ExportMapAsMatrix(page, t.Source());
    // After the matrix, each displayed column except 0 adds a row of per-player values, with an
    // empty line after each.
    const std::vector<std::string> expected = {
        "<TR>",
        "<TD> </TD>",
        "<TD>&lt;b&gt;Eve</TD><TD>Bob</TD></TR>",
        "<TR align=right><TD align=left>&lt;b&gt;Eve</TD><TD>0</TD><TD>1</TD></TR>",
        "<TR align=right><TD align=left>Bob</TD><TD>5</TD><TD>0</TD></TR>",
        "<TR align=right>",
        "<TD align=left>Frags</TD>",
        "<TD>10</TD><TD>20</TD></TR>",
        "",
        "<TR align=right>",
        "<TD align=left>Time</TD>",
        "<TD>0</TD><TD>" + shared::FormatSecondsAsTime(3725) + "</TD></TR>",
        "",
        "</Table></center>",
    };
    EXPECT_EQ(Tables::Body(page), expected);
}

TEST(MapTables, TeamScoresAvailableOnlyWhenAListedRowHasATeam)
{
    Tables t;
    // In the fresh fixture no listed row has a team.
    EXPECT_FALSE(site::TeamScoresAvailable(t.Source()));
    t.results.Map.Touch(5).PlayerTeam = 1; // not listed
    EXPECT_FALSE(site::TeamScoresAvailable(t.Source()));
    // Row 3, Cy, is listed, so one team on it is enough.
    t.results.Map.Touch(3).PlayerTeam = 2;
    EXPECT_TRUE(site::TeamScoresAvailable(t.Source()));
}

} // namespace

namespace {

TEST(MapTables, TeamTableListsBothSidesAndTheirSumsOrNothingWithoutTeams)
{
    Tables t;
    // Three players, with categories 1 and 4, Kill and Frags, marked for display.
    store::Collection collection;
    collection.PlayerCount = 3;
    collection.PlayerNames = {"", "<b>Eve", "Bob", "Cy", "", "", "", ""};
    collection.ClanCount = 0;
    collection.ClanNames.assign(205, {});
    collection.LastTypeOfScoreID = 4;
    collection.TypeOfScoreNames = {"", "Kill", "Deaths", "Suicide", "Frags", ""};
    collection.TypeDisplay = {false, true, false, false, true, false};
    collection.TypeKind.assign(6, 0);
    collection.TypeAvOrSum.assign(6, 0);
    collection.TypeDispMin.assign(6, 0);
    shared::SelectionState selection;
    selection.SelectedMapIndex = 0;
    selection.CurrentView = shared::TableView::Ranking;

    site::HtmlPage none(t.options, t.style, "n.html", "");
    const auto before = none.Content();
    // Without teams the call writes nothing at all.
    site::ExportTeamScores(none, t.Source(), collection, t.results, selection, "<TABLE>");
    EXPECT_EQ(none.Content(), before);

    // Eve and Cy play on team 1 and Bob on team 2.
    t.results.Map.Touch(1).PlayerTeam = 1;
    t.results.Map.Touch(2).PlayerTeam = 2;
    t.results.Map.Touch(3).PlayerTeam = 1;
    site::HtmlPage page(t.options, t.style, "m.html", "");
    site::ExportTeamScores(page, t.Source(), collection, t.results, selection, "<TABLE>");
    // The call leaves the selected view as it found it.
    EXPECT_EQ(selection.CurrentView, shared::TableView::Ranking);
    const auto lines = Tables::Body(page);
    ASSERT_GE(lines.size(), 9u);
    // Each side is one cell headed by its colour, listing its members in row order: blue has Eve
    // and Cy, red has Bob.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
              (std::vector<std::string>{"<TR>", "<TD>&nbsp</TD>",
                                        "<TD VALIGN=\"TOP\"BGCOLOR=\"Blue\" STYLE=\"color:#FFFFFF\">Blue Team<ul>",
                                        "&lt;b&gt;Eve<BR>", "Cy<BR>", "</UL></TD>",
                                        "<TD VALIGN=\"TOP\"BGCOLOR=\"Red\" STYLE=\"color:#000000\">Red Team<ul>",
                                        "Bob<BR>", "</ul></TD></TR>"}));
    const std::string all = page.Content();
    // Frags of the blue side: Eve 10 + Cy 30.
    EXPECT_NE(
        all.find("<TR align=right><TD align=left>Frags</TD>\r\n<TD BGCOLOR=\"BLUE\" STYLE=\"color:#FFFFFF\">40</TD>\r\n"
                 "<TD BGCOLOR=\"RED\" STYLE=\"color:#000000\">20</TD>\r\n</TR>"),
        std::string::npos);
    // The individual table follows under its heading, opened with the tag passed in.
    EXPECT_NE(all.find("<center><h2>Individual Players</h2></center>\r\n<TABLE>\r\n"), std::string::npos);
}

} // namespace
