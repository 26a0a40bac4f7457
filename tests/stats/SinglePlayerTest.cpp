/*
 * Tests the Single Player debrief that CalculateSinglePlayer builds for one position in a display
 * list. It covers the weapon rows with efficiency and shares, the opponents and killers tables,
 * the player's high-score lines, and the per-map series with its totals, best, worst, averages and
 * last three results. Most tests fill a ResultsBuilder directly. The map tests first size the
 * series with ReDimSinglePlayerData and then feed it one map at a time through PlayMap. The first
 * argument of CalculateSinglePlayer is a position in the display list, not a row: with display {2,
 * 1, ...}, position 1 is row 1.
 */
#include "ResultsBuilder.h"

#include "stats/SinglePlayer.h"

#include <gtest/gtest.h>

namespace {

using namespace statstest;
namespace Cat = shared::TypeOfScoreId;
using stats::DebriefCell;
using stats::WeaponStatKind::Deaths;
using stats::WeaponStatKind::Kills;
using stats::WeaponStatKind::Suicides;

// N makes a numeric cell and T a text cell, so each expected array states which kind every cell
// must hold.
DebriefCell N(double value) { return value; }
DebriefCell T(const char* text) { return std::string(text); }

// Appends one map to the series as a Single Player replay would: the results hold only
// that map's figures.
void PlayMap(ResultsBuilder& b, Index mapIndex, const std::vector<std::pair<Index, float>>& values)
{
    // Clearing the active rows first means the append sees only the rows given for this map.
    b.results.ActiveRows.clear();
    std::fill(b.results.PlayerActive.begin(), b.results.PlayerActive.end(), 0);
    for (const auto& [row, value] : values) {
        // The value goes into the current sort category, which is the category the series records.
        b.Tot(row, b.collection.SortByTypeOfScore) = value;
    }
    stats::AppendMapToSinglePlayerSeries(b.collection, b.results, mapIndex);
    for (const auto& [row, value] : values) {
        // Each written row is zeroed afterwards, so the next map starts from zero in FragTot.
        b.results.FragTot.ClearRow(row);
    }
}

void SetMaps(ResultsBuilder& b, const std::vector<std::string>& names)
{
    b.collection.MapCount = static_cast<Index>(names.size());
    // Maps are indexed from 0 here, matching the mapIndex that PlayMap passes.
    b.collection.MapNames = names;
}

TEST(SinglePlayer, WeaponRowsWithSharesAndEfficiency)
{
    ResultsBuilder b({"Ann", "Bob"}, {}, {"Axe", "Gun", "Rocket", "Nail"});
    b.Tot(1, Cat::Frags) = 8;
    b.Tot(1, Cat::Total) = 10; // own total: Total when not 0
    b.Tot(2, Cat::Frags) = 10; // Bob's Total is 0, so his Frags count
    b.Weapon(1, 1, Kills) = 1;
    b.Weapon(1, 1, Suicides) = 3; // net -2: listed last
    b.Weapon(1, 2, Kills) = 5;
    b.Weapon(1, 2, Deaths) = 5;
    b.Weapon(1, 3, Kills) = 5;
    b.Weapon(1, 3, Deaths) = 0;
    b.Weapon(1, 4, Deaths) = 7; // deaths but no kill: not listed
    b.Weapon(2, 2, Kills) = 10;

    const std::vector<Index> display = {1, 2};
    // Position 0 of display {1, 2} is Ann, and no high-score columns are asked for.
    stats::CalculateSinglePlayer(0, b.collection, b.results, display, std::vector<Id>{});

    const stats::StatisticsResults& r = b.results;
    // Nail has deaths but no kills and is left out. The other three weapons are listed by net,
    // kills minus suicides, highest first.
    ASSERT_EQ(r.SinglePlayerWeaponRows, 3);
    // Gun and Rocket tie on 5: ascending weapon order. Shares: 100 x 5 / 10; weapon totals
    // over everybody's total of 20: Gun 15, Rocket 5, Axe -2.
    const std::array<DebriefCell, 6> gun = {N(2), N(5), N(5), T("50.00"), T("50"), T("75")};
    const std::array<DebriefCell, 6> rocket = {N(3), N(5), N(0), T("100.00"), T("50"), T("25")};
    const std::array<DebriefCell, 6> axe = {N(1), N(-2), N(0), N(0), T("-20"), T("-10")};
    EXPECT_EQ(r.SinglePlayerWeapons[1], gun);
    EXPECT_EQ(r.SinglePlayerWeapons[2], rocket);
    EXPECT_EQ(r.SinglePlayerWeapons[3], axe);
    // The efficiency is also stored as a number in WeaponStats, with 0 for the Axe.
    EXPECT_EQ(r.WeaponStats(1, 2, stats::WeaponStatKind::SinglePlayerEfficiency), 50);
    EXPECT_EQ(r.WeaponStats(1, 3, stats::WeaponStatKind::SinglePlayerEfficiency), 100);
    EXPECT_EQ(r.WeaponStats(1, 1, stats::WeaponStatKind::SinglePlayerEfficiency), 0);
}

TEST(SinglePlayer, SharesAreZeroWhenTheTotalsAre)
{
    ResultsBuilder b({"Ann"}, {}, {"Axe"});
    b.Weapon(1, 1, Kills) = 2;
    // A net of 0 is still listed because there was a kill. With every total at 0, each share is
    // the number 0 rather than text.
    b.Weapon(1, 1, Suicides) = 2;
    stats::CalculateSinglePlayer(0, b.collection, b.results, std::vector<Index>{1}, std::vector<Id>{});
    const std::array<DebriefCell, 6> axe = {N(1), N(0), N(0), N(0), N(0), N(0)};
    ASSERT_EQ(b.results.SinglePlayerWeaponRows, 1);
    EXPECT_EQ(b.results.SinglePlayerWeapons[1], axe);

    ResultsBuilder none({"Ann"});
    stats::CalculateSinglePlayer(0, none.collection, none.results, std::vector<Index>{1}, std::vector<Id>{});
    // A player with no weapon activity gets no weapon rows.
    EXPECT_EQ(none.results.SinglePlayerWeaponRows, 0);
}

TEST(SinglePlayer, OpponentsWithBalanceAndKillRatio)
{
    ResultsBuilder b({"Me", "A", "B", "C", "D", "E", "Hidden"});
    b.Kills(1, 1, 3); // himself: never listed
    b.Kills(1, 2, 4);
    b.Kills(2, 1, 3); // 4 / 3
    b.Kills(1, 3, 4);
    b.Kills(3, 1, 2); // 4 / 2 = 2, same kills as A: display order kept
    b.Kills(4, 1, 5); // only killed me
    b.Kills(1, 5, 6); // never killed back
    b.Kills(1, 7, 9); // not in the display list
    b.Activate(6);
    // The display positions are A 0, Me 1, B 2, C 3, D 4 and E 5, so position 1 below is Me.
    const std::vector<Index> display = {2, 1, 3, 4, 5, 6};
    stats::CalculateSinglePlayer(1, b.collection, b.results, display, std::vector<Id>{});

    const stats::StatisticsResults& r = b.results;
    // The opponent count is the last index of a 0-based table, so 3 means four rows. E took part
    // but neither killed Me nor was killed by Me, so E has no row.
    ASSERT_EQ(r.SinglePlayerOpponentCount, 3);
    // The rows come in kills order: D with 6, then A and B on 4 in display order, then C on 0. The
    // columns are display position, my kills, their kills of me, balance and ratio. A's ratio 4/3
    // shows as the text "1.333" and whole ratios as numbers; with no deaths, as for D, the ratio
    // is the kill count, and C's 0/5 gives 0.
    const std::array<DebriefCell, 5> expected[] = {
        {N(4), N(6), N(0), N(6), N(6)},
        {N(0), N(4), N(3), N(1), T("1.333")},
        {N(2), N(4), N(2), N(2), N(2)},
        {N(3), N(0), N(5), N(-5), N(0)},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.SinglePlayerOpponents[static_cast<std::size_t>(i)], expected[i]) << i;
    }

