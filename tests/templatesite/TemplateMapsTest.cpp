/*
 * Tests the map section of the template site export: the index page, the game and map choosers,
 * the frameset, and the per-map pages with their kill matrix, ranking table, CTF team table and
 * graph images. The TwoGames fixture builds two games with six maps. Each test changes KVOptions,
 * calls Run and then reads what reached the site folder. The Ctf helpers form a small CSS cascade:
 * read the sheet into rules, match compounds and rules against an element chain, pick the winning
 * declaration, and resolve var() through :root. That cascade checks that team cell colours survive
 * the shipped style sheet.
 */
#include "templatesite/TemplateMaps.h"

#include "shared/ProgramFolder.h"
#include "support/SeededFolder.h"
#include "support/Contrast.h"
#include "templatesite/TemplateSiteExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using statstest::Event;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;
using templatetest::SiteExport;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Two games. The first has three maps with pages (dm1, ctf1 with teams, "<x>&map") and a
// one-player map; the second a one-player map and dm2. Index rows: game 1, its maps 2 to 4,
// game 5, its map 6.
struct TwoGames : SiteExport
{
    // Set by the constructor to the ids the builder returns, so the tests can name killers and
    // victims.
    shared::Id ann = 0, bob = 0, cy = 0, eve = 0, dee = 0;

    // Maps get indices in the order they are added: dm1 0, solo 1, ctf1 2, <x>&map 3, solo2 4, dm2
    // 5. The one-player maps (1 and 4) get no page, which is why map1.html and map4.html never
    // appear.
    TwoGames()
    {
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
        cy = b.AddPlayer("Cy");
        // The markup and ampersand in this name let the tests check that player names are escaped
        // on every page.
        eve = b.AddPlayer("<b>Eve&");
        dee = b.AddPlayer("Dee");
        // The angle brackets make the game name's escaping visible in the index and the choosers.
        const auto spring = AddGame("Spring <Cup>");
        const auto autumn = AddGame("Autumn");
        b.AddMap({GameStart(0), Kill(ann, bob, 1), Kill(ann, bob, 2), Kill(bob, ann, 3), GameEnd(100)}, spring, "dm1");
        b.AddMap({GameStart(0), Suicide(dee, 1), GameEnd(100)}, spring, "solo");
        // Ann and Cy connect with team 1 and Bob with team 2; the CTF test expects them under Blue
        // Team and Red Team respectively.
        b.AddMap({GameStart(0), Event(shared::EventCode::PlayerConnectedWithTeam, ann, 1, 1),
                  Event(shared::EventCode::PlayerConnectedWithTeam, bob, 1, 2),
                  Event(shared::EventCode::PlayerConnectedWithTeam, cy, 1, 1), Kill(ann, bob, 2), Kill(cy, bob, 3),
                  Kill(bob, cy, 4), GameEnd(100)},
                 spring, "ctf1");
        // A map name needing escaping, checked as &lt;x&gt;&amp;map in the index and the choosers.
        b.AddMap({GameStart(0), Kill(cy, eve, 1), GameEnd(100)}, spring, "<x>&map");
        b.AddMap({GameStart(0), Suicide(ann, 1), GameEnd(100)}, autumn, "solo2");
        b.AddMap({GameStart(0), Kill(eve, ann, 1), Kill(ann, eve, 2), Kill(eve, ann, 3), GameEnd(100)}, autumn, "dm2");
        // Every fixture starts with ExMap at 1; the ranking and dropped-pages tests turn it back
        // to 0.
        b.c.KVOptions.ExMap = 1;
    }

