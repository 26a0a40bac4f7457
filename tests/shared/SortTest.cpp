/*
 * Checks the two quicksorts on tables of keyed rows. The tests cover the sorted keys, the exact
 * order that rows with equal keys end in, which ranges are accepted or refused, and agreement with
 * a plain recursive reference procedure on random tables. Each row carries its starting position.
 * Names prints that position as a letter, so a test can state a whole order as a short string such
 * as "BAC".
 */
#include "shared/Sort.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using shared::SortRow;
using shared::SortTable;

// Rows keyed by name letter: carried value 0 is "A", 1 is "B", ...
SortTable Table(const std::vector<double>& keys)
{
    SortTable table;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        table.push_back({keys[i], static_cast<std::int64_t>(i)});
    }
    return table;
}

std::string Names(const SortTable& table)
{
    std::string names;
    for (const SortRow& row : table) {
        // Past 26 rows the characters are no longer letters, so only the small hand-written cases
        // go through Names.
        names += static_cast<char>('A' + row.carried);
    }
    return names;
}

std::string Reversed(std::string s) { return {s.rbegin(), s.rend()}; }

TEST(Sort, EqualKeysEndInTheOrderTheRankingsShow)
{
    struct Case
    {
        std::vector<double> keys;
        bool descending;
        std::string order;
    };
    // Equal keys do not keep their input order. With {5, 5} ascending, the first pass swaps the
    // two rows and gives "BA". Each expected string is the result of the procedure's swaps, traced
    // the same way.
    const Case cases[] = {
        {{7, 7, 3}, true, "BAC"}, {{10, 7, 7, 3, 7}, false, "DECBA"}, {{5, 5, 5, 5}, false, "CDAB"},
        {{5, 5}, false, "BA"},    {{1, 2, 3, 4, 5}, true, "EDCBA"},   {{3, 1, 2}, false, "BCA"},
    };
    for (const Case& c : cases) {
        SortTable table = Table(c.keys);
        // Index is signed, so an empty table would give last = -1. Every case here has rows.
        const auto last = static_cast<shared::Index>(table.size()) - 1;
        c.descending ? shared::vbQuickSortDe(table, 0, last) : shared::vbQuickSort(table, 0, last);
        EXPECT_EQ(Names(table), c.order) << (c.descending ? "descending " : "ascending ") << c.order;
    }
}

TEST(Sort, RankingOrderAfterTheAscendingSortIsReadBackwards)
{
    // The table views sort ascending and read the rows from the end for "highest first".
    SortTable table = Table({10, 7, 7, 3, 7});
    // Ascending {10, 7, 7, 3, 7} gives "DECBA", as in the table above, so reading from the end
    // gives "ABCED", with the three 7s in the order B, C, E.
    shared::vbQuickSort(table, 0, 4);
    EXPECT_EQ(Reversed(Names(table)), "ABCED");
    table = Table({5, 5, 5, 5});
    shared::vbQuickSort(table, 0, 3);
    EXPECT_EQ(Reversed(Names(table)), "BADC");
}

TEST(Sort, EmptyOneRowAndPartialRangesAreSafe)
{
    SortTable empty;
    // A range with last = first - 1 is empty and is accepted, even on an empty table where index 0
    // does not exist.
    EXPECT_NO_THROW(shared::vbQuickSort(empty, 0, -1));
    EXPECT_NO_THROW(shared::vbQuickSortDe(empty, 0, -1));

    SortTable one = Table({4});
    shared::vbQuickSortDe(one, 0, 0);
    EXPECT_EQ(one, Table({4}));

    // Only rows 1 to 3 move; the spare rows around them stay.
    SortTable part = Table({9, 1, 3, 2, 0});
    shared::vbQuickSortDe(part, 1, 3);
    // Keys 1, 3, 2 on rows B, C, D sort descending to C, D, B, while A and E keep their places.
    EXPECT_EQ(Names(part), "ACDBE");
}

