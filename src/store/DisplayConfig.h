#pragma once
// The display configuration of the categories: their display order, whether each is shown as a
// column (and exported), whether its totals row averages or sums it, and the minimum and maximum a
// player must reach in it to be listed. Each change goes to the in-memory category table and to
// the category's TypeOfScore row together; when the database refuses, memory is put back and the
// failure returned. A category without a row is changed in memory only, as the full store skips it.

#include "shared/Types.h"
#include "store/Collection.h"
#include "store/dao/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace store {

inline constexpr const char* SetMinimumTitle = "Set Minimum Value";
inline constexpr const char* SetMaximumTitle = "Set Maximum Value";
inline constexpr const char* DisplayLimitsNote = "Enter time in seconds. Zero values are ignored by Korvalo.";
// "Type the minimum value for players to be displayed in the category <name>:"
std::string MinimumValuePrompt(std::string_view categoryName);
std::string MaximumValuePrompt(std::string_view categoryName);

// Moves the category at display position (1 .. LastTypeOfScoreID) one place up (direction -1) or
// down (+1), swapping it with its neighbour. Returns the position it holds afterwards: the same one
// for "up" at the first and "down" at the last position, which change nothing.
dao::Result<shared::Index> MoveTypeOfScore(Collection& collection, shared::Index position, int direction);

// Shows the category as a column, or hides it.
dao::Status ToggleTypeDisplay(Collection& collection, shared::Id typeId);
// Sum when it averaged (1), average otherwise.
dao::Status ToggleTypeAvOrSum(Collection& collection, shared::Id typeId);

// A limit from the text typed into its prompt: a number (blanks around it allowed, "." as the
// decimal point) to the nearest whole number, halves to the even neighbour. Nothing for an empty
// answer (Cancel), one that is not a number, and a number outside 32 bits.
std::optional<std::int32_t> ReadLimitAnswer(std::string_view answer);

// Stores the answer as the category's minimum or maximum (0: no limit). Returns false, and changes
// nothing, when ReadLimitAnswer takes nothing from it.
dao::Result<bool> SetTypeDispMin(Collection& collection, shared::Id typeId, std::string_view answer);
dao::Result<bool> SetTypeDispMax(Collection& collection, shared::Id typeId, std::string_view answer);

// Writes the whole configuration: for every display position i, the row of the category shown
// there gets TypeOfScoreOrder i, its Display, totals mode, minimum and maximum. A category without
// a row is skipped. All rows or none; sets DataBaseChanged when stored.
dao::Status SaveTypeOfScoreOrder(Collection& collection);

} // namespace store
