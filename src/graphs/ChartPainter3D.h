#pragma once
// The 3D view of a chart, painted by us over what Qt Charts draws (Qt Charts has no 3D). The view
// is an oblique projection: the plot area that Qt Charts lays out holds the whole box, the axes,
// points and clicks stay on its front plane (lower left), and the back wall stands up and to the
// right of it by the depth. Each shown series gets its own slot in the depth, the first in front:
// a line becomes a ribbon, a bar a box. Pens, colours and visibility are read from the Qt series
// the 2D chart built, so both views show a series alike.

#include "stats/graph/ChartLayout.h"
#include "stats/graph/ChartModel.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QChart;
class QPainter;

namespace graphs {

// The depth of a chart whose depth nobody set, in percent.
inline constexpr int DefaultDepthPercent = stats::graph::DefaultDepthPercent;

// The depth in percent that a chart shows for a model's setting (0: the default), within
// 1..MaxThreeDPercent.
int DepthPercent(int modelPercent);

// How far the back wall stands from the front plane (right and up) in a box of the given size.
QPointF DepthOffset(const QRectF& box, int percent);

// The front plane left of a box (the plot area as Qt Charts lays it out) once the depth is taken
// off its right and top.
QRectF FrontPlane(const QRectF& box, int percent);

// The shades of a ribbon's or a box's top face and of a box's right side, for its colour.
QColor TopShade(const QColor& colour);
QColor SideShade(const QColor& colour);

// Sets up a chart built for a 3D model: Qt Charts' own series and grid lines are not drawn, since
// the 3D painting takes their place.
void PrepareChart3D(QChart& chart);

// Paints the 3D view of a prepared chart whose plot area is the front plane: the back wall and the
// floor, the grid of the axes on them, and the series from the back slot to the front one, at the
// model's depth.
void PaintChart3D(QPainter& painter, QChart& chart, const stats::graph::ChartModel& model);

} // namespace graphs