    // The names in the site's images folder: the graphs and whatever else the person put there.
    std::set<std::string> ImageNames() const
    {
        // A set, so comparisons ignore directory order; directory_iterator throws when the images
        // folder does not exist.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(site / "images"))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST(TemplateMaps, AllGamesWriteEveryPageTheIndexAndTheChoosersNumberedByIndexRow)
{
    TwoGames e;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    // The map choosers take their number from the index row: Spring is row 1 (selboxm1) and Autumn
    // row 5 (selboxm5), after Spring's three listed maps.
    EXPECT_EQ(e.Pages(), (std::set<std::string>{"gameall.html", "game0.html", "game1.html", "map0.html", "map2.html",
                                                "map3.html", "map5.html", "indmap.html", "indmap2.html",
                                                "selboxga.html", "selboxag.html", "selboxm1.html", "selboxm5.html"}));

    // Only maps with pages are listed, grouped under their game; names are HTML-escaped and lines
    // end in CRLF.
    EXPECT_EQ(e.Body("indmap.html"), "<table><tr><td>\r\n"
                                     "<li class='gamename'><a href='game0.html'>Spring &lt;Cup&gt;</a></li>\r\n"
                                     "<ul>\r\n"
                                     "<li class='mapname'><a href='map0.html'>dm1</a></li>\r\n"
                                     "<li class='mapname'><a href='map2.html'>ctf1</a></li>\r\n"
                                     "<li class='mapname'><a href='map3.html'>&lt;x&gt;&amp;map</a></li>\r\n"
                                     "</ul>\r\n"
                                     "<li class='gamename'><a href='game1.html'>Autumn</a></li>\r\n"
                                     "<ul>\r\n"
                                     "<li class='mapname'><a href='map5.html'>dm2</a></li>\r\n"
                                     "</ul>\r\n"
                                     "</td></tr></table>\r\n");
    // The game chooser points at map choosers, not at pages: "All Games" at selboxag, each game at
    // its own numbered selboxm file.
    EXPECT_EQ(e.Body("selboxga.html"), "<option value=nothing>Select a game\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='selboxag.html'>All Games\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='selboxm1.html'>Spring &lt;Cup&gt;\r\n"
                                       "<option value='selboxm5.html'>Autumn\r\n");
    // The all-games map chooser lists every map page of both games, with "All Games" leading to
    // gameall.html.
    EXPECT_EQ(e.Body("selboxag.html"), "<option value=nothing>Select a Map\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='gameall.html'>All Games\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='map0.html'>dm1\r\n"
                                       "<option value='map2.html'>ctf1\r\n"
                                       "<option value='map3.html'>&lt;x&gt;&amp;map\r\n"
                                       "<option value='map5.html'>dm2\r\n");
    // A per-game chooser lists only that game's maps, headed by a link to the game's own page.
    EXPECT_EQ(e.Body("selboxm5.html"), "<option value='nothing'>Select a Map\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='game1.html'>All Maps of Game\r\n"
                                       "<option value='nothing'>------------\r\n"
                                       "<option value='map5.html'>dm2\r\n");
    // The frameset ties the pieces together: the game chooser, the map chooser and a data frame
    // that opens on gameall.html.
    const std::string frameset = e.Read("indmap2.html");
    EXPECT_THAT(frameset, HasSubstr("   <frame name='games' src='selboxga.html' scrolling=no"));
    EXPECT_THAT(frameset, HasSubstr("   <frame name='maps' src='selboxag.html' scrolling=no"));
    EXPECT_THAT(frameset, HasSubstr(" <frame name='data' src='gameall.html'>\r\n</frameset>\r\n"));
    EXPECT_TRUE(frameset.starts_with("<html>\r\n<head>\r\n<title>Korvalo Map Stats</title>\r\n")) << frameset;
    // Each href, frame src and option value must name a file that exists in the site.
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

TEST(TemplateMaps, TheLastGameOrTheLastMapWritesOnlyItsPages)
{
    // One expected outcome per ExRange value: the pages written, the exact index body and a piece
    // of the frameset.
    struct Case
    {
        int range;
        std::set<std::string> pages;
        const char* index;
        const char* frames;
    };
    // With only Autumn exported it becomes index row 1, so its map chooser is selboxm1 rather than
    // selboxm5. With only dm2 there is no game row, no map chooser, and both frames lose their
    // src.
    const Case cases[] = {
        {1,
         {"game1.html", "map5.html", "indmap.html", "indmap2.html", "selboxga.html", "selboxm1.html"},
         "<table><tr><td>\r\n<li class='gamename'><a href='game1.html'>Autumn</a></li>\r\n<ul>\r\n"
         "<li class='mapname'><a href='map5.html'>dm2</a></li>\r\n</ul>\r\n</td></tr></table>\r\n",
         "<frame name='maps' src='selboxm1.html' scrolling=no marginheight=1 marginwidth=0>\r\n"
         "  </frameset>\r\n <frame name='data' src='game1.html'>"},
        // No game entry: both start pages are empty, and the frames show nothing.
        {2,
         {"map5.html", "indmap.html", "indmap2.html", "selboxga.html"},
         "<table><tr><td>\r\n<li class='mapname'><a href='map5.html'>dm2</a></li>\r\n</td></tr></table>\r\n",
         "<frame name='maps' scrolling=no marginheight=1 marginwidth=0>\r\n  </frameset>\r\n <frame name='data'>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        TwoGames e;
        // ExRange 1 keeps only the last game (Autumn) and 2 only the last map (dm2).
        e.b.c.KVOptions.ExRange = static_cast<std::int16_t>(c.range);
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
        EXPECT_EQ(e.Pages(), c.pages);
        EXPECT_EQ(e.Body("indmap.html"), c.index);
        // Neither narrowed range offers the "All Games" entry, since gameall.html and
        // selboxag.html are not written.
        EXPECT_THAT(e.Body("selboxga.html"), Not(HasSubstr("All Games")));
        EXPECT_THAT(e.Read("indmap2.html"), HasSubstr(c.frames));
        // Also guards the range-2 case: frames without a src must not count as broken links.
        EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
    }
}

TEST(TemplateMaps, APageShowsItsGameAndMapTheTeamsOfACtfMapAndTheKillMatrix)
{
    TwoGames e;
    // ExCTF adds the team table, but only the CTF map's page shows it, as the loop below checks.
    e.b.c.KVOptions.ExCTF = 1;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();

    const std::string dm1 = e.Body("map0.html");
    EXPECT_TRUE(dm1.starts_with("<div class='gamename'>Game: Spring &lt;Cup&gt;</div>\r\n"
                                "<div class='mapname'>Map: dm1</div><br>\r\n<table border>\r\n"))
        << dm1;
    // Columns are the killers, rows their victims: Ann killed Bob twice, Bob killed Ann once.
    EXPECT_THAT(dm1, HasSubstr("<tr><td>&nbsp;</td><TD class='colhead'>Ann</td><TD class='colhead'>Bob</td></tr>\r\n"
                               "<tr><TD class='celltext'>Ann</td><td>0</td><td>1</td></tr>\r\n"
                               "<tr><TD class='celltext'>Bob</td><td>2</td><td>0</td></tr>\r\n"));
    // Ann's two frags beat Bob's one, so only her cell carries the highscorecolor class.
    EXPECT_THAT(dm1, HasSubstr("<tr><TD class='celltext'>Frags</td><TD class='highscorecolor'>2</td><td>1</td></tr>"));
    EXPECT_THAT(dm1, Not(HasSubstr("Blue Team")));
    // No page of this export should mention a debrief.
    EXPECT_THAT(dm1, Not(HasSubstr("debrief")));

    const std::string ctf = e.Body("map2.html");
    // Team 1 (Ann, Cy) is listed as Blue and team 2 (Bob) as Red, each player on its own line.
    EXPECT_THAT(ctf, HasSubstr("<center><table border>\r\n<tr>\r\n<td>&nbsp</td>\r\n"
                               "<TD VALIGN=\"TOP\"BGCOLOR=\"Blue\">Blue Team<ul>\r\nAnn<BR>\r\nCy<BR>\r\n</UL></td>\r\n"
                               "<TD VALIGN=\"TOP\"BGCOLOR=\"Red\">Red Team<ul>\r\nBob<BR>\r\n</ul></td></tr>\r\n"));
    // Blue's 2 comes from Ann killing Bob and Cy killing Bob; Red's 1 from Bob killing Cy.
    EXPECT_THAT(ctf, HasSubstr("<TR align=right><TD align=left>Kill</td><TD BGCOLOR=\"BLUE\">2</td>"
                               "<TD BGCOLOR=\"RED\">1</td></tr>"));
    // The team table is followed by the usual individual matrix under its own heading.
    EXPECT_THAT(ctf, HasSubstr("</table></center><br><br><br>\r\n<h2>Individual Players</h2>\r\n<table border>"));
    for (const char* page : {"gameall.html", "game0.html", "map0.html"})
        EXPECT_THAT(e.Read(page), Not(HasSubstr("Blue Team"))) << page;

    // Pages covering more than one map name "All Games" or "All Maps" in place of a single name.
    EXPECT_TRUE(e.Body("gameall.html")
                    .starts_with("<div class='gamename'>Game: All Games</div>\r\n"
                                 "<div class='mapname'>Map: All Maps</div><br>\r\n"));
    EXPECT_TRUE(e.Body("game1.html")
                    .starts_with("<div class='gamename'>Game: Autumn</div>\r\n"
                                 "<div class='mapname'>Map: All Maps</div><br>\r\n"));
    // The hostile name is text wherever it shows.
    for (const auto& page : e.Pages())
        EXPECT_THAT(e.Read(page), Not(HasSubstr("<b>Eve"))) << page;
    // The map where Cy killed Eve shows her name escaped.
    EXPECT_THAT(e.Body("map3.html"), HasSubstr("&lt;b&gt;Eve&amp;"));

    // The ranking table instead of the matrix.
    TwoGames ranking;
    // With ExMap 0 and ExTableAsRanking 1 the map pages are still written, but they show a ranking
    // table instead of the matrix.
    ranking.b.c.KVOptions.ExMap = 0;
    ranking.b.c.KVOptions.ExTableAsRanking = 1;
    ASSERT_EQ(ranking.Run(), ExportOutcome::Done) << ranking.Said();
    EXPECT_THAT(ranking.Body("map0.html"), HasSubstr("<br>\r\n<H1>Ranking by Frags</H1><BR>\r\n<TABLE BORDER>"));
    // No player column headers means the matrix is gone.
    EXPECT_THAT(ranking.Body("map0.html"), Not(HasSubstr("colhead'>Ann")));
}

// Just enough of a browser's cascade to find the colours of a table cell under the shipped style
// sheet: rules outside @media (the light scheme), selectors of tags, classes, attributes (with
// the "i" flag), :nth-child(even|odd) and descendant combinators; other pseudo-classes never
// match. var(--x) is looked up in :root.
struct CtfCssElement
{
    std::string Tag;
    std::map<std::string, std::string> Attributes; // names and (for the "i" flag) values lower case
    // One-based position among siblings, as :nth-child counts; only its parity is ever used.
    int ChildIndex = 1;
};

struct CtfCssRule
{
    // Each comma-separated selector becomes its own rule, with the whole block's declarations
    // copied into it.
    std::vector<std::string> Compounds; // the selector's compound selectors, left to right
    // Compared as a tuple, so classes count before tags: (1,0) beats (0,5). Ids are not counted.
    std::tuple<int, int> Specificity;   // classes, attributes and pseudo-classes; tags
    std::map<std::string, std::string> Declarations;
};

// The unsigned char cast keeps std::tolower defined for bytes above 127.
std::string CtfLower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Trims spaces, tabs and line breaks from both ends; an all-blank string gives "". For example, "
// a b \n" becomes "a b".
std::string CtfTrim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Parses a style sheet into a flat list of rules in source order. Later rules win ties in
// CtfCascaded, so that order matters.
std::vector<CtfCssRule> CtfReadStyleSheet(std::string css)
{
    // Comments go first, and non-greedily, so braces or colons inside a comment cannot split
    // blocks or declarations.
    css = std::regex_replace(css, std::regex(R"(/\*[\s\S]*?\*/)"), "");
    std::vector<CtfCssRule> rules;
    std::size_t at = 0;
    while (true) {
        const auto open = css.find('{', at);
        if (open == std::string::npos)
            break;
        // The prelude is everything since the end of the previous block, so it holds just the
        // selector list or an at-rule head.
        const std::string prelude = CtfTrim(css.substr(at, open - at));
        // Counting braces from the opening one jumps past the block's closing brace, so nested
        // rules inside @media are never read. If braces are unbalanced, at runs past the end and
        // the next find ends the loop.
        if (prelude.starts_with("@")) { // skip the whole block
            int depth = 0;
            std::size_t i = open;
            for (; i < css.size(); ++i) {
                depth += css[i] == '{' ? 1 : css[i] == '}' ? -1 : 0;
                if (depth == 0)
                    break;
            }
            at = i + 1;
            continue;
        }
        const auto close = css.find('}', open);
        std::map<std::string, std::string> declarations;
        std::stringstream body(css.substr(open + 1, close - open - 1));
        // Declarations split at ';' and then at the first ':', so a value such as url(a:b) keeps
        // its own colons.
        for (std::string item; std::getline(body, item, ';');)
            if (const auto colon = item.find(':'); colon != std::string::npos)
                declarations[CtfTrim(item.substr(0, colon))] = CtfTrim(item.substr(colon + 1));
        std::stringstream selectors(prelude);
        for (std::string selector; std::getline(selectors, selector, ',');) {
            CtfCssRule rule;
            // Compounds are parted by blanks outside brackets ([bgcolor="blue" i] is one).
            std::vector<std::string> compounds{""};
            int depth = 0;
            for (const char ch : CtfTrim(selector)) {
                depth += ch == '[' ? 1 : ch == ']' ? -1 : 0;
                if (depth == 0 && std::isspace(static_cast<unsigned char>(ch))) {
                    // Runs of blanks yield a single split, because a new compound starts only
                    // after a non-empty one.
                    if (!compounds.back().empty())
                        compounds.emplace_back();
                } else {
                    compounds.back() += ch;
                }
            }
            int classes = 0;
            int tags = 0;
            for (const auto& compound : compounds) {
                rule.Compounds.push_back(compound);
                // Every '.', '[' and ':' counts as one class-level part. For the example above
                // this gives 2 such parts and 2 tags, so the specificity is (2,2); ":root" gives
                // (1,0).
                classes += static_cast<int>(std::count_if(compound.begin(), compound.end(),
                                                          [](char c) { return c == '.' || c == '[' || c == ':'; }));
                // A compound starting with a letter counts as a tag; "*" and compounds starting
                // with '.', '[' or ':' do not.
                tags += std::isalpha(static_cast<unsigned char>(compound[0])) ? 1 : 0;
            }
            rule.Specificity = {classes, tags};
            rule.Declarations = declarations;
            rules.push_back(std::move(rule));
        }
        at = close + 1;
    }
    return rules;
}

// Matches one compound against one element by tiling the compound with the parts the regex
// recognises. Each part must begin exactly where the previous one ended; a gap means an
// unrecognised part such as "#id" or ">", and that fails.
bool CtfCompoundMatches(const std::string& compound, const CtfCssElement& element)
{
    // The alternatives are a leading tag or "*", .class, [attr], [attr="v"] with an optional " i"
    // flag, and :pseudo with an optional argument in parentheses.
    static const std::regex part(
        R"re(^([a-z*]+)|\.([\w-]+)|\[([\w-]+)(?:="([^"]*)"( i)?)?\]|:([\w-]+)(?:\(([^)]*)\))?)re");
    std::size_t consumed = 0;
    for (std::sregex_iterator it(compound.begin(), compound.end(), part), end; it != end; ++it) {
        const auto& m = *it;
        if (static_cast<std::size_t>(m.position()) != consumed)
            return false;
        consumed += static_cast<std::size_t>(m.length());
        if (m[1].matched && m[1] != "*" && m[1] != element.Tag)
            return false;
        if (m[2].matched) {
            const auto classes = element.Attributes.find("class");
            // Padding both sides with blanks makes ".team" match the whole word "team" within "a
            // team b" but not "teams".
            if (classes == element.Attributes.end() ||
                (" " + classes->second + " ").find(" " + m[2].str() + " ") == std::string::npos)
                return false;
        }
        if (m[3].matched) {
            const auto value = element.Attributes.find(m[3]);
            if (value == element.Attributes.end())
                return false;
            // With the " i" flag both sides are lower-cased, so bgcolor="Blue" matches
            // [bgcolor="blue" i]; without it the value must match exactly.
            if (m[4].matched && (m[5].matched ? CtfLower(value->second) != CtfLower(m[4]) : value->second != m[4]))
                return false;
        }
        if (m[6].matched) {
            // Any pseudo-class other than nth-child never matches, as the header says.
            if (m[6] != "nth-child")
                return false;
            // Any argument other than "even" is taken as odd: ChildIndex 2 matches (even) and 3
            // matches (odd).
            if ((m[7] == "even") != (element.ChildIndex % 2 == 0))
                return false;
        }
    }
    // Also rejects text left over after the last recognised part.
    return consumed == compound.size();
}

// Whether the rule selects the last element of chain (root first); descendants only.
bool CtfRuleMatches(const CtfCssRule& rule, const std::vector<CtfCssElement>& chain)
{
    // The rightmost compound must match the element itself; an empty chain matches nothing.
    if (chain.empty() || !CtfCompoundMatches(rule.Compounds.back(), chain.back()))
        return false;
    std::size_t next = chain.size() - 1;
    // Walks the remaining compounds right to left. Each must match some ancestor above the
    // previous match, and taking the nearest one is enough for descendant combinators. Example:
    // "tr td" on html, body, table, tbody, tr, td matches td first, then finds tr one step up.
    for (std::size_t c = rule.Compounds.size() - 1; c-- > 0;) {
        bool found = false;
        while (next-- > 0)
            if (CtfCompoundMatches(rule.Compounds[c], chain[next])) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

// The cascaded value of a property on the last element of chain, "" when no rule sets it.
std::string CtfCascaded(const std::vector<CtfCssRule>& rules, const std::vector<CtfCssElement>& chain,
                        const std::vector<std::string>& properties)
{
    // Among matching rules, the one with the highest specificity wins, and on equal specificity
    // the later rule wins because only strictly lower specificity is skipped. Example: "td" (0,1)
    // sets #fff and "tr:nth-child(even) td" (1,2) sets #eee, so an even row gets #eee; a later
    // "td[bgcolor]" at (1,1) is skipped.
    std::string value;
    std::tuple<int, int> best{-1, -1};
    for (const auto& rule : rules) {
        if (!CtfRuleMatches(rule, chain) || rule.Specificity < best)
            continue;
        // best moves only when a rule declares one of the properties, so matching rules that set
        // none do not raise the bar. Within one rule, a later property in the list overrides an
        // earlier one: background-color beats background.
        for (const auto& property : properties)
            if (const auto it = rule.Declarations.find(property); it != rule.Declarations.end()) {
                value = it->second;
                best = rule.Specificity;
            }
    }
    return value;
}

// Replaces each var(--x) with the value of --x from the :root rule; if several :root rules declare
// it, the last one wins. An unknown variable becomes "". The loop repeats, so a :root value that
// itself uses var() is resolved as well.
std::string CtfResolve(const std::vector<CtfCssRule>& rules, std::string value)
{
    static const std::regex variable(R"(var\((--[\w-]+)\))");
    std::smatch m;
    while (std::regex_search(value, m, variable)) {
        std::string found;
        for (const auto& rule : rules)
            if (rule.Compounds == std::vector<std::string>{":root"})
                if (const auto it = rule.Declarations.find(m[1]); it != rule.Declarations.end())
                    found = it->second;
        value = m.prefix().str() + found + m.suffix().str();
    }
    return value;
}

TEST(TemplateMaps, TheTeamColoursWinOverTheStripingAndTheirTextIsReadable)
{
    TwoGames e;
    e.b.c.KVOptions.ExCTF = 1;
    // The shipped sheet is copied into the program's templates; the export then copies it into the
    // site, and that published copy is the one parsed.
    const fs::path shipped = fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data" / "templates" / "korvalo.css";
    e.home.Write("program/templates/korvalo.css", testsupport::ReadFileBytes(shipped));
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    const auto rules = CtfReadStyleSheet(testsupport::ReadFileBytes(e.site / "korvalo.css"));
    // A guard that the parser actually found the sheet's rules rather than an empty list.
    ASSERT_GT(rules.size(), 20u);

    // The team table of the CTF map: its rows and cells as the browser builds them.
    const std::string page = e.Body("map2.html");
    const auto from = page.find("<center><table border>");
    ASSERT_NE(from, std::string::npos);
    // Only the team table is examined, from its opening tag to the first </table> after it.
    const std::string table = page.substr(from, page.find("</table>", from) - from);
    const std::regex rowStart(R"(<tr\b)", std::regex::icase);
    const std::regex cellTag(R"(<td\b([^>]*)>)", std::regex::icase);
    const std::regex attribute(R"re(([A-Za-z]+)\s*=\s*"([^"]*)")re");
    std::vector<std::string> rows;
    for (std::sregex_iterator it(table.begin(), table.end(), rowStart), end; it != end; ++it)
        rows.push_back(table.substr(static_cast<std::size_t>(it->position())));
    ASSERT_GT(rows.size(), 3u);

    std::size_t teamCells = 0;
    std::set<int> parities;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Cutting at the row's end keeps the next row's cells out of this row's count.
        const std::string row = rows[r].substr(0, rows[r].find("</tr>") + 1);
        int child = 0;
        for (std::sregex_iterator it(row.begin(), row.end(), cellTag), end; it != end; ++it) {
            // child numbers cells from 1 within their row, giving the position :nth-child sees.
            CtfCssElement cell{"td", {}, ++child};
            const std::string attributes = (*it)[1];
            for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
                cell.Attributes[CtfLower((*a)[1])] = (*a)[2];
            // Only team cells carry bgcolor; the other cells are not checked.
            if (!cell.Attributes.contains("bgcolor"))
                continue;
            ++teamCells;
            // Rows are numbered from 1 as nth-child counts them; the parity is recorded to prove
            // both striped and plain rows were tested.
            parities.insert(static_cast<int>(r + 1) % 2);
            // The chain mimics the browser's tree, including the tbody an HTML parser inserts
            // between table and tr, so descendant selectors see the same ancestors.
            const std::vector<CtfCssElement> chain{{"html", {}, 1},
                                                   {"body", {}, 1},
                                                   {"table", {{"border", ""}}, 1},
                                                   {"tbody", {}, 1},
                                                   {"tr", {}, static_cast<int>(r + 1)},
                                                   cell};
            std::string background = CtfResolve(rules, CtfCascaded(rules, chain, {"background", "background-color"}));
            // Any author rule that sets a background overrides the bgcolor attribute; the
            // attribute applies only when no rule does.
            if (background.empty())
                background = cell.Attributes["bgcolor"];
            // The text colour is the cell's own or inherited from the nearest ancestor that sets one.
            std::string text;
            // Starting with the full chain and dropping the last element each time makes the cell,
            // then the tr, the tbody and so on up to html, supply the colour. Black is the default
            // when none sets it.
            for (std::size_t depth = chain.size(); text.empty() && depth > 0; --depth)
                text = CtfResolve(
                    rules, CtfCascaded(rules,
                                       std::vector<CtfCssElement>(chain.begin(),
                                                                  chain.begin() + static_cast<std::ptrdiff_t>(depth)),
                                       {"color"}));
            const auto back = testsupport::ParseColour(background);
            const auto fore = testsupport::ParseColour(text.empty() ? "#000000" : text);
            ASSERT_TRUE(back) << background;
            ASSERT_TRUE(fore) << text;
            // If a striping rule painted the cell, the cascaded background would differ from the
            // team colour the attribute asks for.
            EXPECT_EQ(*back, *testsupport::ParseColour(cell.Attributes["bgcolor"]))
                << "row " << r + 1 << ": the team colour is painted over";
            // 4.5:1 is the WCAG AA minimum contrast for normal text.
            EXPECT_GE(testsupport::ContrastRatio(*back, *fore), 4.5) << "row " << r + 1 << " " << it->str();
            // A link in a team cell reads as well as its text.
            std::vector<CtfCssElement> linkChain = chain;
            linkChain.push_back({"a", {{"href", "x.html"}}, 1});
            const std::string link = CtfResolve(rules, CtfCascaded(rules, linkChain, {"color"}));
            // A link with no colour rule of its own inherits the cell's text colour.
            const auto linkColour = testsupport::ParseColour(link.empty() ? text : link);
            ASSERT_TRUE(linkColour) << link;
            EXPECT_GE(testsupport::ContrastRatio(*back, *linkColour), 4.5) << "row " << r + 1;
        }
    }
    // More than four team cells must have been checked, so the test cannot pass on a table it
    // failed to parse.
    EXPECT_GT(teamCells, 4u);
    EXPECT_EQ(parities, (std::set<int>{0, 1})); // striped and plain rows alike
}

TEST(TemplateMaps, TheMatrixShowsAtMostAHundredPlayers)
{
    SiteExport e;
    const auto game = e.AddGame("Big");
    std::vector<shared::Id> ids;
    // 150 players, more than the 100 the matrix may show.
    for (int k = 0; k < 150; ++k)
        ids.push_back(e.b.AddPlayer("P" + std::to_string(k)));
    std::vector<shared::FragRecord> frags{GameStart(0)};
    for (std::size_t k = 0; k < ids.size(); ++k)
        frags.push_back(Kill(ids[k], ids[(k + 1) % ids.size()], static_cast<std::int32_t>(k + 1)));
    frags.push_back(GameEnd(1000));
    e.b.AddMap(frags, game, "big");
    e.b.c.KVOptions.ExMap = 1;
    // ExRange 2 exports only the last map, so the only map page is map0.html.
    e.b.c.KVOptions.ExRange = 2;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    const std::string page = e.Body("map0.html");
    EXPECT_EQ(testsupport::CountOf(page, "colhead"), 100u);
    // A hundred player rows of a hundred and one cells, then one row per shown category.
    const auto kills = page.find("<tr><TD class='celltext'>Kill</td>");
    ASSERT_NE(kills, std::string::npos);
    const auto killRow = page.substr(kills, page.find("</tr>", kills) - kills);
    // The Kill row has one value cell per shown player, plain or highlighted, after its label
    // cell.
    EXPECT_EQ(testsupport::CountOf(killRow, "<td>") + testsupport::CountOf(killRow, "highscorecolor"), 100u);
    EXPECT_EQ(testsupport::CountOf(page, "<tr><TD class='celltext'>P"), 100u);
}

TEST(TemplateMaps, PagesLinkOnlyTheGraphImagesThatWereWritten)
{
    TwoGames e;
    auto& options = e.b.c.KVOptions;
    options.ExGraph = 1;
    options.ExCTF = 1;
    options.GraphFormat = "png";
    options.GraphWidth = 640;
    options.GraphHeight = 320;
    options.GamesMapsLegend = 1;
    // Refusing Autumn's all-maps graph (game 11, map -1) leaves that image unwritten, so
    // game1.html must not link it.
    e.images.refuse = [](const site::GraphImageRequest& image) { return image.Game == 11 && image.Map == -1; };
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();

    // Names follow GRAPH<game>M<map> with -1 for "all": every game, each game, then each map that
    // has a page (ids 100, 102, 103 and 105). The refused GRAPH11M-1 is missing.
    EXPECT_EQ(e.images.FileNames(),
              (std::vector<std::string>{"GRAPH-1M-1.PNG", "GRAPH10M-1.PNG", "GRAPH10M100.PNG", "GRAPH10M102.PNG",
                                        "GRAPH10M103.PNG", "GRAPH11M-1.PNG", "GRAPH11M105.PNG"}));
    // The fourth request is ctf1's (MapIndex 2); the img on map2.html shows its file is
    // GRAPH10M102.PNG, and ExCTF makes it a team graph.
    const auto& ctf = e.images.requests[3];
    EXPECT_EQ(ctf.Game, 10);
    EXPECT_EQ(ctf.MapIndex, 2);
    EXPECT_TRUE(ctf.TeamGraph);
    EXPECT_TRUE(ctf.MapGrid);
    EXPECT_EQ(ctf.TypeOfScoreId, shared::TypeOfScoreId::Frags);
    EXPECT_EQ(ctf.Width, 640);
    EXPECT_EQ(ctf.Height, 320);
    EXPECT_EQ(ctf.JpegQuality, 50);
    EXPECT_EQ(ctf.Folder, e.site / "images");
    // The second request is game 10's all-maps graph.
    EXPECT_EQ(e.images.requests[1].MapIndex, -1);

    EXPECT_THAT(e.Body("map2.html"),
                HasSubstr("</table>\r\n<center><br><br><img src='images/GRAPH10M102.PNG'></center>"));
    EXPECT_THAT(e.Read("game1.html"), Not(HasSubstr("<img")));
    // The refusal message reaches the status texts instead of failing the export.
    EXPECT_THAT(e.ui.statusTexts, ::testing::Contains(e.images.refusal));
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
}

TEST(TemplateMaps, EscapeStopsTheSectionBeforeTheIndexPages)
{
    TwoGames e;
    e.RecordWrittenPages();
    // Escape is checked between steps and answers true once map0.html has been written, stopping
    // before the index and chooser pages.
    EXPECT_EQ(e.Run({}, {[&] { return e.Wrote("map0.html"); }, [] {}}), ExportOutcome::NotPublished);
    EXPECT_EQ(e.written, (std::vector<std::string>{"gameall.html", "game0.html", "map0.html"}));
    // A stopped export publishes nothing.
    EXPECT_THAT(e.Pages(), IsEmpty());
}

// The graphs are staged with the pages: a stopped or failed export leaves every published image
// byte for byte, and nothing of it inside the site.
TEST(TemplateMaps, AnExportStoppedAfterItsFirstGraphLeavesEveryPublishedImageAsItWas)
{
    struct Case
    {
        const char* what;
        // Once true, Escape fires as soon as the hook below has recorded a graph write.
        bool escape;        // Escape once the first graph is staged
        std::size_t failAt; // the graph that meets a full disk (1 = the first); 0: none
    };
    for (const Case& c : {Case{"Escape", true, 0}, Case{"full disk", false, 2}}) {
        SCOPED_TRACE(c.what);
        TwoGames e;
        auto& options = e.b.c.KVOptions;
        options.ExGraph = 1;
        options.GraphFormat = "png";
        // The first run publishes PNG graphs; its contents are the baseline that the stopped run
        // must leave untouched.
        ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
        const auto before = e.Contents();
        ASSERT_TRUE(before.contains("images/GRAPH10M100.PNG"));

        // The next export draws larger graphs.
        options.GraphWidth = 640;
        std::vector<fs::path> graphs;
        // The hook sees every file write. Graph writes are recorded, and the one whose count
        // equals failAt fails with a full disk. failAt 0 never fails, since the count is at least
        // 1 after the push.
        e.writePageFile = [&](const fs::path& file, const std::string& bytes) {
            if (file.parent_path().filename() == "images") {
                graphs.push_back(file);
                if (graphs.size() == c.failAt)
                    return std::make_error_code(std::errc::no_space_on_device);
            }
            std::ofstream(file, std::ios::binary) << bytes;
            return std::error_code();
        };
        EXPECT_EQ(e.Run({}, {[&] { return c.escape && !graphs.empty(); }, [] {}}), ExportOutcome::NotPublished);
        ASSERT_FALSE(graphs.empty());
        for (const auto& graph : graphs)
            EXPECT_TRUE(graph.lexically_relative(e.site).string().starts_with("..")) << graph;
        EXPECT_EQ(e.Contents(), before);
        // Both staging folders must be cleaned up after a stopped or failed run.
        EXPECT_FALSE(fs::exists(e.Staging()));
        EXPECT_FALSE(fs::exists(e.InsideStaging()));
        EXPECT_THAT(e.Said(), HasSubstr("none of its pages were published"));
    }
}

// With the pages a template export no longer writes go their graphs; the person's own pictures
// stay.
TEST(TemplateMaps, AnExportThatDropsPagesDropsTheirGraphs)
{
    TwoGames e;
    auto& options = e.b.c.KVOptions;
    options.ExGraph = 1;
    options.GraphFormat = "png";
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    ASSERT_TRUE(e.ImageNames().contains("GRAPH10M100.PNG"));
    // None of these names fits the graph pattern (lower case, an extra suffix, no numbers), so the
    // export must leave them alone.
    for (const char* own : {"logo.png", "graph10m100.png", "GRAPH10M100.PNG.bak", "GRAPHS.PNG"})
        e.home.Write("site/images/" + std::string(own), "mine");

    // Another format: the graphs of the last export go, the new ones take their places.
    options.GraphFormat = "jpg";
    // Switching to jpg removes the site's old PNG graphs and writes JPG ones with the same stems.
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    EXPECT_EQ(e.ImageNames(),
              (std::set<std::string>{"GRAPH-1M-1.JPG", "GRAPH10M-1.JPG", "GRAPH10M100.JPG", "GRAPH10M102.JPG",
                                     "GRAPH10M103.JPG", "GRAPH11M-1.JPG", "GRAPH11M105.JPG", "logo.png",
                                     "graph10m100.png", "GRAPH10M100.PNG.bak", "GRAPHS.PNG"}));
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());

    // No map pages: their pages and graphs go.
    options.ExMap = 0;
    // With ExMap 0 and ExRanking 1 no map pages are written, so every graph the section wrote goes
    // too.
    options.ExRanking = 1;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    EXPECT_FALSE(e.Pages().contains("map0.html"));
    EXPECT_EQ(e.ImageNames(),
              (std::set<std::string>{"logo.png", "graph10m100.png", "GRAPH10M100.PNG.bak", "GRAPHS.PNG"}));
}

// Another site in the same folder (the plain site names its graphs alike): an old graph image
// goes only when no page left in the folder links it.
TEST(TemplateMaps, AGraphThatAPageOfAnotherSiteLinksStays)
{
    TwoGames e;
    auto& options = e.b.c.KVOptions;
    options.ExGraph = 1;
    options.GraphFormat = "png";
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    // main.html links GRAPH10M100.PNG in a double-quoted upper-case tag; the .bak link names a
    // different file, so it keeps nothing alive.
    e.home.Write("site/main.html", "<IMG SRC=\"images/GRAPH10M100.PNG\"><img src='images/GRAPH10M103.PNG.bak'>");
    // An unquoted href still counts as a link that keeps GRAPH11M105.PNG.
    e.home.Write("site/old.htm", "<a href=images/GRAPH11M105.PNG>the last map</a>");

    // No map pages: the graphs only they linked go.
    options.ExMap = 0;
    options.ExRanking = 1;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    EXPECT_FALSE(e.Pages().contains("map0.html"));
    // Only the two graphs linked by the other pages survive; GRAPH10M103.PNG goes because only the
    // .bak name was linked.
    EXPECT_EQ(e.ImageNames(), (std::set<std::string>{"GRAPH10M100.PNG", "GRAPH11M105.PNG"}));
}

TEST(TemplateMaps, GraphImageNamesOfTheSite)
{
    // Accepted: upper-case GRAPH<number>M<number>, with -1 allowed for either number, ending in
    // JPG, PNG, BMP or RLE, and DEBRIEF1-1.JPG.
    for (const char* ours : {"GRAPH3M17.JPG", "GRAPH-1M-1.PNG", "GRAPH10M-1.BMP", "GRAPH3M17.RLE", "DEBRIEF1-1.JPG"})
        EXPECT_TRUE(templatesite::IsTemplateSiteGraphImageName(ours)) << ours;
    // Rejected: lower-case names or extensions, other extensions, a missing number, a doubled
    // minus, another DEBRIEF name, no extension, or anything after it.
    for (const char* theirs :
         {"graph3m17.jpg", "GRAPH3M17.jpg", "GRAPH3M17.GIF", "GRAPH3M.JPG", "GRAPHM17.JPG", "GRAPH3M17",
          "GRAPH3X17.JPG", "GRAPH--1M1.JPG", "DEBRIEF1-2.JPG", "logo.png", "GRAPH3M17.JPG.bak"})
        EXPECT_FALSE(templatesite::IsTemplateSiteGraphImageName(theirs)) << theirs;
}

// Every section of the template site with the shipped templates and graphs: each link, frame
// source and chooser entry names a file of the site.
TEST(TemplateMaps, TheWholeSiteWithTheShippedTemplatesLinksOnlyItsOwnFiles)
{
    TwoGames e;
    // A program folder that does not exist yet is seeded with the shipped templates.
    setenv("KORVALO_HOME", (e.home.path() / "seeded").c_str(), 1);
    e.programFolder = testsupport::SeededProgramFolder();
    e.realFrontPage = true;
    auto& options = e.b.c.KVOptions;
    options.ExRanking = 1;
    options.ExHighScore = 1;
    options.ExCTF = 1;
    options.ExGraph = 1;
    options.GraphFormat = "jpg";
    // Refusing ctf1's graph (map 102) checks that map2.html then links no image, which the
    // broken-link check below enforces.
    e.images.refuse = [](const site::GraphImageRequest& image) { return image.Map == 102; };
    ASSERT_EQ(e.Run({1, 1, 1}), ExportOutcome::Done) << e.Said();

    const auto pages = e.Pages();
    for (const char* page :
         {"indmain.html", "legend.html", "dbinfo.html", "indmbn.html", "rank0.html", "indhigh.html", "highpl.html",
          "highw1.html", "indmap.html", "indmap2.html", "selboxga.html", "selboxm5.html", "map2.html"})
        EXPECT_TRUE(pages.contains(page)) << page;
    const std::string front = e.Read("indmain.html");
    // The seeded front page links to the high score and map sections, so those links must resolve.
    for (const char* link : {"'indhigh.html'", "'indmap.html'", "'indmap2.html'"})
        EXPECT_THAT(front, HasSubstr(link));
    EXPECT_TRUE(fs::is_regular_file(e.site / "images" / "GRAPH10M100.JPG"));
    // The refused graph must not reach the site, even though its map page does.
    EXPECT_FALSE(fs::exists(e.site / "images" / "GRAPH10M102.JPG"));
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());
    for (const auto& page : pages)
        EXPECT_THAT(e.Read(page), Not(HasSubstr("<b>Eve"))) << page;
}

// Graphs whose files are still encoding when the last page is written reach the site with their
// pages; one that cannot be encoded keeps the whole export from publishing, as a page that
// cannot be written does.
TEST(TemplateMaps, GraphsStillEncodingAtTheEndArePublishedWithTheirPagesOrNotAtAll)
{
    TwoGames e;
    auto& options = e.b.c.KVOptions;
    options.ExGraph = 1;
    options.GraphFormat = "png";
    // With encodeLater the image files are still being encoded when the last page is written; the
    // export must wait for them and publish them with the pages.
    e.images.encodeLater = true;
    ASSERT_EQ(e.Run(), ExportOutcome::Done) << e.Said();
    ASSERT_THAT(e.images.requests, Not(IsEmpty()));
    // Every requested graph must have been encoded, and the site holds exactly what the encoder
    // produced, at 700x350 in this run.
    EXPECT_EQ(e.images.encoded, e.images.FileNames());
    for (const auto& name : e.images.FileNames())
        EXPECT_EQ(e.Read("images/" + name), "image 700x350\n") << name;
    EXPECT_THAT(testsupport::BrokenSiteLinks(e.site), IsEmpty());

    const auto before = e.Read("images/GRAPH10M102.PNG");
    options.GraphWidth = 640;
    e.images.requests.clear();
    e.images.encoded.clear();
    // One graph that cannot be encoded must stop the whole export, as a page write failure would.
    e.images.unencodable = {"GRAPH10M102.PNG"};
    EXPECT_EQ(e.Run(), ExportOutcome::NotPublished);
    EXPECT_THAT(e.Said(), HasSubstr("Could not write the graph image"));
    // Both the failing graph and one that would have been redrawn at 640 keep the first export's
    // bytes.
    EXPECT_EQ(e.Read("images/GRAPH10M102.PNG"), before);
    EXPECT_EQ(e.Read("images/GRAPH10M100.PNG"), "image 700x350\n");
}

} // namespace
