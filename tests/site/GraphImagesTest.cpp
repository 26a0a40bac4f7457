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
    // Nothing of this export will be published: the next picture is not even drawn.
    EXPECT_FALSE(site::SaveGraphImage(run.session, Image("GRAPH3M18.png")));
    EXPECT_EQ(images.requests.size(), 1u);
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
        SCOPED_TRACE(c.image.FileName);
        GraphImageExport run;
        testsupport::RecordingGraphImages images;
        run.request.GraphImages = &images;
        EXPECT_FALSE(site::SaveGraphImage(run.session, c.image));
        // The next image of the export meets the same refusal: said once, as a failure.
        EXPECT_FALSE(site::SaveGraphImage(run.session, c.image));
        EXPECT_THAT(images.requests, IsEmpty());
        ASSERT_EQ(run.ui.messages.size(), 1u);
        EXPECT_THAT(run.ui.messages[0], ::testing::HasSubstr(c.says));
        EXPECT_EQ(run.session.GraphImagesNotWritten, run.ui.messages[0]);
        EXPECT_FALSE(std::filesystem::exists(run.Images()));
    }
    EXPECT_EQ(site::GraphImageRequestProblem(Image("GRAPH1M1.JPG", 30, 30000)), "");
}

// A format the service cannot write (a Qt image plugin this installation lacks) is a failure of
// the export said once, not a picture the service is asked for; the other formats go on.
TEST(GraphImages, AFormatTheServiceCannotWriteIsSaidOnceAndNothingIsDrawn)
{
    GraphImageExport run;
    testsupport::RecordingGraphImages images;
    images.unwritableFormats = {"jpg"};
    run.request.GraphImages = &images;

    EXPECT_FALSE(site::SaveGraphImage(run.session, Image("GRAPH1M1.JPG")));
    EXPECT_FALSE(site::SaveGraphImage(run.session, Image("DEBRIEF1-1.JPG")));
    EXPECT_THAT(images.requests, IsEmpty());
    EXPECT_THAT(run.ui.messages, ElementsAre(images.FormatProblem("jpg")));
    EXPECT_EQ(run.session.GraphImagesNotWritten, images.FormatProblem("jpg"));
    EXPECT_FALSE(std::filesystem::exists(run.Images() / "GRAPH1M1.JPG"));

    EXPECT_TRUE(site::SaveGraphImage(run.session, Image("GRAPH1M1.png")));
    EXPECT_TRUE(std::filesystem::is_regular_file(run.Images() / "GRAPH1M1.png"));
}

// A picture whose file is still encoding is linked at once; its file reaches the staging folder
// when the export waits for it, before anything is published.
TEST(GraphImages, AnImageStillEncodingIsLinkedAndWrittenBeforeThePagesArePublished)
{
    GraphImageExport run;
    testsupport::RecordingGraphImages images;
    images.encodeLater = true;
    run.request.GraphImages = &images;
    std::filesystem::create_directories(run.Images());
    ASSERT_TRUE(site::BeginStagedPages(run.home.path(), run.session.Writing));
    const auto staged = run.session.Writing.StagingFolder / "images";

    EXPECT_TRUE(site::SaveGraphImage(run.session, Image("GRAPH3M17.png", 640, 480)));
    EXPECT_TRUE(site::SaveGraphImage(run.session, Image("GRAPH3M18.png", 640, 480)));
    EXPECT_THAT(images.encoded, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(staged / "GRAPH3M17.png"));

    EXPECT_TRUE(site::FinishGraphImages(run.session));
    EXPECT_THAT(images.encoded, ElementsAre("GRAPH3M17.png", "GRAPH3M18.png"));
    EXPECT_THAT(run.session.PendingGraphImages, IsEmpty());
    EXPECT_EQ(testsupport::ReadFileBytes(staged / "GRAPH3M18.png"), "image 640x480\n");
    ASSERT_TRUE(site::PublishStagedPages(run.session.Writing));
    EXPECT_EQ(testsupport::ReadFileBytes(run.Images() / "GRAPH3M17.png"), "image 640x480\n");
    EXPECT_THAT(run.ui.messages, IsEmpty());
}

