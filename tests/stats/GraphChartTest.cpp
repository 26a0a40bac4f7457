// The chart model of a graph run: series, titles, axes, footer, map grid, derived series and the
// weapons-and-players bars.

#include "stats/StatsFixture.h"
#include "stats/graph/DerivedSeries.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"
#include "support/Contrast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace statstest;
using namespace stats::graph;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;
namespace TypeId = shared::TypeOfScoreId;

void AddGame(store::Collection& c, Id id, const std::string& name)
{
    c.GameNames.push_back(name);
    c.GameIDs.push_back(id);
    c.GameCount = static_cast<Index>(c.GameIDs.size());
}

std::vector<ChartPoint> Points(const std::vector<double>& xs, const std::vector<double>& ys)
{
    std::vector<ChartPoint> points;
    for (std::size_t i = 0; i < xs.size(); ++i)
        points.push_back({xs[i], ys[i]});
    return points;
}

std::vector<double> Ys(const std::vector<ChartPoint>& points)
{
    std::vector<double> ys;
    for (const ChartPoint& p : points)
        ys.push_back(p.Y);
    return ys;
}

std::vector<double> Xs(const std::vector<ChartPoint>& points)
{
    std::vector<double> xs;
    for (const ChartPoint& p : points)
        xs.push_back(p.X);
    return xs;
}

