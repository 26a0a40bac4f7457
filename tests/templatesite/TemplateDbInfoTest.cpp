/*
 * Tests the database-info page that templatesite::WriteDatabaseInfoPage writes. A fixture fills a
 * collection with five players, four maps and two games, then writes the templates. Each test runs
 * the page into the fixture's output and cuts the page's tables into rows of cell texts with the
 * two helpers. The tests check the General Data totals, the map rows grouped by name and ordered
 * by player appearances with a closing totals row, the locale's decimal separator, and an early
 * stop that still closes the page.
 */
#include "templatesite/TemplateDbInfo.h"

#include "support/LocaleInForce.h"
#include "templatesite/TemplatePagesFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using shared::Id;
using statstest::Event;
using statstest::GameEnd;
using statstest::Kill;
using testsupport::BodyOf;
using testsupport::TemplatePagesRun;
using Row = std::vector<std::string>;

namespace {

// A player-connected record for the given player at time 0, so the maps below can list who took
// part.
shared::FragRecord Join(Id player) { return Event(shared::EventCode::PlayerConnected, player, 0); }

// Four maps of three names, each name with its own number of player appearances:
//   "dm4" and "DM4" (one name, stored first as "dm4"): Alice and Bob, then Alice and Carl: 4;
//   "<ctf&1>": Bob, Carl and Dan: 3;
//   "e1m1": all five: 5.
struct DatabaseFixture : TemplatePagesRun
{
    DatabaseFixture()
    {
        auto& b = builder;
        const Id alice = b.AddPlayer("Alice");
        const Id bob = b.AddPlayer("Bob");
        const Id carl = b.AddPlayer("Carl");
        const Id dan = b.AddPlayer("Dan");
        const Id eve = b.AddPlayer("Eve");
        // Each AddMap gets the map's records, a game number and the map name; the first two maps
        // are in game 1 and the last two in game 2, matching GameIDs below.
        b.AddMap({Join(alice), Join(bob), Kill(alice, bob, 10), Kill(bob, alice, 20), GameEnd(600)}, 1, "dm4");
        // Differs from the map above only in letter case, and the page counts both under one row,
        // "dm4 [2]".
        b.AddMap({Join(alice), Join(carl), Kill(alice, carl, 10), Kill(alice, carl, 20), GameEnd(600)}, 1, "DM4");
        b.AddMap({Join(bob), Join(carl), Join(dan), Kill(bob, carl, 10), Kill(dan, bob, 20), Kill(carl, dan, 30),
                  GameEnd(300)},
                 2, "<ctf&1>");
        b.AddMap({Join(alice), Join(bob), Join(carl), Join(dan), Join(eve), Kill(alice, bob, 10), Kill(carl, dan, 20),
                  Kill(eve, alice, 30), Kill(dan, eve, 40), Kill(bob, carl, 50), GameEnd(900)},
                 2, "e1m1");
        // The game list is set by hand, so General Data reports 2 games and the map counts in
        // brackets split by name only.
        collection.GameCount = 2;
        collection.GameIDs = {1, 2};
        collection.GameNames = {"Cup", "League"};
        WriteTemplates();
    }
};

// The cells of each "<tr>" of the table under a caption, one cell per line as the page has them,
// tags taken off.
std::vector<Row> TableRows(const std::string& body, const std::string& caption)
{
    std::vector<Row> rows;
    // The caption must be on the page: when find returns npos, substr throws std::out_of_range.
    // Starting at the caption skips every earlier table.
    std::istringstream in(body.substr(body.find("<caption>" + caption + "</caption>")));
    std::string line;
    while (std::getline(in, line)) {
        // The pages end their lines with CRLF and getline keeps the '\r', so it is taken off
        // before comparing.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Reading ends at the first table end after the caption, so later tables never add rows.
        if (line.starts_with("</table>"))
            break;
        if (line == "<tr>") {
            rows.emplace_back();
        } else if (line.starts_with("<td") && !rows.empty()) {
            // The cell is the text between the first '>' and the last "</td>". For "<td>5</td>",
            // open is 4 and the length is 5 - 4 = 1, giving "5".
            const auto open = line.find('>') + 1;
            rows.back().push_back(line.substr(open, line.rfind("</td>") - open));
        }
    }
    return rows;
}

// Returns the index of the first header cell equal to name, or header.size() when none is; the
// tests treat that value as "no such column".
std::size_t ColumnOf(const Row& header, const std::string& name)
{
    for (std::size_t k = 0; k < header.size(); ++k)
        if (header[k] == name)
            return k;
    return header.size();
}

} // namespace

