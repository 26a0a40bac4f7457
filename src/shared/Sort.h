#pragma once
// The two sorts every ranking uses: a table of (key, carried value) rows ordered on the key,
// ascending or descending, the carried value (usually a row index) moving with its key.
//
// They are quick sorts with the middle row as pivot and are not stable. The order they leave
// equal keys in is part of what the rankings show, so the procedure is fixed:
//   - the middle row is (first + last) / 2 with a half rounded to the even neighbour
//     (rows 0-1 take row 0, rows 1-2 row 2, rows 2-3 row 2, rows 0-3 row 2); its key is
//     copied once as the pivot;
//   - i runs up from first while key(i) is before the pivot (and i < last), j runs down from
//     last while the pivot is before key(j) (and j > first); when i <= j the rows i and j are
//     exchanged (also when i == j) and both move on; this repeats while i <= j;
//   - then rows first..j and rows i..last are sorted the same way.
// Example: descending on A 7, B 7, C 3 gives B, A, C.

#include "shared/Types.h"

#include <cstdint>
#include <vector>

namespace shared {

struct SortRow
{
    double key = 0.0;
    std::int64_t carried = 0;

    bool operator==(const SortRow&) const = default;
};

using SortTable = std::vector<SortRow>;

// Sorts rows first to last (both inclusive) ascending / descending on the key. Nothing
// happens when first > last (an empty range such as 0 to -1). Throws std::out_of_range,
// before moving anything, when first or last lies outside the table.
void vbQuickSort(SortTable& table, Index first, Index last);
void vbQuickSortDe(SortTable& table, Index first, Index last);

} // namespace shared
