/*
 * Builds the single-player debrief for one display position: a weapon table, opponent and killer
 * lists, high score lines and per-map result tables, all written into the results. PrepareDebriefs
 * (every displayed row) or PrepareOneDebrief (the chosen row only) first gathers shared totals
 * into a DebriefCommon: high score lines grouped by name, the summed score of active players, net
 * frags per weapon, each row's first display position, and each row's duel partners.
 * CalculateSinglePlayer then resets the debrief tables and fills them from that DebriefCommon,
 * which must come from the same display list. Separately, ReDimSinglePlayerData sizes the per-row
 * map series, and AppendMapToSinglePlayerSeries adds one value per active player after each map.
 */
#include "stats/SinglePlayer.h"

#include "shared/NumberFormat.h"
#include "shared/Sort.h"
#include "shared/Text.h"
#include "stats/HighScores.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace stats {

namespace {

using shared::TypeOfScoreId::Frags;
using shared::TypeOfScoreId::Skill;

// A value rounded to at most three decimals the way "0.###" writes it.
double RoundToThreeDecimals(double value) { return shared::LeadingNumber(shared::FormatNumber(value, "0.###")); }

// Rounds to a whole number through RoundHalfEven; used wherever a score must be whole before it is
// divided or summed.
std::int64_t ClampedWhole(double value) { return shared::RoundHalfEven(value); }

// Total when it is not 0, else Frags: what a row scored in all.
double ScoreOf(const store::Collection& collection, const FragTotTable& fragTot, Index row)
{
    // A TotalTypeID of 0 or below means no total column is set, so the row falls back to its
    // frags.
    const float total = collection.TotalTypeID > 0 ? fragTot.Get(row, collection.TotalTypeID) : 0.0f;
    return total != 0 ? total : fragTot.Get(row, Frags);
}

const std::string& MapName(const store::Collection& collection, Index mapIndex)
{
    // Kept static because the result is returned by reference, so the empty name outlives the
    // call.
    static const std::string none;
    // Checks both MapCount and the names vector, so a map index stored before either shrank still
    // yields an empty name rather than reading out of range.
    if (mapIndex < 0 || mapIndex >= collection.MapCount ||
        static_cast<std::size_t>(mapIndex) >= collection.MapNames.size()) {
        return none;
    }
    return collection.MapNames[static_cast<std::size_t>(mapIndex)];
}

// Leaves slot 0 in each 1-based table and sets counts to 0; the opponent and favourite lists are
// 0-based, so an empty one has count -1 (last index) instead.
void ResetDebrief(SinglePlayerTables& tables)
{
    tables.SinglePlayerWeapons.assign(1, {});
    tables.SinglePlayerWeaponRows = 0;
    tables.SinglePlayerOpponents.clear();
    tables.SinglePlayerOpponentCount = -1;
    tables.SinglePlayerFavourites.clear();
    tables.SinglePlayerFavouriteCount = -1;
    tables.SinglePlayerHighScores.assign(1, {});
    tables.SinglePlayerHighScoreCount = 0;
    tables.SinglePlayerMapTable.assign(1, {});
    tables.SinglePlayerMapRows = 0;
    tables.SinglePlayerMapScores.assign(1, {});
    tables.SinglePlayerMapScoreCount = 0;
    tables.SinglePlayerMapAverages.assign(1, {});
    tables.SinglePlayerMapAverageNames.assign(1, {});
    tables.SinglePlayerMapAverageCount = 0;
}

// Fills one row per weapon the row killed with: weapon id, net frags, deaths, efficiency, share of
// the row's own score and that weapon's share of all players' net frags, all in percent.
void WeaponRows(const store::Collection& collection, StatisticsResults& results, Index row, const DebriefCommon& common)
{
    const WeaponStatsTable& stats = results.WeaponStats;
    struct WeaponRow
    {
        Id weapon;
        std::int64_t net;
    };
    std::vector<WeaponRow> rows;
    for (Id weapon = 1; weapon <= collection.WeaponCount; ++weapon) {
        // Weapons with no kills are left out even when they have suicides or deaths.
        if (stats.Get(row, weapon, WeaponStatKind::Kills) != 0) {
            // Subtracted in 64 bits so kills minus suicides cannot overflow the 32-bit counts.
            rows.push_back({weapon, std::int64_t{stats.Get(row, weapon, WeaponStatKind::Kills)} -
                                        stats.Get(row, weapon, WeaponStatKind::Suicides)});
        }
    }
    if (rows.empty()) {
        return;
    }
    // Best net frags first; equal values keep ascending weapon order.
    std::stable_sort(rows.begin(), rows.end(), [](const WeaponRow& a, const WeaponRow& b) { return a.net > b.net; });

    const double allPlayers = common.AllPlayersScore;
    // Rounded first so the percentage is taken of the whole score the row shows; for example net
    // 12 with a score of 48 gives cells[4] of 25.
    const auto own = static_cast<double>(ClampedWhole(ScoreOf(collection, results.FragTot, row)));

    for (const WeaponRow& weaponRow : rows) {
        const std::int64_t weaponTotal = static_cast<std::size_t>(weaponRow.weapon) < common.WeaponNet.size()
                                             ? common.WeaponNet[static_cast<std::size_t>(weaponRow.weapon)]
                                             : 0;
        const double net = static_cast<double>(weaponRow.net);
        const double deaths = stats.Get(row, weaponRow.weapon, WeaponStatKind::Deaths);
        std::array<DebriefCell, 6> cells;
        cells[0] = static_cast<double>(weaponRow.weapon);
        cells[1] = net;
        cells[2] = deaths;
        // Efficiency text only when there is something to rate; with no net frags and no deaths
        // the cell is a plain 0.
        if (net + deaths > 0) {
            cells[3] = shared::EfficiencyText(net, deaths);
        } else {
            cells[3] = 0.0;
        }
        if (own == 0) {
            cells[4] = 0.0;
        } else {
            cells[4] = shared::FormatValueForCell(static_cast<float>(100.0 * net / own));
        }
        if (allPlayers == 0) {
            cells[5] = 0.0;
        } else {
            cells[5] =
                shared::FormatValueForCell(static_cast<float>(100.0 * static_cast<double>(weaponTotal) / allPlayers));
        }
        results.SinglePlayerWeapons.push_back(std::move(cells));

        const std::int64_t efficiency = ClampedWhole(shared::Efficiency(net, deaths));
        // Written back only for weapons the table already holds for this row.
        if (results.WeaponStats.Contains(row, weaponRow.weapon)) {
            results.WeaponStats(row, weaponRow.weapon, WeaponStatKind::SinglePlayerEfficiency) =
                static_cast<std::int32_t>(efficiency);
        }
    }
    // Rows were appended after the reset's empty slot 0, so this count is also the last valid
    // index.
    results.SinglePlayerWeaponRows = static_cast<Index>(rows.size());
}

// The duels of the chosen row with every other listed row (its opponents) and those who killed
// it (its killers), both read from the same pair counts.
void OpponentsAndKillers(StatisticsResults& results, Index position, std::span<const Index> displayList,
                         const DebriefCommon& common)
{
    // Partners holds display positions, not row numbers, so each one is turned back into a row
    // through the display list.
    const Index chosen = displayList[static_cast<std::size_t>(position)];
    // Only the rows that met the chosen one can have a count with it.
    static const std::vector<Index> nobody;
    const std::vector<Index>& partners = static_cast<std::size_t>(chosen) < common.Partners.size()
                                             ? common.Partners[static_cast<std::size_t>(chosen)]
                                             : nobody;
    for (const Index listed : partners) {
        const auto j = static_cast<std::size_t>(listed);
        // Skips the chosen row's own position, and positions beyond the list.
        if (static_cast<Index>(j) == position || j >= displayList.size()) {
            continue;
        }
        const Index opponent = displayList[j];
        const std::int32_t kills = results.PlayerVsPlayer.Get(chosen, opponent);
        const std::int32_t deaths = results.PlayerVsPlayer.Get(opponent, chosen);
        // A killer is listed with position, times it killed the chosen row and 0, even when the
        // chosen row never killed it back.
        if (deaths > 0) {
            results.SinglePlayerFavourites.push_back({static_cast<double>(j), static_cast<double>(deaths), 0.0});
        }
        if (kills <= 0 && deaths <= 0) {
            continue;
        }
        // With no deaths, or with no kills, the ratio is the kill count itself; for example 7
        // kills and 2 deaths gives 3.5, written as the text "3.5", while 6 and 2 gives the number
        // 3.
        double ratio = kills;
        if (kills > 0 && deaths != 0) {
            ratio = static_cast<double>(kills) / deaths;
        }
        std::array<DebriefCell, 5> cells;
        cells[0] = static_cast<double>(j);
        cells[1] = static_cast<double>(kills);
        cells[2] = static_cast<double>(deaths);
        cells[3] = static_cast<double>(std::int64_t{kills} - deaths);
        if (std::floor(ratio) != ratio) {
            cells[4] = shared::FormatNumber(ratio, "0.###");
        } else {
            cells[4] = ratio;
        }
        results.SinglePlayerOpponents.push_back(std::move(cells));
    }
    // Most kills (most deaths for the killers) first; equal counts keep the display order.
    const auto byCount = [](const auto& a, const auto& b) { return std::get<double>(a[1]) > std::get<double>(b[1]); };
    std::stable_sort(results.SinglePlayerOpponents.begin(), results.SinglePlayerOpponents.end(), byCount);
    std::stable_sort(results.SinglePlayerFavourites.begin(), results.SinglePlayerFavourites.end(), byCount);
    // These lists start at index 0, so the count is the last index and -1 when empty.
    results.SinglePlayerOpponentCount = static_cast<Index>(results.SinglePlayerOpponents.size()) - 1;
    results.SinglePlayerFavouriteCount = static_cast<Index>(results.SinglePlayerFavourites.size()) - 1;
}

void HighScoreLines(const store::Collection& collection, StatisticsResults& results, Index row,
                    const DebriefCommon& common)
{
    // Lines are grouped by row name, so every row sharing that name gets the same lines.
    if (const auto found = common.HighScoreLines.find(RowName(collection, row)); found != common.HighScoreLines.end()) {
        results.SinglePlayerHighScores.insert(results.SinglePlayerHighScores.end(), found->second.begin(),
                                              found->second.end());
    }
    // Slot 0 is the reset's empty entry, so this is the number of lines appended.
    results.SinglePlayerHighScoreCount = static_cast<Index>(results.SinglePlayerHighScores.size()) - 1;
}

void MapSeries(const store::Collection& collection, StatisticsResults& results, Index row)
{
    // Rows outside the series, or with no maps recorded, leave the reset tables empty.
    if (row < 0 || static_cast<std::size_t>(row) >= results.SinglePlayerMaps.size()) {
        return;
    }
    const std::vector<SinglePlayerMapEntry>& series = results.SinglePlayerMaps[static_cast<std::size_t>(row)];
    if (series.empty()) {
        return;
    }
    namespace C = MapTableColumn;

    // One row per map name (case-blind), in the order of first play; the averages gather the
    // same names in the same order, so a name's row number is the same in both.
    std::unordered_map<std::string, std::size_t> rowOfName;
    auto& table = results.SinglePlayerMapTable;
    auto& averages = results.SinglePlayerMapAverages;
    auto& averageNames = results.SinglePlayerMapAverageNames;
    for (const SinglePlayerMapEntry& entry : series) {
        const float v = entry.Value;
        const std::string& name = MapName(collection, entry.MapIndex);
        // A new name gets table.size() as its row, which is 1 for the first name because slot 0 is
        // kept empty.
        const auto [found, isNew] = rowOfName.try_emplace(shared::CaseFold(name), table.size());
        if (isNew) {
            std::array<float, C::Count> cells{};
            cells[C::MapIndex] = static_cast<float>(entry.MapIndex);
            cells[C::Total] = cells[C::Best] = cells[C::Worst] = cells[C::Last] = v;
            cells[C::TimesPlayed] = 1;
            table.push_back(cells);
            averages.push_back({v, 1, 0});
            averageNames.push_back(name);
        } else {
            std::array<float, C::Count>& cells = table[found->second];
            cells[C::Total] += v;
            cells[C::TimesPlayed] += 1;
            if (v > cells[C::Best]) {
                cells[C::Best] = v;
            }
            // A worst of 0 counts as unset and is always replaced, so a true 0 result does not
            // stay as the worst.
            if (v < cells[C::Worst] || cells[C::Worst] == 0) {
                cells[C::Worst] = v;
            }
            // Shifts the last three results along, so ThirdLast and SecondLast hold the plays
            // before the newest one.
            cells[C::ThirdLast] = cells[C::SecondLast];
            cells[C::SecondLast] = cells[C::Last];
            cells[C::Last] = v;
            averages[found->second][0] += v;
            averages[found->second][1] += 1;
        }
    }
    for (std::size_t t = 1; t < table.size(); ++t) {
        std::array<float, C::Count>& cells = table[t];
        // A name played once gets an average of 0, not its single value.
        cells[C::Average] = cells[C::TimesPlayed] > 1 ? cells[C::Total] / cells[C::TimesPlayed] : 0.0f;
    }
    results.SinglePlayerMapRows = static_cast<Index>(table.size()) - 1;

    // Single results, worst first.
    shared::SortTable scores(series.size() + 1);
    for (std::size_t m = 0; m < series.size(); ++m) {
        scores[m + 1] = {series[m].Value, series[m].MapIndex};
    }
    const auto scoreCount = static_cast<Index>(series.size());
    // Sorted ascending on the value, each carrying its map index, so the worst single result comes
    // first.
    shared::vbQuickSort(scores, 1, scoreCount);
    results.SinglePlayerMapScores.resize(series.size() + 1);
    for (std::size_t m = 1; m <= series.size(); ++m) {
        results.SinglePlayerMapScores[m] = {static_cast<float>(scores[m].key), static_cast<float>(scores[m].carried),
                                            0};
    }
    results.SinglePlayerMapScoreCount = scoreCount;

    // Averages of the names played more than once, best first; a row of 0 ends the list.
    const auto averageCount = static_cast<Index>(averages.size()) - 1;
    shared::SortTable sorted(averages.size());
    for (Index r = 1; r <= averageCount; ++r) {
        std::array<float, 3>& cells = averages[static_cast<std::size_t>(r)];
        const float played = cells[1];
        if (played > 1) {
            // After this, cells[1] holds the row number r instead of the play count, so after
            // sorting the carried value still points at the matching entry of averageNames, which
            // is not reordered.
            cells[0] = static_cast<float>(RoundToThreeDecimals(static_cast<float>(cells[0] / played)));
            averageNames[static_cast<std::size_t>(r)] += "[" + std::to_string(static_cast<std::int64_t>(played)) + "]";
            cells[1] = static_cast<float>(r);
        } else {
            // A name played once gets key 0 so that the descending sort moves it to the end, where
            // it ends the kept list.
            cells[0] = 0;
        }
        sorted[static_cast<std::size_t>(r)] = {cells[0], static_cast<std::int64_t>(cells[1])};
    }
    shared::vbQuickSortDe(sorted, 1, averageCount);
    Index kept = averageCount;
    for (Index r = 1; r <= averageCount; ++r) {
        averages[static_cast<std::size_t>(r)] = {static_cast<float>(sorted[static_cast<std::size_t>(r)].key),
                                                 static_cast<float>(sorted[static_cast<std::size_t>(r)].carried), 0};
        // kept stops before the first zero key; for example A played 3 times averaging 5.2 and B
        // played once give A then B, so kept is 1. With no zero key every row is kept.
        if (sorted[static_cast<std::size_t>(r)].key == 0 && kept == averageCount) {
            kept = r - 1;
        }
    }
    results.SinglePlayerMapAverageCount = kept;
}

} // namespace

