/*
 * Tests WriteRankingPages. Fixture fills a FragTot table where player r has r in column 1 and 100
 * - r frags in column 4, names them P1 to Pn, and points a RankingTable at these, with column 4 as
 * the sort column. Each test writes into a temporary HTML folder and reads the rank pages back.
 * The checks cover splitting into pages of twenty rows with a Next link between them, and the
 * content of a row: column order, escaped names, formatted times and links only to player pages
 * that were written.
 */
#include "site/RankingPages.h"

#include "shared/NumberFormat.h"
#include "site/HtmlText.h"

#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;

struct Fixture
{
    testsupport::TempHome home;
    store::KVOptions options;
    site::PageStyle style;
    testsupport::RecordingUserInterface ui;
    site::PageWriting writing{ui};
    stats::FragTotTable fragTot;
    std::vector<std::string> typeNames = {"", "Kill", "Deaths", "Suicide", "Frags", "", "", "", "", "Time", "<F>"};
    std::vector<std::string> names;
    site::RankingTable table;

    explicit Fixture(int players)
    {
        options.HTMLDir = home.path().string() + "/";
        // Player r is row r of the table; row 0 stays unused.
        fragTot.Reset(players + 1, 10);
        names.assign(static_cast<std::size_t>(players + 2), "");
        for (int r = 1; r <= players; ++r) {
            names[static_cast<std::size_t>(r)] = "P" + std::to_string(r);
            // Frags fall as r rises, e.g. P1 99 and P2 98, so the rows are already in frag order.
            fragTot(r, 4) = static_cast<float>(100 - r);
            fragTot(r, 1) = static_cast<float>(r);
            table.Rows.push_back(r);
        }
        // Indexes into typeNames: Kill, Frags, Time and "<F>".
        table.Columns = {1, 4, 9, 10};
        table.FragTot = &fragTot;
        table.TypeOfScoreNames = &typeNames;
        table.HTMLPlayerNames = &names;
        table.SortTypeID = 4;
        table.SortedBy = 4;
    }
    std::set<std::string> Pages() const
    {
        std::set<std::string> pages;
        for (const auto& e : fs::directory_iterator(home.path()))
            pages.insert(e.path().filename().string());
        return pages;
    }
    std::string Read(const std::string& name) const { return testsupport::ReadFileBytes(home.path() / name); }
};

TEST(RankingPages, TwentyRowsAPageAndANextLinkOnlyWhenAPageFollows)
{
    struct Case
    {
        int players;
        std::vector<std::size_t> rowsPerPage;
    };
    // 0 players write no page at all; 21 spill one row onto rank1.html; 45 make 20, 20 and 5.
    const Case cases[] = {{0, {}}, {19, {19}}, {20, {20}}, {21, {20, 1}}, {45, {20, 20, 5}}};
    for (const auto& c : cases) {
        Fixture f(c.players);
        ASSERT_TRUE(site::WriteRankingPages(f.options, f.style, f.table, f.writing)) << c.players;
        std::set<std::string> expected;
        for (std::size_t p = 0; p < c.rowsPerPage.size(); ++p)
            expected.insert("rank" + std::to_string(p) + ".html");
        EXPECT_EQ(f.Pages(), expected) << c.players;
        for (std::size_t p = 0; p < c.rowsPerPage.size(); ++p) {
            const auto page = f.Read("rank" + std::to_string(p) + ".html");
            // Every page has one left-aligned header row above its right-aligned player rows.
            EXPECT_EQ(testsupport::CountOf(page, "<TR align=right>"), c.rowsPerPage[p]) << c.players << " page " << p;
            EXPECT_EQ(testsupport::CountOf(page, "<TR align=left>"), 1u);
            const bool last = p + 1 == c.rowsPerPage.size();
            const std::string next = "<a href=rank" + std::to_string(p + 1) + ".html>Next 20 Players</a></center>";
            // Each page but the last links to the next page by number.
            EXPECT_EQ(page.find(next) != std::string::npos, !last) << c.players << " page " << p;
            EXPECT_NE(page.find("<A HREF=\"main.html\">Scores Index</A>"), std::string::npos);
        }
    }
}

TEST(RankingPages, RowsCarrySortColumnFirstSafeNamesAndTimes)
{
    Fixture f(2);
    f.names[1] = site::EscapeHtml("<b>Eve");
    f.fragTot(1, 9) = 3725; // 1:02:05
    f.table.LinkPlayerPages = true;
    f.writing.WrittenPages.insert("pl1.html"); // only the first player's page exists
    // The title follows SortedBy (Kill), while the Frags column, from SortTypeID, still comes
    // first.
    f.table.SortedBy = 1;                      // the sort category had no data: the title names what was sorted by
    ASSERT_TRUE(site::WriteRankingPages(f.options, f.style, f.table, f.writing));
    const auto page = f.Read("rank0.html");
    EXPECT_NE(page.find("<br><h2>Ranking by Kill</h2>"), std::string::npos);
    // After No. and Name, Frags leads, the other columns keep their order, and the type name "<F>"
    // is escaped.
    EXPECT_NE(page.find("<TR align=left><TD><B>No.</B></TD><TD><B>Name</B></TD><TD><B>Frags</B></TD><TD><B>Kill</B>"
                        "</TD><TD><B>Time</B></TD><TD><B>&lt;F&gt;</B></TD></TR>\r\n"),
              std::string::npos);
    // P1 is linked because pl1.html was written: 99 frags, 1 kill, the formatted time, then 0.
    EXPECT_NE(page.find("<TR align=right><TD>1.</TD><TD align=left><A HREF=\"pl1.html\" TARGET=\"_top\">&lt;b&gt;Eve"
                        "</A></TD><TD>99</TD><TD>1</TD><TD>" +
                        shared::FormatSecondsAsTime(3725) + "</TD><TD>0</TD></TR>\r\n"),
              std::string::npos);
    // No page was written for P2, so its name stands unlinked.
    EXPECT_NE(page.find("<TD>2.</TD><TD align=left>P2</TD><TD>98</TD><TD>2</TD><TD>0</TD><TD>0</TD></TR>"),
              std::string::npos);
    EXPECT_EQ(page.find("<b>Eve"), std::string::npos);

    Fixture plain(1);
    ASSERT_TRUE(site::WriteRankingPages(plain.options, plain.style, plain.table, plain.writing));
    // Without LinkPlayerPages no row links to a player page.
    EXPECT_EQ(plain.Read("rank0.html").find("<A HREF=\"pl"), std::string::npos);
}

} // namespace
