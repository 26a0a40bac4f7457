// The legend of a chart names every series it shows, up to the graphs window's 30 players: in
// rows while they fit beside the plot, then in columns, then in a smaller font, in the window's
// charts and in the pictures saved, printed or written for the sites.

#include "graphs/ChartPainter3D.h"
#include "graphs/ChartRenderer.h"
#include "stats/graph/ChartModel.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using stats::graph::ChartModel;
using stats::graph::ChartSeries;

// count players with names as long as real ones, rising lines over 30 frags, and a map footer of
// two lines when footer is set.
ChartModel Players(int count, bool threeD, bool footer)
{
    ChartModel model;
    model.Drawable = true;
    model.Header = {"All Games/ All Maps/ All Weapons"};
    model.ThreeD = threeD;
    model.BottomAxis.Title = "Time";
    model.LeftAxis.Title = "Frags";
    model.LeftAxis.TitleTurned = true;
    for (int i = 0; i < count; ++i) {
        ChartSeries series;
        series.Title = "Fragger<" + std::to_string(i + 1) + ">Nr";
        series.Colour = {static_cast<std::uint8_t>(i * 8), static_cast<std::uint8_t>(250 - i * 8), 90};
        for (int x = 1; x <= 30; ++x)
            series.Points.push_back({double(x), double(x * (i % 7 + 1))});
        model.Series.push_back(series);
    }
    if (footer) {
        model.FooterVisible = true;
        model.Footer = {" 1. q3dm17 2. q3dm6 3. q3tourney2 4. q3dm13", " 5. q3dm7 6. q3ctf1"};
    }
    return model;
}

bool Overlap(const QRectF& a, const QRectF& b)
{
    return a.intersected(b).width() > 0.5 && a.intersected(b).height() > 0.5;
}

// Every shown series named once, in order, inside the chart, beside the plot (and its depth), above
// the footer, and no entry over another.
void ExpectEverySeriesNamed(const graphs::ChartView& view, const ChartModel& model, bool wholeNames)
{
    const graphs::LegendLayout& legend = view.Legend();
    std::vector<const ChartSeries*> shown;
    for (const ChartSeries& series : model.Series)
        if (series.Visible)
            shown.push_back(&series);
    ASSERT_EQ(legend.Entries.size(), shown.size());
    const QRectF chart = view.chart()->mapRectToScene(view.chart()->rect());
    const QRectF plot = view.chart()->mapRectToScene(view.chart()->plotArea());
    const double boxRight = plot.right() + (model.ThreeD ? graphs::DepthOffset(plot, model.ThreeDPercent).x() : 0.0);
    const double footerTop = chart.bottom() - graphs::FooterHeight(model);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]->Title);
        const graphs::LegendEntry& entry = legend.Entries[i];
        const QString title = QString::fromStdString(shown[i]->Title);
        if (wholeNames) {
            EXPECT_EQ(entry.Text, title);
        } else {
            // A shortened name keeps its start and says that it is cut.
            EXPECT_TRUE(entry.Text == title || (entry.Text.endsWith(QChar(0x2026)) && entry.Text.size() >= 4 &&
                                                title.startsWith(entry.Text.chopped(1))))
                << entry.Text.toStdString();
        }
        EXPECT_EQ(entry.Colour, graphs::Colour(shown[i]->Colour));
        const QRectF whole = entry.Marker.united(entry.Label);
        EXPECT_TRUE(chart.contains(whole));
        EXPECT_GE(whole.left(), boxRight);
        EXPECT_LE(whole.bottom(), footerTop + 0.5);
        EXPECT_GE(whole.top(), chart.top());
        // The title fits its place in the font the legend uses.
        EXPECT_LE(QFontMetricsF(legend.Font).horizontalAdvance(entry.Text), entry.Label.width() + 0.5);
        for (std::size_t j = 0; j < i; ++j) {
            const graphs::LegendEntry& other = legend.Entries[j];
            EXPECT_FALSE(Overlap(whole, other.Marker.united(other.Label))) << j;
        }
    }
}

// The sizes the legend meets: a site's graph image, one chart of the window, one of four.
TEST(ChartLegend, NamesUpToThirtySeriesInRowsThenColumnsInEveryPicture)
{
    struct Case
    {
        QSize Size;
        bool WholeNames;
    };
    const Case cases[] = {{QSize(700, 350), true}, {QSize(900, 520), true}, {QSize(450, 260), false}};
    for (const Case& c : cases)
        for (int count : {20, 30})
            for (bool threeD : {false, true})
                for (bool footer : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << c.Size.width() << "x" << c.Size.height() << ", " << count
                                                      << " series, 3D " << threeD << ", footer " << footer);
                    const ChartModel model = Players(count, threeD, footer);
                    graphs::ChartView view;
                    view.SetModel(model);
                    // The picture a site image, a save or a print draws, laid out at its size.
                    const auto picture = view.PictureOf(c.Size);
                    ExpectEverySeriesNamed(*picture, model,
                                           c.WholeNames && !(count == 30 && footer && c.Size.height() < 400));
                }
}

// A chart too small for even shortened titles (the smallest picture a save draws) shows no legend
// and keeps its plot.
TEST(ChartLegend, AChartTooSmallForTheTitlesKeepsItsPlotWithoutALegend)
{
    graphs::ChartView view;
    view.SetModel(Players(30, false, false));
    const auto picture = view.PictureOf(QSize(100, 60));
    EXPECT_TRUE(picture->Legend().Entries.empty());
    EXPECT_GT(picture->chart()->plotArea().width(), 0.0);
}

// Twenty series in one chart of the window's size: one column of rows; a shorter chart puts them
// into more columns, all drawn in their colours.
TEST(ChartLegend, AShownChartPaintsEachEntryAndTakesColumnsWhenItGetsShorter)
{
    const ChartModel model = Players(20, false, false);
    graphs::ChartView view;
    view.SetModel(model);
    view.resize(900, 560);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Legend().Columns, 1);
    ExpectEverySeriesNamed(view, model, true);
    view.resize(900, 260);
    QCoreApplication::processEvents();
    EXPECT_GT(view.Legend().Columns, 1);
    ExpectEverySeriesNamed(view, model, true);
    const QImage image = view.grab().toImage();
    for (const graphs::LegendEntry& entry : view.Legend().Entries)
        EXPECT_EQ(QColor(image.pixel(entry.Marker.center().toPoint())), entry.Colour) << entry.Text.toStdString();

    // A hidden series leaves the legend; a chart without a legend names none and gives the plot
    // the room.
    ChartModel fewer = model;
    fewer.Series[3].Visible = false;
    view.SetModel(fewer);
    QCoreApplication::processEvents();
    ExpectEverySeriesNamed(view, fewer, true);
    const double plotWidth = view.chart()->plotArea().width();
    fewer.LegendVisible = false;
    view.SetModel(fewer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.Legend().Entries.empty());
    EXPECT_GT(view.chart()->plotArea().width(), plotWidth + 50);
}

} // namespace
