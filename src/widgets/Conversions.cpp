/*
 * Converts twips to pixels at 15 twips per pixel, Windows colour values to QColor, and grid
 * alignment codes to Qt flags.
 */
#include "widgets/Conversions.h"

#include <cmath>

namespace widgets {

// std::lround rounds halves away from zero, so 22.5 twips (1.5 px) become 2 pixels.
int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }

double PixelsToTwips(int pixels) { return static_cast<double>(pixels) * TwipsPerPixel; }

std::optional<QColor> FromWindowsColor(views::Color color, const QPalette& palette)
{
    if (color == views::DefaultColor)
        return std::nullopt;
    if (color == views::ButtonFaceColor)
        return palette.color(QPalette::Button);
    // Any other system colour reference (high bit set) is not a colour value either.
    if ((color & 0x80000000u) != 0)
        return std::nullopt;
    // Red is the low byte, green the second and blue the third; the top byte is not read.
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

bool ReadsAsNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A comma is treated as a decimal point, so "3,5" reads as a number.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

Qt::Alignment FromAlignmentCode(int code, const QString& text)
{
    // Codes 0 .. 8 run left, centre, right, each top, centre, bottom.
    if (code < 0 || code > 8)
        return (ReadsAsNumber(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    static const Qt::Alignment horizontal[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // For example, code 5 gives horizontal[1] and vertical[2]: centred and at the bottom.
    return horizontal[code / 3] | vertical[code % 3];
}

} // namespace widgets
