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

struct CalculationContext;

// Steps of a recalculation that other modules provide. An empty hook is skipped, except where
// its comment says otherwise.
struct CalculationHooks
{
    // The user formulas; run by CalculateTotofFragDisplay after every built-in derived column.
    // Without a hook, stats::CalculateAllFormulars runs with an evaluator made for the call.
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

// The collection's options (KVOptions.NewRankFormula, KVOptions.ResetOnLeave) are read from the
// collection itself.
struct CalculationContext
{
    const store::Collection& Collection;
    shared::SelectionState& Selection;
    StatisticsResults& Results;
    shared::UserInterface& Ui;
    CalculationHooks Hooks{};
};

} // namespace stats
