/*
 * Checks the frame every page shares and the way pages reach the disk. PageHead writes the
 * stylesheet, character set, logo and headings and opens the table. PageFoot adds the links, a
 * bottom logo and a creation stamp. HtmlPage holds content between the two, and End writes the
 * result through a PageWriting. That writer retries only a busy file, reports other failures to
 * the user interface, and, while pages are staged, keeps the first failure instead. Further tests
 * cover escaping, cutting text by characters, the lists of escaped names, the export range and the
 * locale's effect on stamps and sizes.
 */
#include "site/HtmlText.h"
#include "site/PageFrame.h"

#include "support/LocaleInForce.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <ctime>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace {

// Splits text at CRLF; a last piece without CRLF gets a <no CR LF> mark, so a missing line end
// fails the comparison.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

site::PageStyle FontStyle()
{
    site::PageStyle style;
    // A body tag and a font pair, so a test can see where each one is placed.
    style.PageBodyTag = "<BODY TEXT=\"Black\">";
    style.SpecFontOpen = "<FONT FACE=\"comic\">";
    style.SpecFontClose = "</FONT>";
    return style;
}

TEST(PageFrame, HeadWritesStyleSheetCharsetLogoHeadingsAndOpenTable)
{
    store::KVOptions options;
    options.GenFont = "arial";
    options.FontSpe = "comic";
    options.GenFontSize = "12";
    options.TopLogo = "top.jpg";
    options.TopText = "Cup <2026>"; // the operator's own text stays as written
    // The stylesheet uses FontSpe for BODY, headings, CAPTION and SMALL, and GenFont for table
    // cells. With 12 the sizes are 12 + 8 = 20 for H1, 12 + 4 = 16 for H2 and CAPTION, and 12 - 2
    // = 10 for SMALL.
    const std::vector<std::string> expected = {
        "<HTML>",
        "<HEAD>",
        "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
        "<STYLE TYPE='text/css'>",
        "<!--",
        "BODY { font-family:comic; font-size: 12px}",
        "H1 { font-family:comic; font-size:  20px}",
        "H2 { font-family:comic; font-size:  16px}",
        "CAPTION { font-family:comic; font-size:  16px}",
        "TD { font-family:arial; font-size: 12px}",
        "TH { font-family:arial; font-size: 12px}",
        "SMALL { font-family:comic; font-size:  10px}",
        "-->",
        "</STYLE>",
        "<TITLE>Korvalo: The ultimate analysis/ stats tool for Quake</TITLE>",
        "</HEAD>",
        "<BODY TEXT=\"Black\">",
        "<center>",
        "<IMG SRC=\"images/top.jpg\">",
        "<br><h1><FONT FACE=\"comic\">Cup <2026></FONT></h1>",
        "<br><h2><FONT FACE=\"comic\">Ranking of &lt;b&gt;Eve</FONT></h2>",
        "<br><br><br></center>",
        "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle>",
    };
    // The title is escaped by the caller and written inside the special font.
    EXPECT_EQ(Lines(site::PageHead(options, FontStyle(), "Ranking of " + site::EscapeHtml("<b>Eve"))), expected);
}

TEST(PageFrame, ComputedFontSizesFollowTheLeadingNumberOfTheSizeText)
{
    struct Case
    {
        std::string size;
        std::string h1, h2, small;
    };
    // Sizes come from the leading number of the text: 12.5px gives 12.5 and so H1 20.5, while
    // empty or non-numeric text counts as 0, giving 8, 4 and -2. A number that is not negative
    // gets a space before it.
    const Case cases[] = {
        {"", " 8", " 4", "-2"},
        {"12.5px", " 20.5", " 16.5", " 10.5"},
        {"abc", " 8", " 4", "-2"},
    };
    for (const auto& c : cases) {
        store::KVOptions options;
        options.FontSpe = "f";
        options.GenFontSize = c.size;
        const auto lines = Lines(site::PageHead(options, {}, ""));
        // BODY copies the size text as written and adds px after it.
        EXPECT_EQ(lines[5], "BODY { font-family:f; font-size: " + c.size + "px}") << c.size;
        EXPECT_EQ(lines[6], "H1 { font-family:f; font-size: " + c.h1 + "px}") << c.size;
        EXPECT_EQ(lines[7], "H2 { font-family:f; font-size: " + c.h2 + "px}") << c.size;
        EXPECT_EQ(lines[11], "SMALL { font-family:f; font-size: " + c.small + "px}") << c.size;
    }
}

