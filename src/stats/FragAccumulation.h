#pragma once
// Adding one frag or event of FragList to the result tables.

#include "stats/CalculationContext.h"

namespace stats {

// Accumulates FragList entry fragIndex. The map's state must have been begun (BeginMapReplay) and
// the entries of a map must come in ascending order. An entry that names a player or clan the
// collection does not have counts nothing but its time.
void AddScoreToFragDisplay(CalculationContext& context, Index fragIndex);

// The team bonus of a team score: 10 in the "TeamScore" column (typeId) for every other player of
// the scorer's team in this map, or, with clans as players, 10 for the scorer's clan row per other
// member of the clan seen in the map so far.
void AddTeamScoreToPlayer(CalculationContext& context, Index scorerRow, Index scorerId, std::int32_t team,
                          std::int32_t score, Id typeId);

// Clears a row's score: every category back to 0 and Skill back to 1500, and the row's own counts
// against the players in PlayerVsPlayer. Weapon counts, map counters and time stay.
void ResetPlayerScoreToZero(CalculationContext& context, Index row);

// Adds score to the single-player pair table (killer row, target row, weapon).
void AddWeaponData(StatisticsResults& results, Index killerRow, Index targetRow, Index weapon, std::int32_t score);

} // namespace stats
