/*
 * Looks up built-in categories by name or type id and turns values into text, writing time
 * categories as times. A name not in the table defaults to a score event that is summed in totals.
 */
#include "shared/CategoryTable.h"

#include "shared/NumberFormat.h"

namespace shared {

// Linear search; the first row with that exact name wins, and nullptr means no row matched.
const BuiltInCategory* BuiltInCategoryNamed(std::string_view name)
{
    for (const BuiltInCategory& row : BuiltInCategories)
        if (row.Name == name)
            return &row;
    return nullptr;
}

TypeOfScoreType NewCategoryKind(std::string_view name)
{
    const BuiltInCategory* row = BuiltInCategoryNamed(name);
    return row ? row->Kind : TypeOfScoreType::ScoreEvent;
}

TypeOfScoreAvOrSumTotal NewCategoryAvOrSum(std::string_view name)
{
    const BuiltInCategory* row = BuiltInCategoryNamed(name);
    return row ? row->Totals : TypeOfScoreAvOrSumTotal::Sum;
}

bool WrittenAsTime(Id typeId)
{
    const BuiltInCategory* row = BuiltInCategoryOf(typeId);
    return row && row->Format == CategoryValueFormat::Time;
}

// Zero or negative seconds give "0" rather than a formatted time.
std::string TimeValueText(double seconds) { return seconds > 0 ? FormatSecondsAsTime(seconds) : std::string("0"); }

std::string CategoryValueText(Id typeId, double value, std::string (*numberText)(double))
{
    return WrittenAsTime(typeId) ? TimeValueText(value) : numberText(value);
}

} // namespace shared