TEST(Sort, RangesOutsideTheTableAreRefusedUntouched)
{
    SortTable table = Table({3, 1, 2});
    const SortTable before = table;
    // Three ranges throw out_of_range: a last index equal to the size, a negative first index, and
    // any index into an empty table. The check after them shows that no row moved before a throw.
    EXPECT_THROW(shared::vbQuickSort(table, 0, 3), std::out_of_range);
    EXPECT_THROW(shared::vbQuickSortDe(table, -1, 2), std::out_of_range);
    SortTable empty;
    EXPECT_THROW(shared::vbQuickSort(empty, 0, 0), std::out_of_range);
    EXPECT_EQ(table, before);
}

// The procedure written as plainly as possible: recursion on both parts, left then right.
template <bool Descending>
void ReferenceSort(SortTable& t, shared::Index first, shared::Index last)
{
    // The comparison is strict in the sort's direction. Equal keys are never before each other, so
    // both scans stop on a key equal to the pivot and that row gets swapped.
    const auto before = [](double a, double b) { return Descending ? a > b : a < b; };
    shared::Index i = first;
    shared::Index j = last;
    // The midpoint rounds half to even. A sum of 3 gives 1.5, which truncates to the odd 1, so
    // middle becomes 2. A sum of 1 gives 0.5 and middle stays 0. A sum of 5 gives 2.5 and middle
    // stays 2.
    const double half = static_cast<double>(first + last) / 2.0;
    shared::Index middle = static_cast<shared::Index>(half);
    if (half - static_cast<double>(middle) == 0.5 && middle % 2 != 0) {
        ++middle;
    }
    const double pivot = t[static_cast<std::size_t>(middle)].key;
    while (i <= j) {
        // The guards i < last and j > first keep each scan inside the range even when no key stops
        // it.
        while (before(t[static_cast<std::size_t>(i)].key, pivot) && i < last) {
            ++i;
        }
        while (before(pivot, t[static_cast<std::size_t>(j)].key) && j > first) {
            --j;
        }
        if (i <= j) {
            // When i == j a row is swapped with itself. Stepping both indices past the swap keeps
            // the outer loop moving.
            std::swap(t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    }
    // The left part is sorted first, then the right, and only parts with at least two rows
    // recurse.
    if (first < j) {
        ReferenceSort<Descending>(t, first, j);
    }
    if (i < last) {
        ReferenceSort<Descending>(t, i, last);
    }
}

TEST(Sort, MatchesTheProcedureOnRandomTablesWithManyTies)
{
    // A fixed seed makes every run check the same 300 tables.
    std::mt19937 random(2);
    for (int round = 0; round < 300; ++round) {
        const int size = 1 + static_cast<int>(random() % 60);
        const int distinct = 1 + static_cast<int>(random() % 8);
        std::vector<double> keys;
        for (int k = 0; k < size; ++k) {
            // At most eight distinct values among up to 60 rows force many ties. Subtracting 2.5
            // makes the keys fractional, with some below zero.
            keys.push_back(static_cast<double>(random() % static_cast<unsigned>(distinct)) - 2.5);
        }
        SortTable up = Table(keys);
        SortTable down = Table(keys);
        SortTable upExpected = up;
        SortTable downExpected = down;
        shared::vbQuickSort(up, 0, size - 1);
        shared::vbQuickSortDe(down, 0, size - 1);
        ReferenceSort<false>(upExpected, 0, size - 1);
        ReferenceSort<true>(downExpected, 0, size - 1);
        // Whole rows are compared, carried values included, so the order of equal keys must match
        // the reference as well as the keys themselves.
        ASSERT_EQ(up, upExpected) << "round " << round;
        ASSERT_EQ(down, downExpected) << "round " << round;
        for (int k = 1; k < size; ++k) {
            ASSERT_LE(up[static_cast<std::size_t>(k - 1)].key, up[static_cast<std::size_t>(k)].key);
            ASSERT_GE(down[static_cast<std::size_t>(k - 1)].key, down[static_cast<std::size_t>(k)].key);
        }
    }
}

} // namespace
