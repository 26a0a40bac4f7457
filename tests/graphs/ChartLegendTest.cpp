// The legend of a chart names every series it shows, up to the graphs window's 30 players: in
// rows while they fit beside the plot, then in columns, then in a smaller font, in the window's
// charts and in the pictures saved, printed or written for the sites.

#include "graphs/ChartPainter3D.h"
#include "graphs/ChartRenderer.h"
#include "stats/graph/ChartModel.h"
#include "support/AxisReading.h"
#include "support/Screenshot.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

QRectF LegendRect(const stats::graph::Box& box) { return QRectF(box.Left, box.Top, box.Width, box.Height); }

// Every shown series named once, in order, inside the chart, beside the plot (and its depth) or
// under it, clear of the footer, and no entry over another.
void ExpectEverySeriesNamed(const graphs::ChartView& view, const ChartModel& model, bool wholeNames)
{
    const stats::graph::LegendLayout& legend = view.Legend();
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < model.Series.size(); ++i)
        if (model.Series[i].Visible)
            shown.push_back(i);
    ASSERT_EQ(legend.Entries.size(), shown.size());
    const QRectF chart = view.chart()->mapRectToScene(view.chart()->rect());
    const QRectF plot = view.chart()->mapRectToScene(view.chart()->plotArea());
    const double boxRight = plot.right() + (model.ThreeD ? graphs::DepthOffset(plot, model.ThreeDPercent).x() : 0.0);
    const stats::graph::FooterLayout& footer = view.Layout().Footer;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ChartSeries& series = model.Series[shown[i]];
        SCOPED_TRACE(series.Title);
        const stats::graph::LegendSlot& entry = legend.Entries[i];
        EXPECT_EQ(entry.Series, shown[i]);
        const QString text = QString::fromStdString(entry.Text);
        const QString title = QString::fromStdString(series.Title);
        if (wholeNames) {
            EXPECT_EQ(text, title);
        } else {
            // A shortened name keeps its start (and, where others start alike, its end) and says
            // that it is cut.
            const qsizetype at = text.indexOf(QChar(0x2026));
            EXPECT_TRUE(text == title ||
                        (at > 0 && title.startsWith(text.left(at)) && title.endsWith(text.mid(at + 1))))
                << entry.Text;
        }
        const QRectF whole = LegendRect(entry.Marker).united(LegendRect(entry.Label));
        EXPECT_TRUE(chart.contains(whole));
        if (legend.Below)
            EXPECT_GE(whole.top(), plot.bottom());
        else
            EXPECT_GE(whole.left(), boxRight);
        if (!footer.Lines.empty()) {
            EXPECT_FALSE(Overlap(whole, LegendRect(footer.Area)));
        }
        EXPECT_GE(whole.top(), chart.top());
        // The title fits its place in the font the legend uses.
        EXPECT_LE(QFontMetricsF(graphs::ChartTextFont(legend.Scale)).horizontalAdvance(text), entry.Label.Width + 0.5);
        for (std::size_t j = 0; j < i; ++j) {
            const stats::graph::LegendSlot& other = legend.Entries[j];
            EXPECT_FALSE(Overlap(whole, LegendRect(other.Marker).united(LegendRect(other.Label)))) << j;
            EXPECT_NE(entry.Text, other.Text) << "reads like " << model.Series[other.Series].Title;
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

struct ValueRange
{
    const char* Category;
    double Low;
    double High;
};

// Every category's values over a site's game as small images show them.
const ValueRange CategoryRanges[] = {{"Rank", 1.0, 9.0},        {"Efficiency", 12.5, 87.25},
                                     {"Suicide", 0.0, 3.0},     {"Deaths", 0.0, 20000.0},
                                     {"Skill", -350.0, 1720.0}, {"Rel. Frags", -0.37, 0.42}};

// Nine players whose values rise from the range's low end to its high one, a footer of maps.
ChartModel CategoryChart(const ValueRange& range, bool threeD)
{
    ChartModel model = Players(9, threeD, true);
    model.LeftAxis.Title = range.Category;
    for (std::size_t i = 0; i < model.Series.size(); ++i)
        for (std::size_t x = 0; x < model.Series[i].Points.size(); ++x)
            model.Series[i].Points[x].Y =
                range.Low + (range.High - range.Low) * double((x + 1) * (i + 1)) / double(30 * 9);
    return model;
}

// The charts of the sites' images and of a quarter of the graphs window, every category's values
// over 9 players in 2D and 3D: Qt Charts shows every axis text whole (the value axis' ends at
// least, the titles whole or not at all), never cut to "...".
TEST(ChartLegend, EveryCategoryReadsItsAxesWholeInEveryPicture)
{
    const QSize sizes[] = {QSize(385, 140), QSize(300, 110), QSize(367, 150), QSize(600, 400), QSize(700, 350)};
    for (const ValueRange& range : CategoryRanges)
        for (const bool threeD : {false, true}) {
            graphs::ChartView view;
            view.SetModel(CategoryChart(range, threeD));
            for (const QSize size : sizes) {
                SCOPED_TRACE(::testing::Message()
                             << range.Category << (threeD ? " 3D " : " 2D ") << size.width() << " x " << size.height());
                const auto picture = view.PictureOf(size);
                const testsupport::ShownTexts shown = testsupport::TextsShown(*picture);
                // A cut label is no number: it would stand among the titles.
                for (const QString& text : shown.LeftOthers)
                    EXPECT_EQ(text.toStdString(), range.Category);
                for (const QString& text : shown.BottomOthers)
                    EXPECT_EQ(text.toStdString(), "Time");
                ASSERT_GE(shown.LeftNumbers.size(), 2u);
                const QValueAxis* axis = graphs::ValueAxisOf(*picture->chart(), Qt::Vertical);
                EXPECT_LE(axis->min(), range.Low);
                EXPECT_GE(axis->max(), range.High);
                EXPECT_NEAR(shown.LeftNumbers.front(), axis->min(), 1e-9);
                EXPECT_NEAR(shown.LeftNumbers.back(), axis->max(), 1e-9);
                EXPECT_GE(shown.BottomNumbers.size(), 2u);
                if (size.height() >= 350) {
                    EXPECT_EQ(shown.LeftOthers.size(), 1u) << "the title";
                    EXPECT_GE(shown.LeftNumbers.size(), 3u);
                }
            }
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
    for (const stats::graph::LegendSlot& entry : view.Legend().Entries)
        EXPECT_EQ(QColor(image.pixel(LegendRect(entry.Marker).center().toPoint())),
                  graphs::Colour(model.Series[entry.Series].Colour))
            << entry.Text;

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

namespace {

// The bottom axis' labels as the picture shows them, left to right: the texts under the plot.
std::vector<std::pair<QRectF, QString>> BottomAxisLabels(const graphs::ChartView& view)
{
    const QRectF plot = view.chart()->mapRectToScene(view.chart()->plotArea());
    std::vector<std::pair<QRectF, QString>> labels;
    for (QGraphicsItem* item : view.scene()->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (text == nullptr || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QRectF at = text->sceneBoundingRect();
        if (at.top() >= plot.bottom() && at.top() < plot.bottom() + 30 && text->toPlainText() != QLatin1String("Time"))
            labels.emplace_back(at, text->toPlainText());
    }
    std::sort(labels.begin(), labels.end(),
              [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
    return labels;
}

// The labels read whole and stand apart (their boxes include Qt Charts' blank around the text).
void ExpectReadableBottomLabels(const graphs::ChartView& view)
{
    const auto labels = BottomAxisLabels(view);
    ASSERT_GE(labels.size(), 2u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        bool number = false;
        labels[i].second.toDouble(&number);
        EXPECT_TRUE(number) << labels[i].second.toStdString();
        if (i > 0) {
            const QFontMetricsF metrics(graphs::ChartTextFont());
            const double leftEnd =
                labels[i - 1].first.center().x() + metrics.horizontalAdvance(labels[i - 1].second) / 2;
            const double rightStart = labels[i].first.center().x() - metrics.horizontalAdvance(labels[i].second) / 2;
            EXPECT_LT(leftEnd, rightStart)
                << labels[i - 1].second.toStdString() << " runs into " << labels[i].second.toStdString();
        }
    }
}

ChartModel LongNamedPlayers(int count)
{
    ChartModel model = Players(count, false, false);
    for (int i = 0; i < count; ++i) {
        model.Series[static_cast<std::size_t>(i)].Title = "[Clan]LongPlayerN" + std::to_string(100 + i);
        for (auto& point : model.Series[static_cast<std::size_t>(i)].Points)
            point.X = 457 + point.X * 5240;
    }
    model.FooterVisible = true;
    for (int m = 1; m <= 40; ++m)
        model.FooterEntries.push_back(" " + std::to_string(m) + ". q3dm" + std::to_string(m % 19));
    return model;
}

} // namespace

// A site's graph image of thirty players of long names: the plot keeps half the width and most of
// the height at each size, every player is named, the time labels read apart, and the picture is
// laid out at most twice.
TEST(ChartLegend, ThirtyLongNamesLeaveThePlotMostOfEverySiteImage)
{
    for (const bool threeD : {false, true})
        for (const QSize size : {QSize(600, 400), QSize(700, 350), QSize(800, 600), QSize(1024, 768)}) {
            SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height() << ", 3D " << threeD);
            ChartModel model = LongNamedPlayers(30);
            model.ThreeD = threeD;
            graphs::ChartView view;
            view.SetModel(model);
            const auto picture = view.PictureOf(size);
            const QImage image = graphs::RenderPicture(*picture);
            ASSERT_EQ(image.size(), size);
            EXPECT_LE(picture->LayoutPasses(), threeD ? 3 : 2);
            const QRectF plot = picture->chart()->mapRectToScene(picture->chart()->plotArea());
            const double boxWidth = plot.width() + (threeD ? graphs::DepthOffset(plot, model.ThreeDPercent).x() : 0.0);
            EXPECT_GE(boxWidth, 0.5 * size.width());
            EXPECT_GT(plot.height(), 0.5 * size.height());
            ExpectEverySeriesNamed(*picture, model, true);
            ExpectReadableBottomLabels(*picture);
        }
}

// The time axis as the chart draws it, in the window and in a site's image, flat and in 3D: every
// label stands where the time it reads lies on the axis (within the pixel Qt Charts rounds a label
// to), and no two labels read alike. A short map of 1 to 12 minutes was labelled at eleven even
// places, "7" standing at 6.5.
TEST(ChartLegend, EveryTimeLabelStandsAtTheTimeItReads)
{
    for (const auto& [low, high] : {std::pair{1, 12}, {1, 9}, {0, 13}, {3, 4}, {457, 157768}})
        for (const bool threeD : {false, true})
            for (const QSize size : {QSize(700, 350), QSize(320, 240), QSize(1024, 768)}) {
                SCOPED_TRACE(::testing::Message() << low << " to " << high << ", " << size.width() << "x"
                                                  << size.height() << ", 3D " << threeD);
                ChartModel model = Players(3, threeD, false);
                for (ChartSeries& series : model.Series) {
                    series.Points.clear();
                    for (const int x : {low, (low + high) / 2, high})
                        series.Points.push_back({double(x), double(x - low)});
                }
                graphs::ChartView view;
                view.SetModel(model);
                const auto picture = view.PictureOf(size);
                const QRectF plot = picture->chart()->mapRectToScene(picture->chart()->plotArea());
                const auto labels = BottomAxisLabels(*picture);
                ASSERT_GE(labels.size(), 2u);
                const double perPixel = (high - low) / plot.width();
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    const double drawnAt = low + (labels[i].first.center().x() - plot.left()) * perPixel;
                    EXPECT_NEAR(labels[i].second.toDouble(), drawnAt, 1.5 * perPixel) << labels[i].second.toStdString();
                    for (std::size_t j = 0; j < i; ++j)
                        EXPECT_NE(labels[j].second, labels[i].second) << "two labels read alike";
                }
            }
}

// The picture a site writes is laid out at most twice (Qt Charts lays its axes out once more when
// their labels are made), not once more for each part that needs room; a 3D picture once more
// for its front plane.
TEST(ChartLegend, APictureIsLaidOutAtMostTwice)
{
    for (const bool threeD : {false, true}) {
        ChartModel model = LongNamedPlayers(20);
        model.ThreeD = threeD;
        graphs::ChartView view;
        view.SetModel(model);
        const auto picture = view.PictureOf(QSize(700, 350));
        graphs::RenderPicture(*picture);
        QCoreApplication::processEvents();
        EXPECT_LE(picture->LayoutPasses(), threeD ? 3 : 2) << "3D " << threeD;
    }
}

// Site images of thirty players of long names for people to look at: site-images/players-30-*.png.
TEST(ChartLegend, SiteImagesScreenshot)
{
    const auto folder = testsupport::ScreenshotFolder() / "site-images";
    std::filesystem::create_directories(folder);
    for (const QSize size : {QSize(600, 400), QSize(700, 350)}) {
        const QImage image = graphs::RenderChartImage(LongNamedPlayers(30), size);
        const std::string name =
            "players-30-" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
    }
}

// The small site images of each category, nine players, for people to look at.
TEST(ChartLegend, SmallSiteImagesScreenshot)
{
    const auto folder = testsupport::ScreenshotFolder() / "site-images";
    std::filesystem::create_directories(folder);
    for (const ValueRange& range : CategoryRanges)
        for (const QSize size : {QSize(385, 140), QSize(300, 110)}) {
            const QImage image = graphs::RenderChartImage(CategoryChart(range, false), size);
            std::string name = std::string(range.Category) + "-9-" + std::to_string(size.width()) + "x" +
                               std::to_string(size.height()) + ".png";
            std::replace(name.begin(), name.end(), ' ', '-');
            EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
        }
}
