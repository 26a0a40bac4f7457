#pragma once
// The HTML export of an unattended run: the export driver with the options of the autoexec file.

#include "export/AutoExecRun.h"
#include "export/AutoExecSettings.h"

namespace exporting {

// Exports the site as the autoexec file asks. Until the export driver is part of the program
// this reports that the export is not available, so a run that asks for one ends non-zero.
StepResult ExportHtmlForAutoExec(const AutoExecSettings& settings);

inline constexpr std::string_view ExportNotAvailableMessage =
    "The HTML export is not available yet: no pages were written.";

} // namespace exporting