TEST(DerivedSeries, TrendCurveAndMovingAverageOfKnownValues)
{
    const std::vector<double> x = {0, 1, 2, 3, 4};
    struct Case
    {
        const char* what;
        std::vector<double> ys;
        std::vector<double> trend;
        std::vector<double> curve;
    };
    const Case cases[] = {
        // A line is its own trend and curve.
        {"line", {1, 3, 5, 7, 9}, {1, 3, 5, 7, 9}, {1, 3, 5, 7, 9}},
        // y = x^2: the best line is 4x - 2; a cubic fits exactly.
        {"square", {0, 1, 4, 9, 16}, {-2, 2, 6, 10, 14}, {0, 1, 4, 9, 16}},
        // y = x^3 - 2x: the cubic fits exactly.
        {"cubic", {0, -1, 4, 21, 56}, {-10.8, 2.6, 16, 29.4, 42.8}, {0, -1, 4, 21, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(Ys(TrendPoints(Points(x, c.ys))), Pointwise(DoubleNear(1e-9), c.trend));
        EXPECT_THAT(Ys(CurvePoints(Points(x, c.ys))), Pointwise(DoubleNear(1e-9), c.curve));
    }
    // Frag positions far from 0 fit as well as small ones.
    const std::vector<double> far = {1e7, 1e7 + 25, 1e7 + 50, 1e7 + 75, 1e7 + 100};
    EXPECT_THAT(Ys(CurvePoints(Points(far, {0, -1, 4, 21, 56}))), Pointwise(DoubleNear(1e-6), {0, -1, 4, 21, 56}));
    // Too few points for the degree: the highest degree they allow.
    EXPECT_THAT(Ys(CurvePoints(Points({0, 1}, {2, 4}))), Pointwise(DoubleNear(1e-9), {2, 4}));

    const auto average = MovingAveragePoints(Points(x, {2, 4, 6, 8, 10}), 2);
    EXPECT_THAT(Ys(average), Pointwise(DoubleNear(1e-9), {3, 5, 7, 9}));
    EXPECT_THAT(Xs(average), ElementsAre(1, 2, 3, 4));
    EXPECT_TRUE(MovingAveragePoints(Points(x, {2, 4, 6, 8, 10}), 0).empty());
}

class GraphChartTest : public ::testing::Test
{
protected:
    CollectionBuilder b;
    testsupport::RecordingUserInterface ui;
    GraphChoices choices;
    ChartOptions options;
    Id ann = 0, bob = 0, cid = 0;

    void SetUp() override
    {
        AddGame(b.c, 1, "cup");
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
        cid = b.AddPlayer("Cid");
        options.TextWidth = [](std::string_view text) { return 10.0 * static_cast<double>(text.size()); };
        options.ChartWidth = 1000;
    }

    // Four maps of a game, each a few kills among the three players.
    void FourMaps()
    {
        for (const char* name : {"q2dm1", "q2dm2", "q2dm3", "q2dm4"})
            b.AddMap({Kill(ann, bob, 1), Kill(bob, cid, 2), Kill(cid, ann, 3), Kill(ann, cid, 4)}, 1, name);
    }

    ChartModel Draw() { return DrawGraph(b.c, DisplayData(b.c, choices, ui), options); }
};

TEST_F(GraphChartTest, ALineChartCarriesHeaderAxesTitlesAndPoints)
{
    FourMaps();
    choices.GraphGameID = 1;
    const GraphRun run = DisplayData(b.c, choices, ui);
    const ChartModel chart = DisplayNewChart(b.c, run, options);
    ASSERT_TRUE(chart.Drawable);
    EXPECT_THAT(chart.Header, ElementsAre("cup/ All Maps/ All Weapons"));
    EXPECT_EQ(chart.LeftAxis.Title, "Kill");
    EXPECT_TRUE(chart.LeftAxis.TitleTurned);
    EXPECT_EQ(chart.BottomAxis.Title, "Time");
    ASSERT_EQ(chart.Series.size(), 3u);
    EXPECT_EQ(chart.Series[0].Title, "Ann");
    EXPECT_EQ(chart.Series[2].Title, "Cid");
    // Each series its own colour in creation order.
    EXPECT_EQ(chart.Series[0].Colour, SeriesColour(0));
    EXPECT_NE(chart.Series[0].Colour, chart.Series[1].Colour);
    // Step s stands at frag Int(s x interval).
    const ChartSeries& first = chart.Series[0];
    ASSERT_EQ(first.Points.size(), static_cast<std::size_t>(run.LastStep()));
    EXPECT_DOUBLE_EQ(first.Points[0].X, 1.0);
    EXPECT_DOUBLE_EQ(first.Points[2].X, 3.0);
    EXPECT_DOUBLE_EQ(first.Points.back().Y, 8.0);
    EXPECT_EQ(chart.WeaponChooserText, "All Weapons");

    choices.GraphWeapon = 1;
    choices.GraphMapIndex = 2;
    EXPECT_THAT(Draw().Header, ElementsAre("cup/ q2dm3/ Weapon1"));

    // In 3D the line chart leaves the depth to its chart, which keeps what the bars set last.
    EXPECT_FALSE(chart.ThreeD);
    options.ThreeD = true;
    const ChartModel deep = Draw();
    EXPECT_TRUE(deep.ThreeD);
    EXPECT_EQ(deep.ThreeDPercent, 0);
}

// The players' bar draws up to 30 series, and every chart, picture and site image takes their
// colours from one sequence: no two of the 30 may look alike, nor be merely a shade apart.
TEST(SeriesColour, ThirtySeriesAreEachClearlyTheirOwnColour)
{
    constexpr std::size_t MostSeries = 30;
    constexpr double ToldApartAtAGlance = 20.0;
    for (std::size_t i = 0; i < MostSeries; ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const Rgb a = SeriesColour(i);
            const Rgb b = SeriesColour(j);
            EXPECT_GE(testsupport::ColourDifference({a.R, a.G, a.B}, {b.R, b.G, b.B}), ToldApartAtAGlance)
                << "series " << j << " and " << i;
        }
}

TEST_F(GraphChartTest, OneSeriesOrOneSampleCannotBeDrawnInTheLineModes)
{
    const Id dan = b.AddPlayer("Dan");
    b.AddMap({Kill(ann, dan, 1), Kill(ann, dan, 2), Kill(ann, dan, 3)}, 1, "q2dm1");
    struct Case
    {
        const char* what;
        GraphMode mode;
        bool lastX;
        Index map;
    };
    const Case cases[] = {
        {"all games", GraphMode::OverTime, false, -1},
        {"one map", GraphMode::OverTime, false, 0},
        {"last x maps", GraphMode::OverTime, true, -1},
        {"maps by map names", GraphMode::MapsByNames, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choices.Mode = c.mode;
        choices.LastXMaps = c.lastX;
        choices.LastXMapsCount = 1;
        choices.GraphMapIndex = c.map;
        choices.GraphMapName = "q2dm1";
        const ChartModel chart = Draw();
        EXPECT_FALSE(chart.Drawable);
        EXPECT_EQ(chart.Message, "Display not possible because either too few or too many players.");
    }
    // Two series but a single sample.
    GraphRun run;
    run.SeriesTop = 3;
    run.GraphArray.Reset(3, 0.0f);
    run.GraphArray.Set(1, ann, 4.0f);
    run.GraphArray.Set(1, bob, 2.0f);
    run.GraphStep = 2;
    EXPECT_EQ(ShownSeries(b.c, run).size(), 2u);
    EXPECT_FALSE(DisplayNewChart(b.c, run, options).Drawable);
    run.GraphArray.Set(2, ann, 5.0f);
    run.GraphStep = 3;
    EXPECT_TRUE(DisplayNewChart(b.c, run, options).Drawable);
}

TEST_F(GraphChartTest, TheMapGridMarksEveryMapStartAndTheFooterNamesThem)
{
    FourMaps();
    choices.GraphGameID = 1;
    const GraphRun run = DisplayData(b.c, choices, ui);
    ChartModel chart = DisplayNewChart(b.c, run, options);
    ASSERT_EQ(run.MapStartCount(), 4);
    // A line at the starts of maps 2 to 4, at the point after each map's first sample.
    std::vector<double> lines;
    for (Index i = 1; i < 4; ++i)
        lines.push_back(std::floor(static_cast<double>(run.MapStartSteps[static_cast<std::size_t>(i)] + 1) *
                                   static_cast<double>(run.GraphInterval)));
    EXPECT_TRUE(chart.MapGrid.Visible);
    EXPECT_EQ(chart.MapGrid.LineX, lines);
    ASSERT_EQ(chart.MapGrid.Numbers.size(), 4u);
    EXPECT_EQ(chart.MapGrid.Numbers[0].Text, "1");
    EXPECT_EQ(chart.MapGrid.Numbers[1].FromX, lines[0]);
    EXPECT_EQ(chart.MapGrid.Numbers[1].ToX, lines[1]);
    EXPECT_EQ(chart.MapGrid.Numbers[3].FromX, lines[2]);
    EXPECT_FALSE(chart.MapGrid.Numbers[3].ToX.has_value()); // to the right edge
    EXPECT_FALSE(chart.BottomAxis.GridVisible);
    EXPECT_TRUE(chart.FooterVisible);
    EXPECT_THAT(chart.Footer, ElementsAre(" 1. q2dm1 2. q2dm2 3. q2dm3 4. q2dm4"));

    // The footer breaks before an entry that would pass four fifths of the chart's width.
    options.ChartWidth = 300; // 240: 24 characters
    EXPECT_THAT(DisplayNewChart(b.c, run, options).Footer, ElementsAre(" 1. q2dm1 2. q2dm2", " 3. q2dm3 4. q2dm4"));
    options.ChartWidth = 50;
    EXPECT_THAT(DisplayNewChart(b.c, run, options).Footer,
                ElementsAre("", " 1. q2dm1", " 2. q2dm2", " 3. q2dm3", " 4. q2dm4"));

    // Grid off: no overlay, the chart's own grid; footer off: none.
    options.GraphMapGrid = false;
    options.GraphMapLegend = false;
    chart = DisplayNewChart(b.c, run, options);
    EXPECT_FALSE(chart.MapGrid.Visible);
    EXPECT_TRUE(chart.BottomAxis.GridVisible);
    EXPECT_FALSE(chart.FooterVisible);

    // One map: neither grid nor footer.
    options.GraphMapGrid = options.GraphMapLegend = true;
    choices.GraphMapIndex = 0;
    chart = Draw();
    EXPECT_FALSE(chart.MapGrid.Visible);
    EXPECT_FALSE(chart.FooterVisible);
    EXPECT_TRUE(chart.BottomAxis.GridVisible);

    // Rel. Frags of one game: the footer lists the maps, the axis keeps its grid, no overlay.
    choices.GraphMapIndex = -1;
    choices.TypeOfScoreId = TypeId::RelFrags;
    chart = Draw();
    EXPECT_FALSE(chart.MapGrid.Visible);
    EXPECT_TRUE(chart.BottomAxis.GridVisible);
    EXPECT_TRUE(chart.FooterVisible);
    // ... and of all games the overlay is painted.
    choices.GraphGameID = -1;
    chart = Draw();
    EXPECT_TRUE(chart.MapGrid.Visible);
    EXPECT_FALSE(chart.BottomAxis.GridVisible);

    // Last x maps marks nothing: the footer holds one empty line and no overlay is painted.
    choices.TypeOfScoreId = TypeId::Kill;
    choices.LastXMaps = true;
    choices.LastXMapsCount = 4;
    chart = Draw();
    EXPECT_THAT(chart.Footer, ElementsAre(""));
    EXPECT_FALSE(chart.MapGrid.Visible);
}

TEST(FitFooterLines, AFooterKeepsToAFifthOfTheHeightAndSaysHowManyEntriesItLeftOut)
{
    ChartOptions options;
    options.TextWidth = [](std::string_view text) { return 10.0 * static_cast<double>(text.size()); };
    options.ChartWidth = 300; // lines of 24 characters at most: two entries
    options.FooterLineHeight = 16;
    std::vector<std::string> entries;
    for (int j = 1; j <= 9; ++j)
        entries.push_back(" " + std::to_string(j) + ". q2dm" + std::to_string(j));
    struct Case
    {
        double height; // a fifth, less 8 for the padding, holds this many lines of 16
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, {" 1. q2dm1 2. q2dm2", " 3. q2dm3 4. q2dm4", " 5. q2dm5 6. q2dm6", " 7. q2dm7 8. q2dm8", " 9. q2dm9"}},
        {460, {" 1. q2dm1 2. q2dm2", " 3. q2dm3 4. q2dm4", " 5. q2dm5 6. q2dm6", " 7. q2dm7 8. q2dm8", " 9. q2dm9"}},
        // The last line gives up entries until the note fits beside them.
        {400, {" 1. q2dm1 2. q2dm2", " 3. q2dm3 4. q2dm4", " 5. q2dm5 6. q2dm6", " 7. q2dm7 ... and 2 more"}},
        {250, {" 1. q2dm1 2. q2dm2", " 3. q2dm3 ... and 6 more"}},
        {130, {" 1. q2dm1 ... and 8 more"}},
        // No line fits: no footer.
        {100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        options.ChartHeight = c.height;
        EXPECT_EQ(FitFooterLines({}, entries, options), c.lines);
    }
    // The first line's own text stays; an entry too wide for it still leaves that line empty.
    options.ChartHeight = 250;
    EXPECT_THAT(FitFooterLines("0. All Frags", entries, options),
                ElementsAre("0. All Frags 1. q2dm1", " 2. q2dm2 ... and 7 more"));
    // Too narrow for any entry beside the note: the note alone.
    options.ChartWidth = 50;
    EXPECT_THAT(FitFooterLines({}, entries, options), ElementsAre("", " ... and 9 more"));
}

TEST_F(GraphChartTest, TheMapFooterOfAGameOfManyMapsFitsItsChart)
{
    for (int m = 0; m < 40; ++m)
        b.AddMap({Kill(ann, bob, 1), Kill(bob, cid, 2), Kill(cid, ann, 3)}, 1, "q3dm" + std::to_string(m));
    choices.GraphGameID = 1;
    const GraphRun run = DisplayData(b.c, choices, ui);
    ASSERT_EQ(run.MapStartCount(), 40);
    options.ChartWidth = 600;
    options.ChartHeight = 400;
    options.FooterLineHeight = 16;
    ChartModel chart = DisplayNewChart(b.c, run, options);
    ASSERT_TRUE(chart.FooterVisible);
    ASSERT_EQ(chart.Footer.size(), 4u);
    // The entries named and the number said left out count every map once.
    std::string footer;
    for (const std::string& line : chart.Footer)
        footer += line;
    const std::size_t note = footer.find(" ... and ");
    ASSERT_NE(note, std::string::npos);
    const int named = static_cast<int>(std::count(footer.begin(), footer.end(), '.')) - 3;
    EXPECT_EQ(named + std::stoi(footer.substr(note + 9)), 40) << footer;
    EXPECT_THAT(chart.Footer.back(), ::testing::EndsWith(" more"));

    // Too low a chart for one line: no footer, and the map grid all the same.
    options.ChartHeight = 100;
    chart = DisplayNewChart(b.c, run, options);
    EXPECT_FALSE(chart.FooterVisible);
    EXPECT_TRUE(chart.Footer.empty());
    EXPECT_TRUE(chart.MapGrid.Visible);
}

TEST_F(GraphChartTest, TrendsCurvesAndAveragesFollowTheirSourceSeries)
{
    FourMaps();
    options.ShowTrend = true;
    options.ShowCurves = true;
    const GraphRun run = DisplayData(b.c, choices, ui);
    ChartModel chart = DisplayNewChart(b.c, run, options);
    ASSERT_EQ(chart.Series.size(), 9u);
    for (std::size_t i = 0; i < 3; ++i) {
        const ChartSeries& trend = chart.Series[3 + i];
        const ChartSeries& curve = chart.Series[6 + i];
        EXPECT_EQ(trend.Derived, DerivedKind::Trend);
        EXPECT_EQ(trend.Source, static_cast<int>(i));
        EXPECT_EQ(trend.Colour, chart.Series[i].Colour);
        EXPECT_EQ(trend.Title, chart.Series[i].Title + " (Trend)");
        EXPECT_EQ(trend.Points.size(), chart.Series[i].Points.size());
        EXPECT_EQ(curve.Derived, DerivedKind::Curve);
        EXPECT_EQ(curve.Colour, chart.Series[i].Colour);
        EXPECT_EQ(curve.Title, chart.Series[i].Title + " (Curve)");
    }

    options = {};
    options.ShowMovingAverage = true;
    options.OriginalToBackground = true;
    chart = DisplayNewChart(b.c, run, options);
    ASSERT_EQ(chart.Series.size(), 6u);
    // Over Int(GraphStep / 10) samples.
    const std::size_t period = static_cast<std::size_t>(run.GraphStep / 10);
    ASSERT_GE(period, 1u);
    EXPECT_EQ(chart.Series[3].Points.size(), chart.Series[0].Points.size() - period + 1);
    EXPECT_EQ(chart.Series[3].Title, "Ann (Moving Average)");
    // The drawn series step back behind the derived lines.
    EXPECT_EQ(chart.Series[0].Pen, PenStyle::Dashed);
    EXPECT_EQ(chart.Series[0].PenWidth, 0);
    EXPECT_EQ(chart.Series[3].Pen, PenStyle::Solid);
}

TEST_F(GraphChartTest, WeaponsAndPlayersBarsStartWithAllFrags)
{
    CollectionBuilder twelve(12);
    AddGame(twelve.c, 1, "cup");
    const Id a = twelve.AddPlayer("Ann");
    const Id bo = twelve.AddPlayer("Bob");
    const Id ci = twelve.AddPlayer("Cid");
    twelve.AddPlayer("Idle");
    std::vector<FragRecord> frags;
    // Ann kills w times with weapon w; Bob once with weapon 1; Cid only kills himself.
    for (int w = 1; w <= 12; ++w)
        for (int k = 0; k < w; ++k)
            frags.push_back(Kill(a, bo, k, w));
    frags.push_back(Kill(bo, a, 1, 1));
    frags.push_back(Suicide(ci, 2, 2));
    frags.push_back(Suicide(ci, 3, 2));
    twelve.AddMap(frags);
    choices.Mode = GraphMode::WeaponsAndPlayers;
    const GraphRun run = DisplayData(twelve.c, choices, ui);
    options.ChartWidth = 100000;
    ChartModel chart = DrawGraph(twelve.c, run, options);
    ASSERT_TRUE(chart.Drawable);
    ASSERT_EQ(chart.Series.size(), 3u);
    EXPECT_EQ(chart.Series[0].Kind, SeriesKind::Bar);
    EXPECT_EQ(chart.Series[0].Title, "Ann");
    EXPECT_EQ(chart.Series[1].Title, "Bob");
    EXPECT_EQ(chart.Series[2].Title, "Cid"); // a negative total is still drawn
    // "All Frags", then the nine weapons Ann has the most frags with.
    EXPECT_THAT(chart.Series[0].Labels, ElementsAre("All Frags", "Weapon12", "Weapon11", "Weapon10", "Weapon9",
                                                    "Weapon8", "Weapon7", "Weapon6", "Weapon5", "Weapon4"));
    EXPECT_THAT(Ys(chart.Series[0].Points), ElementsAre(78, 12, 11, 10, 9, 8, 7, 6, 5, 4));
    EXPECT_DOUBLE_EQ(chart.Series[2].Points[0].Y, -2.0);
    EXPECT_FALSE(chart.LeftAxis.AutomaticMinimum);
    EXPECT_DOUBLE_EQ(chart.LeftAxis.Minimum, 0.0);
    EXPECT_TRUE(chart.ThreeD);
    EXPECT_EQ(chart.ThreeDPercent, 50);
    EXPECT_FALSE(chart.MapGrid.Visible);
    ASSERT_EQ(chart.Footer.size(), 1u);
    EXPECT_EQ(chart.Footer[0].rfind("0. All Frags 1. Weapon12 2. Weapon11", 0), 0u);
    EXPECT_EQ(chart.Footer[0].substr(chart.Footer[0].size() - 11), " 9. Weapon4");

    // The best by total only.
    twelve.c.KVOptions.MaxGraphPlayer = 2;
    EXPECT_EQ(DrawGraph(twelve.c, run, options).Series.size(), 2u);

    // Nobody with frags: the chart cannot be drawn.
    CollectionBuilder quiet;
    AddGame(quiet.c, 1, "cup");
    quiet.AddPlayer("Ann");
    quiet.AddMap({GameStart(), GameEnd(5)});
    const ChartModel none = DrawGraph(quiet.c, DisplayData(quiet.c, choices, ui), options);
    EXPECT_FALSE(none.Drawable);
    EXPECT_EQ(none.Message, DisplayNotPossibleText);
}

} // namespace
