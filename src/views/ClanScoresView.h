#pragma once
// The Clan / Team Scores and CTF Team Scores views: the clan tree (one node per group, its
// members below it) and the main grid (one column per group, one row per listed category).

#include "store/KVOptions.h"
#include "views/DisplayState.h"

namespace views {

// The hint the grid shows while all maps are selected: the sums are per map.
inline constexpr const char* ClanScoresNeedOneMap = "Choose one map to see the clan and team scores.";

// Draws the tree and the grid from the clan sums of the results. With no listed row or no group
// the grid is hidden (the tree keeps its nodes); with no single map selected the grid shows only
// ClanScoresNeedOneMap.
void DisplayClanScores(ViewContext& context, const store::KVOptions& options);

} // namespace views
