/*
 * Builds the high-score table in a fixed order. AddHolders scans the displayed rows for the best
 * value of each displayed category column, then of each weapon's net frags, deaths and suicides,
 * and appends one entry per row that holds that value, named through RowName. Category values are
 * floats, shown through the category's own text. Weapon figures are 64-bit integers shown as whole
 * numbers. Entry 0 of HighScores is a blank placeholder that stays out of the count and the sort.
 */
#include "stats/HighScores.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"

#include <algorithm>

namespace stats {

namespace {

// Adds one entry per displayed row that holds the best value, when the best is above 0.
template <typename ValueOf, typename TextOf>
void AddHolders(HighScoreTable& table, const store::Collection& collection, std::span<const Index> displayList,
                ValueOf valueOf, TextOf textOf, const std::string& category)
{
    using Value = decltype(valueOf(Index{}));
    // Starting at 0 means an empty list, or one whose values are all 0 or below, adds nothing;
    // with values 3, 5, 5 the best is 5 and two entries follow.
    Value best = 0;
    for (Index row : displayList) {
        best = std::max(best, valueOf(row));
    }
    if (!(best > 0)) {
        return;
    }
    for (Index row : displayList) {
        if (valueOf(row) == best) {
            table.HighScores.push_back({RowName(collection, row), textOf(best), category, {}});
        }
    }
}

// Weapon ids beyond the name table give an empty name.
std::string WeaponName(const store::Collection& collection, Id weapon)
{
    return static_cast<std::size_t>(weapon) < collection.WeaponNames.size()
               ? collection.WeaponNames[static_cast<std::size_t>(weapon)]
               : std::string();
}

} // namespace

std::string RowName(const store::Collection& collection, Index row)
{
    // Rows 1..PlayerCount are players; rows after them are clans offset by PlayerCount, so with 10
    // players row 12 is clan 2. Row 0, rows outside both ranges, or rows without a name slot give
    // an empty name.
    if (row >= 1 && row <= collection.PlayerCount) {
        return static_cast<std::size_t>(row) < collection.PlayerNames.size()
                   ? collection.PlayerNames[static_cast<std::size_t>(row)]
                   : std::string();
    }
    const Index clan = row - collection.PlayerCount;
    if (clan >= 1 && clan <= collection.ClanCount && static_cast<std::size_t>(clan) < collection.ClanNames.size()) {
        return collection.ClanNames[static_cast<std::size_t>(clan)].Name;
    }
    return {};
}

void CalculateHighScores(const store::Collection& collection, StatisticsResults& results,
                         std::span<const Index> displayList, std::span<const Id> displayColumns)
{
    HighScoreTable& table = results;
    // Slot 0 stays a blank entry: the count at the end leaves it out and the sort starts after it.
    table.HighScores.assign(1, HighScoreEntry{});
    table.HighScoreCount = 0;

    const FragTotTable& fragTot = results.FragTot;
    for (Id category : displayColumns) {
        // Category ids outside the name table have no name to list and are skipped.
        if (category < 1 || static_cast<std::size_t>(category) >= collection.TypeOfScoreNames.size()) {
            continue;
        }
        const std::string& name = collection.TypeOfScoreNames[static_cast<std::size_t>(category)];
        if (name == shared::BuiltInName(shared::TypeOfScoreId::MapsPlayed)) {
            continue;
        }
        AddHolders(
            table, collection, displayList, [&](Index row) { return fragTot.Get(row, category); },
            [category](float value) {
                return shared::CategoryValueText(category, static_cast<double>(value), shared::PlainNumberText);
            },
            name);
    }

    const WeaponStatsTable& weapons = results.WeaponStats;
    const auto wholeText = [](std::int64_t value) { return std::to_string(value); };
    for (Id weapon = 1; weapon <= collection.WeaponCount; ++weapon) {
        AddHolders(
            table, collection, displayList,
            [&](Index row) {
                // Net frags are kills minus suicides, widened to 64 bits before the subtraction; a
                // weapon with more suicides than kills gives a negative value, which AddHolders
                // never lists.
                return std::int64_t{weapons.Get(row, weapon, WeaponStatKind::Kills)} -
                       weapons.Get(row, weapon, WeaponStatKind::Suicides);
            },
            wholeText, WeaponName(collection, weapon));
    }
    for (Id weapon = 1; weapon <= collection.WeaponCount; ++weapon) {
        AddHolders(
            table, collection, displayList,
            [&](Index row) { return std::int64_t{weapons.Get(row, weapon, WeaponStatKind::Deaths)}; }, wholeText,
            WeaponName(collection, weapon) + " (Deaths)");
    }
    for (Id weapon = 1; weapon <= collection.WeaponCount; ++weapon) {
        AddHolders(
            table, collection, displayList,
            [&](Index row) { return std::int64_t{weapons.Get(row, weapon, WeaponStatKind::Suicides)}; }, wholeText,
            WeaponName(collection, weapon) + " (Suicides)");
    }

    // The placeholder in slot 0 is not counted.
    table.HighScoreCount = static_cast<Index>(table.HighScores.size()) - 1;
    // Descending by character code: UTF-8 byte order is code point order.
    std::stable_sort(table.HighScores.begin() + 1, table.HighScores.end(),
                     [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.Name > b.Name; });
}

} // namespace stats
