#pragma once
// Edit > "&Formular Editor", View > "Display Configuration" and View > "&Options": each shows its
// window, made afresh when none is open. The formula editor and the display configuration hold the
// open collection's ids, so opening another collection closes them.

#include <QObject>
#include <QPointer>

namespace dialogs {
class frmConfigDisplay;
class frmFormularEditor;
} // namespace dialogs

namespace mainwindow {

class Korvalo;

class EditorOpeners : public QObject
{
public:
    explicit EditorOpeners(Korvalo& window);

    void mnFormularEditor_Click();
    void mnDisplayConfig_Click();

    // The open windows; nullptr when not open.
    dialogs::frmFormularEditor* FormularEditor() const;
    dialogs::frmConfigDisplay* DisplayConfig() const;

private:
    Korvalo& window_;
    QPointer<dialogs::frmFormularEditor> formularEditor_;
    QPointer<dialogs::frmConfigDisplay> displayConfig_;
};

} // namespace mainwindow
