// The graphs window's rules without widgets: which modes exclude which, what the lists show, the
// map grid switches, the "Last x Maps" answer, the maps-by-name list and the drill-down.

#include "stats/StatsFixture.h"
#include "stats/graph/GraphWindowState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace statstest;
using namespace stats::graph;
using ::testing::ElementsAre;

// The entries and lists a state leaves checked, greyed, hidden.
struct WindowMarks
{
    // Checked and Disabled collect entries whose Checked flag is set or whose Enabled flag is
    // clear. Hidden and Greyed collect lists that are not shown or not enabled. The defaulted
    // equality lets one comparison cover all four sets.
    std::set<GraphEntry> Checked, Disabled;
    std::set<GraphList> Hidden, Greyed;
    friend bool operator==(const WindowMarks&, const WindowMarks&) = default;
};

// Casts every index below GraphEntryCount and GraphListCount to its enum, so it relies on both
// enums running densely from zero. Only the exceptions are recorded, so anything absent from a set
// is unchecked and enabled, or shown and enabled.
WindowMarks MarksOf(const GraphWindowState& state)
{
    WindowMarks marks;
    for (std::size_t i = 0; i < GraphEntryCount; ++i) {
        const auto entry = static_cast<GraphEntry>(i);
        if (state.Entry(entry).Checked)
            marks.Checked.insert(entry);
        if (!state.Entry(entry).Enabled)
            marks.Disabled.insert(entry);
    }
    for (std::size_t i = 0; i < GraphListCount; ++i) {
        const auto list = static_cast<GraphList>(i);
        if (!state.List(list).Shown)
            marks.Hidden.insert(list);
        if (!state.List(list).Enabled)
            marks.Greyed.insert(list);
    }
    return marks;
}

// One value per toggle, so a case can list its clicks as data and ClickEntry replays them in
// order.
enum class Click { SinglePlayer, MapsByNames, LastX, WeaponsAndPlayers, Ctf, Clan };

void ClickEntry(GraphWindowState& state, Click click)
{
    switch (click) {
    case Click::SinglePlayer: state.ToggleSinglePlayer(); break;
    case Click::MapsByNames: state.ToggleMapsByNames(); break;
    case Click::LastX: state.ToggleLastXMaps(); break;
    case Click::WeaponsAndPlayers: state.ToggleWeaponsAndPlayers(); break;
    case Click::Ctf: state.ToggleCtfScores(); break;
    case Click::Clan: state.ToggleClanScores(); break;
    }
}

using E = GraphEntry;
using L = GraphList;
// The entries every case expects checked besides its own, for a state built with true as its
// second argument.
const std::set<GraphEntry> GridOn = {E::Gridlines, E::Footer};

// A scenario applied to a fresh state: the clicks in order, then the mode and the exact marks
// expected. Name is streamed with any failure.
struct ModeCase
{
    const char* Name;
    std::vector<Click> Clicks;
    GraphMode Mode;
    WindowMarks Marks;
};

