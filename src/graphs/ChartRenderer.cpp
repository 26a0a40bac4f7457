#include "graphs/ChartRenderer.h"

#include "graphs/ChartPainter3D.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QImageWriter>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace graphs {

namespace {

using stats::graph::ChartModel;
using stats::graph::ChartSeries;
using stats::graph::SeriesKind;

constexpr int FooterPadding = static_cast<int>(stats::graph::FooterPadding);
constexpr int TopMargin = 8;
// Map lines closer than this (pixels, on average) are drawn lighter.
constexpr double DenseMapLinesApart = 8.0;
// The legend's gap to the plot and between its columns, and between a marker and its title.
constexpr double LegendGap = 8.0;
constexpr double MarkerGap = 4.0;
// The most of a chart's width the legend's columns take before their titles are shortened.
constexpr double LegendMaxShare = 0.4;
// The smallest legend font, in points, before the titles are shortened instead.
constexpr double SmallestLegendPoints = 6.0;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Titles, legend entries and axis labels are rich text to Qt Charts: a name like "<Ash&Bolt>"
// must reach it escaped to be shown as it is.
QString Label(const std::string& text) { return Text(text).toHtmlEscaped(); }

Qt::PenStyle Style(stats::graph::PenStyle pen)
{
    switch (pen) {
    case stats::graph::PenStyle::Dashed: return Qt::DashLine;
    case stats::graph::PenStyle::Dotted: return Qt::DotLine;
    case stats::graph::PenStyle::Solid: break;
    }
    return Qt::SolidLine;
}

QString HeaderHtml(const std::vector<std::string>& lines)
{
    QStringList parts;
    for (const auto& line : lines)
        parts << Label(line);
    return parts.join(QStringLiteral("<br>"));
}

// Both ends of the points, widened when they meet so an axis has a span. Only an automatic end
// moves, unless neither is.
void Widen(double& low, double& high, const stats::graph::ChartAxis& model)
{
    if (low > high) {
        low = 0.0;
        high = 1.0;
    }
    if (low == high) {
        if (model.AutomaticMinimum || !model.AutomaticMaximum)
            low -= 1.0;
        if (model.AutomaticMaximum || !model.AutomaticMinimum)
            high += 1.0;
    }
}

void ApplyAxis(QAbstractAxis& axis, const stats::graph::ChartAxis& model)
{
    axis.setTitleText(Label(model.Title));
    axis.setGridLineVisible(model.GridVisible);
}

// The value axis from the ends of the points, or from the ends the model fixes. Round numbers are
// taken only for an automatic maximum, and never move a fixed minimum.
void SetRange(QValueAxis& axis, const stats::graph::ChartAxis& model, double low, double high, bool niceNumbers)
{
    if (!model.AutomaticMinimum)
        low = model.Minimum;
    if (!model.AutomaticMaximum)
        high = model.Maximum;
    // Points under a fixed minimum do not pull an automatic maximum below it. (A fixed maximum
    // comes only with a fixed minimum.)
    if (!model.AutomaticMinimum && model.AutomaticMaximum)
        high = std::max(high, low);
    Widen(low, high, model);
    axis.setRange(low, high);
    if (niceNumbers && model.AutomaticMaximum) {
        axis.applyNiceNumbers();
        if (!model.AutomaticMinimum)
            axis.setMin(low);
    }
}

void AddLineSeries(QChart& chart, const ChartModel& model)
{
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX;
    auto* axisX = new QValueAxis;
    auto* axisY = new QValueAxis;
    ApplyAxis(*axisX, model.BottomAxis);
    ApplyAxis(*axisY, model.LeftAxis);
    axisX->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(axisX, Qt::AlignBottom);
    chart.addAxis(axisY, Qt::AlignLeft);
    for (const ChartSeries& source : model.Series) {
        auto* series = new QLineSeries;
        series->setName(Label(source.Title));
        QPen pen(Colour(source.Colour));
        pen.setWidth(source.PenWidth);
        pen.setStyle(Style(source.Pen));
        series->setPen(pen);
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(source.Points.size()));
        for (const auto& point : source.Points) {
            points.append(QPointF(point.X, point.Y));
            // A hidden series does not stretch the axes.
            if (!source.Visible)
                continue;
            minX = std::min(minX, point.X);
            maxX = std::max(maxX, point.X);
            minY = std::min(minY, point.Y);
            maxY = std::max(maxY, point.Y);
        }
        series->replace(points);
        chart.addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        series->setVisible(source.Visible);
    }
    SetRange(*axisX, model.BottomAxis, minX, maxX, false);
    SetRange(*axisY, model.LeftAxis, minY, maxY, true);
}