void ReDimSinglePlayerData(const store::Collection& collection, StatisticsResults& results)
{
    // Covers players, clans and spare rows; the vector gets one more slot so that rowTop is a
    // valid index.
    const Index rowTop = collection.PlayerCount + collection.ClanCount + store::PlayerSpareRows;
    results.SinglePlayerMaps.assign(static_cast<std::size_t>(rowTop) + 1, {});
    results.SinglePlayerPairs.Reset(rowTop, collection.WeaponCount);
}

void AppendMapToSinglePlayerSeries(const store::Collection& collection, StatisticsResults& results, Index mapIndex)
{
    const Id sortBy = collection.SortByTypeOfScore;
    for (std::int32_t row : results.ActiveRows) {
        // Only player rows that are active are recorded; clan and spare rows are skipped.
        if (row < 1 || row > collection.PlayerCount || !results.IsActive(row)) {
            continue;
        }
        const float value = results.FragTot.Get(row, sortBy);
        // A Skill value still at SkillStartValue, or any other score still at 0, counts as not
        // played and adds nothing.
        const bool untouched = sortBy == Skill ? value == SkillStartValue : value == 0;
        if (untouched) {
            continue;
        }
        // Grows the series when a row lies beyond it, so appending does not depend on
        // ReDimSinglePlayerData having sized it for this row.
        if (static_cast<std::size_t>(row) >= results.SinglePlayerMaps.size()) {
            results.SinglePlayerMaps.resize(static_cast<std::size_t>(row) + 1);
        }
        results.SinglePlayerMaps[static_cast<std::size_t>(row)].push_back({value, mapIndex});
    }
}