    ResultsBuilder alone({"Me", "Other"});
    stats::CalculateSinglePlayer(0, alone.collection, alone.results, std::vector<Index>{1, 2}, std::vector<Id>{});
    // With no kills either way there is no opponent row, and the count is -1.
    EXPECT_EQ(alone.results.SinglePlayerOpponentCount, -1);
}

TEST(SinglePlayer, KillersMostDeathsFirst)
{
    ResultsBuilder b({"Me", "A", "B", "C", "D", "Hidden"});
    b.Kills(1, 1, 3); // himself: never listed
    b.Kills(2, 1, 3);
    b.Kills(3, 1, 3); // ties with A: display order kept
    b.Kills(4, 1, 5);
    b.Kills(1, 5, 6); // killed by me only: no killer
    b.Kills(6, 1, 9); // not in the display list
    // The positions are B 0, Me 1, A 2, C 3 and D 4.
    const std::vector<Index> display = {3, 1, 2, 4, 5};
    stats::CalculateSinglePlayer(1, b.collection, b.results, display, std::vector<Id>{});

    const stats::StatisticsResults& r = b.results;
    // There are three killer rows, with the count again the last index. C comes first with 5
    // (position 3), then B and A with 3 each in display order. D, killed only by Me, has no row.
    ASSERT_EQ(r.SinglePlayerFavouriteCount, 2);
    const std::array<DebriefCell, 3> expected[] = {{N(3), N(5), N(0)}, {N(0), N(3), N(0)}, {N(2), N(3), N(0)}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.SinglePlayerFavourites[static_cast<std::size_t>(i)], expected[i]) << i;
    }

    // Nobody killed C: no row, and the rows of the debrief before are gone.
    stats::CalculateSinglePlayer(3, b.collection, b.results, display, std::vector<Id>{});
    EXPECT_EQ(r.SinglePlayerFavouriteCount, -1);
    // A debrief with no killers empties the vector left by the previous call, not just the count.
    EXPECT_TRUE(r.SinglePlayerFavourites.empty());
}

