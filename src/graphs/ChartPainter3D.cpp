#include "graphs/ChartPainter3D.h"

#include "graphs/ChartRenderer.h"
#include "stats/graph/ChartLayout.h"
#include "stats/graph/ChartSettings.h"

#include <QAbstractAxis>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QValueAxis>

#include <algorithm>
#include <vector>

namespace graphs {

namespace {

using stats::graph::DepthScale;
// A slot's series keeps this share of the slot free on either side, so neighbours stay apart.
constexpr double SlotGap = 0.1;

const QColor WallColour(160, 160, 160, 28);
const QColor FloorColour(160, 160, 160, 56);
const QColor WallEdgeColour(128, 128, 128);

// Where a bar set of a 3D chart keeps the colours its boxes are painted in.
constexpr const char* BoxColourProperty = "boxColour";
constexpr const char* BoxEdgeProperty = "boxEdge";

QColor BoxColour(const QBarSet& set)
{
    const QVariant colour = set.property(BoxColourProperty);
    return colour.isValid() ? colour.value<QColor>() : const_cast<QBarSet&>(set).color();
}

QColor BoxEdge(const QBarSet& set)
{
    const QVariant colour = set.property(BoxEdgeProperty);
    return colour.isValid() ? colour.value<QColor>() : const_cast<QBarSet&>(set).borderColor();
}

// The front plane of the chart, in scene coordinates.
QRectF Front(const QChart& chart) { return chart.mapRectToScene(chart.plotArea()); }

QPolygonF Quad(QPointF a, QPointF b, QPointF c, QPointF d) { return QPolygonF({a, b, c, d}); }

// The part of the box between the depths near and far (0 front, 1 back): what a series in that
// slot may cover.
QPainterPath SlotRegion(const QRectF& front, QPointF depth, double near, double far)
{
    const QPointF n = depth * near;
    const QPointF f = depth * far;
    QPainterPath path;
    path.addPolygon(QPolygonF({front.bottomLeft() + n, front.topLeft() + n, front.topLeft() + f, front.topRight() + f,
                               front.bottomRight() + f, front.bottomRight() + n}));
    path.closeSubpath();
    return path;
}

const QBarCategoryAxis* CategoryAxis(const QChart& chart)
{
    const auto axes = chart.axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<const QBarCategoryAxis*>(axes.front());
}

// The values at which a value axis draws its grid lines.
std::vector<double> GridValues(const QValueAxis& axis)
{
    if (axis.tickType() == QValueAxis::TicksDynamic)
        return stats::graph::BottomTickValues(axis.min(), axis.max(), axis.tickInterval(), axis.tickAnchor());
    std::vector<double> values;
    const int count = std::max(axis.tickCount(), 2);
    for (int i = 0; i < count; ++i)
        values.push_back(axis.min() + (axis.max() - axis.min()) * i / (count - 1));
    return values;
}

QPen GridPen(const QAbstractAxis& axis)
{
    QPen pen = axis.gridLinePen();
    pen.setCosmetic(true);
    return pen;
}

void PaintWalls(QPainter& painter, const QRectF& front, QPointF depth)
{
    const QRectF back = front.translated(depth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WallColour);
    painter.drawRect(back);
    painter.drawPolygon(Quad(front.topLeft(), front.bottomLeft(), back.bottomLeft(), back.topLeft()));
    painter.setBrush(FloorColour);
    painter.drawPolygon(Quad(front.bottomLeft(), front.bottomRight(), back.bottomRight(), back.bottomLeft()));
    QPen edge(WallEdgeColour);
    edge.setCosmetic(true);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(back);
    painter.drawLine(front.topLeft(), back.topLeft());
    painter.drawLine(front.bottomLeft(), back.bottomLeft());
    painter.drawLine(front.bottomRight(), back.bottomRight());
}

// The grid lies on the walls: value lines across the back wall and along the left wall, bottom
// axis lines up the back wall and across the floor.
void PaintGrid(QPainter& painter, const QChart& chart, const stats::graph::ChartModel& model, const QRectF& front,
               QPointF depth)
{
    const QValueAxis* left = ValueAxisOf(chart, Qt::Vertical);
    if (model.LeftAxis.GridVisible && left != nullptr && left->max() > left->min()) {
        painter.setPen(GridPen(*left));
        for (double value : GridValues(*left)) {
            const double y = front.bottom() - (value - left->min()) / (left->max() - left->min()) * front.height();
            const QPointF l(front.left(), y);
            painter.drawLine(l, l + depth);
            painter.drawLine(l + depth, QPointF(front.right(), y) + depth);
        }
    }
    if (!model.BottomAxis.GridVisible)
        return;
    std::vector<double> xs;
    if (const QValueAxis* bottom = ValueAxisOf(chart, Qt::Horizontal);
        bottom != nullptr && bottom->max() > bottom->min()) {
        painter.setPen(GridPen(*bottom));
        for (double value : GridValues(*bottom))
            xs.push_back(front.left() + (value - bottom->min()) / (bottom->max() - bottom->min()) * front.width());
    } else if (const QBarCategoryAxis* groups = CategoryAxis(chart); groups != nullptr && groups->count() > 0) {
        // The lines part the groups.
        painter.setPen(GridPen(*groups));
        for (int i = 0; i <= groups->count(); ++i)
            xs.push_back(front.left() + front.width() * i / groups->count());
    }
    for (double x : xs) {
        const QPointF b(x, front.bottom());
        painter.drawLine(b, b + depth);
        painter.drawLine(b + depth, QPointF(x, front.top()) + depth);
    }
}

// A line series as a ribbon: its line drawn on the slot's front edge and extruded to its back edge.
void PaintRibbon(QPainter& painter, QChart& chart, QLineSeries& series, QPointF near, QPointF far)
{
    const auto points = series.points();
    if (points.isEmpty())
        return;
    QPolygonF line;
    line.reserve(points.size());
    for (const QPointF& point : points)
        line << chart.mapToScene(chart.mapToPosition(point, &series));
    const QColor colour = series.pen().color();
    QPen outline(colour.darker(130));
    outline.setCosmetic(true);
    outline.setWidthF(0.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TopShade(colour));
    for (qsizetype i = 0; i + 1 < line.size(); ++i)
        painter.drawPolygon(Quad(line[i] + near, line[i + 1] + near, line[i + 1] + far, line[i] + far));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(outline);
    painter.drawPolyline(line.translated(far));
    painter.drawLine(line.front() + near, line.front() + far);
    painter.drawLine(line.back() + near, line.back() + far);
    painter.setPen(series.pen());
    painter.drawPolyline(line.translated(near));
}

// The bars of one set as boxes (front, top and right side), each in the middle of its group.
void PaintBoxes(QPainter& painter, QChart& chart, QBarSeries& bars, QBarSet& set, QPointF near, QPointF far)
{
    const QValueAxis* left = ValueAxisOf(chart, Qt::Vertical);
    if (left == nullptr)
        return;
    const double width = bars.barWidth();
    const auto clamp = [&](double value) { return std::clamp(value, left->min(), left->max()); };
    const double base = clamp(0.0);
    const QColor colour = BoxColour(set);
    QPen edge(BoxEdge(set));
    edge.setCosmetic(true);
    edge.setWidthF(0.8);
    painter.setPen(edge);
    for (int group = 0; group < static_cast<int>(set.count()); ++group) {
        const double value = clamp(set.at(group));
        if (value == base)
            continue;
        const double x0 = static_cast<double>(group) - width / 2.0;
        const double x1 = x0 + width;
        const QPointF a = chart.mapToScene(chart.mapToPosition(QPointF(x0, std::max(value, base)), &bars));
        const QPointF b = chart.mapToScene(chart.mapToPosition(QPointF(x1, std::min(value, base)), &bars));
        const QRectF face = QRectF(a, b).normalized();
        painter.setBrush(SideShade(colour));
        painter.drawPolygon(
            Quad(face.topRight() + near, face.bottomRight() + near, face.bottomRight() + far, face.topRight() + far));
        painter.setBrush(TopShade(colour));
        painter.drawPolygon(
            Quad(face.topLeft() + near, face.topRight() + near, face.topRight() + far, face.topLeft() + far));
        painter.setBrush(colour);
        painter.drawRect(face.translated(near));
    }
}

// One thing drawn in a depth slot: a line series or one bar set of a bar series.
struct SlotItem
{
    QLineSeries* Line = nullptr;
    QBarSeries* Bars = nullptr;
    QBarSet* Set = nullptr;
};

// What the slots hold, front first: each visible line series, each set of a visible bar series.
std::vector<SlotItem> SlotItems(const QChart& chart)
{
    std::vector<SlotItem> items;
    for (QAbstractSeries* series : chart.series()) {
        if (!series->isVisible())
            continue;
        if (auto* line = qobject_cast<QLineSeries*>(series))
            items.push_back({line, nullptr, nullptr});
        else if (auto* bars = qobject_cast<QBarSeries*>(series))
            for (QBarSet* set : bars->barSets())
                items.push_back({nullptr, bars, set});
    }
    return items;
}

} // namespace

int DepthPercent(int modelPercent)
{
    return modelPercent <= 0 ? DefaultDepthPercent : std::min(modelPercent, stats::graph::MaxThreeDPercent);
}

QPointF DepthOffset(const QRectF& front, int percent)
{
    const double d = DepthScale * DepthPercent(percent) / 100.0 * std::min(front.width(), front.height());
    return {d, -d};
}

QRectF FrontPlane(const QRectF& box, int percent)
{
    const double d = stats::graph::FrontPlaneDepth(box.width(), box.height(), percent);
    return box.adjusted(0.0, d, -d, 0.0);
}

QColor TopShade(const QColor& colour) { return colour.lighter(135); }

QColor SideShade(const QColor& colour) { return colour.darker(150); }

void PrepareChart3D(QChart& chart)
{
    for (QAbstractSeries* series : chart.series()) {
        auto* bars = qobject_cast<QBarSeries*>(series);
        if (bars == nullptr) {
            // Transparent, not hidden: the depth paints the shown series only.
            series->setOpacity(0.0);
            continue;
        }
        // Bars drawn by Qt Charts show through a transparent series: the sets give their colours to
        // the boxes instead (the legend takes them from the model).
        for (QBarSet* set : bars->barSets()) {
            set->setProperty(BoxColourProperty, set->color());
            set->setProperty(BoxEdgeProperty, set->borderColor());
            set->setColor(Qt::transparent);
            set->setBorderColor(Qt::transparent);
        }
    }
    for (QAbstractAxis* axis : chart.axes())
        axis->setGridLineVisible(false);
}

void PaintChart3D(QPainter& painter, QChart& chart, const stats::graph::ChartModel& model)
{
    const QRectF front = Front(chart);
    if (front.width() <= 0 || front.height() <= 0)
        return;
    const QPointF depth = DepthOffset(front, model.ThreeDPercent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    PaintWalls(painter, front, depth);
    PaintGrid(painter, chart, model, front, depth);
    const std::vector<SlotItem> items = SlotItems(chart);
    const double count = static_cast<double>(std::max<std::size_t>(items.size(), 1));
    // From the back slot to the front one, so nearer series cover those behind.
    for (std::size_t i = items.size(); i-- > 0;) {
        const double near = (static_cast<double>(i) + SlotGap) / count;
        const double far = (static_cast<double>(i) + 1.0 - SlotGap) / count;
        painter.save();
        // A pixel of room around the box for the pens on its edges.
        painter.setClipPath(SlotRegion(front.adjusted(-2, -2, 2, 2), depth, near, far));
        if (items[i].Line != nullptr)
            PaintRibbon(painter, chart, *items[i].Line, depth * near, depth * far);
        else
            PaintBoxes(painter, chart, *items[i].Bars, *items[i].Set, depth * near, depth * far);
        painter.restore();
    }
    painter.restore();
}

} // namespace graphs
