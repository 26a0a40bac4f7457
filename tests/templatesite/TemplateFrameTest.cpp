/*
 * Tests the frame that wraps each generated HTML page between a top and a bottom template. The
 * covered behaviour is line splitting, date stamping, page assembly with a credit line before body
 * end tags, code page conversion, the line length cap, and missing, linked or unreadable
 * templates. It also covers failed writes, the table of template pairs by kind, name escaping and
 * the reset done by the export range. Each page test calls LoadTemplate, BeginTemplatePage, Text
 * or Line, and EndTemplatePage in that order. It then checks the written file, the PageWriting
 * record and what the recording user interface was told.
 */
#include "templatesite/TemplateFrame.h"

#include "shared/FileKind.h"
#include "support/InChild.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// 11 May 2000, 14:03:59 local time.
std::time_t MayEleventh()
{
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 4 give May 2000; tm_isdst -1 lets
    // mktime choose daylight saving, so the result is 14:03:59 local time in any zone.
    std::tm local{};
    local.tm_year = 100;
    local.tm_mon = 4;
    local.tm_mday = 11;
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 59;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Members are built in declaration order, so home exists before programFolder is derived from it,
// and options, writing and programFolder exist before frame is built from them.
struct Frame
{
    testsupport::TempHome home;
    store::KVOptions options;
    testsupport::RecordingUserInterface ui;
    site::PageWriting writing{ui};
    std::filesystem::path programFolder = home.path() / "program";
    templatesite::TemplateFrame frame{options, writing, programFolder};

    Frame()
    {
        // HTMLDir is kept as a string ending in a slash; the tests with DefaultTemplate 0 put
        // their templates in this folder, and Page reads the finished pages back from it.
        options.HTMLDir = (home.path() / "html").string() + "/";
        std::filesystem::create_directories(home.path() / "html");
        std::filesystem::create_directories(programFolder);
    }
    // Reads the raw bytes, so line endings are compared exactly.
    std::string Page(const std::string& name) const { return testsupport::ReadFileBytes(home.path() / "html" / name); }
};

} // namespace

