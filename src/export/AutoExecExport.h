#pragma once
// The HTML export of an unattended run: the export driver with the options of the autoexec file.

#include "export/AutoExecRun.h"
#include "export/AutoExecSettings.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"

namespace exporting {

// Exports the site of collection as the autoexec file asks, through the one export driver.
// Anything short of a complete export is a failure: its message says what went wrong (the
// driver has already told ui the details).
StepResult ExportHtmlForAutoExec(const AutoExecSettings& settings, store::Collection& collection,
                                 shared::UserInterface& ui);

} // namespace exporting
