#pragma once
// Conversions between the core's window-free values and Qt: texts, Windows colour values,
// alignment codes and lengths in twips.

#include "views/GridModel.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>
#include <string>

namespace widgets {

// The core measures in twips; the screens of the old layouts had 15 twips to a pixel.
inline constexpr double TwipsPerPixel = 15.0;

int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);

inline QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

// A Windows colour value (red in the low byte) as a QColor. The grid's own colour
// (views::DefaultColor) has none: the widget's palette decides. The button-face reference takes
// the palette's button colour.
std::optional<QColor> FromWindowsColor(views::Color color, const QPalette& palette);

// The grid's alignment code as Qt alignment flags; the general code puts numbers right and text
// left.
Qt::Alignment FromAlignmentCode(int code, const QString& text);

// The text reads as a number (either decimal sign), as the grid's general alignment sees it.
bool ReadsAsNumber(const QString& text);

} // namespace widgets
