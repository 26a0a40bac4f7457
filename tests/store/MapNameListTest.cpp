/*
 * Checks store::DistinctMapNames, which groups a MapTable's maps into entries by name regardless
 * of letter case and can filter them by patch. It also checks store::FindMapNameEntry, which finds
 * an entry from its shown text. Tables are built with Maps. Entries are compared through
 * EntryText: the entry's spelling, followed by its map count in brackets.
 */
#include "store/MapNameList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using shared::Index;

// Maps by index: (name, patch).
store::MapTable Maps(const std::vector<std::pair<std::string, std::string>>& maps)
{
    // Sizes the arrays with ReDimMapArray before filling them, so index m can be written directly.
    // MapCount is set only afterwards.
    store::MapTable table;
    store::ReDimMapArray(table, static_cast<Index>(maps.size()), false);
    for (std::size_t m = 0; m < maps.size(); ++m) {
        table.MapNames[m] = maps[m].first;
        table.MapPatchNames[m] = maps[m].second;
    }
    table.MapCount = static_cast<Index>(maps.size());
    return table;
}

std::vector<std::string> Texts(const std::vector<store::MapNameEntry>& list)
{
    std::vector<std::string> texts;
    for (const store::MapNameEntry& entry : list)
        texts.push_back(entry.EntryText());
    return texts;
}

TEST(MapNameList, OneEntryPerNameCaseBlindInFirstMapOrderWithFirstSpelling)
{
    const store::MapTable maps = Maps({{"dm4", "1.06"},
                                       {"q2dm1", "1.06"},
                                       {"DM4", "2.0"},
                                       {"", "1.06"},
                                       {"Dm4", "1.06"},
                                       {"e1m1", ""},
                                       {"Q2DM1", "2.0"}});

    // All Patches takes every map. dm4, DM4 and Dm4 make one entry of 3 maps at indexes 0, 2 and
    // 4, spelled like the first of them, and the map with an empty name is left out.
    const auto all = store::DistinctMapNames(maps, "All Patches");
    EXPECT_EQ(Texts(all), (std::vector<std::string>{"dm4 [3]", "q2dm1 [2]", "e1m1 [1]"}));
    EXPECT_EQ(all[0].Maps, (std::vector<Index>{0, 2, 4}));
    EXPECT_EQ(all[1].Maps, (std::vector<Index>{1, 6}));

    // The patch filter is exact and picks the first spelling among its own maps.
    const auto patch2 = store::DistinctMapNames(maps, "2.0");
    EXPECT_EQ(Texts(patch2), (std::vector<std::string>{"DM4 [1]", "Q2DM1 [1]"}));
    // A trailing space makes the patch differ, so nothing matches. The empty patch matches only
    // e1m1.
    EXPECT_TRUE(store::DistinctMapNames(maps, "2.0 ").empty());
    EXPECT_EQ(Texts(store::DistinctMapNames(maps, "")), (std::vector<std::string>{"e1m1 [1]"}));
}

TEST(MapNameList, NothingBeyondMapCountAndFindByEntryText)
{
    store::MapTable maps = Maps({{"dm4", ""}, {"dm6", ""}, {"dm4 [1]", ""}});
    maps.MapCount = 2; // the third slot is headroom
    const auto list = store::DistinctMapNames(maps, "All Patches");
    ASSERT_EQ(Texts(list), (std::vector<std::string>{"dm4 [1]", "dm6 [1]"}));

    EXPECT_EQ(store::FindMapNameEntry(list, "dm6 [1]"), &list[1]);
    // A stale count or other letter case still finds the name.
    EXPECT_EQ(store::FindMapNameEntry(list, "DM6 [4]"), &list[1]);
    EXPECT_EQ(store::FindMapNameEntry(list, "dm5 [1]"), nullptr);
    EXPECT_EQ(store::FindMapNameEntry({}, "dm4 [1]"), nullptr);

    // A name that itself looks like an entry text is matched as a whole first.
    maps.MapCount = 3;
    const auto tricky = store::DistinctMapNames(maps, "All Patches");
    // The third map's name, dm4 [1], is an entry of its own, so its text gains a second count: dm4
    // [1] [1].
    ASSERT_EQ(Texts(tricky), (std::vector<std::string>{"dm4 [1]", "dm6 [1]", "dm4 [1] [1]"}));
    EXPECT_EQ(store::FindMapNameEntry(tricky, "dm4 [1] [1]"), &tricky[2]);
}

} // namespace