TEST(GraphWindowStateTest, ModeEntriesExcludeEachOtherAndShowTheirLists)
{
    // Takes the set by value, so each case gets its own copy with the grid entries merged in.
    const auto with = [](std::set<GraphEntry> entries) {
        entries.insert(GridOn.begin(), GridOn.end());
        return entries;
    };
    // Worked example: the clan case clicks Ctf then Clan and expects only ClanScores checked
    // (CtfScores is cleared), SinglePlayer disabled and the mode still OverTime. A second click on
    // SinglePlayer, LastX or Ctf leads back to the load-time marks.
    const std::vector<ModeCase> cases = {
        {"at load", {}, GraphMode::OverTime, {with({}), {}, {L::ChooseSinglePlayer, L::MapsByNames}, {}}},
        {"single player",
         {Click::SinglePlayer},
         GraphMode::SinglePlayer,
         {with({E::SinglePlayer}),
          {E::WeaponsAndPlayers, E::LastXMaps, E::MapsByNames},
          {L::ChooseWeapon, L::ChooseRanking, L::MapsByNames},
          {}}},
        {"single player on and off",
         {Click::SinglePlayer, Click::SinglePlayer},
         GraphMode::OverTime,
         {with({}), {}, {L::ChooseSinglePlayer, L::MapsByNames}, {}}},
        {"maps by names",
         {Click::MapsByNames},
         GraphMode::MapsByNames,
         {with({E::MapsByNames}),
          {E::SinglePlayer, E::LastXMaps, E::WeaponsAndPlayers},
          {L::ChooseDate, L::ChooseMap, L::ChooseSinglePlayer},
          {}}},
        {"last x maps greys the game and map lists, keeps the mode",
         {Click::LastX},
         GraphMode::OverTime,
         {with({E::LastXMaps}),
          {E::SinglePlayer, E::WeaponsAndPlayers, E::MapsByNames},
          {L::ChooseSinglePlayer, L::MapsByNames},
          {L::ChooseDate, L::ChooseMap}}},
        {"last x maps off again",
         {Click::LastX, Click::LastX},
         GraphMode::OverTime,
         {with({}), {}, {L::ChooseSinglePlayer, L::MapsByNames}, {}}},
        {"weapons and players",
         {Click::WeaponsAndPlayers},
         GraphMode::WeaponsAndPlayers,
         {with({E::WeaponsAndPlayers}),
          {E::SinglePlayer, E::MapsByNames, E::LastXMaps},
          {L::ChooseWeapon, L::ChooseRanking, L::ChooseSinglePlayer, L::MapsByNames},
          {}}},
        {"clan scores take the CTF scores' place",
         {Click::Ctf, Click::Clan},
         GraphMode::OverTime,
         {with({E::ClanScores}), {E::SinglePlayer}, {L::ChooseSinglePlayer, L::MapsByNames}, {}}},
        {"CTF scores leave single player but not its lists",
         {Click::SinglePlayer, Click::Ctf},
         GraphMode::OverTime,
         {with({E::CtfScores}),
          {E::SinglePlayer, E::WeaponsAndPlayers, E::LastXMaps, E::MapsByNames},
          {L::ChooseWeapon, L::ChooseRanking, L::MapsByNames},
          {}}},
        {"CTF scores off gives single player back",
         {Click::Ctf, Click::Ctf},
         GraphMode::OverTime,
         {with({}), {}, {L::ChooseSinglePlayer, L::MapsByNames}, {}}},
    };
    // A new state per case keeps clicks from leaking between cases. Because whole sets are
    // compared, any extra checked, disabled, hidden or greyed item fails the case.
    for (const ModeCase& c : cases) {
        GraphWindowState state({}, true);
        for (const Click click : c.Clicks)
            ClickEntry(state, click);
        EXPECT_EQ(state.Mode(), c.Mode) << c.Name;
        EXPECT_TRUE(MarksOf(state) == c.Marks) << c.Name;
    }
}

// The maps-by-name mode is that entry's own: single player switched on over it (possible once CTF
// scores went off again) takes the mark but the window stays in the names' list.
TEST(GraphWindowStateTest, MapsByNamesModeIsLeftOnlyByItsOwnEntry)
{
    GraphWindowState state({}, true);
    // MapsByNames checks its entry, and Ctf disables SinglePlayer. A second Ctf click gives
    // SinglePlayer back, so the final click can check it, which clears the MapsByNames mark while
    // MapsByNamesMode stays true.
    for (const Click click : {Click::MapsByNames, Click::Ctf, Click::Ctf, Click::SinglePlayer})
        ClickEntry(state, click);
    EXPECT_FALSE(state.Entry(E::MapsByNames).Checked);
    EXPECT_TRUE(state.MapsByNamesMode());
    EXPECT_EQ(state.Mode(), GraphMode::SinglePlayer);
}

TEST(GraphWindowStateTest, GridlinesOffTakesTheFooterAndComesBackWithoutIt)
{
    GraphWindowState state({}, true);
    // Index 1 flips the legend on each click and returns nullopt. Index 0 returns the new grid
    // value, 0 and then 1.
    EXPECT_EQ(state.ClickMapGrid(1), std::nullopt);
    EXPECT_FALSE(state.GraphMapLegend());
    EXPECT_EQ(state.ClickMapGrid(1), std::nullopt);
    EXPECT_TRUE(state.GraphMapLegend());

    // Switching the grid off also clears the legend and disables Footer. Switching it back on
    // re-enables Footer, but the legend stays off.
    EXPECT_EQ(state.ClickMapGrid(0), 0);
    EXPECT_FALSE(state.GraphMapGrid());
    EXPECT_FALSE(state.GraphMapLegend());
    EXPECT_FALSE(state.Entry(E::Footer).Enabled);
    EXPECT_EQ(state.ClickMapGrid(0), 1);
    EXPECT_TRUE(state.GraphMapGrid());
    EXPECT_FALSE(state.GraphMapLegend());
    EXPECT_TRUE(state.Entry(E::Footer).Enabled);

    // Built with false, the state starts with Footer disabled and no map grid in the drawing
    // options.
    const GraphWindowState off({}, false);
    EXPECT_FALSE(off.Entry(E::Footer).Enabled);
    EXPECT_FALSE(off.DrawingOptions().GraphMapGrid);
}

