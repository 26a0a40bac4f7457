#pragma once
// Reads a drawn chart the way a person does: a height's value off the value axis' labels as they
// stand in the picture, so that a test compares what the picture says with what was plotted.

#include "graphs/ChartRenderer.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// The value at scene height y by the value axis' labels left of the plot area (the lowest and the
// highest, between which the axis is linear); nothing when fewer than two labels are drawn.
inline std::optional<double> ValueReadAt(const graphs::ChartView& view, double y)
{
    const QRectF plot = view.chart()->mapRectToScene(view.chart()->plotArea());
    std::vector<std::pair<double, double>> labels; // value, height
    for (QGraphicsItem* item : view.scene()->items()) {
        QString text;
        if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            text = simple->text();
        else
            continue;
        const QRectF at = item->sceneBoundingRect();
        bool number = false;
        const double value = text.toDouble(&number);
        if (number && item->isVisible() && at.right() <= plot.left())
            labels.emplace_back(value, at.center().y());
    }
    if (labels.size() < 2)
        return std::nullopt;
    const auto [low, high] = std::minmax_element(labels.begin(), labels.end());
    if (high->second == low->second)
        return std::nullopt;
    return low->first + (low->second - y) / (low->second - high->second) * (high->first - low->first);
}

} // namespace testsupport
