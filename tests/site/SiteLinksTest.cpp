// The link checker the site tests rely on: a checker that saw nothing would let every site pass.
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each case feeds one page text to LinksOfPageText and compares only the link values, in page
// order. The attribute a value came from is not checked here. The page text is streamed into the
// failure message, so a failing case names itself.
TEST(SiteLinks, ReadsValuesAsBrowsersDo)
{
    struct Case
    {
        const char* html;
        std::vector<std::string> values;
    };
    // In these cases a quoted "x > y" must not end the img tag. Entities are decoded, so "&amp;"
    // becomes "&". A title holding "href=x.html" and body text "href=y.html" give nothing. BGCOLOR
    // is ignored while background counts. The value "nothing" is ignored in any quoting. The
    // values of input and li are not links.
    const Case cases[] = {
        {"<a href=\"rank0.html\">x</a>", {"rank0.html"}},
        {"<A HREF='rank0.html'>x</A>", {"rank0.html"}},
        {"<a href=rank0.html>x</a>", {"rank0.html"}},
        {"<a href = \"  rank0.html\r\n \">", {"rank0.html"}},
        {"<img src=\"a&amp;b.jpg\" alt=\"x > y\">", {"a&b.jpg"}},
        {"<img src=\"&#97;.jpg\"><img src=\"&#x62;.jpg\">", {"a.jpg", "b.jpg"}},
        {"<BODY BGCOLOR=\"White\" background=\"images/wall3.jpg\">", {"images/wall3.jpg"}},
        {"<!-- <a href=\"gone.html\"> --><a href=\"kept.html\">", {"kept.html"}},
        {"<td title=\"href=x.html\">href=y.html</td>", {}},
        {"a < b and <b>bold</b>", {}},
        // Frames are src attributes; an option's value is the page its chooser opens.
        {"<frame name='maps' src='selboxag.html' scrolling=no>", {"selboxag.html"}},
        {"<option value=nothing>Pick<option value='nothing'>--<OPTION VALUE='map3.html'>dm3", {"map3.html"}},
        {"<input value=\"x.html\"><li value=3>", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> values;
        for (const auto& link : testsupport::LinksOfPageText(c.html))
            values.push_back(link.Value);
        EXPECT_EQ(values, c.values) << c.html;
    }
}

TEST(SiteLinks, OutsideAddressesAreNotChecked)
{
    for (const char* outside : {"https://korvalo.org/", "HTTP://x", "ftp://x/y", "mailto:a@b", "#top", "//cdn/x.js"})
        EXPECT_TRUE(testsupport::IsOutsideAddress(outside)) << outside;
    for (const char* local : {"rank0.html", "images/a.jpg", "", "c:rank0.html", "../x.html", "/etc/passwd"})
        EXPECT_FALSE(testsupport::IsOutsideAddress(local)) << local;
}

TEST(SiteLinks, ReportsEachLocalLinkThatNamesNoFileOfTheSite)
{
    // The site is a subfolder of the temp home. This lets "../outside.html" name a file that
    // exists but lies outside the site, and that link must still be reported.
    testsupport::TempHome home;
    const auto site = home.path() / "site";
    home.Write("site/images/logo.jpg", "jpg");
    home.Write("site/my page.html", "x");
    home.Write("outside.html", "x");
    home.Write("site/main.html",
               "<BODY background=\"images/wall.jpg\">\r\n"
               "<IMG SRC=\"images/logo.jpg\"><a href=\"rank0.html\">Ranking</a>\r\n"
               "<a href=\"my%20page.html#top\">ok</a><a href=\"main.html?x=1\">ok</a>\r\n"
               "<a href=\"https://korvalo.org/\">home</a><a href=\"#top\">top</a>\r\n"
               "<a href=\"../outside.html\">out</a><a href=\"images\">folder</a><a href=\"\">empty</a>\r\n");
    home.Write("site/sub/p.html", "<a href=\"../main.html\">back</a><img src=\"logo.jpg\">");
    home.Write("site/choose.html", "<frameset><frame src='main.html'><frame src='gone.html'></frameset>"
                                   "<select><option value=nothing>Pick<option value='main.html'>Main"
                                   "<option value='map9.html'>dm9</select>");

    // Reports come page by page (choose.html, main.html, sub/p.html) and, within a page, in link
    // order. The "?x=1" query and the "#top" fragment are dropped and "%20" is decoded before the
    // lookup, so those two links resolve. "images" names a folder, not a file. In sub/p.html,
    // "logo.jpg" is looked up in sub/, not at the site root.
    EXPECT_THAT(testsupport::BrokenSiteLinks(site),
                ElementsAre("choose.html: src=\"gone.html\"", "choose.html: value=\"map9.html\"",
                            "main.html: background=\"images/wall.jpg\"", "main.html: href=\"rank0.html\"",
                            "main.html: href=\"../outside.html\"", "main.html: href=\"images\"", "main.html: href=\"\"",
                            "sub/p.html: src=\"logo.jpg\""));
    // The count is 4 + 8 + 2 = 14. choose.html gives 4: two frames and two options whose value is
    // not "nothing". main.html gives 8 of its 10 links, leaving out the https address and "#top".
    // sub/p.html gives 2.
    EXPECT_EQ(testsupport::LocalLinkCount(site), 14u);

    // Each missing target is created and main.html is rewritten with links that resolve. The
    // logo.jpg of sub/p.html now resolves through site/sub/logo.jpg.
    home.Write("site/rank0.html", "<a href=\"main.html\">back</a>");
    home.Write("site/images/wall.jpg", "jpg");
    home.Write("site/sub/logo.jpg", "jpg");
    home.Write("site/main.html", "<a href=\"rank0.html\"><IMG SRC=\"images/wall.jpg\"></a>");
    home.Write("site/gone.html", "x");
    home.Write("site/map9.html", "x");
    EXPECT_THAT(testsupport::BrokenSiteLinks(site), IsEmpty());
}

// The check as a program, for sites exported by hand.
TEST(SiteLinks, TheCheckToolListsBrokenLinksAndSaysSoInItsExitStatus)
{
    testsupport::TempHome home;
    // The folder and the output path are wrapped in single quotes for the shell, and stderr goes
    // to the same file as stdout. A process that did not exit normally yields -1.
    const auto run = [&](const std::string& folder) {
        const auto out = home.path() / "out.txt";
        const std::string command = std::string(KORVALO_SITECHECK) + " '" + folder + "' >'" + out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::ReadFileBytes(out)};
    };
    home.Write("site/main.html", "<a href=\"rank0.html\">x</a><img src=\"images/logo.jpg\">");
    home.Write("site/rank0.html", "<a href=\"main.html\">back</a>");
    const std::string site = (home.path() / "site").string();

    auto [status, out] = run(site);
    // Status 1 means some links are broken. The summary counts 3 local links, two in main.html and
    // one in rank0.html, over the 2 pages.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "main.html: src=\"images/logo.jpg\"\n1 of 3 local links of 2 pages are broken.\n");

    home.Write("site/images/logo.jpg", "jpg");
    std::tie(status, out) = run(site);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "All 3 local links of 2 pages resolve.\n");

    // A folder without pages, or no folder at all, is no site that passes.
    home.Write("empty/notes.txt", "x");
    // A folder holding no page, and a folder that does not exist, both give status 2. That keeps
    // them apart from both a passing site (0) and a site with broken links (1).
    EXPECT_EQ(run((home.path() / "empty").string()).first, 2);
    EXPECT_EQ(run((home.path() / "missing").string()).first, 2);
}

} // namespace
