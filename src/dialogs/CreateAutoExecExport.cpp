#include "dialogs/CreateAutoExec.h"

#include "dialogs/ExportNow.h"

namespace dialogs {

// "Export now" once the dialog's checks have passed and its values are the options.
void frmCreateAutoExec::ExportNow()
{
    ExportNowRequest request(program_, ui_);
    request.StatusLabel = lblStatus_;
    request.ProgressBar = progress_;
    request.Switches = switches_;
    request.EnableDialog = [this](bool enabled) {
        setEnabled(enabled);
        if (enabled)
            unsetCursor();
        else
            setCursor(Qt::WaitCursor);
    };
    request.HideDialog = [this] { hide(); };
    exporting_ = true;
    const exporting::ExportOutcome outcome = dialogs::ExportNow(request);
    exporting_ = false;
    // A folder the export refused leaves the dialog open for another choice; every export that
    // ran ends with it closed, which brings the main window back.
    if (exporting::ExportRan(outcome))
        close();
}

} // namespace dialogs
