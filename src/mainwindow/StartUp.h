#pragma once
// The program's start with its windows.

#include "export/StatusSink.h"
#include "shared/OpenDocument.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace mainwindow {

class Korvalo;

// Opens files and addresses with the desktop's programs.
class DesktopOpener : public shared::DocumentOpener
{
public:
    bool Open(const std::string& fileOrUrl) override;
};

// The interactive start: the splash while the main window loads the collection dataBase (the
// command line's; "" for the INI file's last one), then the windows until Quit. Returns the
// exit status.
int RunWindows(const std::filesystem::path& programFolder, const std::string& dataBase);

// The moments of RunWindows a test acts at: the main window made, its load not begun; its load
// over, the splash not handed over yet; the event loop running.
enum class StartStep { WindowMade, Loaded, Running };
// Called at each of them while set (tests set it; the program leaves it empty).
std::function<void(StartStep)>& StartStepWatcher();

// An autoexec file started where windows can be shown: the run works on the main window's
// program, every message on status; when its file keeps the program open, the main window shows
// the run's collection and the program goes on until Quit. Returns the run's exit status.
int RunAutoExecWithWindow(const std::filesystem::path& programFolder, const std::string& autoExecFile,
                          exporting::StatusSink& status);
// The same on a main window made by the caller (not loaded yet): its Save As dialog is the one
// dialog the run may show, for a new collection the file asks to save.
int RunAutoExecInWindow(Korvalo& window, const std::string& autoExecFile, exporting::StatusSink& status);

// The same with the status window as the run's status: it shows the run's caption, task lines and
// progress while they are written to account too (the task lines only when progressToAccount).
// The run's report (its summary) goes to report, when given, else to account.
int RunAutoExecWithStatusWindow(const std::filesystem::path& programFolder, const std::string& autoExecFile,
                                std::ostream& account, bool progressToAccount = true, std::ostream* report = nullptr);

} // namespace mainwindow
