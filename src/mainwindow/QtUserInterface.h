#pragma once
// The core's UserInterface on Qt widgets: message boxes, questions, the status bar, the progress
// bar, file dialogs and input boxes. Tests switch on its answer seam: nothing modal opens, the
// answers come from the seam's queues and everything shown is recorded there. The windows opened
// from the main window ask through this same object (Korvalo::Ui(), as shared::UserInterface and
// widgets::Dialogs), so that one seam answers every question of a test.

#include "shared/UserInterface.h"
#include "widgets/AnswerSeam.h"
#include "widgets/Dialogs.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;
class QStatusBar;
class QProgressBar;

namespace mainwindow {

// The box a question is shown in. Escape and its close box answer Cancel, also where Cancel is no
// button of the question: a box closed without an answer gives none of its buttons' answers.
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const std::string& text, shared::QuestionButtons buttons,
                                             shared::Answer defaultAnswer);
// The answer of a box once it has closed.
shared::Answer AnswerOf(const QMessageBox& box);

class QtUserInterface : public shared::UserInterface, public widgets::Dialogs
{
public:
    explicit QtUserInterface(QWidget* parent = nullptr) : parent_(parent) {}

    void SetParent(QWidget* parent) { parent_ = parent; }
    void SetStatusBar(QStatusBar* statusBar) { statusBar_ = statusBar; }
    void SetProgressBar(QProgressBar* progressBar) { progressBar_ = progressBar; }
    // Where the abort request is read: the window's display state, which Escape sets. Without
    // one the interface's own flag counts.
    void SetAbortSource(std::function<bool()> source) { abortSource_ = std::move(source); }
    void RequestAbort() { abort_ = true; }
    void ClearAbort() { abort_ = false; }
    // Runs before pending events are let run during long work (the window shows its hourglass).
    void SetBeforeProcessEvents(std::function<void()> hook) { beforeProcessEvents_ = std::move(hook); }

    widgets::AnswerSeam& Seam() { return seam_; }

    // From now on nobody answers (the program ends on a signal): a message is only recorded, a
    // question takes its safe answer (Cancel, else No), a dialog or input box is cancelled.
    void AnswerNobody() { nobody_ = true; }
    // A message box or dialog of this interface is open: the work that asked waits for it.
    bool Waiting() const { return waiting_ > 0; }
    // Closes every modal message box and dialog that is open, as its Cancel or Escape does.
    static void CloseModalWindows();

    void Message(const std::string& text, const std::string& title) override;
    // A message that does not wait for its OK: the work that goes on meanwhile (an import letting
    // events run) is not held up. Recorded with the messages; shown also while the seam is on,
    // since it blocks nothing. A notice still open is raised rather than shown twice.
    void Notice(const std::string& text);
    shared::Answer Ask(const std::string& text, shared::QuestionButtons buttons, shared::Answer defaultAnswer) override;
    void StatusText(const std::string& text) override;
    void Progress(long long value, long long max) override;
    bool AbortRequested() override { return abortSource_ ? abortSource_() : abort_; }
    void ProcessEvents() override;

    std::optional<std::string> OpenFile(const widgets::FileRequest& request) override;
    std::optional<std::string> SaveFile(const widgets::FileRequest& request) override;
    std::vector<std::string> OpenFiles(const widgets::FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& text) override;
    std::optional<QColor> ChooseColour(const std::string& title, const QColor& initial) override;
    QWidget* SetDialogOwner(QWidget* owner) override;

private:
    // The window the person works in, which a dialog is shown over and gives the focus back to:
    // the window that asks about itself (SetDialogOwner) while it is shown, else the program's
    // active window (a dialog when one is active), else the main window. Recorded in the seam.
    QWidget* DialogParent();

    QWidget* parent_ = nullptr; // the main window
    QStatusBar* statusBar_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::function<bool()> abortSource_;
    std::function<void()> beforeProcessEvents_;
    bool abort_ = false;
    bool nobody_ = false;
    int waiting_ = 0;
    widgets::AnswerSeam seam_;
    QPointer<QMessageBox> notice_;
    QPointer<QWidget> owner_;
};

} // namespace mainwindow
