/*
 * Turns a float cell value into text through the shared number formatting, widened to double
 * first; only ValueCellText lets the category pick the form.
 */
#include "views/CellText.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"

namespace views {

std::string GeneralCellText(float value) { return shared::GeneralNumberText(static_cast<double>(value)); }

std::string ValueCellText(shared::Id typeId, float value)
{
    return shared::CategoryValueText(typeId, static_cast<double>(value), shared::GeneralNumberText);
}

} // namespace views
