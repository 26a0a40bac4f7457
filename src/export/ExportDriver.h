#pragma once
// The one HTML export: the export dialog's "Export now", the unattended run and the real-time
// window's timer all run it. It takes the options from their source, checks and prepares the
// folder, builds the page style, and hands the site to the template writer or runs the plain
// site's sections in their fixed order, then puts the selection back.

#include "export/AutoExecSettings.h"
#include "export/HtmlFolder.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "store/Collection.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace exporting {

inline constexpr std::string_view HtmlFolderNotFoundMessage = "HTML export directory not found!";
inline constexpr std::string_view LoadPagesQuestion = "Do you want to load the pages into the browser?";
inline constexpr std::string_view TemplateSiteNotAvailableMessage =
    "The template site is not available yet: no pages were written. "
    "Switch off \"Use templates\" in the export options to export the plain site.";

struct ExportSession;

// Writes one section (or, for the template writer, the whole site). False when something of it
// could not be written; the person has been told.
using SectionWriter = std::function<bool(ExportSession&)>;

// The plain site's section writers, in the order the export runs them. A section runs when its
// option is 1 and its writer is set; the front page and the legend run in every plain export.
struct PlainSiteSections
{
    SectionWriter PlayersToHTML;        // ExIndvPlayer
    SectionWriter HTMLHighScores;       // ExHighScore
    SectionWriter RankingToHTML;        // ExRanking
    SectionWriter ClanTeamTablesToHTML; // ClanTeamTables
    SectionWriter MapsAndGamesToHTML;   // ExMap
    SectionWriter PlayerDebriefToHTML;  // ExDebrief
    SectionWriter TeamDebriefToHTML;    // TeamDebrief
    SectionWriter FrontPageToHTML;      // always
    SectionWriter LegendToHTML;         // always
};

// What the window layer does around an export; an empty hook is skipped.
struct ExportWindowHooks
{
    std::function<void(bool enabled)> EnableWindows; // the export dialog and the main window
    std::function<void()> HideGraphs;                // the graphs window, when it is shown
    std::function<void()> GraphsSinglePlayerOff;     // leave the graphs window's single-player mode
    std::function<void()> ApplyGraphWallPaper;
    std::function<void()> ShowRankingView; // redraw the main table in the Ranking view
};

struct ExportRequest
{
    ExportRequest(ExportRunMode mode, store::KVOptions& options, store::Collection& collection,
                  shared::SelectionState& selection, shared::UserInterface& ui)
        : Mode(mode), Options(options), Collection(collection), Selection(selection), Ui(ui)
    {
    }

    ExportRunMode Mode;
    store::KVOptions& Options;
    store::Collection& Collection;
    shared::SelectionState& Selection;
    shared::UserInterface& Ui;
    // The autoexec file's values; required in an unattended run.
    const AutoExecSettings* AutoExec = nullptr;
    // The first entry of the patch chooser: the patch name of an export of all games.
    std::string FirstPatchName;
    // Where the decorations are copied from.
    std::filesystem::path ProgramFolder;
    PlainSiteSections Sections{};
    SectionWriter TemplateSite; // the whole site when UseTemplate is 1
    ExportWindowHooks Windows{};
};

// What a section writer works with.
struct ExportSession
{
    ExportRequest& Request;
    store::KVOptions& Options;
    store::Collection& Collection;
    shared::SelectionState& Selection;
    shared::UserInterface& Ui;
    site::PageStyle Style;
    // The safe page form of each player row (see ConvertPlayerNamesToHTMLPlayerNames).
    std::vector<std::string> HTMLPlayerNames;
    site::PageWriting Writing;
};

enum class ExportOutcome {
    Done,                     // every section was written
    DoneWithFailures,         // the export ran to its end, but something could not be written
    FolderNotFound,           // the HTML folder does not exist: nothing was written
    InvalidSortCategory,      // an autoexec file's sort category names no category: nothing was written
    TemplateSiteNotAvailable, // UseTemplate is 1 and no template writer is plugged in: nothing was written
};

// Every section of either site starts from the plain selection of single games and maps,
// whatever mode the main window was in; the clans stay rows of their own.
void ResetForSection(shared::SelectionState& selection);

// False for an empty folder setting and for the root of a file system: an export never
// writes into (or clears) those.
bool IsUsableHtmlFolder(const std::string& folder);

// The body tag and the table start of the plain site's pages from the options. The body tag
// names the wallpaper only withWallPaper.
std::string MakePageBodyTag(const store::KVOptions& options, std::string_view quote, bool withWallPaper = true);
std::string MakePageTableStart(const store::KVOptions& options, std::string_view quote);

// Sets the writers of the sections built so far (player pages, high scores with the weapon
// rankings, ranking, clan pages, front page, legend). They recalculate
// through view, whose selection and collection must be the request's.
void SetBuiltInSections(PlainSiteSections& sections, views::ViewContext& view);

// Runs the export. The checks of the dialog's own controls belong to the dialog and run before.
ExportOutcome ExportHtml(ExportRequest& request);

} // namespace exporting
