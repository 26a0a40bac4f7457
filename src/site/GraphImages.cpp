#include "site/GraphImages.h"

#include "shared/Text.h"
#include "shared/NumberFormat.h"
#include "site/ExportSession.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace site {

namespace {

void ReportOnce(ExportSession& session, const std::string& text)
{
    if (text.empty() || !session.GraphImageReports.insert(text).second)
        return;
    session.Ui.StatusText(text);
}

// No image of this kind can be written: the person is told once, as of any failure, and the
// export learns that its pages go without their graphs.
void SayGraphImagesNotWritten(ExportSession& session, const std::string& why)
{
    if (!session.GraphImagesNotWritten.empty())
        return;
    session.GraphImagesNotWritten = why;
    session.Ui.Message(why);
}

// The format a file name names: its extension in small letters, without the dot.
std::string FormatOfFileName(const std::string& fileName)
{
    std::string format = std::filesystem::path(fileName).extension().string();
    if (!format.empty())
        format.erase(0, 1);
    return shared::AsciiLower(format);
}

bool WriteEncoded(ExportSession& session, const std::filesystem::path& file, GraphImageResult encoded)
{
    ReportOnce(session, encoded.Message);
    return encoded.Drawn && WritePageFile(file, encoded.Bytes, session.Writing, "graph image");
}

// An image whose page already links it: one that could not be encoded is a file that could not
// be written, so the export does not publish a page with a missing picture. While the pages are
// staged it is said as a page that could not be written is: once, in the export's message that
// nothing was published.
bool WriteEncodedOrSay(ExportSession& session, const std::filesystem::path& file, GraphImageResult encoded)
{
    if (encoded.Drawn)
        return WritePageFile(file, encoded.Bytes, session.Writing, "graph image");
    const std::string failure = "Could not write the graph image " + file.string() + ": " +
                                (encoded.Message.empty() ? std::string("it could not be encoded.") : encoded.Message);
    if (PageTarget(session.Writing, file) == file)
        session.Ui.Message(failure);
    else if (session.Writing.FirstFailure.empty())
        session.Writing.FirstFailure = failure;
    session.Writing.WriteFailed = true;
    return false;
}

// Writes the oldest pending images that are encoded; waits for the oldest while more are
// pending than the limits allow.
void WriteEncodedImages(ExportSession& session)
{
    auto& pending = session.PendingGraphImages;
    std::int64_t pixels = 0;
    for (const auto& image : pending)
        pixels += image.Pixels;
    while (!pending.empty()) {
        PendingGraphImage& oldest = pending.front();
        const bool over = pending.size() > MaxPendingGraphImages() || pixels > MaxPendingGraphPixels;
        if (!over && oldest.Encoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        pixels -= oldest.Pixels;
        WriteEncodedOrSay(session, oldest.File, oldest.Encoded.get());
        pending.pop_front();
    }
}

} // namespace

GraphImageDrawing GraphImageService::DrawGraphImage(const GraphImageRequest& image, const store::Collection& collection,
                                                    shared::UserInterface& ui)
{
    GraphImageResult result = SaveGraphImage(image, collection, ui);
    GraphImageDrawing drawing{result.Drawn, std::move(result.Message), {}};
    if (!drawing.Drawn)
        return drawing;
    std::promise<GraphImageResult> file;
    drawing.File = file.get_future();
    file.set_value(std::move(result));
    return drawing;
}

std::string GraphImageService::FormatProblem(std::string_view) const { return {}; }

std::size_t MaxPendingGraphImages()
{
    // Two per core keep every core busy while the export draws the next picture.
    return 2 * std::max(2u, std::thread::hardware_concurrency());
}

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
    const std::string format = FormatOfFileName(name);
    if (!IsGraphImageFormat(format))
        return "Graph format \"" + format + "\" is not one of bmp, jpg, png, rle; no graph images were written.";
    if (format == "pic")
        return std::string(PicFormatProblem);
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
    GraphImageService& service = session.Request.GraphImages ? *session.Request.GraphImages : NoGraphImageService();
    if (const std::string problem = GraphImageRequestProblem(image); !problem.empty()) {
        SayGraphImagesNotWritten(session, problem);
        return false;
    }
    if (const std::string problem = service.FormatProblem(FormatOfFileName(image.FileName)); !problem.empty()) {
        SayGraphImagesNotWritten(session, problem);
        return false;
    }
    const std::filesystem::path file = image.Folder / image.FileName;
    const std::filesystem::path target = PageTarget(session.Writing, file);
    // A staged export that failed once publishes nothing: drawing its pictures would be wasted.
    if (target != file && session.Writing.WriteFailed)
        return false;
    std::error_code error;
    if (!std::filesystem::is_directory(target.parent_path(), error)) {
        std::filesystem::create_directories(target.parent_path(), error);
        if (error) {
            ReportOnce(session, "Directory for HTML/images could not be made (" + target.parent_path().string() +
                                    "): " + error.message());
            return false;
        }
    }
    GraphImageDrawing drawing = service.DrawGraphImage(image, session.Collection, session.Ui);
    ReportOnce(session, drawing.Message);
    if (!drawing.Drawn || !drawing.File.valid())
        return false;
    // A file that is ready is written now, and the page learns whether it was.
    if (drawing.File.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return WriteEncoded(session, file, drawing.File.get());
    session.PendingGraphImages.push_back(
        {file, static_cast<std::int64_t>(image.Width) * image.Height, std::move(drawing.File)});
    WriteEncodedImages(session);
    return true;
}

bool FinishGraphImages(ExportSession& session)
{
    bool written = true;
    auto& pending = session.PendingGraphImages;
    while (!pending.empty()) {
        if (!WriteEncodedOrSay(session, pending.front().File, pending.front().Encoded.get()))
            written = false;
        pending.pop_front();
    }
    return written;
}

} // namespace site
