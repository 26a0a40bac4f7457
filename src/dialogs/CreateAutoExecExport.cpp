#include "dialogs/CreateAutoExec.h"

#include "dialogs/ExportNow.h"

#include <utility>

namespace dialogs {

// "Export now" once the dialog's checks have passed and its values are the options.
void frmCreateAutoExec::ExportNow()
{
    ExportNowRequest request(program_, ui_);
    request.StatusLabel = lblStatus_;
    request.ProgressBar = progress_;
    request.Switches = switches_;
    // The export disables what the dialog holds, not the dialog: the window stays the one its
    // messages and its closing question stand over (a question over a disabled window would be
    // disabled with it, and would go to the main window, hidden behind the dialog).
    request.EnableDialog = [this](bool enabled) {
        if (!enabled) {
            for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isEnabled() && !child->isWindow()) {
                    child->setEnabled(false);
                    disabledForExport_.push_back(child);
                }
            setCursor(Qt::WaitCursor);
        } else {
            for (const QPointer<QWidget>& child : std::exchange(disabledForExport_, {}))
                if (child)
                    child->setEnabled(true);
            unsetCursor();
        }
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