TEST(SinglePlayer, HighScoreLinesOfThePlayer)
{
    ResultsBuilder b({"Ann", "ann", "Bob"}, {}, {"Axe"});
    b.Tot(1, Cat::Kill) = 12;
    // "ann" ties Ann on 12 kills, and Ann's Kill line is still expected.
    b.Tot(2, Cat::Kill) = 12;
    b.Tot(3, Cat::Deaths) = 4;
    // 725 seconds is 12 minutes and 5 seconds, shown below as 0:12:05.
    b.Tot(1, Cat::Time) = 725;
    b.Weapon(1, 1, Kills) = 3;
    const std::vector<Index> display = {1, 2, 3};
    const std::vector<Id> columns = {Cat::Kill, Cat::Deaths, Cat::Time};

    stats::CalculateSinglePlayer(0, b.collection, b.results, display, columns);
    const stats::StatisticsResults& r = b.results;
    // Entry 0 of the lines is empty and the count is the last index. Ann has no Deaths line, and
    // the weapon line comes after the category lines.
    EXPECT_EQ(r.SinglePlayerHighScoreCount, 3);
    EXPECT_EQ(r.SinglePlayerHighScores, (std::vector<std::string>{"", "Kill [12]", "Time [0:12:05]", "Axe [3]"}));
    EXPECT_GT(r.HighScoreCount, 3); // the high-score table was rebuilt on the way

    stats::CalculateSinglePlayer(2, b.collection, b.results, display, columns);
    // For Bob at position 2 only his Deaths line appears.
    EXPECT_EQ(b.results.SinglePlayerHighScores, (std::vector<std::string>{"", "Deaths [4]"}));
}

