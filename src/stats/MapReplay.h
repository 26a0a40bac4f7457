#pragma once
// The replay of one map (or of a range of frags) into the result tables.

#include "stats/CalculationContext.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace stats {

// Replays FragList entries first .. last (both included) as one map. mapIndex is the map's index,
// or -1 for a range that is not one map (no teams are loaded then). Adds to the result tables and
// leaves the map's state in Results.Map. In the Single Player view the result tables are cleared
// before the map and the map's figures are handed to AddMapToSinglePlayerMaps after it.
void AddMapToFragDisplay(CalculationContext& context, Index first, Index last, Index mapIndex);

// Replays entries first .. last of map mapIndex (or -1 for entries of no map) as a range: as one
// map, without its teams, so a part gives the same figures as the whole range did within one map;
// the Single Player view lists the part under its map's name.
void AddPartOfMapToFragDisplay(CalculationContext& context, Index first, Index last, Index mapIndex);

// The two halves of AddMapToFragDisplay for a caller that replays the frags itself (frag by frag
// with AddScoreToFragDisplay): BeginMapReplay resets the map's state and loads its teams,
// EndMapReplay closes the stints and adds time, relative frags and maps played.
void BeginMapReplay(CalculationContext& context, Index mapIndex);
void EndMapReplay(CalculationContext& context, Index mapIndex);

// Clears what the replay wrote since the last clearing: row 0, the active rows, the rows the last
// map touched and alsoRows (rows earlier maps touched, for a caller that replays several maps
// between clearings), the pair counts and the clan matches. The cost follows those rows, not the
// collection. The Single Player view clears this way before every map.
void ClearResultsForNextMap(StatisticsResults& results, std::span<const std::int32_t> alsoRows = {});

// The set of rows currently in the map. Adding a row already present, or removing one that is not
// there, changes nothing; removing keeps the order of the others.
void AddCurPlayersOfMap(MapReplayState& map, Index row);
void RemoveCurPlayersOfMap(MapReplayState& map, Index row);

} // namespace stats
