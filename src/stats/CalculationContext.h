#pragma once
// Everything one recalculation reads and writes, handed to every step of it.

#include "shared/SelectionState.h"
#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <cstdint>
#include <functional>

namespace stats {

// The collection's options that the statistics read (same names as the stored options).
struct CalculationOptions
{
    std::int32_t NewRankFormula = 1; // 1: the overall performance index replaces Rank
    std::int32_t ResetOnLeave = 0;   // 1: a player's score is reset when he connects, leaves or changes team
};

struct CalculationContext;

// Steps of a recalculation that other modules provide. An empty hook is skipped.
struct CalculationHooks
{
    // The user formulas; run by CalculateTotofFragDisplay after every built-in derived column.
    std::function<void(CalculationContext&)> CalculateAllFormulars;
    // The choice of the columns that have data; run last by CalculateTotofFragDisplay.
    std::function<void(CalculationContext&)> DataPresentInTypeOfScore;
    // Single Player view: takes the figures of the map just replayed (map index, -1 for a range of
    // frags that is not one map).
    std::function<void(CalculationContext&, Index mapIndex)> AddMapToSinglePlayerMaps;
    // Map Statistics selection: clears and replays per map name itself; returns true when the
    // person asked to stop.
    std::function<bool(CalculationContext&)> CalculateAllMapStats;
};

struct CalculationContext
{
    const store::Collection& Collection;
    shared::SelectionState& Selection;
    StatisticsResults& Results;
    shared::UserInterface& Ui;
    CalculationOptions Options{};
    CalculationHooks Hooks{};
};

} // namespace stats
