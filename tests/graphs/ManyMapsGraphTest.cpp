// The game graph of a game of many maps as the sites draw it (GRAPH<game>M-1, 600 x 400): the plot
// keeps most of the picture, the footer a fifth at most, and the map numbers do not overlap.

#include "graphs/ChartImageService.h"
#include "graphs/ChartRenderer.h"
#include "graphs/ManyMapsChecks.h"
#include "program/Program.h"
#include "shared/ProgramFolder.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"
#include "support/MainWindowFixture.h"
#include "support/RecordingUserInterface.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ManyMapsGameGraph : public ::testing::TestWithParam<int>
{
protected:
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program{shared::ProgramFolder(), ui};

    void SetUp() override
    {
        ASSERT_TRUE(program.New().has_value());
        const fs::path log = mainwindowtest::WriteManyMaps(home, "busy.log", GetParam());
        program.ImportLogs({{log.string()}, "", 1, std::nullopt});
        ASSERT_EQ(program.Collection().GameCount, 1);
        ASSERT_EQ(program.Collection().MapCount, GetParam());
    }

    shared::Id Game() const { return program.Collection().GameIDs[0]; }

    site::GraphImageRequest GameImage(const fs::path& folder)
    {
        site::GraphImageRequest request;
        request.Folder = folder;
        request.FileName = "GRAPH" + std::to_string(Game()) + "M-1.PNG";
        request.Game = Game();
        request.Width = 600;
        request.Height = 400;
        request.MapGrid = true;
        return request;
    }
};

// The chart of the game's image, laid out as the image renders it.
TEST_P(ManyMapsGameGraph, TheSiteImageKeepsThePlotAndSeparatesTheMapNumbers)
{
    stats::graph::GraphChoices choices;
    choices.GraphGameID = Game();
    choices.WindowWidthPixels = 600;
    const stats::graph::GraphRun run = stats::graph::DisplayData(program.Collection(), choices, ui);
    stats::graph::ChartOptions options;
    graphs::MeasureInChartFont(options, QSizeF(600, 400));
    const stats::graph::ChartModel model = stats::graph::DrawGraph(program.Collection(), run, options);

    graphs::ChartView view;
    view.SetModel(model);
    view.resize(600, 400);
    QCoreApplication::processEvents();
    view.chart()->resize(QSizeF(600, 400));
    QCoreApplication::processEvents();
    graphstest::ExpectReadableManyMapsChart(view, GetParam(), 0.55);

    // The image itself is drawn at its size.
    graphs::ChartImageService service;
    const site::GraphImageResult image = service.SaveGraphImage(GameImage(home.path()), program.Collection(), ui);
    ASSERT_TRUE(image.Drawn) << image.Message;
    QByteArray bytes = QByteArray::fromStdString(image.Bytes);
    QBuffer buffer(&bytes);
    EXPECT_EQ(QImageReader(&buffer).size(), QSize(600, 400));
}

// The game graphs for people to look at: site-images/many-maps-<n>.png.
TEST_P(ManyMapsGameGraph, Screenshot)
{
    const fs::path folder = testsupport::ScreenshotFolder() / "site-images";
    fs::create_directories(folder);
    graphs::ChartImageService service;
    const site::GraphImageResult image = service.SaveGraphImage(GameImage(folder), program.Collection(), ui);
    ASSERT_TRUE(image.Drawn) << image.Message;
    std::ofstream(folder / ("many-maps-" + std::to_string(GetParam()) + ".png"), std::ios::binary) << image.Bytes;
}

INSTANTIATE_TEST_SUITE_P(Maps, ManyMapsGameGraph, ::testing::Values(30, 90, 400));

} // namespace
