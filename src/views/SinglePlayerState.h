#pragma once
// What the Single Player view and its opponents grid keep between drawings and clicks.

#include "shared/Types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace views {

// Contents of the opponents grid.
namespace OpponentLevel {
constexpr std::int32_t Opponents = 1; // the chosen player's opponents
constexpr std::int32_t Weapons = 2;   // the weapons against one opponent
constexpr std::int32_t Maps = 3;      // the map names both played, against that opponent
} // namespace OpponentLevel

// Direction of the last header sort of a grid.
namespace SortDirection {
constexpr std::int32_t None = 0;
constexpr std::int32_t Ascending = 1;
constexpr std::int32_t Descending = 2;
} // namespace SortDirection

// Fields of a row of OpponentMapTable (field 0 is not used).
namespace OpponentMapField {
constexpr int MapIndex = 1;    // the last map counted in the row; its name labels the row
constexpr int Times = 2;       // maps of this name both players have a result in
constexpr int PlayerTotal = 3; // the player's values summed
constexpr int OpponentTotal = 4;
constexpr int Balance = 5;        // sum of (player's value - opponent's value)
constexpr int BestBalance = 6;    // largest single-map difference
constexpr int WorstBalance = 7;   // smallest single-map difference
constexpr int AverageBalance = 8; // Balance / Times when Times is above 1, else Balance
constexpr int Count = 9;
} // namespace OpponentMapField

struct SinglePlayerViewState
{
    // The main grid shows the per-map table instead of the weapon summary. Changed only by a
    // double click on the grid; survives changes of player, view and selection.
    bool SinglePlayerMapMode = false;
    // What the opponents grid shows (OpponentLevel); every drawing of the opponents sets it to 1.
    std::int32_t OpponentGridLevel = OpponentLevel::Opponents;

    // The last header clicked in the main grid (any view) and the direction of the last sort
    // of the Single Player view's grid.
    shared::Index PlayersSortColumn = 0;
    std::int32_t PlayersSortDirection = SortDirection::None;
    // The same for the opponents grid, at every level.
    shared::Index OpponentsSortColumn = 0;
    std::int32_t OpponentsSortDirection = SortDirection::None;

    // The chosen player's record against the chosen opponent per map name, rows
    // 1 .. OpponentMapRows (row 0 stays empty).
    std::vector<std::array<float, OpponentMapField::Count>> OpponentMapTable;
    shared::Index OpponentMapRows = 0;
};

} // namespace views