// The pictures waiting for their encoding are few and small together: past either limit the
// export writes the oldest before it draws on, so memory stays bounded on a site of any size.
TEST(GraphImages, OnlyAFewPicturesWaitForTheirEncoding)
{
    const auto most = site::MaxPendingGraphImages();
    struct Case
    {
        std::size_t images;
        int width;
        int height;
        std::size_t encodedBeforeTheEnd;
    };
    const Case cases[] = {
        {most, 700, 350, 0},
        {most + 3, 700, 350, 3},
        // Four of 16 million pixels may wait: the fifth and the sixth each send the oldest out.
        {6, 4000, 4000, 2},
        // A picture above the limit on its own waits for nobody.
        {2, 9000, 8000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.images) + " of " + std::to_string(c.width) + "x" + std::to_string(c.height));
        GraphImageExport run;
        testsupport::RecordingGraphImages images;
        images.encodeLater = true;
        run.request.GraphImages = &images;
        for (std::size_t i = 0; i < c.images; ++i)
            EXPECT_TRUE(
                site::SaveGraphImage(run.session, Image("GRAPH1M" + std::to_string(i) + ".png", c.width, c.height)));
        EXPECT_EQ(images.encoded.size(), c.encodedBeforeTheEnd);
        EXPECT_TRUE(std::filesystem::exists(run.Images() / "GRAPH1M0.png") == (c.encodedBeforeTheEnd > 0));
        EXPECT_TRUE(site::FinishGraphImages(run.session));
        EXPECT_EQ(images.encoded.size(), c.images);
        EXPECT_TRUE(std::filesystem::exists(run.Images() / ("GRAPH1M" + std::to_string(c.images - 1) + ".png")));
    }
}

// Its page links the picture already, so a file that cannot be encoded is a file that could not
// be written: the export publishes nothing, and says why once, at its end (no box of its own).
TEST(GraphImages, AnImageThatCannotBeEncodedOnceLinkedKeepsTheExportFromPublishing)
{
    GraphImageExport run;
    testsupport::RecordingGraphImages images;
    images.encodeLater = true;
    images.unencodable = {"GRAPH3M17.png"};
    run.request.GraphImages = &images;
    ASSERT_TRUE(site::BeginStagedPages(run.home.path(), run.session.Writing));

    EXPECT_TRUE(site::SaveGraphImage(run.session, Image("GRAPH3M17.png")));
    EXPECT_TRUE(site::SaveGraphImage(run.session, Image("GRAPH3M18.png")));
    EXPECT_FALSE(run.session.Writing.WriteFailed);
    EXPECT_FALSE(site::FinishGraphImages(run.session));
    EXPECT_TRUE(run.session.Writing.WriteFailed);
    EXPECT_TRUE(run.ui.messages.empty());
    EXPECT_THAT(run.session.Writing.FirstFailure, ::testing::HasSubstr("Could not write the graph image "));
    EXPECT_THAT(run.session.Writing.FirstFailure, ::testing::HasSubstr("could not be encoded as \"GRAPH3M17.png\""));
    // Once a file has failed, the export publishes nothing, so no later file is written.
    EXPECT_FALSE(std::filesystem::exists(run.session.Writing.StagingFolder / "images" / "GRAPH3M18.png"));
    // The export then discards what it staged: nothing is left beside the site.
    const std::filesystem::path staged = run.session.Writing.StagingFolder;
    site::DiscardStagedPages(run.session.Writing);
    EXPECT_FALSE(std::filesystem::exists(staged));
}

TEST(GraphImages, MapPageImageNamesAreUpperCase)
{
    EXPECT_EQ(site::MapGraphImageName(3, 17, "jpg"), "GRAPH3M17.JPG");
    EXPECT_EQ(site::MapGraphImageName(3, -1, "png"), "GRAPH3M-1.PNG");
    EXPECT_EQ(site::MapGraphImageName(-1, -1, "jpg"), "GRAPH-1M-1.JPG");
}

} // namespace
