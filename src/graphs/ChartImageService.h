#pragma once
// The graph images of both sites, drawn by the chart renderer offscreen: a graph run for the
// page's selection, its chart at exactly the asked size, encoded in the format the file name's
// extension names. The site writes the file with its pages. Needs a QApplication (any platform,
// offscreen included).
//
// The chart is drawn with widgets, so on the thread that calls (the window layer's); the
// encoding, which costs more, runs on the service's own threads, one per core, while the export
// draws the next picture. Destroying the service waits for the encodings it has started.

#include "site/GraphImages.h"

#include <QThreadPool>

namespace graphs {

class ChartImageService : public site::GraphImageService
{
public:
    ChartImageService();
    ~ChartImageService() override;

    site::GraphImageResult SaveGraphImage(const site::GraphImageRequest& image, const store::Collection& collection,
                                          shared::UserInterface& ui) override;
    site::GraphImageDrawing DrawGraphImage(const site::GraphImageRequest& image, const store::Collection& collection,
                                           shared::UserInterface& ui) override;
    // A format outside ChartImageFormats (the Qt image plugins this installation has).
    std::string FormatProblem(std::string_view format) const override;

private:
    QThreadPool encoders_;
};

// The zlib level the site's PNG images are written with, on Qt's scale of 0 (none) to 100: the
// fastest level that still compresses. A PNG is lossless at every level, so the pixels are the
// same; the file is a little larger than at the default level and written several times faster.
inline constexpr int SitePngCompression = 20;

} // namespace graphs
