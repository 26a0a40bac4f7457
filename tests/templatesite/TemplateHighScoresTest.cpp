/*
 * End-to-end tests of the high score section. SiteExport builds players, games and maps from frag
 * records, runs the whole export and reads the published pages back. The tests check that category
 * pages keep fixed position numbers, that empty categories and weapons without net frags get no
 * page and no link, and that TopXPlayer caps every list. They also check the holders page and name
 * escaping, and that stopping during the category pages publishes nothing.
 */
#include "templatesite/TemplateHighScores.h"

#include "templatesite/TemplateSiteExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;
using templatetest::SiteExport;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The "high<n>.html" links of the index, in order.
std::vector<std::string> CategoryLinks(const std::string& index)
{
    std::vector<std::string> links;
    // Only "high" followed by digits is matched, so the highw and highpl links are not collected.
    const std::regex link("<a href=\"(high\\d+\\.html)\">");
    for (auto it = std::sregex_iterator(index.begin(), index.end(), link); it != std::sregex_iterator(); ++it)
        links.push_back((*it)[1].str());
    return links;
}

// Weapon 1: Ann 3 kills, "<b>Eve&" 1, Bob 1 kill and 1 suicide; weapon 2: Bob kills Ann once and
// kills himself once (no net frags for anybody); weapon 3: Cy kills Bob twice.
struct Weapons : SiteExport
{
    // From the fixture comment and these records, Kill takes the killer, the victim, a time and
    // the weapon.
    shared::Id ann = 0, bob = 0, cy = 0, eve = 0;

    Weapons()
    {
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
        cy = b.AddPlayer("Cy");
        eve = b.AddPlayer("<b>Eve&");
        const auto game = AddGame("Cup");
        b.AddMap({GameStart(0), Kill(ann, bob, 1, 1), Kill(ann, cy, 2, 1), Kill(ann, eve, 3, 1), Kill(eve, ann, 4, 1),
                  Kill(bob, eve, 5, 1), Suicide(bob, 6, 1), Kill(bob, ann, 7, 2), Suicide(bob, 8, 2),
                  Kill(cy, bob, 9, 3), Kill(cy, bob, 10, 3), GameEnd(100)},
                 game, "dm1");
        // Turns the high score section on.
        b.c.KVOptions.ExHighScore = 1;
    }
};

