#pragma once
// "Export now" of the export dialog once its checks have passed and its values are taken over:
// the one HTML export on the owner object's collection and selection, in the interactive mode.
// The plain site reports on the dialog's label and progress bar and on the main window's status
// bar; the template site on its own status window, where Escape stops it after the current page.
// Messages and questions (the browser question among them) go to the main window's interface.

#include "export/ExportDriver.h"
#include "templatesite/TemplateExport.h"

#include <functional>
#include <iosfwd>
#include <string>

class QLabel;
class QProgressBar;

namespace program {
class Program;
}
namespace shared {
class UserInterface;
}

namespace dialogs {

class AutoExecStatus;

struct ExportNowRequest
{
    ExportNowRequest(program::Program& program, shared::UserInterface& ui) : Program(program), Ui(ui) {}

    program::Program& Program;
    // The interface the owner object reports through outside this export (the main window's): its
    // messages, questions and status bar.
    shared::UserInterface& Ui;
    // The dialog's progress line and bar; nullptr: none.
    QLabel* StatusLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    // The dialog's switches of the template site.
    templatesite::TemplateSiteSwitches Switches;
    // The dialog on or off while the export runs; the main window follows through the owner
    // object's own hook.
    std::function<void(bool enabled)> EnableDialog;
    // The dialog steps aside when the template site's status window comes up.
    std::function<void()> HideDialog;
    // Where the status window writes its account.
    std::ostream* StatusAccount = nullptr; // nullptr: stderr
};

// The first distinct patch name of the loaded maps: the patch name of an export of all games.
std::string FirstPatchName(program::Program& program);

// Runs the export; the owner object's interface and window hooks are back as they were afterwards.
exporting::ExportOutcome ExportNow(ExportNowRequest& request);

} // namespace dialogs