void AddBarSeries(QChart& chart, const ChartModel& model)
{
    auto* bars = new QBarSeries;
    QStringList groups;
    double low = 0.0, high = 0.0;
    for (const ChartSeries& source : model.Series) {
        if (source.Kind != SeriesKind::Bar)
            continue;
        if (groups.isEmpty())
            for (const auto& label : source.Labels)
                groups << Label(label);
        // A bar set cannot be hidden: a hidden series is left out.
        if (!source.Visible)
            continue;
        auto* set = new QBarSet(Label(source.Title));
        set->setColor(Colour(source.Colour));
        set->setBorderColor(Colour(source.Colour).darker());
        for (const auto& point : source.Points) {
            set->append(point.Y);
            low = std::min(low, point.Y);
            high = std::max(high, point.Y);
        }
        bars->append(set);
    }
    chart.addSeries(bars);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(groups);
    ApplyAxis(*axisX, model.BottomAxis);
    auto* axisY = new QValueAxis;
    ApplyAxis(*axisY, model.LeftAxis);
    SetRange(*axisY, model.LeftAxis, low, high, true);
    chart.addAxis(axisX, Qt::AlignBottom);
    chart.addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
}

bool IsBarChart(const ChartModel& model)
{
    return std::any_of(model.Series.begin(), model.Series.end(),
                       [](const ChartSeries& series) { return series.Kind == SeriesKind::Bar; });
}

QFont LegendFont() { return QApplication::font(); }

// The series the legend names: the shown ones a chart draws (a bar chart draws only its bars).
std::vector<const ChartSeries*> NamedSeries(const ChartModel& model)
{
    const bool bars = IsBarChart(model);
    std::vector<const ChartSeries*> named;
    for (const ChartSeries& series : model.Series)
        if (series.Visible && (!bars || series.Kind == SeriesKind::Bar))
            named.push_back(&series);
    return named;
}

void PaintLegend(QPainter& painter, const LegendLayout& legend)
{
    if (legend.Entries.empty())
        return;
    painter.save();
    painter.setFont(legend.Font);
    for (const LegendEntry& entry : legend.Entries) {
        painter.setPen(entry.Colour.darker(130));
        painter.setBrush(entry.Colour);
        painter.drawRect(entry.Marker);
        painter.setPen(Qt::black);
        painter.drawText(entry.Label, Qt::AlignLeft | Qt::AlignVCenter, entry.Text);
    }
    painter.restore();
}

void PaintMapGrid(QPainter& painter, const QChart& chart, const stats::graph::MapGridOverlay& grid)
{
    const stats::graph::MapGridLayout layout = MapGridOf(chart, grid);
    if (layout.LineX.empty() && layout.Numbers.empty())
        return;
    const QRectF plot = chart.mapRectToScene(chart.plotArea());
    painter.save();
    painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
    // Lines only a few pixels apart would cover the series in black: the closer they stand, the
    // lighter they are drawn, so that many maps shade the plot instead.
    QColor colour(Qt::black);
    if (layout.LineX.size() > 1) {
        const double apart = plot.width() / static_cast<double>(layout.LineX.size() + 1);
        if (apart < DenseMapLinesApart)
            colour.setAlphaF(std::max(0.15, apart / DenseMapLinesApart));
    }
    QPen pen(colour);
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    // Neighbouring lines start their dots a pixel apart, so that close lines stipple the plot
    // instead of lining their dots up into rows across it (a dotted line is a dot and two blanks).
    for (std::size_t i = 0; i < layout.LineX.size(); ++i) {
        pen.setDashOffset(static_cast<qreal>(i % 3));
        painter.setPen(pen);
        painter.drawLine(QPointF(layout.LineX[i], plot.bottom()), QPointF(layout.LineX[i], plot.top()));
    }
    painter.setPen(Qt::black);
    painter.setFont(ChartTextFont());
    const QFontMetricsF metrics(painter.font());
    for (const auto& number : layout.Numbers)
        painter.drawText(QPointF(number.Left, number.Top + metrics.ascent()), Text(number.Text));
    painter.restore();
}