TEST(GraphWindowStateTest, DrawingOptionsFollowTheAddEntriesAndGraphType)
{
    // ShowCurves starts on. After added entries 0 and 1 are toggled, the options show trend but
    // neither curves nor moving average, and graph type 1 gives ThreeD. Added() mirrors the same
    // ShowTrend.
    GraphWindowState state({.ShowCurves = true}, true);
    state.ToggleAdded(0);
    state.ToggleAdded(1);
    state.ChooseGraphType(1);
    const ChartOptions options = state.DrawingOptions();
    EXPECT_TRUE(options.ShowTrend);
    EXPECT_FALSE(options.ShowCurves);
    EXPECT_FALSE(options.ShowMovingAverage);
    EXPECT_TRUE(options.ThreeD);
    EXPECT_TRUE(state.Added().ShowTrend);
}

TEST(GraphWindowStateTest, ChartCountSelectsChartZeroExceptForFour)
{
    GraphWindowState state({}, true);
    // Selecting a chart answers with a message, while a count choice that keeps the selection
    // answers nullopt.
    EXPECT_EQ(state.SelectChart(2), "Chart 2 selected.");
    EXPECT_EQ(state.ChooseChartCount(2), std::nullopt);
    EXPECT_EQ(state.ChartCount(), 4);
    EXPECT_EQ(state.SelectedChart(), 2);
    // Count choice 2 means four charts and keeps chart 2 selected. Choice 1 means two charts and
    // resets the selection to 0, reported without a trailing period.
    EXPECT_EQ(state.ChooseChartCount(1), "Chart 0 selected");
    EXPECT_EQ(state.ChartCount(), 2);
    EXPECT_EQ(state.SelectedChart(), 0);
}

TEST(GraphWindowStateTest, RunChoicesCarryTheMenusAndARunSaysWhichRemainAvailable)
{
    GraphWindowState state({}, true);
    state.ToggleLastXMaps();
    state.ToggleCtfScores();
    // A negative score-type index yields TypeOfScoreId 1, and index 4 yields 5. A width of 40
    // pixels comes back as 100. The LastX and CTF toggles made just before are carried into the
    // choices.
    GraphChoices choices = state.RunChoices(-1, 40);
    EXPECT_EQ(choices.TypeOfScoreId, 1);
    EXPECT_TRUE(choices.LastXMaps);
    EXPECT_TRUE(choices.CtfTeamScores);
    EXPECT_FALSE(choices.ClanTeamScores);
    EXPECT_EQ(choices.WindowWidthPixels, 100);
    EXPECT_EQ(state.RunChoices(4, 900).TypeOfScoreId, 5);

    // A run with CTF scores disabled and clan scores unavailable disables both entries. It
    // unchecks ClanScores even though it was toggled on just before, so later run choices drop
    // clan team scores. The run's GraphMapIndex of 3 becomes the state's choice.
    GraphRun run;
    run.CtfScoresEnabled = false;
    run.ClanScoresAvailable = false;
    run.Choices.GraphMapIndex = 3;
    state.ToggleClanScores();
    state.TakeRun(run);
    EXPECT_FALSE(state.Entry(E::CtfScores).Enabled);
    EXPECT_FALSE(state.Entry(E::ClanScores).Checked);
    EXPECT_FALSE(state.Entry(E::ClanScores).Enabled);
    EXPECT_EQ(state.Choices().GraphMapIndex, 3);
    EXPECT_FALSE(state.RunChoices(0, 900).ClanTeamScores);

    // Index 0 is refused for both menus, and choosing patch 2 a second time in a row is also
    // refused.
    EXPECT_FALSE(state.ChooseWeapon(0));
    EXPECT_TRUE(state.ChooseWeapon(4));
    EXPECT_FALSE(state.ChoosePatch(0));
    EXPECT_TRUE(state.ChoosePatch(2));
    EXPECT_FALSE(state.ChoosePatch(2));
}

