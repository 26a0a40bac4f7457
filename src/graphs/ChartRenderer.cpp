#include "graphs/ChartRenderer.h"

#include "graphs/ChartPainter3D.h"
#include "graphs/ChartParts.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGraphicsSceneResizeEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace graphs {

QFont ChartTextFont(double scale)
{
    QFont font = QApplication::font();
    if (scale != 1.0) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        else
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
    }
    return font;
}

const QFontMetricsF& ChartTextMeasure::Metrics(double scale) const
{
    for (const auto& [at, metrics] : metrics_)
        if (at == scale)
            return metrics;
    metrics_.emplace_back(scale, QFontMetricsF(ChartTextFont(scale)));
    return metrics_.back().second;
}

double ChartTextMeasure::Width(std::string_view text, double scale) const
{
    return Metrics(scale).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

double ChartTextMeasure::LineHeight(double scale) const { return Metrics(scale).height(); }

void MeasureInChartFont(stats::graph::ChartOptions& options, QSizeF chartSize)
{
    options.ChartWidth = chartSize.width();
    options.ChartHeight = chartSize.height();
    const QFontMetricsF metrics(ChartTextFont());
    options.FooterLineHeight = metrics.height();
    options.TextWidth = [metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
}

ChartView::ChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetModel({});
}

void ChartView::SetModel(const stats::graph::ChartModel& model)
{
    model_ = model;
    cap_.reset();
    layout_ = {};
    laidOut_ = {};
    passes_ = 0;
    std::unique_ptr<QChart> chart = BuildChart(model_);
    chart->installEventFilter(this);
    // The view releases the chart it showed before without deleting it.
    std::unique_ptr<QChart> previous(this->chart());
    if (previous)
        previous->removeEventFilter(this);
    // Given its margins for the view's size first, the chart is laid out once, when the view
    // takes it at that size.
    if (model_.Drawable && !size().isEmpty()) {
        layout_ =
            stats::graph::LayOutChart(model_, width(), height(), AxisTextsOf(*chart, model_, cap_), ChartTextMeasure());
        ApplyLayout(*chart, layout_);
        laidOut_ = size();
    }
    setChart(chart.release());
    FitToSize();
    ApplyWallPaper();
    viewport()->update();
}

bool ChartView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != chart())
        return QChartView::eventFilter(watched, event);
    if (event->type() == QEvent::GraphicsSceneResize) {
        // A chart given another size than its view's (a hidden view is told of its own only when
        // shown) has its margins for that size before Qt Charts lays it out.
        const QSizeF now = static_cast<QGraphicsSceneResizeEvent*>(event)->newSize();
        if (model_.Drawable && now.toSize() != laidOut_ && !now.isEmpty()) {
            layout_ = stats::graph::LayOutChart(model_, now.width(), now.height(), AxisTextsOf(*chart(), model_, cap_),
                                                ChartTextMeasure());
            ApplyLayout(*chart(), layout_);
            laidOut_ = now.toSize();
        }
        // A new size lays the chart out at once.
        ++passes_;
    } else if (event->type() == QEvent::LayoutRequest && chart()->layout() != nullptr &&
               !chart()->layout()->isActivated()) {
        // A request does when the layout is not yet done.
        ++passes_;
    }
    return QChartView::eventFilter(watched, event);
}

bool ChartView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The whole name of a legend entry shortened to its column.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::string* title = ShortenedTitleAt(mapToScene(help->pos()))) {
            QToolTip::showText(help->globalPos(), Text(*title), viewport());
            return true;
        }
        QToolTip::hideText();
    }
    return QChartView::viewportEvent(event);
}

const std::string* ChartView::ShortenedTitleAt(QPointF at) const
{
    for (const stats::graph::LegendSlot& entry : layout_.Legend.Entries) {
        const stats::graph::Box& marker = entry.Marker;
        const stats::graph::Box& label = entry.Label;
        const QRectF slot = QRectF(marker.Left, marker.Top, marker.Width, marker.Height)
                                .united(QRectF(label.Left, label.Top, label.Width, label.Height));
        const std::string& title = model_.Series[entry.Series].Title;
        if (slot.contains(at) && entry.Text != title)
            return &title;
    }
    return nullptr;
}

void ChartView::resizeEvent(QResizeEvent* event)
{
    // Not Qt Charts' own resizing, which would grow the view to the chart's least size.
    QGraphicsView::resizeEvent(event);
    FitToSize();
}

void ChartView::FitToSize()
{
    const QSize now = size();
    if (now.isEmpty())
        return;
    if (model_.Drawable && now != laidOut_) {
        layout_ = stats::graph::LayOutChart(model_, now.width(), now.height(), AxisTextsOf(*chart(), model_, cap_),
                                            ChartTextMeasure());
        ApplyLayout(*chart(), layout_);
        laidOut_ = now;
    }
    if (chart()->size() != QSizeF(now)) {
        // A chart of the front plane's plot lays the box out again for the new size.
        if (model_.ThreeD)
            chart()->setPlotArea(QRectF());
        chart()->resize(QSizeF(now));
    }
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(now)));
    FitFrontPlane();
}

void ChartView::FitFrontPlane()
{
    if (!model_.Drawable || !model_.ThreeD || chart()->layout() == nullptr)
        return;
    // The plot area Qt Charts laid out for this size holds the whole box.
    const QRectF box = chart()->plotArea();
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QRectF front = FrontPlane(box, model_.ThreeDPercent);
    if (chart()->plotArea() == front)
        return;
    chart()->setPlotArea(front);
    // The axes take a fixed plot area only at the next layout: until then their labels would still
    // span the whole box, up to the top of the back wall, in any picture drawn before it.
    chart()->layout()->invalidate();
    chart()->layout()->activate();
    ++passes_;
}

void ChartView::CapValueAxis(double maximum)
{
    QValueAxis* axis = ValueAxisOf(*chart(), Qt::Vertical);
    if (axis == nullptr || maximum <= axis->min())
        return;
    cap_ = maximum;
    axis->setMax(maximum);
    // The labels again for the capped span (a 3D chart keeps its front plane).
    if (model_.Drawable && !laidOut_.isEmpty()) {
        layout_ = stats::graph::LayOutChart(model_, laidOut_.width(), laidOut_.height(),
                                            AxisTextsOf(*chart(), model_, cap_), ChartTextMeasure());
        ApplyLayout(*chart(), layout_);
    }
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
    PaintFooter(*painter, layout_.Footer);
    PaintMapGrid(*painter, *chart(), model_.MapGrid);
    PaintLegend(*painter, layout_.Legend, model_);
}

} // namespace graphs