namespace {

// Everything of DebriefCommon but the partners.
DebriefCommon PrepareDebriefTotals(const store::Collection& collection, StatisticsResults& results,
                                   std::span<const Index> displayList, std::span<const Id> displayColumns)
{
    DebriefCommon common;
    // Fills results.HighScores, read 1-based below, before they are grouped into lines per name.
    CalculateHighScores(collection, results, displayList, displayColumns);
    for (Index r = 1; r <= results.HighScoreCount; ++r) {
        const HighScoreEntry& entry = results.HighScores[static_cast<std::size_t>(r)];
        common.HighScoreLines[entry.Name].push_back(entry.Category + " [" + entry.Value + "]");
    }

    for (Index player = 1; player <= collection.PlayerCount; ++player) {
        if (results.IsActive(player)) {
            // Rounded after each addition, so the sum is a running whole number rather than a sum
            // of fractions rounded once.
            common.AllPlayersScore = static_cast<double>(
                ClampedWhole(common.AllPlayersScore + ScoreOf(collection, results.FragTot, player)));
        }
    }
    // Rows that took no part have no weapon counts.
    const WeaponStatsTable& stats = results.WeaponStats;
    // Slot 0 stays unused; a negative weapon count gives a single empty slot.
    common.WeaponNet.assign(static_cast<std::size_t>(std::max<Index>(collection.WeaponCount, 0)) + 1, 0);
    for (const std::int32_t player : results.ActiveRows) {
        if (player < 1 || player > collection.PlayerCount) {
            continue;
        }
        for (Id weapon = 1; weapon <= collection.WeaponCount; ++weapon) {
            common.WeaponNet[static_cast<std::size_t>(weapon)] +=
                std::int64_t{stats.Get(player, weapon, WeaponStatKind::Kills)} -
                stats.Get(player, weapon, WeaponStatKind::Suicides);
        }
    }

    Index rowTop = 0;
    for (const Index row : displayList) {
        rowTop = std::max(rowTop, row);
    }
    // Sized to the largest displayed row; -1 marks a row that is not displayed.
    common.PositionOf.assign(static_cast<std::size_t>(rowTop) + 1, -1);
    for (std::size_t j = 0; j < displayList.size(); ++j) {
        const Index row = displayList[j];
        // A row listed twice keeps its first position, and negative entries are skipped.
        if (row >= 0 && common.PositionOf[static_cast<std::size_t>(row)] < 0) {
            common.PositionOf[static_cast<std::size_t>(row)] = static_cast<Index>(j);
        }
    }
    // Indexed by row like PositionOf and left empty here; the callers fill it.
    common.Partners.assign(common.PositionOf.size(), {});
    return common;
}

} // namespace