void PaintFooter(QPainter& painter, const QChart& chart, const ChartModel& model)
{
    if (!model.FooterVisible || model.Footer.empty())
        return;
    painter.save();
    painter.setFont(ChartTextFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    const QRectF area = chart.mapRectToScene(chart.rect());
    double y =
        area.bottom() - FooterPadding - metrics.height() * static_cast<double>(model.Footer.size()) + metrics.ascent();
    for (const auto& line : model.Footer) {
        const QString text = Text(line);
        painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(text) / 2.0, y), text);
        y += metrics.height();
    }
    painter.restore();
}

// An 8-bit BMP whose rows are run-length compressed (BI_RLE8), bottom row first; empty when the
// picture cannot be converted.
QByteArray RleBitmapBytes(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (image.isNull())
        return {};
    std::vector<std::uint8_t> data;
    const int width = image.width();
    for (int row = image.height() - 1; row >= 0; --row) {
        const uchar* line = image.constScanLine(row);
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && line[x + run] == line[x])
                ++run;
            data.push_back(static_cast<std::uint8_t>(run));
            data.push_back(line[x]);
            x += run;
        }
        data.push_back(0); // end of line
        data.push_back(0);
    }
    data.push_back(0); // end of bitmap
    data.push_back(1);

    QList<QRgb> table = image.colorTable();
    table.resize(256, qRgb(0, 0, 0));
    const std::uint32_t headers = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out;
    const auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(headers + static_cast<std::uint32_t>(data.size()));
    u32(0);
    u32(headers);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(image.height()));
    u16(1);
    u16(8);
    u32(1); // BI_RLE8
    u32(static_cast<std::uint32_t>(data.size()));
    u32(2835); // 72 dpi
    u32(2835);
    u32(256);
    u32(0);
    for (QRgb colour : table) {
        out.push_back(static_cast<std::uint8_t>(qBlue(colour)));
        out.push_back(static_cast<std::uint8_t>(qGreen(colour)));
        out.push_back(static_cast<std::uint8_t>(qRed(colour)));
        out.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

} // namespace

QColor Colour(const stats::graph::Rgb& rgb) { return QColor(rgb.R, rgb.G, rgb.B); }

QFont ChartTextFont() { return QApplication::font(); }

