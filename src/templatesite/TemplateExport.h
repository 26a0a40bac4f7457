#pragma once
// The template site: the run that writes every page of it in one go, the state its page
// writers share, and the plugging of that run into the one HTML export.
//
// The export driver (exporting::ExportHtml) has settled the options and checked the HTML folder;
// with "Use templates" on it hands the whole site to ExportHTMLWithTemplates, which runs the
// switched-on sections in their fixed order, each framed by its template pair, writes the front
// page and the legend and copies the style sheet, all into a staging folder beside the site; then
// it puts the new pages in place of the old ones and removes the old pages the run did not write
// again, and puts the selection back. A run that is stopped or cannot write a page publishes
// nothing: the previous site stays as it was.

#include "site/ExportSession.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "site/PageFrame.h"
#include "store/Collection.h"
#include "store/KVOptions.h"
#include "templatesite/TemplateFrame.h"
#include "views/DisplayState.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace templatesite {

inline constexpr std::string_view TemplateExportCaption = "Korvalo HTML Export";
inline constexpr std::string_view StyleSheetName = "korvalo.css";
inline constexpr std::string_view FrontPageName = "indmain.html";
// The one double quote the page writers quote attribute values with.
inline constexpr std::string_view QuoteChar = "\"";

// The switches of the export dialog that are not stored with the options. An unattended run
// leaves them all 0.
struct TemplateSiteSwitches
{
    int ExRankingByMapName = 0;
    int ExDatabaseInfo = 0;
    int ExLegend = 0;
};

// Escape on the status window, as the caller keeps it. An empty Requested never aborts.
struct ExportAbort
{
    std::function<bool()> Requested;
    std::function<void()> Clear;
};

// The status window of the run; an empty hook is skipped.
struct ExportStatusWindow
{
    std::function<void(const std::string& caption)> SetCaption;
    std::function<void(bool visible)> SetCancelVisible;
};

// One row of the front page's index: the section's title, the file of its entry page (relative
// to the HTML folder) and its description.
struct ExportIndexRow
{
    std::string Title;
    std::string File;
    std::string Description;
};

// One row of "indmbn.html": the map-name entry as listed ("name [count]") and its first page.
struct MapNameIndexRow
{
    std::string MapName;
    std::string File;
};

// One row of the games-and-maps index: a game entry followed by the rows of its written maps.
struct MapIndexRow
{
    bool IsGame = false;
    std::string Name; // as stored; escaped where printed
    std::string File;
};

// What every template page writer works with during one export.
struct TemplateSiteRun
{
    TemplateSiteRun(site::ExportSession& session, views::ViewContext& view, std::filesystem::path templateFolder,
                    TemplateSiteSwitches switches, ExportAbort abort);

    site::ExportSession& Session;
    // The writers recalculate through this view; its collection and selection are the session's.
    views::ViewContext& View;
    // Where the default templates and the style sheet are (DefaultTemplate 1).
    std::filesystem::path TemplateFolder;
    TemplateFrame Frame;
    TemplateSiteSwitches Switches;
    ExportAbort Abort;

    // The sections written, in section order: the rows of the front page.
    std::vector<ExportIndexRow> ExportIndexTable;
    // The rankings by map name that got pages, in list order.
    std::vector<MapNameIndexRow> MapNameIndexTable;
    // The game and map pages written, in writing order.
    std::vector<MapIndexRow> MapIndexTable;
    // The rows the debrief section of this export writes "debrief<row>.html" for (empty when it
    // does not run): the pages before it link exactly these.
    std::set<shared::Index> DebriefRows;

    store::KVOptions& Options() { return Session.Options; }
    store::Collection& Collection() { return Session.Collection; }
    shared::SelectionState& Selection() { return Session.Selection; }
    shared::UserInterface& Ui() { return Session.Ui; }
    site::PageWriting& Writing() { return Session.Writing; }
    // The escaped name of every player row (EscapeNamesForHTML at the start of the run).
    const std::vector<std::string>& HTMLPlayerNames() const { return Session.HTMLPlayerNames; }
    // True once Escape was pressed on the status window.
    bool Aborted() const { return Abort.Requested && Abort.Requested(); }
    // True when this export has written the page of that name.
    bool PageWritten(std::string_view pageName) const;
    // True when the name of that player row links its debrief page.
    bool LinksDebrief(shared::Index row) const { return DebriefRows.contains(row); }
    bool Unattended() const { return Session.Request.Mode == site::ExportRunMode::Unattended; }
};

