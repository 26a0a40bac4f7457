// The graph run: the choice of maps, the sampling and the per-frag rules of the series.

#include "stats/StatsFixture.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace statstest;
using namespace stats::graph;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::Pointwise;
namespace TypeId = shared::TypeOfScoreId;

// Registers a game by pushing its name and id onto the parallel lists and deriving GameCount from
// the id list. GameCapacity is kept one below the count: one game gives a count of 1 and a
// capacity of 0, three games give 3 and 2.
void AddRunGame(store::Collection& c, Id id, const std::string& name)
{
    c.GameNames.push_back(name);
    c.GameIDs.push_back(id);
    c.GameCount = static_cast<Index>(c.GameIDs.size());
    c.GameCapacity = c.GameCount - 1;
}

// A formula category: its elements in order.
Id AddFormula(CollectionBuilder& b, const std::string& name, std::vector<store::FormularElement> elements)
{
    // The category is created as Computed first, and its id is what every element below is tied to
    // through FormularID.
    store::Collection& c = b.c;
    const Id id = b.AddCategory(name, shared::TypeOfScoreType::Computed);
    // Formula slots are used from index 1. The list is grown to the old count plus two before the
    // count is raised, so with no formulas yet it becomes size 2 and the new formula lands in slot
    // 1, leaving slot 0 unused.
    c.FormularIDs.resize(static_cast<std::size_t>(c.FormularCount) + 2);
    c.FormularNames.resize(c.FormularIDs.size());
    ++c.FormularCount;
    c.FormularIDs[static_cast<std::size_t>(c.FormularCount)] = id;
    c.FormularNames[static_cast<std::size_t>(c.FormularCount)] = name;
    // The elements are taken by value, so stamping them does not touch the caller's list. Each
    // gets the next element number, which is both its FElementID and its index in
    // FormularElements, so a second formula's elements continue the first one's numbering.
    for (store::FormularElement& element : elements) {
        element.FormularID = id;
        ++c.FormularElementCount;
        c.FormularElements.resize(static_cast<std::size_t>(c.FormularElementCount) + 1);
        element.FElementID = static_cast<Id>(c.FormularElementCount);
        c.FormularElements[static_cast<std::size_t>(c.FormularElementCount)] = element;
    }
    return id;
}

// Each test gets a fresh builder, so no collection carries over. Run replays with whatever choices
// the test has set at the moment of the call, and the helpers read a series up to the run's last
// sample.
class GraphRunTest : public ::testing::Test
{
protected:
    CollectionBuilder b;
    testsupport::RecordingUserInterface ui;
    GraphChoices choices;

    GraphRun Run() { return DisplayData(b.c, choices, ui); }
    static std::vector<float> Series(const GraphRun& run, Index series)
    {
        return run.GraphArray.Values(series, run.LastStep());
    }
    // Mind the argument order: At takes the step first and the series second, while Values takes
    // the series first.
    static float Last(const GraphRun& run, Index series) { return run.GraphArray.At(run.LastStep(), series); }
};

TEST(GraphInterval, FollowsTheResolutionTheWindowAndTheNextTenthAbove)
{
    struct Case
    {
        Index total;
        std::int32_t graphRes;
        double width;
        bool relFrags;
        float interval;
    };
    // Each expected interval is the frags per point moved to the next tenth strictly above it, so
    // an exact tenth still moves up: 2.5 becomes 2.6 and 25 becomes 25.1. 1012 frags over 400
    // points give 2.53, which goes up to 2.6.
    const Case cases[] = {
        {10000, 400, 800, false, 25.1f},                                   // 25 goes up to 25.1
        {300, 400, 800, false, 1.1f},                                      // fewer frags than points: 1, made 1.1
        {1012, 400, 800, false, 2.6f},                                     // 2.53
        {1000, 400, 800, false, 2.6f},                                     // 2.5
        {7000, 1000, 700, false, 10.1f},                                   // the window is narrower than the resolution
        {7000, 1000, 699.6, false, 10.1f}, {100000, 400, 800, true, 1.1f}, // Rel. Frags takes one point per map
        {5, 400, 0, false, 5.1f},                                          // a window without width still has one point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_FLOAT_EQ(CalculateIntervalForGraphArray(c.total, c.graphRes, c.width, c.relFrags), c.interval);
    }
    // 418 is Int(10000 / 25.1 + 20) = Int(418.4), the same rule that gives the 412 steps of the
    // run over many small maps.
    EXPECT_EQ(StepCountFor(10000, 25.1f), 418);
}

