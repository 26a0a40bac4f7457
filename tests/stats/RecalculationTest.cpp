/*
 * Builds small collections through the fixture's CollectionBuilder, runs a Calculation over them
 * and checks the resulting tables cell by cell. ReferenceMap gives one hand-traceable map, and its
 * tests pin every column, check that recalculating twice is repeatable, and check the state the
 * tables start in. FourMaps gives each of four maps its own killer, so the selection tests read
 * which maps were replayed from who got a kill. The collection is never changed by a replay.
 */
#include "StatsFixture.h"

#include "stats/MapReplay.h"

#include <gtest/gtest.h>

namespace {

using namespace statstest;
namespace TypeId = shared::TypeOfScoreId;

// Alice kills Bob at 10 s and Carl at 20 s, Bob kills himself at 30 s; the game runs 0 .. 600.
struct ReferenceMap
{
    // Players are added before the map so that their ids exist when Kill and Suicide rows name
    // them.
    ReferenceMap()
    {
        alice = b.AddPlayer("Alice");
        bob = b.AddPlayer("Bob");
        carl = b.AddPlayer("Carl");
        // GameEnd at 600 closes every open stint, so each player's Time runs up to 600.
        b.AddMap({GameStart(0), Kill(alice, bob, 10), Kill(alice, carl, 20), Suicide(bob, 30), GameEnd(600)});
    }
    CollectionBuilder b;
    // Set by the constructor to the ids the builder returns.
    Id alice = 0, bob = 0, carl = 0;
};

TEST(RecalculationReference, EveryColumnOfOneMap)
{
    ReferenceMap ref;
    // Both rank formulas run on the same map; only the three rank values depend on the formula.
    for (const std::int32_t newRank : {1, 0}) {
        SCOPED_TRACE(newRank);
        Calculation calc(ref.b.c);
        calc.selection.SelectedGameID = 1;
        calc.selection.SelectedMapID = ref.b.c.MapIDs[0];
        calc.selection.SelectedMapIndex = 0;
        // The Calculation already exists when the option is set; the ranks still differ by
        // formula, so Recalculate reads it from the collection.
        ref.b.c.KVOptions.NewRankFormula = static_cast<std::int16_t>(newRank);
        calc.Recalculate();

        struct Expected
        {
            Id player;
            float kill, deaths, suicide, frags, efficiency, skill, relFrags, rank, time, fph, mapsPlayed;
        };
        // Rank values are taken as given for each formula, not derived here.
        const float rankAlice = newRank ? 100.0f : 2.0f;
        const float rankBob = newRank ? 0.0f : -2.0f;
        const float rankCarl = newRank ? 25.0f : -1.0f;
        // Alice: 2 kills and 0 deaths give efficiency 100. She is first seen as a killer at 10, so
        // Time is 600 - 10 = 590, and FPH is 2 x 3600 / 590, about 12. Net frags 2, -1 and 0
        // average 1/3 over three active rows, so RelFrags is 2 / (1/3) = 6 for Alice and -1 /
        // (1/3) = -3 for Bob. Bob's suicide gives him frags -1, and with 600 s that is FPH -6.
        const Expected rows[] = {
            {ref.alice, 2, 0, 0, 2, 100, 1501.25f, 6, rankAlice, 590, 12, 1},
            {ref.bob, 0, 1, 1, -1, 0, 1499.00f, -3, rankBob, 600, -6, 1},
            {ref.carl, 0, 1, 0, 0, 0, 1499.75f, 0, rankCarl, 600, 0, 1},
        };
        for (const Expected& e : rows) {
            SCOPED_TRACE(ref.b.c.PlayerNames[static_cast<std::size_t>(e.player)]);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Kill), e.kill);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Deaths), e.deaths);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Suicide), e.suicide);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Frags), e.frags);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Efficiency), e.efficiency);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Skill), e.skill);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::RelFrags), e.relFrags);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Rank), e.rank);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Time), e.time);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::FPH), e.fph);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::MapsPlayed), e.mapsPlayed);
            // No logged category has a value: Mod Total is 0 and Total is not written.
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::ModTotal), 0);
            EXPECT_FLOAT_EQ(calc.Cell(e.player, TypeId::Total), 0);
        }
        // Pair counts are directional: Alice on Bob is 1, Bob on Alice stays 0.
        EXPECT_EQ(calc.results.PlayerVsPlayer.Get(ref.alice, ref.bob), 1);
        EXPECT_EQ(calc.results.PlayerVsPlayer.Get(ref.alice, ref.carl), 1);
        EXPECT_EQ(calc.results.PlayerVsPlayer.Get(ref.bob, ref.alice), 0);
        // Weapon 1 carries every frag of the reference map.
        EXPECT_EQ(calc.results.WeaponStats.Get(ref.alice, 1, stats::WeaponStatKind::Kills), 2);
        EXPECT_EQ(calc.results.WeaponStats.Get(ref.bob, 1, stats::WeaponStatKind::Suicides), 1);
        EXPECT_EQ(calc.results.WeaponStats.Get(ref.carl, 1, stats::WeaponStatKind::Deaths), 1);
    }
}

