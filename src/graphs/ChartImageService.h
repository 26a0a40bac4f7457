#pragma once
// The graph images of both sites, drawn by the chart renderer offscreen: a graph run for the
// page's selection, its chart at exactly the asked size, encoded in the format the file name's
// extension names. The site writes the file with its pages. Needs a QApplication (any platform,
// offscreen included).

#include "site/GraphImages.h"

namespace graphs {

class ChartImageService : public site::GraphImageService
{
public:
    site::GraphImageResult SaveGraphImage(const site::GraphImageRequest& image, const store::Collection& collection,
                                          shared::UserInterface& ui) override;
};

} // namespace graphs
