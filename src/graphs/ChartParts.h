#pragma once
// The pieces of the chart renderer that its files share (ChartPlot.cpp, ChartLegend.cpp,
// ChartMapGrid.cpp, ChartPictures.cpp, ChartRenderer.cpp); not for use outside the renderer.

#include "stats/graph/ChartLayout.h"
#include "stats/graph/ChartModel.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QChart;
class QImage;
class QPainter;
class QSize;

namespace graphs {

class ChartView;

inline QString Text(const std::string& text) { return QString::fromStdString(text); }

// Titles, legend entries and axis labels are rich text to Qt Charts: a name like "<Ash&Bolt>"
// must reach it escaped to be shown as it is.
inline QString Label(const std::string& text) { return Text(text).toHtmlEscaped(); }

// What the layout needs of the chart's axes: the value axis' span (the model's, or up to a cap
// clicked on the axis) and the span of the bottom axis.
stats::graph::AxisTexts AxisTextsOf(const QChart& chart, const stats::graph::ChartModel& model,
                                    std::optional<double> cap);

// Sets the chart's margins, the value axis' ends and labels, the bottom axis' label count and which
// axis labels and titles show, from a layout.
void ApplyLayout(QChart& chart, const stats::graph::ChartLayout& layout);

void PaintLegend(QPainter& painter, const stats::graph::LegendLayout& legend, const stats::graph::ChartModel& model);
void PaintFooter(QPainter& painter, const stats::graph::FooterLayout& footer);
void PaintMapGrid(QPainter& painter, const QChart& chart, const stats::graph::MapGridOverlay& grid);

// A view of its own laid out at size, so that a picture never disturbs the chart on screen.
std::unique_ptr<ChartView> PictureView(const stats::graph::ChartModel& model, QSize size, const QImage& wallPaper,
                                       std::optional<double> cap);

} // namespace graphs
