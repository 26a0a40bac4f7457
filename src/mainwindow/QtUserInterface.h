#pragma once
// The core's UserInterface on Qt widgets: message boxes, the status bar, the progress bar.

#include "shared/UserInterface.h"

class QWidget;
class QStatusBar;
class QProgressBar;

namespace mainwindow {

class QtUserInterface : public shared::UserInterface
{
public:
    explicit QtUserInterface(QWidget* parent = nullptr) : parent_(parent) {}

    void SetStatusBar(QStatusBar* statusBar) { statusBar_ = statusBar; }
    void SetProgressBar(QProgressBar* progressBar) { progressBar_ = progressBar; }
    // Escape pressed during long work.
    void RequestAbort() { abort_ = true; }
    void ClearAbort() { abort_ = false; }

    void Message(const std::string& text, const std::string& title) override;
    shared::Answer Ask(const std::string& text, shared::QuestionButtons buttons, shared::Answer defaultAnswer) override;
    void StatusText(const std::string& text) override;
    void Progress(long long value, long long max) override;
    bool AbortRequested() override { return abort_; }
    void ProcessEvents() override;

private:
    QWidget* parent_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    bool abort_ = false;
};

} // namespace mainwindow
