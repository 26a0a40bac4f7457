#include "graphs/ChartRenderer.h"

#include "graphs/ChartPainter3D.h"
#include "graphs/ChartParts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace graphs {

namespace {

using stats::graph::ChartModel;
using stats::graph::ChartSeries;
using stats::graph::SeriesKind;

// The value axis' labels before the chart is laid out for a size.
constexpr int DefaultLeftLabels = 5;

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

// The bottom axis from the ends of the points, or from the ends the model fixes.
void SetRange(QValueAxis& axis, const stats::graph::ChartAxis& model, double low, double high)
{
    if (!model.AutomaticMinimum)
        low = model.Minimum;
    if (!model.AutomaticMaximum)
        high = model.Maximum;
    if (!model.AutomaticMinimum && model.AutomaticMaximum)
        high = std::max(high, low);
    Widen(low, high, model);
    axis.setRange(low, high);
}

// The value axis' ends and labels as the layout gives them.
void SetTicks(QValueAxis& axis, const stats::graph::ValueTicks& ticks)
{
    axis.setRange(ticks.Minimum, ticks.Maximum);
    axis.setTickCount(ticks.Count);
    axis.setLabelFormat(QStringLiteral("%.%1f").arg(ticks.Decimals));
}

void AddLineSeries(QChart& chart, const ChartModel& model)
{
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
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
        }
        series->replace(points);
        chart.addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        series->setVisible(source.Visible);
    }
    SetRange(*axisX, model.BottomAxis, minX, maxX);
    SetTicks(*axisY, stats::graph::RoundTicks(stats::graph::ValueSpanOf(model), DefaultLeftLabels));
}

void AddBarSeries(QChart& chart, const ChartModel& model)
{
    auto* bars = new QBarSeries;
    QStringList groups;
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
        for (const auto& point : source.Points)
            set->append(point.Y);
        bars->append(set);
    }
    chart.addSeries(bars);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(groups);
    ApplyAxis(*axisX, model.BottomAxis);
    auto* axisY = new QValueAxis;
    ApplyAxis(*axisY, model.LeftAxis);
    SetTicks(*axisY, stats::graph::RoundTicks(stats::graph::ValueSpanOf(model), DefaultLeftLabels));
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

// The fonts of the chart's texts: all the chart's one text font, the header's larger.
void SetFonts(QChart& chart)
{
    QFont header = ChartTextFont();
    header.setPointSizeF(header.pointSizeF() * stats::graph::HeaderScale);
    header.setBold(true);
    chart.setTitleFont(header);
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsFont(ChartTextFont());
        axis->setTitleFont(ChartTextFont());
    }
}

} // namespace

QColor Colour(const stats::graph::Rgb& rgb) { return QColor(rgb.R, rgb.G, rgb.B); }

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
    // its own (LayOutChart).
    chart->legend()->setVisible(false);
    // The layout's margins are all the room around the parts: none of Qt's own, and no least size
    // that would make the chart larger than its view.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMinimumSize(1, 1);
    if (!model.Drawable)
        return chart;
    chart->setTitle(HeaderHtml(model.Header));
    if (IsBarChart(model))
        AddBarSeries(*chart, model);
    else
        AddLineSeries(*chart, model);
    SetFonts(*chart);
    if (model.ThreeD)
        PrepareChart3D(*chart);
    return chart;
}

stats::graph::AxisTexts AxisTextsOf(const QChart& chart, const stats::graph::ChartModel& model,
                                    std::optional<double> cap)
{
    stats::graph::AxisTexts texts;
    texts.Left = stats::graph::ValueSpanOf(model);
    // A capped axis keeps its lower end and ends at the cap.
    if (const QValueAxis* left = ValueAxisOf(chart, Qt::Vertical); left != nullptr && cap && *cap > left->min()) {
        texts.Left = {left->min(), *cap, true, true};
    }
    if (const QValueAxis* bottom = ValueAxisOf(chart, Qt::Horizontal)) {
        texts.MinX = bottom->min();
        texts.MaxX = bottom->max();
    } else {
        texts.Categories = true;
    }
    return texts;
}

void ApplyLayout(QChart& chart, const stats::graph::ChartLayout& layout)
{
    const auto px = [](double v) { return static_cast<int>(std::ceil(v)); };
    chart.setMargins(
        QMargins(px(layout.MarginLeft), px(layout.MarginTop), px(layout.MarginRight), px(layout.MarginBottom)));
    if (QValueAxis* left = ValueAxisOf(chart, Qt::Vertical)) {
        SetTicks(*left, layout.LeftTicks);
        left->setLabelsVisible(layout.LeftLabelsShown);
        left->setTitleVisible(layout.LeftTitleShown);
        left->setTitleFont(ChartTextFont(layout.LeftTitleScale));
    }
    if (QValueAxis* bottom = ValueAxisOf(chart, Qt::Horizontal); bottom != nullptr && layout.BottomTickCount >= 2) {
        if (layout.BottomTickInterval > 0.0) {
            bottom->setTickAnchor(layout.BottomTickAnchor);
            bottom->setTickInterval(layout.BottomTickInterval);
            bottom->setTickType(QValueAxis::TicksDynamic);
        } else {
            bottom->setTickType(QValueAxis::TicksFixed);
            bottom->setTickCount(layout.BottomTickCount);
        }
        bottom->setLabelFormat(QStringLiteral("%.%1f").arg(layout.BottomDecimals));
    }
    if (const auto axes = chart.axes(Qt::Horizontal); !axes.isEmpty()) {
        axes.front()->setLabelsVisible(layout.BottomLabelsShown);
        axes.front()->setTitleVisible(layout.BottomTitleShown);
    }
}

} // namespace graphs