// A CR or CRLF ends a line and a lone LF stays inside it: "a\r\nb\rc\nd" gives a, b and "c\nd". A
// final terminator adds no empty last line, so "a\r\n\r\nb\r\n" gives three lines. In "a\r\r\n"
// the CR ends "a" and the CRLF ends an empty line. Empty input gives no lines.
TEST(TemplateFrame, LinesEndAtCrOrCrLfAndKeepLoneLf)
{
    using Lines = std::vector<std::string>;
    struct Case
    {
        std::string bytes;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a\r\nb\rc\nd", {"a", "b", "c\nd"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\n", {"\n"}},
        {"a\r", {"a"}},
        {"a\r\r\n", {"a", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(templatesite::SplitTemplateLines(c.bytes), c.lines) << c.bytes;
}

TEST(TemplateFrame, StampReplacesOnlyTheFirstExactToken)
{
    // The tm is passed without mktime; the expected text prints tm_mon 4 as 05 and tm_year 100 as
    // 2000.
    std::tm local{};
    local.tm_year = 100;
    local.tm_mon = 4;
    local.tm_mday = 11;
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 59;
    // Only the first "DateTime" is replaced, and only with that exact case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Created DateTime", "Created 05-11-2000 [14:03:59]"},
        {"DateTime DateTime", "05-11-2000 [14:03:59] DateTime"},
        {"datetime DATETIME", "datetime DATETIME"},
        {"no token", "no token"},
    };
    for (const auto& [line, stamped] : cases)
        EXPECT_EQ(templatesite::StampDateTime(line, local), stamped) << line;
}

// The top is copied as it is, and its DateTime stays unstamped. The body follows: Text adds no
// line end and Line adds CRLF, giving "<TR></TR>\r\n". The bottom gets its DateTime stamped and
// the credit line inserted before each body end tag, in either case. Every template line leaves
// with CRLF, even "end</body>\n", which keeps its lone LF.
TEST(TemplateFrame, PageIsTopBodyAndStampedBottomWithCreditBeforeEachBodyEnd)
{
    Frame f;
    f.options.DefaultTemplate = 1;
    f.home.Write("program/ranktop.tpl", "<html>\r\n<title>DateTime</title>\r\n<body>");
    // The lone CR ends "Made DateTime". The credit then goes on a line of its own before
    // "</BODY></html>", splitting that line.
    f.home.Write("program/rankbot.tpl", "Made DateTime\r</BODY></html>\r\n<p>x</p>\r\nend</body>\n");
    // DefaultTemplate 1 reads from the program folder, so this copy in the HTML folder must not
    // appear.
    f.home.Write("html/ranktop.tpl", "WRONG FOLDER");

    f.frame.LoadTemplate(1, MayEleventh());
    f.frame.BeginTemplatePage("rank0.html");
    f.frame.Text("<TR>");
    f.frame.Line("</TR>");
    ASSERT_TRUE(f.frame.EndTemplatePage());

    const auto credit = templatesite::CreditLine();
    EXPECT_EQ(f.Page("rank0.html"), "<html>\r\n<title>DateTime</title>\r\n<body>\r\n"
                                    "<TR></TR>\r\n"
                                    "Made 05-11-2000 [14:03:59]\r\n" +
                                        credit + "\r\n</BODY></html>\r\n<p>x</p>\r\n" + credit +
                                        "\r\nend</body>\n\r\n");
    // The credit markup is pinned here, so any change to it shows up in this test.
    EXPECT_EQ(credit, "<BR><p align='right'><SMALL>Page created by <A HREF=\"https://korvalo.org/\">Korvalo</A>"
                      "</SMALL></p>");
    // A written page is recorded by name in WrittenPages, and nothing is said to the user.
    EXPECT_TRUE(f.writing.WrittenPages.count("rank0.html"));
    EXPECT_TRUE(f.ui.messages.empty());
}

// "</body >" with a space is not a whole body end tag, and the CR splits "</bo\rdy>" into two
// lines. No credit is added, and the empty top contributes no line.
TEST(TemplateFrame, BodyEndTagOnlyAsAWholeTagGetsTheCredit)
{
    Frame f;
    f.options.DefaultTemplate = 0;
    f.home.Write("html/rankbot.tpl", "</body >\r</bo\rdy>");
    f.home.Write("html/ranktop.tpl", "");
    f.frame.LoadTemplate(1);
    f.frame.BeginTemplatePage("rank1.html");
    ASSERT_TRUE(f.frame.EndTemplatePage());
    EXPECT_EQ(f.Page("rank1.html"), "</body >\r\n</bo\r\ndy>\r\n");
}

// Pages are UTF-8: a template saved in the Windows code page is converted, a UTF-8 one is kept.
TEST(TemplateFrame, TemplatesInCodePage1252BecomeUtf8AndUtf8TemplatesStayAsTheyAre)
{
    Frame f;
    f.options.DefaultTemplate = 0;
    // These bytes are not valid UTF-8. They are expected to come out as the same characters the
    // bottom already holds in UTF-8.
    f.home.Write("html/ranktop.tpl", "<h1>Caf\xE9 \x80 \x93Top\x94</h1>");
    f.home.Write("html/rankbot.tpl", "<p>Café € “Bottom”</p>");
    f.frame.LoadTemplate(1);
    f.frame.BeginTemplatePage("rank0.html");
    ASSERT_TRUE(f.frame.EndTemplatePage());
    EXPECT_EQ(f.Page("rank0.html"), "<h1>Café € “Top”</h1>\r\n<p>Café € “Bottom”</p>\r\n");
}

TEST(TemplateFrame, ALinePastTheCapIsToldAndThePageWrittenWithoutIt)
{
    Frame f;
    f.options.DefaultTemplate = 0;
    f.home.Write("html/ranktop.tpl", "<html>\r\n<p>" + std::string(2 << 20, 'x') + "</p>\r\n<body>");
    f.home.Write("html/rankbot.tpl", "</html>");
    f.frame.LoadTemplate(1);
    f.frame.BeginTemplatePage("rank0.html");
    ASSERT_TRUE(f.frame.EndTemplatePage());
    EXPECT_EQ(f.Page("rank0.html"), "<html>\r\n<body>\r\n</html>\r\n");
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0], "Line 2 of the template " + (f.home.path() / "html" / "ranktop.tpl").string() +
                                    " is longer than 1048576 bytes and was left out.");
}

