#include "site/ExportSession.h"
#include "site/GraphImages.h"
#include "stats/StatsFixture.h"
#include "support/RecordingGraphImages.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct GraphImageExport
{
    testsupport::TempHome home;
    statstest::CollectionBuilder builder;
    shared::SelectionState selection;
    testsupport::RecordingUserInterface ui;
    site::ExportRequest request{site::ExportRunMode::Unattended, builder.c.KVOptions, builder.c, selection, ui};
    site::ExportSession session{request, builder.c.KVOptions, builder.c, selection, ui, {}, {}, site::PageWriting(ui)};

    GraphImageExport() { builder.c.KVOptions.HTMLDir = home.path().string() + "/"; }

    std::filesystem::path Images() const { return home.path() / "images"; }
};

site::GraphImageRequest Image(std::string name, int width = 700, int height = 350)
{
    site::GraphImageRequest image;
    image.FileName = std::move(name);
    image.Width = width;
    image.Height = height;
    return image;
}

TEST(GraphImages, WithoutARendererNothingIsWrittenAndNothingSaid)
{
    GraphImageExport run;
    EXPECT_FALSE(site::SaveGraphImage(run.session, Image("GRAPH1M2.JPG")));
    EXPECT_FALSE(std::filesystem::exists(run.Images() / "GRAPH1M2.JPG"));
    EXPECT_THAT(run.ui.statusTexts, IsEmpty());
    EXPECT_THAT(run.ui.messages, IsEmpty());
}

TEST(GraphImages, TheServiceWritesIntoTheImagesFolderUnderTheLinkedName)
{
    GraphImageExport run;
    testsupport::RecordingGraphImages images;
    run.request.GraphImages = &images;
    auto image = Image("GRAPH3M17.png", 640, 480);
    image.Game = 3;
    image.Map = 17;
    image.MapIndex = 4;
    image.TeamGraph = true;

    EXPECT_TRUE(site::SaveGraphImage(run.session, image));
    ASSERT_EQ(images.requests.size(), 1u);
    const auto& asked = images.requests[0];
    EXPECT_EQ(asked.Folder, run.Images());
    EXPECT_EQ(asked.FileName, "GRAPH3M17.png");
    EXPECT_EQ(asked.Game, 3);
    EXPECT_EQ(asked.MapIndex, 4);
    EXPECT_TRUE(asked.TeamGraph);
    EXPECT_EQ(asked.Width, 640);
    EXPECT_TRUE(std::filesystem::is_regular_file(run.Images() / "GRAPH3M17.png"));
}

TEST(GraphImages, AStagedImageWaitsBesideTheSiteAndIsPublishedWithThePages)
{
    GraphImageExport run;
    testsupport::RecordingGraphImages images;
    run.request.GraphImages = &images;
    run.home.Write("images/GRAPH3M17.png", "old picture");
    ASSERT_TRUE(site::BeginStagedPages(run.home.path(), run.session.Writing));
    const auto staging = run.session.Writing.StagingFolder;
    EXPECT_EQ(staging, site::BesideStagingFolder(run.home.path()));
    EXPECT_NE(staging.parent_path(), run.home.path());

    EXPECT_TRUE(site::SaveGraphImage(run.session, Image("GRAPH3M17.png", 640, 480)));
    EXPECT_EQ(testsupport::ReadFileBytes(run.Images() / "GRAPH3M17.png"), "old picture");
    EXPECT_EQ(testsupport::ReadFileBytes(staging / "images" / "GRAPH3M17.png"), "image 640x480\n");

    ASSERT_TRUE(site::PublishStagedPages(run.session.Writing));
    EXPECT_EQ(testsupport::ReadFileBytes(run.Images() / "GRAPH3M17.png"), "image 640x480\n");
    EXPECT_FALSE(std::filesystem::exists(staging));
    EXPECT_FALSE(run.session.Writing.Withdrawn);
}

