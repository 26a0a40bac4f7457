/*
 * Checks the high score pages. There is one page for each category of score that has a holder, one
 * for each weapon, a page by player, and the index highsma.html that lists weapons and categories
 * side by side. IndexRows cuts the index into its data rows so a test can count them and see which
 * column each link sits in. The HighScores fixture loads one map with known kills, so the leader
 * and the counts on each page can be traced by hand. Every test reads the written files back
 * through the shared section fixture.
 */
#include "site/HighScorePages.h"

#include "SiteSectionsFixture.h"

#include <gtest/gtest.h>

namespace {

namespace Cat = shared::TypeOfScoreId;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;

// The lines of the index table after its column headings.
std::vector<std::string> IndexRows(const std::string& page)
{
    std::vector<std::string> rows;
    // Starts at the column headings; the first </TR> after them closes the heading row, so the
    // loop below sees only data rows.
    std::size_t at = page.find("> Player");
    at = page.find("</TR>", at);
    // Each row runs from <TR> up to, not including, its </TR>, and a <TR> past the table's end
    // stops the loop. Without the heading every search returns npos and the list stays empty.
    for (at = page.find("<TR>", at); at != std::string::npos && at < page.find("</TABLE>", at);
         at = page.find("<TR>", at + 1)) {
        const auto end = page.find("</TR>", at);
        rows.push_back(page.substr(at, end - at));
    }
    return rows;
}

TEST(HighScorePages, IndexHasOneRowMoreThanTheLongerList)
{
    struct Case
    {
        std::size_t weapons;
        std::size_t categories;
    };
    // Three shapes: only categories, more weapons than categories, and only weapons. With Case{5,
    // 3} the index has six rows: rows 0 to 4 carry a weapon link, rows 0 to 2 a category link, and
    // the last row carries neither.
    for (const Case c : {Case{0, 3}, Case{5, 3}, Case{2, 0}}) {
        sitetest::Sections s;
        std::vector<std::string> weapons;
        for (std::size_t w = 0; w < c.weapons; ++w)
            weapons.push_back("<a href=\"wrank" + std::to_string(w + 1) + ".html\">W </a>");
        std::vector<site::HighScorePageLink> pages;
        for (std::size_t k = 0; k < c.categories; ++k)
            pages.push_back({"C&" + std::to_string(k), "highs" + std::to_string(k + 1) + ".html"});
        ASSERT_TRUE(site::IndexOfHighScoresToHTML(s.Options(), s.style, weapons, pages, s.writing));
        const auto rows = IndexRows(s.Read("highsma.html"));
        ASSERT_EQ(rows.size(), std::max(c.weapons, c.categories) + 1) << c.weapons << " " << c.categories;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].find("<TD><LI><a href=\"wrank") != std::string::npos, i < c.weapons) << i;
            EXPECT_EQ(rows[i].find("<TD><LI><a href=\"highs") != std::string::npos, i < c.categories) << i;
        }
        if (c.categories > 0) {
            EXPECT_NE(rows[0].find("<TD><LI><a href=\"highs1.html\">C&amp;0</A></TD>"), std::string::npos);
        }
        // "highs.html" was not written here: its heading is no link.
        EXPECT_EQ(s.Read("highsma.html").find("href=\"highs.html\""), std::string::npos);
    }
}

// "<b>Eve&" kills Cy six times with weapon 1 and four times with weapon 2; Bob kills him twice
// and kills himself once. No score event: the categories of scores stay empty.
struct HighScores : sitetest::Sections
{
    HighScores()
    {
        b.AddPlayer("<b>Eve&");
        b.AddPlayer("Bob");
        b.AddPlayer("Cy");
        std::vector<shared::FragRecord> frags{GameStart(0)};
        for (int k = 0; k < 10; ++k)
            frags.push_back(Kill(1, 3, 10 + k, k < 6 ? 1 : 2));
        frags.push_back(Kill(2, 3, 30));
        frags.push_back(Kill(2, 3, 31));
        // The suicide makes Bob's frags 2 - 1 = 1, the value the Frags page expects for him.
        frags.push_back(Suicide(2, 32, 2));
        frags.push_back(GameEnd(600));
        b.AddMap(frags);
        MakeNames();
    }
};

