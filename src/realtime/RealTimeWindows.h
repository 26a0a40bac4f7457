#pragma once
// How the real-time windows are reached: the notice, then "RTS Options", whose OK shows the window
// "Real Time Stats". The main window's hidden File entry "Real &Time Log Reading" starts it. One of
// each window at a time; closing "Real Time Stats" brings the main window back up to date.

#include "logimport/RealTimeRun.h"
#include "widgets/Tray.h"
#include "program/Program.h"
#include "realtime/RTSOptions.h"
#include "realtime/RealTimeStats.h"
#include "widgets/Dialogs.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

namespace realtime {

// The notice in front of the real-time windows.
class frmMessage : public QDialog
{
    Q_OBJECT
public:
    explicit frmMessage(QWidget* parent = nullptr);

    // Runs at OK, before the notice goes.
    std::function<void()> OnOK;

    void cmdOK_Click();
    QLabel& lblMessage() { return *message_; }
    QPushButton& cmdOK() { return *ok_; }

private:
    QLabel* message_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class RealTimeWindows : public QObject
{
    Q_OBJECT
public:
    // refreshMain draws the main window from the program's state.
    RealTimeWindows(program::Program& program, widgets::Dialogs& dialogs, widgets::SysTray& tray, QWidget& mainWindow,
                    std::function<void()> refreshMain);

    // File > "Real &Time Log Reading": the notice, without waiting.
    void mnRealTimeLogReading_Click();
    // The options dialog, made afresh unless it is kept from an earlier OK.
    void ShowOptions();

    // Deletes the open windows at once; a run still going on ends with its open map stored. For
    // the main window's end, while the program still exists.
    void DeleteWindows();

    // Now in seconds for the windows made from here on (tests pass their own).
    void SetClock(logimport::RealTimeClock clock) { clock_ = std::move(clock); }

    // The open windows; nullptr when not open.
    frmMessage* Notice() const { return notice_; }
    frmRTSOptions* Options() const { return options_; }
    frmRealTimeStats* Window() const { return window_; }

private:
    program::Program& program_;
    widgets::Dialogs& dialogs_;
    widgets::SysTray& tray_;
    QWidget& mainWindow_;
    std::function<void()> refreshMain_;
    logimport::RealTimeClock clock_ = logimport::SystemClockSeconds;
    QPointer<frmMessage> notice_;
    QPointer<frmRTSOptions> options_;
    QPointer<frmRealTimeStats> window_;

    void OptionsTaken();
    void OptionsCancelled();
    void WindowClosed(bool ranRun);
};

} // namespace realtime
