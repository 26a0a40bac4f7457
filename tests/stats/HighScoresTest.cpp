/*
 * CalculateHighScores fills results.HighScores for the displayed rows only: for each chosen score
 * column, and for each weapon's frags, suicides and deaths, it lists every row holding the best
 * value. Slot 0 holds an empty entry, and HighScoreCount counts the entries after it.
 * ResultsBuilder sets player, clan and weapon totals. Entries() checks that layout and strips slot
 * 0 before comparing.
 */
#include "ResultsBuilder.h"

#include "stats/HighScores.h"

#include <gtest/gtest.h>

namespace {

using namespace statstest;
namespace Cat = shared::TypeOfScoreId;
using stats::HighScoreEntry;
using stats::WeaponStatKind::Deaths;
using stats::WeaponStatKind::Kills;
using stats::WeaponStatKind::Suicides;

// Checks slot 0 and the size against HighScoreCount, and returns only the real entries.
std::vector<HighScoreEntry> Entries(const stats::StatisticsResults& r)
{
    EXPECT_EQ(r.HighScores.size(), static_cast<std::size_t>(r.HighScoreCount) + 1);
    EXPECT_EQ(r.HighScores[0], HighScoreEntry{});
    return {r.HighScores.begin() + 1, r.HighScores.end()};
}

TEST(HighScores, ListsTheHoldersOfEachCategoryAndWeaponSortedByName)
{
    // Rows 1 to 4 are Bob, anna, Zed and Carl; the third list gives weapons 1 and 2, Axe and Gun.
    ResultsBuilder b({"Bob", "anna", "Zed", "Carl"}, {}, {"Axe", "Gun"});
    b.Tot(1, Cat::Kill) = 7;
    b.Tot(3, Cat::Kill) = 7; // a tie: two holders
    b.Tot(2, Cat::Kill) = 2;
    b.Tot(1, Cat::Frags) = -1; // all Frags 0 or negative: no entry
    b.Tot(1, Cat::Efficiency) = 66.67f;
    b.Tot(2, Cat::RelFrags) = 0.5f;
    b.Tot(3, Cat::Time) = 725;
    b.Tot(1, Cat::MapsPlayed) = 9; // never listed
    b.Tot(4, Cat::Kill) = 99;      // Carl is not displayed
    // Weapon frags are kills minus suicides: Axe gives Bob 3 - 1 = 2 and anna 2, a tie, while Gun
    // gives Zed 1 - 1 = 0, which is not listed.
    b.Weapon(1, 1, Kills) = 3;
    b.Weapon(1, 1, Suicides) = 1;
    b.Weapon(2, 1, Kills) = 2; // Axe frags: Bob 2, anna 2
    b.Weapon(3, 2, Kills) = 1;
    b.Weapon(3, 2, Suicides) = 1; // Gun frags 0: no entry
    b.Weapon(3, 2, Deaths) = 4;
    b.Weapon(2, 2, Suicides) = 2;

    const std::vector<Index> display = {1, 2, 3};
    const std::vector<Id> columns = {Cat::Kill,     Cat::Frags, Cat::Efficiency, Cat::Skill,
                                     Cat::RelFrags, Cat::Time,  Cat::MapsPlayed, Cat::FCapture};
    stats::CalculateHighScores(b.collection, b.results, display, columns);

    // Values are formatted per column: 725 seconds show as "0:12:05" and 0.5 as ".5". Skill is
    // 1500 for all three, a three-way tie. FCapture, all zero, yields no entry.
    const std::vector<HighScoreEntry> expected = {
        {"anna", "1500", "Skill", ""}, // everybody starts at 1500
        {"anna", ".5", "Rel. Frags", ""}, {"anna", "2", "Axe", ""},     {"anna", "2", "Gun (Suicides)", ""},
        {"Zed", "7", "Kill", ""},         {"Zed", "1500", "Skill", ""}, {"Zed", "0:12:05", "Time", ""},
        {"Zed", "4", "Gun (Deaths)", ""}, {"Bob", "7", "Kill", ""},     {"Bob", "66.67", "Efficiency", ""},
        {"Bob", "1500", "Skill", ""},     {"Bob", "2", "Axe", ""},      {"Bob", "1", "Axe (Suicides)", ""},
    };
    EXPECT_EQ(Entries(b.results), expected);
}

TEST(HighScores, EmptyWithoutDisplayedRowsAndNamedByClanForClanRows)
{
    ResultsBuilder b({"A", "B"}, {"Red Dragons", "Blue Moon"});
    // Clan rows come after the player rows, so they are named by clan instead of player.
    const Index dragons = b.collection.PlayerCount + 1;
    b.Tot(dragons, Cat::Kill) = 4;
    b.Tot(dragons + 1, Cat::Kill) = 1;
    const std::vector<Id> columns = {Cat::Kill};

    // With no displayed rows, only the empty slot 0 remains.
    stats::CalculateHighScores(b.collection, b.results, std::vector<Index>{}, columns);
    EXPECT_EQ(b.results.HighScoreCount, 0);
    EXPECT_EQ(b.results.HighScores.size(), 1u);

    stats::CalculateHighScores(b.collection, b.results, std::vector<Index>{dragons, dragons + 1}, columns);
    // Only the best Kill value, 4, is listed.
    EXPECT_EQ(Entries(b.results), (std::vector<HighScoreEntry>{{"Red Dragons", "4", "Kill", ""}}));
}

TEST(HighScores, TableGrowsWithTheHolders)
{
    // Everybody ties in every weapon section: more entries than weapons x players.
    ResultsBuilder b({"A", "B"}, {}, {"Axe"});
    const std::vector<Index> display = {1, 2};
    for (Index p = 1; p <= 2; ++p) {
        b.Tot(p, Cat::Kill) = 1;
        b.Tot(p, Cat::Deaths) = 1;
        b.Weapon(p, 1, Kills) = 2;
        b.Weapon(p, 1, Deaths) = 1;
        b.Weapon(p, 1, Suicides) = 1;
    }
    stats::CalculateHighScores(b.collection, b.results, display, std::vector<Id>{Cat::Kill, Cat::Deaths});
    // Worked count: Kill, Deaths and the Axe sections for frags (2 - 1 = 1), deaths and suicides
    // each have two tied holders, so 5 × 2 = 10 entries.
    EXPECT_EQ(b.results.HighScoreCount, 10);
}

} // namespace
