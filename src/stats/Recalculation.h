#pragma once
// A recalculation: fresh result tables, then the maps of the selection replayed one by one.

#include "stats/CalculationContext.h"

namespace stats {

// Creates every result table new for the collection's players, clans, categories, weapons and maps:
// zero everywhere, Skill 1500 in every row.
void PrepareArraysForCalculation(CalculationContext& context);

// The drivers. Each expects prepared tables and replays its maps in ascending map index. The patch
// filter (SelectedPatch, exact) applies to all but CalculateOneMap. Each returns true when it left
// its loop because the person asked to stop (only the first two look).

// Every map. Shows progress and "Calculating ..." / "Ready".
bool CalculateAllFrags(CalculationContext& context);
// The maps of SelectedGameID.
bool CalculateOneGame(CalculationContext& context);
// The map SelectedMapIndex; nothing when it is not a loaded map.
bool CalculateOneMap(CalculationContext& context);
// "Scores by Maps": every map whose name equals, ignoring case, the name of the chosen map-name
// entry (name + " [" + count + "]"): MapNameForMapMode in tree mode or in the Map Statistics mode,
// else the chooser's text.
bool CalculateDatabyMap(CalculationContext& context);

// The map name of a map-name entry ("q2dm1 [3]" gives "q2dm1"); empty when the entry has no "[".
std::string MapNameOfEntry(std::string_view entry);

// Replays the maps that SelectionMode chooses (tree or choosers with the Ctrl-marked maps, one map,
// one game or all; Scores by Maps; Last x Maps; Last x Kills; Map Statistics through its hook).
// Returns true when the person asked to stop. The Ctrl-marked walk leaves SelectedMapID at -1.
bool ReplaySelection(CalculationContext& context);

} // namespace stats
