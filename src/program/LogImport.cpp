#include "program/LogImport.h"

#include "views/Choosers.h"

#include "logimport/DeathMessages.h"
#include "logimport/ImportDriver.h"
#include "views/CategoryMenus.h"
#include "views/DisplayHub.h"
#include "views/MapStatsView.h"
#include "views/MenuRules.h"
#include "store/Loaders.h"

namespace program {

std::optional<logimport::LogFileSelection> ChooseLogFiles(Program& program, const std::vector<std::string>& chosen)
{
    std::optional<logimport::LogFileSelection> files = logimport::SelectLogFiles(chosen);
    if (!files) {
        program.Ui().Message(std::string(logimport::NoFileSelected));
        return std::nullopt;
    }
    program.Options().LogDir = files->LogDir;
    logimport::ClearLogOut(program.ProgramFolder());
    return files;
}

logimport::SelectLogForm SelectLogFormFor(Program& program, const logimport::LogFileSelection& files)
{
    return logimport::SelectLogForm(logimport::LoadDeathDataFiles(program.ProgramFolder()), program.Options(), files);
}

std::vector<logimport::LogImportResult> ImportSelectedLogs(Program& program, const logimport::SelectLogForm& form)
{
    form.ApplyTo(program.Options());
    ImportRequest request{form.SelectedLogs(), form.PatchNameForImport(), form.LogType(),
                          program.Options().DeathDataFileName};
    request.GameOfSingleLog = form.GameOfSingleLog();
    std::vector<logimport::LogImportResult> results = program.ImportLogs(request);
    // Lines left out are told, or their frags would be missing without a word.
    for (const logimport::LogImportResult& result : results) {
        const std::vector<std::string> lines = logimport::WarningLines(result, 20);
        if (lines.empty())
            continue;
        const shared::Index skipped = result.SkippedLines();
        std::string text =
            std::to_string(skipped) + (skipped == 1 ? " line of the log could not be used and was left out:"
                                                    : " lines of the log could not be used and were left out:");
        for (const std::string& line : lines)
            text += "\n" + line;
        program.Ui().Message(text);
    }
    RefreshAfterImport(program);
    program.Collection().DataBaseChanged = true;
    return results;
}

void RefreshAfterImport(Program& program)
{
    views::ViewContext& view = program.View();
    // The tree or the choosers show the games again, with the new one chosen: a selection mode
    // ends, as they are built below.
    views::LeaveSelectionMode(view);
    views::InitCategoryAndSortByMenu(view);
    views::CheckCateAndSortByMenus(view);
    shared::SelectionState& s = view.Selection;
    if (s.TreeMode && view.Hooks.UpdateTreeView) {
        // The patch chooser lists the new patches (a chosen patch goes back to all of them).
        views::UpdateChoosePatch(view);
        view.Hooks.UpdateTreeView(view, "Normal");
    } else {
        // The choosers list the new games and maps, at "All Games" and "All Maps".
        views::FillSelectionControls(view);
    }
    // The collection grew: the results of the last replay no longer cover it.
    program.Display().ResultsStale = true;
    views::DisplayData(view, true, true);
    views::MnControl(view);
}

void RefreshAfterRealTimeRun(Program& program, bool ranRun)
{
    shared::SelectionState& s = program.Selection();
    s.SelectedMapID = -1;
    s.SelectedGameID = -1;
    s.NewGameImported = false;
    program.Ui().StatusText("Ready");
    if (const store::dao::Status loaded = store::LoadTypeOfScore(program.Collection(), program.Ui()); !loaded)
        program.Ui().Message("The types of score could not be read again: " + loaded.error().Description);
    views::ViewContext& view = program.View();
    // The games tree or the game chooser is built anew below: a selection mode ends.
    views::LeaveSelectionMode(view);
    views::InitCategoryAndSortByMenu(view);
    views::CheckCateAndSortByMenus(view);
    if (ranRun) {
        program.Collection().DataBaseChanged = true;
        program.Display().ResultsStale = true;
    }
    views::UpdateChoosePatch(view);
    if (s.TreeMode && view.Hooks.UpdateTreeView)
        view.Hooks.UpdateTreeView(view, "Normal");
    else
        views::UpdateChooseDate(view);
    // The table shows the collection as the runs left it: the tree's rebuild calculates nothing.
    views::DisplayData(view, true, true);
    views::MnControl(view);
}

} // namespace program