TEST(TemplateHighScores, CategoryPagesKeepTheirPositionNumbersAndTheIndexFollowsThem)
{
    SiteExport e;
    const auto ann = e.b.AddPlayer("Ann");
    const auto bob = e.b.AddPlayer("Bob");
    e.b.AddMap({GameStart(0), Kill(ann, bob, 1), Suicide(ann, 2), GameEnd(100)}, e.AddGame("Cup"), "dm1");
    e.b.c.KVOptions.ExHighScore = 1;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();

    // The shown categories: Kill, Deaths, Suicide, Skill (everybody at the start value 1500),
    // Rank (the best at 0), Time, Maps Played (0): the categories without a leader get no page.
    std::set<std::string> highPages;
    for (const auto& page : e.Pages())
        if (std::regex_match(page, std::regex("high\\d+\\.html")))
            highPages.insert(page);
    // Only these categories got a page. Deaths stays high2 and Time stays high6 despite the gaps.
    EXPECT_EQ(highPages, (std::set<std::string>{"high1.html", "high2.html", "high3.html", "high6.html"}));
    EXPECT_THAT(e.Body("high4.html"), HasSubstr("(no frame)"));
    const std::string index = e.Body("indhigh.html");
    // The index links the same numbers in the same order, skipping the categories without a page.
    EXPECT_THAT(CategoryLinks(index), ElementsAre("high1.html", "high2.html", "high3.html", "high6.html"));
    EXPECT_THAT(index, HasSubstr("<td><li><a href=\"high2.html\">Deaths</a></li></td>"));
    EXPECT_THAT(e.Body("high2.html"), HasSubstr("<H1>Ranking by Deaths</H1><BR>\r\n<TABLE BORDER>"));
    EXPECT_THAT(e.Body("high6.html"), HasSubstr("<H1>Ranking by Time</H1><BR>"));
    EXPECT_TRUE(index.starts_with("<table>\r\n<caption>Highscores by</caption>\r\n<tr>\r\n"
                                  "<td class='colhead'>Weapon/ Death</td>\r\n<td class='colhead'>Category</td>\r\n"
                                  "<td class='colhead'><a href=\"highpl.html\"> Player</a></td>\r\n</tr>\r\n"))
        << index;
    // No page links to a page that was not written.
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

// With weapon 2, Bob's kill and suicide cancel, so no highw2.html is written. Weapon 3 still gets
// highw3, not highw2.
TEST(TemplateHighScores, WeaponsWithoutNetFragsGetNoPageAndTheNextKeepsItsNumber)
{
    Weapons e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    const auto pages = e.Pages();
    EXPECT_TRUE(pages.contains("highw1.html"));
    EXPECT_FALSE(pages.contains("highw2.html"));
    EXPECT_TRUE(pages.contains("highw3.html"));
    const std::string index = e.Body("indhigh.html");
    EXPECT_THAT(index, HasSubstr("<td><li><a href=\"highw1.html\">Weapon1 </a></li></td>"));
    EXPECT_THAT(index, HasSubstr("<td><li><a href=\"highw3.html\">Weapon3 </a></li></td>"));
    EXPECT_THAT(index, Not(HasSubstr("Weapon2")));

    // Without mod scores there is no Total: weapon 1 is measured against the listed players'
    // frags, Ann 3, Bob 2 - 2 = 0, Cy 2, Eve 1: 6; net frags with weapon 1: Ann 3, Eve 1, Bob
    // 1 kill - 1 suicide: 4 = 66.67 %.
    const std::string w1 = e.Body("highw1.html");
    EXPECT_TRUE(w1.starts_with("<H1>Ranking by Weapon1</H1><BR>\r\n<table border>\r\n"
                               "<caption>On average players scored 66.67% of their \r\nscore\r\n"
                               " with the Weapon1.</caption>\r\n<tr>\r\n<TD class='colhead'>No.</td>\r\n"
                               "<TD class='colhead'>Name</td>\r\n<TD class='colhead'>Frags</td>\r\n"))
        << w1;
    // Bob's frags with weapon 1 cancel out: he is not listed.
    EXPECT_THAT(w1, HasSubstr("<tr><td>1.</td><TD class='celltext'>Ann</td><td>3</td><td>1</td><td>75</td>"
                              "<td>100</td></tr>\r\n"
                              "<tr><td>2.</td><TD class='celltext'>&lt;b&gt;Eve&amp;</td><td>1</td><td>2</td>"
                              "<td>33.33</td><td>100</td></tr>\r\n</table>"));
    EXPECT_THAT(w1, Not(HasSubstr(">Bob<")));
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

TEST(TemplateHighScores, TopXPlayerLimitsEveryPage)
{
    SiteExport e;
    std::vector<shared::Id> ids;
    // Player k makes k + 1 kills on the next player, so the eight players have distinct counts
    // from 1 to 8. Every list would be longer than three rows without the limit.
    for (int k = 0; k < 8; ++k)
        ids.push_back(e.b.AddPlayer("P" + std::to_string(k)));
    std::vector<shared::FragRecord> frags{GameStart(0)};
    std::int32_t t = 1;
    for (std::size_t k = 0; k < ids.size(); ++k)
        for (std::size_t n = 0; n <= k; ++n)
            frags.push_back(Kill(ids[k], ids[(k + 1) % ids.size()], t++));
    frags.push_back(GameEnd(1000));
    e.b.AddMap(frags, e.AddGame("Cup"), "dm1");
    e.b.c.KVOptions.ExHighScore = 1;
    e.b.c.KVOptions.TopXPlayer = 3;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    std::size_t checked = 0;
    for (const auto& page : e.Pages()) {
        if (!std::regex_match(page, std::regex("highw?\\d+\\.html")))
            continue;
        ++checked;
        // Each listed row starts with "<tr><td>", so counting that tag counts the rows.
        EXPECT_EQ(testsupport::CountOf(e.Read(page), "<tr><td>"), 3u) << page;
    }
    // This guards against the regex matching no page at all.
    EXPECT_GT(checked, 2u);
}

TEST(TemplateHighScores, TheHoldersPageHasOneHeadingPerHolderAndShowsNamesAsText)
{
    Weapons e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    const std::string holders = e.Body("highpl.html");
    EXPECT_TRUE(holders.starts_with("<table>\r\n<tr><TD><h2>")) << holders;
    EXPECT_TRUE(holders.ends_with("</Table>\r\n")) << holders;
    for (const char* name : {"Ann", "Bob", "Cy", "&lt;b&gt;Eve&amp;"})
        EXPECT_EQ(testsupport::CountOf(holders, "<h2>" + std::string(name) + "</h2>"), 1u) << name;
    // A blank row separates the holders, so there is one fewer separator than headings.
    EXPECT_EQ(testsupport::CountOf(holders, "<h2>"),
              testsupport::CountOf(holders, "<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>") + 1);
    EXPECT_THAT(holders, HasSubstr("<tr><td>&nbsp;</td><td class='celltext'>Weapon3</td><TD>2</td></tr>"));
    // The raw name must not appear on any page, not only on the holders page.
    for (const auto& page : e.Pages())
        EXPECT_THAT(e.Read(page), Not(HasSubstr("<b>Eve"))) << page;
}

TEST(TemplateHighScores, EscapeDuringTheCategoryPagesEndsTheSection)
{
    Weapons e;
    e.RecordWrittenPages();
    // The first hook reports true once high2.html has been written, which stops the export during
    // the category pages. The outcome is then NotPublished.
    EXPECT_EQ(e.Run({}, {[&] { return e.Wrote("high2.html"); }, [] {}}), ExportOutcome::NotPublished);
    ASSERT_FALSE(e.written.empty());
    for (const auto& page : e.written)
        EXPECT_TRUE(std::regex_match(page, std::regex("high\\d\\.html"))) << page;
    // A stopped export publishes nothing.
    EXPECT_TRUE(e.Pages().empty());
}

} // namespace