TEST(TemplateFrame, MissingTemplateIsToldAndItsHalfLeftOut)
{
    // Attended runs report through messages and unattended runs through statusTexts, never both.
    for (bool unattended : {false, true}) {
        Frame f;
        f.writing.Unattended = unattended;
        f.options.DefaultTemplate = 0;
        // Kind 4 uses maptop and mapbot. With DefaultTemplate 0 this program folder copy is
        // ignored, so the top is missing while mapbot still supplies the body end for the credit.
        f.home.Write("program/maptop.tpl", "program folder is not used");
        f.home.Write("html/mapbot.tpl", "</body>");

        // A pair loaded before must not leak into the next kind.
        f.home.Write("html/ranktop.tpl", "old top");
        // Loading kind 1 first puts "old top" in place. The page for kind 4 must not contain it,
        // and the clears drop what this first load told.
        f.frame.LoadTemplate(1);
        f.ui.messages.clear();
        f.ui.statusTexts.clear();

        f.frame.LoadTemplate(4);
        f.frame.BeginTemplatePage("gameall.html");
        f.frame.Line("body");
        ASSERT_TRUE(f.frame.EndTemplatePage());
        EXPECT_EQ(f.Page("gameall.html"), "body\r\n" + templatesite::CreditLine() + "\r\n</body>\r\n");

        const auto expected = "Template file not found: " + (f.home.path() / "html" / "maptop.tpl").string();
        const std::vector<std::string> told{expected};
        EXPECT_EQ(unattended ? f.ui.statusTexts : f.ui.messages, told) << unattended;
        EXPECT_TRUE((unattended ? f.ui.messages : f.ui.statusTexts).empty()) << unattended;
    }
}

