/*
 * Tests the team debrief section: a page per player showing his team's result, a team sums table
 * shared by all pages, optional team graphs, and an index ranked by the sort category. The
 * TeamDebriefs fixture builds one CTF map in which the listed members join teams and each kills a
 * teamless target. Write then copies the style and safe names into the export session and calls
 * TeamDebriefToHTML. Pages are read back by player id through TeamDebriefPageName. Write failures
 * are forced by copying the fixture's refusing WriteFile, with one attempt, into the session's own
 * writing.
 */
#include "site/TeamDebriefPages.h"

#include "site/DebriefPages.h"

#include "SiteSectionsFixture.h"
#include "support/RecordingGraphImages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace {

using shared::Id;
using statstest::Event;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using ::testing::HasSubstr;
using ::testing::Not;

// The tests rely on ids being given in the order of the members from 1 on, with the target getting
// the id after the last member. With three members, Page(3) is Red1 and the index's team4.html is
// Target.
struct Member
{
    std::string name;
    std::int32_t team; // 0: in no team
    int kills;         // each one of the target player, so the player's frags
};

// A CTF map of the members, and a target player of no team whom they all kill.
struct TeamDebriefs : sitetest::Sections
{
    // Wired in as request.GraphImages by the constructor, so every graph request of the section is
    // kept for inspection.
    testsupport::RecordingGraphImages images;
    site::ExportRequest request{site::ExportRunMode::Interactive, b.c.KVOptions, b.c, selection, ui};
    // The session carries its own PageWriting, apart from the fixture's writing. Any page refusal
    // set up through RefusePages must therefore be copied into session.Writing to take effect.
    site::ExportSession session{request, b.c.KVOptions, b.c, selection, ui, {}, {}, site::PageWriting(ui)};
    Id target = 0;

    // A member of team 0 gets no PlayerConnectedWithTeam event and so stays outside every team.
    // Kills are timed from 10, one second apart, member after member. When lastMapHasTeams is
    // false, a second map "dm1" with no team events becomes the last game.
    explicit TeamDebriefs(const std::vector<Member>& members, bool lastMapHasTeams = true)
    {
        std::vector<Id> ids;
        for (const auto& m : members)
            ids.push_back(b.AddPlayer(m.name));
        target = b.AddPlayer("Target");
        std::vector<shared::FragRecord> frags{GameStart(0)};
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].team != 0)
                frags.push_back(Event(shared::EventCode::PlayerConnectedWithTeam, ids[i], 1, members[i].team));
        int time = 10;
        for (std::size_t i = 0; i < members.size(); ++i)
            for (int k = 0; k < members[i].kills; ++k)
                frags.push_back(Kill(ids[i], target, time++));
        frags.push_back(GameEnd(600));
        b.AddMap(frags, 1, "ctf1", "CTF", "Blue", "Red");
        if (!lastMapHasTeams)
            b.AddMap({GameStart(0), Kill(ids[0], target, 10), GameEnd(600)}, 2, "dm1");
        b.c.GameCount = lastMapHasTeams ? 1 : 2;
        b.c.GameIDs = {1, 2};
        // GameIDs is cut down to GameCount entries, so with one game only id 1 is left.
        b.c.GameIDs.resize(static_cast<std::size_t>(b.c.GameCount));
        Options().TeamDebrief = 1;
        // GameName and PatchName carry "<", ">" and "&" so the tests can check that both are
        // escaped on the page.
        Options().GameName = "<World>";
        Options().PatchName = "Ctf&";
        Options().GraphFormat = "PNG";
        Options().GraphWidth = 640;
        Options().GraphHeight = 320;
        MakeNames();
        request.GraphImages = &images;
    }
    bool Write()
    {
        // Style and names are copied into the session on each call. Changes a test makes to the
        // fixture's style after construction therefore still reach the section.
        session.Style = style;
        session.HTMLPlayerNames = names;
        return site::TeamDebriefToHTML(session, view);
    }
    std::string Page(Id id) const { return Read(site::TeamDebriefPageName(id)); }
};

// The text between the first occurrence of from and the following to, to included.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const auto start = text.find(from);
    if (start == std::string::npos)
        return {};
    // The search for to starts at from, so it stops at the first closing mark after it. For text
    // "x<T>1</T><T>2</T>", from "<T>" and to "</T>", the result is "<T>1</T>". The result is empty
    // if either mark is missing.
    const auto end = text.find(to, start);
    return end == std::string::npos ? std::string() : text.substr(start, end + to.size() - start);
}

