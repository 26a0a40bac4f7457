#pragma once
// The main window's menu entries that open other windows: "Add a &Log" with its file dialog and
// "Select Log", Help > "Database Info", "About", the two links and the help pages (also F1), and
// "To SysTra&y" with the tray's "Maximise". The entries whose windows come later stay in their
// menus disabled until Wire() connects them.

#include "widgets/Tray.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QPoint;

namespace dialogs {
class frmPlayerEdit;
class frmSelectLog;
}

namespace realtime {
class RealTimeWindows;
}

namespace mainwindow {

class About;
class Info;
class Korvalo;

// The first help page, in the program folder.
inline constexpr std::string_view HelpPage = "help/index.html";

class MenuOpeners : public QObject
{
    Q_OBJECT
public:
    explicit MenuOpeners(Korvalo& window);
    ~MenuOpeners() override;

    // Connects an entry to the window it opens; from then on the menu rules alone enable it.
    void Wire(QAction* entry, std::function<void()> open);
    // After the menus are drawn: the entries without a window yet disabled, "To SysTra&y" only
    // where the desktop has a tray.
    void Refresh();

    void mnAddAnyLog_Click();
    void MnInfo_Click();
    void MnAbout_Click();
    void MnLatestNews_Click();
    void MnMail_Click();
    void MnReadMe_Click();
    void mnKorvaloToSysTray_Click();
    void SysTrayMouseEventHandler(const QPoint& at);
    void mnSysTrayMax_Click();
    // Edit > "&Edit Clans / Players" (also the graphs window's "Player Edit ..."): shows the player
    // and clan editor, made afresh over the open collection when none is open.
    void MnEditPlayer_Click();

    widgets::SysTray& Tray() { return tray_; }
    // The notice, "RTS Options" and "Real Time Stats" behind File > "Real &Time Log Reading".
    realtime::RealTimeWindows& RealTime() { return *realTime_; }
    // The open "Select Log" and "Info" windows; nullptr when not open.
    dialogs::frmSelectLog* SelectLog() const;
    Info* InfoWindow() const;
    dialogs::frmPlayerEdit* PlayerEdit() const;
    QMenu& mnPopUpSysTray() { return *trayMenu_; }
    QAction& mnSysTrayMax() { return *trayMax_; }

private:
    Korvalo& window_;
    widgets::SysTray tray_;
    QMenu* trayMenu_ = nullptr;
    QAction* trayMax_ = nullptr;
    std::vector<QAction*> pending_;
    QPointer<dialogs::frmSelectLog> selectLog_;
    QPointer<Info> info_;
    QPointer<dialogs::frmPlayerEdit> playerEdit_;
    QPointer<About> ownAbout_;
    realtime::RealTimeWindows* realTime_ = nullptr;

    void OpenLink(std::string_view address);
};

} // namespace mainwindow
