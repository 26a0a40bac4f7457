#pragma once
// Reads a drawn chart the way a person does: a height's value off the value axis' labels as they
// stand in the picture, so that a test compares what the picture says with what was plotted; and
// the texts of its axes as Qt Charts shows them.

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

// The texts Qt Charts shows in a chart's scene, each as it stands in the picture (cut ones with
// their dots): all of them, the numbers left of the plot (the value axis' labels) and the other
// texts there (its title), the numbers under the plot (the bottom axis' labels) and the other texts
// there (its title).
struct ShownTexts
{
    std::vector<QString> All;
    std::vector<double> LeftNumbers;
    std::vector<QString> LeftOthers;
    std::vector<double> BottomNumbers;
    std::vector<QString> BottomOthers;
};

inline ShownTexts TextsShown(const graphs::ChartView& view)
{
    const QRectF plot = view.chart()->mapRectToScene(view.chart()->plotArea());
    ShownTexts shown;
    for (QGraphicsItem* item : view.scene()->items()) {
        const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item);
        if (rich == nullptr || !rich->isVisible() || rich->toPlainText().isEmpty())
            continue;
        const QString text = rich->toPlainText();
        shown.All.push_back(text);
        const QRectF at = item->sceneBoundingRect();
        bool number = false;
        const double value = text.toDouble(&number);
        if (at.right() <= plot.left() + 1.0) {
            if (number)
                shown.LeftNumbers.push_back(value);
            else
                shown.LeftOthers.push_back(text);
        } else if (at.top() >= plot.bottom() - 1.0) {
            if (number)
                shown.BottomNumbers.push_back(value);
            else
                shown.BottomOthers.push_back(text);
        }
    }
    std::sort(shown.LeftNumbers.begin(), shown.LeftNumbers.end());
    std::sort(shown.BottomNumbers.begin(), shown.BottomNumbers.end());
    return shown;
}

} // namespace testsupport
