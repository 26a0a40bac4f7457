#pragma once
// Edit > "&Formular Editor", View > "Display Configuration" and View > "&Options": each shows its
// window, made afresh when none is open. The formula editor and the display configuration hold the
// open collection's ids, and the Options dialog its options, so opening another collection closes
// all three (the Options dialog without storing its boxes).

#include <QObject>
#include <QPointer>

namespace dialogs {
class frmConfigDisplay;
class frmFormularEditor;
class Options;
} // namespace dialogs

namespace mainwindow {

class Korvalo;

class EditorOpeners : public QObject
{
public:
    explicit EditorOpeners(Korvalo& window);

    void mnFormularEditor_Click();
    void mnDisplayConfig_Click();
    // Fills the dialog afresh from the options each time.
    void MnOptions_Click();

    // The open windows; nullptr when not open.
    dialogs::frmFormularEditor* FormularEditor() const;
    dialogs::frmConfigDisplay* DisplayConfig() const;
    dialogs::Options* OptionsDialog() const;

private:
    Korvalo& window_;
    QPointer<dialogs::frmFormularEditor> formularEditor_;
    QPointer<dialogs::frmConfigDisplay> displayConfig_;
    QPointer<dialogs::Options> options_;
};

} // namespace mainwindow
