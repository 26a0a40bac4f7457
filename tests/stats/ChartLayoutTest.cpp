// The chart's layout without a window: the legend names every series beside or under the plot and
// leaves the plot most of the chart, no two names alike, the footer follows the chart's size, and
// both axes keep only as many labels as stand whole, their titles only where they fit.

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
    axes.Left = {0.0, 187.0};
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

constexpr const char* Ellipsis = "\xE2\x80\xA6";

// text is title whole, or a start of it and an end of it around one ellipsis.
bool WholeOrStartAndEnd(const std::string& text, const std::string& title)
{
    if (text == title)
        return true;
    const std::size_t at = text.find(Ellipsis);
    if (at == std::string::npos || at == 0 || text.find(Ellipsis, at + 1) != std::string::npos)
        return false;
    const std::string start = text.substr(0, at), end = text.substr(at + 3);
    return title.starts_with(start) && title.ends_with(end) && start.size() + end.size() < title.size();
}

// Every series named once in order, each name whole or its start and end around an ellipsis, no
// two names alike, inside the chart, clear of the plot, the footer and the other names.
void ExpectEverySeriesNamed(const ChartModel& model, const ChartLayout& layout)
{
    const LegendLayout& legend = layout.Legend;
    ASSERT_EQ(legend.Entries.size(), model.Series.size());
    for (std::size_t i = 0; i < legend.Entries.size(); ++i) {
        const LegendSlot& entry = legend.Entries[i];
        SCOPED_TRACE(entry.Text);
        EXPECT_EQ(entry.Series, i);
        EXPECT_TRUE(WholeOrStartAndEnd(entry.Text, model.Series[i].Title)) << model.Series[i].Title;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(entry.Text, legend.Entries[j].Text) << model.Series[j].Title << " reads alike";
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
    for (std::size_t i = 1; i < layout.BottomLabels.size(); ++i) {
        EXPECT_LT(layout.BottomLabels[i - 1].Right(), layout.BottomLabels[i].Left)
            << layout.BottomLabels[i - 1].Text << " runs into " << layout.BottomLabels[i].Text;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(layout.BottomLabels[j].Text, layout.BottomLabels[i].Text) << "two labels read alike";
    }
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

// The time axis of a short map (a few frags along the bottom, the chart wide enough for eleven
// labels) and of longer spans: every label stands where the value it reads lies on the axis (a
// "7" drawn at 6.5 would tell a wrong time), no two read alike, and a span of whole numbers is
// labelled at whole steps of 1, 2 or 5 times a power of ten. Ends that are no whole numbers (set
// by hand) are labelled at steps as fine as they are written.
TEST(ChartLayout, AShortTimeAxisHasNoTwoLabelsAlike)
{
    struct Case
    {
        double MinX, MaxX, Width;
        std::vector<std::string> Labels; // empty: only apart and in place
    };
    const Case cases[] = {
        {1, 9, 900, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {0, 9, 900, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {1, 2, 900, {"1", "2"}},
        {3, 7, 900, {"3", "4", "5", "6", "7"}},
        {1, 12, 900, {"2", "4", "6", "8", "10", "12"}},
        {0, 13, 900, {"0", "2", "4", "6", "8", "10", "12"}},
        {1.5, 3.5, 900, {"1.6", "1.8", "2.0", "2.2", "2.4", "2.6", "2.8", "3.0", "3.2", "3.4"}},
        {0.25, 0.5, 900, {"0.25", "0.30", "0.35", "0.40", "0.45", "0.50"}},
        {457, 157768, 900, {"20000", "40000", "60000", "80000", "100000", "120000", "140000"}},
        // Ends set by hand far from 0: written to their last place, not to the first that comes
        // within a millionth of them ("99999.1" stood for 99999.07).
        {99999,
         99999.07,
         900,
         {"99999.00", "99999.01", "99999.02", "99999.03", "99999.04", "99999.05", "99999.06", "99999.07"}},
        {99999, 99999.07, 180, {}},
        {1, 9, 180, {}},
        {1, 12, 180, {}},
        {0, 1, 30, {"0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.MinX) + " to " + std::to_string(c.MaxX) + " at " + std::to_string(c.Width));
        AxisTexts axes;
        axes.Left = {0.0, 20.0};
        axes.MinX = c.MinX;
        axes.MaxX = c.MaxX;
        const ChartLayout layout = LayOutChart(LongNamesChart(2, 0), c.Width, 400, axes, NinePointMeasure());
        ASSERT_TRUE(layout.BottomLabelsShown);
        ExpectBottomLabelsApart(layout);
        std::vector<std::string> texts;
        for (const PlacedText& label : layout.BottomLabels) {
            texts.push_back(label.Text);
            const double at = label.Left + label.Width / 2.0;
            const double value = c.MinX + (at - layout.Plot.Left) / layout.Plot.Width * (c.MaxX - c.MinX);
            EXPECT_NEAR(std::stod(label.Text), value, 1e-9 * (c.MaxX - c.MinX)) << label.Text << " drawn at " << value;
        }
        if (!c.Labels.empty()) {
            EXPECT_EQ(texts, c.Labels);
        }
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

// Thirty names that differ only at their end, in the room a quarter of the window leaves each:
// shortened, each keeps its start and the end that tells it from the others.
TEST(ChartLayout, NamesThatDifferAtTheirEndNeverReadAlike)
{
    std::vector<std::string> names;
    for (int n = 1; n <= 26; ++n)
        names.push_back("NyxOsricPellR0" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    for (const char* name : {"NyxOsricPellRune", "NyxOsricPellRune2", "OsricPell", "OsricPell2"})
        names.emplace_back(name);
    ChartModel model = LongNamesChart(30, 12);
    for (std::size_t i = 0; i < names.size(); ++i)
        model.Series[i].Title = names[i];
    for (const auto& [width, height] : {std::pair{367.0, 150.0}, {385.0, 140.0}, {520.0, 300.0}}) {
        SCOPED_TRACE(std::to_string(int(width)) + " x " + std::to_string(int(height)));
        const ChartLayout layout = LayOutChart(model, width, height, SiteAxes(), NinePointMeasure());
        if (width < 500) {
            ASSERT_TRUE(layout.Legend.Shortened);
        }
        ExpectEverySeriesNamed(model, layout);
    }
    // Smaller site images, flat and in 3D: where a letter and the ellipsis are all a column holds,
    // thirty names read "Ny…" alike; such a legend is left out rather than shown.
    for (const auto& [width, height] : {std::pair{300.0, 110.0}, {320.0, 120.0}, {340.0, 130.0}, {280.0, 200.0}})
        for (const bool threeD : {false, true}) {
            SCOPED_TRACE(std::to_string(int(width)) + " x " + std::to_string(int(height)) + (threeD ? " 3D" : ""));
            model.ThreeD = threeD;
            const ChartLayout layout = LayOutChart(model, width, height, SiteAxes(), NinePointMeasure());
            if (!layout.Legend.Entries.empty()) {
                ExpectEverySeriesNamed(model, layout);
            }
        }
    model.ThreeD = false;

    // The room of a few letters: each text fits, differs from the others and keeps its own start
    // and end; a name that fits stays whole, and one name twice reads alike.
    const NinePointMeasure measure;
    struct Case
    {
        std::vector<std::string> Titles;
        double Width;
    };
    const Case cases[] = {
        {{"NyxOsricPellRune", "NyxOsricPellRune2"}, 5.8 * 9},
        {{"OsricPell", "OsricPell2", "Osric"}, 5.8 * 6},
        {{"[Clan]LongPlayerN100", "[Clan]LongPlayerN101", "[Clan]LongPlayerN110", "[Clan]LongPlayerN200"}, 5.8 * 8},
        // Alike at both ends: the middle is all that tells them apart.
        {{"Nyx_AAAA_Rune", "Nyx_BBBB_Rune"}, 5.8 * 11},
        {{"\xC3\x84sir\xC3\xB6k\xC3\xB6k1", "\xC3\x84sir\xC3\xB6k\xC3\xB6k2"}, 5.8 * 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Titles.front());
        const std::vector<std::string> shown = ShortenedApart(c.Titles, c.Width, 1.0, measure);
        ASSERT_EQ(shown.size(), c.Titles.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_LE(measure.Width(shown[i], 1.0), c.Width) << shown[i];
            EXPECT_TRUE(WholeOrStartAndEnd(shown[i], c.Titles[i])) << shown[i];
            if (measure.Width(c.Titles[i], 1.0) <= c.Width) {
                EXPECT_EQ(shown[i], c.Titles[i]);
            }
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(shown[i], shown[j]);
        }
    }
    EXPECT_EQ(ShortenedApart({"NyxOsricPellRune", "NyxOsricPellRune"}, 5.8 * 6, 1.0, measure),
              (std::vector<std::string>(2, "NyxOs\xE2\x80\xA6")));
    // A start another name begins with would read as that name, shown whole.
    EXPECT_EQ(ShortenedApart({"NyxOsricPellRune", "NyxOsricPellRune2"}, 5.8 * 16, 1.0, measure),
              (std::vector<std::string>{"NyxOsricPellRune", "NyxOsricPell\xE2\x80\xA6ne2"}));
}

// The value axis' labels for a span: free ends go out to a round step, as many labels as the room
// allows; fixed ends stay, and labels are written with the decimals their values need.
TEST(ChartLayout, TheValueAxisRoundsItsFreeEndsToTheLabelsThatFit)
{
    struct Case
    {
        const char* What;
        ValueSpan Span;
        int Most;
        std::vector<std::string> Labels;
    };
    const Case cases[] = {
        {"deaths", {0.0, 20000.0}, 6, {"0", "5000", "10000", "15000", "20000"}},
        {"deaths, low", {0.0, 20000.0}, 3, {"0", "10000", "20000"}},
        {"deaths, the ends only", {0.0, 20000.0}, 2, {"0", "20000"}},
        {"efficiency", {12.5, 87.25}, 6, {"0", "20", "40", "60", "80", "100"}},
        {"efficiency, low", {12.5, 87.25}, 3, {"0", "50", "100"}},
        {"rank", {1.0, 30.0}, 4, {"0", "10", "20", "30"}},
        {"suicides", {0.0, 3.0}, 6, {"0", "1", "2", "3"}},
        {"a fraction's span", {0.0, 1.0}, 6, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {"few suicides, counted whole", {0.0, 2.0, false, false, true}, 6, {"0", "1", "2"}},
        {"one suicide", {0.0, 1.0, false, false, true}, 6, {"0", "1"}},
        {"negative skill", {-350.0, 1720.0}, 4, {"-1000", "0", "1000", "2000"}},
        {"rel. frags", {-0.37, 0.42}, 6, {"-0.4", "-0.2", "0.0", "0.2", "0.4", "0.6"}},
        {"rel. frags, low", {-0.37, 0.42}, 5, {"-0.5", "0.0", "0.5"}},
        {"rel. frags, the ends only", {-0.37, 0.42}, 2, {"-0.5", "0.5"}},
        {"negative skill, the ends only", {-350.0, 1720.0}, 2, {"-500", "2000"}},
        {"bars from a fixed zero", {0.0, 17.0, true, false}, 6, {"0", "5", "10", "15", "20"}},
        {"a fixed low end off the step", {3.5, 17.0, true, false}, 3, {"3.5", "13.5", "23.5"}},
        {"both ends fixed, a round step", {0.0, 100.0, true, true}, 6, {"0", "20", "40", "60", "80", "100"}},
        {"both ends fixed, capped", {0.0, 17.34, true, true}, 4, {"0.0", "5.8", "11.6", "17.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const ValueTicks ticks = RoundTicks(c.Span, c.Most);
        EXPECT_EQ(ticks.Labels, c.Labels);
        EXPECT_EQ(ticks.Count, static_cast<int>(ticks.Labels.size()));
        EXPECT_LE(ticks.Minimum, c.Span.Low);
        EXPECT_GE(ticks.Maximum, c.Span.High);
        if (c.Span.LowFixed) {
            EXPECT_EQ(ticks.Minimum, c.Span.Low);
        }
        if (c.Span.HighFixed) {
            EXPECT_EQ(ticks.Maximum, c.Span.High);
        }
    }
}

// At the smallest sizes the value axis has room for its two ends alone. Data that dips below zero
// takes each end out to a round value of its own (the smaller no finer than a tenth of the
// larger), so the lines keep most of the plot and both labels read exactly as the ends stand.
TEST(ChartLayout, TwoValueLabelsAcrossZeroRoundEachEndOnItsOwn)
{
    struct Case
    {
        const char* What;
        ValueSpan Span;
        std::vector<std::string> Labels;
    };
    const Case cases[] = {
        {"frags dipping just below zero", {-10.0, 690.0}, {"-100", "1000"}},
        {"a dip of a fraction", {-0.013, 690.0}, {"-100", "1000"}},
        {"mostly below zero", {-690.0, 10.0}, {"-1000", "100"}},
        {"skill", {-350.0, 1720.0}, {"-500", "2000"}},
        {"rel. frags", {-0.37, 0.42}, {"-0.5", "0.5"}},
        {"rel. frags, a small dip", {-0.06, 0.42}, {"-0.1", "0.5"}},
        {"one frag either way", {-1.0, 1.0, false, false, true}, {"-1", "1"}},
    };
    const NinePointMeasure measure;
    for (const auto& [width, height] : {std::pair{300.0, 110.0}, std::pair{300.0, 90.0}})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.What << ", " << width << " x " << height);
            AxisTexts axes = SiteAxes();
            axes.Left = c.Span;
            const ChartLayout layout = LayOutChart(LongNamesChart(9, 12), width, height, axes, measure);
            const ValueTicks& ticks = layout.LeftTicks;
            ASSERT_EQ(ticks.Count, 2) << "the size leaves room for more labels";
            EXPECT_EQ(ticks.Labels, c.Labels);
            EXPECT_LE(ticks.Minimum, c.Span.Low);
            EXPECT_GE(ticks.Maximum, c.Span.High);
            EXPECT_EQ(std::stod(ticks.Labels.front()), ticks.Minimum);
            EXPECT_EQ(std::stod(ticks.Labels.back()), ticks.Maximum);
            EXPECT_GE((c.Span.High - c.Span.Low) / (ticks.Maximum - ticks.Minimum), 0.45);
        }
}

// A chart of each category's values at the sizes of four charts in the graphs window at its first
// size and of the sites' images, with 9 and 30 players: the value axis shows as many labels as
// stand whole one above the other as the chart library gives them room (its ends at least), the
// bottom axis' labels stand apart, and an axis title shows only where it fits whole.
TEST(ChartLayout, EveryCategoryReadsItsAxesAtEverySizeOfTheWindowAndTheSites)
{
    struct Range
    {
        const char* Category;
        ValueSpan Span;
    };
    const Range ranges[] = {{"Rank", {1.0, 30.0}},      {"Efficiency", {12.5, 87.25}}, {"Suicide", {0.0, 3.0}},
                            {"Deaths", {0.0, 20000.0}}, {"Skill", {-350.0, 1720.0}},   {"Rel. Frags", {-0.37, 0.42}},
                            {"Time", {0.0, 7260.0}}};
    // A quarter and a half of the window at its first size (793 x 416) and a little smaller, the
    // quarter of the window enlarged to 1100 x 700, and the sites' images.
    const std::pair<double, double> sizes[] = {{385, 160}, {773, 160}, {367, 150}, {540, 300},
                                               {385, 140}, {300, 110}, {600, 400}, {700, 350}};
    const NinePointMeasure measure;
    const double box = measure.LineHeight(1.0) + 1.0;
    for (const int players : {9, 30})
        for (const Range& range : ranges)
            for (const auto& [width, height] : sizes) {
                SCOPED_TRACE(::testing::Message()
                             << range.Category << ", " << players << " players, " << width << " x " << height);
                ChartModel model = LongNamesChart(players, 12);
                model.LeftAxis.Title = range.Category;
                AxisTexts axes = SiteAxes();
                axes.Left = range.Span;
                const ChartLayout layout = LayOutChart(model, width, height, axes, measure);
                const ValueTicks& ticks = layout.LeftTicks;
                ASSERT_TRUE(layout.LeftLabelsShown);
                ASSERT_GE(ticks.Count, 2);
                EXPECT_LE(ticks.Minimum, axes.Left.Low);
                EXPECT_GE(ticks.Maximum, axes.Left.High);
                // The chart library gives each of n labels an n-th of the axis' height (down to the
                // bottom margin) less 4 pixels above and below, and needs them apart on the plot.
                EXPECT_GE((height - layout.MarginBottom) / ticks.Count - 8.0, box);
                EXPECT_GE(layout.Plot.Height / (ticks.Count - 1), box);
                // As many as stand whole: one more would not.
                if (ticks.Count < MostLeftLabels) {
                    const ValueTicks more = RoundTicks(axes.Left, ticks.Count + 1);
                    if (more.Count > ticks.Count) {
                        EXPECT_FALSE((height - layout.MarginBottom) / more.Count - 10.0 >= box &&
                                     layout.Plot.Height / (more.Count - 1) >= box + 2.0)
                            << more.Count << " labels would have stood";
                    }
                }
                // The labels left of the plot, the title along it where it fits.
                double widest = 0;
                for (const std::string& label : ticks.Labels)
                    widest = std::max(widest, measure.Width(label, 1.0));
                EXPECT_LE(widest + 10.0, layout.Plot.Left);
                const double titleBox = measure.LineHeight(layout.LeftTitleScale) + 1.0;
                if (layout.LeftTitleShown) {
                    EXPECT_LE(measure.Width(range.Category, layout.LeftTitleScale) + 1.0, layout.Plot.Height);
                    EXPECT_GE(layout.LeftTitleScale, SmallestLegendScale - 1e-9);
                } else {
                    EXPECT_GT(measure.Width(range.Category, SmallestLegendScale) + 1.0, 0.8 * layout.Plot.Height);
                }
                // The chart library squeezes a value axis wider than 0.4 of the chart's room across.
                const double axisWidth = widest + 1.0 + 4.0 + 2.0 + (layout.LeftTitleShown ? titleBox + 4.0 : 0.0);
                EXPECT_LE(axisWidth, 0.4 * (width - layout.MarginLeft - layout.MarginRight));
                // And a bottom axis higher than 0.4 of the room down.
                ASSERT_TRUE(layout.BottomLabelsShown);
                const double room = height - layout.MarginTop - layout.HeaderHeight - layout.MarginBottom;
                EXPECT_LE(box + 5.0 + (layout.BottomTitleShown ? box + 4.0 : 0.0), 0.4 * room);
                ExpectBottomLabelsApart(layout);
                if (width >= 520 && height >= 300) {
                    EXPECT_TRUE(layout.LeftTitleShown);
                    EXPECT_EQ(layout.LeftTitleScale, 1.0);
                    EXPECT_TRUE(layout.BottomTitleShown);
                    EXPECT_GE(ticks.Count, 3);
                }
            }
}

} // namespace
