// The 3D view of the chart renderer: what the depth adds to a picture, where the plot area goes,
// and the depth a chart is drawn with.

#include "graphs/ChartPainter3D.h"
#include "graphs/ChartRenderer.h"
#include "stats/graph/ChartModel.h"
#include "support/AxisReading.h"

#include <QBarSeries>
#include <QBarSet>
#include <QLineSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using stats::graph::ChartModel;
using stats::graph::ChartSeries;
using stats::graph::Rgb;
using stats::graph::SeriesKind;

constexpr Rgb Blue{31, 119, 180};
constexpr Rgb Red{214, 39, 40};

QColor Qt3DColour(const Rgb& rgb) { return QColor(rgb.R, rgb.G, rgb.B); }

// Two rising and falling lines over 20 frags, a header, axis titles and a map grid.
ChartModel TwoLines(bool threeD, int percent = 0)
{
    ChartModel model;
    model.Drawable = true;
    model.Header = {"All Games/ All Maps/ All Weapons"};
    model.ThreeD = threeD;
    model.ThreeDPercent = percent;
    model.BottomAxis.Title = "Time";
    model.LeftAxis.Title = "Frags";
    model.LeftAxis.TitleTurned = true;
    for (const auto& [title, colour] : {std::pair{"Ann", Blue}, std::pair{"Ben", Red}}) {
        ChartSeries series;
        series.Title = title;
        series.Colour = colour;
        for (int x = 1; x <= 20; ++x)
            series.Points.push_back({double(x), colour == Blue ? double(x % 7) : double(10 - x % 5)});
        model.Series.push_back(series);
    }
    model.MapGrid.Visible = true;
    model.MapGrid.LineX = {10.0};
    model.MapGrid.Numbers = {{"1", 1.0, 10.0}, {"2", 10.0, std::nullopt}};
    return model;
}

// One player's bars over three weapons, one of them below 0, and the left axis fixed at 0.
ChartModel OnePlayersBars(bool threeD)
{
    ChartModel model;
    model.Drawable = true;
    model.ThreeD = threeD;
    model.ThreeDPercent = 50;
    model.LeftAxis.AutomaticMinimum = false;
    model.LeftAxis.Minimum = 0.0;
    ChartSeries series;
    series.Kind = SeriesKind::Bar;
    series.Title = "Ann";
    series.Colour = Blue;
    series.Points = {{0, 12}, {1, 9}, {2, -4}};
    series.Labels = {"All Frags", "Railgun", "Rocket"};
    model.Series.push_back(series);
    return model;
}

int CountPixels(const QImage& image, const std::function<bool(int, int)>& match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(x, y) ? 1 : 0;
    return count;
}

int PixelsOf(const QImage& image, const QColor& colour)
{
    const QRgb wanted = colour.rgb();
    return CountPixels(image, [&](int x, int y) { return image.pixel(x, y) == wanted; });
}

