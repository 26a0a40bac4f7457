#pragma once
// Reading the cells of the single-player debrief tables on a page.

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "stats/ViewTables.h"

#include <string>
#include <variant>

namespace site {

// A cell's number; a text cell counts by its leading number.
inline double DebriefCellNumber(const stats::DebriefCell& cell)
{
    if (const double* value = std::get_if<double>(&cell))
        return *value;
    return shared::LeadingNumber(std::get<std::string>(cell));
}

// A cell as the pages print it: a number as plain number text, a text as it stands.
inline std::string DebriefCellText(const stats::DebriefCell& cell)
{
    if (const double* value = std::get_if<double>(&cell))
        return shared::PlainNumberText(*value);
    return std::get<std::string>(cell);
}

} // namespace site
