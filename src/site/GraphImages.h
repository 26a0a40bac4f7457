#pragma once
// The graph images of both sites. A page writer does not draw: it asks a GraphImageService for
// the image file of its selection, and SaveGraphImage puts the file with the export's pages (in
// their staging folder while they are staged, so an image is published with its pages or not at
// all); the page links it only when it was written. The window layer renders the graphs;
// without a renderer (an export with no graphs available, the tests of the page writers) the
// request's service is NoGraphImages, which draws nothing.

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"

#include <filesystem>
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

class GraphImageService
{
public:
    virtual ~GraphImageService() = default;
    // Draws the graph of the request's selection from the collection at exactly the asked size
    // and encodes it as the file the request names; it writes nothing to disk. Progress of a
    // long run goes to ui; it asks nothing of a person.
    virtual GraphImageResult SaveGraphImage(const GraphImageRequest& image, const store::Collection& collection,
                                            shared::UserInterface& ui) = 0;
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
// from the file name's extension, any case), "pic" (no writer here), a size outside 30 .. 30000.
std::string GraphImageRequestProblem(const GraphImageRequest& image);

// The image name of a game or map page: "GRAPH<game>M<map>.<FORMAT>", all upper case
// (GRAPH3M17.JPG, GRAPH3M-1.PNG, GRAPH-1M-1.JPG).
std::string MapGraphImageName(shared::Id game, shared::Id map, std::string_view format);

// Asks the session's service for an image of the HTML folder's "images" folder (image.Folder is
// set to it) and writes the file as the pages are written (WritePageFile: staged while the
// export stages, with the same retries and the same write seam); the folder is made when
// missing. A refused request or a message of the service is put on the status output once per
// export; a file that cannot be written is said as a page is, and keeps the export from
// publishing. True when the file was written: only then may the page link it.
bool SaveGraphImage(ExportSession& session, GraphImageRequest image);

} // namespace site