// The team sums decide the result. In case one, Blue has 3+1=4 against Red's 2, so Blue wins. In
// case two, Blue has 1+1=2 against Red's 5, so Red wins. In case three, Blue has 2+1=3 against
// Red's 3, a draw. The teamless target reads "Loosing Team" in both decided cases and "Draw" only
// in the tie.
TEST(TeamDebriefPages, EveryPlayerReadsTheResultOfHisTeam)
{
    // Two blue players, one red one, and the target who is in no team; sums in Frags.
    const struct
    {
        int blue1, blue2, red;
        const char* blueReads;
        const char* redReads;
        const char* targetReads;
    } cases[] = {
        {3, 1, 2, "Winning Team", "Loosing Team", "Loosing Team"},
        {1, 1, 5, "Loosing Team", "Winning Team", "Loosing Team"},
        {2, 1, 3, "Draw", "Draw", "Draw"},
    };
    for (const auto& c : cases) {
        TeamDebriefs s({{"Blue1", 1, c.blue1}, {"Blue2", 1, c.blue2}, {"Red1", 2, c.red}});
        ASSERT_TRUE(s.Write());
        // The result text follows three non-breaking spaces and closes the FONT element after a
        // CRLF. Matching the whole run keeps the check tied to the result line.
        const std::string suffix = "&nbsp;&nbsp;&nbsp;";
        EXPECT_THAT(s.Page(1), HasSubstr(suffix + c.blueReads + "\r\n</FONT>")) << c.blue1 << c.blue2 << c.red;
        EXPECT_THAT(s.Page(2), HasSubstr(suffix + c.blueReads + "\r\n</FONT>")) << c.blue1 << c.blue2 << c.red;
        EXPECT_THAT(s.Page(3), HasSubstr(suffix + c.redReads + "\r\n</FONT>")) << c.blue1 << c.blue2 << c.red;
        EXPECT_THAT(s.Page(s.target), HasSubstr(suffix + c.targetReads + "\r\n</FONT>")) << c.blue1 << c.blue2 << c.red;
    }
}

TEST(TeamDebriefPages, PagesShareTheTeamSumsAndShowTeamsImagesAndEscapedTexts)
{
    TeamDebriefs s({{"<b>Bob", 1, 3}, {"Blue2", 1, 1}, {"Red1", 2, 2}});
    s.Options().ExGraph = 1;
    ASSERT_TRUE(s.Write());

    // Both graphs of the last map, under the names the pages link.
    ASSERT_EQ(s.images.requests.size(), 2u);
    const auto& team = s.images.requests[0];
    const auto& players = s.images.requests[1];
    EXPECT_EQ(team.FileName, "Team1.png");
    EXPECT_TRUE(team.TeamGraph);
    EXPECT_EQ(std::pair(team.Width, team.Height), std::pair(450, 250));
    EXPECT_EQ(players.FileName, "Team2.png");
    EXPECT_FALSE(players.TeamGraph);
    EXPECT_EQ(std::pair(players.Width, players.Height), std::pair(640, 320));
    for (const auto& r : s.images.requests) {
        EXPECT_EQ(r.Game, 1);
        EXPECT_EQ(r.Map, s.b.c.MapIDs[0]);
        EXPECT_EQ(r.MapIndex, 0);
        // The recorder leaves a file for each request at Folder / FileName, and the pages link
        // those same names under images/.
        EXPECT_TRUE(std::filesystem::exists(r.Folder / r.FileName)) << r.FileName;
    }

    const std::string page = s.Page(1);
    EXPECT_THAT(page, HasSubstr("<IMG SRC=\"images/Team1.png\" HEIGHT=\"250\" WIDTH=\"450\">"));
    EXPECT_THAT(page, HasSubstr("<img src=\"images/Team2.png\" HEIGHT=320 WIDTH=640>"));
    // The name "<b>Bob", the game name and the patch name must all appear escaped. The raw
    // "<b>Bob" must appear nowhere.
    EXPECT_THAT(page, HasSubstr("<FONT SIZE=+4>&lt;b&gt;Bob</FONT>"));
    EXPECT_THAT(page, HasSubstr("World: &lt;World&gt;"));
    EXPECT_THAT(page, HasSubstr("Ctf&amp; MISSION LOG "));
    EXPECT_THAT(page, Not(HasSubstr("<b>Bob")));

    // The teams' sums, the same on every page: a column per team, a row per category.
    const std::string table = Between(page, "<TABLE BORDER COLS=10", "</TABLE>");
    EXPECT_THAT(table, HasSubstr("<TR><TR><TD>&nbsp</TD><TD ALIGN=CENTER><FONT SIZE=-1>Blue</FONT></FONT></TD>"
                                 "<TD ALIGN=CENTER><FONT SIZE=-1>Red</FONT></FONT></TD></TR>"));
    EXPECT_THAT(table, HasSubstr("<TR><TD ALIGN=LEFT><FONT SIZE=-1>Frags</FONT></FONT></TD><TD ALIGN=CENTER>"
                                 "<FONT SIZE=-1>4</FONT></FONT></TD><TD ALIGN=CENTER><FONT SIZE=-1>2</FONT></FONT>"
                                 "</TD></TR>"));
    for (Id id = 2; id <= 4; ++id)
        EXPECT_EQ(Between(s.Page(id), "<TABLE BORDER COLS=10", "</TABLE>"), table) << id;

    // The excerpt gives each player's team; no debrief page was written, so it links none.
    EXPECT_THAT(page, HasSubstr("<TD><CENTER><B><FONT SIZE=-1>Team</FONT></B></CENTER></TD>"));
    // <b>Bob and Blue2 give Blue twice, Red1 gives Red once, and the teamless target gives None.
    // No "debrief" text appears because ExDebrief is off in this test.
    EXPECT_EQ(testsupport::CountOf(page, "<TD><DIV ALIGN=left>Blue</DIV></TD>"), 2u);
    EXPECT_EQ(testsupport::CountOf(page, "<TD><DIV ALIGN=left>Red</DIV></TD>"), 1u);
    EXPECT_EQ(testsupport::CountOf(page, "<TD><DIV ALIGN=left>None</DIV></TD>"), 1u);
    EXPECT_THAT(page, Not(HasSubstr("debrief")));

    // The index links every page, in ranking order.
    const std::string index = s.Read("teamdb.html");
    EXPECT_THAT(index, HasSubstr("Team Debriefs by Frags"));
    EXPECT_THAT(index, HasSubstr("<TD align=right>1.</TD><TD><a href=\"team1.html\">&lt;b&gt;Bob</a></TD>"
                                 "<TD align=right>3</TD>"));
    EXPECT_THAT(index, HasSubstr("<TD align=right>4.</TD><TD><a href=\"team4.html\">Target</a></TD>"
                                 "<TD align=right>0</TD>"));
}

