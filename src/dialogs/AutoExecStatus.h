#pragma once
// The small progress window of work that runs without the main window in front: an unattended
// run started from the command line where a display exists, and every template export. It shows
// the sink's caption, its current task and its progress; Escape asks the template writer to stop
// ("Escape has been pressed: Aborting ... "), and "Cancle" ends the program at once. It is a
// status sink itself, so everything it shows is written to its text stream (stderr) as well.

#include "export/StatusSink.h"

#include <QWidget>

#include <functional>
#include <iosfwd>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dialogs {

class AutoExecStatus : public QWidget, public exporting::StatusSink
{
    Q_OBJECT
public:
    // Writes its account to stderr.
    explicit AutoExecStatus(QWidget* parent = nullptr);
    explicit AutoExecStatus(std::ostream& out, QWidget* parent = nullptr);

    QLabel& CurTaskLabel() { return *curTask_; }
    QProgressBar& ProgBar() { return *progBar_; }
    QPushButton& CancleAutoExec() { return *cancel_; }

    // What "Cancle" does; by default the program ends at once, with none of the steps of a
    // normal quit. Tests put a recorder here.
    void SetEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

    // The caption and the cancel button, shown at once.
    void ShowCaption(const std::string& caption);
    void ShowCancel(bool visible);

    // Escape on the window.
    void Form_KeyDown(int key);
    void CancleAutoExec_Click();

    void StatusText(const std::string& text) override;
    void Progress(long long value, long long max) override;
    void ProcessEvents() override;

    // Brings the widgets up to date with the sink's state.
    void Refresh();

protected:
    void Write(const std::string& text) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();

    QLabel* curTask_ = nullptr;
    QProgressBar* progBar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::function<void()> endProgram_;
};

} // namespace dialogs
