#pragma once
// User formulas: categories whose value per row is an arithmetic expression over other values
// (category values, whole numbers, operators, brackets, a row's kills, deaths, suicides or
// frags with one weapon). For every row that took part in the replay, the formula's elements
// are joined into an expression text, evaluated, and the result stored in FragTot under the
// formula's category id. A text that cannot be evaluated stores 0 for that row.

#include "shared/Types.h"

#include <optional>
#include <string>

namespace store {
struct Collection;
}

namespace stats {

struct StatisticsResults;

namespace eval {
class CEval;
}

// Every formula of the collection, in the order of the formula table: a formula that uses
// another formula's category sees this run's value only when that one comes earlier.
// Runs as the last step of a recalculation (and on the graphs' own replay).
void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results, eval::CEval& evaluator);
// The same with an evaluator made for this one run.
void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results);

// One formula (by its category id), with all its elements in table order, for every active
// row: the players, and the clans when they are listed as players.
void CalculateNewFormular(shared::Id formularId, const store::Collection& collection, StatisticsResults& results,
                          eval::CEval& evaluator);

// The text one element adds to the expression of a row; nullopt when the element cannot be
// read (a category or weapon outside the tables, an unknown operator), so it adds nothing.
// Numbers are written in plain fixed notation with "." as the decimal point.
std::optional<std::string> GetArgumentOfElement(const StatisticsResults& results, shared::Index row,
                                                std::int32_t elementType, std::int32_t elementContent);

} // namespace stats
