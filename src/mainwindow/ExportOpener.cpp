#include "mainwindow/ExportOpener.h"

#include "dialogs/CreateAutoExec.h"
#include "mainwindow/Korvalo.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/MenuOpeners.h"

namespace mainwindow {

ExportOpener::ExportOpener(Korvalo& window) : QObject(&window), window_(window)
{
    window.Openers().Wire(window.Menus().mnCreateAutoexecFile, [this] { mnCreateAutoexecFile_Click(); });
}

// The dialog works on the main window's program: it goes with the window.
ExportOpener::~ExportOpener() { delete dialog_.data(); }

dialogs::frmCreateAutoExec* ExportOpener::Dialog() const { return dialog_.data(); }

void ExportOpener::mnCreateAutoexecFile_Click()
{
    if (!dialog_) {
        // A window of its own, not a child of the main window, which it hides.
        dialog_ = new dialogs::frmCreateAutoExec(window_.Program(), window_.Ui(), window_.Ui());
        dialog_->OnClosed = [this] {
            window_.show();
            window_.Refresh();
        };
    }
    window_.hide();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

} // namespace mainwindow
