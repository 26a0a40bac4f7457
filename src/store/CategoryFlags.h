#pragma once
// The displayed-category and sort flags of the categories as the menus hold them, written into
// the open collection's TypeOfScore rows before a save.

#include "shared/Types.h"
#include "store/Collection.h"
#include "store/dao/Error.h"

namespace store {

// For every category id 1 .. LastTypeOfScoreID: Display := TypeDisplay, SortBy := (id ==
// SortByTypeOfScore). Stops at the first row that cannot be written.
dao::Status SaveDispCateAndSortBy(Collection& collection);

} // namespace store
