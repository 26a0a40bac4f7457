#pragma once
// Draws a chart model with Qt Charts. The graphs window shows the charts built here and the site
// images, saves and prints render the same charts offscreen, so all look alike: the series, axes
// and header come from Qt Charts (ChartPlot.cpp); where the legend and the footer go, and the room
// they leave the plot, is laid out headless (stats::graph::LayOutChart) from the measures of their
// texts before Qt Charts lays the chart out, and they are painted over the finished chart
// (ChartLegend.cpp) with the map grid (ChartMapGrid.cpp) and the 3D view of a 3D model
// (ChartPainter3D.h). Pictures and image files: ChartPictures.cpp.

#include "stats/graph/ChartLayout.h"
#include "stats/graph/ChartModel.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/MapGridLayout.h"

#include <QByteArray>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QValueAxis;

namespace graphs {

// A model's colour as Qt's.
QColor Colour(const stats::graph::Rgb& rgb);

// The chart's one text font (the footer, the legend, the map numbers, the axes; the header's is
// larger), at a scale of its size.
QFont ChartTextFont(double scale = 1.0);

// The widths and heights of texts in the chart's text font, as the chart's layout needs them.
class ChartTextMeasure final : public stats::graph::TextMeasure
{
public:
    double Width(std::string_view text, double scale) const override;
    double LineHeight(double scale) const override;

private:
    const QFontMetricsF& Metrics(double scale) const;
    mutable std::vector<std::pair<double, QFontMetricsF>> metrics_;
};

// Sets the chart's size and the measures of its texts on options, so a drawing breaks the footer
// for that size and keeps it to its share of the height.
void MeasureInChartFont(stats::graph::ChartOptions& options, QSizeF chartSize);

// The map grid of a drawn chart laid out on its plot area as it is painted (scene pixels).
stats::graph::MapGridLayout MapGridOf(const QChart& chart, const stats::graph::MapGridOverlay& grid);

// The chart's first value axis along orientation, or nullptr (the bars' groups are no value axis).
QValueAxis* ValueAxisOf(const QChart& chart, Qt::Orientation orientation);

// Builds the chart of a drawable model: one line series per line, one bar set per bar series over
// the groups of the first bar series, value axes from the points. The caller owns the chart.
std::unique_ptr<QChart> BuildChart(const stats::graph::ChartModel& model);

// A chart view that paints the model's footer under the plot area, the map grid over it and the
// legend beside it.
class ChartView : public QChartView
{
public:
    explicit ChartView(QWidget* parent = nullptr);
    // Shows the model: its chart when drawable, else an empty chart and the model's message.
    void SetModel(const stats::graph::ChartModel& model);
    const stats::graph::ChartModel& Model() const { return model_; }
    // An image file as the chart's background; an empty name takes the plain background back.
    // False when the file is not a picture Qt reads (the background is then left plain).
    bool SetWallPaper(const QString& file);
    bool HasWallPaper() const { return !wallPaper_.isNull(); }
    void SetWallPaperImage(const QImage& image);
    const QImage& WallPaper() const { return wallPaper_; }
    // Ends the value axis at maximum until the model is set again (a click on the axis); its labels
    // are laid out again for the capped span.
    void CapValueAxis(double maximum);
    std::optional<double> ValueAxisCap() const { return cap_; }
    // Where the legend, the footer and the plot go at the view's present size.
    const stats::graph::ChartLayout& Layout() const { return layout_; }
    const stats::graph::LegendLayout& Legend() const { return layout_.Legend; }
    // How often Qt Charts has laid the chart of the present model out (a pass of its layout).
    int LayoutPasses() const { return passes_; }
    // A hidden view of its own that shows what this one shows (model, wallpaper, a capped axis)
    // laid out at size: the picture of a save or a print.
    std::unique_ptr<ChartView> PictureOf(QSize size) const;
    // That picture drawn at size pixels, each pixelRatio device pixels wide; a null image when that
    // much memory cannot be had.
    QImage Render(QSize size, double pixelRatio = 1.0) const;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;
    // A tooltip over a shortened legend entry gives its whole name.
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyWallPaper();
    // The whole title of the legend entry at a scene point when the legend shows it shortened.
    const std::string* ShortenedTitleAt(QPointF at) const;
    // Lays the chart out for the view's size: legend, footer and margins from the measures, then
    // one pass of Qt Charts' layout (two in 3D, whose plot is the box's front plane).
    void FitToSize();
    // In 3D, shrinks the plot area that Qt Charts lays out to the front plane, leaving the depth.
    void FitFrontPlane();

    stats::graph::ChartModel model_;
    QImage wallPaper_;
    std::optional<double> cap_;
    stats::graph::ChartLayout layout_;
    QSize laidOut_; // the size layout_ was made for
    int passes_ = 0;
};

// A picture view (ChartView::PictureOf) drawn at its size.
QImage RenderPicture(ChartView& picture, double pixelRatio = 1.0);

// The chart of a model rendered at exactly size pixels (a null image when that much memory cannot
// be had). An undrawable model gives the message on a white image.
QImage RenderChartImage(const stats::graph::ChartModel& model, QSize size, const QString& wallPaper = {});

struct ImageFileResult
{
    bool Written = false;
    std::string Message; // why not, when not
};

struct ImageBytesResult
{
    bool Encoded = false;
    QByteArray Bytes;    // the whole file
    std::string Message; // why not, when not
};

// The file of image in the format the extension of fileName names (any case): jpg, png, bmp, or
// rle (a run-length-compressed 8-bit BMP). jpegQuality -1 takes the writer's default, and so
// does pngCompression -1 (else 0 to 100, Qt's scale of the zlib levels). Any other extension is
// refused with a message. Safe on any thread.
ImageBytesResult EncodeChartImage(const QImage& image, const std::string& fileName, int jpegQuality = -1,
                                  int pngCompression = -1);

// Writes image to file in the format its extension names (any case): jpg, png, bmp, or rle (a
// run-length-compressed 8-bit BMP). jpegQuality -1 takes the writer's default. Any other extension
// is refused with a message and nothing is written.
ImageFileResult SaveChartImage(const QImage& image, const std::filesystem::path& file, int jpegQuality = -1);

// The image formats the chart can be saved in ("jpg", "png", "bmp", "rle"), for file dialogs.
QStringList ChartImageFormats();

} // namespace graphs
