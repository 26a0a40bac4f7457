/*
 * Tests the editing lists: `FillPlayerGrid` and `FillClanGrid` turn a hand-made collection into a
 * `GridModel` whose row 0 is a header and whose data rows start at 1. `PlayerOfRow`,
 * `SelectedPlayers` and `SelectedClans` read players and clans back from rows and the
 * `Row`/`RowSel` range, and `SortPlayerGrid` reorders a filled grid.
 */
#include "views/PlayerEditLists.h"

#include <gtest/gtest.h>

namespace {

using views::GridModel;

// Players 1..10: "AB" in clan 1, "xaby" invisible, a deleted id 3, the rest "p<id>".
store::Collection Players()
{
    // Arrays are indexed by ID and sized beyond the counts, so index 0 and the tail stay unused.
    store::Collection c;
    c.PlayerCount = 10;
    c.ClanCount = 3;
    c.PlayerNames.assign(20, "");
    c.PlayerClanIDs.assign(20, 0);
    c.PlayerVisibleFlags.assign(20, true);
    c.ClanNames.assign(10, {});
    c.ClanNames[1] = {"Zeta", "[z]"};
    c.ClanNames[3] = {"alpha", "[a]"};
    for (int p = 1; p <= 10; ++p)
        c.PlayerNames[static_cast<std::size_t>(p)] = "p" + std::to_string(p);
    c.PlayerNames[1] = "AB";
    c.PlayerClanIDs[1] = 1;
    c.PlayerNames[2] = "xaby";
    c.PlayerVisibleFlags[2] = false;
    // The empty name keeps player 3 out of the grid: 10 players minus ID 3 leave 9 data rows.
    c.PlayerNames[3] = "";
    return c;
}

// Starts at row 1 to skip the header.
std::vector<std::string> Column(const GridModel& grid, int col)
{
    std::vector<std::string> out;
    for (int r = 1; r < grid.Rows(); ++r)
        out.push_back(grid.TextMatrix(r, col));
    return out;
}

TEST(PlayerEditListsTest, ThePlayerGridListsNamedPlayersThroughItsFilters)
{
    const store::Collection c = Players();
    GridModel grid;
    views::FillPlayerGrid(grid, c, {});
    EXPECT_EQ(grid.TextMatrix(0, 0), "Player Name");
    EXPECT_EQ(grid.TextMatrix(0, 3), "ID");
    // Nine listed players plus the header.
    ASSERT_EQ(grid.Rows(), 10);
    EXPECT_EQ(Column(grid, 0)[0], "AB");
    EXPECT_EQ(Column(grid, 1)[0], "Zeta");
    // Sorted as text: p10 before p4.
    EXPECT_EQ(Column(grid, 3), (std::vector<std::string>{"1", "10", "4", "5", "6", "7", "8", "9", "2"}));

    struct Case
    {
        views::PlayerListFilter filter;
        std::vector<std::string> names;
    };
    // Matching is case-sensitive ("ab" finds "xaby", not "AB"), and the first value drops the
    // invisible "xaby".
    const std::vector<Case> cases = {
        {{false, "ab", 0}, {"xaby"}},
        {{true, "ab", 0}, {}},
        {{false, "AB", 0}, {"AB"}},
        {{true, "p1", 0}, {"p10"}},
    };
    for (const auto& [filter, names] : cases) {
        SCOPED_TRACE(filter.SearchText + (filter.VisibleOnly ? " visible" : ""));
        views::FillPlayerGrid(grid, c, filter);
        EXPECT_EQ(Column(grid, 0), names);
    }
    views::FillPlayerGrid(grid, c, {false, "ab", 0});
    // The invisible player's column 2 reads "No".
    EXPECT_EQ(grid.TextMatrix(1, 2), "No");
    EXPECT_EQ(views::PlayerOfRow(grid, 1), 2);
    // The header row names no player and gives 0.
    EXPECT_EQ(views::PlayerOfRow(grid, 0), 0);

    // An emptied list: the header alone, which names no player.
    views::FillPlayerGrid(grid, c, {false, "nobody", 0});
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_TRUE(views::SelectedPlayers(grid).empty());
}

TEST(PlayerEditListsTest, TheIdColumnSortsAsNumbersOnlyWhenAsked)
{
    const store::Collection c = Players();
    GridModel grid;
    views::FillPlayerGrid(grid, c, {false, "", 3});
    EXPECT_EQ(Column(grid, 3).front(), "1");
    EXPECT_EQ(Column(grid, 3)[1], "10");
    // Only this call with true orders the ID column as numbers; filling with 3 kept text order.
    views::SortPlayerGrid(grid, 3, true);
    EXPECT_EQ(Column(grid, 3), (std::vector<std::string>{"1", "2", "4", "5", "6", "7", "8", "9", "10"}));
    views::SortPlayerGrid(grid, 0, true);
    EXPECT_EQ(Column(grid, 0).front(), "xaby");

    // A selection given bottom-up still spans rows 1 to 3.
    grid.Row = 3;
    grid.RowSel = 1;
    EXPECT_EQ(views::SelectedPlayers(grid).size(), 3u);
}

TEST(PlayerEditListsTest, TheClanGridListsNamedClansByNameWithTheirIds)
{
    store::Collection c = Players();
    GridModel grid;
    // The returned IDs follow the rows, with 0 for the header; unnamed clan 2 is left out. "alpha"
    // comes before "Zeta", which plain byte order would reverse.
    auto ids = views::FillClanGrid(grid, c, {});
    EXPECT_EQ(grid.TextMatrix(0, 1), "Clan Abriv.");
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"alpha", "Zeta"}));
    EXPECT_EQ(ids, (std::vector<shared::Id>{0, 3, 1}));
    grid.Row = 1;
    grid.RowSel = 2;
    // Rows 1 and 2 map through `ids` to clans 3 and 1.
    EXPECT_EQ(views::SelectedClans(grid, ids), (std::vector<shared::Id>{3, 1}));

    // Without any clan the grid keeps what it shows.
    c.ClanCount = 0;
    EXPECT_EQ(views::FillClanGrid(grid, c, ids), ids);
    EXPECT_EQ(grid.Rows(), 3);
}

} // namespace
