/*
 * Runs the HTML export of an unattended run and turns the export driver's outcome into a
 * StepResult whose text is empty on success. It sets up a selection, statistics, display and
 * controls of its own for a view. It then fills an ExportRequest with the autoexec settings and
 * the program folder, adds the built-in sections and plugs in the template site. Each
 * ExportOutcome maps to one message.
 */
#include "export/AutoExecExport.h"

#include "export/ExportDriver.h"
#include "shared/ProgramFolder.h"
#include "shared/SelectionState.h"
#include "stats/StatisticsResults.h"
#include "templatesite/TemplateExport.h"
#include "views/DisplayState.h"

#include <stdexcept>

namespace exporting {

StepResult ExportHtmlForAutoExec(const AutoExecSettings& settings, store::Collection& collection, StatusSink& status)
{
    // The status window doubles as the user interface that gets the driver's detailed messages.
    shared::UserInterface& ui = status;
    std::filesystem::path programFolder;
    try {
        programFolder = shared::ProgramFolder();
    } catch (const std::runtime_error& error) {
        return {std::string("The HTML export wrote no pages: ") + error.what()};
    }

    // The run has no main window: the sections recalculate through a view of their own.
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    views::ViewContext view{collection, selection, results, display, controls, ui};

    // Unattended mode, with the collection's own options and the fresh selection.
    ExportRequest request(ExportRunMode::Unattended, collection.KVOptions, collection, selection, ui);
    request.AutoExec = &settings;
    request.ProgramFolder = programFolder;
    SetBuiltInSections(request.Sections, view);
    // The legend, database and map-name switches belong to the export dialog: 0 here.
    templatesite::PlugTemplateSite(
        request, view, templatesite::TemplateSiteSwitches{},
        templatesite::ExportAbort{[&status] { return status.AbortExport(); }, [&status] { status.ClearAbortExport(); }},
        templatesite::ExportStatusWindow{[&status](const std::string& caption) { status.SetCaption(caption); },
                                         [&status](bool visible) { status.SetCancelVisible(visible); }});

    switch (ExportHtml(request)) {
    case ExportOutcome::Done: return {};
    case ExportOutcome::DoneWithFailures:
        return {"The HTML export ran to its end, but some of the pages asked for were not written."};
    case ExportOutcome::FolderNotFound:
        return {"The HTML export wrote no pages: the HTML folder " + settings.HTMLDir + " was not found."};
    case ExportOutcome::InvalidSortCategory:
        return {"The HTML export wrote no pages: the sort category \"" + settings.SortTableBy +
                "\" of the autoexec file names no category."};
    case ExportOutcome::TemplateSiteNotAvailable: return {std::string(TemplateSiteNotAvailableMessage)};
    }
    // Reached only by an outcome outside the cases above.
    return {"The HTML export did not complete."};
}

} // namespace exporting
