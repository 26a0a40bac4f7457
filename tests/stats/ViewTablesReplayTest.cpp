// The view tables on the results of a real replay.

#include "ReplayFixture.h"
#include "ResultsBuilder.h"

#include "stats/ClanScores.h"
#include "stats/HighScores.h"

#include <gtest/gtest.h>

namespace {

using namespace statstest;
namespace Cat = shared::TypeOfScoreId;
using stats::HighScoreEntry;

// Row indices of the fixture's players and ids of its weapons, following the order in which the
// names are passed to ReplayFixture.
constexpr std::int32_t Alice = 1, Bob = 2, Carl = 3;
constexpr std::int32_t Rocket = 1, Lava = 2;

// Alice kills Bob at 10 s and Carl at 20 s, Bob kills himself at 30 s; the game runs 0 to 600.
StoredMap ReplayReferenceMap()
{
    return {"dm3",
            {replay::Event(shared::EventCode::GameStart, 0), replay::Kill(Alice, Bob, Rocket, 10),
             replay::Kill(Alice, Carl, Rocket, 20), replay::Suicide(Bob, Lava, 30),
             replay::Event(shared::EventCode::GameEnd, 600)}};
}

TEST(ViewTablesOnReplay, HighScoresOfTheReferenceMapWithAllMapsSelected)
{
    ReplayFixture f({"Alice", "Bob", "Carl"}, {"Rocket", "Lava"}, {ReplayReferenceMap()});
    f.selection.CurrentView = shared::TableView::HighScores;
    f.Recalculate();

    const std::vector<shared::Index> display = {Alice, Bob, Carl};
    std::vector<shared::Id> columns;
    // Every category id from Kill to MapsPlayed is offered as a column.
    for (shared::Id id = Cat::Kill; id <= Cat::MapsPlayed; ++id) {
        columns.push_back(id);
    }
    stats::CalculateHighScores(f.collection, f.results, display, columns);

    // Only the per-category leaders appear. Alice's 2 frags in the 600-second game give 12 FPH.
    // Her Skill is about 0.5 per kill with three present plus 0.25 from Bob's suicide. Deaths
    // count only kills by others, so Bob has 1 death and a separate suicide.
    const std::vector<HighScoreEntry> expected = {
        {"Carl", "1", "Deaths", ""},         {"Carl", "0:10:00", "Time", ""},     {"Carl", "1", "Rocket (Deaths)", ""},
        {"Bob", "1", "Deaths", ""},          {"Bob", "1", "Suicide", ""},         {"Bob", "0:10:00", "Time", ""},
        {"Bob", "1", "Rocket (Deaths)", ""}, {"Bob", "1", "Lava (Suicides)", ""}, {"Alice", "2", "Kill", ""},
        {"Alice", "2", "Frags", ""},         {"Alice", "100", "Efficiency", ""},  {"Alice", "1501.25", "Skill", ""},
        {"Alice", "6", "Rel. Frags", ""},    {"Alice", "100", "Rank", ""},        {"Alice", "12", "FPH", ""},
        {"Alice", "2", "Rocket", ""},
    };
    EXPECT_EQ(f.results.HighScoreCount, static_cast<shared::Index>(expected.size()));
    // HighScores is 1-based: entry 0 is skipped, and HighScoreCount equals the number of entries
    // after it.
    EXPECT_EQ(std::vector<HighScoreEntry>(f.results.HighScores.begin() + 1, f.results.HighScores.end()), expected);
}

TEST(ViewTablesOnReplay, FormulaIsComputedAtTheEndOfARecalculation)
{
    ReplayFixture f({"Alice", "Bob", "Carl"}, {"Rocket", "Lava"}, {ReplayReferenceMap()});
    store::Collection& c = f.collection;
    // The new category takes the next free id. With FormularCount set, Recalculate is the only
    // call made, so it is what evaluates the formula.
    const shared::Id id = ++c.LastTypeOfScoreID;
    c.TypeOfScoreNames[static_cast<std::size_t>(id)] = "KillsPerMap";
    c.FormularCount = 1;
    c.FormularIDs[1] = id;
    c.FormularElements[1] = {id, 3, Rocket, 1}; // Rocket kills
    c.FormularElements[2] = {id, 2, 4, 2};      // "/"
    c.FormularElements[3] = {id, 0, Cat::MapsPlayed, 3};
    c.FormularElementCount = 3;
    f.Recalculate();
    // Alice has 2 rocket kills on 1 map played, which gives 2; Bob made no kills.
    EXPECT_FLOAT_EQ(f.results.FragTot(Alice, id), 2);
    EXPECT_FLOAT_EQ(f.results.FragTot(Bob, id), 0);
}

TEST(ViewTablesOnReplay, CtfGroupsComeFromTheMapsTeamStrings)
{
    StoredMap map = ReplayReferenceMap();
    // Team 1 holds Alice and team 2 holds Bob and Carl, each name ending in the same one-byte
    // mark; Dave is in neither team.
    map.team1 = "Alice\x0C";
    map.team2 = "Bob\x0C"
                "Carl\x0C";
    ReplayFixture f({"Alice", "Bob", "Carl", "Dave"}, {"Rocket", "Lava"}, {map});
    f.selection.CurrentView = shared::TableView::CtfTeamScores;
    f.selection.SelectedMapID = 1;
    f.selection.SelectedMapIndex = 0;
    f.Recalculate();

    // Groups come from the selected map's team strings, which is why SelectedMapID and
    // SelectedMapIndex point at it.
    stats::CalculateClanScores(f.collection, f.results, f.selection, std::vector<shared::Index>{Alice, Bob, Carl});
    ASSERT_EQ(f.results.ClanScoreTop, 1);
    EXPECT_EQ(f.results.ClanScoreMembers[0], (std::vector<shared::Index>{Alice}));
    EXPECT_EQ(f.results.ClanScoreMembers[1], (std::vector<shared::Index>{Bob, Carl}));
    EXPECT_EQ(f.results.ClanScores[0][Cat::Frags], 2);
    // In team 2, Bob's suicide gives -1 frag and Carl has none; Bob and Carl were each killed once
    // by Alice, so the team has 2 deaths.
    EXPECT_EQ(f.results.ClanScores[1][Cat::Frags], -1);
    EXPECT_EQ(f.results.ClanScores[1][Cat::Deaths], 2);
}

TEST(ViewTablesOnReplay, ARecalculationClearsTheClanMatches)
{
    ReplayFixture f({"Alice", "Bob", "Carl"}, {"Rocket", "Lava"}, {ReplayReferenceMap()});
    f.collection.ClanCount = 2;
    f.Recalculate();
    // Two clans are declared without names; x and x + 1 are the rows just past the last player,
    // where clan rows sit in the shared arrays.
    const shared::Index x = f.collection.PlayerCount + 1;
    stats::CalcWinLooseClan(f.collection, f.results, std::vector<shared::Index>{x, x + 1});
    // Each call appends one match, so two calls give a count of 2.
    stats::CalcWinLooseClan(f.collection, f.results, std::vector<shared::Index>{x, x + 1});
    EXPECT_EQ(f.results.ClanMatchCount, 2);
    EXPECT_EQ(f.results.ClanMatches[1][4], stats::ClanMatchResult::Equal);
    // A recalculation resets the match list.
    f.Recalculate();
    EXPECT_EQ(f.results.ClanMatchCount, 0);
}

TEST(ViewTablesOnReplay, SinglePlayerDebriefOfAReplayedSelection)
{
    // Frags per map is the sort key: Alice 2 on dm3, 1 on DM3, -1 on e1m1.
    ReplayFixture f({"Alice", "Bob", "Carl"}, {"Rocket", "Lava"},
                    {ReplayReferenceMap(),
                     {"DM3",
                      {replay::Kill(Alice, Bob, Rocket, 5), replay::Kill(Bob, Alice, Lava, 6),
                       replay::Kill(Alice, Carl, Lava, 7), replay::Suicide(Alice, Lava, 8)}},
                     {"e1m1", {replay::Suicide(Alice, Rocket, 3), replay::Kill(Carl, Bob, Rocket, 4)}}});
    // Both sort settings point at Frags.
    f.collection.SortTypeID = f.collection.SortByTypeOfScore = Cat::Frags;
    f.selection.CurrentView = shared::TableView::SinglePlayer;
    f.Recalculate();

    // Each entry pairs the player's frags on a map with the map's index. Bob has entries only for
    // dm3 (-1, his suicide) and DM3 (+1).
    EXPECT_EQ(f.results.SinglePlayerMaps[Alice], (std::vector<stats::SinglePlayerMapEntry>{{2, 0}, {1, 1}, {-1, 2}}));
    EXPECT_EQ(f.results.SinglePlayerMaps[Bob], (std::vector<stats::SinglePlayerMapEntry>{{-1, 0}, {1, 1}}));
    // The result tables hold the totals of the whole selection afterwards.
    EXPECT_FLOAT_EQ(f.results.FragTot(Alice, Cat::Frags), 2);

    const std::vector<shared::Index> display = {Alice, Carl, Bob};
    // Builds the debrief for the player at display position 0, Alice, over the Frags and Kill
    // columns.
    stats::CalculateSinglePlayer(0, f.collection, f.results, display, std::vector<shared::Id>{Cat::Frags, Cat::Kill});
    const stats::StatisticsResults& r = f.results;

    ASSERT_EQ(r.SinglePlayerWeaponRows, 2);
    EXPECT_EQ(r.SinglePlayerWeapons[1][0], stats::DebriefCell{double{Rocket}});
    EXPECT_EQ(r.SinglePlayerWeapons[1][1], stats::DebriefCell{2.0}); // 3 kills, 1 suicide
    EXPECT_EQ(r.SinglePlayerWeapons[2][1], stats::DebriefCell{0.0}); // Lava: 1 kill, 1 suicide
    EXPECT_EQ(r.SinglePlayerWeapons[2][2], stats::DebriefCell{1.0}); // killed once by Bob's lava

    // Two kills on each: display order, Carl (position 1) before Bob (position 2).
    ASSERT_EQ(r.SinglePlayerOpponentCount, 1);
    const std::array<stats::DebriefCell, 5> carl = {1.0, 2.0, 0.0, 2.0, 2.0};
    const std::array<stats::DebriefCell, 5> bob = {2.0, 2.0, 1.0, 1.0, 2.0};
    EXPECT_EQ(r.SinglePlayerOpponents[0], carl);
    EXPECT_EQ(r.SinglePlayerOpponents[1], bob);

    EXPECT_EQ(r.SinglePlayerHighScores,
              (std::vector<std::string>{"", "Frags [2]", "Kill [4]", "Rocket [2]", "Lava (Deaths) [1]",
                                        "Rocket (Suicides) [1]", "Lava (Suicides) [1]"}));

    ASSERT_EQ(r.SinglePlayerMapRows, 2);
    using Row = std::array<float, stats::MapTableColumn::Count>;
    EXPECT_EQ(r.SinglePlayerMapTable[1], (Row{0, 3, 2, 2, 1, 1.5f, 1, 2, 0, 0}));
    EXPECT_EQ(r.SinglePlayerMapTable[2], (Row{2, -1, 1, -1, -1, 0, -1, 0, 0, 0}));
    // dm3 and DM3 form one group of two maps, and 1.5 is Alice's frags there, (2 + 1) / 2.
    ASSERT_EQ(r.SinglePlayerMapAverageCount, 1);
    EXPECT_EQ(r.SinglePlayerMapAverages[1][0], 1.5f);
    EXPECT_EQ(r.SinglePlayerMapAverageNames[1], "dm3[2]");
}

} // namespace