// PlayerDebriefToHTML runs first with debrief1.html refused, so it returns false and only
// debrief2.html is written. Page 3 is the target's page; its excerpt must link Red1's debrief and
// leave Blue1 unlinked.
TEST(TeamDebriefPages, ExcerptLinksTheDebriefsThatWereWritten)
{
    TeamDebriefs s({{"Blue1", 1, 3}, {"Red1", 2, 2}});
    s.Options().ExDebrief = 1;
    s.session.Style = s.style;
    s.session.HTMLPlayerNames = s.names;
    // The player debrief of the leader cannot be written.
    s.RefusePages({"debrief1.html"});
    // The refusing writer and the single attempt are copied into session.Writing, the writing that
    // PlayerDebriefToHTML and Write both use.
    s.session.Writing.WriteFile = s.writing.WriteFile;
    s.session.Writing.MaxAttempts = 1;
    EXPECT_FALSE(site::PlayerDebriefToHTML(s.session, s.view));
    ASSERT_TRUE(s.Write());
    const std::string page = s.Page(3);
    EXPECT_THAT(page, HasSubstr("<A HREF=\"debrief2.html\">Red1</A>"));
    EXPECT_THAT(page, Not(HasSubstr("debrief1.html")));
    EXPECT_TRUE(s.Pages().contains("debrief2.html"));
}

TEST(TeamDebriefPages, WithoutGraphsOrWithARefusedGraphNoImageIsLinked)
{
    for (const bool graphs : {false, true}) {
        TeamDebriefs s({{"Blue1", 1, 3}, {"Red1", 2, 2}});
        s.Options().ExGraph = graphs ? 1 : 0;
        // Every image request is refused in both cases. With graphs on, both requests are still
        // recorded. Either way no image is linked, yet the layout keeps its 50-wide cell and an
        // empty centred cell.
        s.images.refuse = [](const site::GraphImageRequest&) { return true; };
        ASSERT_TRUE(s.Write());
        EXPECT_EQ(s.images.requests.size(), graphs ? 2u : 0u);
        const std::string page = s.Page(1);
        EXPECT_THAT(page, Not(HasSubstr("Team1"))) << graphs;
        EXPECT_THAT(page, Not(HasSubstr("Team2"))) << graphs;
        EXPECT_THAT(page, HasSubstr("<TD WIDTH= 50 >\r\n<TABLE")) << graphs;
        EXPECT_THAT(page, HasSubstr("</TABLE>\r\n</TD>\r\n<TD><CENTER>&nbsp;</CENTER></TD>\r\n</TR>")) << graphs;
    }
}