TEST(PageFrame, HeadWithoutLogoTextOrTitleGoesStraightToTheTable)
{
    store::KVOptions options;
    options.TopLogo.clear();
    options.TopText.clear();
    const auto lines = Lines(site::PageHead(options, {}, ""));
    ASSERT_GE(lines.size(), 4u);
    // With no logo, text or title, the centred block holds only its breaks before the table.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"", "<center>", "<br><br><br></center>",
                                        "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle>"}));
}

TEST(PageFrame, FootLinksLegendAndFrontPageAndStampsTheCreationTime)
{
    store::KVOptions options;
    options.BotLogo = "bot.gif";
    // tm_mon counts from 0, so 2 prints as month 03; the stamp puts the month before the day.
    std::tm created{};
    created.tm_year = 2026 - 1900;
    created.tm_mon = 2;
    created.tm_mday = 7;
    created.tm_hour = 9;
    created.tm_min = 5;
    created.tm_sec = 4;
    const std::vector<std::string> expected = {
        "<br><br><small><center><A HREF=\"rank1.html\">Next 20 Players</A></center></small>",
        "<br><br><center><IMG SRC=\"images/bot.gif\"></center>",
        "<BR><CENTER><A href=\"legend.html\" target=\"_top\"><SMALL>Legend</SMALL></A></CENTER>",
        "<center><br><br><small>Page created on 03-07-2026 at 09:05:04",
        "<br>by <a href=\"" + std::string(site::KorvaloHomePage) + "\">Korvalo</a></small>",
        "<BR><A href=\"main.html\" target=\"_top\"><SMALL>Back To Main</SMALL></A>",
        "</center></BODY></HTML>",
    };
    // In order: next link, bottom logo, legend, stamp, home link, and the link back to main.html.
    EXPECT_EQ(Lines(site::PageFoot(options, {}, "Next 20 Players", "rank1.html", created)), expected);

    options.BotLogo.clear();
    // Without link text the next link is left out whatever its target, and without a bottom logo
    // so is the image, leaving five lines from the legend on.
    const auto bare = Lines(site::PageFoot(options, {}, "", "ignored.html", created));
    ASSERT_EQ(bare.size(), 5u);
    EXPECT_EQ(bare.front(), expected[2]);
}

using testsupport::LocaleInForce;

// The frame of a page and a page written to disk, stamped 12-31-1999 23:59:58 local time.
std::pair<std::string, std::string> FrameAndPageUnderLocale(const char* locale, const std::filesystem::path& folder)
{
    // The frame and the page below are built while the given locale is in force.
    LocaleInForce inForce(locale);
    EXPECT_TRUE(inForce.Ok()) << "the locale " << locale
                              << " is missing: tools/install-deps.sh generates it (locale-gen)";
    std::tm t{};
    t.tm_year = 1999 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    // -1 lets mktime work out daylight saving, so the local time reads back unchanged.
    t.tm_isdst = -1;
    store::KVOptions options;
    // A fractional size, so a decimal comma would show in the computed sizes.
    options.GenFontSize = "12.5"; // the computed sizes have a decimal point
    options.HTMLDir = folder.string() + "/";
    const site::PageStyle style = FontStyle();
    const std::string frame = site::PageHead(options, style, "T") + site::PageFoot(options, style, "Next", "n.html", t);

    site::HtmlPage page(options, style, "stamped.html", "T");
    // The page stamps this time rather than now, so the results can be compared byte for byte.
    page.SetCreated(std::mktime(&t));
    testsupport::RecordingUserInterface ui;
    site::PageWriting writing(ui);
    EXPECT_TRUE(page.End("", "", writing));
    return {frame, testsupport::ReadFileBytes(folder / "stamped.html")};
}

