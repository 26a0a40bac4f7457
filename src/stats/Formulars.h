#pragma once
// User formulas: categories whose value per player is an arithmetic expression over other
// values (category values, whole numbers, operators, brackets, a player's kills, deaths,
// suicides or frags with one weapon). For every active player the formula's elements are
// joined into an expression text, evaluated, and the result stored in FragTot under the
// formula's category id. A text that cannot be evaluated stores 0 for that row.

#include "shared/Types.h"

namespace store {
struct Collection;
}

namespace stats {

struct StatisticsResults;

namespace eval {
class CEval;
}

// Elements of one formula beyond this many are not used.
inline constexpr int MaxFormularElementsUsed = 100;

// Every formula of the collection, in the order of the formula table: a formula that uses
// another formula's category sees this run's value only when that one comes earlier.
// Runs as the last step of a recalculation (and on the graphs' own replay).
void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results,
                           eval::CEval& evaluator);
// The same with an evaluator made for this one run.
void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results);

// One formula (by its category id) for every player row that took part in the replay.
void CalculateNewFormular(shared::Id formularId, const store::Collection& collection,
                          StatisticsResults& results, eval::CEval& evaluator);

} // namespace stats
