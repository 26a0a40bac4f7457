/*
 * Tests the debrief pages and their index through whole site exports. Fixtures derived from
 * SiteExport add players, games and maps of kill records and set the export options. Each test
 * then runs the export and reads back the written pages. Helpers remove the clock-dependent
 * mission-log stamp, cut a captioned table out of a page, collect the ranking places of the
 * excerpt and gather a page's debrief links. The cases cover the short and long forms, column
 * trimming, the excerpt, the index layout, links from other sections, the graph, escaping, and
 * what stays published when a run stops or a page cannot be written.
 */
#include "templatesite/TemplateDebriefs.h"

#include "site/DebriefPages.h"
#include "templatesite/TemplateSiteExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using shared::Id;
using shared::Index;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;
using templatetest::SiteExport;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The mission-log time stamp changes with the clock.
std::string WithoutStamp(const std::string& body)
{
    // The time and the text after "MISSION LOG", up to "</h1>", become a fixed marker, so
    // whole-page comparisons do not depend on when the run took place.
    return std::regex_replace(body, std::regex(R"(MISSION LOG \d\d:\d\d [^,<]+, [^<]+</h1>)"),
                              "MISSION LOG (stamp)</h1>");
}

// Three players in one game: Ann kills Bob three times (two with Weapon1, one with Weapon2) and
// "<b>Eve&" once; Bob kills Ann once; Eve kills herself.
struct ThreePlayers : SiteExport
{
    // Ids of the three players, filled in the constructor and used by tests that add more records.
    Id ann = 0, bob = 0, eve = 0;

    ThreePlayers()
    {
        // Resulting frags: Ann 4, Bob 1, Eve -1 for her suicide. The ranking is Ann, Bob, Eve, and
        // the pages debrief1 to debrief3 follow the order in which the players are added.
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
        // A name with markup and an ampersand, to check that log names get escaped.
        eve = b.AddPlayer("<b>Eve&");
        const auto cup = AddGame("Cup");
        b.AddMap({GameStart(0), Kill(ann, bob, 1, 1), Kill(ann, bob, 2, 1), Kill(ann, bob, 3, 2), Kill(ann, eve, 4, 1),
                  Kill(bob, ann, 5, 2), Suicide(eve, 6, 3), GameEnd(100)},
                 cup, "dm<1>");
        auto& o = b.c.KVOptions;
        o.ExDebrief = 1;
        o.GameName = "Example Cup";
        o.PatchName = "<Patch>";
        // Entry 0 is never shown; the page writes the other entries as they stand, markup
        // included.
        o.MissionParameters = {"", "<i>Deathmatch</i>", "p2", "p3", "p4", "p5", "p6"};
        // Graphs are off, so no image is requested and no <img> tag appears.
        o.ExGraph = 0;
    }
};