TEST(PageFrame, CreationStampIgnoresTheLocale)
{
    testsupport::TempHome home;
    // Under C the stamp reads month-day-year with colons, and H1 is 12.5 + 8 = 20.5.
    const auto [plainFrame, plainPage] = FrameAndPageUnderLocale("C", home.path());
    EXPECT_NE(plainFrame.find("Page created on 12-31-1999 at 23:59:58\r\n"), std::string::npos);
    EXPECT_NE(plainFrame.find("font-size:  20.5px}"), std::string::npos);
    EXPECT_NE(plainPage.find("Page created on 12-31-1999 at 23:59:58\r\n"), std::string::npos);

    // The machine must have the German locale (a comma for the decimal point, day before month):
    // the test fails without it rather than pass on the C locale alone.
    const auto [germanFrame, germanPage] = FrameAndPageUnderLocale("de_DE.UTF-8", home.path());
    // The frame and the page must match byte for byte, stamp and sizes included.
    EXPECT_EQ(germanFrame, plainFrame);
    EXPECT_EQ(germanPage, plainPage);
}

TEST(PageFrame, EscapeHtmlMakesEveryMarkupCharacterText)
{
    // Each of < > & " ' becomes an entity, an entity already written is escaped again, and UTF-8
    // bytes pass through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"plain Name", "plain Name"},   {"<b>Eve", "&lt;b&gt;Eve"},
        {"<<x<", "&lt;&lt;x&lt;"},      {"a&b", "a&amp;b"},
        {"&lt;", "&amp;lt;"},           {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"J\xC3\xB6rg", "J\xC3\xB6rg"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(site::EscapeHtml(in), out) << in;
}

TEST(PageFrame, FirstCharactersNeverCutsACharacterInTwo)
{
    struct Case
    {
        const char* text;
        std::size_t count;
        const char* first;
    };
    // Counts are in characters: 3 takes five bytes of the accented text, two two-byte letters and
    // a t, while 1 takes a whole three-byte sign. A text shorter than the count, the empty one
    // included, comes back whole.
    const Case cases[] = {
        {"q3dm17-the-longest-yard", 15, "q3dm17-the-long"},        {"dm2", 15, "dm2"}, {"", 15, ""},
        {"\xC3\xA9t\xC3\xA9\xE2\x82\xAC", 3, "\xC3\xA9t\xC3\xA9"}, // two-byte letters, a three-byte sign after
        {"\xE2\x82\xAC\xE2\x82\xAC", 1, "\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(site::FirstCharacters(c.text, c.count), c.first) << c.text;
}

TEST(PageFrame, SafeNameListsCoverPlayersAndClanRowsAndKeepDeletedPlayersEmpty)
{
    store::PlayerTable players;
    players.PlayerCount = 3;
    // Three players, with slot 2 empty as a deleted player leaves it; slot 4 holds a clan row's
    // name.
    players.PlayerNames = {"", "<b>Eve", "", "Bob & Co", "[Clan]<x>", "", ""};
    store::ClanTable clans;
    clans.ClanCount = 1;
    // Each clan is a pair whose first entry is the name the lists show.
    clans.ClanNames = {{}, {"[Clan]<x>", "<x>"}};

    const auto names = site::ConvertPlayerNamesToHTMLPlayerNames(players, clans);
    ASSERT_EQ(names.size(), 3u + 1u + 11u);
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[1], "&lt;b&gt;Eve");
    // A deleted player stays empty rather than getting a placeholder.
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(names[3], "Bob &amp; Co");
    // The clan rows come after the players, named by the escaped clan name.
    EXPECT_EQ(names[4], "[Clan]&lt;x&gt;");
    EXPECT_EQ(names[5], "");

    const auto clanNames = site::ConvertClanNamesToHTMLClanNames(clans);
    // Index 0 is empty, so clan k sits at index k.
    EXPECT_EQ(clanNames, (std::vector<std::string>{"", "[Clan]&lt;x&gt;"}));
}

TEST(PageFrame, ExportRangeSetsTheSelection)
{
    store::GameTable games;
    games.GameCount = 2;
    games.GameIDs = {10, 20};
    store::MapTable maps;
    maps.MapCount = 3;
    maps.MapIDs = {100, 200, 300};
    maps.MapGameIDs = {10, 20, 10}; // the last log added a map to the older game
    struct Case
    {
        int range;
        shared::Id game, map;
        shared::Index mapIndex;
    };
    // Range 0 selects all games and maps, shown as -1. Range 1 takes the last game and no map.
    // Range 2 takes the last map and its own game from MapGameIDs: game 10 for map 300 at index 2.
    const Case cases[] = {
        {0, -1, -1, -1}, {1, 20, -1, -1}, {2, 10, 300, 2}, {7, 5, 6, 7}, // unknown range: untouched
    };
    for (const auto& c : cases) {
        store::KVOptions options;
        options.ExRange = static_cast<std::int16_t>(c.range);
        shared::SelectionState selection;
        selection.SelectedGameID = 5;
        selection.SelectedMapID = 6;
        selection.SelectedMapIndex = 7;
        site::SetCurGameAndCurMap(options, games, maps, selection);
        EXPECT_EQ(selection.SelectedGameID, c.game) << c.range;
        EXPECT_EQ(selection.SelectedMapID, c.map) << c.range;
        EXPECT_EQ(selection.SelectedMapIndex, c.mapIndex) << c.range;
    }

    for (int range : {1, 2}) { // nothing loaded: the selection stays
        store::KVOptions options;
        options.ExRange = static_cast<std::int16_t>(range);
        shared::SelectionState selection;
        selection.SelectedGameID = 5;
        site::SetCurGameAndCurMap(options, store::GameTable{}, store::MapTable{}, selection);
        EXPECT_EQ(selection.SelectedGameID, 5) << range;
    }
}

TEST(PageFrame, PageGoesToDiskWithHeadContentAndFoot)
{
    testsupport::TempHome home;
    store::KVOptions options;
    options.HTMLDir = home.path().string() + "/";
    site::PageStyle style;
    testsupport::RecordingUserInterface ui;
    site::PageWriting writing(ui);

    site::HtmlPage page(options, style, "rank0.html", "Ranking");
    // Text adds no line end and Line adds CRLF, so the two make one row.
    page.Text("<TR><TD>");
    page.Line("1</TD></TR>");
    page.Line("</TABLE>");
    ASSERT_TRUE(page.End("", "", writing));
    const auto bytes = testsupport::ReadFileBytes(home.path() / "rank0.html");
    // The file holds exactly what Content returns: head, body and foot.
    EXPECT_EQ(bytes, page.Content());
    EXPECT_NE(bytes.find("align=middle>\r\n<TR><TD>1</TD></TR>\r\n</TABLE>\r\n"), std::string::npos);
    // The last 25 bytes are the foot's closing line with its CRLF.
    EXPECT_EQ(bytes.substr(bytes.size() - 25), "</center></BODY></HTML>\r\n");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(site::HTMLFileExists(options, "rank0.html"));
    EXPECT_FALSE(site::HTMLFileExists(options, "rank1.html"));

    std::filesystem::create_directory(home.path() / "dir.html");
    // A directory with the page's name does not count as an existing page.
    EXPECT_FALSE(site::HTMLFileExists(options, "dir.html"));
    site::HtmlPage blocked(options, style, "dir.html", "");
    EXPECT_FALSE(blocked.End("", "", writing)); // a folder in the page's place: reported, not retried
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("dir.html"), std::string::npos);
}

TEST(PageFrame, APageReplacesALongerOneAndAFailedWriteIsReported)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    site::PageWriting writing(ui);
    const auto page = home.path() / "main.html";
    // The shorter page replaces the longer one entirely, leaving none of the earlier bytes.
    ASSERT_TRUE(site::WritePageFile(page, "the longer page of an earlier run", writing));
    ASSERT_TRUE(site::WritePageFile(page, "short", writing));
    EXPECT_EQ(testsupport::ReadFileBytes(page), "short");
    EXPECT_TRUE(ui.messages.empty());

    // Every write to this device fails as on a full disk.
    std::filesystem::create_symlink("/dev/full", home.path() / "full.html");
    // The write fails and is reported once, in a message that names the file.
    EXPECT_FALSE(site::WritePageFile(home.path() / "full.html", "page", writing));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("full.html"), std::string::npos);
}