TEST(RecalculationReference, RecalculatingTwiceGivesTheSameTablesAndLeavesTheMapsAlone)
{
    ReferenceMap ref;
    // Teams that the replay changes in its own copy: Bob changes from Blue to Red.
    CollectionBuilder& b = ref.b;
    // The second map is given teams, which a team change and a connect with a team then alter
    // during the replay.
    b.AddMap({Kill(ref.alice, ref.bob, 5), Event(shared::EventCode::TeamChange, ref.bob, 6, 2),
              Event(shared::EventCode::PlayerConnectedWithTeam, ref.carl, 7, 1), Kill(ref.bob, ref.alice, 8)},
             1, "dm2", "", Members({"Alice", "Bob"}), "None");
    // Copies are taken before any calculation so that they can be compared afterwards.
    const auto team1 = b.c.MapTeam1;
    const auto team2 = b.c.MapTeam2;
    const auto frags = b.c.FragList;

    Calculation calc(b.c);
    // Only the second map is selected, so the team results come from its replay alone.
    calc.selection.SelectedMapID = b.c.MapIDs[1];
    calc.selection.SelectedMapIndex = 1;
    calc.Recalculate();
    const stats::FragTotTable first = calc.results.FragTot;
    // Bob left team 1 and Carl joined it, so team 1 ends up as Alice and Carl.
    EXPECT_EQ(calc.results.Map.MapTeamMembers[1], Members({"Alice", "Carl"}));
    EXPECT_EQ(calc.results.Map.PlayerTeam(ref.bob), 2);

    // A second run over the same Calculation must rebuild every FragTot cell the same way, so no
    // state carries over between runs.
    calc.Recalculate();
    for (Index row = 0; row <= first.RowTop(); ++row)
        for (Index col = 0; col <= first.ColumnTop(); ++col)
            ASSERT_EQ(calc.results.FragTot(row, col), first(row, col)) << row << "," << col;
    // The team strings and the frag list in the collection stay as they were after both runs.
    EXPECT_EQ(b.c.MapTeam1, team1);
    EXPECT_EQ(b.c.MapTeam2, team2);
    EXPECT_EQ(b.c.FragList, frags);
}

TEST(RecalculationReference, PreparedTablesStartEmptyWithSkillAt1500)
{
    ReferenceMap ref;
    ref.b.AddClan("Clan");
    Calculation calc(ref.b.c);
    // Only preparation runs here, with no replay, so this shows the starting state of every table.
    stats::PrepareArraysForCalculation(calc.context);
    const stats::FragTotTable& t = calc.results.FragTot;
    EXPECT_EQ(t.RowTop(), 3 + 1 + 5);
    EXPECT_EQ(t.ColumnTop(), 22 + 1 + 5);
    for (Index row = 0; row <= t.RowTop(); ++row)
        for (Index col = 0; col <= t.ColumnTop(); ++col)
            ASSERT_EQ(t(row, col), col == TypeId::Skill ? 1500.0f : 0.0f);
    EXPECT_EQ(calc.results.PlayerVsPlayer.PairCount(), 0);
    EXPECT_TRUE(calc.results.ActiveRows.empty());
}

