// The program's main job on the example that ships in examples/: an unattended run imports both
// logs of the example folder into a new collection and publishes the template site.

#include "export/ProgramStart.h"
#include "export/StatusSink.h"
#include "shared/ProgramFolder.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

struct ExampleRun
{
    testsupport::TempHome home;
    fs::path examples = (fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "examples").lexically_normal();
    fs::path site = home.path() / "site";
    std::ostringstream out;
    exporting::AutoExecRunResult result;

    ExampleRun()
    {
        // A program folder that does not exist yet is seeded with the shipped templates, as on
        // a first start.
        setenv("KORVALO_HOME", (home.path() / "program").c_str(), 1);
        fs::create_directories(site);
        std::string kvc = testsupport::ReadFileBytes(examples / "example.kvc");
        kvc = ReplaceAll(kvc, "@EXAMPLES@", examples.string());
        kvc = ReplaceAll(kvc, "@SITE@", site.string() + "/");
        const fs::path file = home.Write("example.kvc", kvc);
        exporting::StatusSink status(out);
        result = exporting::RunUnattended(file.string(), shared::ProgramFolder(), status, false);
    }

    std::vector<fs::path> Pages() const
    {
        std::vector<fs::path> pages;
        for (const auto& entry : fs::recursive_directory_iterator(site))
            if (entry.path().extension() == ".html")
                pages.push_back(entry.path());
        return pages;
    }
};

} // namespace

TEST(ExampleSite, TheExampleRunPublishesASiteWhoseLinksAllResolve)
{
    ExampleRun run;
    ASSERT_EQ(run.result.ExitStatus, 0) << run.out.str();
    EXPECT_EQ(run.result.LogsRead.size(), 2u) << run.out.str();
    // The example keeps its logs and saves nothing.
    EXPECT_TRUE(fs::exists(run.examples / "logs" / "cup-week1.log"));
    EXPECT_TRUE(fs::exists(run.examples / "logs" / "cup-week2.log"));

    EXPECT_TRUE(fs::is_regular_file(run.site / "indmain.html"));
    EXPECT_TRUE(fs::is_regular_file(run.site / "korvalo.css"));
    EXPECT_TRUE(fs::is_regular_file(run.site / "rank0.html"));
    EXPECT_THAT(testsupport::BrokenSiteLinks(run.site), IsEmpty());
    EXPECT_GT(testsupport::LocalLinkCount(run.site), 0u);
}

TEST(ExampleSite, PagesAreFramedByTheDefaultTemplatesAndShowTheHostileNameAsText)
{
    ExampleRun run;
    ASSERT_EQ(run.result.ExitStatus, 0) << run.out.str();

    const std::regex stamp("Updated \\d\\d-\\d\\d-\\d{4} \\[\\d\\d:\\d\\d:\\d\\d\\]");
    const auto pages = run.Pages();
    ASSERT_FALSE(pages.empty());
    for (const fs::path& page : pages) {
        SCOPED_TRACE(page.filename().string());
        const std::string html = testsupport::ReadFileBytes(page);
        if (page.filename() == "indmap2.html")
            continue; // the frameset has no templates
        EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\r\n"));
        EXPECT_THAT(html, HasSubstr("<meta charset=\"utf-8\">"));
        EXPECT_TRUE(std::regex_search(html, stamp));
        EXPECT_THAT(html, HasSubstr("</p>\r\n</body>\r\n</html>\r\n"));
        EXPECT_THAT(html, Not(HasSubstr("<Ash&Bolt>")));
    }
    EXPECT_THAT(testsupport::ReadFileBytes(run.site / "rank0.html"), HasSubstr("&lt;Ash&amp;Bolt&gt;"));
}
