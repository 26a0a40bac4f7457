#include "site/GraphImages.h"

#include "shared/Text.h"
#include "shared/NumberFormat.h"
#include "site/ExportSession.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace site {

namespace {

void ReportOnce(ExportSession& session, const std::string& text)
{
    if (text.empty() || !session.GraphImageReports.insert(text).second)
        return;
    session.Ui.StatusText(text);
}

} // namespace

GraphImageService& NoGraphImageService()
{
    static NoGraphImages service;
    return service;
}

bool IsGraphImageFormat(std::string_view format)
{
    static constexpr std::array<std::string_view, 5> formats = {"bmp", "jpg", "png", "rle", "pic"};
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

std::string GraphImageRequestProblem(const GraphImageRequest& image)
{
    const std::string name = std::filesystem::path(image.FileName).filename().string();
    if (name.empty() || name != image.FileName)
        return "Graph image \"" + image.FileName + "\": not a file name; the graph was not written.";
    std::string format = std::filesystem::path(name).extension().string();
    if (!format.empty())
        format.erase(0, 1);
    format = shared::AsciiLower(format);
    if (!IsGraphImageFormat(format))
        return "Graph format \"" + format + "\" is not one of bmp, jpg, png, rle; no graph images were written.";
    if (format == "pic")
        return "Graph format \"pic\" cannot be written here; the pages were written without their graphs.";
    if (image.Width < MinGraphImageSize || image.Width > MaxGraphImageSize || image.Height < MinGraphImageSize ||
        image.Height > MaxGraphImageSize)
        return "Graph size " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
               " is outside 30 to 30000 pixels; no graph images were written.";
    return {};
}

std::string MapGraphImageName(shared::Id game, shared::Id map, std::string_view format)
{
    return shared::AsciiUpper("graph" + shared::PlainNumberText(game) + "m" + shared::PlainNumberText(map) + "." +
                              std::string(format));
}

bool SaveGraphImage(ExportSession& session, GraphImageRequest image)
{
    image.Folder = std::filesystem::path(session.Options.HTMLDir) / ImagesFolderName;
    // The graphs get the wallpaper of the program folder, as the graphs window shows them.
    if (session.Options.GraphWallPaper == 1 && !session.Options.WallPaper.empty())
        image.WallPaper = session.Request.ProgramFolder / std::filesystem::path(session.Options.WallPaper);
    if (const std::string problem = GraphImageRequestProblem(image); !problem.empty()) {
        ReportOnce(session, problem);
        return false;
    }
    const std::filesystem::path file = image.Folder / image.FileName;
    const std::filesystem::path target = PageTarget(session.Writing, file);
    std::error_code error;
    if (!std::filesystem::is_directory(target.parent_path(), error)) {
        std::filesystem::create_directories(target.parent_path(), error);
        if (error) {
            ReportOnce(session, "Directory for HTML/images could not be made (" + target.parent_path().string() +
                                    "): " + error.message());
            return false;
        }
    }
    GraphImageService& service = session.Request.GraphImages ? *session.Request.GraphImages : NoGraphImageService();
    const GraphImageResult result = service.SaveGraphImage(image, session.Collection, session.Ui);
    ReportOnce(session, result.Message);
    return result.Drawn && WritePageFile(file, result.Bytes, session.Writing, "graph image");
}

} // namespace site