namespace {

// A text's width in the chart's own font, as the footer and the map numbers are painted.
std::function<double(std::string_view)> ChartTextWidth()
{
    return [metrics = QFontMetricsF(ChartTextFont())](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
}

} // namespace

void MeasureInChartFont(stats::graph::ChartOptions& options, QSizeF chartSize)
{
    options.ChartWidth = chartSize.width();
    options.ChartHeight = chartSize.height();
    // The line height the footer is painted with.
    options.FooterLineHeight = QFontMetrics(ChartTextFont()).height();
    options.TextWidth = ChartTextWidth();
}

stats::graph::MapGridLayout MapGridOf(const QChart& chart, const stats::graph::MapGridOverlay& grid)
{
    const QValueAxis* axis = ValueAxisOf(chart, Qt::Horizontal);
    if (!grid.Visible || axis == nullptr)
        return {};
    const QRectF plot = chart.mapRectToScene(chart.plotArea());
    const stats::graph::PlotFrame frame{plot.left(), plot.top(), plot.right(), plot.bottom(), axis->min(), axis->max()};
    return stats::graph::LayOutMapGrid(grid, frame, ChartTextWidth(), QFontMetricsF(ChartTextFont()).height());
}

QValueAxis* ValueAxisOf(const QChart& chart, Qt::Orientation orientation)
{
    const auto axes = chart.axes(orientation);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

std::unique_ptr<QChart> BuildChart(const ChartModel& model)
{
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    // Qt Charts' legend is one column that drops the series it has no room for: the view paints
    // its own (LayOutLegend).
    chart->legend()->setVisible(false);
    if (!model.Drawable)
        return chart;
    chart->setTitle(HeaderHtml(model.Header));
    if (IsBarChart(model))
        AddBarSeries(*chart, model);
    else
        AddLineSeries(*chart, model);
    QMargins margins = chart->margins();
    margins.setTop(TopMargin);
    // The footer takes the place of the bottom margin rather than adding to it: the plot keeps the
    // height.
    if (const int footer = FooterHeight(model); footer > 0)
        margins.setBottom(std::max(margins.bottom(), footer + FooterPadding));
    chart->setMargins(margins);
    if (model.ThreeD)
        PrepareChart3D(*chart);
    return chart;
}

int FooterHeight(const ChartModel& model)
{
    if (!model.Drawable || !model.FooterVisible || model.Footer.empty())
        return 0;
    return QFontMetrics(ChartTextFont()).height() * static_cast<int>(model.Footer.size()) + 2 * FooterPadding;
}

LegendLayout LayOutLegend(const ChartModel& model, const QRectF& chart, double top, double bottom, double rightMargin)
{
    LegendLayout layout;
    if (!model.Drawable || !model.LegendVisible)
        return layout;
    const std::vector<const ChartSeries*> named = NamedSeries(model);
    if (named.empty())
        return layout;
    const int count = static_cast<int>(named.size());
    const double height = std::max(0.0, bottom - top);
    const double widest = LegendMaxShare * chart.width();
    QFont font = LegendFont();
    const double largest = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    double rowHeight = 0.0, marker = 0.0, column = 0.0;
    // The largest font whose columns fit beside the plot: fewer rows fit in the height as the
    // series grow, so the legend takes more columns, then a smaller font.
    for (double points = largest;; points -= 0.5) {
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        rowHeight = std::ceil(metrics.height()) + 2.0;
        layout.Rows = std::clamp(static_cast<int>(height / rowHeight), 1, count);
        layout.Columns = (count + layout.Rows - 1) / layout.Rows;
        // As many rows in each column as the columns need, the last column the shortest.
        layout.Rows = (count + layout.Columns - 1) / layout.Columns;
        double title = 0.0;
        for (const ChartSeries* series : named)
            title = std::max(title, metrics.horizontalAdvance(Text(series->Title)));
        marker = std::round(metrics.height() * 0.6);
        column = marker + MarkerGap + std::ceil(title) + 1.0;
        if (layout.Columns * column + (layout.Columns - 1) * LegendGap <= widest || points - 0.5 < SmallestLegendPoints)
            break;
    }
    layout.Font = font;
    const QFontMetricsF metrics(font);
    // Columns still too wide at the smallest font share the room, each title shortened to its
    // column (but never below a letter and the ellipsis).
    const double room = (widest - (layout.Columns - 1) * LegendGap) / layout.Columns;
    if (column > room)
        column = std::max(room, marker + MarkerGap + std::ceil(metrics.horizontalAdvance(QStringLiteral("W\u2026"))));
    const double width = layout.Columns * column + (layout.Columns - 1) * LegendGap;
    // A chart too small even for the shortened titles shows no legend rather than lose its plot.
    if (width > widest + 0.5)
        return {};
    const double left = chart.right() - rightMargin - width;
    const double first = top + std::max(0.0, (height - layout.Rows * rowHeight) / 2.0);
    for (int i = 0; i < count; ++i) {
        const double x = left + (i / layout.Rows) * (column + LegendGap);
        const double y = first + (i % layout.Rows) * rowHeight;
        LegendEntry entry;
        entry.Marker = QRectF(x, y + (rowHeight - marker) / 2.0, marker, marker);
        entry.Label = QRectF(x + marker + MarkerGap, y, column - marker - MarkerGap, rowHeight);
        entry.Text =
            metrics.elidedText(Text(named[static_cast<std::size_t>(i)]->Title), Qt::ElideRight, entry.Label.width());
        entry.Colour = Colour(named[static_cast<std::size_t>(i)]->Colour);
        layout.Entries.push_back(entry);
    }
    layout.Width = width + LegendGap;
    return layout;
}

ChartView::ChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetModel({});
}

void ChartView::SetModel(const ChartModel& model)
{
    model_ = model;
    cap_.reset();
    legend_ = {};
    // The view releases the chart it showed before without deleting it.
    std::unique_ptr<QChart> previous(chart());
    setChart(BuildChart(model_).release());
    margins_ = chart()->margins();
    connect(chart(), &QGraphicsWidget::geometryChanged, this, [this] { FitLayout(); });
    FitLayout();
    ApplyWallPaper();
    viewport()->update();
}

void ChartView::FitLayout()
{
    if (!model_.Drawable || fitting_)
        return;
    fitting_ = true;
    FitLegend();
    FitFrontPlane();
    fitting_ = false;
}

namespace {

void Relayout(QChart& chart)
{
    if (chart.layout() != nullptr) {
        chart.layout()->invalidate();
        chart.layout()->activate();
    }
}

} // namespace

void ChartView::FitLegend()
{
    // The plot area Qt Charts lays out for this size without the legend gives the legend's height:
    // from the plot's top (under the header) down to the footer.
    chart()->setPlotArea(QRectF());
    chart()->setMargins(margins_);
    Relayout(*chart());
    const QRectF area = chart()->mapRectToScene(chart()->rect());
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    legend_ = LayOutLegend(model_, area, plot.top(), area.bottom() - margins_.bottom(), margins_.right());
    if (legend_.Width <= 0.0)
        return;
    QMargins margins = margins_;
    margins.setRight(margins.right() + static_cast<int>(std::ceil(legend_.Width)));
    chart()->setMargins(margins);
    Relayout(*chart());
}

void ChartView::FitFrontPlane()
{
    if (!model_.ThreeD)
        return;
    // The plot area Qt Charts would lay out for this size holds the whole box.
    chart()->setPlotArea(QRectF());
    Relayout(*chart());
    const QRectF box = chart()->plotArea();
    if (box.width() <= 0 || box.height() <= 0)
        return;
    chart()->setPlotArea(FrontPlane(box, model_.ThreeDPercent));
    // The axes take a fixed plot area only at the next layout: until then their labels would still
    // span the whole box, up to the top of the back wall, in any picture drawn before it.
    Relayout(*chart());
}

namespace {

// A view of its own laid out at size, so that a picture never disturbs the chart on screen.
std::unique_ptr<ChartView> PictureView(const ChartModel& model, QSize size, const QImage& wallPaper,
                                       std::optional<double> cap);
QImage Paint(ChartView& view, QSize size, double pixelRatio);

} // namespace

void ChartView::CapValueAxis(double maximum)
{
    QValueAxis* axis = ValueAxisOf(*chart(), Qt::Vertical);
    if (axis == nullptr || maximum <= axis->min())
        return;
    axis->setMax(maximum);
    cap_ = maximum;
}

bool ChartView::SetWallPaper(const QString& file)
{
    SetWallPaperImage(file.isEmpty() ? QImage() : QImage(file));
    return file.isEmpty() || !wallPaper_.isNull();
}

void ChartView::SetWallPaperImage(const QImage& image)
{
    wallPaper_ = image;
    ApplyWallPaper();
}

void ChartView::ApplyWallPaper()
{
    if (wallPaper_.isNull()) {
        chart()->setBackgroundBrush(Colour(model_.BackgroundColour));
        return;
    }
    chart()->setBackgroundBrush(QBrush(wallPaper_));
}

void ChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    if (!model_.Drawable) {
        painter->save();
        painter->setPen(Qt::black);
        painter->drawText(sceneRect(), Qt::AlignCenter | Qt::TextWordWrap, Text(model_.Message));
        painter->restore();
        return;
    }
    if (model_.ThreeD)
        PaintChart3D(*painter, *chart(), model_);
    PaintFooter(*painter, *chart(), model_);
    PaintMapGrid(*painter, *chart(), model_.MapGrid);
    PaintLegend(*painter, legend_);
}

