/*
 * Tests the weapon ranking section. WeaponRankingsToHTML writes a page wrank<n>.html for each
 * weapon and returns Ok with the links to those pages. The Weapons fixture builds one map with set
 * kills per weapon, so each share can be worked out by hand. The other tests build their own
 * players on the base Sections fixture. A player's name is linked only when player pages are on
 * and his page is in writing.WrittenPages.
 */
#include "site/WeaponRankingPages.h"

#include "SiteSectionsFixture.h"

#include <gtest/gtest.h>

namespace {

namespace Cat = shared::TypeOfScoreId;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::ScoreEvent;
using statstest::Suicide;

// Ann kills Cy six times with weapon 1 and four times with weapon 2, Bob kills him twice with
// weapon 1 and kills himself once with weapon 2. Frags: Ann 10, Bob 1, Cy 0, 11 in all.
struct Weapons : sitetest::Sections
{
    explicit Weapons(bool withScore = false)
    {
        b.AddPlayer("Ann");
        b.AddPlayer("Bob");
        b.AddPlayer("Cy");
        std::vector<shared::FragRecord> frags{GameStart(0)};
        // Each Kill here is of Cy (id 3) at its own time: Ann (id 1) kills six times with weapon 1
        // and four times with weapon 2.
        for (int k = 0; k < 6; ++k)
            frags.push_back(Kill(1, 3, 10 + k, 1));
        for (int k = 0; k < 4; ++k)
            frags.push_back(Kill(1, 3, 20 + k, 2));
        // Bob's two kills use weapon 1. His suicide with weapon 2 brings his frags down to 1.
        frags.push_back(Kill(2, 3, 30, 1));
        frags.push_back(Kill(2, 3, 31, 1));
        frags.push_back(Suicide(2, 32, 2));
        if (withScore)
            frags.push_back(ScoreEvent(Cat::FCapture, 1, 0, 5, 40)); // Ann's Total 15, 16 in all
        frags.push_back(GameEnd(600));
        b.AddMap(frags);
        MakeNames();
    }
    site::WeaponRankingResult Write() { return site::WeaponRankingsToHTML(Options(), style, names, view, writing); }
};

TEST(WeaponRankingPages, CaptionShareAndTextsFollowTheSortCategory)
{
    struct Case
    {
        shared::Id sortBy;
        bool withScore;
        const char* caption;
        const char* lastColumn;
    };
    // Weapon 1: 8 frags of the 11 (72.73); with Ann's capture the total score is 16 (50). By
    // Total without any score the frags stand in, while the texts still speak of the score.
    const Case cases[] = {
        {Cat::Frags, false, "Players scored 72.73% of their frags with this weapon", "% of Players Total Frags"},
        {Cat::Total, false, "Players scored 72.73% of their score with this weapon", "% of Players Total Score"},
        {Cat::Total, true, "Players scored 50% of their score with this weapon", "% of Players Total Score"},
        {Cat::Frags, true, "Players scored 72.73% of their frags with this weapon", "% of Players Total Frags"},
    };
    for (const auto& c : cases) {
        Weapons s(c.withScore);
        s.style.ExportSortID = c.sortBy;
        const auto result = s.Write();
        ASSERT_TRUE(result.Ok);
        // There is one link per weapon, in weapon order. Each link text ends in a space.
        ASSERT_EQ(result.Links, (std::vector<std::string>{"<a href=\"wrank1.html\">Weapon1 </a>",
                                                          "<a href=\"wrank2.html\">Weapon2 </a>"}));
        const std::string page = s.Read("wrank1.html");
        EXPECT_NE(page.find("<CAPTION><B>" + std::string(c.caption) + "</B></CAPTION>"), std::string::npos)
            << c.caption;
        EXPECT_NE(page.find(std::string("<TD><B>") + c.lastColumn + "</B></TD></TR>"), std::string::npos) << c.caption;
        EXPECT_NE(page.find("<br><h2>Weapon Stats: Weapon1</h2>"), std::string::npos);
    }
    // Weapon 2: Ann's 4 less Bob's suicide, of 11.
    Weapons s;
    s.Write();
    // Weapon 2 holds Ann's 4 less Bob's suicide, 3 of 11, which gives 27.27%.
    EXPECT_NE(s.Read("wrank2.html").find("Players scored 27.27% of their frags"), std::string::npos);
}

TEST(WeaponRankingPages, RowsShowTheWeaponsFragsAndTheOwnShare)
{
    Weapons s;
    s.Write();
    const std::string page = s.Read("wrank1.html");
    // Columns: the sort category, then the shown ones among Kill to Efficiency, then the share.
    EXPECT_NE(page.find("<TR align=left><TD><B>No.</B></TD><TD><B>Name</B></TD><TD><B>Frags</B></TD><TD><B>Kill</B>"
                        "</TD><TD><B>Deaths</B></TD><TD><B>Efficiency</B></TD><TD><B>% of Players Total Frags</B>"),
              std::string::npos);
    // Ann: 6 of her 10 frags; Bob: 2 with the weapon, 1 in all; Cy none.
    EXPECT_NE(page.find("<TR align=right><TD>1.</TD><TD align=left>Ann</TD><TD>6</TD><TD>6</TD><TD>0</TD><TD>100</TD>"
                        "<TD>60</TD></TR>"),
              std::string::npos);
    EXPECT_NE(page.find("<TD>2.</TD><TD align=left>Bob</TD><TD>2</TD>"), std::string::npos);
    EXPECT_NE(page.find("<TD>200</TD></TR>"), std::string::npos);
    EXPECT_NE(page.find("<TD>3.</TD><TD align=left>Cy</TD><TD>0</TD>"), std::string::npos);
    EXPECT_NE(page.find("<TD>0</TD></TR>\r\n</TABLE></center>"), std::string::npos);
    EXPECT_NE(page.find("<A HREF=\"main.html\">Scores Index</A>"), std::string::npos);
}

TEST(WeaponRankingPages, TwentyRowsAtMostAndLinksOnlyToWrittenPlayerPages)
{
    sitetest::Sections s;
    s.b.AddPlayer("Target");
    std::vector<shared::FragRecord> frags{GameStart(0)};
    for (int p = 2; p <= 26; ++p) {
        s.b.AddPlayer("K" + std::to_string(p));
        frags.push_back(Kill(static_cast<shared::Id>(p), 1, p));
    }
    frags.push_back(GameEnd(600));
    s.b.AddMap(frags);
    s.MakeNames();
    // Only pl7.html is marked as written, so K7 is the only name linked, and his link opens with
    // TARGET="_top".
    s.writing.WrittenPages.insert("pl7.html");
    const auto result = site::WeaponRankingsToHTML(s.Options(), s.style, s.names, s.view, s.writing);
    ASSERT_EQ(result.Links.size(), 1u);
    const std::string page = s.Read("wrank1.html");
    // The 26 players give only 20 table rows.
    EXPECT_EQ(testsupport::CountOf(page, "<TR align=right>"), 20u);
    EXPECT_EQ(testsupport::CountOf(page, "<A HREF=\"pl"), 1u);
    EXPECT_NE(page.find("<A HREF=\"pl7.html\" TARGET=\"_top\">K7</A>"), std::string::npos);

    // Without player pages nothing links.
    s.Options().ExIndvPlayer = 0;
    site::WeaponRankingsToHTML(s.Options(), s.style, s.names, s.view, s.writing);
    EXPECT_EQ(testsupport::CountOf(s.Read("wrank1.html"), "<A HREF=\"pl"), 0u);
}

TEST(WeaponRankingPages, NothingWhenTheRangeListsNobody)
{
    // A player with no map has nothing to rank. The call still reports Ok, but writes no page and
    // returns no link.
    sitetest::Sections s;
    s.b.AddPlayer("Idle");
    s.MakeNames();
    const auto result = site::WeaponRankingsToHTML(s.Options(), s.style, s.names, s.view, s.writing);
    EXPECT_TRUE(result.Ok);
    EXPECT_TRUE(result.Links.empty());
    EXPECT_TRUE(s.Pages().empty());
}

} // namespace