// 5000 frags in one map: the interval stays 1.1 although 5000 / 400 would be far larger. The table
// size 4565 is Int(5000 / 1.1 + 20) = Int(4565.45).
TEST_F(GraphRunTest, ASingleMapIsSampledEvery1Point1FragsWhateverTheResolution)
{
    AddRunGame(b.c, 1, "cup");
    b.AddPlayer("Ann");
    b.AddPlayer("Bob");
    std::vector<FragRecord> frags;
    for (int i = 0; i < 5000; ++i)
        frags.push_back(i % 2 ? Kill(1, 2, i) : Kill(2, 1, i));
    b.AddMap(frags);
    choices.GraphGameID = 1;
    choices.GraphMapIndex = 0;
    const GraphRun run = Run();
    EXPECT_EQ(run.Choice, MapChoice::OneMapOfOneGame);
    EXPECT_FLOAT_EQ(run.GraphInterval, 1.1f);
    EXPECT_EQ(run.StepCount, 4565);
    EXPECT_FLOAT_EQ(Last(run, 1), 2500.0f);
    // A single map draws no map marks.
    EXPECT_EQ(run.MapStartCount(), 0);
}

// There are ten maps: seven in which Dan kills Ann, then one kill each by Ann, Bob (on patch ctf)
// and Cid. The replay order can then be read off who scores first.
TEST_F(GraphRunTest, LastXMapsReplaysTheNewestMapsOfThePatchNewestFirst)
{
    AddRunGame(b.c, 1, "cup");
    const Id ann = b.AddPlayer("Ann");
    const Id bob = b.AddPlayer("Bob");
    const Id cid = b.AddPlayer("Cid");
    const Id dan = b.AddPlayer("Dan");
    for (int m = 0; m < 7; ++m)
        b.AddMap({Kill(dan, ann, 1)});
    b.AddMap({Kill(ann, dan, 1)});
    b.AddMap({Kill(bob, dan, 1)}, 1, "dm1", "ctf");
    b.AddMap({Kill(cid, dan, 1)});

    // A fractional count of 2.5 replays the same three maps as 3.
    for (const double count : {3.0, 2.5}) {
        SCOPED_TRACE(count);
        choices.LastXMaps = true;
        choices.LastXMapsCount = count;
        const GraphRun run = Run();
        EXPECT_EQ(run.Choice, MapChoice::LastXMaps);
        EXPECT_EQ(run.MapsReplayed, 3);
        EXPECT_EQ(run.MapStartCount(), 0);
        // Maps 9, 8 and 7 in that order, each ending on a sample.
        EXPECT_THAT(Series(run, cid), ElementsAre(1, 1, 1, 1));
        // Bob's map is replayed second, so his series turns to 1 after Cid's, and Ann's turns
        // last.
        EXPECT_THAT(Series(run, bob), ElementsAre(0, 0, 1, 1));
        EXPECT_THAT(Series(run, ann), ElementsAre(0, 0, 0, 1));
        EXPECT_THAT(Series(run, dan), ElementsAre(0, 0, 0, 0));
    }

    // Only the maps of the chosen patch count.
    choices.Patch = "ctf";
    // Bob's is the only ctf map, so it is the one replayed even though the count allows three;
    // Cid's newer map adds nothing.
    choices.LastXMapsCount = 3;
    const GraphRun run = Run();
    EXPECT_EQ(run.MapsReplayed, 1);
    EXPECT_FLOAT_EQ(Last(run, bob), 1.0f);
    EXPECT_FLOAT_EQ(Last(run, cid), 0.0f);
}