// Root's run for an account reads its templates, in the program folder or the account's HTML
// folder, through root's links, never through the account's: that link may name a file only root
// may read, which the page would publish.
TEST(TemplateFrame, AnotherUsersLinkAmongTheTemplatesIsNotRead)
{
    // Changing the owner of a link to another user needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    for (const std::int16_t defaultTemplate : {1, 0}) {
        SCOPED_TRACE(defaultTemplate == 1 ? "the program folder" : "the HTML folder");
        Frame f;
        f.writing.Unattended = true;
        f.options.DefaultTemplate = defaultTemplate;
        const std::filesystem::path folder = defaultTemplate == 1 ? f.programFolder : f.home.path() / "html";
        f.home.Write("secret", "ROOT ONLY");
        // Mode 0600 on root's file leaves only its owner able to read it.
        ASSERT_EQ(::chmod((f.home.path() / "secret").c_str(), 0600), 0);
        f.home.Write("mine.tpl", "</body>");
        const std::filesystem::path top = folder / "ranktop.tpl";
        std::filesystem::create_symlink(f.home.path() / "secret", top);
        // The top link now belongs to nobody. Root's run refuses to follow it and reports that
        // through statusTexts, since the run is unattended. The bottom link stays root's, is
        // followed, and gives the "</body>" the credit goes before.
        ASSERT_EQ(::lchown(top.c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
        std::filesystem::create_symlink(f.home.path() / "mine.tpl", folder / "rankbot.tpl");

        f.frame.LoadTemplate(1, MayEleventh());
        f.frame.BeginTemplatePage("rank0.html");
        f.frame.Line("body");
        ASSERT_TRUE(f.frame.EndTemplatePage());
        EXPECT_EQ(f.Page("rank0.html"), "body\r\n" + templatesite::CreditLine() + "\r\n</body>\r\n");
        const std::vector<std::string> told{"Template file not read: " + top.string() +
                                            " is a symbolic link of nobody, which Korvalo run by root does not "
                                            "follow."};
        EXPECT_EQ(f.ui.statusTexts, told);
        // The export's closing message says it as well, as it names every template left out.
        EXPECT_EQ(f.frame.TemplatesNotRead(), told);
    }
}

// A template that is there but cannot be read is no empty template: it is left out as a missing
// one is, named with why and what to do, and the export that stages its pages publishes none.
TEST(TemplateFrame, ATemplateThereButUnreadableIsLeftOutAsAMissingOneWithWhy)
{
    struct Case
    {
        const char* what;
        std::int16_t defaultTemplate;
        std::string told; // after "Template file <file>"
    };
    const bool root = ::geteuid() == 0;
    // As root the child reads as nobody, so the messages name that user; otherwise they name the
    // current user.
    const std::string user = root ? "nobody" : shared::OwnerName(::geteuid());
    const std::string cannot = " cannot be read by the user " + user + ": ";
    const Case cases[] = {
        {"root's 0600 file in the program folder", 1, cannot + "permission denied (it belongs to "},
        {"the person's 0600 file in the HTML folder", 0, cannot + "permission denied (it belongs to "},
        {"a loop of links in the program folder", 1, cannot + "it leads into a loop of symbolic links; "},
        {"a loop of links in the HTML folder", 0, cannot + "it leads into a loop of symbolic links; "},
        {"a named pipe in the HTML folder", 0, " is a named pipe, no file."},
        {"a link to a device in the HTML folder", 0, " is a device, no file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.writing.Unattended = true;
        f.writing.StagingFolder = f.home.path() / "staged";
        f.options.DefaultTemplate = c.defaultTemplate;
        const std::filesystem::path folder = c.defaultTemplate == 1 ? f.programFolder : f.home.path() / "html";
        const std::filesystem::path top = folder / "ranktop.tpl";
        // The path is made relative because Write takes a path under home.
        f.home.Write(std::filesystem::relative(folder / "rankbot.tpl", f.home.path()).string(), "</body>");
        // The top is built per case: two links naming each other, a named pipe, a link to
        // /dev/zero, or a file with mode 0600 (root) or 0 (anyone else), so that the reading user
        // is refused.
        if (std::string(c.what).starts_with("a loop")) {
            std::filesystem::create_symlink("rankloop.tpl", top);
            std::filesystem::create_symlink("ranktop.tpl", folder / "rankloop.tpl");
        } else if (std::string(c.what).starts_with("a named pipe")) {
            ASSERT_EQ(::mkfifo(top.c_str(), 0644), 0);
        } else if (std::string(c.what).starts_with("a link to a device")) {
            std::filesystem::create_symlink("/dev/zero", top);
        } else {
            f.home.Write(std::filesystem::relative(top, f.home.path()).string(), "<html><head>");
            ASSERT_EQ(::chmod(top.c_str(), root ? 0600 : 0), 0);
        }
        // Opening home to everybody lets nobody in the child reach both folders.
        std::filesystem::permissions(f.home.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
        std::string why;
        // What the frame loaded, whether the export may publish, and what it said.
        const std::optional<std::string> seen = testsupport::TextFromChild(
            testsupport::BecomeNobodyIfRoot,
            [&] {
                f.frame.LoadTemplate(1, MayEleventh());
                std::string said;
                for (const std::string& text : f.ui.statusTexts)
                    said += text + "\n";
                // The format is the top line count, the bottom line count, whether the top is
                // listed among MissingTemplates, and the publish state, then one line per status
                // text.
                return std::to_string(f.frame.TopTemplateLines().size()) + " " +
                       std::to_string(f.frame.BottomTemplateLines().size()) + " " +
                       std::to_string(f.frame.MissingTemplates().count(top.string())) + " " +
                       (f.writing.WriteFailed ? "failed" : "may publish") + "\n" + said;
            },
            why);
        ASSERT_TRUE(seen.has_value()) << why;
        // Files that are not regular are "not read", while the others "cannot be read".
        const std::string said =
            (c.told.starts_with(" is ") ? "Template file not read: " : "Template file ") + top.string() + c.told;
        // "0 1 1 failed" means no top line, the single bottom line, the top counted as missing,
        // and WriteFailed set so the export publishes nothing. starts_with is used because the
        // permission message goes on to name the owner.
        EXPECT_TRUE(seen->starts_with("0 1 1 failed\n" + said)) << *seen;
        // Two newlines, one after the counts and one after the single message, so nothing else was
        // told.
        EXPECT_EQ(std::count(seen->begin(), seen->end(), '\n'), 2) << *seen;
    }
}

TEST(TemplateFrame, UnwritablePageIsReportedNotCounted)
{
    Frame f;
    f.home.Write("program/dbinfotop.tpl", "top");
    f.home.Write("program/dbinfobot.tpl", "bottom");
    f.writing.MaxAttempts = 3;
    int attempts = 0;
    // Every write fails with text_file_busy. With MaxAttempts 3 the stub must be called exactly
    // three times, and the zero pause keeps the retries instant.
    f.writing.WriteFile = [&](const std::filesystem::path&, const std::string&) {
        ++attempts;
        return std::make_error_code(std::errc::text_file_busy);
    };
    f.writing.Unattended = true;
    f.writing.UnattendedPause = std::chrono::milliseconds(0);
    f.frame.LoadTemplate(15);
    f.frame.BeginTemplatePage("dbinfo.html");
    EXPECT_FALSE(f.frame.EndTemplatePage());
    EXPECT_EQ(attempts, 3);
    EXPECT_FALSE(f.writing.WrittenPages.count("dbinfo.html"));
    EXPECT_FALSE(f.ui.messages.empty() && f.ui.statusTexts.empty()); // the failure is told
}

TEST(TemplateFrame, EveryKindHasItsPairAndTwelveIsNone)
{
    int kinds = 0;
    // Seventeen kinds are checked, 0 to 16. Fourteen have a pair, so three have none, and 12 is
    // one of them.
    for (int kind = 0; kind <= 16; ++kind)
        if (templatesite::TemplateFilesOfKind(kind))
            ++kinds;
    EXPECT_EQ(kinds, 14);
    EXPECT_FALSE(templatesite::TemplateFilesOfKind(12));
    EXPECT_EQ(templatesite::TemplateFilesOfKind(9)->Top, "selboxtop2.tpl");
    EXPECT_EQ(templatesite::TemplateFilesOfKind(15)->Bottom, "dbinfobot.tpl");
}

TEST(TemplateFrame, NamesAreEscapedAndRangeResetsFilters)
{
    store::PlayerTable players;
    players.PlayerCount = 2;
    // PlayerCount is 2, so the names at indexes 1 and 2 are escaped. An empty name stays empty.
    players.PlayerNames = {"", "<b>&Co", ""};
    const auto safe = templatesite::EscapeNamesForHTML(players, store::ClanTable{});
    EXPECT_EQ(safe[1], "&lt;b&gt;&amp;Co");
    EXPECT_EQ(safe[2], "");

    store::KVOptions options;
    // With ExRange 0 and empty tables, SetExportRange resets the weapon filter to 0, clears
    // ClansAsPlayers and sets the selected game to -1.
    options.ExRange = 0;
    shared::SelectionState selection;
    selection.WeaponFilter = 7;
    selection.ClansAsPlayers = true;
    selection.SelectedGameID = 3;
    templatesite::SetExportRange(options, store::GameTable{}, store::MapTable{}, selection);
    EXPECT_EQ(selection.WeaponFilter, 0);
    EXPECT_FALSE(selection.ClansAsPlayers);
    EXPECT_EQ(selection.SelectedGameID, -1);
}
