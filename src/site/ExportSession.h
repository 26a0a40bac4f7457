#pragma once
// An HTML export as the page writers of both sites see it: who asked for it (ExportRequest) and
// what a section writer works with while it runs (ExportSession). The export driver
// (exporting::ExportHtml) fills and runs them; they are declared here so that the plain and the
// template site's writers can take them.

#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "site/GraphImages.h"
#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "store/Collection.h"
#include "store/KVOptions.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace views {
struct ViewContext;
}

namespace site {

// Who started the export: the person at the dialog, an autoexec file, or the real-time window's timer.
enum class ExportRunMode { Interactive, Unattended, RealTime };

inline constexpr std::string_view HtmlFolderNotFoundMessage = "HTML export directory not found!";
inline constexpr std::string_view LoadPagesQuestion = "Do you want to load the pages into the browser?";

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
    // The first entry of the patch chooser: the patch name of an export of all games.
    std::string FirstPatchName;
    // Where the decorations are copied from.
    std::filesystem::path ProgramFolder;
    PlainSiteSections Sections{};
    SectionWriter TemplateSite; // the whole site when UseTemplate is 1
    ExportWindowHooks Windows{};
    // Receives the page style the export builds, for the pages written later from the main
    // window (the grid's HTML page); nullptr: nobody keeps it.
    PageStyle* BuiltStyle = nullptr;
    // Draws the graph images of the pages; the caller that has a renderer hands it in. Never null.
    GraphImageService* GraphImages = &NoGraphImageService();
    // The view the windows draw the main table through: the export gives it back its tree and
    // marks its results stale, for ShowRankingView to recalculate and draw the Ranking of all
    // games once. nullptr: no window goes on after the export.
    views::ViewContext* View = nullptr;
    // The caller's flag that an export is under way: set for the span of ExportHtml; the graphs
    // window does not follow the main selection meanwhile. nullptr: nobody watches.
    bool* ExportRunning = nullptr;
    // Puts a page's bytes on disk (PageWriting::WriteFile); empty: the ordinary write. Tests
    // replace it to fail a page the way a full disk does.
    std::function<std::error_code(const std::filesystem::path&, const std::string&)> WritePageFile;
    // Receives the one message of an export that publishes nothing (what went wrong first, and
    // that the site is as it was), for the caller to show where it shows its results. nullptr:
    // the export shows it itself.
    std::string* NotPublishedMessage = nullptr;
};

// What a section writer works with.
struct ExportSession
{
    ExportRequest& Request;
    store::KVOptions& Options;
    store::Collection& Collection;
    shared::SelectionState& Selection;
    shared::UserInterface& Ui;
    PageStyle Style;
    // The safe page form of each player row (see ConvertPlayerNamesToHTMLPlayerNames).
    std::vector<std::string> HTMLPlayerNames;
    PageWriting Writing;
    // What the graph images have told this export so far: each is said once.
    std::set<std::string> GraphImageReports{};
    // Why the graph images asked for could not be written at all (a format no writer here
    // writes), said once as a message; empty when nothing kept them. The pages go without them,
    // and the export does not count as complete.
    std::string GraphImagesNotWritten{};
    // The drawn images still being encoded, oldest first (see FinishGraphImages).
    std::deque<PendingGraphImage> PendingGraphImages{};
};

// Every section of either site starts from the plain selection of single games and maps,
// whatever mode the main window was in; the clans stay rows of their own.
void ResetForSection(shared::SelectionState& selection);

// False for an empty folder setting and for the root of a file system: an export never
// writes into (or clears) those.
bool IsUsableHtmlFolder(const std::string& folder);

} // namespace site
