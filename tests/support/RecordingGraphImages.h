#pragma once
// A graph-image service for tests: records every request and answers a small file in place of
// the picture, so a test sees which images a page asked for and whether it links only those
// that exist.

#include "site/GraphImages.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingGraphImages : public site::GraphImageService
{
public:
    std::vector<site::GraphImageRequest> requests;
    // When set and true for a request, nothing is written and Refusal is the answer's message
    // (a selection the graph cannot show).
    std::function<bool(const site::GraphImageRequest&)> refuse;
    std::string refusal = "Display not possible because either too few or too many players.";

    site::GraphImageResult SaveGraphImage(const site::GraphImageRequest& image, const store::Collection&,
                                          shared::UserInterface&) override
    {
        requests.push_back(image);
        if (refuse && refuse(image))
            return {false, {}, refusal};
        return {true, "image " + std::to_string(image.Width) + 'x' + std::to_string(image.Height) + '\n', {}};
    }

    // The file names asked for, in order.
    std::vector<std::string> FileNames() const
    {
        std::vector<std::string> names;
        for (const auto& request : requests)
            names.push_back(request.FileName);
        return names;
    }
};

} // namespace testsupport
