// The map grid laid out on a chart's plot area: a line at every map start with room around it,
// and map numbers that never overlap, thinned to every k-th map when a chart of many maps has no
// room for all; where starts crowd, only the numbered maps keep their lines.

#include "stats/graph/MapGridLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace stats::graph;
using ::testing::ElementsAre;

double SevenPerCharacter(std::string_view text) { return 7.0 * static_cast<double>(text.size()); }

// The overlay of maps whose spans (in frags) follow one another from 0.
MapGridOverlay MapsOfSpans(const std::vector<double>& spans)
{
    MapGridOverlay grid;
    grid.Visible = true;
    double from = 0.0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const double to = from + spans[i];
        if (i > 0)
            grid.LineX.push_back(from);
        grid.Numbers.push_back(
            {std::to_string(i + 1), from, i + 1 < spans.size() ? std::optional<double>(to) : std::nullopt});
        from = to;
    }
    return grid;
}

std::vector<std::string> Texts(const MapGridLayout& layout)
{
    std::vector<std::string> texts;
    for (const PlacedText& number : layout.Numbers)
        texts.push_back(number.Text);
    return texts;
}

void ExpectApart(const MapGridLayout& layout)
{
    for (std::size_t i = 1; i < layout.Numbers.size(); ++i)
        EXPECT_LE(layout.Numbers[i - 1].Right() + MapNumberGap, layout.Numbers[i].Left)
            << layout.Numbers[i - 1].Text << " and " << layout.Numbers[i].Text << " overlap";
}

TEST(MapGridLayout, ManyMapsAreNumberedEveryKthWithALineAtEachStartThatHasRoom)
{
    struct Case
    {
        int maps;
        int step; // the smallest of 1, 2, 5, 10, 20, ... that gives a map's span room for "NN" + gap
        std::size_t numbered;
        std::size_t lines;
    };
    // A plot 500 pixels wide: 4 maps have room for every number; 30 maps leave 16.7 px a map for a
    // number of 14 px and the gap; 90 maps 5.6 px; 400 maps 1.25 px for "400" (21 px). The last
    // number is moved in from the plot's right edge; "400" would then touch "380" and is left out.
    // Starts 1.25 px apart keep only the numbered maps' lines: 20, 40, ..., 380.
    const Case cases[] = {{4, 1, 4, 3}, {30, 2, 15, 29}, {90, 5, 18, 89}, {400, 20, 19, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maps);
        const MapGridOverlay grid = MapsOfSpans(std::vector<double>(static_cast<std::size_t>(c.maps), 10.0));
        const PlotFrame plot{50.0, 30.0, 550.0, 330.0, 0.0, 10.0 * c.maps};
        const MapGridLayout layout = LayOutMapGrid(grid, plot, SevenPerCharacter, 14.0);
        EXPECT_EQ(layout.Step, c.step);
        const double span = 500.0 / c.maps;
        ASSERT_EQ(layout.LineX.size(), c.lines);
        for (const double x : layout.LineX)
            EXPECT_NEAR(std::remainder(x - 50.0, span), 0.0, 1e-9) << x << " is no map start";
        // Equal maps: every multiple of the step is numbered.
        ASSERT_EQ(layout.Numbers.size(), c.numbered);
        for (std::size_t i = 0; i < layout.Numbers.size(); ++i) {
            const PlacedText& number = layout.Numbers[i];
            EXPECT_EQ(number.Text, std::to_string((i + 1) * static_cast<std::size_t>(c.step)));
            // 5 pixels left of the middle of its map, at the top of the plot, and inside it.
            const double middle = 50.0 + (std::stod(number.Text) - 0.5) * span;
            EXPECT_NEAR(number.Left, std::min(middle - 5.0, 550.0 - number.Width), 0.5);
            EXPECT_EQ(number.Top, 30.0);
            EXPECT_EQ(number.Height, 14.0);
            EXPECT_EQ(number.Width, SevenPerCharacter(number.Text));
            // A numbered map (but the first, at the plot's left edge) keeps its line.
            const double start = 50.0 + (std::stod(number.Text) - 1.0) * span;
            if (number.Text != "1") {
                EXPECT_THAT(layout.LineX, ::testing::Contains(::testing::DoubleNear(start, 1e-9))) << number.Text;
            }
        }
        ExpectApart(layout);
    }
}