// Only three samples come from four maps: the last map has Ann's single suicide at -1 and nobody
// above zero, so it adds no point.
TEST_F(GraphRunTest, RelFragsAddsOnePointPerMapInWhichSomeSeriesEndsAboveZero)
{
    AddRunGame(b.c, 1, "cup");
    const Id ann = b.AddPlayer("Ann");
    const Id bob = b.AddPlayer("Bob");
    const Id cid = b.AddPlayer("Cid");
    // repeat and join build a map's frags in blocks, keeping the blocks in the order given.
    const auto repeat = [](int n, FragRecord frag) {
        return std::vector<FragRecord>(static_cast<std::size_t>(n), frag);
    };
    const auto join = [](std::vector<std::vector<FragRecord>> parts) {
        std::vector<FragRecord> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Ann ends the maps at +4, -2, +6 and -1; the series above zero average 4, 2, 3 and nothing.
    b.AddMap(join({repeat(4, Kill(ann, bob, 1)), repeat(4, Kill(bob, ann, 2))}));
    b.AddMap(join({repeat(2, Suicide(ann, 3)), repeat(2, Kill(bob, cid, 4))}));
    b.AddMap(join({repeat(6, Kill(ann, cid, 5)), repeat(1, Kill(bob, cid, 6)), repeat(2, Kill(cid, bob, 7))}));
    b.AddMap({Suicide(ann, 8)});
    choices.TypeOfScoreId = TypeId::RelFrags;
    const GraphRun run = Run();
    EXPECT_FLOAT_EQ(run.GraphInterval, 1.1f);
    EXPECT_EQ(run.LastStep(), 3);
    // The expected values match each map's frags divided by that map's average above zero,
    // averaged over the maps where that ratio is above zero. Bob has 1, 1 and 1/3, giving 7/9. Ann
    // has 1 and 2, with her -2 map left out, giving 1.5. Cid only has 2/3 from the third map.
    EXPECT_THAT(Series(run, ann), Pointwise(FloatNear(1e-5f), std::vector<float>{1.0f, 1.0f, 1.5f}));
    EXPECT_THAT(Series(run, bob), Pointwise(FloatNear(1e-5f), std::vector<float>{1.0f, 1.0f, 7.0f / 9.0f}));
    EXPECT_THAT(Series(run, cid), Pointwise(FloatNear(1e-5f), std::vector<float>{0.0f, 0.0f, 2.0f / 3.0f}));
}

// Single-player series: one per weapon giving the player's net frags with it as a percentage of
// her net total, and one more, titled All Frags, for her share of all frags in the map.
TEST_F(GraphRunTest, SinglePlayerSeriesAreWeaponSharesAndTheShareOfAllFrags)
{
    CollectionBuilder five(5);
    AddRunGame(five.c, 1, "cup");
    const Id ann = five.AddPlayer("Ann");
    const Id bob = five.AddPlayer("Bob");
    five.AddMap({Kill(ann, bob, 1, 3), Kill(ann, bob, 2, 3), Suicide(ann, 3, 3), Kill(ann, bob, 4, 5),
                 Kill(ann, bob, 5, 3), Kill(bob, ann, 6, 1)});
    choices.Mode = GraphMode::SinglePlayer;
    choices.GraphGameID = 1;
    choices.GraphMapIndex = 0;
    choices.GraphSinglePlayer = ann;
    GraphRun run = DisplayData(five.c, choices, ui);
    ASSERT_EQ(run.LastStep(), 6);
    // The suicide uses weapon 3, so after three frags weapon 3 stands at 2 - 1 = 1 net, still
    // 100%. The weapon 5 kill then makes it 1 against 1, 50% each, and the next weapon 3 kill
    // makes it 2 against 1, 66.67% and 33.33%.
    EXPECT_THAT(Series(run, 3), Pointwise(FloatNear(0.01f), std::vector<float>{100, 100, 100, 50, 66.67f, 66.67f}));
    EXPECT_THAT(Series(run, 5), Pointwise(FloatNear(0.01f), std::vector<float>{0, 0, 0, 50, 33.33f, 33.33f}));
    // Bob's kill lowers Ann's share of all frags.
    EXPECT_THAT(Series(run, 6), Pointwise(FloatNear(0.01f), std::vector<float>{100, 100, 100, 100, 100, 75}));
    // The final 75 is Ann's net of 4 kills less 1 suicide = 3, out of the map's 4 once Bob's kill
    // is added.
    EXPECT_EQ(SeriesTitle(five.c, run, 6), "All Frags");
    EXPECT_EQ(SeriesTitle(five.c, run, 3), "Weapon3");

    // All players: every frag is one's own.
    choices.GraphSinglePlayer = 0;
    // With no player chosen, everyone's frags are pooled: weapon 3 has 2 net, weapon 5 has 1 and
    // Bob's weapon 1 kill has 1. Weapon 1 is therefore 1 of 4, 25%, and all frags belong to the
    // pool, 100%.
    run = DisplayData(five.c, choices, ui);
    EXPECT_FLOAT_EQ(Last(run, 6), 100.0f);
    EXPECT_FLOAT_EQ(Last(run, 1), 25.0f);
}

// Player p kills the dummy p times, so player p's last value is p and the ranking is known in
// advance.
TEST_F(GraphRunTest, TheDrawingKeepsTheSeriesWithTheHighestLastValues)
{
    AddRunGame(b.c, 1, "cup");
    std::vector<FragRecord> frags;
    for (int p = 1; p <= 30; ++p)
        b.AddPlayer("P" + std::to_string(p));
    const Id dummy = b.AddPlayer("Dummy");
    for (int p = 1; p <= 30; ++p)
        for (int k = 0; k < p; ++k)
            frags.push_back(Kill(p, dummy, k));
    b.AddMap(frags);
    const GraphRun run = Run();
    // MaxGraphPlayer is read when ShownSeries is called, after the run, so one run can be cut to
    // different limits.
    b.c.KVOptions.MaxGraphPlayer = 20;
    std::vector<Index> best;
    // With room for 20, the shown series are the 20 highest, 30 down to 11, listed from the
    // highest value.
    for (Index p = 30; p > 10; --p)
        best.push_back(p);
    EXPECT_THAT(ShownSeries(b.c, run), ElementsAreArray(best));

    b.c.KVOptions.MaxGraphPlayer = 30;
    const std::vector<Index> all = ShownSeries(b.c, run);
    ASSERT_EQ(all.size(), 30u);
    // When all 30 fit, the list starts at 1 and ends at 30 rather than following the values.
    EXPECT_EQ(all.front(), 1);
    EXPECT_EQ(all.back(), 30);

    // Hidden players are not drawn.
    b.c.PlayerVisibleFlags[30] = false;
    EXPECT_EQ(ShownSeries(b.c, run).size(), 29u);
}

// 1000 maps of two kills each give 2000 frags, sampled every 5.1.
TEST_F(GraphRunTest, ARunOverManySmallMapsKeepsEverySample)
{
    AddRunGame(b.c, 1, "cup");
    const Id ann = b.AddPlayer("Ann");
    const Id bob = b.AddPlayer("Bob");
    for (int m = 0; m < 1000; ++m)
        b.AddMap({Kill(ann, bob, 1), Kill(ann, bob, 2)});
    const GraphRun run = Run();
    EXPECT_FLOAT_EQ(run.GraphInterval, 5.1f);
    // A table of Int(2000 / 5.1 + 20) steps would stop the graph after 412 of the 1000 maps.
    EXPECT_EQ(run.StepCount, 412);
    EXPECT_EQ(run.MapsReplayed, 1000);
    // Every map ends on a sample, so 1000 maps need more than the 412 steps sized from the frag
    // total. LastStep above 1000 shows that the later samples are kept.
    EXPECT_GT(run.LastStep(), 1000);
    EXPECT_FLOAT_EQ(Last(run, ann), 2000.0f);
    // Progress and window events per map.
    EXPECT_EQ(ui.processEventsCalls, 1000);
    EXPECT_EQ(ui.lastProgressMax, 0);
}

TEST_F(GraphRunTest, EachCategoryFollowsItsOwnRuleWithAndWithoutAWeapon)
{
    AddRunGame(b.c, 1, "cup");
    const Id a = b.AddPlayer("Ann");
    const Id bb = b.AddPlayer("Bob");
    const Id c = b.AddPlayer("Cid");
    const Id d = b.AddPlayer("Dan");
    const Id pickup = b.AddCategory("Pickup", shared::TypeOfScoreType::ScoreEvent);
    b.AddMap({
        GameStart(),
        Kill(a, bb, 1, 1),
        Kill(a, bb, 2, 1),
        Kill(a, bb, 3, 2),
        Kill(d, a, 4, 1),
        Kill(c, d, 5, 1),
        Kill(c, d, 6, 1),
        Suicide(c, 7, 3),
        Suicide(c, 8, 3),
        Suicide(c, 9, 3),
        ScoreEvent(TypeId::FCapture, a, 0, 5, 10),
        ScoreEvent(TypeId::FCapture, bb, 0, 3, 11),
        ScoreEvent(pickup, d, 0, 2, 12, 2),
        Event(shared::EventCode::PlayerLeft, bb, 13),
        GameEnd(14),
    });
    // Each case gives the category, the graph's weapon (0 for all) and the last values. Rank works
    // out as kills less deaths less suicides: Ann 3 - 1 = 2, Bob 0 - 3 = -3, Cid 2 - 0 - 3 = -1,
    // Dan 1 - 2 = -1. Dan's efficiency is 1 kill against 2 deaths, a third.
    struct Case
    {
        Id type;
        Id weapon;
        std::vector<float> expected; // Ann, Bob, Cid, Dan
    };
    // Cid's three suicides use weapon 3, so Frags gives Cid 2 - 3 = -1 over all weapons but 2 for
    // weapon 1. Total adds the score events to Frags: Ann 3 + 5 = 8, Dan 1 + 2 = 3.
    const Case cases[] = {
        {TypeId::Kill, 0, {3, 0, 2, 1}},
        {TypeId::Kill, 1, {2, 0, 2, 1}},
        {TypeId::Deaths, 0, {1, 3, 0, 2}},
        {TypeId::Suicide, 0, {0, 0, 3, 0}},
        {TypeId::Suicide, 1, {0, 0, 0, 0}},
        {TypeId::Frags, 0, {3, 0, -1, 1}},
        {TypeId::Frags, 1, {2, 0, 2, 1}},
        // 3 kills and 1 death: 75; no kills: 0; more suicides than kills: 0.
        {TypeId::Efficiency, 0, {75, 0, 0, 100.0f / 3.0f}},
        {TypeId::Rank, 0, {2, -3, -1, -1}},
        {TypeId::Time, 0, {0, 0, 0, 0}},
        {TypeId::FPH, 0, {0, 0, 0, 0}},
        {TypeId::MapsPlayed, 0, {0, 0, 0, 0}},
        {TypeId::FCapture, 0, {5, 3, 0, 0}},
        // Score events count whatever the weapon.
        {TypeId::FCapture, 1, {5, 3, 0, 0}},
        {pickup, 0, {0, 0, 0, 2}},
        {TypeId::ModTotal, 0, {5, 3, 0, 2}},
        {TypeId::Total, 0, {8, 3, -1, 3}},
        {TypeId::Total, 1, {7, 3, 2, 3}},
    };
    for (const Case& test : cases) {
        // The trace names the category, so a failing row shows up by name and weapon rather than
        // by position.
        SCOPED_TRACE(CategoryName(b.c, test.type) + " weapon " + std::to_string(test.weapon));
        choices.TypeOfScoreId = test.type;
        choices.GraphWeapon = test.weapon;
        const GraphRun run = Run();
        EXPECT_THAT((std::vector<float>{Last(run, a), Last(run, bb), Last(run, c), Last(run, d)}),
                    Pointwise(FloatNear(1e-4f), test.expected));
    }
}

// Two games over three maps; Idle is a player with no frags at all.
TEST_F(GraphRunTest, SkillStartsAt1500AndEndsAtTheTablesSkill)
{
    AddRunGame(b.c, 1, "cup");
    AddRunGame(b.c, 2, "league");
    const Id ann = b.AddPlayer("Ann");
    const Id bob = b.AddPlayer("Bob");
    const Id cid = b.AddPlayer("Cid");
    b.AddPlayer("Idle");
    b.AddMap({Kill(ann, bob, 1), Kill(ann, bob, 2), Kill(bob, ann, 3)}, 1);
    b.AddMap({Kill(cid, ann, 1), Event(shared::EventCode::PlayerLeft, ann, 2), Kill(bob, cid, 3), Suicide(cid, 4),
              Kill(ann, bob, 5)},
             2);
    b.AddMap({Kill(cid, bob, 1), Kill(cid, ann, 2)}, 2);
    choices.TypeOfScoreId = TypeId::Skill;
    const GraphRun run = Run();

    // Cid plays from the second map on: 1500 until then.
    const std::vector<float> cidSeries = Series(run, cid);
    ASSERT_GT(cidSeries.size(), 3u);
    EXPECT_FLOAT_EQ(cidSeries[0], 1500.0f);
    EXPECT_NE(cidSeries.back(), 1500.0f);
    // A player who never plays stays at 1500 and is not drawn.
    EXPECT_THAT(ShownSeries(b.c, run), ElementsAre(ann, bob, cid));

    // The main table is built only after the run, from the same collection. Its Skill cell must
    // match the graph's last value to within 0.01, so both must arrive at the same rating.
    Calculation table(b.c);
    table.Recalculate();
    for (const Id p : {ann, bob, cid})
        EXPECT_NEAR(Last(run, p), table.Cell(p, TypeId::Skill), 0.01) << p;
}

TEST_F(GraphRunTest, AFormulaFollowsTheEnginesValueAtEverySample)
{
    AddRunGame(b.c, 1, "cup");
    const Id ann = b.AddPlayer("Ann", 0);
    const Id clan = b.AddClan("Red Clan");
    const Id bob = b.AddPlayer("Bob", clan);
    const Id cid = b.AddPlayer("Cid", clan);
    // Kill x 2 + Frags
    const Id formula = AddFormula(
        b, "Double", {{0, 0, TypeId::Kill, 0}, {0, 2, 3, 0}, {0, 1, 2, 0}, {0, 2, 1, 0}, {0, 0, TypeId::Frags, 0}});
    // Ann kills with weapons 1 and 2 and then suicides: 2 kills and 1 net frag give 2 x 2 + 1 = 5.
    // Bob's single kill of Cid gives 3.
    b.AddMap({Kill(ann, bob, 1, 1), Kill(ann, bob, 2, 2), Suicide(ann, 3), Kill(bob, cid, 4), Kill(cid, ann, 5)});
    choices.TypeOfScoreId = formula;
    GraphRun run = Run();
    EXPECT_TRUE(run.FormulaRun);
    EXPECT_FLOAT_EQ(Last(run, ann), 2 * 2 + 1);
    EXPECT_FLOAT_EQ(Last(run, bob), 2 * 1 + 1);
    // The formula moves with the samples: Ann's first sample follows her first kill.
    EXPECT_FLOAT_EQ(Series(run, ann).front(), 2 * 1 + 1);

    // The graph's weapon reaches the formula's replay.
    choices.GraphWeapon = 2;
    // With weapon 2 only, Ann is expected at 1 kill and 1 frag, giving 3.
    run = Run();
    EXPECT_FLOAT_EQ(Last(run, ann), 2 * 1 + 1);

    // Clan series show the clan's value.
    choices.GraphWeapon = 0;
    choices.ClanTeamScores = true;
    // Bob and Cid share the clan: 2 kills and 2 frags between them give 2 x 2 + 2 = 6.
    run = Run();
    EXPECT_TRUE(run.ClanMode);
    EXPECT_FLOAT_EQ(Last(run, clan), 2 * 2 + 2);
    EXPECT_FLOAT_EQ(Last(run, 0), 0.0f);
}

TEST_F(GraphRunTest, CtfSeriesAreTheTeamsOfTheKillersLastTeamInTheMap)
{
    AddRunGame(b.c, 1, "cup");
    const Id ann = b.AddPlayer("Ann");
    const Id bob = b.AddPlayer("Bob");
    const Id cid = b.AddPlayer("Cid");
    const Id dan = b.AddPlayer("Dan");
    constexpr std::int32_t Blue = 1, Red = 2;
    // Ann and Bob join as Red, and Ann switches to Blue after the three kills. Cid and Dan never
    // get a team.
    b.AddMap(
        {
            Event(shared::EventCode::PlayerConnectedWithTeam, ann, 0, Red),
            Event(shared::EventCode::PlayerConnectedWithTeam, bob, 0, Red),
            Kill(ann, bob, 1), // Ann's last team is Blue: counts for Blue, a death for Red
            Kill(bob, ann, 2), Kill(bob, ann, 3), Event(shared::EventCode::TeamChange, ann, 4, Blue),
            Kill(cid, dan, 5), // no team: Unknown, a death for Blue
        },
        1, "ctf1", "", Members({"Ann"}), Members({"Bob"}));
    b.AddMap({Kill(ann, bob, 1)}, 1, "dm2");
    choices.CtfTeamScores = true;
    choices.GraphGameID = 1;
    choices.GraphMapIndex = 0;

    choices.TypeOfScoreId = TypeId::Kill;
    // Kills: Ann's one counts for Blue, her last team, Bob's two count for Red and Cid's one for
    // Unknown, giving 1, 2, 1.
    GraphRun run = Run();
    EXPECT_TRUE(run.GraphCTFActive);
    EXPECT_EQ(run.CtfScoresEnabled, std::optional<bool>(true));
    EXPECT_THAT(
        (std::vector<float>{Last(run, CtfSeries::Blue), Last(run, CtfSeries::Red), Last(run, CtfSeries::Unknown)}),
        ElementsAre(1, 2, 1));
    EXPECT_EQ(SeriesTitle(b.c, run, CtfSeries::Unknown), "Unknown");

    choices.TypeOfScoreId = TypeId::Deaths;
    // Deaths: Ann's two and Dan's one go to Blue, and Bob's one to Red, giving 3, 1, 0.
    run = Run();
    EXPECT_THAT(
        (std::vector<float>{Last(run, CtfSeries::Blue), Last(run, CtfSeries::Red), Last(run, CtfSeries::Unknown)}),
        ElementsAre(3, 1, 0));

    // A map without teams switches the CTF entry off: the run plots players.
    choices.GraphMapIndex = 1;
    run = Run();
    EXPECT_FALSE(run.GraphCTFActive);
    EXPECT_EQ(run.CtfScoresEnabled, std::optional<bool>(false));
    // A game or all games disable it too.
    choices.GraphMapIndex = -1;
    EXPECT_EQ(Run().CtfScoresEnabled, std::optional<bool>(false));
    // One map of all games leaves it as it is.
    choices.GraphGameID = -1;
    choices.GraphMapIndex = 0;
    // One map of all games neither enables nor disables the entry, so CtfScoresEnabled stays
    // empty.
    run = Run();
    EXPECT_FALSE(run.CtfScoresEnabled.has_value());
    EXPECT_FALSE(run.GraphCTFActive);
}

TEST_F(GraphRunTest, ClanSeriesCoverEveryClanAndThePlayersWithoutOne)
{
    AddRunGame(b.c, 1, "cup");
    const Id first = b.AddClan("First");
    b.AddClan("Second");
    const Id third = b.AddClan("Third");
    const Id ann = b.AddPlayer("Ann", third); // a clan id above the number of players
    const Id bob = b.AddPlayer("Bob", first);
    const Id loner = b.AddPlayer("Loner");
    // Ann of Third kills Bob and Loner, Loner kills Ann and Bob kills Ann. Third has 2, First 1,
    // and the no-clan series 0 holds Loner's 1.
    b.AddMap({Kill(ann, bob, 1), Kill(ann, loner, 2), Kill(loner, ann, 3), Kill(bob, ann, 4)});
    choices.ClanTeamScores = true;
    const GraphRun run = Run();
    EXPECT_TRUE(run.ClanMode);
    EXPECT_FLOAT_EQ(Last(run, third), 2.0f);
    EXPECT_FLOAT_EQ(Last(run, first), 1.0f);
    EXPECT_FLOAT_EQ(Last(run, 0), 1.0f);
    EXPECT_EQ(SeriesTitle(b.c, run, 0), "No Clan");
    EXPECT_EQ(SeriesTitle(b.c, run, third), "Third");
    // Second has no players and is not shown; the rest come in id order, with series 0 first.
    EXPECT_THAT(ShownSeries(b.c, run), ElementsAre(0, first, third));

    // Without clans the entry is switched off and the run plots players.
    CollectionBuilder noClans;
    AddRunGame(noClans.c, 1, "cup");
    noClans.AddPlayer("Ann");
    noClans.AddPlayer("Bob");
    noClans.AddMap({Kill(1, 2, 1)});
    // The same choices, clan scores on, over a collection with no clans.
    const GraphRun players = DisplayData(noClans.c, choices, ui);
    EXPECT_FALSE(players.ClanScoresAvailable);
    EXPECT_FALSE(players.ClanMode);
    EXPECT_FLOAT_EQ(players.GraphArray.At(players.LastStep(), 1), 1.0f);
}

TEST_F(GraphRunTest, MapsAreChosenByModeWithTheirMarks)
{
    // Three games in table order 7, 3, 9, with maps added out of that order; game 9 never gets a
    // map.
    AddRunGame(b.c, 7, "week1");
    AddRunGame(b.c, 3, "week2");
    AddRunGame(b.c, 9, "empty");
    const Id ann = b.AddPlayer("Ann");
    const Id bob = b.AddPlayer("Bob");
    b.AddMap({Kill(ann, bob, 1)}, 3, "q2dm1");
    b.AddMap({Kill(ann, bob, 1), Kill(ann, bob, 2)}, 7, "Q2DM1");
    // This map is on patch other, so it drops out of every run filtered to the empty patch.
    b.AddMap({Kill(ann, bob, 1)}, 7, "q2dm2", "other");
    b.AddMap({Kill(ann, bob, 1)}, 3, "q2dm3");

    // All games: a mark per game in the game table's order, also for a game without maps.
    GraphRun run = Run();
    EXPECT_EQ(run.Choice, MapChoice::AllGames);
    EXPECT_THAT(run.MapStartLabels, ElementsAre("week1", "week2", "empty"));
    // All four maps replay, and FragTotal 5 is the sum of their frags.
    EXPECT_EQ(run.MapsReplayed, 4);
    EXPECT_EQ(run.FragTotal, 5);

    // One game: a mark per map of the patch, labelled with the map's name.
    choices.GraphGameID = 7;
    choices.Patch = "";
    run = Run();
    EXPECT_EQ(run.Choice, MapChoice::OneGame);
    EXPECT_THAT(run.MapStartLabels, ElementsAre("Q2DM1"));
    EXPECT_EQ(run.FragTotal, 2);

    // All games with a patch: the total is every stored frag, whatever the patch.
    choices.GraphGameID = -1;
    // Keeping the empty patch over all games replays three maps but still reports all 5 stored
    // frags.
    run = Run();
    EXPECT_EQ(run.MapsReplayed, 3);
    EXPECT_EQ(run.FragTotal, 5);

    // Maps by map names: the name ignoring case, game by game, marks labelled with the game.
    choices.Patch = std::string(shared::AllPatches);
    choices.Mode = GraphMode::MapsByNames;
    choices.GraphMapName = "Q2dm1";
    // Q2dm1 matches both q2dm1 and Q2DM1: 1 + 2 = 3 frags, all Ann's. The labels follow the game
    // table, week1 before week2, although week2's map was added first.
    run = Run();
    EXPECT_EQ(run.Choice, MapChoice::MapsByNames);
    EXPECT_THAT(run.MapStartLabels, ElementsAre("week1", "week2"));
    EXPECT_EQ(run.FragTotal, 3);
    EXPECT_FLOAT_EQ(Last(run, ann), 3.0f);

    // A map index outside the maps replays nothing.
    choices.Mode = GraphMode::OverTime;
    choices.GraphMapIndex = 12;
    run = Run();
    EXPECT_EQ(run.MapsReplayed, 0);
    // GraphStep stays at 1 when no map is replayed.
    EXPECT_EQ(run.GraphStep, 1);
}

TEST_F(GraphRunTest, WeaponsAndPlayersCountKillsMinusSuicidesPerWeapon)
{
    AddRunGame(b.c, 1, "cup");
    const Id ann = b.AddPlayer("Ann");
    const Id bob = b.AddPlayer("Bob");
    b.AddMap(
        {Kill(ann, bob, 1, 2), Kill(ann, bob, 2, 2), Suicide(ann, 3, 2), Kill(bob, ann, 4, 3), Suicide(bob, 5, 1)});
    choices.Mode = GraphMode::WeaponsAndPlayers;
    const GraphRun run = Run();
    EXPECT_EQ(run.LastStep(), 0); // no samples
    EXPECT_EQ(run.WeaponPlayerFragsAt(ann, 2), 1);
    EXPECT_EQ(run.WeaponPlayerFragsAt(bob, 3), 1);
    EXPECT_EQ(run.WeaponPlayerFragsAt(bob, 1), -1);
    // Weapon 3 is marked as seen through Bob's kill alone.
    EXPECT_TRUE(run.WeaponSeen[3]);
}

// Everything of a recalculation's results and selection that a table view reads.
struct TableState
{
    // FragTot is copied row by row with both tops inclusive, so every cell up to RowTop and
    // ColumnTop is compared.
    std::vector<float> fragTot;
    // Player pairs are stored as first, second and value, in ForEach order.
    std::vector<std::array<std::int32_t, 3>> pairs;
    // Weapon statistics are flattened by row, then by weapon up to WeaponTop, then by each kind
    // below WeaponStatKind::Top.
    std::vector<std::int32_t> weaponStats;
    std::vector<std::int32_t> current;
    std::vector<std::int32_t> teams;
    std::vector<float> relFrags;
    std::vector<std::int32_t> activeRows;
    std::vector<bool> typeHasData;
    Index selectedMapIndex = 0;
    Id selectedMapID = 0;
    Id selectedGameID = 0;
    Id weaponFilter = 0;
    bool clansAsPlayers = false;
    shared::TableView view{};
    std::string patch;
    // The defaulted equality compares every member, so one changed value or selection field fails
    // the comparison.
    bool operator==(const TableState&) const = default;

    TableState(const Calculation& calc, const store::Collection& c)
    {
        const stats::StatisticsResults& r = calc.results;
        for (Index row = 0; row <= r.FragTot.RowTop(); ++row)
            for (Index col = 0; col <= r.FragTot.ColumnTop(); ++col)
                fragTot.push_back(r.FragTot(row, col));
        r.PlayerVsPlayer.ForEach([&](const stats::PairTable::Entry& e) {
            pairs.push_back({e.First, e.Second, e.Value});
        });
        for (Index row = 0; row <= r.WeaponStats.RowTop(); ++row)
            for (Index w = 0; w <= r.WeaponStats.WeaponTop(); ++w)
                for (int kind = 0; kind < stats::WeaponStatKind::Top; ++kind)
                    weaponStats.push_back(r.WeaponStats(row, w, kind));
        current = r.Map.CurPlayersOfMap;
        for (Index row = 0; row <= r.RowTop(); ++row)
            teams.push_back(r.Map.PlayerTeam(row));
        relFrags = r.RelFrags;
        activeRows = r.ActiveRows;
        // This comes from the collection, not the results, so a run that marks categories in the
        // shared collection shows as a difference.
        typeHasData = c.TypeHasData;
        selectedMapIndex = calc.selection.SelectedMapIndex;
        selectedMapID = calc.selection.SelectedMapID;
        selectedGameID = calc.selection.SelectedGameID;
        weaponFilter = calc.selection.WeaponFilter;
        clansAsPlayers = calc.selection.ClansAsPlayers;
        view = calc.selection.CurrentView;
        patch = calc.selection.SelectedPatch;
    }
};

TEST_F(GraphRunTest, AGraphRunLeavesTheMainTablesResultsAndSelectionAlone)
{
    AddRunGame(b.c, 1, "cup");
    const Id clan = b.AddClan("Clan");
    const Id ann = b.AddPlayer("Ann", clan);
    const Id bob = b.AddPlayer("Bob");
    // A formula of its own, so that formula runs are among those checked.
    const Id formula = AddFormula(b, "Twice", {{0, 0, TypeId::Kill, 0}, {0, 2, 3, 0}, {0, 1, 2, 0}});
    b.AddMap({Event(shared::EventCode::PlayerConnectedWithTeam, ann, 0, 1), Kill(ann, bob, 1), Kill(bob, ann, 2, 2)}, 1,
             "ctf1", "", Members({"Ann"}), Members({"Bob"}));
    b.AddMap({Kill(ann, bob, 1), Suicide(bob, 2), Kill(ann, bob, 3)}, 1, "dm2");

    Calculation table(b.c);
    // The table gets a view, weapon filter and map that differ from the defaults, so a run that
    // resets the selection would be noticed.
    table.selection.CurrentView = shared::TableView::Ranking;
    table.selection.WeaponFilter = 2;
    table.selection.SelectedMapIndex = 1;
    // The map id is kept in step with index 1.
    table.selection.SelectedMapID = b.c.MapIDs[1];
    table.Recalculate();
    const TableState before(table, b.c);

    // Each type is run with and without clans, over all games and over the first map of game 1.
    // CTF is on exactly when clans are off, so each type goes through both the CTF path and the
    // clan path.
    for (const Id type : {TypeId::Kill, TypeId::Skill, TypeId::RelFrags, formula}) {
        for (const bool clans : {false, true}) {
            choices.TypeOfScoreId = type;
            choices.ClanTeamScores = clans;
            choices.GraphGameID = -1;
            choices.GraphMapIndex = -1;
            // The run's result is discarded; only its effect on the table and the collection
            // matters here.
            Run();
            choices.GraphGameID = 1;
            choices.GraphMapIndex = 0;
            choices.CtfTeamScores = !clans;
            Run();
        }
    }
    // The table is not recalculated, so the stored results and the selection themselves must be
    // unchanged.
    EXPECT_TRUE(TableState(table, b.c) == before);
}

} // namespace