TEST(SinglePlayer, PerMapSeriesTotalsBestWorstAverageAndLastThree)
{
    ResultsBuilder b({"Ann", "Bob"});
    // "dm4" and "DM4" fall into one group below, so map names are compared without case.
    SetMaps(b, {"dm4", "q2dm1", "DM4", "dm4", "e1m1", "e1m1"});
    b.collection.SortByTypeOfScore = Cat::Frags;
    stats::ReDimSinglePlayerData(b.collection, b.results);
    PlayMap(b, 0, {{1, 10}, {2, 4}});
    // Bob's 0 under Frags is not recorded, which leaves one map in his series.
    PlayMap(b, 1, {{1, 7}, {2, 0}}); // Bob's 0 is no result
    PlayMap(b, 2, {{1, 20}});
    PlayMap(b, 3, {{1, 30}});
    PlayMap(b, 4, {{1, 2}});
    PlayMap(b, 5, {{1, -2}}); // e1m1 averages exactly 0
    EXPECT_EQ(b.results.SinglePlayerMapCount(1), 6);
    EXPECT_EQ(b.results.SinglePlayerMapCount(2), 1);

    stats::CalculateSinglePlayer(0, b.collection, b.results, std::vector<Index>{1, 2}, std::vector<Id>{});
    const stats::StatisticsResults& r = b.results;

    // There are three groups, in order of first play: dm4, q2dm1 and e1m1. The first column is the
    // index of the group's first map.
    ASSERT_EQ(r.SinglePlayerMapRows, 3);
    using Row = std::array<float, stats::MapTableColumn::Count>;
    // map, total, played, best, worst, average, last, second last, third last, 0
    EXPECT_EQ(r.SinglePlayerMapTable[1], (Row{0, 60, 3, 30, 10, 20, 30, 20, 10, 0}));
    // Played once, q2dm1 has an average of 0 in the table and zeros for the missing earlier
    // results.
    EXPECT_EQ(r.SinglePlayerMapTable[2], (Row{1, 7, 1, 7, 7, 0, 7, 0, 0, 0}));
    // e1m1 is maps 4 and 5 with 2 and -2: total 0, average 0, last -2, then 2, and no third
    // result.
    EXPECT_EQ(r.SinglePlayerMapTable[3], (Row{4, 0, 2, 2, -2, 0, -2, 2, 0, 0}));

    ASSERT_EQ(r.SinglePlayerMapScoreCount, 6);
    std::vector<float> scores;
    for (Index m = 1; m <= 6; ++m) {
        // Each score row holds the value and its index in Ann's series, and the loop checks that
        // the index points at the same value.
        scores.push_back(r.SinglePlayerMapScores[static_cast<std::size_t>(m)][0]);
        const float map = r.SinglePlayerMapScores[static_cast<std::size_t>(m)][1];
        const float value = r.SinglePlayerMapScores[static_cast<std::size_t>(m)][0];
        EXPECT_EQ(b.results.SinglePlayerMaps[1][static_cast<std::size_t>(map)].Value, value);
    }
    // The scores come out sorted ascending.
    EXPECT_EQ(scores, (std::vector<float>{-2, 2, 7, 10, 20, 30}));

    // dm4 averages 20; q2dm1 was played once and e1m1 averages 0: both dropped.
    ASSERT_EQ(r.SinglePlayerMapAverageCount, 1);
    EXPECT_EQ(r.SinglePlayerMapAverages[1][0], 20);
    // The name carries the play count in brackets.
    EXPECT_EQ(r.SinglePlayerMapAverageNames[static_cast<std::size_t>(r.SinglePlayerMapAverages[1][1])], "dm4[3]");
}

