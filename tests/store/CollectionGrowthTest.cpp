/*
 * Checks how the collection's per-map, frag-list and player arrays grow. The tests cover the
 * capacity each request yields, that preserving growth keeps existing entries while a plain resize
 * clears them, and that FragsOfMap returns exactly a map's inclusive frag range.
 */
#include "store/Collection.h"

#include <gtest/gtest.h>

namespace {

TEST(CollectionGrowth, PreservingGrowthKeepsEveryEntryAndPlainResizeEmpties)
{
    store::Collection c;
    // A request of 0 gives capacity 100, and each array holds one slot more than the capacity.
    // Asking for 101 then gives 201, which is 100 above the request.
    store::ReDimMapArray(c, 0, false);
    EXPECT_EQ(c.MapCapacity, 100);
    ASSERT_EQ(c.MapNames.size(), 101u);
    c.MapNames[3] = "dm3";
    c.MapIDs[3] = 70000; // ids above 16 bits must survive
    c.MapFragRange[3] = {5, 9};

    store::ReDimMapArray(c, 101, true);
    EXPECT_EQ(c.MapCapacity, 201);
    EXPECT_EQ(c.MapFragRange.size(), 202u);
    EXPECT_EQ(c.MapNames[3], "dm3");
    EXPECT_EQ(c.MapIDs[3], 70000);
    EXPECT_EQ(c.MapFragRange[3], (store::FragRange{5, 9}));

    // Without preserving, even shrinking back clears the entries that were set.
    store::ReDimMapArray(c, 0, false);
    EXPECT_EQ(c.MapNames[3], "");
    EXPECT_EQ(c.MapIDs[3], 0);

    // Frag-list growth adds 20000 to the request: 10 gives 20010, and 20010 gives 40010.
    store::ReDimFragListArray(c, 10, false);
    EXPECT_EQ(c.FragListCapacity, 20010);
    c.FragList[7] = {1, 2, 1, 3, 0, 40000};
    store::ReDimFragListArray(c, 20010, true);
    EXPECT_EQ(c.FragListCapacity, 40010);
    EXPECT_EQ(c.FragList[7], (shared::FragRecord{1, 2, 1, 3, 0, 40000}));
}

TEST(CollectionGrowth, PlayerRowsLeaveRoomForClans)
{
    store::Collection c;
    c.ClanCount = 3;
    // The top is the request plus 500. The arrays also make room for the clan count and six more
    // slots: 3 + 1200 + 500 + 5 + 1.
    store::ReDimPlayerArray(c, 1200, false);
    EXPECT_EQ(c.PlayerArrayTop, 1700);
    EXPECT_EQ(c.PlayerNames.size(), static_cast<std::size_t>(3 + 1200 + 500 + 5 + 1));

    c.PlayerNames[1200] = "Ranger";
    store::ReDimPlayerArray(c, 1700, true);
    EXPECT_EQ(c.PlayerNames[1200], "Ranger");
    EXPECT_EQ(c.PlayerVisibleFlags.size(), c.PlayerNames.size());
}

TEST(CollectionGrowth, FragsOfMapFollowsTheRangeAndGivesNothingForAnEmptyOne)
{
    store::Collection c;
    store::ReDimMapArray(c, 2, false);
    store::ReDimFragListArray(c, 4, false);
    c.MapCount = 2;
    for (int i = 0; i < 4; ++i)
        c.FragList[static_cast<std::size_t>(i)].Killer = i + 1;
    c.MapFragRange[0] = {0, 2};
    // {3, 2} ends before it starts, so map 1 has no frags; map index 2 equals MapCount and also
    // yields nothing.
    c.MapFragRange[1] = {3, 2};
    auto first = store::FragsOfMap(c, 0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first.begin()->Killer, 1);
    EXPECT_EQ(store::FragsOfMap(c, 1).size(), 0u);
    EXPECT_EQ(store::FragsOfMap(c, 2).size(), 0u);
}

} // namespace