// ---- Selection

struct FourMaps
{
    // Four maps of two games, each with its own killer so a result shows which maps were replayed.
    FourMaps()
    {
        // Players get ids 1 to 5 in this order, so the killers are 1 to 4 and the victim is 5.
        for (const char* name : {"P1", "P2", "P3", "P4", "Victim"})
            b.AddPlayer(name);
        // Map names and patches differ in case on purpose, since some modes match them exactly and
        // others ignore case.
        b.AddMap({Kill(1, 5, 10)}, 1, "dm1", "Rocket Arena");
        b.AddMap({Kill(2, 5, 10)}, 1, "DM1", "rocket arena");
        b.AddMap({Kill(3, 5, 10)}, 2, "dm2", "Rocket Arena");
        b.AddMap({Kill(4, 5, 10)}, 2, "dm1", "");
    }
    // Which of the four killers got a kill.
    std::string Replayed(const Calculation& calc) const
    {
        std::string s;
        // Digit i is '1' when the killer of map i got a kill, so "0100" means only the second map
        // was replayed.
        for (Id p = 1; p <= 4; ++p)
            s += calc.Cell(p, TypeId::Kill) > 0 ? '1' : '0';
        return s;
    }
    CollectionBuilder b;
};

TEST(RecalculationSelection, ModesChooseTheirMaps)
{
    using Mode = shared::DataSelectionMode;
    struct Case
    {
        const char* what;
        Mode mode;
        Id game;
        Index mapIndex;
        std::string patch;
        Index lastX;
        std::vector<Id> marked;
        std::string mapNameEntry;
        const char* expected;
    };
    FourMaps f;
    const std::string all(shared::AllPatches);
    // A value of -1 leaves that part of the selection unset. "patch is exact" gives 1010 because
    // the lower-case patch of map 2 does not match. Scores by maps with "dm1 [3]" takes maps 1, 2
    // and 4 regardless of case.
    const Case cases[] = {
        {"all maps", Mode::TreeOrChoosers, -1, -1, all, -1, {}, "", "1111"},
        {"one game", Mode::TreeOrChoosers, 2, -1, all, -1, {}, "", "0011"},
        {"one map", Mode::TreeOrChoosers, -1, 1, all, -1, {}, "", "0100"},
        {"patch is exact", Mode::TreeOrChoosers, -1, -1, "Rocket Arena", -1, {}, "", "1010"},
        {"empty patch passes only an empty filter", Mode::TreeOrChoosers, -1, -1, "", -1, {}, "", "0001"},
        {"patch within a game", Mode::TreeOrChoosers, 1, -1, "rocket arena", -1, {}, "", "0100"},
        {"one map ignores the patch", Mode::TreeOrChoosers, -1, 2, "nothing", -1, {}, "", "0010"},
        {"last 1 map", Mode::LastXMaps, -1, -1, "nothing", 1, {}, "", "0001"},
        {"last 2 maps", Mode::LastXMaps, -1, -1, all, 2, {}, "", "0011"},
        {"last x above the map count", Mode::LastXMaps, -1, -1, all, 9, {}, "", "1111"},
        {"marked maps", Mode::TreeOrChoosers, -1, -1, "nothing", -1, {103, 999, 101}, "", "0101"},
        {"scores by maps ignores case", Mode::ScoresByMaps, -1, -1, all, -1, {}, "dm1 [3]", "1101"},
        {"scores by maps with a patch", Mode::ScoresByMaps, -1, -1, "Rocket Arena", -1, {}, "dm1 [1]", "1000"},
        {"scores by maps without an entry", Mode::ScoresByMaps, -1, -1, all, -1, {}, "", "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calculation calc(f.b.c);
        calc.selection.SelectionMode = c.mode;
        calc.selection.SelectedGameID = c.game;
        calc.selection.SelectedMapIndex = c.mapIndex;
        calc.selection.SelectedMapID = c.mapIndex >= 0 ? f.b.c.MapIDs[static_cast<std::size_t>(c.mapIndex)] : -1;
        calc.selection.SelectedPatch = c.patch;
        calc.selection.LastXMaps = c.lastX;
        // The tree is only marked as selecting when there are marked ids; unknown ids such as 999
        // select nothing.
        calc.selection.TreeCtrlSelect = !c.marked.empty();
        calc.selection.MarkedMapIDs = c.marked;
        calc.selection.MapNameForMapMode = c.mapNameEntry;
        calc.Recalculate();
        EXPECT_EQ(f.Replayed(calc), c.expected);
        if (!c.marked.empty()) {
            // Marking maps clears any single map choice.
            EXPECT_EQ(calc.selection.SelectedMapID, -1);
        }
    }
}

TEST(RecalculationSelection, ScoresByMapsReadsTheChooserWhenTheTreeIsHidden)
{
    FourMaps f;
    Calculation calc(f.b.c);
    calc.selection.SelectionMode = shared::DataSelectionMode::ScoresByMaps;
    // With the tree hidden, the chooser text "dm2 [1]" is used instead of the tree entry, so only
    // map 3 is replayed.
    calc.selection.TreeMode = false;
    calc.selection.MapNameForMapMode = "dm1 [3]";
    calc.selection.ChooseMapForMapText = "dm2 [1]";
    calc.Recalculate();
    EXPECT_EQ(f.Replayed(calc), "0010");
}

// Trace for x = 3: going back from the newest frag, kill 4 gives 1, kill 3 gives 2, the suicide
// brings it back to 1, kill 1 gives 2, and the first map's kill at 3 gives 3. The range starts
// there, so A has 4 kills and 1 suicide.
TEST(RecalculationSelection, LastXKillsCountsScoresBackFromTheNewestFrag)
{
    CollectionBuilder plain;
    const Id a = plain.AddPlayer("A");
    const Id v = plain.AddPlayer("V");
    plain.AddMap({Kill(a, v, 1), Kill(a, v, 2), Kill(a, v, 3)});
    plain.AddMap({Kill(a, v, 1), Suicide(a, 2), Kill(a, v, 3), Kill(a, v, 4)});
    // The same frags with armour and health picked up among them and last, as a Quake III log's
    // rows hold them (the amount picked up is the Score), and with the connects that open each
    // map: the same frags are replayed.
    CollectionBuilder pickups;
    pickups.AddPlayer("A");
    pickups.AddPlayer("V");
    const auto armor = [&](std::int32_t amount, std::int32_t time) {
        return ScoreEvent(TypeId::Armor, v, 0, amount, time);
    };
    const auto health = [&](std::int32_t amount, std::int32_t time) {
        return ScoreEvent(TypeId::Health, v, 0, amount, time);
    };
    const auto connect = [&](Id player) { return Event(shared::EventCode::PlayerConnected, player, 0); };
    pickups.AddMap(
        {connect(a), connect(v), health(100, 1), Kill(a, v, 1), Kill(a, v, 2), health(25, 2), Kill(a, v, 3)});
    pickups.AddMap({connect(a), connect(v), Kill(a, v, 1), Suicide(a, 2), armor(50, 2), Kill(a, v, 3), Kill(a, v, 4),
                    health(100, 5), armor(100, 6), armor(5, 7)});
    // An older collection whose ids 19 and 20 are categories of its own, summed from the log: a
    // point of one counts as a kill does. One kill of the second map is such a point.
    CollectionBuilder ownCategories;
    ownCategories.AddPlayer("A");
    ownCategories.AddPlayer("V");
    ownCategories.c.TypeKind[TypeId::Armor] = static_cast<std::int32_t>(shared::TypeOfScoreType::ScoreEvent);
    ownCategories.c.TypeKind[TypeId::Health] = static_cast<std::int32_t>(shared::TypeOfScoreType::ScoreEvent);
    ownCategories.AddMap({Kill(a, v, 1), Kill(a, v, 2), Kill(a, v, 3)});
    ownCategories.AddMap({Kill(a, v, 1), Suicide(a, 2), ScoreEvent(TypeId::Armor, a, v, 1, 3), Kill(a, v, 4)});
    struct Case
    {
        // Number of scores to count back.
        Index x;
        float kills, suicides; // A's kills, with the points of his own category 19
    };
    // Scores are summed back from the newest entry until they make x, and the range begins at the
    // entry that makes it, wherever the rows that count nothing lie. Kills count 1, the suicide
    // -1; x = 1 is the newest kill; beyond the collection's frags every frag is replayed.
    const Case cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {7, 6, 1}, {100, 6, 1}};
    // All three collections must give the same counts: pickup rows and connects add nothing, and
    // in the last collection the own category's point stands in for a kill.
    for (store::Collection* collection : {&plain.c, &pickups.c, &ownCategories.c}) {
        SCOPED_TRACE(collection == &plain.c     ? "kills and a suicide"
                     : collection == &pickups.c ? "with pickups and connects"
                                                : "with categories of its own");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.x);
            Calculation calc(*collection);
            calc.selection.SelectionMode = shared::DataSelectionMode::LastXKills;
            calc.selection.LastXKills = c.x;
            calc.Recalculate();
            // In the collection whose ids 19 and 20 are its own categories, A's point in that
            // column is added to his kills before comparing.
            const float own = collection == &ownCategories.c ? calc.Cell(a, TypeId::Armor) : 0.0f;
            EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Kill) + own, c.kills);
            EXPECT_FLOAT_EQ(calc.Cell(a, TypeId::Suicide), c.suicides);
        }
    }
}