TEST(SinglePlayer, NegativeAveragesStayOnlyWithoutAZeroBeforeThem)
{
    struct Case
    {
        std::vector<float> e1m1; // played twice
        std::size_t kept;
    };
    // {2, -2} averages 0, so only dm4 is kept; {-1, -1} averages -1 and is kept after dm4.
    const Case cases[] = {{{2, -2}, 1}, {{-1, -1}, 2}};
    for (const Case& c : cases) {
        ResultsBuilder b({"Ann"});
        SetMaps(b, {"dm4", "dm4", "e1m1", "e1m1"});
        stats::ReDimSinglePlayerData(b.collection, b.results);
        PlayMap(b, 0, {{1, 4}});
        PlayMap(b, 1, {{1, 6}});
        PlayMap(b, 2, {{1, c.e1m1[0]}});
        PlayMap(b, 3, {{1, c.e1m1[1]}});
        stats::CalculateSinglePlayer(0, b.collection, b.results, std::vector<Index>{1}, std::vector<Id>{});
        const stats::StatisticsResults& r = b.results;
        ASSERT_EQ(static_cast<std::size_t>(r.SinglePlayerMapAverageCount), c.kept);
        // dm4, with 4 and 6, averages 5 and comes first in both cases.
        EXPECT_EQ(r.SinglePlayerMapAverages[1][0], 5);
        if (c.kept == 2) {
            EXPECT_EQ(r.SinglePlayerMapAverages[2][0], -1);
            EXPECT_EQ(r.SinglePlayerMapAverageNames[static_cast<std::size_t>(r.SinglePlayerMapAverages[2][1])],
                      "e1m1[2]");
        }
    }
}

TEST(SinglePlayer, SeriesTakesOnlyResultsOfPlayerRows)
{
    ResultsBuilder b({"Ann", "Bob", "Cy"}, {"Clan"});
    SetMaps(b, {"dm1"});
    b.collection.SortByTypeOfScore = Cat::Skill;
    stats::ReDimSinglePlayerData(b.collection, b.results);
    const Index clanRow = b.collection.PlayerCount + 1;
    // Skill values can be fractional, and the clan row gets a value too.
    PlayMap(b, 0, {{1, 1500}, {2, 1512.5f}, {3, 0}, {clanRow, 1490}});
    PlayMap(b, -1, {{1, 1499}}); // a range of frags that is not one map
    // Ann's series ends up holding only the -1 entry, without her result from map 0.
    EXPECT_EQ(b.results.SinglePlayerMaps[1], (std::vector<stats::SinglePlayerMapEntry>{{1499, -1}}));
    EXPECT_EQ(b.results.SinglePlayerMaps[2], (std::vector<stats::SinglePlayerMapEntry>{{1512.5f, 0}}));
    // Cy's 0 counts as a result here, unlike Bob's 0 under Frags in the series test above, and the
    // clan row gets no series at all.
    EXPECT_EQ(b.results.SinglePlayerMapCount(3), 1);
    EXPECT_EQ(b.results.SinglePlayerMapCount(clanRow), 0);

    stats::CalculateSinglePlayer(0, b.collection, b.results, std::vector<Index>{1}, std::vector<Id>{});
    ASSERT_EQ(b.results.SinglePlayerMapRows, 1);
    // The table keeps -1 as the map index of that group.
    EXPECT_EQ(b.results.SinglePlayerMapTable[1][0], -1);
    EXPECT_EQ(b.results.SinglePlayerMapScoreCount, 1);
    // One result gives no average.
    EXPECT_EQ(b.results.SinglePlayerMapAverageCount, 0);

    // Asking for the clan row gives no map rows.
    stats::CalculateSinglePlayer(0, b.collection, b.results, std::vector<Index>{clanRow}, std::vector<Id>{});
    EXPECT_EQ(b.results.SinglePlayerMapRows, 0);
    EXPECT_EQ(b.results.SinglePlayerMapScoreCount, 0);
}

} // namespace