TEST(TemplateDebriefs, AShortDebriefShowsThePlayerTheRankingHisTablesAndTheIndexLinksEveryPage)
{
    ThreePlayers e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    // One page per player plus the index, inddeb.html.
    EXPECT_EQ(e.Pages(), (std::set<std::string>{"debrief1.html", "debrief2.html", "debrief3.html", "inddeb.html"}));
    const std::string ann = WithoutStamp(e.Body("debrief1.html"));
    // Ann leads three players, hence "Position: #1/3".
    EXPECT_TRUE(ann.starts_with("<h2>MISSION DE-BRIEFING For</h2>\r\n<table width=100%>\r\n<tr>\r\n"
                                "<TD class='playername' valign='top' width='250'>Ann</td>\r\n"
                                "<TD class='worlddata' valign='top'>Position: #1/3&nbsp;\r\n"
                                "<BR>World: All Games</td>\r\n</tr>\r\n</table></CENTER>\r\n<table border>\r\n<tr>\r\n"
                                "<TD class='colhead'>No.</td>\r\n<TD class='colhead'>Name</td>\r\n"
                                "<TD class='colhead'>Frags</td>\r\n<TD class='colhead'>Kill</td>\r\n"))
        << ann;
    // Every listed player's name links his page, his own included; the column maximum is marked.
    EXPECT_THAT(ann, HasSubstr("<tr>\r\n<td>3.</td>\r\n<TD class='celltext'>\r\n"
                               "<A HREF=\"debrief3.html\">&lt;b&gt;Eve&amp;</A></td>\r\n<td>-1</td>\r\n"));
    // Ann's 4 frags are the column maximum, so that cell takes the highscorecolor class.
    EXPECT_THAT(ann, HasSubstr("<A HREF=\"debrief1.html\">Ann</A></td>\r\n<TD class='highscorecolor'>4</td>\r\n"));
    EXPECT_THAT(ann, HasSubstr("</Table>\r\n<h1> MISSION LOG (stamp)</h1>\r\n<TABLE COLS=2 WIDTH=\"100%\">\r\n"));
    // Weapon1 covers two kills of Bob and one of Eve, giving 3; Weapon2 covers one kill of Bob,
    // giving 1. The short form shows only the Your Score column.
    EXPECT_THAT(ann,
                HasSubstr("<caption>Kills, Deaths And Efficiency by Weapon</caption>\r\n<tr>\r\n"
                          "<TD class='colhead'>Name of Weapon</td>\r\n<TD class='colhead'>\r\nYour Score\r\n</td>\r\n"
                          "</tr>\r\n<tr>\r\n<TD class='celltext'>Weapon1&nbsp;\r\n</td>\r\n<td>\r\n3&nbsp;\r\n"
                          "</td>\r\n</tr>\r\n<tr>\r\n<TD class='celltext'>Weapon2&nbsp;\r\n</td>\r\n<td>\r\n"
                          "1&nbsp;\r\n</td>\r\n</tr>\r\n</table></CENTER>\r\n"));
    EXPECT_THAT(ann, HasSubstr("<caption>Your Highscores</caption>\r\n<tr>\r\n<TD class='celltext'>Frags [4]</td>\r\n"
                               "<TD class='celltext'>Kill [4]</td>\r\n</tr>\r\n"));
    // Targets by kills, killers by deaths; a row without a killer gets a filler cell.
    EXPECT_THAT(ann, HasSubstr("<TR class='coldata'>\r\n<TD class='celltext'>Bob [3]</td>\r\n"
                               "<TD class='celltext'>Bob [1]</td>\r\n</tr>\r\n<TR class='coldata'>\r\n"
                               "<TD class='celltext'>&lt;b&gt;Eve&amp; [1]</td>\r\n<td>&nbsp;</td>\r\n</tr>\r\n"
                               "</table></CENTER>&nbsp;\r\n"));
    // The operator's parameters as they stand.
    EXPECT_THAT(ann, HasSubstr("<caption>Mission Parameters</caption>\r\n<tr>\r\n"
                               "<TD class='celltext'><i>Deathmatch</i></td>\r\n<TD class='celltext'>p2</td>\r\n"
                               "</tr>\r\n<tr>\r\n<TD class='celltext'>p3</td>\r\n"));
    EXPECT_TRUE(ann.ends_with("</table>\r\n</td>\r\n</tr>\r\n</table>\r\n")) << ann;
    EXPECT_THAT(ann, Not(HasSubstr("<img")));
    EXPECT_THAT(ann, Not(HasSubstr("Best Maps Ever")));

    // The index ranks by score (Ann 4, Bob 1, Eve -1) and links each name to its page.
    EXPECT_EQ(e.Body("inddeb.html"),
              "<TABLE BORDER>\r\n<tr>\r\n"
              "<TD class='colhead'>Pos</td><TD class='colhead'>Name</td><TD class='colhead'>Score</td>\r\n</tr>\r\n"
              "<tr>\r\n<td>1.</td>\r\n<TD class='celltext'><a href=\"debrief1.html\">Ann</a></td>\r\n<td>4</td>\r\n"
              "</tr>\r\n<tr>\r\n<td>2.</td>\r\n<TD class='celltext'><a href=\"debrief2.html\">Bob</a></td>\r\n"
              "<td>1</td>\r\n</tr>\r\n<tr>\r\n<td>3.</td>\r\n"
              "<TD class='celltext'><a href=\"debrief3.html\">&lt;b&gt;Eve&amp;</a></td>\r\n<td>-1</td>\r\n</tr>\r\n"
              "</Table>\r\n");
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

// Every table a debrief opens it closes, and none is empty: also the map tables of a long debrief
// of a player without a result in any map (Eve never killed: sorted by kills she has no map).
TEST(TemplateDebriefs, EveryDebriefPageBalancesItsTablesAndWritesNoEmptyOne)
{
    for (const bool longForm : {false, true}) {
        SCOPED_TRACE(longForm);
        ThreePlayers e;
        e.b.c.KVOptions.LongDebriefs = longForm ? 1 : 0;
        // When sorted by kills, Eve has no map at all, which is the case that could leave an empty
        // map table in the long form.
        e.b.c.KVOptions.SortBy = shared::TypeOfScoreId::Kill;
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
        for (const char* page : {"debrief1.html", "debrief2.html", "debrief3.html", "inddeb.html"}) {
            std::string body = e.Body(page);
            // Lower-casing makes "<TABLE", "</Table>" and "</table>" count alike.
            std::transform(body.begin(), body.end(), body.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_EQ(testsupport::CountOf(body, "<table"), testsupport::CountOf(body, "</table>")) << page << body;
            // Matches an opening table tag followed by nothing but whitespace and empty row tags
            // before its end.
            static const std::regex emptyTable(R"(<table[^>]*>(\s|<tr>|</tr>)*</table>)");
            EXPECT_FALSE(std::regex_search(body, emptyTable)) << page << body;
        }
        EXPECT_EQ(e.Body("debrief3.html").find("Best Maps Ever"), std::string::npos);
        // "Best Maps Ever" is written only in the long form, and only for a player with a map
        // result.
        EXPECT_EQ(e.Body("debrief1.html").find("Best Maps Ever") != std::string::npos, longForm);
    }
}

TEST(TemplateDebriefs, APlayerWhoKilledNobodyGetsFillerTargetCells)
{
    ThreePlayers e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    // Eve was killed by Ann once; she killed nobody.
    EXPECT_THAT(e.Body("debrief3.html"),
                HasSubstr("</tr>\r\n<TR class='coldata'>\r\n<td>&nbsp;</td>\r\n<TD class='celltext'>Ann [1]</td>\r\n"
                          "</tr>\r\n</table></CENTER>&nbsp;"));
}

} // namespace

namespace {

// The part of a page from the caption of a table to the end of that table.
std::string TableOf(const std::string& page, const std::string& caption)
{
    // When the caption is missing, a marker text is returned instead, so a failing expectation
    // prints which table was sought.
    const auto begin = page.find("<caption>" + caption + "</caption>");
    if (begin == std::string::npos)
        return "(no table " + caption + ")";
    // The table ends at the first "</table>" after the caption; without one, the rest of the page
    // is returned.
    const auto end = page.find("</table>", begin);
    return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Eight weapons. "dm1": Ann kills Bob w times with weapon w; "dm2": Ann kills Bob once; "dm1"
// again: Ann kills Cy twice and Cy kills Ann once.
struct EightWeapons : SiteExport
{
    Id ann = 0, bob = 0, cy = 0;

    EightWeapons()
    {
        auto& c = b.c;
        c.WeaponCount = 8;
        // Ten name slots, with names in 1 to 8 and slots 0 and 9 left empty.
        c.WeaponNames.assign(10, "");
        for (std::size_t w = 1; w <= 8; ++w)
            c.WeaponNames[w] = "Weapon" + std::to_string(w);
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
        cy = b.AddPlayer("Cy");
        const auto cup = AddGame("Cup");
        std::vector<shared::FragRecord> frags{GameStart(0)};
        std::int32_t t = 1;
        // Weapon w is used w times, so Ann's first dm1 score is 1 + 2 + ... + 8 = 36; t gives
        // every kill its own time.
        for (std::int32_t w = 1; w <= 8; ++w)
            for (std::int32_t k = 0; k < w; ++k)
                frags.push_back(Kill(ann, bob, t++, w));
        frags.push_back(GameEnd(500));
        b.AddMap(frags, cup, "dm1");
        // With this map and the second dm1, Ann's three map scores are 36, 1 and 2, and she kills
        // Bob 37 times in all.
        b.AddMap({GameStart(0), Kill(ann, bob, 1, 1), GameEnd(100)}, cup, "dm2");
        b.AddMap({GameStart(0), Kill(ann, cy, 1, 1), Kill(ann, cy, 2, 1), Kill(cy, ann, 3, 2), GameEnd(100)}, cup,
                 "dm1");
        b.c.KVOptions.ExGraph = 0;
    }
};

TEST(TemplateDebriefs, TheShortFormShowsFiveWeaponsAndTheLongFormAllWithTheirFiveColumnsAndTheMaps)
{
    struct Case
    {
        bool longForm;
        std::size_t weaponRows;
    };
    for (const Case c : {Case{false, 5}, Case{true, 8}}) {
        // The short case sets ExDebrief and the long case LongDebriefs; each leaves the other
        // option as the fixture set it.
        EightWeapons e;
        (c.longForm ? e.b.c.KVOptions.LongDebriefs : e.b.c.KVOptions.ExDebrief) = 1;
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
        const std::string ann = e.Body("debrief1.html");
        const std::string weapons = TableOf(ann, "Kills, Deaths And Efficiency by Weapon");
        // Weapon scores: Weapon1 is 4 (one kill in dm1, one in dm2, two against Cy) and every
        // other weapon w scores w. The short form's top five (8, 7, 6, 5 and one 4) leave out
        // Weapon3 with 3.
        EXPECT_EQ(testsupport::CountOf(weapons, "<TD class='celltext'>"), c.weaponRows) << weapons;
        // Highest score first.
        EXPECT_THAT(weapons, HasSubstr("<tr>\r\n<TD class='celltext'>Weapon8&nbsp;\r\n</td>\r\n<td>\r\n8&nbsp;\r\n"));
        EXPECT_EQ(weapons.find("Weapon3&nbsp;") != std::string::npos, c.longForm) << weapons;
        EXPECT_EQ(weapons.find("<TD class='colhead'>\r\n% Average\r\n</td>") != std::string::npos, c.longForm);
        if (c.longForm) {
            // In the long form, Weapon2 has score 2 and 1 death (Cy's one kill with it), so its
            // efficiency is 2 / (2 + 1) = 66.67%.
            EXPECT_THAT(weapons, HasSubstr("<TD class='colhead'>\r\nYour Score\r\n</td>\r\n<TD class='colhead'>\r\n"
                                           "Your Deaths\r\n</td>\r\n<TD class='colhead'>\r\nEfficiency\r\n</td>\r\n"
                                           "<TD class='colhead'>\r\n% Frags\r\n</td>\r\n"));
            // Score, deaths, efficiency, share of his score, share of everybody's.
            EXPECT_THAT(weapons, HasSubstr("Weapon2&nbsp;\r\n</td>\r\n<td>\r\n2&nbsp;\r\n</td>\r\n<td>\r\n1&nbsp\r\n"
                                           "</td>\r\n<td>\r\n66.67&nbsp;\r\n</td>\r\n"));
        }

        // Ann holds more than ten high scores: two to a row, at most five rows in the short form.
        const std::string highScores = TableOf(ann, "Your Highscores");
        // High scores run two to a row, so there are ceil(entries / 2) rows; the short form stops
        // at ten entries, which makes five rows.
        const std::size_t entries = testsupport::CountOf(highScores, "<TD class='celltext'>");
        const std::size_t rows = testsupport::CountOf(highScores, "<tr>");
        if (c.longForm) {
            EXPECT_GT(entries, 10u) << highScores;
            EXPECT_EQ(rows, (entries + 1) / 2) << highScores;
        } else {
            EXPECT_EQ(entries, 10u) << highScores;
            EXPECT_EQ(rows, 5u) << highScores;
        }

        // Ann never dies to Bob, so his long-form row reads 37 kills and 0 deaths. Cy is her
        // target twice and her killer once.
        const std::string opponents =
            c.longForm ? TableOf(ann, "Your targets and enemies") : TableOf(ann, "Your favorite Targets and Killers");
        if (c.longForm)
            EXPECT_THAT(opponents, HasSubstr("<tr>\r\n<td class='celltext'>Bob</td>\r\n<td>37</td>\r\n<td>0</td>\r\n"));
        else
            EXPECT_THAT(opponents,
                        HasSubstr("<TD class='celltext'>Bob [37]</td>\r\n<TD class='celltext'>Cy [1]</td>\r\n"
                                  "</tr>\r\n<TR class='coldata'>\r\n<TD class='celltext'>Cy [2]</td>\r\n"
                                  "<td>&nbsp;</td>\r\n</tr>\r\n"));

        // Each map played is listed on its own line: dm1 36, dm1 2, dm2 1. The average dm1[2] is
        // (36 + 2) / 2 = 19.
        EXPECT_EQ(ann.find("<caption>Best Maps Ever</caption>") != std::string::npos, c.longForm);
        if (!c.longForm)
            continue;
        // Best from the highest score down, worst from the lowest up; the average only of a name
        // played more than once.
        EXPECT_THAT(ann, HasSubstr("<caption>Best Maps Ever</caption>\r\n"
                                   "<tr><td class='celltext'>\r\ndm1</td>\r\n<td>\r\n36\r\n</td></tr>\r\n"
                                   "<tr><td class='celltext'>\r\ndm1</td>\r\n<td>\r\n2\r\n</td></tr>\r\n"
                                   "<tr><td class='celltext'>\r\ndm2</td>\r\n<td>\r\n1\r\n</td></tr>\r\n"
                                   "</table></center>\r\n</td><td valign='top'>\r\n"));
        EXPECT_THAT(ann, HasSubstr("<caption>Worst Maps Ever</caption>\r\n"
                                   "<tr><td class='celltext'>\r\ndm2</td>\r\n<td>1</td>\r\n</tr>\r\n"
                                   "<tr><td class='celltext'>\r\ndm1</td>\r\n<td>2</td>\r\n</tr>\r\n"
                                   "<tr><td class='celltext'>\r\ndm1</td>\r\n<td>36</td>\r\n</tr>\r\n"));
        EXPECT_THAT(ann, HasSubstr("<caption>Best Av. Map Score</caption>\r\n<TR class='coldata'><TD class='celltext'>"
                                   "\r\ndm1[2]\r\n</td><td>\r\n19\r\n</td></tr>\r\n</table></center></td>\r\n"));
        EXPECT_THAT(ann, Not(HasSubstr("dm2[")));
        // The long form ends by closing the maps' nested cells and the outer table.
        EXPECT_TRUE(ann.ends_with("</table></center></td>\r\n</tr>\r\n</table>\r\n")) << ann;
    }
}

} // namespace

namespace {

namespace T = shared::TypeOfScoreId;

TEST(TemplateDebriefs, TheShortFormKeepsElevenCategoriesEndingWithTotalAndModTotal)
{
    // Category ids for Total and Mod Total, passed to the function as arguments rather than taken
    // from T.
    const Id total = 30, modTotal = 31;
    // Display position 0 holds nothing.
    const std::vector<Id> twelve{0,           T::Frags, T::Kill, T::Deaths, T::Suicide,    T::Efficiency, T::Skill,
                                 T::RelFrags, T::Rank,  T::Time, T::FPH,    T::MapsPlayed, T::FCapture};
    // Position 0 plus the first eight categories: a list short enough that the short form keeps it
    // whole.
    const std::vector<Id> eight(twelve.begin(), twelve.begin() + 9);
    struct Case
    {
        const char* what;
        std::vector<Id> shown;
        bool longForm;
        Id sort;
        std::vector<Id> expected;
    };
    // In the short form, positions 0 to 9 stay and then Total and Mod Total follow. When the sort
    // is Total, FPH stays at position 10 and only Mod Total follows.
    const Case cases[] = {
        {"short: the first nine, then Total and Mod Total",
         twelve,
         false,
         T::Frags,
         {0, T::Frags, T::Kill, T::Deaths, T::Suicide, T::Efficiency, T::Skill, T::RelFrags, T::Rank, T::Time, total,
          modTotal}},
        {"short, sorted by Total: position 10 keeps its category",
         twelve,
         false,
         total,
         {0, T::Frags, T::Kill, T::Deaths, T::Suicide, T::Efficiency, T::Skill, T::RelFrags, T::Rank, T::Time, T::FPH,
          modTotal}},
        {"long: every category", twelve, true, T::Frags, twelve},
        {"short with eight categories: nothing to trim", eight, false, T::Frags, eight},
    };
    for (const auto& c : cases)
        EXPECT_EQ(templatesite::DebriefDisplayColumns(c.shown, c.longForm, c.sort, total, modTotal), c.expected)
            << c.what;
    // A collection without Total or Mod Total keeps the categories it has.
    EXPECT_EQ(templatesite::DebriefDisplayColumns(twelve, false, T::Frags, 0, 0),
              std::vector<Id>(twelve.begin(), twelve.begin() + 12));
}

// Players P1 .. Pn; Pk kills P(k+1) (Pn kills P1) 2k times, so P(n) leads and P1 is last.
struct Ranked : SiteExport
{
    // The players' ids in order; ids[k - 1] belongs to Pk.
    std::vector<Id> ids;

    explicit Ranked(int n, std::vector<shared::FragRecord> extra = {})
    {
        // Pk scores 2k frags, so P1 has the lowest score, while page numbers follow the order in
        // which the players are added: debrief1 is P1's page.
        for (int k = 1; k <= n; ++k)
            ids.push_back(b.AddPlayer("P" + std::to_string(k)));
        std::vector<shared::FragRecord> frags{GameStart(0)};
        std::int32_t t = 1;
        for (int k = 1; k <= n; ++k)
            for (int i = 0; i < 2 * k; ++i)
                frags.push_back(Kill(ids[static_cast<std::size_t>(k - 1)], ids[static_cast<std::size_t>(k % n)], t++));
        // Extra records get the next times after the ring kills, whatever time they were made
        // with; the game ends ten units after the last record.
        for (auto frag : extra) {
            frag.Time = t++;
            frags.push_back(frag);
        }
        frags.push_back(GameEnd(t + 10));
        b.AddMap(frags, AddGame("Cup"), "dm1");
        b.c.KVOptions.ExDebrief = 1;
        b.c.KVOptions.ExGraph = 0;
    }
};

// The places ("1.", "4.", ...) the ranking excerpt of a page shows, in order.
std::vector<int> ExcerptPlaces(const std::string& page)
{
    // The excerpt runs from the first "<table border>" to the capitalised "</Table>" that closes
    // the ranking.
    const auto begin = page.find("<table border>");
    const auto end = page.find("</Table>", begin);
    const std::string excerpt = page.substr(begin, end - begin);
    std::vector<int> places;
    const std::regex place("<td>(\\d+)\\.</td>");
    for (std::sregex_iterator it(excerpt.begin(), excerpt.end(), place), stop; it != stop; ++it)
        places.push_back(std::stoi((*it)[1]));
    return places;
}

TEST(TemplateDebriefs, TheExcerptShowsTheTopFiveOrTheLeaderAndThePlacesAroundThePlayer)
{
    // Six players with P1 killing P3 once more: P6 12, P5 10, P4 8, P3 6, P2 4, P1 3 frags.
    Ranked e(6);
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    struct Case
    {
        int player;
        std::vector<int> places;
    };
    // With six players, places 1 and 4 (P6, P3) see the top five, while places 5 and 6 (P2, P1)
    // see the leader and places 4 to 6.
    const Case cases[] = {{6, {1, 2, 3, 4, 5}}, {3, {1, 2, 3, 4, 5}}, {2, {1, 4, 5, 6}}, {1, {1, 4, 5, 6}}};
    for (const auto& c : cases) {
        const std::string page = e.Body("debrief" + std::to_string(c.player) + ".html");
        EXPECT_EQ(ExcerptPlaces(page), c.places) << "P" << c.player;
    }
    // DebriefExcerptRows takes a player count and a zero-based position. With 5 or 3 players it
    // starts at row 0; with ten players and position 4 it spans rows 3 to 5, one either side.
    for (const auto& [count, position] : std::vector<std::pair<Index, Index>>{{5, 4}, {3, 0}})
        EXPECT_EQ(site::DebriefExcerptRows(count, position).First, 0);
    EXPECT_EQ(site::DebriefExcerptRows(5, 4).Last, 4);
    EXPECT_EQ(site::DebriefExcerptRows(10, 4).First, 3);
    EXPECT_EQ(site::DebriefExcerptRows(10, 4).Last, 5);
}

TEST(TemplateDebriefs, TheKillerColumnNamesWhoKilledHimMostHighestFirst)
{
    // P3 is killed by P2 four times and by P1 once; he kills P4 six times.
    Ranked e(6, {Kill(1, 3, 0)});
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    // Targets go in the left column and killers in the right, each by count, highest first. Where
    // P3 has no second target, the row gets a filler cell.
    EXPECT_THAT(TableOf(e.Body("debrief3.html"), "Your favorite Targets and Killers"),
                HasSubstr("<TR class='coldata'>\r\n<TD class='celltext'>P4 [6]</td>\r\n"
                          "<TD class='celltext'>P2 [4]</td>\r\n</tr>\r\n<TR class='coldata'>\r\n<td>&nbsp;</td>\r\n"
                          "<TD class='celltext'>P1 [1]</td>\r\n</tr>\r\n"));
}

TEST(TemplateDebriefs, TheIndexFillsUpToThreeGroupsRowByRow)
{
    struct Case
    {
        int players;
        std::size_t groups;
        std::size_t rows;
        const char* lastRow;
    };
    // 16 players fit in one group. 17 players make two groups of ceil(17 / 2) = 9 rows, and 40
    // make three groups of ceil(40 / 3) = 14 rows. Places fill each row across first, so the last
    // row holds the last place and fillers for the empty groups.
    const Case cases[] = {
        {16, 1, 16,
         "<tr>\r\n<td>16.</td>\r\n<TD class='celltext'><a href=\"debrief1.html\">P1</a></td>\r\n"
         "<td>2</td>\r\n</tr>\r\n</Table>\r\n"},
        {17, 2, 9,
         "<tr>\r\n<td>17.</td>\r\n<TD class='celltext'><a href=\"debrief1.html\">P1</a></td>\r\n"
         "<td>2</td>\r\n<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>\r\n</tr>\r\n</Table>\r\n"},
        {40, 3, 14,
         "<tr>\r\n<td>40.</td>\r\n<TD class='celltext'><a href=\"debrief1.html\">P1</a></td>\r\n"
         "<td>2</td>\r\n<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>\r\n"
         "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>\r\n</tr>\r\n</Table>\r\n"},
    };
    for (const auto& c : cases) {
        Ranked e(c.players);
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
        const std::string index = e.Body("inddeb.html");
        EXPECT_EQ(testsupport::CountOf(index, "<TD class='colhead'>Pos</td>"), c.groups) << c.players;
        // One more "<tr>" for the header row.
        EXPECT_EQ(testsupport::CountOf(index, "<tr>"), c.rows + 1) << c.players;
        EXPECT_TRUE(index.ends_with(c.lastRow)) << index;
        EXPECT_EQ(testsupport::CountOf(index, "<a href="), static_cast<std::size_t>(c.players));
        // The first row holds places 1, 2, 3 side by side.
        if (c.groups == 3) {
            // P40 leads with 2 × 40 = 80 frags.
            EXPECT_THAT(index, HasSubstr("<td>1.</td>\r\n<TD class='celltext'><a href=\"debrief40.html\">P40</a>"
                                         "</td>\r\n<td>80</td>\r\n<td>2.</td>\r\n"));
        }
    }
}

} // namespace

namespace {

// Every "debrief<n>.html" a page of the site links.
std::set<std::string> LinkedDebriefs(const SiteExport& e, const std::string& page)
{
    std::set<std::string> linked;
    const std::string html = e.Read(page);
    // Accepts both spellings of the attribute and either quote, and captures only debrief file
    // names.
    const std::regex link("(?:href|HREF)=[\"'](debrief\\d+\\.html)[\"']");
    for (std::sregex_iterator it(html.begin(), html.end(), link), stop; it != stop; ++it)
        linked.insert((*it)[1]);
    return linked;
}

TEST(TemplateDebriefs, TheOtherSectionsLinkEveryDebriefWrittenAndNoOther)
{
    // Overall P1 5, P2 4, P3 3, P4 1 frags: the top two get debriefs. "dm2" lists P3 and P4 only.
    // Nobody kills P1.
    SiteExport e;
    const auto p1 = e.b.AddPlayer("P1"), p2 = e.b.AddPlayer("P2"), p3 = e.b.AddPlayer("P3"), p4 = e.b.AddPlayer("P4");
    const auto cup = e.AddGame("Cup");
    std::vector<shared::FragRecord> dm1{GameStart(0)};
    std::int32_t t = 1;
    for (int k = 0; k < 5; ++k)
        dm1.push_back(Kill(p1, p2, t++));
    for (int k = 0; k < 4; ++k)
        dm1.push_back(Kill(p2, p3, t++));
    dm1.push_back(GameEnd(100));
    e.b.AddMap(dm1, cup, "dm1");
    e.b.AddMap({GameStart(0), Kill(p3, p4, 1), Kill(p3, p4, 2), Kill(p3, p4, 3), Kill(p4, p3, 4), GameEnd(100)}, cup,
               "dm2");
    auto& o = e.b.c.KVOptions;
    // Only the two leaders, P1 and P2, get debrief pages.
    o.OnlyTopXPlayer = 1;
    o.TopXPlayer = 2;
    o.ExDebrief = o.ExRanking = o.ExMap = o.ExHighScore = 1;
    o.ExGraph = 0;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();

    std::set<std::string> debriefs;
    for (const auto& page : e.Pages())
        if (page.starts_with("debrief"))
            debriefs.insert(page);
    EXPECT_EQ(debriefs, (std::set<std::string>{"debrief1.html", "debrief2.html"}));
    // The ranking, the index and dm1's map page all link both written debriefs.
    EXPECT_EQ(LinkedDebriefs(e, "rank0.html"), debriefs);
    EXPECT_EQ(LinkedDebriefs(e, "inddeb.html"), debriefs);
    // The matrix of dm2 names P3 and P4, who have no debrief.
    EXPECT_THAT(LinkedDebriefs(e, "map1.html"), IsEmpty());
    EXPECT_THAT(e.Read("map1.html"), HasSubstr("<TD class='colhead'>P3</td>"));
    EXPECT_EQ(LinkedDebriefs(e, "map0.html"), debriefs);
    // Across the whole site, no page links a debrief that was not written.
    for (const auto& page : e.Pages())
        for (const auto& linked : LinkedDebriefs(e, page))
            EXPECT_TRUE(debriefs.contains(linked)) << page << " links " << linked;
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
    // Nobody killed P1: his killer column holds fillers only.
    const std::string opponents = TableOf(e.Body("debrief1.html"), "Your favorite Targets and Killers");
    // P1 has one target and no killer, so there is a single row whose killer cell is a filler.
    EXPECT_EQ(testsupport::CountOf(opponents, "<TR class='coldata'>"), 1u) << opponents;
    EXPECT_TRUE(opponents.ends_with("<TR class='coldata'>\r\n<TD class='celltext'>P2 [5]</td>\r\n<td>&nbsp;</td>\r\n"
                                    "</tr>\r\n"))
        << opponents;
}

TEST(TemplateDebriefs, ThePagesShowTheGraphOnlyWhenItWasWritten)
{
    struct Case
    {
        const char* what;
        std::int16_t exGraph;
        std::int16_t range;
        bool refuse;
        bool shown;
    };
    const Case cases[] = {
        {"all games", 1, 0, false, true},
        {"the last map of the last game", 1, 2, false, true},
        {"refused by the graph", 1, 0, true, false},
        {"graphs off", 0, 0, false, false},
    };
    for (const auto& c : cases) {
        ThreePlayers e;
        // A map in game 10 becomes the collection's second map, the one a range of 2 selects.
        e.b.AddMap({GameStart(0), Kill(e.bob, e.ann, 1), Kill(e.ann, e.bob, 2), GameEnd(100)}, 10, "dm2");
        auto& o = e.b.c.KVOptions;
        o.ExGraph = c.exGraph;
        o.ExRange = c.range;
        o.GraphFormat = "png";
        o.GraphWidth = 600;
        o.GraphHeight = 400;
        // Refusing the request leaves no image file and no tag.
        if (c.refuse)
            e.images.refuse = [](const site::GraphImageRequest&) { return true; };
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << c.what << e.Said();
        // The tag comes last on the page, after every table, and carries GraphHeight and
        // GraphWidth.
        const std::string tag = "<center><img src=\"images/DEBRIEF1-1.PNG\" HEIGHT=400 WIDTH=600></center>\r\n";
        EXPECT_EQ(e.Body("debrief1.html").ends_with("</table>\r\n" + tag), c.shown) << c.what;
        EXPECT_EQ(fs::exists(e.site / "images" / "DEBRIEF1-1.PNG"), c.shown) << c.what;
        if (c.exGraph == 0) {
            EXPECT_THAT(e.images.requests, IsEmpty());
            continue;
        }
        // The graph is requested once, even when refused. Without a range of 2, Game, Map and
        // MapIndex are -1.
        ASSERT_EQ(e.images.requests.size(), 1u) << c.what;
        const auto& request = e.images.requests.front();
        EXPECT_EQ(request.Game, c.range == 2 ? 10 : -1) << c.what;
        EXPECT_EQ(request.Map, c.range == 2 ? e.b.c.MapIDs[1] : -1) << c.what;
        EXPECT_EQ(request.MapIndex, c.range == 2 ? 1 : -1) << c.what;
        EXPECT_EQ(request.TypeOfScoreId, T::Frags);
        EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty()) << c.what;
    }
}

TEST(TemplateDebriefs, EscapeDuringThePagesPublishesNeitherTheIndexNorTheGraph)
{
    Ranked e(4);
    e.b.c.KVOptions.ExGraph = 1;
    e.b.c.KVOptions.GraphFormat = "png";
    // The graph of the published site.
    e.home.Write("site/images/DEBRIEF1-1.PNG", "published");
    std::set<std::string> staged;
    // Stages through a real write and records each staged file name.
    e.writePageFile = [&](const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
        staged.insert(file.filename().string());
        return std::error_code();
    };
    // The stop is asked for once debrief3.html is staged. By then the graph and debrief4.html (P4
    // leads) are staged too, and debrief2, debrief1 and the index never are.
    EXPECT_EQ(e.Run({}, {[&] { return staged.contains("debrief3.html"); }, [] {}}), ExportOutcome::NotPublished);
    EXPECT_EQ(staged, (std::set<std::string>{"DEBRIEF1-1.PNG", "debrief4.html", "debrief3.html"}));
    // Nothing of a stopped run is published, and the published graph stays.
    EXPECT_THAT(e.Pages(), IsEmpty());
    EXPECT_FALSE(fs::exists(e.Staging()));
    EXPECT_FALSE(fs::exists(e.InsideStaging()));
    EXPECT_EQ(testsupport::ReadFileBytes(e.site / "images" / "DEBRIEF1-1.PNG"), "published");
}

// The ranking, the high scores, the maps and the front page, written before the debriefs, link
// them; when one debrief cannot be written the run ends incomplete and no published page links a
// debrief that is not there.
TEST(TemplateDebriefs, NoPageLinksADebriefThatWasNotWritten)
{
    struct Case
    {
        const char* what;
        bool folderInTheWay; // else the disk is full at Bob's page
    };
    // Two ways for one debrief write to fail: a directory in the page's place, or a disk that is
    // full for that file only.
    for (const auto& c : {Case{"full disk", false}, Case{"a folder where the page goes", true}}) {
        ThreePlayers e;
        e.realFrontPage = true;
        auto& o = e.b.c.KVOptions;
        o.ExRanking = o.ExHighScore = o.ExMap = 1;
        // The site of an earlier complete export.
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
        // The site of the first, complete run, which the failing run must leave as it is.
        const auto published = e.Pages();
        ASSERT_TRUE(published.contains("debrief2.html"));
        ASSERT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());

        if (c.folderInTheWay) {
            fs::remove(e.site / "debrief2.html");
            // A directory named debrief2.html makes writing that page fail.
            fs::create_directories(e.site / "debrief2.html");
        } else {
            // Only debrief2.html fails, with no_space_on_device; every other file is written.
            e.writePageFile = [](const fs::path& file, const std::string& bytes) {
                if (file.filename() == "debrief2.html")
                    return std::make_error_code(std::errc::no_space_on_device);
                std::ofstream(file, std::ios::binary) << bytes;
                return std::error_code();
            };
        }
        // Snapshot of every regular file in the site, by name and content.
        const auto contents = [&e] {
            std::map<std::string, std::string> files;
            for (const auto& entry : fs::directory_iterator(e.site))
                if (entry.is_regular_file())
                    files[entry.path().filename().string()] = testsupport::ReadFileBytes(entry.path());
            return files;
        };
        const auto before = contents();
        EXPECT_EQ(e.Run(), ExportOutcome::NotPublished) << c.what;
        // The run's messages name the page that could not be written.
        EXPECT_THAT(e.Said(), HasSubstr("debrief2.html")) << c.what;
        // The earlier site stands as it was.
        EXPECT_EQ(contents(), before) << c.what;
        EXPECT_EQ(e.Pages(), published) << c.what;
        // Links are checked only in the full-disk case; in the other case the published
        // debrief2.html is now a folder.
        if (!c.folderInTheWay) {
            EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty()) << c.what;
        }
        EXPECT_FALSE(fs::exists(e.Staging())) << c.what;
    }
}

