/*
 * Draws graph images for the site pages on the calling thread and hands their encoding to a pool
 * of worker threads. DrawGraphImage checks the request, builds the graph run and chart model, and
 * renders a QImage. It then returns at once with a future that a pool job fulfils with the encoded
 * bytes or a message. SaveGraphImage waits on that future. Problems known before encoding come
 * back with Drawn false and no job, and the destructor waits for every job still running.
 */
#include "graphs/ChartImageService.h"

#include "graphs/ChartRenderer.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"

#include <QApplication>
#include <QImage>
#include <QThread>

#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

namespace graphs {

// One encoder thread for each core Qt reports.
ChartImageService::ChartImageService() { encoders_.setMaxThreadCount(QThread::idealThreadCount()); }

// Waits for every queued job, so no job is left holding its promise once the pool is destroyed.
ChartImageService::~ChartImageService() { encoders_.waitForDone(); }

// Empty when the format is one of ChartImageFormats, checked as given; otherwise the message names
// the formats that can be written.
std::string ChartImageService::FormatProblem(std::string_view format) const
{
    const QString name = QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size()));
    if (ChartImageFormats().contains(name))
        return {};
    return "The graph images were not written: this installation of Korvalo cannot write the graph format \"" +
           std::string(format) + "\" (it writes " + ChartImageFormats().join(QStringLiteral(", ")).toStdString() +
           "). The pages were written without their graphs; choose one of those formats.";
}

site::GraphImageResult ChartImageService::SaveGraphImage(const site::GraphImageRequest& image,
                                                         const store::Collection& collection, shared::UserInterface& ui)
{
    site::GraphImageDrawing drawing = DrawGraphImage(image, collection, ui);
    if (!drawing.Drawn)
        return {false, {}, std::move(drawing.Message)};
    // get blocks until the pool job has set its result.
    site::GraphImageResult file = drawing.File.get();
    // The wallpaper message is passed on only when encoding left no message of its own.
    if (file.Message.empty())
        file.Message = std::move(drawing.Message);
    return file;
}

site::GraphImageDrawing ChartImageService::DrawGraphImage(const site::GraphImageRequest& image,
                                                          const store::Collection& collection,
                                                          shared::UserInterface& ui)
{
    if (const std::string problem = site::GraphImageRequestProblem(image); !problem.empty())
        return {false, problem, {}};
    // Rendering needs a QApplication; a plain QCoreApplication is refused here.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return {
            false, "Graph images cannot be drawn without the window layer; the pages were written without them.", {}};

    stats::graph::GraphChoices choices;
    choices.Mode = image.SinglePlayerMode ? stats::graph::GraphMode::SinglePlayer : stats::graph::GraphMode::OverTime;
    choices.GraphGameID = image.Game;
    // The page's own map, whatever the map chooser was left at.
    choices.GraphMapIndex = image.Map == -1 ? -1 : image.MapIndex;
    choices.TypeOfScoreId = image.TypeOfScoreId;
    // A selection without CTF teams keeps the normal graph.
    choices.CtfTeamScores = image.TeamGraph;
    choices.WindowWidthPixels = image.Width;
    const stats::graph::GraphRun run = stats::graph::DisplayData(collection, choices, ui);

    stats::graph::ChartOptions options;
    options.GraphMapGrid = image.MapGrid;
    // The map legend follows the same map-grid choice.
    options.GraphMapLegend = image.MapGrid;
    // Text is measured in the chart font at the image's size before the model is laid out.
    MeasureInChartFont(options, QSizeF(image.Width, image.Height));
    const stats::graph::ChartModel model = stats::graph::DrawGraph(collection, run, options);
    if (!model.Drawable)
        return {false, "Graph image " + image.FileName + " was not written: " + model.Message, {}};

    // A wallpaper that cannot be read leaves the chart's own background, and is said.
    QString wallPaper;
    std::string wallPaperProblem;
    if (!image.WallPaper.empty()) {
        wallPaper = QString::fromStdString(image.WallPaper.string());
        // A path QImage cannot load falls back to no wallpaper and records a message.
        if (QImage(wallPaper).isNull()) {
            wallPaperProblem = "The graph wallpaper " + image.WallPaper.string() +
                               " could not be read; the graph images were drawn without it.";
            wallPaper.clear();
        }
    }
    const QImage picture = RenderChartImage(model, QSize(image.Width, image.Height), wallPaper);
    // Any negative quality becomes -1.
    const int quality = image.JpegQuality >= 0 ? image.JpegQuality : -1;
    // What cannot be encoded at all is known now, and the page goes without the image.
    const QString format = QString::fromStdString(std::filesystem::path(image.FileName).extension().string());
    // mid(1) drops the extension's dot and the result is lowercased, so "graph.PNG" is checked as
    // "png". The synchronous EncodeChartImage call serves only to get its refusal message.
    if (picture.isNull() || !ChartImageFormats().contains(format.mid(1).toLower())) {
        const ImageBytesResult refused = EncodeChartImage(picture, image.FileName, quality);
        return {false, refused.Message, {}};
    }

    // The job owns copies of all it reads: the picture (which nobody else keeps), the name and
    // the quality.
    auto file = std::make_shared<std::promise<site::GraphImageResult>>();
    site::GraphImageDrawing drawing{true, std::move(wallPaperProblem), file->get_future()};
    // The shared promise outlives this call through the job's copy of file.
    encoders_.start([file, picture, name = image.FileName, quality] {
        site::GraphImageResult result;
        try {
            ImageBytesResult encoded = EncodeChartImage(picture, name, quality, SitePngCompression);
            if (encoded.Encoded)
                result = {true, encoded.Bytes.toStdString(), {}};
            else
                result = {false, {}, std::move(encoded.Message)};
        } catch (const std::exception&) {
            result = {false, {}, "The chart could not be encoded as \"" + name + "\" (not enough memory)."};
        }
        file->set_value(std::move(result));
    });
    return drawing;
}

} // namespace graphs
