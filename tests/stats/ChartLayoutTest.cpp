// The chart's layout without a window: the legend names every series beside or under the plot and
// leaves the plot most of the chart, the footer follows the chart's size, and the bottom axis keeps
// only as many labels as stand apart.

#include "stats/graph/ChartLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace stats::graph;

// Text about as wide and high as the window layer's 9-point font draws it.
class NinePointMeasure final : public TextMeasure
{
public:
    double Width(std::string_view text, double scale) const override
    {
        double characters = 0;
        for (const char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return 5.8 * scale * characters;
    }
    double LineHeight(double scale) const override { return 14.0 * scale; }
};

// count players of long names (20 characters, the last ones telling them apart), a footer of maps
// names and a header, as a site's game graph has them.
ChartModel LongNamesChart(int count, int maps)
{
    ChartModel model;
    model.Drawable = true;
    model.Header = {"All Games/ All Maps/ All Weapons"};
    model.LeftAxis.Title = "Frags";
    model.BottomAxis.Title = "Time";
    for (int i = 0; i < count; ++i) {
        ChartSeries series;
        series.Title = "[Clan]LongPlayerN" + std::to_string(100 + i);
        model.Series.push_back(series);
    }
    model.FooterVisible = maps > 0;
    for (int m = 1; m <= maps; ++m)
        model.FooterEntries.push_back(" " + std::to_string(m) + ". q3dm" + std::to_string(m % 19));
    return model;
}

AxisTexts SiteAxes()
{
    AxisTexts axes;
    axes.LeftLabels = {"0.0", "50.0", "100.0", "150.0", "200.0"};
    axes.MinX = 457;
    axes.MaxX = 157768;
    return axes;
}

bool Apart(const Box& a, const Box& b)
{
    return a.Right() <= b.Left + 0.5 || b.Right() <= a.Left + 0.5 || a.Bottom() <= b.Top + 0.5 ||
           b.Bottom() <= a.Top + 0.5;
}

bool Inside(const Box& inner, const Box& outer)
{
    return inner.Left >= outer.Left - 0.5 && inner.Top >= outer.Top - 0.5 && inner.Right() <= outer.Right() + 0.5 &&
           inner.Bottom() <= outer.Bottom() + 0.5;
}

// Every series named once in order, each name whole or its start with an ellipsis, inside the
// chart, clear of the plot, the footer and the other names.
void ExpectEverySeriesNamed(const ChartModel& model, const ChartLayout& layout)
{
    const LegendLayout& legend = layout.Legend;
    ASSERT_EQ(legend.Entries.size(), model.Series.size());
    for (std::size_t i = 0; i < legend.Entries.size(); ++i) {
        const LegendSlot& entry = legend.Entries[i];
        SCOPED_TRACE(entry.Text);
        EXPECT_EQ(entry.Series, i);
        const std::string& title = model.Series[i].Title;
        if (entry.Text != title) {
            ASSERT_TRUE(entry.Text.ends_with("\xE2\x80\xA6"));
            EXPECT_TRUE(title.starts_with(entry.Text.substr(0, entry.Text.size() - 3)));
        }
        EXPECT_TRUE(Inside(entry.Marker, layout.Chart));
        EXPECT_TRUE(Inside(entry.Label, layout.Chart));
        EXPECT_TRUE(Apart(entry.Label, layout.Plot));
        if (!layout.Footer.Lines.empty()) {
            EXPECT_TRUE(Apart(entry.Label, layout.Footer.Area));
        }
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_TRUE(Apart(entry.Label, legend.Entries[j].Label)) << legend.Entries[j].Text;
    }
}

void ExpectBottomLabelsApart(const ChartLayout& layout)
{
    ASSERT_GE(layout.BottomLabels.size(), 2u);
    EXPECT_EQ(layout.BottomTickCount, static_cast<int>(layout.BottomLabels.size()));
    for (std::size_t i = 1; i < layout.BottomLabels.size(); ++i)
        EXPECT_LT(layout.BottomLabels[i - 1].Right(), layout.BottomLabels[i].Left)
            << layout.BottomLabels[i - 1].Text << " runs into " << layout.BottomLabels[i].Text;
}

// Thirty players of long names at the sizes a site's graph images take: the plot keeps half the
// width and most of the height, every player is named, no two bottom labels run together.
TEST(ChartLayout, ThirtyLongNamesLeaveThePlotMostOfEverySiteImage)
{
    const ChartModel model = LongNamesChart(30, 40);
    for (const auto& [width, height] : {std::pair{600.0, 400.0}, {700.0, 350.0}, {800.0, 600.0}, {1024.0, 768.0}}) {
        SCOPED_TRACE(std::to_string(int(width)) + " x " + std::to_string(int(height)));
        const ChartLayout layout = LayOutChart(model, width, height, SiteAxes(), NinePointMeasure());
        EXPECT_GE(layout.Plot.Width, 0.5 * width);
        EXPECT_GT(layout.Plot.Height, 0.5 * height);
        ExpectEverySeriesNamed(model, layout);
        // Wide enough for whole names in a smaller font.
        EXPECT_FALSE(layout.Legend.Shortened);
        ExpectBottomLabelsApart(layout);
        EXPECT_TRUE(Inside(layout.Footer.Area, layout.Chart));
        EXPECT_LE(layout.Footer.Area.Height, 0.2 * height);
    }
}

// A quarter of the graphs window at its first size: every one of 30 series named (shortened where
// the width asks), the plot still there, the footer inside the chart.
TEST(ChartLayout, AQuarterOfTheWindowNamesThirtySeriesAndKeepsItsPlot)
{
    for (const int count : {20, 30}) {
        ChartModel model = LongNamesChart(count, 12);
        for (std::size_t i = 0; i < model.Series.size(); ++i)
            model.Series[i].Title = (i < 9 ? "Player0" : "Player") + std::to_string(i + 1);
        SCOPED_TRACE(count);
        // The window's runs are shorter than a site's game: fewer frags along the bottom.
        AxisTexts axes = SiteAxes();
        axes.MaxX = 930;
        const ChartLayout layout = LayOutChart(model, 367, 150, axes, NinePointMeasure());
        ExpectEverySeriesNamed(model, layout);
        EXPECT_FALSE(layout.Legend.Shortened);
        EXPECT_GE(layout.Plot.Width, 0.35 * 367);
        EXPECT_GE(layout.Plot.Height, 30.0);
        ExpectBottomLabelsApart(layout);
        EXPECT_TRUE(Inside(layout.Footer.Area, layout.Chart));
    }
}

// The legend goes under the plot where the chart is narrow and high, and beside it where it is wide;
// it takes a smaller font before it shortens a name.
TEST(ChartLayout, TheLegendGoesWhereTheNamesReadBest)
{
    const ChartModel model = LongNamesChart(8, 0);
    const ChartLayout wide = LayOutChart(model, 900, 500, SiteAxes(), NinePointMeasure());
    EXPECT_FALSE(wide.Legend.Below);
    EXPECT_EQ(wide.Legend.Columns, 1);
    EXPECT_EQ(wide.Legend.Scale, 1.0);

    const ChartLayout narrow = LayOutChart(model, 300, 600, SiteAxes(), NinePointMeasure());
    EXPECT_TRUE(narrow.Legend.Below);
    ExpectEverySeriesNamed(model, narrow);
    EXPECT_GE(narrow.Plot.Top + narrow.Plot.Height, 0.0);
    EXPECT_LE(narrow.Plot.Bottom(), narrow.Legend.Area.Top);

    // No legend asked for, or no room at all: the plot takes the whole width.
    ChartModel hidden = model;
    hidden.LegendVisible = false;
    EXPECT_TRUE(LayOutChart(hidden, 900, 500, SiteAxes(), NinePointMeasure()).Legend.Entries.empty());
    EXPECT_TRUE(LayOutChart(LongNamesChart(30, 0), 100, 60, SiteAxes(), NinePointMeasure()).Legend.Entries.empty());
}

// The footer is broken for the size it is laid out at: a smaller chart takes more lines, cut to a
// fifth of its height with the count of the maps left out; an edited footer keeps its lines.
TEST(ChartLayout, TheFooterFollowsTheChartsSize)
{
    const ChartModel model = LongNamesChart(3, 60);
    const ChartLayout big = LayOutChart(model, 1600, 900, SiteAxes(), NinePointMeasure());
    const ChartLayout small = LayOutChart(model, 367, 150, SiteAxes(), NinePointMeasure());
    EXPECT_GT(small.Footer.Lines.size(), 0u);
    EXPECT_LE(small.Footer.Area.Height, 0.2 * 150);
    EXPECT_THAT(small.Footer.Lines.back(), ::testing::HasSubstr(" more"));
    for (const std::string& line : small.Footer.Lines)
        EXPECT_LE(NinePointMeasure().Width(line, 1.0), 367 * 0.8) << line;
    EXPECT_LT(big.Footer.Lines.size() * 1000 / 1600, small.Footer.Lines.size() * 1000 / 367 + 1);
    EXPECT_EQ(big.Footer.Lines.back().find(" more"), std::string::npos);

    ChartModel edited = model;
    edited.FooterEntries.clear();
    edited.Footer = {"Spring Cup"};
    EXPECT_THAT(LayOutChart(edited, 367, 150, SiteAxes(), NinePointMeasure()).Footer.Lines,
                ::testing::ElementsAre("Spring Cup"));
}

TEST(ChartLayout, ShortenedTextKeepsWholeCharactersAndEndsWithAnEllipsis)
{
    const NinePointMeasure measure;
    EXPECT_EQ(ShortenedText("Player01", 100, 1.0, measure), "Player01");
    EXPECT_EQ(ShortenedText("Player01", 5.8 * 5, 1.0, measure), "Play\xE2\x80\xA6");
    EXPECT_EQ(ShortenedText("\xC3\x84sir\xC3\xB6k", 5.8 * 3, 1.0, measure), "\xC3\x84s\xE2\x80\xA6");
    EXPECT_EQ(ShortenedText("Player01", 3, 1.0, measure), "");
}

} // namespace
