#pragma once
// What a game graph of many maps must keep as drawn: the plot most of the chart, the footer at
// most a fifth of it, and map numbers that never overlap, read from the chart's own layout.

#include "graphs/ChartRenderer.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/MapGridLayout.h"

#include <QChart>

#include <gtest/gtest.h>

#include <string>

namespace graphstest {

// At least this share of the chart's width is the plot, whatever the number of maps.
inline constexpr double PlotShareOfWidth = 0.55;

// The share of the height is asked of the caller: the header, the axis labels and titles take a
// fixed height, which is a larger share of a lower chart.
inline void ExpectReadableManyMapsChart(graphs::ChartView& view, int maps, double plotShareOfHeight)
{
    SCOPED_TRACE(std::to_string(maps) + " maps");
    const stats::graph::ChartModel& model = view.Model();
    ASSERT_TRUE(model.Drawable);
    const QRectF chart = view.chart()->mapRectToScene(view.chart()->rect());
    const QRectF plot = view.chart()->mapRectToScene(view.chart()->plotArea());
    ASSERT_GT(chart.height(), 0.0);
    EXPECT_GE(plot.height(), plotShareOfHeight * chart.height())
        << "plot " << plot.height() << " of " << chart.height();
    EXPECT_GE(plot.width(), PlotShareOfWidth * chart.width()) << "plot " << plot.width() << " of " << chart.width();
    // The footer names what it can in a fifth of the height (a chart of 300 pixels has room for
    // some lines).
    EXPECT_TRUE(model.FooterVisible);
    const stats::graph::FooterLayout& footer = view.Layout().Footer;
    EXPECT_GT(footer.Area.Height, 0);
    EXPECT_LE(footer.Area.Height, chart.height() / 5.0);

    const stats::graph::MapGridLayout grid = graphs::MapGridOf(*view.chart(), model.MapGrid);
    // A line at every map start but the first (a start after the run's last sample has none)
    // while the starts stand apart; where they crowd, at the numbered maps only, never two lines
    // in one pixel column.
    EXPECT_LE(grid.LineX.size(), model.MapGrid.LineX.size());
    if (plot.width() / maps >= 2.0 * stats::graph::MinMapLinesApart) {
        EXPECT_GE(grid.LineX.size() + 2, static_cast<std::size_t>(maps));
    }
    for (std::size_t i = 1; i < grid.LineX.size(); ++i)
        EXPECT_GE(grid.LineX[i] - grid.LineX[i - 1], stats::graph::MinMapLinesApart) << i;
    ASSERT_FALSE(grid.Numbers.empty());
    EXPECT_GE(grid.LineX.size() + 1, grid.Numbers.size());
    for (std::size_t i = 0; i < grid.Numbers.size(); ++i) {
        const stats::graph::PlacedText& number = grid.Numbers[i];
        EXPECT_EQ(std::stoi(number.Text) % grid.Step, 0) << number.Text;
        EXPECT_GE(number.Left, plot.left()) << number.Text;
        EXPECT_LE(number.Right(), plot.right()) << number.Text;
        if (i > 0) {
            EXPECT_LE(grid.Numbers[i - 1].Right(), number.Left)
                << grid.Numbers[i - 1].Text << " overlaps " << number.Text;
        }
    }
    // Not thinned more than the room asks: a number every ~70 pixels at the least.
    EXPECT_GE(static_cast<double>(grid.Numbers.size()), plot.width() / 70.0 - 1.0);

    // The footer names the maps in order, "1. name 2. name ...": one that could not name every map
    // ends with how many it left out.
    ASSERT_FALSE(footer.Lines.empty());
    std::size_t named = 0;
    for (const std::string& line : footer.Lines)
        while (line.find(std::to_string(named + 1) + ". ") != std::string::npos)
            ++named;
    ASSERT_GT(named, 0u);
    ASSERT_LE(named, static_cast<std::size_t>(maps));
    if (named < static_cast<std::size_t>(maps)) {
        EXPECT_TRUE(
            footer.Lines.back().ends_with(stats::graph::MoreEntriesText(static_cast<std::size_t>(maps) - named)))
            << footer.Lines.back();
    } else {
        EXPECT_EQ(footer.Lines.back().find(" ... and "), std::string::npos) << footer.Lines.back();
    }
}

} // namespace graphstest