TEST(TemplateDebriefs, NamesFromLogsAreEscapedAndTheOperatorsParametersWrittenAsTheyStand)
{
    ThreePlayers e;
    // A patch name with markup and an ampersand; it must come out escaped in the mission-log
    // heading.
    e.firstPatchName = "<Mod & Co>";
    // Long form only.
    e.b.c.KVOptions.ExDebrief = 0;
    e.b.c.KVOptions.LongDebriefs = 1;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    // No written page may carry a log-derived name unescaped.
    for (const auto& page : e.Pages()) {
        const std::string html = e.Read(page);
        EXPECT_THAT(html, Not(HasSubstr("<b>Eve"))) << page;
        EXPECT_THAT(html, Not(HasSubstr("dm<1>"))) << page;
    }
    // The operator's parameter keeps its markup, while the player's name in the long form is
    // escaped.
    EXPECT_THAT(e.Body("debrief1.html"), HasSubstr("<TD class='celltext'><i>Deathmatch</i></td>"));
    EXPECT_THAT(e.Body("debrief1.html"), HasSubstr("<td class='celltext'>&lt;b&gt;Eve&amp;</td>"));
    EXPECT_THAT(e.Body("debrief1.html"), HasSubstr("dm&lt;1&gt;</td>"));
    EXPECT_THAT(e.Body("debrief1.html"), HasSubstr("<h1>&lt;Mod &amp; Co&gt; MISSION LOG "));
}

} // namespace
