/*
 * Implements the two quick sorts declared in Sort.h. Both public entry points check the range,
 * then run one QuickSort, instantiated for ascending or descending order through Before. QuickSort
 * partitions around the middle row's key, recurses into the smaller part and loops on the larger
 * one.
 */
#include "shared/Sort.h"

#include "shared/Text.h"

#include <stdexcept>
#include <utility>

namespace shared {

namespace {

template <bool Descending>
bool Before(double a, double b)
{
    if constexpr (Descending) {
        return a > b;
    } else {
        return a < b;
    }
}

template <bool Descending>
void QuickSort(SortTable& table, Index first, Index last)
{
    // The two parts of a pass are disjoint, so sorting the smaller one first and looping on
    // the larger one gives the same order as sorting them left to right, with a recursion
    // depth that stays logarithmic.
    while (first <= last) {
        Index i = first;
        Index j = last;
        // The middle index is rounded half to even, so rows 3-4 give 3.5 and take row 4, while
        // rows 0-1 give 0.5 and take row 0.
        const Index middle = RoundHalfEven(static_cast<double>(first + last) / 2.0);
        // The pivot key is copied, so swaps that move the middle row do not change what the rest
        // of the pass compares against.
        const double pivot = table[static_cast<std::size_t>(middle)].key;
        while (i <= j) {
            while (Before<Descending>(table[static_cast<std::size_t>(i)].key, pivot) && i < last) {
                ++i;
            }
            while (Before<Descending>(pivot, table[static_cast<std::size_t>(j)].key) && j > first) {
                --j;
            }
            // Swapping when i == j still moves both indices past that row, which ends the pass.
            if (i <= j) {
                std::swap(table[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        }
        // A part of one row or none needs no further sorting.
        const bool left = first < j;
        const bool right = i < last;
        if (left && right) {
            if (j - first < last - i) {
                QuickSort<Descending>(table, first, j);
                first = i;
            } else {
                QuickSort<Descending>(table, i, last);
                last = j;
            }
        } else if (left) {
            last = j;
        } else if (right) {
            first = i;
        } else {
            return;
        }
    }
}

template <bool Descending>
void CheckedSort(SortTable& table, Index first, Index last)
{
    // An empty range returns before the bounds check, so 0 to -1 is accepted even on an empty
    // table.
    if (first > last) {
        return;
    }
    if (first < 0 || last >= static_cast<Index>(table.size())) {
        throw std::out_of_range("sort range outside the table");
    }
    QuickSort<Descending>(table, first, last);
}

} // namespace

void vbQuickSort(SortTable& table, Index first, Index last) { CheckedSort<false>(table, first, last); }

void vbQuickSortDe(SortTable& table, Index first, Index last) { CheckedSort<true>(table, first, last); }

} // namespace shared
