#pragma once
// The computed categories, derived from the counts of a replay.

#include "stats/CalculationContext.h"

namespace stats {

// Fills Frags, Efficiency, Rel. Frags, Rank, FPH, Mod Total and Total for the rows that took part,
// rounds Skill to two decimals, replaces Rank by the overall performance index when the option
// asks for it, then runs the user formulas and the choice of columns (hooks). Calling it twice on
// the same tables gives the same values.
void CalculateTotofFragDisplay(CalculationContext& context);

// Rank as a performance index from 0 to 100 built from Frags, Skill, Efficiency and Rel. Frags,
// each scaled to the span of its values among the rows that took part. Leaves Rank as it is when
// Frags, Skill or Rel. Frags have the same value for all of them.
void CalculateOverallPerformance(CalculationContext& context);

// A value rounded to a number of decimals the way the tables show it (halves away from zero).
double RoundToDecimals(double value, int decimals);

} // namespace stats
