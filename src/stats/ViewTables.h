#pragma once
// The tables that the views build from the results of a recalculation: clan and team sums,
// high scores, and the single-player series and debrief. They are part of the statistics
// results (StatisticsResults derives from them), so readers use the plain names
// (results.ClanScoreTop, results.HighScores, results.SinglePlayerWeapons).
//
// Tables numbered from 1 keep an empty row 0. Every table grows with its data; nothing is
// cut at a fixed count.

#include "shared/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace stats {

// Groups 0 .. ClanScoreTop. In the CTF Team Scores view group 0 is always the blue team and
// group 1 the red team.
struct ClanScoreTable
{
    shared::Index ClanScoreTop = -1; // -1 = no group
    // The group's ClanID; for the teams ClanCount + 1 (blue) and ClanCount + 2 (red). Either
    // way the index of the group's name in ClanNames.
    std::vector<shared::Id> ClanScoreIDs;
    std::vector<std::string> ClanScoreNames;                  // the clan's name, "Blue" or "Red"
    std::vector<std::vector<shared::Index>> ClanScoreMembers; // every member's row, in order
    std::vector<shared::Index> ClanScoreMemberCount;
    // Per group the whole-number value by category id 0 .. LastTypeOfScoreID (column 0 is 0).
    std::vector<std::vector<std::int32_t>> ClanScores;
};

struct HighScoreEntry
{
    std::string Name;     // the holder: a player's name, or a clan's when clans are listed as players
    std::string Value;    // the value as text
    std::string Category; // category name, weapon name, or weapon name + " (Deaths)" / " (Suicides)"
    std::string Extra;    // never written
    friend bool operator==(const HighScoreEntry&, const HighScoreEntry&) = default;
};

// Entries are rows 1 .. HighScoreCount, sorted by holder name; row 0 stays empty.
struct HighScoreTable
{
    std::vector<HighScoreEntry> HighScores = std::vector<HighScoreEntry>(1);
    shared::Index HighScoreCount = 0;
};

// A cell of the weapon and opponent tables: a number or a text, as each column says.
using DebriefCell = std::variant<double, std::string>;

// One map in a row's series: the row's value of the sort category in that map, and the map's
// index (-1 for a range of frags that is not one map).
struct SinglePlayerMapEntry
{
    float Value = 0;
    shared::Index MapIndex = -1;
    friend bool operator==(const SinglePlayerMapEntry&, const SinglePlayerMapEntry&) = default;
};

// Columns of SinglePlayerMapTable.
namespace MapTableColumn {
constexpr int MapIndex = 0; // map of the first entry with this name
constexpr int Total = 1;
constexpr int TimesPlayed = 2;
constexpr int Best = 3;
constexpr int Worst = 4;
constexpr int Average = 5; // 0 unless played more than once
constexpr int Last = 6;
constexpr int SecondLast = 7;
constexpr int ThirdLast = 8;
constexpr int Count = 10;
} // namespace MapTableColumn

struct SinglePlayerTables
{
    // The map series, sized by ReDimSinglePlayerData and appended after every map replayed in
    // the Single Player view: SinglePlayerMaps[row] holds the row's maps in replay order (the
    // series entries 1 .. SinglePlayerMapCount(row) are elements 0 .. count - 1).
    std::vector<std::vector<SinglePlayerMapEntry>> SinglePlayerMaps;
    shared::Index SinglePlayerMapCount(shared::Index row) const
    {
        return row >= 0 && row < static_cast<shared::Index>(SinglePlayerMaps.size())
                   ? static_cast<shared::Index>(SinglePlayerMaps[static_cast<std::size_t>(row)].size())
                   : 0;
    }

    // The debrief of one row, rebuilt by every CalculateSinglePlayer.

    // Rows 1 .. SinglePlayerWeaponRows, best net frags first. Columns: 0 WeaponID, 1 net frags
    // (kills - suicides), 2 deaths by the weapon, 3 efficiency text or the number 0, 4 share of
    // the row's own total in per cent (text) or the number 0, 5 share of the weapon in
    // everybody's total (text) or the number 0.
    std::vector<std::array<DebriefCell, 6>> SinglePlayerWeapons;
    shared::Index SinglePlayerWeaponRows = 0;

    // Rows 0 .. SinglePlayerOpponentCount (the index of the last row, -1 = none), most kills
    // first. Columns: 0 the opponent's position in the display list, 1 kills on him, 2 deaths
    // by him, 3 balance, 4 kill ratio (a number when whole, else its "0.###" text).
    std::vector<std::array<DebriefCell, 5>> SinglePlayerOpponents;
    shared::Index SinglePlayerOpponentCount = -1;

    // The killers: rows 0 .. SinglePlayerFavouriteCount (the index of the last row, -1 = none),
    // every other listed row that killed the player, most deaths first. Columns: 0 the killer's
    // position in the display list, 1 the deaths by him, 2 is 0.
    std::vector<std::array<DebriefCell, 3>> SinglePlayerFavourites;
    shared::Index SinglePlayerFavouriteCount = -1;

    // Entries 1 .. SinglePlayerHighScoreCount: category + " [" + value + "]".
    std::vector<std::string> SinglePlayerHighScores;
    shared::Index SinglePlayerHighScoreCount = 0;

    // Rows 1 .. SinglePlayerMapRows, one per map name (case-blind), in order of first play.
    std::vector<std::array<float, MapTableColumn::Count>> SinglePlayerMapTable;
    shared::Index SinglePlayerMapRows = 0;

    // Rows 1 .. SinglePlayerMapScoreCount, one per series entry, worst first:
    // column 0 the value, column 1 the map index, column 2 is 0.
    std::vector<std::array<float, 3>> SinglePlayerMapScores;
    shared::Index SinglePlayerMapScoreCount = 0;

    // Rows 1 .. SinglePlayerMapAverageCount, best first: column 0 the average of a map name
    // played more than once (three decimals), column 1 the index of its text in
    // SinglePlayerMapAverageNames (name + "[" + times played + "]"), column 2 is 0.
    std::vector<std::array<float, 3>> SinglePlayerMapAverages;
    std::vector<std::string> SinglePlayerMapAverageNames;
    shared::Index SinglePlayerMapAverageCount = 0;
};

} // namespace stats
