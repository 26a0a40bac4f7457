#pragma once
// The skill rating: a zero-sum rating in the manner of chess ratings, moved frag by frag.

#include "stats/StatisticsResults.h"

namespace stats {

// The amount factor d and the scale factor c for n players in the map.
struct SkillFactors
{
    float D = 1.0f;
    float C = 1.0f;
};
SkillFactors SkillFactorsFor(Index playersInMap);

// One move of the ratings in FragTot column 6. With a killer and a target (both rows non-zero) the
// killer gains and the target loses (1 - E) x d x multiplier, E being the killer's expected score.
// With a killer and no target (0) the killer gains 0.5 x d x multiplier and every other row in
// Results.Map.CurPlayersOfMap loses an equal share of it. Nothing happens with fewer than two
// players in the map or without a killer.
void UpdateSkill(StatisticsResults& results, Index playersInMap, float attackerSkill, float targetSkill,
                 std::int32_t multiplier, Index killer, Index target);

} // namespace stats
