/*
 * Tests the per-player debrief export: the player pages, the name list, the index page and the
 * mission-log time stamp. The Debriefs fixture builds one game with a chosen number of players,
 * and Write runs the debrief export through a session that holds the fixture's request, options,
 * selection and UI. Each test builds its own fixture. Some tests change options or page writing
 * before calling Write, then read the written files back.
 */
#include "site/DebriefPages.h"

#include "SiteSectionsFixture.h"
#include "support/LocaleInForce.h"
#include "support/RecordingGraphImages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

namespace {

using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using ::testing::HasSubstr;
using ::testing::Not;

// count players; player k kills player 1 k times, so the ranking is count, count - 1, ..., 1.
struct Debriefs : sitetest::Sections
{
    // Records each graph image the export asks for, so a test can check which file names were
    // requested.
    testsupport::RecordingGraphImages images;
    site::ExportRequest request{site::ExportRunMode::Interactive, b.c.KVOptions, b.c, selection, ui};
    site::ExportSession session{request, b.c.KVOptions, b.c, selection, ui, {}, {}, site::PageWriting(ui)};

    explicit Debriefs(int count)
    {
        std::vector<shared::FragRecord> frags{GameStart(0)};
        for (int k = 1; k <= count; ++k) {
            // Player 2 gets a name with markup so the tests can check that it is escaped on every
            // page.
            const auto id = b.AddPlayer(k == 2 ? "<b>Bob" : "P" + std::to_string(k));
            // Player k kills player 1 k - 1 times, at times 10, 11 and so on. Player 1 kills no
            // one and ranks last.
            for (int i = 0; i < k - 1; ++i)
                frags.push_back(Kill(id, 1, 10 + i));
        }
        frags.push_back(GameEnd(600));
        b.AddMap(frags, 1, "dm1");
        b.c.GameCount = 1;
        b.c.GameIDs = {1};
        b.c.GameNames = {"Cup"};
        // Turns debrief pages on and gives the world and patch names characters that must be
        // escaped in HTML.
        Options().ExDebrief = 1;
        Options().GameName = "<World>";
        Options().PatchName = "Dm&";
        Options().GraphFormat = "png";
        MakeNames();
        request.GraphImages = &images;
    }
    // Copies the fixture's current style and HTML player names into the session, then runs the
    // debrief export.
    bool Write()
    {
        session.Style = style;
        session.HTMLPlayerNames = names;
        return site::PlayerDebriefToHTML(session, view);
    }
};

TEST(DebriefPages, PagesListAndIndexOfEveryRankedPlayer)
{
    // Player 17 has 16 kills and ranks first; player 1 has 0 kills and ranks 17th.
    Debriefs s(17);
    s.Options().ExGraph = 1;
    ASSERT_TRUE(s.Write());
    const auto pages = s.Pages();
    for (int id = 1; id <= 17; ++id)
        EXPECT_TRUE(pages.contains("debrief" + std::to_string(id) + ".html")) << id;

    // One line per player in ranking order, name TAB page CR LF.
    const std::string list = s.Read("dblist.txt");
    EXPECT_TRUE(list.starts_with("P17\tdebrief17.html\r\nP16\tdebrief16.html\r\n")) << list;
    EXPECT_THAT(list, HasSubstr("\r\n&lt;b&gt;Bob\tdebrief2.html\r\nP1\tdebrief1.html\r\n"));

    // 17 players: two triples per row, nine rows, the last one padded.
    const std::string index = s.Read("pldebrief.html");
    std::size_t headers = 0;
    for (auto at = index.find("<TD><B>Pos</B></TD>"); at != std::string::npos;
         at = index.find("<TD><B>Pos</B></TD>", at + 1))
        ++headers;
    // Two "Pos" header cells means two triples of cells per row.
    EXPECT_EQ(headers, 2u);
    EXPECT_THAT(index,
                HasSubstr("<TD align=right><B>17.</B></TD>\r\n<TD align=left><a href=\"debrief1.html\">P1</a>"
                          "</TD><TD align=right>0</TD>\r\n<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>\r\n</TR>"));

    // The page of the player at place 3 of 17: places 1 to 5; escaped texts.
    const std::string page = s.Read("debrief15.html");
    EXPECT_THAT(page, HasSubstr("<FONT SIZE=+1>Position: #3/17</FONT>"));
    EXPECT_THAT(page, HasSubstr("World: &lt;World&gt;"));
    EXPECT_THAT(page, HasSubstr("Dm&amp; MISSION LOG "));
    EXPECT_THAT(page, HasSubstr("<A HREF=\"debrief17.html\">P17</A>"));
    EXPECT_THAT(page, HasSubstr("<TD HEIGHT=\"25\">P15</TD>"));
    EXPECT_THAT(page, HasSubstr("<A HREF=\"debrief13.html\">P13</A>"));
    EXPECT_THAT(page, Not(HasSubstr("debrief12.html")));
    EXPECT_THAT(page, HasSubstr("<img src=\"images/DEBRIEF1-1.PNG\" HEIGHT=350 WIDTH=700>"));
    EXPECT_THAT(s.Read("debrief2.html"), Not(HasSubstr("<b>Bob")));
    // Only one image name is recorded although every player gets a page.
    EXPECT_EQ(s.images.FileNames(), std::vector<std::string>{"DEBRIEF1-1.PNG"});
}

TEST(DebriefPages, RankingExcerptRows)
{
    // (players, place of the debriefed player) -> the places listed, the leader first when apart.
    const struct
    {
        int players;
        int place;
        std::vector<int> shown;
    } cases[] = {{5, 3, {1, 2, 3, 4, 5}}, {6, 6, {1, 4, 5, 6}}, {10, 5, {1, 4, 5, 6}}, {10, 4, {1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        Debriefs s(c.players);
        ASSERT_TRUE(s.Write());
        // Places count from the top, so the id is players + 1 - place; for example 6 players and
        // place 6 give player 1.
        const int id = c.players + 1 - c.place;
        const std::string page = s.Read("debrief" + std::to_string(id) + ".html");
        std::vector<int> shown;
        for (auto at = page.find("<TD><DIV ALIGN=right>"); at != std::string::npos;
             at = page.find("<TD><DIV ALIGN=right>", at + 1)) {
            const auto end = page.find(".", at);
            // 21 is the length of the searched opening tag, so the number starts right after it.
            const std::string number = page.substr(at + 21, end - at - 21);
            // Only cells whose text ends in ".</TD>" are place numbers; other right-aligned cells
            // are skipped.
            if (page.compare(end, 6, ".</TD>") == 0)
                shown.push_back(std::stoi(number));
        }
        EXPECT_EQ(shown, c.shown) << c.players << " players, place " << c.place;
    }
}

TEST(DebriefPages, APageThatCannotBeWrittenIsNamedNowhere)
{
    Debriefs s(3);
    s.RefusePages({"debrief2.html"});
    // The session was built with its own page writing, so the refusing writer has to be copied
    // into it.
    s.session.Writing.WriteFile = s.writing.WriteFile;
    // With a single attempt, the refused page fails at once instead of being retried.
    s.session.Writing.MaxAttempts = 1;
    EXPECT_FALSE(s.Write());
    EXPECT_FALSE(s.Pages().contains("debrief2.html"));
    EXPECT_THAT(s.ui.messages, ::testing::Contains(HasSubstr("debrief2.html")));
    for (const auto& page : s.Pages()) {
        EXPECT_THAT(s.Read(page), Not(HasSubstr("debrief2.html"))) << page;
    }
}

// The time reads "hh:nn AM/PM" in every locale; only the month name is the locale's.
TEST(DebriefPages, MissionLogStampKeepsAmPmInEveryLocale)
{
    struct Case
    {
        const char* Locale;
        int Hour;
        const char* Stamp;
    };
    const Case cases[] = {
        {"C", 21, "09:05 PM, Dec. 04, 2026"},           {"C", 0, "12:05 AM, Dec. 04, 2026"},
        {"C", 12, "12:05 PM, Dec. 04, 2026"},           {"de_DE.UTF-8", 11, "11:05 AM, Dez. 04, 2026"},
        {"de_DE.UTF-8", 14, "02:05 PM, Dez. 04, 2026"}, {"de_DE.UTF-8", 0, "12:05 AM, Dez. 04, 2026"},
    };
    for (const auto& c : cases) {
        // Sets the locale for one case and puts the old one back when the loop iteration ends.
        testsupport::LocaleInForce locale(c.Locale);
        ASSERT_TRUE(locale.Ok()) << c.Locale << " is missing: tools/install-deps.sh generates it";
        std::tm local{};
        // The tm fields are offsets: years count from 1900 and month 11 is December, since months
        // start at 0.
        local.tm_year = 2026 - 1900;
        local.tm_mon = 11;
        local.tm_mday = 4;
        local.tm_hour = c.Hour;
        local.tm_min = 5;
        EXPECT_EQ(site::MissionLogStamp(local), c.Stamp) << c.Locale << " " << c.Hour;
    }
}

} // namespace
