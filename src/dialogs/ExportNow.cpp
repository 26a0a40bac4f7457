/*
 * Runs the interactive export and reports how it ended. It first picks the reporting interface: a
 * status window with its own account when UseTemplate is 1, otherwise the dialog's label and bar.
 * For the template site it hooks the export's abort check and caption calls to that window. A
 * local guard installs the chosen interface and a chained enable hook on the program for the
 * length of Program::Export, and its destructor puts the previous ones back, also during stack
 * unwinding. Messages for the failure and partial-publish outcomes then go to the request's
 * interface.
 */
#include "dialogs/ExportNow.h"

#include "dialogs/AutoExecStatus.h"
#include "program/Program.h"
#include "widgets/Conversions.h"
#include "widgets/ProgressBar.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <iostream>
#include <memory>

namespace dialogs {

namespace {

// The plain site: progress on the dialog's label and bar and the main window's status bar; every
// message and question to the main window.
class DialogProgress final : public shared::ForwardingUserInterface
{
public:
    DialogProgress(shared::UserInterface& main, QLabel* label, QProgressBar* bar)
        : ForwardingUserInterface(main), label_(label), bar_(bar)
    {
    }

    void StatusText(const std::string& text) override
    {
        // The label gets the text reshaped by StatusLines, while the main window's status bar gets
        // it unchanged; with no label, only the status bar is updated.
        if (label_ != nullptr)
            label_->setText(widgets::FromUtf8(exporting::StatusLines(text)));
        Target().StatusText(text);
    }
    // Not forwarded, so progress reaches only the dialog's bar; with no bar it is dropped.
    void Progress(long long value, long long max) override
    {
        if (bar_ != nullptr)
            widgets::ShowProgress(*bar_, value, max, widgets::IdleBar::Empty);
    }

private:
    QLabel* label_;
    QProgressBar* bar_;
};

// The template site: progress on the status window (and its account); every message and question
// to the main window, where a person answers it.
class StatusWindowProgress final : public shared::ForwardingUserInterface
{
public:
    // The base forwards to the status window, so anything not overridden here is shown there;
    // main_ is kept for the calls that need a person.
    StatusWindowProgress(shared::UserInterface& main, AutoExecStatus& status)
        : ForwardingUserInterface(status), main_(main), status_(status)
    {
    }

    void Message(const std::string& text, const std::string& title) override
    {
        // The status account gets the message with its title in front when there is one, for
        // example title "Export" and text "disk full" give "Export: disk full".
        status_.Note(title.empty() ? text : title + ": " + text);
        main_.Message(text, title);
    }
    shared::Answer Ask(const std::string& text, shared::QuestionButtons buttons, shared::Answer answer) override
    {
        // Questions skip the status window entirely, so its account has no record of them.
        return main_.Ask(text, buttons, answer);
    }

private:
    shared::UserInterface& main_;
    AutoExecStatus& status_;
};

} // namespace

std::string FirstPatchName(program::Program& program)
{
    const auto& names = program.Controls().PatchNames;
    // Empty string when no map has a patch name.
    return names.empty() ? std::string() : names.front();
}

exporting::ExportOutcome ExportNow(ExportNowRequest& request)
{
    program::Program& program = request.Program;
    // Any value other than 1 selects the plain site.
    const bool templates = program.Options().UseTemplate == 1;

    // Both owners are declared before the guard, so the guard is destroyed first and the program's
    // interface is restored before the object it pointed to is freed.
    std::unique_ptr<AutoExecStatus> status;
    std::unique_ptr<shared::UserInterface> progress;
    if (templates) {
        status = request.StatusAccount != nullptr ? std::make_unique<AutoExecStatus>(*request.StatusAccount)
                                                  : std::make_unique<AutoExecStatus>();
        progress = std::make_unique<StatusWindowProgress>(request.Ui, *status);
    } else {
        progress = std::make_unique<DialogProgress>(request.Ui, request.StatusLabel, request.ProgressBar);
    }

    program::ExportCall call;
    call.Mode = exporting::ExportRunMode::Interactive;
    call.FirstPatchName = FirstPatchName(program);
    call.Switches = request.Switches;
    if (status) {
        AutoExecStatus* window = status.get();
        // The raw pointer stays valid because status outlives program.Export below.
        call.Abort.Requested = [window] { return window->AbortExport(); };
        call.Abort.Clear = [window] { window->ClearAbortExport(); };
        // The template writer titles the window once it starts writing: it comes up then.
        call.Status.SetCaption = [window, hide = request.HideDialog](const std::string& caption) {
            // The dialog is hidden before the window is shown, and pending events are processed so
            // the window paints before the writer continues.
            window->ShowCaption(caption);
            if (hide)
                hide();
            window->show();
            window->ProcessEvents();
        };
        call.Status.SetCancelVisible = [window](bool visible) { window->ShowCancel(visible); };
    }

    // The owner object's interface and window hook for the span of this export only.
    struct Scope
    {
        program::Program& program;
        shared::UserInterface& main;
        std::function<void(bool)> before;
        Scope(program::Program& p, shared::UserInterface& m, shared::UserInterface& progress,
              std::function<void(bool)> enableDialog)
            : program(p), main(m), before(p.Hooks().Export.EnableWindows)
        {
            // The dialog is switched before the main window's hook that was installed before this
            // export; either may be empty and is then skipped.
            program.Hooks().Export.EnableWindows = [dialog = std::move(enableDialog), mainWindow = before](bool on) {
                if (dialog)
                    dialog(on);
                if (mainWindow)
                    mainWindow(on);
            };
            program.SetUserInterface(progress);
        }
        ~Scope()
        {
            program.SetUserInterface(main);
            // Restored after the interface, in the reverse of the order the constructor set them.
            program.Hooks().Export.EnableWindows = before;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    } scope(program, request.Ui, *progress, request.EnableDialog);

    // Filled by the export with the text to show when publishing did not fully succeed.
    std::string notPublished;
    call.NotPublishedMessage = &notPublished;
    const exporting::ExportOutcome outcome = program.Export(call);
    // The status window goes away before any closing message is shown.
    if (status)
        status->hide();
    // Outcomes not named here show no message. For NotPublished or SiteInUse with no text from the
    // export, a message built from the HTML folder is shown instead.
    if (outcome == exporting::ExportOutcome::DoneWithFailures)
        request.Ui.Message(std::string(exporting::ExportIncompleteMessage));
    else if (outcome == exporting::ExportOutcome::PublishedInPart)
        request.Ui.Message(notPublished);
    else if (outcome == exporting::ExportOutcome::NotPublished || outcome == exporting::ExportOutcome::SiteInUse)
        request.Ui.Message(notPublished.empty() ? exporting::SiteNotPublishedMessage(program.Options().HTMLDir)
                                                : notPublished);
    return outcome;
}

} // namespace dialogs
