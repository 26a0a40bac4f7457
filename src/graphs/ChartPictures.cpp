/*
 * Turns a chart model into pictures and picture files. PictureView builds a separate view laid out
 * at the asked size, Paint renders it into a white RGB32 image at a pixel ratio, and
 * EncodeChartImage turns that image into bytes in the format named by the file's extension. JPEG,
 * PNG and BMP go through Qt's image writers, where this installation has them; rle is written by
 * hand as a run-length compressed 8-bit BMP. SaveChartImage encodes first and opens the file only
 * after encoding succeeds, so a failed encoding leaves the file untouched.
 */
#include "graphs/ChartRenderer.h"

#include "graphs/ChartParts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace graphs {

namespace {

using stats::graph::ChartModel;

// An 8-bit BMP whose rows are run-length compressed (BI_RLE8), bottom row first; empty when the
// picture cannot be converted.
QByteArray RleBitmapBytes(const QImage& source)
{
    // Colours are thresholded rather than dithered, so flat areas keep a single index and form
    // long runs; a failed conversion gives a null image and so no bytes.
    const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (image.isNull())
        return {};
    std::vector<std::uint8_t> data;
    const int width = image.width();
    for (int row = image.height() - 1; row >= 0; --row) {
        const uchar* line = image.constScanLine(row);
        for (int x = 0; x < width;) {
            int run = 1;
            // Each run is a count byte followed by the palette index, and a run stops at 255 or at
            // a change of index: a 600-pixel row of one colour becomes runs of 255, 255 and 90.
            while (x + run < width && run < 255 && line[x + run] == line[x])
                ++run;
            data.push_back(static_cast<std::uint8_t>(run));
            data.push_back(line[x]);
            x += run;
        }
        data.push_back(0); // end of line
        data.push_back(0);
    }
    data.push_back(0); // end of bitmap
    data.push_back(1);

    // The palette is padded with black to the 256 entries that the header declares.
    QList<QRgb> table = image.colorTable();
    table.resize(256, qRgb(0, 0, 0));
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 256 four-byte
    // palette entries, which is 1078 bytes in.
    const std::uint32_t headers = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out;
    // Every field is written low byte first, the little-endian order BMP uses.
    const auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(headers + static_cast<std::uint32_t>(data.size()));
    u32(0);
    u32(headers);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    // A positive height marks the rows as stored bottom-up, matching the loop above.
    u32(static_cast<std::uint32_t>(image.height()));
    u16(1);
    u16(8);
    u32(1); // BI_RLE8
    u32(static_cast<std::uint32_t>(data.size()));
    u32(2835); // 72 dpi
    u32(2835);
    u32(256);
    u32(0);
    // Each palette entry is stored as blue, green, red and a zero byte.
    for (QRgb colour : table) {
        out.push_back(static_cast<std::uint8_t>(qBlue(colour)));
        out.push_back(static_cast<std::uint8_t>(qGreen(colour)));
        out.push_back(static_cast<std::uint8_t>(qRed(colour)));
        out.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

QImage Paint(ChartView& view, QSize size, double pixelRatio)
{
    // A ratio under 1 is raised to 1, and the image gets the ceiling of size times ratio in device
    // pixels: 300×200 at 1.5 gives 450×300. The device pixel ratio set on it lets the view render
    // in logical size.
    pixelRatio = std::max(pixelRatio, 1.0);
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * pixelRatio)),
                       static_cast<int>(std::ceil(size.height() * pixelRatio))),
                 QImage::Format_RGB32);
    // A null image, one that could not be allocated, is returned unchanged so that
    // EncodeChartImage can report it.
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(pixelRatio);
    // RGB32 has no alpha, so the background is filled white before the view draws over it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRect(QPoint(0, 0), size));
    painter.end();
    return image;
}

} // namespace

std::unique_ptr<ChartView> PictureView(const ChartModel& model, QSize size, const QImage& wallPaper,
                                       std::optional<double> cap)
{
    auto view = std::make_unique<ChartView>();
    view->setMinimumSize(1, 1);
    // Sized before it is given the model, so that the chart is laid out once, at the picture's size
    // (a hidden view is told of its size only when it is shown or drawn).
    view->resize(size);
    view->SetWallPaperImage(wallPaper);
    view->SetModel(model);
    if (cap)
        view->CapValueAxis(*cap);
    return view;
}