TEST(PageFrame, OnlyABusyPageIsRetriedAndThatABoundedNumberOfTimes)
{
    struct Case
    {
        std::errc error;
        bool unattended;
        int failures;
        bool written;
        int attempts;
        std::size_t accessMessages;
        std::size_t otherMessages;
    };
    // Each case gives the error, whether unattended, and the failures before success, then the
    // expected result, attempts, access messages and other messages. A busy file is retried up to
    // MaxAttempts, so two failures take three attempts, and with 99 failures the fourth attempt
    // ends it. Interactively, every retried failure brings an access message, and unattended none;
    // a final failure adds one other message.
    const Case cases[] = {
        {std::errc::text_file_busy, false, 2, true, 3, 2, 0},
        {std::errc::text_file_busy, false, 99, false, 4, 3, 1},
        {std::errc::text_file_busy, true, 2, true, 3, 0, 0},
        {std::errc::text_file_busy, true, 99, false, 4, 0, 1},
        // A folder without permission stays so: told at once, neither waited on nor asked about.
        {std::errc::permission_denied, false, 99, false, 1, 0, 1},
        {std::errc::permission_denied, true, 99, false, 1, 0, 1},
        {std::errc::operation_not_permitted, true, 99, false, 1, 0, 1},
    };
    for (const auto& c : cases) {
        testsupport::RecordingUserInterface ui;
        site::PageWriting writing(ui, c.unattended);
        writing.MaxAttempts = 4;
        // No pause between unattended retries, so the test does not wait.
        writing.UnattendedPause = std::chrono::milliseconds(0);
        int attempts = 0;
        // Fails the first c.failures calls with the case's error, then succeeds, counting every
        // call.
        writing.WriteFile = [&](const std::filesystem::path&, const std::string&) {
            return ++attempts <= c.failures ? std::make_error_code(c.error) : std::error_code{};
        };
        const std::string label = std::make_error_code(c.error).message() + (c.unattended ? " unattended" : "");
        EXPECT_EQ(site::WritePageFile("x/main.html", "page", writing), c.written) << label << c.failures;
        EXPECT_EQ(attempts, c.attempts) << label;
        std::size_t access = 0;
        // Access messages are told apart from the others by their exact text.
        for (const auto& m : ui.messages)
            access += m == site::PageAccessDeniedMessage;
        EXPECT_EQ(access, c.accessMessages) << label;
        EXPECT_EQ(ui.messages.size() - access, c.otherMessages) << label;
    }
}

