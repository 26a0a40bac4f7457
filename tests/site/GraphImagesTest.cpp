#include "site/ExportSession.h"
#include "site/GraphImages.h"
#include "stats/StatsFixture.h"
#include "support/RecordingGraphImages.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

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
