#pragma once
// The HTML export of an unattended run: the export driver with the options of the autoexec file.

#include "export/AutoExecRun.h"
#include "export/AutoExecSettings.h"
#include "export/StatusSink.h"
#include "store/Collection.h"

namespace exporting {

// Exports the site of collection as the autoexec file asks, through the one export driver: the
// template site when the collection's "Use templates" is on, else the plain site. Escape on the
// status window stops the template site. Anything short of a complete export is a failure: its
// message says what went wrong (the driver has already told status the details).
StepResult ExportHtmlForAutoExec(const AutoExecSettings& settings, store::Collection& collection, StatusSink& status);

} // namespace exporting
