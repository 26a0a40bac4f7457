#include "graphs/ChartRenderer.h"

#include "graphs/ChartParts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QValueAxis>

namespace graphs {

namespace {

// Map lines closer than this (pixels, on average) are drawn lighter.
constexpr double DenseMapLinesApart = 8.0;

} // namespace

stats::graph::MapGridLayout MapGridOf(const QChart& chart, const stats::graph::MapGridOverlay& grid)
{
    const QValueAxis* axis = ValueAxisOf(chart, Qt::Horizontal);
    if (!grid.Visible || axis == nullptr)
        return {};
    const QRectF plot = chart.mapRectToScene(chart.plotArea());
    const stats::graph::PlotFrame frame{plot.left(), plot.top(), plot.right(), plot.bottom(), axis->min(), axis->max()};
    const ChartTextMeasure measure;
    return stats::graph::LayOutMapGrid(grid, frame, measure.WidthAt(1.0), measure.LineHeight(1.0));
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

} // namespace graphs