TEST(HighScorePages, APagePerCategoryWithALeaderThenWeaponsPlayersAndTheIndex)
{
    HighScores s;
    ASSERT_TRUE(site::HTMLHighScores(s.Options(), s.style, s.names, s.view, s.writing));
    const auto pages = s.Pages();
    // Category pages are named by id; the Frags page is read below as highs4.html.
    for (const shared::Id id : {Cat::Kill, Cat::Suicide, Cat::Frags, Cat::Skill, Cat::MapsPlayed})
        EXPECT_TRUE(pages.contains("highs" + std::to_string(id) + ".html")) << id;
    // Nobody captured or scored.
    for (const shared::Id id : {Cat::FCapture, Cat::ModTotal, Cat::Total})
        EXPECT_FALSE(pages.contains("highs" + std::to_string(id) + ".html")) << id;
    for (const char* page : {"wrank1.html", "wrank2.html", "highs.html", "highsma.html"})
        EXPECT_TRUE(pages.contains(page)) << page;

    const std::string frags = s.Read("highs4.html");
    EXPECT_NE(frags.find("<br><h2>Top 20 by Frags</h2>"), std::string::npos);
    EXPECT_NE(frags.find("<TD>1.</TD><TD align=left>&lt;b&gt;Eve&amp;</TD><TD>10</TD>"), std::string::npos);
    EXPECT_NE(frags.find("<TD>2.</TD><TD align=left>Bob</TD><TD>1</TD>"), std::string::npos);

    // The index lists every category page in id order and both weapons.
    std::size_t categoryPages = 0;
    // Counts only category pages: highs.html and highsma.html share the prefix but are the player
    // page and the index.
    for (const auto& page : pages)
        categoryPages += page.starts_with("highs") && page != "highs.html" && page != "highsma.html";
    const std::string index = s.Read("highsma.html");
    const auto rows = IndexRows(index);
    // With two weapons, the index has the larger of 2 and the category page count, plus the one
    // extra row the first test pins down.
    EXPECT_EQ(rows.size(), std::max<std::size_t>(2, categoryPages) + 1);
    EXPECT_NE(rows[0].find("<TD><LI><a href=\"wrank1.html\">Weapon1 </a></TD>"), std::string::npos);
    EXPECT_NE(rows[0].find("<TD><LI><a href=\"highs1.html\">Kill</A></TD>"), std::string::npos);
    // Here highs.html was written, so the Player heading links to it, unlike in the first test.
    EXPECT_NE(index.find("<TD><H2><a href=\"highs.html\"> Player</a></H2></TD>"), std::string::npos);

    // Every holder once, as text, a spacer between two of them.
    const std::string byPlayer = s.Read("highs.html");
    EXPECT_EQ(testsupport::CountOf(byPlayer, "<TR><TD align=middle><H2>&lt;b&gt;Eve&amp;</H2>"), 1u);
    EXPECT_EQ(testsupport::CountOf(byPlayer, "<TR><TD align=middle><H2>Bob</H2>"), 1u);
    const auto holders = testsupport::CountOf(byPlayer, "<TR><TD align=middle><H2>");
    // With n holders there are n - 1 spacer rows, so none comes before the first holder or after
    // the last.
    EXPECT_EQ(testsupport::CountOf(byPlayer, "<TR><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>"), holders - 1);
    EXPECT_NE(byPlayer.find("<TR><TD>&nbsp;</TD><TD>Suicide</TD><TD align=right>1</TD></TR>"), std::string::npos);
    // The raw name must reach no page, the index and weapon pages included.
    for (const auto& page : pages)
        EXPECT_EQ(s.Read(page).find("<b>Eve"), std::string::npos) << page;
}

TEST(HighScorePages, APageThatCannotBeWrittenGetsNoIndexEntry)
{
    HighScores s;
    // RefusePages makes writing fail for these two names: one category page and one weapon page.
    s.RefusePages({"highs4.html", "wrank2.html"});
    EXPECT_FALSE(site::HTMLHighScores(s.Options(), s.style, s.names, s.view, s.writing));
    // One message for each refused page.
    EXPECT_EQ(s.ui.messages.size(), 2u);
    const std::string index = s.Read("highsma.html");
    // A page that failed drops out of the index, while the pages around it stay linked.
    EXPECT_EQ(index.find("highs4.html"), std::string::npos);
    EXPECT_EQ(index.find("wrank2.html"), std::string::npos);
    EXPECT_NE(index.find("highs5.html"), std::string::npos);
    EXPECT_NE(index.find("wrank1.html"), std::string::npos);
}

} // namespace