// The Single Player view prepares for its one row; the debrief pages prepare once for the list.
// Both must give every row the same debrief.
TEST(SinglePlayer, OneRowPreparedAloneMatchesTheListPreparedOnce)
{
    ResultsBuilder b({"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus"}, {}, {"Axe", "Gun", "Rocket"});
    SetMaps(b, {"dm4", "dm6", "DM4"});
    b.collection.SortByTypeOfScore = Cat::Frags;
    PlayMap(b, 0, {{1, 5}, {2, 3}});
    PlayMap(b, 1, {{1, -1}, {3, 7}});
    PlayMap(b, 2, {{1, 2}, {2, 4}});
    b.Kills(1, 2, 4);
    b.Kills(2, 1, 3);
    b.Kills(1, 3, 2);
    b.Kills(4, 1, 5);
    b.Kills(3, 3, 1);
    b.Kills(5, 2, 0); // a pair met with no count
    b.Kills(6, 1, 2); // Fay is not listed
    b.Kills(1, 7, 1);
    for (Index row = 1; row <= 7; ++row) {
        // The values vary by row, so ranks and ties differ from player to player.
        b.Tot(row, Cat::Frags) = static_cast<float>(row * 3 % 7);
        b.Tot(row, Cat::Kill) = static_cast<float>(row % 4);
        // Each row gets its kills, deaths and suicides on three different weapons.
        b.Weapon(row, 1 + row % 3, Kills) = static_cast<std::int32_t>(row);
        b.Weapon(row, 1 + (row + 1) % 3, Deaths) = 2;
        b.Weapon(row, 1 + (row + 2) % 3, Suicides) = 1;
    }
    const std::vector<Index> display = {3, 1, 7, 2, 4, 5};
    const std::vector<Id> columns = {Cat::Frags, Cat::Kill};

    // PrepareDebriefs computes once the parts shared by the whole list. Passing its result instead
    // of the columns must leave every table the same.
    const stats::DebriefCommon common = stats::PrepareDebriefs(b.collection, b.results, display, columns);
    // The positions run from -1 to display.size(), one step past each end, so out-of-range
    // positions must agree as well.
    for (Index position = -1; position <= static_cast<Index>(display.size()); ++position) {
        SCOPED_TRACE(position);
        stats::CalculateSinglePlayer(position, b.collection, b.results, display, common);
        // The copy slices off everything but the Single Player tables and keeps them by value, so
        // the next call can't overwrite them, while alone is a reference to the live results.
        const stats::SinglePlayerTables listed = b.results;
        stats::CalculateSinglePlayer(position, b.collection, b.results, display, columns);
        const stats::SinglePlayerTables& alone = b.results;
        EXPECT_EQ(alone.SinglePlayerWeapons, listed.SinglePlayerWeapons);
        EXPECT_EQ(alone.SinglePlayerWeaponRows, listed.SinglePlayerWeaponRows);
        EXPECT_EQ(alone.SinglePlayerOpponents, listed.SinglePlayerOpponents);
        EXPECT_EQ(alone.SinglePlayerOpponentCount, listed.SinglePlayerOpponentCount);
        EXPECT_EQ(alone.SinglePlayerFavourites, listed.SinglePlayerFavourites);
        EXPECT_EQ(alone.SinglePlayerFavouriteCount, listed.SinglePlayerFavouriteCount);
        EXPECT_EQ(alone.SinglePlayerHighScores, listed.SinglePlayerHighScores);
        EXPECT_EQ(alone.SinglePlayerMapTable, listed.SinglePlayerMapTable);
        EXPECT_EQ(alone.SinglePlayerMapScores, listed.SinglePlayerMapScores);
        EXPECT_EQ(alone.SinglePlayerMapAverages, listed.SinglePlayerMapAverages);
        EXPECT_EQ(alone.SinglePlayerMapAverageNames, listed.SinglePlayerMapAverageNames);
    }
    // Ann's debrief has something in every table, so the comparison above compared something.
    stats::CalculateSinglePlayer(1, b.collection, b.results, display, columns);
    EXPECT_EQ(b.results.SinglePlayerOpponentCount, 3);
    EXPECT_EQ(b.results.SinglePlayerFavouriteCount, 1);
    EXPECT_GT(b.results.SinglePlayerWeaponRows, 0);
    EXPECT_GT(b.results.SinglePlayerMapRows, 0);
}
