/*
 * Tests the front page, indmain.html, and the legend page of the template site, using
 * TemplatePagesRun to write templates, build a run and read pages back. The front page lists the
 * run's ExportIndexTable and links only the sections this export recorded in WrittenPages. The
 * third value passed to Run adds explanations and a legend link. The legend tests check how stored
 * formula elements become text and the order of the legend's entries.
 */
#include "templatesite/TemplateFrontPage.h"
#include "templatesite/TemplateLegend.h"

#include "templatesite/TemplatePagesFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::BodyOf;
using testsupport::TemplatePagesRun;

namespace {

void AddSections(templatesite::TemplateSiteRun& run)
{
    // Two rows share a name, which shows that each row is handled by its own file rather than by
    // its name.
    run.ExportIndexTable = {
        {"Ranking", "rank0.html", "The over all ranking of players."},
        {"Scores by Games and Maps", "indmap.html", "Ranking of players for each game and map played."},
        {"Scores by Games and Maps", "indmap2.html",
         "Ranking of players for each game and map playered (java script)."},
    };
    // The ranking and the map index were written; the frameset page was not.
    run.Writing().WrittenPages.insert("rank0.html");
    // indmap2.html is left out, so its row shows as plain text with no link.
    run.Writing().WrittenPages.insert("indmap.html");
}

} // namespace

