/*
 * Paints the legend and the footer from layouts worked out elsewhere, so these functions only
 * draw. Each returns before touching the painter when there is nothing to draw, and otherwise
 * saves and restores the painter's state, so the pen, brush and font it sets never reach what is
 * painted afterwards.
 */
#include "graphs/ChartRenderer.h"

#include "graphs/ChartParts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace graphs {

namespace {

QRectF Rect(const stats::graph::Box& box) { return QRectF(box.Left, box.Top, box.Width, box.Height); }

} // namespace

void PaintLegend(QPainter& painter, const stats::graph::LegendLayout& legend, const stats::graph::ChartModel& model)
{
    if (legend.Entries.empty())
        return;
    painter.save();
    painter.setFont(ChartTextFont(legend.Scale));
    // entry.Series indexes model.Series, so the legend must have been laid out from this same
    // model.
    for (const stats::graph::LegendSlot& entry : legend.Entries) {
        const QColor colour = Colour(model.Series[entry.Series].Colour);
        painter.setPen(colour.darker(130));
        painter.setBrush(colour);
        painter.drawRect(Rect(entry.Marker));
        painter.setPen(Qt::black);
        painter.drawText(Rect(entry.Label), Qt::AlignLeft | Qt::AlignVCenter, Text(entry.Text));
    }
    painter.restore();
}

void PaintFooter(QPainter& painter, const stats::graph::FooterLayout& footer)
{
    if (footer.Lines.empty())
        return;
    painter.save();
    painter.setFont(ChartTextFont());
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font());
    const QRectF area = Rect(footer.Area);
    // The first baseline sits the padding plus the font's ascent below the area's top; each
    // further line steps down by the layout's line height, not the font's.
    double y = area.top() + stats::graph::FooterPadding + metrics.ascent();
    for (const auto& line : footer.Lines) {
        const QString text = Text(line);
        painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(text) / 2.0, y), text);
        y += footer.LineHeight;
    }
    painter.restore();
}

} // namespace graphs