TEST(GraphWindowStateTest, LastXMapsAnswerGivesACountWithinTheMaps)
{
    struct Case
    {
        std::optional<std::string> Answer;
        Index Maps;
        double Count;
    };
    // Cases traced: "12" is capped at the 10 maps. "0", "-4", cancel, empty, "maps", "0x7", "4e-1"
    // (0.4) and the overflowing "1e999" all give the floor of 1. A leading number is kept when
    // text follows ("3 maps" gives 3, "7,5" gives 7), leading blanks and "+" are accepted, and
    // fractions stay (2.5). With 0 maps, "5" gives 1.
    const std::vector<Case> cases = {
        {"12", 10, 10},    {"0", 10, 1},    {std::nullopt, 10, 1}, {"", 10, 1},    {"3 maps", 10, 3},
        {" 2.5", 10, 2.5}, {"maps", 10, 1}, {"-4", 10, 1},         {"5", 0, 1},    {"1e3", 10, 10},
        {"4e-1", 10, 1},   {"+6", 10, 6},   {"0x7", 10, 1},        {"7,5", 10, 7}, {"1e999", 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LastXMapsCountFor(c.Answer, c.Maps), c.Count) << c.Answer.value_or("<cancel>");
    // The prompt embeds the map count as its maximum. Titles drop the decimals of a whole count
    // but keep those of 2.5.
    EXPECT_EQ(LastXMapsPrompt(10), "Input how many maps shall be displayed (max = 10)");
    EXPECT_EQ(LastXMapsTitle(1), "1");
    EXPECT_EQ(LastXMapsTitle(2.5), "2.5");
}

TEST(GraphWindowStateTest, TheListsFollowTheMainSelectionOutsideMapsByNames)
{
    struct Case
    {
        Id Game, Map;
        Index MapIndex;
        std::vector<FollowStep> Steps;
    };
    // No game selected gives both lists -1. A game with a map gives the date list -1 and the map
    // list the selection's map index, 5, not its map ID, 20. A game alone sends the date list to
    // game 3 with the flag true.
    const std::vector<Case> cases = {
        {-1, -1, -1, {{L::ChooseDate, -1, false}, {L::ChooseMap, -1, false}}},
        {3, 20, 5, {{L::ChooseDate, -1, false}, {L::ChooseMap, 5, false}}},
        {3, -1, -1, {{L::ChooseDate, 3, true}}},
    };
    // One state serves all three cases. After ToggleMapsByNames it returns no steps at all.
    GraphWindowState state({}, true);
    for (const Case& c : cases) {
        shared::SelectionState selection;
        selection.SelectedGameID = c.Game;
        selection.SelectedMapID = c.Map;
        selection.SelectedMapIndex = c.MapIndex;
        EXPECT_EQ(state.FollowSelection(selection), c.Steps) << c.Game << " " << c.Map;
    }
    state.ToggleMapsByNames();
    EXPECT_TRUE(state.FollowSelection(shared::SelectionState{}).empty());
}

TEST(GraphWindowStateTest, ChartPlacesShareTheWindowInOneTwoOrFourParts)
{
    // An outer size of 12000 x 7000 twips leaves 6000 for the charts, 3000 per row.
    EXPECT_EQ(ChartPlaces(1, 12000, 7000)[0], (ChartPlace{20, 350, 11960, 6000}));
    // Worked numbers: with two charts, each row takes 3000 of the 6000. Row two starts at 3380
    // (350 + 3000 + 30) and is 2980 high. Four charts halve the width to 5940, and the second
    // column starts at 5960.
    const auto two = ChartPlaces(2, 12000, 7000);
    EXPECT_EQ(two[0], (ChartPlace{20, 350, 11960, 3000}));
    EXPECT_EQ(two[1], (ChartPlace{20, 3380, 11960, 2980}));
    const auto four = ChartPlaces(4, 12000, 7000);
    EXPECT_EQ(four[0], (ChartPlace{20, 350, 5940, 3000}));
    EXPECT_EQ(four[1], (ChartPlace{20, 3380, 5940, 2980}));
    EXPECT_EQ(four[2], (ChartPlace{5960, 350, 5940, 3000}));
    EXPECT_EQ(four[3], (ChartPlace{5960, 3380, 5940, 2980}));

    // Charts fit only when the width exceeds 400 and the height exceeds 1700; 400 or 1700 exactly
    // is refused.
    EXPECT_TRUE(ChartsFit(401, 1701));
    EXPECT_FALSE(ChartsFit(400, 5000));
    EXPECT_FALSE(ChartsFit(5000, 1700));
}

// Two players are added before each test. Map() returns the index of a new map whose frags are all
// Ann killing Bob.
class GraphMapsFixture : public ::testing::Test
{
protected:
    CollectionBuilder b;
    Id ann = 0, bob = 0;

    void SetUp() override
    {
        ann = b.AddPlayer("Ann");
        bob = b.AddPlayer("Bob");
    }
    // A map of count kills.
    Index Map(Id game, const std::string& name, int count, const std::string& patch = "")
    {
        std::vector<shared::FragRecord> frags;
        for (int i = 0; i < count; ++i)
            frags.push_back(Kill(ann, bob, i));
        return b.AddMap(frags, game, name, patch);
    }
};

TEST_F(GraphMapsFixture, MapNamesAreCountedOnceWhateverTheirCaseAndKeepTheirBrackets)
{
    // Six maps, with names repeated across case and patch, plus one empty name.
    Map(1, "DM[1]", 1);
    Map(1, "dm2", 1);
    Map(2, "dm[1]", 1);
    Map(2, "", 1);
    Map(2, "DM2", 1, "ctf");
    Map(3, "dm[1]", 1, "ctf");

    // Names are grouped ignoring case, under the first spelling met, with the map count in
    // brackets. DM[1] spans games 1 to 3, and the empty name gets no entry.
    std::vector<std::string> texts;
    for (const MapNameEntry& entry : MapNameEntries(b.c, std::string(shared::AllPatches)))
        texts.push_back(entry.Text());
    EXPECT_THAT(texts, ElementsAre("DM[1] [3]", "dm2 [2]"));
    // Filtered to the ctf patch, the group takes that patch's own spelling, dm[1].
    const std::vector<MapNameEntry> ctf = MapNameEntries(b.c, "ctf");
    ASSERT_EQ(ctf.size(), 2u);
    EXPECT_EQ(ctf[1].Text(), "dm[1] [1]");

    // The name chosen is the entry's, not its text cut at a bracket.
    GraphWindowState state({}, true);
    // The chosen name keeps its bracket, so it comes from the entry and not from its display text.
    // Choosing nullopt clears it to an empty string.
    state.FillMapNames(b.c, std::string(shared::AllPatches));
    state.ChooseMapName(0);
    EXPECT_EQ(state.Choices().GraphMapName, "DM[1]");
    state.ChooseMapName(std::nullopt);
    EXPECT_EQ(state.Choices().GraphMapName, "");
}

TEST_F(GraphMapsFixture, TheListsCarryTheirIdsAsItemData)
{
    b.c.GameNames = {"cup", "league"};
    b.c.GameIDs = {4, 9};
    b.c.GameCount = 2;
    Map(4, "dm1", 1);
    Map(9, "dm2", 1, "ctf");
    Map(4, "dm3", 1, "ctf");
    // Game entries carry game IDs as data, headed by "All Games" with -1.
    EXPECT_THAT(GameListEntries(b.c),
                ElementsAre(ListEntry{"All Games", -1}, ListEntry{"cup", 4}, ListEntry{"league", 9}));

    struct Case
    {
        Id Game;
        std::string Patch;
        std::vector<ListEntry> Maps;
    };
    const std::string all(shared::AllPatches);
    // Map entries carry map indices as data, filtered by game and patch. An unknown game, 7,
    // leaves only "All Maps" with -1.
    const std::vector<Case> cases = {
        {-1, all, {{"All Maps", -1}, {"dm1", 0}, {"dm2", 1}, {"dm3", 2}}},
        {4, all, {{"All Maps", -1}, {"dm1", 0}, {"dm3", 2}}},
        {-1, "ctf", {{"All Maps", -1}, {"dm2", 1}, {"dm3", 2}}},
        {4, "ctf", {{"All Maps", -1}, {"dm3", 2}}},
        {7, all, {{"All Maps", -1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapListEntries(b.c, c.Game, c.Patch), c.Maps) << c.Game << " " << c.Patch;

    // A deleted player keeps his empty entry, so entries stay PlayerIDs.
    b.c.PlayerNames[static_cast<std::size_t>(ann)] = "";
    // Player entries are headed by "All Players" with 0. An emptied name still keeps its row and
    // ID.
    EXPECT_THAT(SinglePlayerEntries(b.c),
                ElementsAre(ListEntry{"All Players", 0}, ListEntry{"", ann}, ListEntry{"Bob", bob}));
    // Ranking entries run from score type 1 to LastTypeOfScoreID, one per ID, with the ID as data.
    EXPECT_EQ(RankingEntries(b.c).front(), (ListEntry{b.c.TypeOfScoreNames[1], 1}));
    EXPECT_EQ(RankingEntries(b.c).size(), static_cast<std::size_t>(b.c.LastTypeOfScoreID));
}

TEST_F(GraphMapsFixture, TheWeaponListOffersTheWeaponsTheLastRunMet)
{
    ASSERT_GE(b.c.WeaponCount, 3);
    const auto texts = [](const std::vector<ListEntry>& entries) {
        std::vector<std::string> shown;
        for (const ListEntry& entry : entries)
            shown.push_back(entry.Text + "=" + std::to_string(entry.Data));
        return shown;
    };
    std::vector<std::string> every{"All Weapons=0"};
    for (Index w = 1; w <= b.c.WeaponCount; ++w)
        every.push_back(b.c.WeaponNames[static_cast<std::size_t>(w)] + "=" + std::to_string(w));
    // Without a run, every weapon from 1 to WeaponCount is listed with its index as data, after
    // "All Weapons" with 0.
    EXPECT_EQ(texts(WeaponListEntries(b.c, nullptr)), every);
    GraphRun run;
    // A run that saw no weapon still lists them all. Once weapon 3 is marked seen, only it follows
    // "All Weapons".
    run.WeaponSeen.assign(static_cast<std::size_t>(b.c.WeaponCount) + 2, false);
    EXPECT_EQ(texts(WeaponListEntries(b.c, &run)), every);
    run.WeaponSeen[3] = true;
    EXPECT_THAT(texts(WeaponListEntries(b.c, &run)), ElementsAre("All Weapons=0", b.c.WeaponNames[3] + "=3"));
}

// Game 1: maps 0 and 1 of four frags each; game 2: map 2 of four frags.
TEST_F(GraphMapsFixture, ADoubleClickDrillsFromAllGamesToAGameToAMapAndBack)
{
    Map(1, "dm1", 4);
    Map(1, "dm2", 4);
    Map(2, "dm3", 4);
    using Kind = DrillDownStep::Kind;
    struct Case
    {
        const char* Name;
        Id Game;
        Index Map;
        double P;
        std::optional<DrillDownStep> Step;
    };
    // With maps four frags wide, P 5 falls in map 1 and P 9 in map 2, and P 40 lies past all 12
    // frags and falls back to map 0. With game 1 chosen, P 6 counts from game 1's first map and
    // lands in map 1. With game 2 chosen, P 1 lands in its first map, 2.
    const std::vector<Case> cases = {
        {"all games, a frag of map 1", -1, -1, 5, DrillDownStep{Kind::ChooseGame, 1, -1}},
        {"all games, a frag of map 2", -1, -1, 9, DrillDownStep{Kind::ChooseGame, 2, -1}},
        {"all games, beyond every map: map 0", -1, -1, 40, DrillDownStep{Kind::ChooseGame, 1, -1}},
        {"game 1 counts from its first map, map 0", 1, -1, 6, DrillDownStep{Kind::ChooseMap, 1, 1}},
        {"game 2 counts from its first frag", 2, -1, 1, DrillDownStep{Kind::ChooseMap, 2, 2}},
        {"a game that has no maps", 7, -1, 1, std::nullopt},
        {"one map of a game: back to the game", 2, 2, 1, DrillDownStep{Kind::BackToGame, 2, -1}},
        {"one map of all games: nothing", -1, 1, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        GraphWindowState state({}, true);
        // Choices() is assigned through, so it hands out the state's own choices for the
        // drill-down to read.
        state.Choices().GraphGameID = c.Game;
        state.Choices().GraphMapIndex = c.Map;
        EXPECT_EQ(state.DrillDown(b.c, c.P), c.Step) << c.Name;
    }

    // A grid that is off, the maps-by-names mode and an empty collection each give no drill-down
    // step.
    GraphWindowState gridOff({}, false);
    EXPECT_EQ(gridOff.DrillDown(b.c, 5), std::nullopt);
    GraphWindowState byNames({}, true);
    byNames.ToggleMapsByNames();
    EXPECT_EQ(byNames.DrillDown(b.c, 5), std::nullopt);
    EXPECT_EQ(GraphWindowState({}, true).DrillDown(store::Collection{}, 0), std::nullopt);
}

} // namespace
