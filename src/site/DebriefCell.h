#pragma once
// Reading the cells of the single-player debrief tables on a page.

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

} // namespace site
