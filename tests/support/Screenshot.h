#pragma once
// Pictures of real windows for people to look at: QWidget::grab() saved as PNG into
// $KORVALO_SCREENSHOTS, else the build's "screenshots" folder. Screenshots are never committed.

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef KORVALO_SCREENSHOT_DIR
#define KORVALO_SCREENSHOT_DIR "screenshots"
#endif

namespace testsupport {

inline std::filesystem::path ScreenshotFolder()
{
    if (const char* folder = std::getenv("KORVALO_SCREENSHOTS"); folder != nullptr && *folder != '\0')
        return folder;
    return KORVALO_SCREENSHOT_DIR;
}

// Saves the picture under name + ".png" in the screenshot folder; the file's path, or an empty
// path when it could not be written.
inline std::filesystem::path SaveImage(const QImage& picture, const std::string& name)
{
    const std::filesystem::path folder = ScreenshotFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / (name + ".png");
    if (!picture.save(QString::fromStdString(file.string()), "PNG"))
        return {};
    return file;
}

// The widget as a person would see it now: layouts and paints still pending are done first.
inline QImage GrabSettled(QWidget& widget)
{
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

// Saves the widget as it draws itself now under name + ".png"; the file's path, or an empty path
// when it could not be written.
inline std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& name)
{
    return SaveImage(GrabSettled(widget), name);
}

// Saves a window with a dialog open over it, as a person sees both: the dialog drawn where it
// stands on the window (centred on it when it lies outside).
inline std::filesystem::path SaveScreenshotWithDialog(QWidget& window, QWidget& dialog, const std::string& name)
{
    QImage picture = GrabSettled(window);
    const QImage over = dialog.grab().toImage();
    QPoint at = dialog.geometry().topLeft() - window.geometry().topLeft();
    if (!picture.rect().contains(QRect(at, over.size())))
        at = picture.rect().center() - over.rect().center();
    QPainter painter(&picture);
    painter.drawImage(at, over);
    painter.setPen(Qt::darkGray);
    painter.drawRect(QRect(at, over.size()).adjusted(0, 0, -1, -1));
    painter.end();
    return SaveImage(picture, name);
}

} // namespace testsupport