TEST(TemplateDbInfo, OneRowPerMapNameByPlayerAppearancesThenTheTotals)
{
    DatabaseFixture fixture;
    auto run = fixture.Run({0, 1, 0});
    run.Frame.LoadTemplate(15);
    ASSERT_TRUE(templatesite::WriteDatabaseInfoPage(run));
    const std::string body = BodyOf(fixture.Page("dbinfo.html"));

    const std::vector<Row> general = TableRows(body, "General Data");
    // Total Time is read back from the page itself, so only its label and place are checked here;
    // below it is matched against the totals row's time.
    EXPECT_EQ(general, (std::vector<Row>{{"Number of Players", "5"},
                                         {"Total Maps", "4"},
                                         {"Total Games", "2"},
                                         {"Total Time", general.size() > 3 ? general[3][1] : ""},
                                         {"Total Score", "0"}}));
    // The map table must follow the general table directly, after one line break.
    EXPECT_THAT(body, ::testing::HasSubstr("</table><br>\r\n<table border>\r\n<caption>Map specific Data</caption>"));

    const std::vector<Row> maps = TableRows(body, "Map specific Data");
    // One header row, three map-name rows and the totals row.
    ASSERT_EQ(maps.size(), 5u) << body;
    const Row& header = maps[0];
    ASSERT_GE(header.size(), 2u);
    EXPECT_EQ(header[0], "Map Name");
    EXPECT_EQ(header[1], "No. of Players");
    // Per-player columns must not appear in this per-map table.
    for (const char* never : {"Efficiency", "Skill", "Rel. Frags", "Rank", "Maps Played"})
        EXPECT_EQ(ColumnOf(header, never), header.size()) << never;
    const std::size_t kills = ColumnOf(header, "Kill");
    const std::size_t time = ColumnOf(header, "Time");
    ASSERT_LT(kills, header.size());
    ASSERT_LT(time, header.size());

    struct Expected
    {
        std::string name;
        std::string players;
        std::string kills;
    };
    // Rows go by player appearances: 5, 4, 3. Kills are 5, 2 + 2 and 3, summing to 12, as do the
    // appearances. The names are HTML-escaped.
    const Expected expected[] = {
        {"e1m1 [1]", "5", "5"},
        {"dm4 [2]", "4", "4"},
        {"&lt;ctf&amp;1&gt; [1]", "3", "3"},
        {"Totals/ Av", "12", "12"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Row& row = maps[i + 1];
        ASSERT_EQ(row.size(), header.size()) << i;
        EXPECT_EQ(row[0], expected[i].name);
        EXPECT_EQ(row[1], expected[i].players);
        EXPECT_EQ(row[kills], expected[i].kills) << expected[i].name;
    }
    // Times are "h:mm:ss": e1m1 has five players for 900 s each.
    EXPECT_EQ(maps[1][time], "1:15:00");
    // The Total Time of General Data equals the time of the totals row.
    EXPECT_EQ(general[3][1], maps[4][time]);

    // The raw map name must not appear anywhere unescaped.
    EXPECT_THAT(body, ::testing::Not(::testing::HasSubstr("<ctf&1>")));
    // The page leaves the view in Map Statistics; the driver puts it back.
    EXPECT_EQ(fixture.selection.CurrentView, shared::TableView::MapStatistics);
}

// Counts and times stay as they are; every other value carries the decimal separator of the
// user's locale.
TEST(TemplateDbInfo, ValuesTakeTheDecimalSeparatorOfTheUsersLocale)
{
    // One table per locale: index 0 holds "C", index 1 holds German.
    std::vector<Row> tables[2];
    const char* locales[2] = {"C", "de_DE.UTF-8"};
    for (std::size_t l = 0; l < 2; ++l) {
        // The locale holds only while inForce lives, so the fixture, the run and the read all
        // happen inside this loop body.
        testsupport::LocaleInForce inForce(locales[l]);
        ASSERT_TRUE(inForce.Ok()) << "the locale " << locales[l] << " is missing: tools/install-deps.sh generates it";
        DatabaseFixture fixture;
        auto run = fixture.Run({0, 1, 0});
        run.Frame.LoadTemplate(15);
        ASSERT_TRUE(templatesite::WriteDatabaseInfoPage(run));
        tables[l] = TableRows(BodyOf(fixture.Page("dbinfo.html")), "Map specific Data");
    }
    const std::vector<Row>& plain = tables[0];
    const std::vector<Row>& german = tables[1];
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(german.size(), plain.size());
    // The FPH column is looked up by name, so the test does not depend on the column's place.
    const std::size_t fph = ColumnOf(plain[0], "FPH");
    ASSERT_LT(fph, plain[0].size());
    // The totals row's frags per hour is the one value with decimals (the average of 20, 15 and 36).
    EXPECT_EQ(plain[4][fph], "23.667");
    EXPECT_EQ(german[4][fph], "23,667");
    // Apart from that one cell, the German table must equal the plain one, counts and times
    // included.
    std::vector<Row> expected = plain;
    expected[4][fph] = "23,667";
    EXPECT_EQ(german, expected);
}

TEST(TemplateDbInfo, EscapeStopsTheRowsButClosesThePage)
{
    DatabaseFixture fixture;
    bool stop = true;
    auto run = fixture.Run({0, 1, 0});
    // The abort check always answers yes, yet one map row is written before the stop takes effect.
    run.Abort.Requested = [&stop] { return stop; };
    run.Frame.LoadTemplate(15);
    ASSERT_TRUE(templatesite::WriteDatabaseInfoPage(run));
    const std::string page = fixture.Page("dbinfo.html");
    const std::vector<Row> maps = TableRows(BodyOf(page), "Map specific Data");
    // The header row plus only the first map, e1m1.
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1][0], "e1m1 [1]");
    // Even when stopped, the page closes its table and ends with the template's bottom part.
    EXPECT_TRUE(page.ends_with("</table>\r\nBOTTOM\r\n"));
}