// The section looks only at the last game. Here that is the dm1 map, so no page is written, no
// graph is requested and teamdb.html is not recorded as written. Write still returns true.
TEST(TeamDebriefPages, NoTeamsOnTheLastMapWritesNothing)
{
    // Teams on the first map only.
    TeamDebriefs s({{"Blue1", 1, 3}, {"Red1", 2, 2}}, false);
    s.Options().ExGraph = 1;
    EXPECT_TRUE(s.Write());
    EXPECT_THAT(s.Pages(), ::testing::IsEmpty());
    EXPECT_TRUE(s.images.requests.empty());
    EXPECT_FALSE(s.session.Writing.WrittenPages.contains("teamdb.html"));

    // Team names on the map, but nobody ever joined a team.
    TeamDebriefs none({{"A", 0, 3}, {"B", 0, 2}});
    EXPECT_TRUE(none.Write());
    EXPECT_THAT(none.Pages(), ::testing::IsEmpty());
}

// Up to 10 players the index has one column. From 11 it has three, filled top to bottom with
// ceil(players / 3) rows. With 11 players there are 4 rows, and the columns start at 1, 5 and 9.
// With 13 there are 5 rows, starting at 1, 6 and 11. A missing place is a group of three blank
// cells, read here as 0.
TEST(TeamDebriefPages, IndexRunsDownThreeColumnsFromElevenPlayers)
{
    // players -> the places of each row of the index, 0 for a cell of blanks.
    const struct
    {
        int players;
        std::vector<std::vector<int>> rows;
    } cases[] = {
        {3, {{1}, {2}, {3}}},
        {10, {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}}},
        {11, {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}, {4, 8, 0}}},
        {13, {{1, 6, 11}, {2, 7, 12}, {3, 8, 13}, {4, 9, 0}, {5, 10, 0}}},
    };
    for (const auto& c : cases) {
        // players - 1 members (the target is the last place), frags falling with the place.
        std::vector<Member> members;
        for (int k = 1; k < c.players; ++k)
            members.push_back({"P" + std::to_string(k), k % 2 + 1, c.players - k});
        TeamDebriefs s(members);
        ASSERT_TRUE(s.Write());
        const std::string index = s.Read("teamdb.html");
        // The "No." heading appears once per column, so its count tells whether the index split
        // into three columns.
        EXPECT_EQ(testsupport::CountOf(index, "<TD><B>No.</B></TD>"), c.players > 10 ? 3u : 1u) << c.players;
        const std::regex cell(R"(<TD align=right>(\d+)\.</TD>|<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>)");
        std::vector<std::vector<int>> rows;
        // Reading starts after the end of the header row, so the header is never read as a row.
        // Each later span from "<TR>\r\n" to "</TR>" is one row. A cell whose place group did not
        // match is a blank cell and becomes 0.
        std::size_t at = index.find("<TD><B>Score</B></TD>\r\n</TR>");
        while ((at = index.find("<TR>\r\n", at)) != std::string::npos) {
            const auto end = index.find("</TR>", at);
            const std::string row = index.substr(at, end - at);
            std::vector<int> places;
            for (std::sregex_iterator m(row.begin(), row.end(), cell), done; m != done; ++m)
                places.push_back((*m)[1].matched ? std::stoi((*m)[1].str()) : 0);
            rows.push_back(places);
            at = end;
        }
        EXPECT_EQ(rows, c.rows) << c.players;
    }
}

// With team1.html refused, Write returns false and a UI message names the page. The other pages
// are still written. The index shows Blue1 as a plain cell with no link, while Red1 keeps his
// link.
TEST(TeamDebriefPages, APageThatCannotBeWrittenIsReportedAndTheIndexDoesNotLinkIt)
{
    TeamDebriefs s({{"Blue1", 1, 3}, {"Red1", 2, 2}});
    s.RefusePages({"team1.html"});
    s.session.Writing.WriteFile = s.writing.WriteFile;
    s.session.Writing.MaxAttempts = 1;
    EXPECT_FALSE(s.Write());
    EXPECT_THAT(s.ui.messages, ::testing::Contains(HasSubstr("team1.html")));
    const auto pages = s.Pages();
    EXPECT_TRUE(pages.contains("team2.html"));
    EXPECT_TRUE(pages.contains("team3.html"));
    const std::string index = s.Read("teamdb.html");
    EXPECT_THAT(index, HasSubstr("<TD>Blue1</TD>"));
    EXPECT_THAT(index, Not(HasSubstr("team1.html")));
    EXPECT_THAT(index, HasSubstr("<a href=\"team2.html\">Red1</a>"));
}

} // namespace