TEST(TemplateFrontPage, ListsTheSectionsLinkingOnlyPagesThisExportWrote)
{
    struct Case
    {
        int exLegend;
        std::string body;
    };
    // With 0 only the category cells appear. With 1 each row gains its explanation cell and the
    // table ends with a link to legend.html.
    const Case cases[] = {
        {0, "<table width=75%>\r\n"
            "<tr><td valign='top' class='category'><a href='rank0.html'>Ranking</a></td>\r\n"
            "</tr><tr><td>&nbsp;</td></tr>\r\n"
            "<tr><td valign='top' class='category'><a href='indmap.html'>Scores by Games and Maps</a></td>\r\n"
            "</tr><tr><td>&nbsp;</td></tr>\r\n"
            "<tr><td valign='top' class='category'>Scores by Games and Maps</td>\r\n"
            "</tr><tr><td>&nbsp;</td></tr>\r\n"
            "</table>\r\n"},
        {1, "<table width=75%>\r\n"
            "<tr><td valign='top' class='category'><a href='rank0.html'>Ranking</a></td>\r\n"
            "<td class='explanation'>The over all ranking of players.</td>\r\n"
            "</tr><tr><td>&nbsp;</td></tr>\r\n"
            "<tr><td valign='top' class='category'><a href='indmap.html'>Scores by Games and Maps</a></td>\r\n"
            "<td class='explanation'>Ranking of players for each game and map played.</td>\r\n"
            "</tr><tr><td>&nbsp;</td></tr>\r\n"
            "<tr><td valign='top' class='category'>Scores by Games and Maps</td>\r\n"
            "<td class='explanation'>Ranking of players for each game and map playered (java script).</td>\r\n"
            "</tr><tr><td>&nbsp;</td></tr>\r\n"
            "<tr><td valign='top' class='category'><a href='legend.html'>Legend</a></td></tr>\r\n"
            "</table>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exLegend);
        TemplatePagesRun fixture;
        fixture.WriteTemplates();
        auto run = fixture.Run({0, 0, c.exLegend});
        AddSections(run);
        ASSERT_TRUE(templatesite::WriteFrontPage(run));
        EXPECT_EQ(BodyOf(fixture.Page("indmain.html")), c.body);
        // The front page records itself among the written pages.
        EXPECT_TRUE(run.Writing().WrittenPages.contains("indmain.html"));
    }
}

TEST(TemplateFrontPage, WithNoSectionHoldsAnEmptyTableAndUsesItsOwnTemplates)
{
    TemplatePagesRun fixture;
    // The front page reads its own indmain pair.
    fixture.home.Write("templates/indmaintop.tpl", "FRONT TOP\r\n");
    fixture.home.Write("templates/indmainbot.tpl", "FRONT BOTTOM</body>\r\n");
    auto run = fixture.Run();
    // A pair loaded for an earlier section does not frame the front page.
    fixture.home.Write("templates/ranktop.tpl", "RANK TOP\r\n");
    // The rank pair is loaded just before, yet "RANK TOP" must not frame the front page.
    run.Frame.LoadTemplate(1);

    ASSERT_TRUE(templatesite::WriteFrontPage(run));
    // With no sections the table has only its opening and closing tags. The credit still goes
    // before the bottom's body end tag.
    EXPECT_EQ(fixture.Page("indmain.html"), "FRONT TOP\r\n<table width=75%>\r\n</table>\r\n" +
                                                templatesite::CreditLine() + "\r\nFRONT BOTTOM</body>\r\n");
}

TEST(TemplateLegend, FormulasReadAsTextWithTheNamesOfTheirPieces)
{
    TemplatePagesRun fixture;
    store::Collection& c = fixture.collection;
    c.TypeOfScoreNames = {"", "Kill", "Deaths", "Suicide", "Frags"};
    c.WeaponNames = {"", "Railgun", "<b>Rail&Gun"};
    // Slots in order; formula 30 has slots 1, 3 and 5, formula 31 slots 2, 4 and 6, slot 7 is free.
    c.FormularElements = {
        {},
        {30, 0, 4, 1},   // Frags
        {31, 1, 100, 2}, // 100
        {30, 2, 4, 3},   // /
        {31, 2, 3, 4},   // *
        {30, 0, 2, 5},   // Deaths
        {31, 3, 1, 6},   // Kills with Railgun
        {-1, 0, 1, 7},
        {32, 7, 1, 8}, // (
        {32, 5, 2, 9}, // Deaths with the hostile weapon
        {32, 1, -7, 10},
        {32, 7, 2, 11}, // )
        {32, 9, 1, 12}, // no such kind: an empty piece
    };
    // Only slots 1 to 12 are read.
    c.FormularElementCount = 12;

    struct Case
    {
        shared::Id id;
        std::string text;
    };
    // Every piece is written after a space, so the empty piece of slot 12 still leaves the
    // trailing space of formula 32. The weapon name comes out escaped, and formula 33, which has
    // no slots, gives "".
    const Case cases[] = {
        {30, " Frags / Deaths"},
        {31, " 100 * Kills with Railgun"},
        {32, " ( Deaths with &lt;b&gt;Rail&amp;Gun -7 ) "},
        {33, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(templatesite::FormularToText(c, k.id), k.text) << k.id;
}

// The nine fixed categories must appear in this order, then the formula entry, then the general
// comment, and the body ends with the closing table.
TEST(TemplateLegend, FixedEntriesThenOneEntryPerFormulaThenTheComment)
{
    TemplatePagesRun fixture;
    fixture.WriteTemplates();
    store::Collection& c = fixture.collection;
    c.TypeOfScoreNames = {"", "Kill", "Deaths", "Suicide", "Frags"};
    c.FormularCount = 1;
    // The name is escaped, so "K<D" must never appear raw. Its three slots read " Kill ^ Deaths".
    c.FormularNames = {"", "K<D & more"};
    c.FormularIDs = {0, 30};
    c.FormularElements = {{}, {30, 0, 1, 1}, {30, 2, 5, 2}, {30, 0, 2, 3}};
    c.FormularElementCount = 3;

    auto run = fixture.Run({0, 0, 1});
    ASSERT_TRUE(templatesite::WriteLegendPage(run));
    const std::string body = BodyOf(fixture.Page("legend.html"));

    EXPECT_EQ(body.substr(0, body.find("<TR>")), "<TABLE cellpadding=3 cellspacing=5>\r\n");
    const char* categories[] = {"Kills",      "Deaths", "Suicides", "Frags",      "Efficiency",
                                "Rel. Frags", "Rank",   "FPH",      "Maps Played"};
    std::size_t at = 0;
    for (const char* category : categories) {
        // Each search starts where the previous category was found, which enforces the order.
        const auto found = body.find(std::string("<TD class='category' valign='top'>") + category + "</TD>", at);
        ASSERT_NE(found, std::string::npos) << category;
        at = found;
    }
    EXPECT_THAT(body, HasSubstr("<TD class='category' valign='top'>Skill</td>\r\n"
                                "<td class='explanation'>Every player starts with a skill set to 1500."));
    EXPECT_THAT(body, HasSubstr("Do not e-mail me for explanations.</td>\r\n</TR>\r\n"));

    const std::string formula = "<TR>\r\n<TD class='category' valign='top'>K&lt;D &amp; more</TD>\r\n"
                                "<TD class='explanation'>\r\n Kill ^ Deaths\r\n</td>\r\n</tr>\r\n";
    const auto formulaAt = body.find(formula);
    ASSERT_NE(formulaAt, std::string::npos) << body;
    EXPECT_GT(formulaAt, at);
    const auto comment = body.find("<TR>\r\n<TD class='category' valign='top'>General Comment</TD>\r\n"
                                   "<TD class='explanation'>Each of these calculations have advantages");
    ASSERT_NE(comment, std::string::npos) << body;
    EXPECT_GT(comment, formulaAt);
    EXPECT_TRUE(body.ends_with("But keep in mind which data is available.</TD>\r\n</TR>\r\n</table>\r\n"));
    EXPECT_THAT(body, Not(HasSubstr("K<D")));
}
