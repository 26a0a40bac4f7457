/*
 * Leads from a notice dialog to the real-time options and on to the "Real Time Stats" window,
 * keeping at most one of each in QPointers that become null once a window is deleted. The menu
 * entry shows the notice, and its OK opens the options. The options' OK creates or reuses the
 * stats window; Cancel returns to the main window unless the stats window is showing. When the
 * stats window closes, the options are dropped, the program is refreshed for the run, and the main
 * window is shown and redrawn.
 */
#include "realtime/RealTimeWindows.h"

#include "program/LogImport.h"
#include "realtime/RTSOptions.h"
#include "realtime/RealTimeStats.h"
#include "widgets/Conversions.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace realtime {

frmMessage::frmMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing deletes the notice, so notice_ becomes null and the next menu click builds a new
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(widgets::TwipsToPixels(4530), widgets::TwipsToPixels(2895));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblMessage"));
    message_->setGeometry(widgets::TwipsToPixels(120), widgets::TwipsToPixels(120), widgets::TwipsToPixels(4215),
                          widgets::TwipsToPixels(2055));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each \r becomes a line break, so the double \r pairs show as blank lines between paragraphs.
    message_->setText(QStringLiteral("Important\r\r1. Do not use this feature without reading the help file!\r\r"
                                     "2. This feature is still under development. It has not been tested much. "
                                     "Therefor, please send mail about bugs, suggestions and/ or comments.")
                          .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setGeometry(widgets::TwipsToPixels(1680), widgets::TwipsToPixels(2400), widgets::TwipsToPixels(1215),
                     widgets::TwipsToPixels(375));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &frmMessage::cmdOK_Click);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmMessage::cmdOK_Click()
{
    // OnOK runs first, so the options can open before the notice goes.
    if (OnOK)
        OnOK();
    close();
}

// Parented to the main window, so it is deleted with it.
RealTimeWindows::RealTimeWindows(program::Program& program, widgets::Dialogs& dialogs, widgets::SysTray& tray,
                                 QWidget& mainWindow, std::function<void()> refreshMain)
    : QObject(&mainWindow), program_(program), dialogs_(dialogs), tray_(tray), mainWindow_(mainWindow),
      refreshMain_(std::move(refreshMain))
{
}

void RealTimeWindows::DeleteWindows()
{
    // Deleting directly skips closeEvent, so OnClosed and WindowClosed do not run. A null pointer
    // deletes nothing.
    delete window_.data();
    delete options_.data();
    delete notice_.data();
}

void RealTimeWindows::mnRealTimeLogReading_Click()
{
    if (!notice_) {
        notice_ = new frmMessage(&mainWindow_);
        notice_->OnOK = [this] { ShowOptions(); };
    }
    notice_->show();
    notice_->raise();
}

void RealTimeWindows::ShowOptions()
{
    if (!options_) {
        options_ = new frmRTSOptions(program_, dialogs_, &mainWindow_);
        options_->OnOK = [this] { OptionsTaken(); };
        options_->OnCancel = [this] { OptionsCancelled(); };
    }
    options_->show();
    options_->raise();
    options_->activateWindow();
}

void RealTimeWindows::OptionsTaken()
{
    if (!window_) {
        // Gets the clock set at this moment; a later SetClock affects only windows created after
        // it.
        window_ = new frmRealTimeStats(program_, tray_, &mainWindow_, clock_, &mainWindow_);
        window_->OnSettings = [this] { ShowOptions(); };
        window_->OnClosed = [this](bool ranRun) { WindowClosed(ranRun); };
    }
    window_->SetRTSPanel();
    window_->show();
    window_->raise();
}

void RealTimeWindows::OptionsCancelled()
{
    // The main window comes back only when no stats window is showing, because that window keeps
    // it hidden.
    if (!window_ || !window_->isVisible()) {
        mainWindow_.show();
        if (refreshMain_)
            refreshMain_();
    }
}

void RealTimeWindows::WindowClosed(bool ranRun)
{
    // The options kept from an earlier OK go with the window: the next opening fills them afresh.
    if (options_) {
        options_->hide();
        // Once deleted, options_ becomes null and ShowOptions builds a new dialog.
        options_->deleteLater();
    }
    program::RefreshAfterRealTimeRun(program_, ranRun);
    mainWindow_.show();
    if (refreshMain_)
        refreshMain_();
}

} // namespace realtime