TEST(ChartPainter3D, ALineChartIn3DShowsEachSeriesAsARibbonInItsOwnSlot)
{
    const QSize size(700, 420);
    const QImage flat = graphs::RenderChartImage(TwoLines(false), size);
    const QImage deep = graphs::RenderChartImage(TwoLines(true), size);
    ASSERT_FALSE(flat.isNull());
    for (const Rgb& colour : {Blue, Red}) {
        SCOPED_TRACE(colour.R);
        const QColor top = graphs::TopShade(Qt3DColour(colour));
        EXPECT_EQ(PixelsOf(flat, top), 0);
        EXPECT_GT(PixelsOf(deep, top), 300);
    }
    // The second series stands behind the first: its ribbon reaches further up and right.
    const auto highest = [&](const QColor& colour) {
        for (int y = 0; y < deep.height(); ++y)
            for (int x = 0; x < deep.width(); ++x)
                if (deep.pixel(x, y) == colour.rgb())
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint front = highest(graphs::TopShade(Qt3DColour(Blue)));
    const QPoint back = highest(graphs::TopShade(Qt3DColour(Red)));
    EXPECT_LT(back.y(), front.y());
}

// The walls stand above and right of the front plane, in the plot area that the flat chart fills
// with its own lines and nothing else.
TEST(ChartPainter3D, TheAxesAndTheMapGridStayOnTheFrontPlaneLeftOfTheDepth)
{
    graphs::ChartView flat;
    graphs::ChartView deep;
    flat.SetModel(TwoLines(false));
    deep.SetModel(TwoLines(true, 20));
    for (graphs::ChartView* view : {&flat, &deep}) {
        view->resize(700, 420);
        view->show();
    }
    QCoreApplication::processEvents();
    const QRectF box = flat.chart()->plotArea();
    const QRectF front = deep.chart()->plotArea();
    const QPointF depth = graphs::DepthOffset(front, 20);
    ASSERT_GT(depth.x(), 10.0);
    EXPECT_NEAR(front.left(), box.left(), 1.0);
    EXPECT_NEAR(front.bottom(), box.bottom(), 1.0);
    EXPECT_NEAR(front.right() + depth.x(), box.right(), 1.0);
    EXPECT_NEAR(front.top() + depth.y(), box.top(), 1.0);
    // Points map to the front plane: the first point at its left edge.
    auto* line = qobject_cast<QLineSeries*>(deep.chart()->series().front());
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(deep.chart()->mapToPosition(line->at(0), line).x(), front.left(), 1.0);

    // The back wall's top edge shows in the band the depth took off the top.
    const QImage image = deep.grab().toImage();
    const int y = static_cast<int>(front.top() + depth.y() / 2.0);
    EXPECT_GT(CountPixels(image,
                          [&](int x, int row) {
                              return row == y && x > front.left() + depth.x() && x < front.right() &&
                                     image.pixel(x, row) != qRgb(255, 255, 255);
                          }),
              0);
    // The map grid's line at X 10 stands on the front plane, from its bottom to its top.
    const double gridX = front.left() + (10.0 - 1.0) / (20.0 - 1.0) * front.width();
    const auto dark = [&](int x, int row) {
        const QRgb pixel = image.pixel(x, row);
        return std::abs(x - gridX) <= 1.0 && std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 90;
    };
    EXPECT_GT(
        CountPixels(image, [&](int x, int row) { return row > front.top() && row < front.bottom() && dark(x, row); }),
        static_cast<int>(front.height() / 4));
    EXPECT_EQ(CountPixels(image,
                          [&](int x, int row) {
                              return row < front.top() - 2 && row > front.top() + depth.y() + 1 && dark(x, row);
                          }),
              0);
    // The resize keeps the front plane fitted to the new box.
    deep.resize(500, 300);
    flat.resize(500, 300);
    QCoreApplication::processEvents();
    const QRectF smaller = deep.chart()->plotArea();
    EXPECT_NEAR(smaller.right() + graphs::DepthOffset(smaller, 20).x(), flat.chart()->plotArea().right(), 1.0);
}

TEST(ChartPainter3D, ABarChartIn3DShowsBoxesWithTheirSides)
{
    const QSize size(600, 400);
    const QColor colour = Qt3DColour(Blue);
    const QColor side = graphs::SideShade(colour);
    const QImage flat = graphs::RenderChartImage(OnePlayersBars(false), size);
    const QImage deep = graphs::RenderChartImage(OnePlayersBars(true), size);
    EXPECT_EQ(PixelsOf(flat, side), 0);
    EXPECT_GT(PixelsOf(deep, graphs::TopShade(colour)), 100);
    // Each side pixel has the box's front face a few pixels to its left.
    int sides = 0, besideFront = 0;
    for (int y = 0; y < deep.height(); ++y)
        for (int x = 5; x < deep.width(); ++x) {
            if (deep.pixel(x, y) != side.rgb())
                continue;
            ++sides;
            if (deep.pixel(x - 1, y) == side.rgb())
                continue;
            for (int back = 1; back <= 4; ++back)
                if (deep.pixel(x - back, y) == colour.rgb()) {
                    ++besideFront;
                    break;
                }
        }
    EXPECT_GT(sides, 200);
    EXPECT_GT(besideFront, 50);
}

// A weapon whose frags are all cancelled by suicides gives a bar below 0: the axis starts at 0
// all the same, and nothing is drawn under the floor. So it does when no bar rises above 0.
TEST(ChartPainter3D, AFixedLeftAxisMinimumHoldsWithBarsBelowIt)
{
    for (bool threeD : {false, true}) {
        for (bool noneAbove : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "3D " << threeD << ", none above 0 " << noneAbove);
            ChartModel model = OnePlayersBars(threeD);
            if (noneAbove)
                model.Series[0].Points = {{0, 0}, {1, -2}, {2, -4}};
            const auto chart = graphs::BuildChart(model);
            auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
            ASSERT_NE(axis, nullptr);
            EXPECT_EQ(axis->min(), 0.0);
            EXPECT_GE(axis->max(), noneAbove ? 1.0 : 12.0);
        }
    }
}