// Points the run's view at a table over the export range (all weapons, clans not as players),
// sorted by the export's category. The writer recalculates it.
void SelectExportTable(TemplateSiteRun& run, shared::TableView table);

// Writes one section or page of the template site. False when something of it could not be
// written (the person has been told).
using TemplateSectionWriter = std::function<bool(TemplateSiteRun&)>;

// The writers of the template site. An empty writer is a page that is not built yet: it is
// skipped, and when its switch is on the run says so and does not count as complete.
struct TemplateSections
{
    TemplateSectionWriter WriteHighscorePages;        // ExHighScore, kind 2
    TemplateSectionWriter WriteRankingPages;          // ExRanking, kind 1
    TemplateSectionWriter WriteGameAndMapPages;       // ExMap or ExTableAsRanking, kind 4
    TemplateSectionWriter WritePlayerDebriefs;        // ExDebrief or LongDebriefs, kind 3
    TemplateSectionWriter WriteRankingByMapNamePages; // ExRankingByMapName, kind 13
    TemplateSectionWriter WriteDatabaseInfoPage;      // ExDatabaseInfo, kind 15
    TemplateSectionWriter WriteFrontPage;             // always, "indmain.html"
    TemplateSectionWriter WriteLegendPage;            // ExLegend, "legend.html"
};

// Sets every writer built so far.
void SetTemplateSections(TemplateSections& sections);

// Everything the run needs besides the export session.
struct TemplateSiteSettings
{
    views::ViewContext* View = nullptr;
    // Where the default templates and "korvalo.css" are: DefaultTemplateFolder(ProgramFolder).
    std::filesystem::path TemplateFolder;
    TemplateSiteSwitches Switches;
    ExportAbort Abort;
    ExportStatusWindow Status;
    TemplateSections Sections;
};

// The folder of the default templates and the style sheet inside the program folder.
std::filesystem::path DefaultTemplateFolder(const std::filesystem::path& programFolder);

// True for a page name that the template site writes ("indmain.html", "rank3.html",
// "rankmn2-0.html", ...): the only files of the HTML folder an export deletes (those of an earlier
// export that this one did not write again).
bool IsTemplateSitePageName(std::string_view fileName);

// Deletes the template site's pages from the HTML folder but those named in keep; every other
// file stays. A file that cannot be deleted is reported on the status output and left.
void DeleteTemplateSitePages(const std::filesystem::path& htmlFolder, shared::UserInterface& ui,
                             const std::set<std::string>& keep = {});

// True for the name of a graph image the template site's pages link ("GRAPH3M17.JPG",
// "GRAPH-1M-1.PNG", "DEBRIEF1-1.BMP"): with the old pages go the old graphs.
bool IsTemplateSiteGraphImageName(std::string_view fileName);

// Deletes the template site's graph images from the HTML folder's "images" but those named in
// keep; the decorations and every other file stay. A file that cannot be deleted is reported on
// the status output and left.
void DeleteTemplateSiteGraphImages(const std::filesystem::path& htmlFolder, shared::UserInterface& ui,
                                   const std::set<std::string>& keep);

// The template site's graph images in the HTML folder's "images" that a page of the folder
// ("*.html", "*.htm") links as "images/<name>". None (every image is to be kept, and the status
// output says why) when the folder, its "images" or a page cannot be read.
std::optional<std::set<std::string>> ImagesLinkedByPages(const std::filesystem::path& htmlFolder,
                                                         shared::UserInterface& ui);

// Writes the whole template site. False when something asked for was not written.
bool ExportHTMLWithTemplates(site::ExportSession& session, TemplateSiteSettings& settings);

// Plugs the template site into a request: request.TemplateSite runs ExportHTMLWithTemplates
// with the sections of SetTemplateSections, the default templates of the request's program
// folder and view. view must outlive the request's export.
void PlugTemplateSite(site::ExportRequest& request, views::ViewContext& view, TemplateSiteSwitches switches,
                      ExportAbort abort = {}, ExportStatusWindow status = {});

} // namespace templatesite
