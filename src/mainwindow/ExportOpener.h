#pragma once
// File > "&Export Data" > "&HTML Export and Autoexec": hides the main window and shows the export
// and autoexec dialog over the main window's program; closing the dialog shows the main window
// again, laid out and drawn afresh.

#include <QObject>
#include <QPointer>

namespace dialogs {
class frmCreateAutoExec;
}

namespace mainwindow {

class Korvalo;

class ExportOpener : public QObject
{
public:
    explicit ExportOpener(Korvalo& window);
    ~ExportOpener() override;
    void mnCreateAutoexecFile_Click();
    // The open dialog; nullptr when it is not open.
    dialogs::frmCreateAutoExec* Dialog() const;

private:
    Korvalo& window_;
    QPointer<dialogs::frmCreateAutoExec> dialog_;
};

} // namespace mainwindow
