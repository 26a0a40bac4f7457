#pragma once
// Texts of the values in the table views' cells.

#include "shared/Types.h"

#include <string>

namespace views {

// A category's value as the tables show it: a time as "h:mm:ss" (or "0" when not above 0),
// any other category in the general form (at most seven significant digits: 1500, 66.66667).
std::string ValueCellText(shared::Id typeId, float value);

// A value in the general form, whatever its category.
std::string GeneralCellText(float value);

} // namespace views
