#pragma once
// A graph-image service for tests: records every request and answers a small file in place of
// the picture, so a test sees which images a page asked for and whether it links only those
// that exist. With encodeLater, a file is made only when the export waits for it, as the export
// sees a renderer whose encoding threads are still busy.

#include "site/GraphImages.h"

#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <string_view>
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
    bool encodeLater = false;
    // Drawn, but their files cannot be encoded (only with encodeLater).
    std::set<std::string> unencodable;
    // The files encoded so far, in order.
    std::vector<std::string> encoded;
    // Formats ("jpg", ...) this service writes no file of, as an installation without their
    // image plugin.
    std::set<std::string> unwritableFormats;

    std::string FormatProblem(std::string_view format) const override
    {
        if (unwritableFormats.count(std::string(format)) == 0)
            return {};
        return "This service cannot write \"" + std::string(format) + "\".";
    }

    site::GraphImageResult SaveGraphImage(const site::GraphImageRequest& image, const store::Collection&,
                                          shared::UserInterface&) override
    {
        requests.push_back(image);
        if (refuse && refuse(image))
            return {false, {}, refusal};
        return {true, "image " + std::to_string(image.Width) + 'x' + std::to_string(image.Height) + '\n', {}};
    }

    site::GraphImageDrawing DrawGraphImage(const site::GraphImageRequest& image, const store::Collection& collection,
                                           shared::UserInterface& ui) override
    {
        if (!encodeLater)
            return GraphImageService::DrawGraphImage(image, collection, ui);
        requests.push_back(image);
        if (refuse && refuse(image))
            return {false, refusal, {}};
        const bool fails = unencodable.count(image.FileName) > 0;
        return {
            true, {}, std::async(std::launch::deferred, [this, image, fails]() -> site::GraphImageResult {
                encoded.push_back(image.FileName);
                if (fails)
                    return {false, {}, "The chart could not be encoded as \"" + image.FileName + "\"."};
                return {true, "image " + std::to_string(image.Width) + 'x' + std::to_string(image.Height) + '\n', {}};
            })};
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
