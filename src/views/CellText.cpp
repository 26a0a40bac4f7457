#include "views/CellText.h"

#include "shared/NumberFormat.h"

namespace views {

std::string GeneralCellText(float value) { return shared::GeneralNumberText(static_cast<double>(value)); }

std::string ValueCellText(shared::Id typeId, float value)
{
    if (typeId == shared::TypeOfScoreId::Time)
        return value > 0 ? shared::FormatSecondsAsTime(static_cast<double>(value)) : std::string("0");
    return GeneralCellText(value);
}

} // namespace views
