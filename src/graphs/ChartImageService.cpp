#include "graphs/ChartImageService.h"

#include "graphs/ChartRenderer.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"

#include <QApplication>
#include <QImage>

namespace graphs {

site::GraphImageResult ChartImageService::SaveGraphImage(const site::GraphImageRequest& image,
                                                         const store::Collection& collection, shared::UserInterface& ui)
{
    if (const std::string problem = site::GraphImageRequestProblem(image); !problem.empty())
        return {false, {}, problem};
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return {
            false, {}, "Graph images cannot be drawn without the window layer; the pages were written without them."};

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
    options.GraphMapLegend = image.MapGrid;
    MeasureInChartFont(options, QSizeF(image.Width, image.Height));
    const stats::graph::ChartModel model = stats::graph::DrawGraph(collection, run, options);
    if (!model.Drawable)
        return {false, {}, "Graph image " + image.FileName + " was not written: " + model.Message};

    // A wallpaper that cannot be read leaves the chart's own background, and is said.
    QString wallPaper;
    std::string wallPaperProblem;
    if (!image.WallPaper.empty()) {
        wallPaper = QString::fromStdString(image.WallPaper.string());
        if (QImage(wallPaper).isNull()) {
            wallPaperProblem = "The graph wallpaper " + image.WallPaper.string() +
                               " could not be read; the graph images were drawn without it.";
            wallPaper.clear();
        }
    }
    const QImage picture = RenderChartImage(model, QSize(image.Width, image.Height), wallPaper);
    ImageBytesResult encoded =
        EncodeChartImage(picture, image.FileName, image.JpegQuality >= 0 ? image.JpegQuality : -1);
    if (!encoded.Encoded)
        return {false, {}, encoded.Message};
    return {true, encoded.Bytes.toStdString(), wallPaperProblem};
}

} // namespace graphs
