#include "export/AutoExecExport.h"

namespace exporting {

StepResult ExportHtmlForAutoExec(const AutoExecSettings&)
{
    return {std::string(ExportNotAvailableMessage)};
}

} // namespace exporting