DebriefCommon PrepareDebriefs(const store::Collection& collection, StatisticsResults& results,
                              std::span<const Index> displayList, std::span<const Id> displayColumns)
{
    DebriefCommon common = PrepareDebriefTotals(collection, results, displayList, displayColumns);
    // Rows outside PositionOf count as not displayed.
    const auto positionOf = [&](std::int32_t row) {
        return row >= 0 && static_cast<std::size_t>(row) < common.PositionOf.size()
                   ? common.PositionOf[static_cast<std::size_t>(row)]
                   : Index{-1};
    };
    results.PlayerVsPlayer.ForEach([&](const PairTable::Entry& pair) {
        const Index first = positionOf(pair.First);
        const Index second = positionOf(pair.Second);
        // Only pairs where both rows are displayed become partners.
        if (first < 0 || second < 0) {
            return;
        }
        // Each pair is recorded under both rows, since either side may be the chosen one later.
        common.Partners[static_cast<std::size_t>(pair.First)].push_back(second);
        common.Partners[static_cast<std::size_t>(pair.Second)].push_back(first);
    });
    for (auto& partners : common.Partners) {
        std::sort(partners.begin(), partners.end());
        // A pair can appear in both directions, so the same position may have been added twice.
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    }
    return common;
}

DebriefCommon PrepareOneDebrief(Index position, const store::Collection& collection, StatisticsResults& results,
                                std::span<const Index> displayList, std::span<const Id> displayColumns)
{
    DebriefCommon common = PrepareDebriefTotals(collection, results, displayList, displayColumns);
    // An invalid position still returns the totals, with no partners filled.
    if (position < 0 || position >= static_cast<Index>(displayList.size())) {
        return common;
    }
    const Index chosen = displayList[static_cast<std::size_t>(position)];
    if (chosen < 0) {
        return common;
    }
    // Every other listed row may be a partner: looking each pair up costs the list, where walking
    // all pairs of the table costs the frags of everybody.
    std::vector<Index>& partners = common.Partners[static_cast<std::size_t>(chosen)];
    for (std::size_t j = 0; j < displayList.size(); ++j) {
        const Index row = displayList[j];
        // Duplicate display entries are skipped, so each partner position is the row's first one
        // and appears once, in ascending order.
        if (row < 0 || common.PositionOf[static_cast<std::size_t>(row)] != static_cast<Index>(j)) {
            continue;
        }
        if (results.PlayerVsPlayer.Get(chosen, row) != 0 || results.PlayerVsPlayer.Get(row, chosen) != 0) {
            partners.push_back(static_cast<Index>(j));
        }
    }
    return common;
}

void CalculateSinglePlayer(Index position, const store::Collection& collection, StatisticsResults& results,
                           std::span<const Index> displayList, const DebriefCommon& common)
{
    // Reset before the position check so a previous player's tables are never left behind.
    ResetDebrief(results);
    if (position < 0 || position >= static_cast<Index>(displayList.size())) {
        return;
    }
    const Index row = displayList[static_cast<std::size_t>(position)];
    WeaponRows(collection, results, row, common);
    OpponentsAndKillers(results, position, displayList, common);
    HighScoreLines(collection, results, row, common);
    MapSeries(collection, results, row);
}

void CalculateSinglePlayer(Index position, const store::Collection& collection, StatisticsResults& results,
                           std::span<const Index> displayList, std::span<const Id> displayColumns)
{
    // Prepares partners only for the chosen row; to build debriefs for many rows, PrepareDebriefs
    // once and pass its result to the other overload.
    const DebriefCommon common = PrepareOneDebrief(position, collection, results, displayList, displayColumns);
    CalculateSinglePlayer(position, collection, results, displayList, common);
}

} // namespace stats
