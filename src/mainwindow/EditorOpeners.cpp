/*
 * Wires three menu entries of the main window to handlers that each keep at most one window open.
 * Each window is held through a QPointer, so one that has been destroyed reads as null and the
 * next click makes it afresh. A new window is parented to the main window and registered with
 * AddDependentWindow, and its close or OK callback refreshes the main window.
 */
#include "mainwindow/EditorOpeners.h"

#include "dialogs/ConfigDisplay.h"
#include "dialogs/FormularEditor.h"
#include "dialogs/Options.h"
#include "mainwindow/Korvalo.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/MenuOpeners.h"

namespace mainwindow {

namespace {

// Shows, lifts and focuses the window, so a window already open behind others comes to the front.
void Show(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

EditorOpeners::EditorOpeners(Korvalo& window) : QObject(&window), window_(window)
{
    MainMenus& m = window.Menus();
    window.Openers().Wire(m.mnFormularEditor, [this] { mnFormularEditor_Click(); });
    window.Openers().Wire(m.mnDisplayConfig, [this] { mnDisplayConfig_Click(); });
    window.Openers().Wire(m.MnOptions, [this] { MnOptions_Click(); });
}

dialogs::frmFormularEditor* EditorOpeners::FormularEditor() const { return formularEditor_.data(); }

dialogs::frmConfigDisplay* EditorOpeners::DisplayConfig() const { return displayConfig_.data(); }

dialogs::Options* EditorOpeners::OptionsDialog() const { return options_.data(); }

void EditorOpeners::mnFormularEditor_Click()
{
    // Taken before the editor is made, so ChooseFirstFormular runs only for a new editor, after it
    // is shown; a later click keeps the formula already chosen.
    const bool opening = !formularEditor_;
    if (opening) {
        formularEditor_ = new dialogs::frmFormularEditor(window_.Program(), window_.Ui(), window_.Ui(), &window_);
        formularEditor_->OnClosed = [this] { window_.Refresh(); };
        window_.AddDependentWindow(formularEditor_);
    }
    Show(*formularEditor_);
    if (opening)
        formularEditor_->ChooseFirstFormular();
}

void EditorOpeners::mnDisplayConfig_Click()
{
    if (!displayConfig_) {
        displayConfig_ = new dialogs::frmConfigDisplay(window_.Program(), window_.Ui(), window_.Ui(), &window_);
        displayConfig_->OnClosed = [this] { window_.Refresh(); };
        window_.AddDependentWindow(displayConfig_);
    }
    Show(*displayConfig_);
}

void EditorOpeners::MnOptions_Click()
{
    if (!options_) {
        options_ = new dialogs::Options(window_.Program(), &window_);
        options_->OnOK = [this] { window_.Refresh(); };
        window_.AddDependentWindow(options_);
    } else {
        options_->Form_Load();
    }
    Show(*options_);
}

} // namespace mainwindow
