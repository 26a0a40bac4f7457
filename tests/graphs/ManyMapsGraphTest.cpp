// The game graph of a game of many maps as the sites draw it (GRAPH<game>M-1, 600 x 400): the plot
// keeps most of the picture, the footer a fifth at most, and the map numbers do not overlap.

#include "graphs/ChartImageService.h"
#include "graphs/ChartRenderer.h"
#include "graphs/ManyMapsChecks.h"
#include "program/Program.h"
#include "shared/ProgramFolder.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"
#include "support/SeededFolder.h"
#include "support/MainWindowFixture.h"
#include "support/RecordingUserInterface.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ManyMapsGameGraph : public ::testing::TestWithParam<int>
{
protected:
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program{testsupport::SeededProgramFolder(), ui};

    void SetUp() override
    {
        ASSERT_TRUE(program.New().has_value());
        const fs::path log = mainwindowtest::WriteManyMaps(home, "busy.log", GetParam());
        program.ImportLogs({{log.string()}, "", 1, std::nullopt});
        ASSERT_EQ(program.Collection().GameCount, 1);
        ASSERT_EQ(program.Collection().MapCount, GetParam());
    }

    shared::Id Game() const { return program.Collection().GameIDs[0]; }

    // The chart model of the game's image, made as the image makes it (600 x 400).
    stats::graph::ChartModel GameChart()
    {
        stats::graph::GraphChoices choices;
        choices.GraphGameID = Game();
        choices.WindowWidthPixels = 600;
        const stats::graph::GraphRun run = stats::graph::DisplayData(program.Collection(), choices, ui);
        stats::graph::ChartOptions options;
        graphs::MeasureInChartFont(options, QSizeF(600, 400));
        return stats::graph::DrawGraph(program.Collection(), run, options);
    }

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
    const stats::graph::ChartModel model = GameChart();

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

// How much the map grid darkens the plot of the game's image below its numbers, from the picture
// drawn with the grid and the same picture without it: the darkest row of the plot, the share of
// the plot's columns the lines touch, and the plot as a whole (0: untouched, 1: black).
struct GridShade
{
    double DarkestRow = 0.0;
    double ColumnsTouched = 0.0;
    double Whole = 0.0;
};

GridShade ShadeOfMapGrid(const stats::graph::ChartModel& model, QSize size)
{
    graphs::ChartView view;
    view.SetModel(model);
    const std::unique_ptr<graphs::ChartView> picture = view.PictureOf(size);
    const QRect plot = picture->chart()->mapRectToScene(picture->chart()->plotArea()).toAlignedRect();
    const stats::graph::MapGridLayout grid = graphs::MapGridOf(*picture->chart(), model.MapGrid);
    int top = plot.top();
    for (const stats::graph::PlacedText& number : grid.Numbers)
        top = std::max(top, static_cast<int>(std::ceil(number.Top + number.Height)));

    stats::graph::ChartModel bare = model;
    bare.MapGrid.Visible = false;
    const QImage with = graphs::RenderChartImage(model, size).convertToFormat(QImage::Format_RGB32);
    const QImage without = graphs::RenderChartImage(bare, size).convertToFormat(QImage::Format_RGB32);
    GridShade shade;
    std::vector<double> columns(static_cast<std::size_t>(plot.width()), 0.0);
    const int rows = plot.bottom() - top;
    for (int y = top; y < plot.bottom(); ++y) {
        double row = 0.0;
        for (int x = plot.left(); x < plot.right(); ++x) {
            const double darker = std::max(0, qGray(without.pixel(x, y)) - qGray(with.pixel(x, y))) / 255.0;
            row += darker;
            columns[static_cast<std::size_t>(x - plot.left())] += darker;
        }
        shade.DarkestRow = std::max(shade.DarkestRow, row / plot.width());
        shade.Whole += row;
    }
    shade.Whole /= static_cast<double>(rows) * plot.width();
    const auto touched = std::count_if(columns.begin(), columns.end(), [&](double c) { return c / rows > 0.02; });
    shade.ColumnsTouched = static_cast<double>(touched) / plot.width();
    return shade;
}

// However many maps, the lines shade the plot lightly: no row of dots runs across it as a dark
// band, and most columns stay as the series left them.
TEST_P(ManyMapsGameGraph, TheMapLinesShadeThePlotLightly)
{
    const stats::graph::ChartModel model = GameChart();
    ASSERT_TRUE(model.MapGrid.Visible);
    const GridShade shade = ShadeOfMapGrid(model, QSize(600, 400));
    EXPECT_LE(shade.DarkestRow, 0.08);
    EXPECT_LE(shade.ColumnsTouched, 0.5);
    EXPECT_LE(shade.Whole, 0.06);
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

INSTANTIATE_TEST_SUITE_P(Maps, ManyMapsGameGraph, ::testing::Values(30, 90, 400, 1376));

} // namespace