TEST(RecalculationSelection, AllMapsReportsProgressAndStopsAfterTheMapWhenAsked)
{
    FourMaps f;
    Calculation calc(f.b.c);
    // With abort already set, the replay stops after its first map, so only map 1 is counted.
    calc.ui.abort = true;
    stats::PrepareArraysForCalculation(calc.context);
    // The return value is true even after stopping early.
    EXPECT_TRUE(stats::ReplaySelection(calc.context));
    EXPECT_EQ(f.Replayed(calc), "1000");
    ASSERT_EQ(calc.ui.statusTexts.size(), 2u);
    EXPECT_EQ(calc.ui.statusTexts[0], "Calculating ...");
    EXPECT_EQ(calc.ui.statusTexts[1], "Ready");
    // The progress bar's maximum is set back to 0 when the replay ends.
    EXPECT_EQ(calc.ui.lastProgressMax, 0); // hidden again

    // Abort is still set, so in game 2 only its first map, map 3, is replayed.
    calc.selection.SelectedGameID = 2;
    stats::PrepareArraysForCalculation(calc.context);
    EXPECT_TRUE(stats::ReplaySelection(calc.context));
    EXPECT_EQ(f.Replayed(calc), "0010");
}

TEST(RecalculationSelection, NoPlayersReplaysNothing)
{
    CollectionBuilder b;
    b.AddMap({Kill(1, 2, 1)});
    // With no players, the calculation does nothing: no rows become active and no status text is
    // shown.
    Calculation calc(b.c);
    calc.Recalculate();
    EXPECT_TRUE(calc.results.ActiveRows.empty());
    EXPECT_TRUE(calc.ui.statusTexts.empty());
}

TEST(RecalculationSelection, MapNameOfEntry)
{
    // The name is the entry with its trailing " [n]" removed.
    EXPECT_EQ(stats::MapNameOfEntry("q2dm1 [3]"), "q2dm1");
    EXPECT_EQ(stats::MapNameOfEntry("the edge [12]"), "the edge");
    // Only the last bracket group is removed, so brackets inside the name are kept.
    EXPECT_EQ(stats::MapNameOfEntry("dm[2] [1]"), "dm[2]");
    // An entry without a bracket suffix, or one that is only the suffix, gives an empty name.
    EXPECT_EQ(stats::MapNameOfEntry("q2dm1"), "");
    EXPECT_EQ(stats::MapNameOfEntry("[3]"), "");
    EXPECT_EQ(stats::MapNameOfEntry(""), "");
}

} // namespace
