/*
 * Tests the menu rules: `ApplyMenuRules` takes `MenuFacts` (game, map and clan counts, the
 * selected map, teams, the current view) together with a `DisplayState` and a clans-as-players
 * flag. The tests check which entries end up enabled, which check marks survive and whether the
 * flag is cleared. The cases show later rules overriding earlier ones. The last test runs
 * `DisplayData` and then `MnControl` on a built and opened collection, so the teams come from the
 * calculation of the selected map.
 */
#include "views/MenuRules.h"

#include "ViewsFixture.h"
#include "store/Schema.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;
using shared::TableView;

// Positions of the clan and CTF entries in the per-view arrays (`ViewTableEnabled`,
// `mnPopUpTableViewEnabled`, `ViewTable`), as the tests use them.
constexpr std::size_t Clan = 5;
constexpr std::size_t Ctf = 6;

// The entries rule 1 switches, as one list of flags in the menus' order.
std::vector<bool> DataEntries(const views::MenuState& m)
{
    // Thirteen flags, the count the first test compares against `std::vector<bool>(13, false)`;
    // adding an entry here means changing that count too.
    return {m.MnSortEnabled,
            m.MnDelEnabled,
            m.MnSaveEnabled,
            m.MnTableEnabled,
            m.MnRenEnabled,
            m.MnInfoEnabled,
            m.MnGraphEnabled,
            m.MnEditEnabled,
            m.MnLastXMapsEnabled[0],
            m.MnLastXMapsEnabled[1],
            m.MnLastXMapsEnabled[2],
            m.ViewTableEnabled[Ctf],
            m.mnPopUpTableViewEnabled[Ctf]};
}

// Baseline facts for the cases: one game, two maps, the Ranking view, everything else left at its
// default.
views::MenuFacts Loaded()
{
    views::MenuFacts f;
    f.GameCount = 1;
    f.MapCount = 2;
    f.CurrentView = TableView::Ranking;
    return f;
}

TEST(MenuRules, WithoutGamesOrMapsOnlyExportIsAvailable)
{
    // The three combinations where games or maps are zero; each must switch off all 13 data
    // entries yet enable export.
    for (const auto& [games, maps] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        SCOPED_TRACE(std::to_string(games) + " games, " + std::to_string(maps) + " maps");
        views::DisplayState display;
        // Starts false so that the later `EXPECT_TRUE` proves the rules set it.
        display.Menus.MnExportEnabled = false;
        // Starts true so each test shows whether the rules clear it; with one clan it stays true
        // here.
        bool clansAsPlayers = true;
        views::MenuFacts facts;
        facts.GameCount = games;
        facts.MapCount = maps;
        facts.ClanCount = 1;
        views::ApplyMenuRules(facts, display, clansAsPlayers);
        EXPECT_EQ(DataEntries(display.Menus), std::vector<bool>(13, false));
        EXPECT_TRUE(display.Menus.MnExportEnabled);
        // Clans alone make the clan entries available (rule 3 comes later).
        EXPECT_TRUE(display.Menus.ViewTableEnabled[Clan]);
        EXPECT_TRUE(clansAsPlayers);
    }
}

