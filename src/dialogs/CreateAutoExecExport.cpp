#include "dialogs/CreateAutoExec.h"

namespace dialogs {

// "Export now" once the dialog's checks have passed and its values are the options.
void frmCreateAutoExec::ExportNow() {}

} // namespace dialogs