namespace {

std::unique_ptr<ChartView> PictureView(const ChartModel& model, QSize size, const QImage& wallPaper,
                                       std::optional<double> cap)
{
    auto view = std::make_unique<ChartView>();
    view->SetWallPaperImage(wallPaper);
    view->SetModel(model);
    view->setMinimumSize(1, 1);
    view->resize(size);
    QCoreApplication::processEvents();
    // The chart's minimum size may have grown the view: it is drawn at the asked size all the same.
    view->chart()->resize(QSizeF(size));
    view->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    QCoreApplication::processEvents();
    if (cap)
        view->CapValueAxis(*cap);
    return view;
}

QImage Paint(ChartView& view, QSize size, double pixelRatio)
{
    pixelRatio = std::max(pixelRatio, 1.0);
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * pixelRatio)),
                       static_cast<int>(std::ceil(size.height() * pixelRatio))),
                 QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRect(QPoint(0, 0), size));
    painter.end();
    return image;
}

} // namespace

std::unique_ptr<ChartView> ChartView::PictureOf(QSize size) const
{
    return PictureView(model_, size, wallPaper_, cap_);
}

QImage ChartView::Render(QSize size, double pixelRatio) const { return Paint(*PictureOf(size), size, pixelRatio); }

QImage RenderChartImage(const ChartModel& model, QSize size, const QString& wallPaper)
{
    auto view = PictureView(model, size, wallPaper.isEmpty() ? QImage() : QImage(wallPaper), std::nullopt);
    return Paint(*view, size, 1.0);
}