TEST(MenuRules, LaterRulesOverrideEarlierOnes)
{
    struct Case
    {
        const char* what;
        views::MenuFacts facts;
        // Index into `MnLastXMaps` that the case checks before the rules run.
        int lastXItem; // the checked map selection item of View > Table, -1: none
        bool ctf, clan, clansAsPlayersEntry, clansAsPlayersAfter, del;
    };
    // Builds a case's facts from `Loaded` plus one change, so each case differs from the baseline
    // only in the facts it names.
    auto with = [](auto change) {
        views::MenuFacts f = Loaded();
        change(f);
        return f;
    };
    // Example: "clans in Map Statistics" has two clans, which alone would enable the clan entries,
    // but the Map Statistics view turns them off and clears clans-as-players; a checked Scores by
    // Maps turns off delete and rename.
    const Case cases[] = {
        {"all maps: no CTF", Loaded(), -1, false, false, false, false, true},
        {"one map with teams", with([](auto& f) { f.SelectedMapIndex = 1, f.TeamsPresent = true; }), -1, true, false,
         false, false, true},
        {"one map without teams", with([](auto& f) { f.SelectedMapIndex = 1; }), -1, false, false, false, false, true},
        {"teams but all maps", with([](auto& f) { f.TeamsPresent = true; }), -1, false, false, false, false, true},
        {"clans", with([](auto& f) { f.ClanCount = 2; }), -1, false, true, true, true, true},
        {"clans in Map Statistics", with([](auto& f) { f.ClanCount = 2, f.CurrentView = TableView::MapStatistics; }),
         -1, false, false, false, false, true},
        {"Scores by Maps", Loaded(), views::LastXMapsItem::ScoresByMaps, false, false, false, false, false},
        // The tree keeps a map chosen before, which the table of the last maps or frags does not count.
        {"Last x Maps", with([](auto& f) { f.SelectedMapIndex = 1; }), views::LastXMapsItem::LastXMaps, false, false,
         false, false, false},
        {"Last x Kills", with([](auto& f) { f.SelectedMapIndex = 1; }), views::LastXMapsItem::LastXKills, false, false,
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        views::DisplayState display;
        // Both clan check marks start set, so each case shows whether the rules drop them together
        // with their entries.
        display.ViewTable[Clan] = display.mnPopUpTableView[Clan] = true;
        if (c.lastXItem >= 0)
            display.Menus.MnLastXMaps[static_cast<std::size_t>(c.lastXItem)] = true;
        bool clansAsPlayers = true;
        views::ApplyMenuRules(c.facts, display, clansAsPlayers);
        const views::MenuState& m = display.Menus;
        EXPECT_TRUE(m.MnSortEnabled);
        EXPECT_TRUE(m.MnExportEnabled);
        EXPECT_EQ(m.ViewTableEnabled[Ctf], c.ctf);
        EXPECT_EQ(m.mnPopUpTableViewEnabled[Ctf], c.ctf);
        EXPECT_EQ(m.ViewTableEnabled[Clan], c.clan);
        EXPECT_EQ(m.mnPopUpTableViewEnabled[Clan], c.clan);
        EXPECT_EQ(m.mnClansAsPlayersEnabled, c.clansAsPlayersEntry);
        EXPECT_EQ(clansAsPlayers, c.clansAsPlayersAfter);
        // Without the clan entries their check marks go too.
        EXPECT_EQ(display.ViewTable[Clan], c.clan);
        EXPECT_EQ(display.mnPopUpTableView[Clan], c.clan);
        EXPECT_EQ(m.MnDelEnabled, c.del);
        // Rename is expected to follow delete in every case.
        EXPECT_EQ(m.MnRenEnabled, c.del);
        EXPECT_TRUE(m.MnSaveEnabled);
    }
}

TEST(MenuRules, TheTeamsComeFromTheLastCalculationOfTheSelectedMap)
{
    CollectionBuilder b;
    const Id alice = b.AddPlayer("Alice");
    const Id bob = b.AddPlayer("Bob");
    b.AddMap({GameStart(0), Kill(alice, bob, 10), GameEnd(600)});
    b.AddMap({GameStart(0), Kill(alice, bob, 10), GameEnd(600)}, 1, "ctf1", "", statstest::Members({"Alice"}),
             statstest::Members({"Bob"}));
    b.c.GameCount = 1;
    // The rules look at an open collection.
    const testsupport::TempHome home;
    // The database lives in a temporary home, so each run starts from an empty file.
    ASSERT_TRUE(b.c.DB.Create(home.path() / "teams.kvd", store::DataBaseLocale));
    Views v(b.c);
    v.selection.CurrentView = TableView::Ranking;
    // Game ID 1 goes with a map index of 0 or more and -1 with none. `DisplayData` must run before
    // `MnControl` so the rules see the teams of the freshly calculated map.
    const auto ctfAfterSelecting = [&](shared::Index map) {
        v.selection.SelectedGameID = map < 0 ? -1 : 1;
        v.selection.SelectedMapIndex = map;
        v.selection.SelectedMapID = map < 0 ? -1 : b.c.MapIDs[static_cast<std::size_t>(map)];
        views::DisplayData(v.context, true, true);
        views::MnControl(v.context);
        return v.display.Menus.ViewTableEnabled[Ctf];
    };
    // Index 1 is the map with teams, index 0 has none, and -1 selects all maps; only the first
    // enables CTF.
    EXPECT_TRUE(ctfAfterSelecting(1));
    EXPECT_FALSE(ctfAfterSelecting(0));
    EXPECT_FALSE(ctfAfterSelecting(-1));
}

} // namespace