TEST(GraphImages, AnImageThatCannotBeWrittenIsSaidAndKeepsTheExportFromPublishing)
{
    GraphImageExport run;
    testsupport::RecordingGraphImages images;
    run.request.GraphImages = &images;
    run.session.Writing.WriteFile = [](const std::filesystem::path&, const std::string&) {
        return std::make_error_code(std::errc::no_space_on_device);
    };
    ASSERT_TRUE(site::BeginStagedPages(run.home.path(), run.session.Writing));
    EXPECT_FALSE(site::SaveGraphImage(run.session, Image("GRAPH3M17.png")));
    EXPECT_TRUE(run.session.Writing.WriteFailed);
    // Kept for the export's one message at its end, not shown on its own.
    EXPECT_TRUE(run.ui.messages.empty());
    EXPECT_THAT(run.session.Writing.FirstFailure, ::testing::HasSubstr("Could not write the graph image "));
    EXPECT_THAT(run.session.Writing.FirstFailure, ::testing::HasSubstr("GRAPH3M17.png"));
    site::DiscardStagedPages(run.session.Writing);
    EXPECT_TRUE(run.session.Writing.Withdrawn);
    EXPECT_FALSE(std::filesystem::exists(run.Images() / "GRAPH3M17.png"));
}

TEST(GraphImages, ARefusalOfTheServiceIsNoImageAndIsSaidOncePerExport)
{
    GraphImageExport run;
    testsupport::RecordingGraphImages images;
    images.refuse = [](const site::GraphImageRequest&) { return true; };
    run.request.GraphImages = &images;

    EXPECT_FALSE(site::SaveGraphImage(run.session, Image("GRAPH1M1.JPG")));
    EXPECT_FALSE(site::SaveGraphImage(run.session, Image("GRAPH1M2.JPG")));
    EXPECT_EQ(images.requests.size(), 2u);
    EXPECT_THAT(run.ui.statusTexts, ElementsAre(images.refusal));
    EXPECT_FALSE(std::filesystem::exists(run.Images() / "GRAPH1M1.JPG"));
}

TEST(GraphImages, RequestsThatCannotBeWrittenNeverReachTheService)
{
    struct Case
    {
        site::GraphImageRequest image;
        const char* says;
    };
    const Case cases[] = {
        {Image("GRAPH1M1.PIC"), "\"pic\" cannot be written"},
        {Image("GRAPH1M1.gif"), "\"gif\" is not one of"},
        {Image("GRAPH1M1"), "\"\" is not one of"},
        {Image("GRAPH1M1.PNG", 0, 350), "outside 30 to 30000"},
        {Image("GRAPH1M1.PNG", 700, 40000), "outside 30 to 30000"},
        {Image("../GRAPH1M1.PNG"), "not a file name"},
    };
    for (const auto& c : cases) {
        GraphImageExport run;
        testsupport::RecordingGraphImages images;
        run.request.GraphImages = &images;
        EXPECT_FALSE(site::SaveGraphImage(run.session, c.image)) << c.image.FileName;
        EXPECT_THAT(images.requests, IsEmpty()) << c.image.FileName;
        ASSERT_EQ(run.ui.statusTexts.size(), 1u) << c.image.FileName;
        EXPECT_THAT(run.ui.statusTexts[0], ::testing::HasSubstr(c.says));
    }
    EXPECT_EQ(site::GraphImageRequestProblem(Image("GRAPH1M1.JPG", 30, 30000)), "");
}

TEST(GraphImages, MapPageImageNamesAreUpperCase)
{
    EXPECT_EQ(site::MapGraphImageName(3, 17, "jpg"), "GRAPH3M17.JPG");
    EXPECT_EQ(site::MapGraphImageName(3, -1, "png"), "GRAPH3M-1.PNG");
    EXPECT_EQ(site::MapGraphImageName(-1, -1, "jpg"), "GRAPH-1M-1.JPG");
}

} // namespace
