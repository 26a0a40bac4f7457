#pragma once
// The one HTML export: the export dialog's "Export now", the unattended run and the real-time
// window's timer all run it. It takes the options from their source, checks and prepares the
// folder, builds the page style, and hands the site to the template writer or runs the plain
// site's sections in their fixed order, then puts the selection back.

#include "export/AutoExecSettings.h"
#include "export/HtmlFolder.h"
#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "site/ExportSession.h"
#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "store/Collection.h"
#include "store/KVOptions.h"
#include "views/DisplayState.h"

#include <filesystem>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace exporting {

inline constexpr std::string_view TemplateSiteNotAvailableMessage =
    "The template site is not available yet: no pages were written. "
    "Switch off \"Use templates\" in the export options to export the plain site.";

// The end of an interactive export that ran but did not write everything asked for.
inline constexpr std::string_view ExportIncompleteMessage =
    "The HTML export is incomplete: not every page asked for was written. The messages before this one say what "
    "went wrong.";

// The end of an export that published nothing of itself: it was stopped, or a file could not be
// written or moved into place before anything was. reason, when known, says what went wrong
// first ("Could not write the page <file>: No space left on device.").
std::string SiteNotPublishedMessage(const std::string& htmlFolder, const std::string& reason = {});

// The end of an export whose publishing stopped at a file that could not be put in place (reason
// names it) after published of its total new files were.
std::string SiteIncompleteMessage(const std::string& htmlFolder, const std::string& reason, std::size_t published,
                                  std::size_t total);

// What the page writers take of an export is declared beside them; the driver uses it by these
// names.
using site::ExportRequest;
using site::ExportSession;
using site::ExportWindowHooks;
using site::HtmlFolderNotFoundMessage;
using site::IsUsableHtmlFolder;
using site::LoadPagesQuestion;
using site::PlainSiteSections;
using site::ResetForSection;
using site::SectionWriter;

enum class ExportOutcome {
    Done,                     // every section was written
    DoneWithoutGraphs,        // every section was written, but no graph image could be (said once)
    DoneWithFailures,         // the export ran to its end, but something could not be written
    NotPublished,             // stopped or failed before publishing: the site is as it was
    PublishedInPart,          // publishing stopped at a file: the site holds new and old files
    SiteInUse,                // another export holds the HTML folder: nothing was written
    FolderNotFound,           // the HTML folder does not exist: nothing was written
    InvalidSortCategory,      // an autoexec file's sort category names no category: nothing was written
    TemplateSiteNotAvailable, // UseTemplate is 1 and no template writer is plugged in: nothing was written
};

// Whether the export got under way (whatever it then published), as opposed to being refused
// before it wrote anything. Spelled out case by case so that a new outcome has to be placed.
constexpr bool ExportRan(ExportOutcome outcome)
{
    switch (outcome) {
    case ExportOutcome::Done:
    case ExportOutcome::DoneWithoutGraphs:
    case ExportOutcome::DoneWithFailures:
    case ExportOutcome::NotPublished:
    case ExportOutcome::PublishedInPart: return true;
    case ExportOutcome::SiteInUse:
    case ExportOutcome::FolderNotFound:
    case ExportOutcome::InvalidSortCategory:
    case ExportOutcome::TemplateSiteNotAvailable: return false;
    }
    return false;
}

// The body tag and the table start of the plain site's pages from the options. The body tag
// names the wallpaper only withWallPaper.
std::string MakePageBodyTag(const store::KVOptions& options, std::string_view quote, bool withWallPaper = true);
std::string MakePageTableStart(const store::KVOptions& options, std::string_view quote);

// Sets the writers of the sections built so far (player pages, high scores with the weapon
// rankings, ranking, clan pages, front page, legend). They recalculate
// through view, whose selection and collection must be the request's.
void SetBuiltInSections(PlainSiteSections& sections, views::ViewContext& view);

// Runs the export. The checks of the dialog's own controls belong to the dialog and run before.
// autoExec holds the autoexec file's values, which an unattended export requires.
ExportOutcome ExportHtml(ExportRequest& request, const AutoExecSettings* autoExec = nullptr);

} // namespace exporting