// The value axis' labels stand beside the plot as drawn, the front plane in depth (not up to the
// back wall): a point's height reads its own value on them, on screen and in a picture of any size,
// flat or in depth, for lines and for bars.
TEST(ChartPainter3D, APointReadsItsOwnValueOnTheAxisOnScreenAndInEveryPicture)
{
    for (bool threeD : {false, true})
        for (bool bars : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "3D " << threeD << ", bars " << bars);
            // Ann's last point (20, 6); the bar of "All Frags" at 12.
            const ChartModel model = bars ? OnePlayersBars(threeD) : TwoLines(threeD, 40);
            const QPointF point = bars ? QPointF(0, 12) : QPointF(20, 6);
            graphs::ChartView view;
            view.SetModel(model);
            view.resize(700, 420);
            view.show();
            QCoreApplication::processEvents();
            const auto expectRead = [&](const graphs::ChartView& drawn) {
                const QValueAxis* axis = graphs::ValueAxisOf(*drawn.chart(), Qt::Vertical);
                ASSERT_NE(axis, nullptr);
                QAbstractSeries* series = drawn.chart()->series().front();
                const double y = drawn.chart()->mapToScene(drawn.chart()->mapToPosition(point, series)).y();
                EXPECT_NEAR(testsupport::ValueReadAt(drawn, y).value_or(-1e9), point.y(),
                            (axis->max() - axis->min()) / 50.0);
            };
            {
                SCOPED_TRACE("shown");
                expectRead(view);
            }
            for (const QSize size : {QSize(700, 420), QSize(400, 250), QSize(1200, 800)}) {
                SCOPED_TRACE(::testing::Message() << "picture " << size.width() << "x" << size.height());
                expectRead(*view.PictureOf(size));
            }
        }
}

// A view draws the depth its model sets, the default for a model that sets none, and the picture
// printed or saved from the view's model has that depth.
TEST(ChartPainter3D, AViewDrawsItsModelsDepthOrTheDefault)
{
    graphs::ChartView view;
    view.SetModel(TwoLines(true, 50));
    const QImage shown = graphs::RenderChartImage(view.Model(), QSize(600, 400));
    EXPECT_EQ(shown, graphs::RenderChartImage(TwoLines(true, 50), QSize(600, 400)));
    EXPECT_NE(shown, graphs::RenderChartImage(TwoLines(true), QSize(600, 400)));
    EXPECT_EQ(graphs::RenderChartImage(TwoLines(true), QSize(600, 400)),
              graphs::RenderChartImage(TwoLines(true, graphs::DefaultDepthPercent), QSize(600, 400)));
    EXPECT_EQ(graphs::FrontPlane(QRectF(0, 0, 400, 300), 0),
              graphs::FrontPlane(QRectF(0, 0, 400, 300), graphs::DefaultDepthPercent));
}

} // namespace
