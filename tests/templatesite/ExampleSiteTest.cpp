// The program's main job on the example that ships in examples/: an unattended run imports both
// logs of the example folder into a new collection and publishes the template site.

#include "export/AutoExecFixture.h"
#include "export/ExportDriver.h"
#include "program/Program.h"
#include "export/StatusSink.h"
#include "shared/ProgramFolder.h"
#include "stats/StatisticsResults.h"
#include "store/DataBaseFile.h"
#include "support/SeededFolder.h"
#include "support/RecordingGraphImages.h"
#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"
#include "templatesite/TemplateExport.h"
#include "views/DisplayState.h"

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
using testsupport::MakeEmptyCollection;
using testsupport::ReplaceAll;

namespace {

struct ExampleRun
{
    testsupport::TempHome home;
    fs::path examples = (fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "examples").lexically_normal();
    fs::path site = home.path() / "site";
    std::ostringstream out;
    exporting::AutoExecRunResult result;

    // databaseFile: the collection the run imports into and saves (none: a new one, not saved).
    // With exportSite the run exports into that collection's site instead and saves nothing.
    // graphImages: the service the run draws its graph images with (none: the one that draws
    // nothing, as a build without windows would hand down).
    explicit ExampleRun(const fs::path& databaseFile = {}, bool exportSite = false,
                        site::GraphImageService* graphImages = nullptr)
    {
        // A program folder that does not exist yet is seeded with the shipped templates, as on
        // a first start.
        setenv("KORVALO_HOME", (home.path() / "program").c_str(), 1);
        fs::create_directories(site);
        std::string kvc = testsupport::ReadFileBytes(examples / "example.kvc");
        kvc = ReplaceAll(kvc, "@EXAMPLES@", examples.string());
        kvc = ReplaceAll(kvc, "@SITE@", site.string() + "/");
        if (!databaseFile.empty()) {
            kvc = ReplaceAll(kvc, "DatabaseFile=\n", "DatabaseFile=" + databaseFile.string() + "\n");
            if (!exportSite) {
                kvc = ReplaceAll(kvc, "SaveDataBase=0", "SaveDataBase=1");
                kvc = ReplaceAll(kvc, "ExportToHTML=1", "ExportToHTML=0");
            }
        }
        const fs::path file = home.Write("example.kvc", kvc);
        exporting::StatusSink status(out);
        result = graphImages == nullptr
                     ? program::RunUnattended(file.string(), testsupport::SeededProgramFolder(), status, false)
                     : program::RunUnattended(file.string(), testsupport::SeededProgramFolder(), status, false,
                                              *graphImages);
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
    // The high scores and the games-and-maps pages with their index, choosers and frameset.
    for (const char* page : {"indhigh.html", "highpl.html", "high1.html", "gameall.html", "game0.html", "indmap.html",
                             "indmap2.html", "selboxga.html", "selboxag.html", "selboxm1.html"})
        EXPECT_TRUE(fs::is_regular_file(run.site / page)) << page;
    const std::string front = testsupport::ReadFileBytes(run.site / "indmain.html");
    for (const char* link : {"'indhigh.html'", "'indmap.html'", "'indmap2.html'", "'inddeb.html'"})
        EXPECT_THAT(front, HasSubstr(link));
    // The long debriefs: one page per ranked player, each linked from the ranking and the index.
    const std::string ranking = testsupport::ReadFileBytes(run.site / "rank0.html");
    const std::string debriefIndex = testsupport::ReadFileBytes(run.site / "inddeb.html");
    std::size_t debriefs = 0;
    for (const fs::path& page : run.Pages()) {
        const std::string name = page.filename().string();
        if (!name.starts_with("debrief"))
            continue;
        ++debriefs;
        EXPECT_THAT(ranking, HasSubstr("\"" + name + "\"")) << name;
        EXPECT_THAT(debriefIndex, HasSubstr("\"" + name + "\"")) << name;
        EXPECT_THAT(testsupport::ReadFileBytes(page), HasSubstr("<caption>Best Maps Ever</caption>")) << name;
    }
    EXPECT_EQ(debriefs, testsupport::CountOf(ranking, "<tr><td>"));
    EXPECT_GT(debriefs, 2u);
    EXPECT_THAT(testsupport::BrokenSiteLinks(run.site), IsEmpty());
    EXPECT_GT(testsupport::LocalLinkCount(run.site), 0u);
}

// The service the program starts with reaches the export of an unattended run: every image the
// pages link was asked of it, and an image it drew is linked.
TEST(ExampleSite, TheUnattendedRunDrawsItsGraphImagesWithTheServiceItIsGiven)
{
    testsupport::RecordingGraphImages images;
    ExampleRun run({}, false, &images);
    ASSERT_EQ(run.result.ExitStatus, 0) << run.out.str();
    ASSERT_THAT(images.requests, Not(IsEmpty()));
    for (const site::GraphImageRequest& request : images.requests) {
        SCOPED_TRACE(request.FileName);
        EXPECT_TRUE(fs::is_regular_file(request.Folder / request.FileName));
        EXPECT_EQ(request.Folder.lexically_normal(), (run.site / "images").lexically_normal());
    }
    const std::string firstImage = images.requests.front().FileName;
    bool linked = false;
    for (const fs::path& page : run.Pages())
        linked = linked || testsupport::ReadFileBytes(page).find("images/" + firstImage) != std::string::npos;
    EXPECT_TRUE(linked) << firstImage;
    EXPECT_THAT(testsupport::BrokenSiteLinks(run.site), IsEmpty());

    // Without a service nothing is drawn and no page links an image.
    ExampleRun plain;
    ASSERT_EQ(plain.result.ExitStatus, 0) << plain.out.str();
    for (const fs::path& page : plain.Pages())
        EXPECT_THAT(testsupport::ReadFileBytes(page), Not(HasSubstr("images/GRAPH"))) << page.filename();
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

// The example's font sizes are pixel sizes: the plain site it writes must be readable.
TEST(ExampleSite, ThePlainSiteOfTheExampleHasReadableFontSizes)
{
    testsupport::TempHome outer;
    const fs::path database = outer.path() / "plain.kvd";
    MakeEmptyCollection(database, 0);
    ExampleRun run(database, true);
    ASSERT_EQ(run.result.ExitStatus, 0) << run.out.str();
    ASSERT_TRUE(fs::is_regular_file(run.site / "main.html")) << run.out.str();

    const std::regex size("font-size:\\s*(\\d+)px");
    int sizes = 0;
    for (const fs::path& page : run.Pages()) {
        SCOPED_TRACE(page.filename().string());
        const std::string html = testsupport::ReadFileBytes(page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), size); it != std::sregex_iterator(); ++it) {
            ++sizes;
            EXPECT_GE(std::stoi((*it)[1].str()), 10) << (*it)[0].str();
        }
    }
    EXPECT_GT(sizes, 0);
}

// The export dialog's switches on (legend, database page, rankings by map name): every page the
// template site can write so far, over the example collection, framed by the default templates.
TEST(ExampleSite, WithEverySwitchOnThePagesBuiltSoFarAreAllLinkedAndResolve)
{
    testsupport::TempHome outer;
    const fs::path database = outer.path() / "example.kvd";
    MakeEmptyCollection(database);
    ExampleRun imported(database);
    ASSERT_EQ(imported.result.ExitStatus, 0) << imported.out.str();
    ASSERT_TRUE(imported.result.Saved);

    store::Collection collection;
    collection.KVOptions = store::StartupKVOptions();
    shared::TableView currentView = shared::TableView::Ranking;
    testsupport::RecordingUserInterface ui;
    ASSERT_EQ(store::LoadDataBase(collection, database.string(), currentView, ui, {}), store::LoadResult::Opened);
    collection.KVOptions.HTMLDir = imported.site.string() + "/";
    collection.KVOptions.ExRanking = 1;
    collection.KVOptions.SortBy = shared::TypeOfScoreId::Frags;

    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    views::ViewContext view{collection, selection, results, display, controls, ui};
    exporting::ExportRequest request(exporting::ExportRunMode::Interactive, collection.KVOptions, collection, selection,
                                     ui);
    request.ProgramFolder = testsupport::SeededProgramFolder();
    request.FirstPatchName = std::string(shared::AllPatches);
    exporting::SetBuiltInSections(request.Sections, view);
    templatesite::PlugTemplateSite(request, view, templatesite::TemplateSiteSwitches{1, 1, 1});
    EXPECT_EQ(exporting::ExportHtml(request), exporting::ExportOutcome::Done)
        << ::testing::PrintToString(ui.messages) << ::testing::PrintToString(ui.statusTexts);
    store::DeleteWorkingCopy(collection);

    const fs::path& site = imported.site;
    for (const char* page : {"indmain.html", "legend.html", "dbinfo.html", "indmbn.html", "rank0.html", "korvalo.css"})
        EXPECT_TRUE(fs::is_regular_file(site / page)) << page;
    const std::string front = testsupport::ReadFileBytes(site / "indmain.html");
    for (const char* link : {"'rank0.html'", "'indmbn.html'", "'dbinfo.html'", "'legend.html'"})
        EXPECT_THAT(front, HasSubstr(link));
    // q2dm1 is stored as "q2dm1" and "Q2DM1": one name with two maps.
    const std::string databaseInfo = testsupport::ReadFileBytes(site / "dbinfo.html");
    EXPECT_THAT(databaseInfo, HasSubstr("<td class='celltext'>q2dm1 [2]</td>"));
    EXPECT_THAT(databaseInfo, HasSubstr("<td class='celltext'>Totals/ Av</td>"));
    EXPECT_TRUE(fs::is_regular_file(site / "rankmn1-0.html"));
    EXPECT_THAT(testsupport::BrokenSiteLinks(site), IsEmpty());
}