// A busy server's day: 1,400 maps of mixed lengths (played out, cut short, a few marathons) on a
// plot 500 pixels wide. The lines stand apart, never two in a pixel column, so they shade the plot
// instead of stacking into dark bars; each numbered map and each map with room keeps its line.
TEST(MapGridLayout, FourteenHundredMapsOfMixedLengthsKeepTheirLinesApart)
{
    std::vector<double> spans;
    unsigned state = 12345;
    for (int m = 0; m < 1400; ++m) {
        state = state * 1103515245u + 12345u;
        const unsigned roll = (state >> 16) % 100;
        // Seconds: mostly 10 to 20 minutes, a tenth cut short within a minute, one in fifty left
        // running for four hours, as are the maps of one night on the empty server.
        const bool night = m >= 700 && m < 705;
        spans.push_back(night || roll >= 98 ? 14400.0 : roll < 10 ? 20.0 + roll * 4.0 : 600.0 + (roll - 10) * 7.0);
    }
    const MapGridOverlay grid = MapsOfSpans(spans);
    const double total = grid.Numbers.back().FromX + spans.back();
    const PlotFrame plot{60.0, 30.0, 560.0, 330.0, 0.0, total};
    const MapGridLayout layout = LayOutMapGrid(grid, plot, SevenPerCharacter, 14.0);
    const auto pixel = [&](double x) { return 60.0 + x / total * 500.0; };

    ASSERT_FALSE(layout.LineX.empty());
    std::vector<int> perColumn(600, 0);
    for (const double x : layout.LineX)
        ++perColumn[static_cast<std::size_t>(std::floor(x))];
    EXPECT_LE(*std::max_element(perColumn.begin(), perColumn.end()), 1);
    for (std::size_t i = 1; i < layout.LineX.size(); ++i)
        EXPECT_GE(layout.LineX[i] - layout.LineX[i - 1], MinMapLinesApart) << i;

    ASSERT_GT(layout.Numbers.size(), 5u);
    for (const PlacedText& number : layout.Numbers) {
        const std::size_t map = std::stoul(number.Text) - 1;
        if (map > 0) {
            EXPECT_THAT(layout.LineX, ::testing::Contains(::testing::DoubleNear(pixel(grid.Numbers[map].FromX), 1e-9)))
                << number.Text;
        }
    }
    // A start between two long maps has room on both sides.
    std::size_t roomy = 0;
    for (std::size_t i = 0; i < grid.LineX.size(); ++i) {
        const double x = pixel(grid.LineX[i]);
        const bool room = (i == 0 || x - pixel(grid.LineX[i - 1]) >= MinMapLinesApart) &&
                          (i + 1 == grid.LineX.size() || pixel(grid.LineX[i + 1]) - x >= MinMapLinesApart);
        if (room) {
            ++roomy;
            EXPECT_THAT(layout.LineX, ::testing::Contains(::testing::DoubleNear(x, 1e-9))) << "map " << i + 2;
        }
    }
    EXPECT_GT(roomy, 0u);
}

TEST(MapGridLayout, ANumberCrowdedByShortMapsIsLeftOutAndTheRestStay)
{
    // Maps 3 to 7 last a frag each between maps of a hundred: there is room on average, but 4 to 7
    // would stand on 3.
    const MapGridOverlay grid = MapsOfSpans({100, 100, 1, 1, 1, 1, 1, 100, 100, 100});
    const MapGridLayout layout = LayOutMapGrid(grid, {0.0, 0.0, 505.0, 300.0, 0.0, 505.0}, SevenPerCharacter, 14.0);
    // "10" at the right edge (the middle of its map, 455 - 5) stays where it is.
    EXPECT_EQ(layout.Numbers.back().Left, 450.0);
    EXPECT_EQ(layout.Step, 1);
    EXPECT_THAT(Texts(layout), ElementsAre("1", "2", "3", "8", "9", "10"));
    // The starts of maps 4 to 7 crowd between those of 3 and 8, a pixel apart: their lines would
    // darken one spot, and only the numbered maps 3 and 8 keep theirs.
    EXPECT_THAT(layout.LineX, ElementsAre(100.0, 200.0, 205.0, 305.0, 405.0));
    ExpectApart(layout);
}

TEST(MapGridLayout, NothingIsLaidOutWithoutAVisibleGridOrAPlotWithSpan)
{
    MapGridOverlay grid = MapsOfSpans({10, 10});
    const PlotFrame plot{0.0, 0.0, 200.0, 100.0, 0.0, 20.0};
    EXPECT_EQ(LayOutMapGrid(grid, plot, SevenPerCharacter, 14.0).Numbers.size(), 2u);
    for (const PlotFrame& empty :
         {PlotFrame{0.0, 0.0, 0.0, 100.0, 0.0, 20.0}, PlotFrame{0.0, 0.0, 200.0, 100.0, 5.0, 5.0}}) {
        const MapGridLayout layout = LayOutMapGrid(grid, empty, SevenPerCharacter, 14.0);
        EXPECT_TRUE(layout.LineX.empty());
        EXPECT_TRUE(layout.Numbers.empty());
    }
    grid.Visible = false;
    EXPECT_TRUE(LayOutMapGrid(grid, plot, SevenPerCharacter, 14.0).Numbers.empty());
}

} // namespace
