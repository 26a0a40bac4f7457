#pragma once
// The graph images of both sites. A page writer does not draw: it asks a GraphImageService for
// the image file of its selection, and SaveGraphImage puts the file with the export's pages (in
// their staging folder while they are staged, so an image is published with its pages or not at
// all); the page links it only when it was drawn. The window layer renders the graphs;
// without a renderer (an export with no graphs available, the tests of the page writers) the
// request's service is NoGraphImages, which draws nothing.
//
// Encoding an image costs more than drawing it, so a service may encode on other threads while
// the export draws the next picture: the file of such an image is written once it is encoded,
// and at the latest by FinishGraphImages, before the export decides whether to publish.

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <string_view>

namespace site {

struct ExportSession;

inline constexpr int MinGraphImageSize = 30;
inline constexpr int MaxGraphImageSize = 30000;
// The JPEG quality of the template site's images.
inline constexpr int TemplateSiteJpegQuality = 50;

// One image a page wants.
struct GraphImageRequest
{
    shared::Id Game = -1;        // the page's GameID; -1 = all games
    shared::Id Map = -1;         // the page's MapID; -1 = all maps of the game
    shared::Index MapIndex = -1; // the page's map in MapTable (-1 with Map -1): the graph shows this map
    // The category graphed: the export's sort category.
    shared::Id TypeOfScoreId = shared::TypeOfScoreId::Kill;
    // The CTF team scores when the selection has CTF teams; otherwise the normal graph.
    bool TeamGraph = false;
    // The map start lines and the map legend in the footer (GamesMapsLegend 1).
    bool MapGrid = false;
    // The plain site draws in the graphs window's single-player mode.
    bool SinglePlayerMode = false;
    std::filesystem::path Folder; // the images folder of the site, where the page finds the file
    std::string FileName;         // exactly as the page links it; its extension names the format
    int Width = 700;              // pixels
    int Height = 350;             // pixels
    int JpegQuality = -1;         // -1: the writer's own default
    // The picture behind the chart (the collection's wallpaper with GraphWallPaper 1); empty: none.
    std::filesystem::path WallPaper;
};

struct GraphImageResult
{
    bool Drawn = false;  // Bytes hold the whole image file
    std::string Bytes;   // the file in the format the name's extension names
    std::string Message; // why nothing was drawn, or a remark on what was; may be empty
};

// A picture the service has drawn, with its file ready or still being encoded.
struct GraphImageDrawing
{
    bool Drawn = false;  // false: nothing was drawn, File is empty and Message says why
    std::string Message; // why nothing was drawn, or a remark on what was; may be empty
    // The file once encoded: Drawn false there (with its message) when it could not be encoded.
    std::future<GraphImageResult> File;
};

class GraphImageService
{
public:
    virtual ~GraphImageService() = default;
    // Draws the graph of the request's selection from the collection at exactly the asked size
    // and encodes it as the file the request names; it writes nothing to disk. Progress of a
    // long run goes to ui; it asks nothing of a person.
    virtual GraphImageResult SaveGraphImage(const GraphImageRequest& image, const store::Collection& collection,
                                            shared::UserInterface& ui) = 0;
    // The same, drawn on the calling thread; the file may still be encoding when it returns.
    // The default encodes at once through SaveGraphImage. A service that encodes elsewhere reads
    // nothing of the request, the collection or ui once it has returned.
    virtual GraphImageDrawing DrawGraphImage(const GraphImageRequest& image, const store::Collection& collection,
                                             shared::UserInterface& ui);
    // Why this service writes no file of the format ("jpg", ...: the file name's extension in
    // small letters), or "" when it writes it. The export asks before it draws: no image of such
    // a format is drawn, and the reason is said once as a message.
    virtual std::string FormatProblem(std::string_view format) const;
};

// The service of an export without a renderer: draws nothing, says nothing.
class NoGraphImages : public GraphImageService
{
public:
    GraphImageResult SaveGraphImage(const GraphImageRequest&, const store::Collection&, shared::UserInterface&) override
    {
        return {};
    }
};

// The one no-op service an ExportRequest points at until a caller hands it a renderer.
GraphImageService& NoGraphImageService();

// The image formats a graph may be written in (the list the autoexec file allows): "bmp", "jpg",
// "png", "rle", "pic". Exact, lower case.
bool IsGraphImageFormat(std::string_view format);

// Why a request cannot be written as asked, or "" when it can: a format outside the list (read
// from the file name's extension, any case), "pic" (no writer here: see PicFormatProblem), a size
// outside 30 .. 30000.
std::string GraphImageRequestProblem(const GraphImageRequest& image);

// "pic" is accepted where a graph format is chosen (autoexec files and collections hold it), but
// names no one file format a browser or another program reads: no graph image is written in it.
inline constexpr std::string_view PicFormatProblem =
    "The graph images were not written: the graph format \"pic\" cannot be written (Korvalo writes graph images "
    "as jpg, png, bmp or rle). The pages were written without their graphs; choose one of those formats.";

// The image name of a game or map page: "GRAPH<game>M<map>.<FORMAT>", all upper case
// (GRAPH3M17.JPG, GRAPH3M-1.PNG, GRAPH-1M-1.JPG).
std::string MapGraphImageName(shared::Id game, shared::Id map, std::string_view format);

// A drawn image of the export whose file is still being encoded.
struct PendingGraphImage
{
    std::filesystem::path File; // where it is published, as WritePageFile takes it
    std::int64_t Pixels = 0;    // what its picture holds in memory until it is encoded
    std::future<GraphImageResult> Encoded;
};

// At most this many pictures, and as many pixels as this together (or the one picture when it
// is larger), wait for their encoding; the export draws the next one only when it is below.
inline constexpr std::int64_t MaxPendingGraphPixels = 64LL * 1024 * 1024;
std::size_t MaxPendingGraphImages();

// Asks the session's service for an image of the HTML folder's "images" folder (image.Folder is
// set to it) and writes the file as the pages are written (WritePageFile: staged while the
// export stages, with the same retries and the same write seam); the folder is made when
// missing. A refused request or a message of the service is put on the status output once per
// export; a request that no image of the export could meet (its format, its size) is a message
// instead, once, and marks the session (GraphImagesNotWritten): the pages go without their
// graphs. A file that cannot be written is said as a page is, and keeps the export from
// publishing. True when the picture was drawn and its file written, or (for an image that is
// still encoding) to be written before the export publishes: only then may the page link it.
bool SaveGraphImage(ExportSession& session, GraphImageRequest image);

// Waits for every image of the session that is still encoding and writes it as SaveGraphImage
// does. An image that could not be encoded is said and counts as a file that could not be
// written: its page links it already, so the export must not publish. The export calls it once
// every page is written, before it looks at WriteFailed. False when an image was not written.
bool FinishGraphImages(ExportSession& session);

} // namespace site
