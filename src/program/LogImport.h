#pragma once
// File > "Add a &Log" once its dialogs are answered: the chosen logs into the open collection,
// then everything that shows the collection brought up to date.

#include "logimport/ImportContext.h"
#include "logimport/LogSelection.h"
#include "program/Program.h"

#include <optional>
#include <string>
#include <vector>

namespace program {

// The logs the file dialog's answer names (at most 200): their folder becomes the collection's
// log folder and "logout.tmp" of the program folder is emptied. nullopt, after "No File has
// been selected!", when nothing was chosen.
std::optional<logimport::LogFileSelection> ChooseLogFiles(Program& program, const std::vector<std::string>& chosen);

// The form of the "Select Log" dialog for the logs chosen: the data files of the program folder
// and the remembered choices of the collection's options.
logimport::SelectLogForm SelectLogFormFor(Program& program, const logimport::LogFileSelection& files);

// The OK of "Select Log" after its checks passed: the dialog's choices are kept with the
// collection's options, the logs are imported (a single log under the edited game name), a game
// the import added but stored no map under is taken out again, and the table, menus and tree or
// choosers are refreshed. The collection counts as changed afterwards,
// also when nothing was stored.
std::vector<logimport::LogImportResult> ImportSelectedLogs(Program& program, const logimport::SelectLogForm& form);

// What the windows tell of a log read as its kind none of whose maps had enough kills to be stored.
std::string NoMapStoredText(const std::string& log, shared::Index mapsFound);

// After an import: the category and sort menus for the categories the import added, the tree
// (through the display hook UpdateTreeView, which selects the newest game) or else all games,
// the table recalculated and redrawn, the menu state.
void RefreshAfterImport(Program& program);

// After the real-time window closed: all games and maps selected, the categories the runs may
// have added read again with their menus, the patch chooser and the tree (or the game chooser)
// rebuilt, the table recalculated and the menu state. ranRun: a run began in the window, so the
// collection counts as changed.
void RefreshAfterRealTimeRun(Program& program, bool ranRun);

} // namespace program
