#include "program/LogImport.h"

#include "views/Choosers.h"

#include "logimport/DeathMessages.h"
#include "logimport/ImportDriver.h"
#include "views/CategoryMenus.h"
#include "views/DisplayHub.h"
#include "views/MapStatsView.h"
#include "views/MenuRules.h"
#include "store/GameMapEditing.h"
#include "store/Loaders.h"

#include <algorithm>
#include <set>

namespace program {

std::string NoMapStoredText(const std::string& log, shared::Index mapsFound)
{
    return "The log " + log + " holds " + std::to_string(mapsFound) + (mapsFound == 1 ? " map" : " maps") +
           ", none with enough kills to be stored: nothing of it was stored.";
}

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
    const std::set<shared::Id> gamesBefore = store::GameIdsOf(program.Collection());
    std::vector<logimport::LogImportResult> results = program.ImportLogs(request);
    // A game the import added and stored no map under goes again, as after an unattended run's
    // import; with no map stored there is no new game for the tree to select either.
    if (const store::dao::Status dropped = store::DeleteNewGamesWithoutMaps(program.Collection(), gamesBefore);
        !dropped)
        program.Ui().Message("A game the import added holds no map, but could not be taken out of the collection "
                             "again: " +
                             dropped.error().Description);
    if (std::none_of(results.begin(), results.end(),
                     [](const logimport::LogImportResult& result) { return result.MapsStored > 0; }))
        program.Selection().NewGameImported = false;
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
    // A log read as its kind whose maps were all too short to store, of which the reader said
    // nothing, is told: the import would otherwise end without a word.
    for (std::size_t i = 0; i < results.size() && i < request.Logs.size(); ++i) {
        const logimport::LogImportResult& result = results[i];
        if (result.HeaderFound && !result.Aborted && result.MapsStored == 0 && result.MapsFound > 0 &&
            result.StoreFailures == 0 && result.Messages.empty())
            program.Ui().Message(NoMapStoredText(request.Logs[i], result.MapsFound));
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
