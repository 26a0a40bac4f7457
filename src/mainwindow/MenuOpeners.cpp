/*
 * Connects the main window's entries that open other windows and builds the tray's popup with its
 * "Maximise" entry. "Select Log", "Info", the player editor and the program's own "About" are made
 * on first use, held through QPointer and reused: each click shows, raises and activates the
 * existing window. "Info" and the player editor register as dependent windows, so when they are
 * closed their QPointer goes null and the next click makes a fresh one over the open collection.
 * The entries in pending_ are disabled on each Refresh until Wire takes them out and connects
 * their opener. "To SysTra&y" hides the window behind a tray icon whose clicks pop up the tray
 * menu; "Maximise" shows the window again and removes the icon.
 */
#include "mainwindow/MenuOpeners.h"

#include "dialogs/PlayerEdit.h"
#include "dialogs/SelectLog.h"
#include "mainwindow/About.h"
#include "mainwindow/Info.h"
#include "mainwindow/Korvalo.h"
#include "mainwindow/MainMenus.h"
#include "program/LogImport.h"
#include "realtime/RealTimeWindows.h"
#include "shared/OpenDocument.h"
#include "site/PageFrame.h"
#include "views/DatabaseInfo.h"
#include "views/MenuRules.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <system_error>

namespace mainwindow {

// The window is the QObject parent, so this object and the connections it owns are destroyed with
// the window.
MenuOpeners::MenuOpeners(Korvalo& window) : QObject(&window), window_(window)
{
    MainMenus& m = window.Menus();
    connect(m.mnAddAnyLog, &QAction::triggered, this, &MenuOpeners::mnAddAnyLog_Click);
    connect(m.MnInfo, &QAction::triggered, this, &MenuOpeners::MnInfo_Click);
    connect(m.MnAbout, &QAction::triggered, this, &MenuOpeners::MnAbout_Click);
    connect(m.MnLatestNews, &QAction::triggered, this, &MenuOpeners::MnLatestNews_Click);
    connect(m.MnMail, &QAction::triggered, this, &MenuOpeners::MnMail_Click);
    connect(m.MnReadMe, &QAction::triggered, this, &MenuOpeners::MnReadMe_Click);
    m.MnReadMe->setShortcut(QKeySequence(Qt::Key_F1));
    // With a window shortcut, F1 opens the help only while the main window is the active one.
    m.MnReadMe->setShortcutContext(Qt::WindowShortcut);
    connect(m.mnKorvaloToSysTray, &QAction::triggered, this, &MenuOpeners::mnKorvaloToSysTray_Click);
    connect(m.MnEditPlayer, &QAction::triggered, this, &MenuOpeners::MnEditPlayer_Click);

    trayMenu_ = new QMenu(QStringLiteral("SysTray"), &window);
    trayMenu_->setObjectName(QStringLiteral("mnPopUpSysTray"));
    trayMax_ = trayMenu_->addAction(QStringLiteral("Maximise"));
    trayMax_->setObjectName(QStringLiteral("mnSysTrayMax"));
    connect(trayMax_, &QAction::triggered, this, &MenuOpeners::mnSysTrayMax_Click);

    // The entry stays hidden and disabled: the menu rules never enable it.
    realTime_ =
        new realtime::RealTimeWindows(window.Program(), window.Ui(), tray_, window, [this] { window_.Refresh(); });
    connect(m.mnRealTimeLogReading, &QAction::triggered, this, [this] { realTime_->mnRealTimeLogReading_Click(); });

    // These entries are disabled on every Refresh until Wire removes them from this list.
    pending_ = {m.mnCreateAutoexecFile, m.mnFormularEditor, m.MnGraph, m.MnOptions, m.mnDisplayConfig};
}

MenuOpeners::~MenuOpeners() = default;

dialogs::frmSelectLog* MenuOpeners::SelectLog() const { return selectLog_; }

Info* MenuOpeners::InfoWindow() const { return info_; }

dialogs::frmPlayerEdit* MenuOpeners::PlayerEdit() const { return playerEdit_; }

void MenuOpeners::Wire(QAction* entry, std::function<void()> open)
{
    // Erasing only takes the entry out of pending_; an entry that was never pending is left as it
    // is.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), entry), pending_.end());
    // An empty open function makes the entry do nothing when triggered.
    connect(entry, &QAction::triggered, this, [open = std::move(open)] {
        if (open)
            open();
    });
}

void MenuOpeners::Refresh()
{
    // Runs after the menu rules have set the enabled states, so it overrides them for the entries
    // not yet wired.
    for (QAction* entry : pending_)
        entry->setEnabled(false);
    window_.Menus().mnKorvaloToSysTray->setEnabled(tray_.Available());
}

void MenuOpeners::mnAddAnyLog_Click()
{
    program::Program& p = window_.Program();
    const std::vector<std::string> chosen =
        window_.Ui().OpenFiles({std::string(logimport::SelectLogTitle), "*.log", p.Options().LogDir, "*.log", "log"});
    const std::optional<logimport::LogFileSelection> files = program::ChooseLogFiles(p, chosen);
    // Without a usable selection the click ends before any window is made or changed.
    if (!files)
        return;
    logimport::SelectLogForm form = program::SelectLogFormFor(p, *files);
    // OnOK is set only when the window is made; a reused window keeps it and only gets the new
    // form.
    if (selectLog_) {
        selectLog_->SetForm(std::move(form));
    } else {
        selectLog_ = new dialogs::frmSelectLog(std::move(form), window_.Ui(), &window_);
        selectLog_->OnOK = [this](const logimport::SelectLogForm& chosenForm) {
            // Until the import is drawn the program refuses to close.
            const program::ImportScope importing(window_.Program());
            // The windows that hold state of the collection go before it changes.
            window_.CloseDependentWindows();
            // The form stays disabled for the whole import; the progress bar is hidden and the
            // menus redrawn only after it ends.
            window_.DisableEnableForm(false);
            program::ImportSelectedLogs(window_.Program(), chosenForm);
            window_.DisableEnableForm(true);
            window_.ProgressBar().hide();
            window_.Refresh();
        };
    }
    selectLog_->show();
    selectLog_->raise();
    selectLog_->activateWindow();
}

void MenuOpeners::MnInfo_Click()
{
    if (!info_) {
        info_ = new Info(
            [this] {
                // The counts are taken afresh each time the window asks for them, and the main
                // window is redrawn after each count.
                const views::DatabaseInfoCounts counts = views::UpDateInfo(window_.Program().View());
                window_.Refresh();
                return counts;
            },
            &window_);
        // Opening another collection closes it: it starts afresh over the new one.
        window_.AddDependentWindow(info_);
    }
    info_->show();
    info_->raise();
    info_->activateWindow();
}

void MenuOpeners::MnEditPlayer_Click()
{
    if (!playerEdit_) {
        playerEdit_ = new dialogs::frmPlayerEdit(window_.Program(), window_.Ui(), window_.Ui(), &window_);
        playerEdit_->OnClosed = [this] { window_.Refresh(); };
        playerEdit_->OnClansChanged = [this] {
            views::MnControl(window_.Program().View());
            window_.Refresh();
        };
        // Opening another collection and an import close it, with its closing steps, first.
        window_.AddDependentWindow(playerEdit_);
    }
    playerEdit_->show();
    playerEdit_->raise();
    playerEdit_->activateWindow();
}

void MenuOpeners::MnAbout_Click()
{
    About* about = window_.StartUpForm();
    // The startup form is preferred; the program's own About is made only when there is none.
    if (about == nullptr) {
        if (!ownAbout_)
            ownAbout_ = new About(&window_);
        about = ownAbout_;
    }
    about->Command1().show();
    about->show();
    about->raise();
    about->activateWindow();
}

void MenuOpeners::OpenLink(std::string_view address)
{
    const std::string text(address);
    // When the desktop fails to open the address, the address itself is shown in the message.
    if (!shared::OpenDocument(text))
        window_.Program().Ui().Message("The desktop could not open " + text + ".");
}

void MenuOpeners::MnLatestNews_Click() { OpenLink(site::KorvaloHomePage); }

void MenuOpeners::MnMail_Click() { OpenLink(site::KorvaloMailLink); }

void MenuOpeners::MnReadMe_Click()
{
    const std::filesystem::path page = window_.Program().ProgramFolder() / HelpPage;
    // The error_code overload makes an unreadable path count as missing rather than throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec)) {
        window_.Program().Ui().Message("The help page " + page.string() + " is missing.");
        return;
    }
    OpenLink(page.string());
}

void MenuOpeners::mnKorvaloToSysTray_Click()
{
    // Without a tray the click does nothing, so the window is never hidden with no icon to bring
    // it back.
    if (!tray_.Available())
        return;
    QIcon icon = window_.windowIcon();
    if (icon.isNull())
        icon = window_.style()->standardIcon(QStyle::SP_ComputerIcon);
    tray_.AddSysTrayIcon(widgets::TrayOwnerMain, icon, QStringLiteral("Korvalo"),
                         [this](const QPoint& at) { SysTrayMouseEventHandler(at); });
    window_.hide();
}

void MenuOpeners::SysTrayMouseEventHandler(const QPoint& at)
{
    window_.raise();
    window_.activateWindow();
    trayMenu_->popup(at);
}

void MenuOpeners::mnSysTrayMax_Click()
{
    window_.show();
    // The window is shown before the icon goes, so at every moment one of the two is visible.
    tray_.RemoveSysTrayIcon();
}

} // namespace mainwindow