QStringList ChartImageFormats()
{
    QStringList formats;
    const auto supported = QImageWriter::supportedImageFormats();
    for (const char* format : {"jpg", "png", "bmp"})
        if (supported.contains(format))
            formats << QString::fromLatin1(format);
    formats << QStringLiteral("rle");
    return formats;
}

ImageBytesResult EncodeChartImage(const QImage& image, const std::string& fileName, int jpegQuality, int pngCompression)
{
    const std::filesystem::path file(fileName);
    const std::string name = file.filename().string();
    QString format = QString::fromStdString(file.extension().string()).toLower();
    if (!format.isEmpty())
        format.remove(0, 1);
    if (!ChartImageFormats().contains(format))
        return {
            false, {}, "The chart cannot be saved as \"" + name + "\": the format must be one of jpg, png, bmp, rle."};
    if (image.isNull())
        return {false, {}, "The chart could not be drawn for \"" + name + "\" (not enough memory)."};
    QByteArray bytes;
    if (format == QLatin1String("rle")) {
        bytes = RleBitmapBytes(image);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format.toLatin1());
        if (format == QLatin1String("jpg") && jpegQuality >= 0)
            writer.setQuality(jpegQuality);
        if (format == QLatin1String("png") && pngCompression >= 0)
            writer.setCompression(pngCompression);
        if (!writer.write(image))
            return {
                false, {}, "The chart could not be encoded as \"" + name + "\": " + writer.errorString().toStdString()};
    }
    if (bytes.isEmpty())
        return {false, {}, "The chart could not be encoded as \"" + name + "\"."};
    return {true, std::move(bytes), {}};
}

ImageFileResult SaveChartImage(const QImage& image, const std::filesystem::path& file, int jpegQuality)
{
    const ImageBytesResult encoded = EncodeChartImage(image, file.string(), jpegQuality);
    if (!encoded.Encoded)
        return {false, encoded.Message};
    // A full disk shows only in the write or the flush: both are checked.
    QFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(encoded.Bytes) != encoded.Bytes.size() ||
        !out.flush())
        return {false, "The chart could not be saved as \"" + file.string() + "\": " + out.errorString().toStdString()};
    out.close();
    return {true, {}};
}

} // namespace graphs