// A staged export that meets a full disk publishes nothing: the first failure is kept for the
// export's one message, and no later file is tried (146 boxes on a full disk otherwise).
TEST(PageFrame, AStagedWriteThatFailsIsKeptForTheExportToSayOnceAndEndsTheWriting)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    site::PageWriting writing(ui);
    const auto site = home.path() / "site";
    std::filesystem::create_directories(site);
    // With staging on, failures are held back instead of shown.
    ASSERT_TRUE(site::BeginStagedPages(site, writing));
    int tries = 0;
    writing.WriteFile = [&](const std::filesystem::path&, const std::string&) {
        ++tries;
        return std::make_error_code(std::errc::no_space_on_device);
    };
    // Only this first write reaches WriteFile; the two after it fail without a try.
    EXPECT_FALSE(site::WritePageFile(site / "main.html", "page", writing));
    EXPECT_FALSE(site::WritePageFile(site / "images" / "GRAPH1M1.PNG", "image", writing, "graph image"));
    EXPECT_FALSE(site::WritePageFile(site / "legend.html", "page", writing));
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(writing.WriteFailed);
    // The kept message names the file and the system's reason.
    EXPECT_EQ(writing.FirstFailure, "Could not write the page " + (site / "main.html").string() + ": " +
                                        std::make_error_code(std::errc::no_space_on_device).message() + ".");
    // Nothing is shown while staging.
    EXPECT_TRUE(ui.messages.empty());
    site::DiscardStagedPages(writing);
    EXPECT_TRUE(writing.Withdrawn);

    // The next export starts afresh.
    writing.WriteFile = nullptr;
    // With the default writer back, beginning again clears the kept failure.
    ASSERT_TRUE(site::BeginStagedPages(site, writing));
    EXPECT_TRUE(writing.FirstFailure.empty());
    EXPECT_TRUE(site::WritePageFile(site / "main.html", "page", writing));
    // Publishing puts the staged page at its final path, which is read back below.
    EXPECT_TRUE(site::PublishStagedPages(writing));
    EXPECT_EQ(testsupport::ReadFileBytes(site / "main.html"), "page");
}

} // namespace
