/*
 * Makes the graphs window on the first View > Graphs click, and on every click calls Open on the
 * window. kept_ lives in the opener, so it outlasts each window. The export's hooks are bound
 * once, at construction, and act only while a window exists.
 */
#include "mainwindow/GraphsOpener.h"

#include "graphs/FPG.h"
#include "mainwindow/Korvalo.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/MenuOpeners.h"

#include <QAction>

namespace mainwindow {

GraphsOpener::GraphsOpener(Korvalo& window) : QObject(&window), window_(window)
{
    window.Openers().Wire(window.Menus().MnGraph, [this] { MnGraph_Click(); });
    exporting::ExportWindowHooks& hooks = window.Program().Hooks().Export;
    // Each hook checks fpg_, since an export may run when the graphs window was never opened or
    // has been closed.
    hooks.HideGraphs = [this] {
        if (fpg_)
            fpg_->HideGraphs();
    };
    hooks.GraphsSinglePlayerOff = [this] {
        if (fpg_)
            fpg_->SinglePlayerOff();
    };
    hooks.ApplyGraphWallPaper = [this] {
        if (fpg_)
            fpg_->GraphWallPaperOnAndOff();
    };
}

graphs::FPG* GraphsOpener::Window() const { return fpg_.data(); }

void GraphsOpener::MnGraph_Click()
{
    if (!fpg_) {
        fpg_ = new graphs::FPG(window_.Program(), window_.Ui(), kept_, &window_);
        window_.AddDependentWindow(fpg_);
        // Options > "Player Edit ..." shows the player and clan editor, as the Edit menu does.
        fpg_->MnPlayer->setEnabled(true);
        // Connected only when the window is made, so each window has exactly one connection.
        connect(fpg_->MnPlayer, &QAction::triggered, &window_.Openers(), &MenuOpeners::MnEditPlayer_Click);
    }
    fpg_->Open();
}

} // namespace mainwindow