std::unique_ptr<ChartView> ChartView::PictureOf(QSize size) const
{
    return PictureView(model_, size, wallPaper_, cap_);
}

// Render lays out a fresh view at the given size on every call; RenderPicture paints a view the
// caller has already built and sized.
QImage ChartView::Render(QSize size, double pixelRatio) const { return Paint(*PictureOf(size), size, pixelRatio); }

QImage RenderPicture(ChartView& picture, double pixelRatio) { return Paint(picture, picture.size(), pixelRatio); }

QImage RenderChartImage(const ChartModel& model, QSize size, const QString& wallPaper)
{
    // An empty path means no wallpaper. The picture is drawn at ratio 1, so the image has exactly
    // the asked size in pixels.
    auto view = PictureView(model, size, wallPaper.isEmpty() ? QImage() : QImage(wallPaper), std::nullopt);
    return Paint(*view, size, 1.0);
}

QStringList ChartImageFormats()
{
    QStringList formats;
    const auto supported = QImageWriter::supportedImageFormats();
    // jpg, png and bmp are offered only where a Qt image writer supports them, in that order; rle
    // is always listed because it is encoded without Qt's writers.
    for (const char* format : {"jpg", "png", "bmp"})
        if (supported.contains(format))
            formats << QString::fromLatin1(format);
    formats << QStringLiteral("rle");
    return formats;
}

ImageBytesResult EncodeChartImage(const QImage& image, const std::string& fileName, int jpegQuality, int pngCompression)
{
    const std::filesystem::path file(fileName);
    const std::string name = file.filename().string();
    // The format is the lower-cased extension without its dot, so "chart.PNG" gives "png"; a name
    // with no extension gives an empty format, which is not in the list.
    QString format = QString::fromStdString(file.extension().string()).toLower();
    if (!format.isEmpty())
        format.remove(0, 1);
    // The format is checked before the image, so a bad file name is reported even when drawing
    // failed.
    if (!ChartImageFormats().contains(format))
        return {
            false, {}, "The chart cannot be saved as \"" + name + "\": the format must be one of jpg, png, bmp, rle."};
    if (image.isNull())
        return {false, {}, "The chart could not be drawn for \"" + name + "\" (not enough memory)."};
    QByteArray bytes;
    if (format == QLatin1String("rle")) {
        bytes = RleBitmapBytes(image);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format.toLatin1());
        // A negative quality or compression leaves the writer's own setting.
        if (format == QLatin1String("jpg") && jpegQuality >= 0)
            writer.setQuality(jpegQuality);
        if (format == QLatin1String("png") && pngCompression >= 0)
            writer.setCompression(pngCompression);
        if (!writer.write(image))
            return {
                false, {}, "The chart could not be encoded as \"" + name + "\": " + writer.errorString().toStdString()};
    }
    // Catches an rle encoding that failed, as well as a writer that reports success yet produces
    // no bytes.
    if (bytes.isEmpty())
        return {false, {}, "The chart could not be encoded as \"" + name + "\"."};
    return {true, std::move(bytes), {}};
}

ImageFileResult SaveChartImage(const QImage& image, const std::filesystem::path& file, int jpegQuality)
{
    const ImageBytesResult encoded = EncodeChartImage(image, file.string(), jpegQuality);
    if (!encoded.Encoded)
        return {false, encoded.Message};
    // A full disk shows only in the write or the flush: both are checked.
    QFile out(QString::fromStdString(file.string()));
    // Open, write and flush run in order and stop at the first failure; a write fails unless every
    // byte went out, and QFile's error text is reported.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(encoded.Bytes) != encoded.Bytes.size() ||
        !out.flush())
        return {false, "The chart could not be saved as \"" + file.string() + "\": " + out.errorString().toStdString()};
    out.close();
    return {true, {}};
}

} // namespace graphs
