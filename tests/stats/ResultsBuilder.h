/*
 * Builds a collection and a results object in memory without replaying any frags, so that the
 * tests can write the values a replay would produce and then run the table code on them. The
 * constructor sizes every array the way the table code indexes it: 1-based player rows with the
 * clan rows and then spare rows after the players, 1-based weapons, and the 22 built-in category
 * names. Tot, Weapon and Kills write or hand back cells and mark the rows they touch as active, in
 * call order. AddFormula appends a formula category after the others, built from the elements that
 * the free functions at the end make.
 */
#pragma once
// A collection and the results of a recalculation built in memory, for the tests of the
// formulas, group sums, high scores and debriefs: the tests set the replayed values directly.

#include "shared/CategoryTable.h"
#include "shared/Types.h"
#include "stats/StatisticsResults.h"
#include "store/Collection.h"

#include <ostream>
#include <string>
#include <vector>

namespace stats {
// GoogleTest uses this to print a HighScoreEntry when a comparison fails. It finds the function by
// argument-dependent lookup, so it must stay in namespace stats.
inline void PrintTo(const HighScoreEntry& e, std::ostream* os)
{
    *os << "{" << e.Name << ", " << e.Value << ", " << e.Category << ", " << e.Extra << "}";
}
} // namespace stats

namespace statstest {

using shared::Id;
using shared::Index;

struct ResultsBuilder
{
    store::Collection collection;
    stats::StatisticsResults results;

    // Players 1 .. names.size() (named as given), clans 1 .. clans.size(), weapons 1 ..
    // weapons.size(), the 22 built-in categories and extraCategories more after them.
    explicit ResultsBuilder(const std::vector<std::string>& names, const std::vector<std::string>& clans = {},
                            const std::vector<std::string>& weapons = {"Axe", "Shotgun", "Rocket"},
                            Id extraCategories = 0)
    {
        store::Collection& c = collection;
        c.PlayerCount = static_cast<Index>(names.size());
        c.ClanCount = static_cast<Index>(clans.size());
        // rowTop counts the players, then the clans, then store::PlayerSpareRows. Every per-row
        // vector gets rowTop + 1 entries because index 0 is unused.
        const Index rowTop = c.PlayerCount + c.ClanCount + store::PlayerSpareRows;
        c.PlayerNames.assign(static_cast<std::size_t>(rowTop) + 1, "");
        c.PlayerClanIDs.assign(static_cast<std::size_t>(rowTop) + 1, 0);
        // Every row starts visible, the spare rows included.
        c.PlayerVisibleFlags.assign(static_cast<std::size_t>(rowTop) + 1, true);
        for (std::size_t i = 0; i < names.size(); ++i) {
            c.PlayerNames[i + 1] = names[i];
        }
        c.ClanNames.assign(clans.size() + store::ClanHeadroom + 1, {});
        for (std::size_t i = 0; i < clans.size(); ++i) {
            // Each clan entry holds the given name twice, and the vector keeps store::ClanHeadroom
            // empty entries beyond the clans.
            c.ClanNames[i + 1] = {clans[i], clans[i]};
        }
        c.WeaponCount = static_cast<Index>(weapons.size());
        // Weapon names are 1-based, with one empty slot after the last weapon.
        c.WeaponNames.assign(weapons.size() + 2, "");
        for (std::size_t i = 0; i < weapons.size(); ++i) {
            c.WeaponNames[i + 1] = weapons[i];
        }
        // The extra categories only raise the last id; their names stay empty unless a test sets
        // them.
        c.LastTypeOfScoreID = shared::TypeOfScoreId::BuiltInCount + extraCategories;
        // The names get index 0 plus two empty slots beyond the last id, and AddFormula keeps the
        // same +3 sizing when it adds an id.
        c.TypeOfScoreNames.assign(static_cast<std::size_t>(c.LastTypeOfScoreID) + 3, "");
        for (std::size_t i = 0; i < shared::BuiltInTypeOfScoreNames.size(); ++i) {
            c.TypeOfScoreNames[i + 1] = std::string(shared::BuiltInTypeOfScoreNames[i]);
        }
        c.ModTotalTypeID = shared::TypeOfScoreId::ModTotal;
        c.TotalTypeID = shared::TypeOfScoreId::Total;
        c.FirstCustomTypeID = shared::TypeOfScoreId::MapsPlayed + 1;
        // Sorting starts on Kill, which is the category PlayMap in the Single Player tests writes
        // unless a test changes SortByTypeOfScore.
        c.SortTypeID = c.SortByTypeOfScore = shared::TypeOfScoreId::Kill;
        c.FormularNames.assign(store::FormularTop + 1, "");
        c.FormularIDs.assign(store::FormularTop + 1, 0);
        c.FormularElements.assign(store::FormularElementTop + 1, {});

        stats::StatisticsResults& r = results;
        r.PlayerCount = c.PlayerCount;
        r.ClanCount = c.ClanCount;
        // FragTot gets a column per category, one per clan and five more, and every table is
        // bounded by the same rowTop, so any row a test names is in range.
        r.FragTot.Reset(rowTop, c.LastTypeOfScoreID + c.ClanCount + 5);
        r.PlayerVsPlayer.Reset(rowTop);
        r.WeaponStats.Reset(rowTop, c.WeaponCount);
        r.RelFrags.assign(static_cast<std::size_t>(rowTop) + 1, 0.0f);
        r.PlayerActive.assign(static_cast<std::size_t>(rowTop) + 1, 0);
        r.Map.Reset(rowTop, c.PlayerCount + 5);
        // The per-map table is sized for all rows and has a map begun before any test writes to
        // it.
        r.Map.BeginMap();
    }

    Index RowTop() const { return results.RowTop(); }

    // Marks a row as having taken part (in the order of the calls).
    void Activate(Index row)
    {
        // A row that is already active is not pushed again, so ActiveRows holds each row once, in
        // the order it was first touched.
        if (!results.IsActive(row)) {
            results.PlayerActive[static_cast<std::size_t>(row)] = 1;
            results.ActiveRows.push_back(static_cast<std::int32_t>(row));
        }
    }
    // Returns the cell by reference, so writing b.Tot(1, Cat::Frags) = 8 both activates row 1 and
    // stores the value.
    float& Tot(Index row, Id category)
    {
        Activate(row);
        return results.FragTot(row, category);
    }
    std::int32_t& Weapon(Index row, Id weapon, int kind)
    {
        Activate(row);
        return results.WeaponStats(row, weapon, kind);
    }
    // Both sides become active even for a self-kill or a count of 0. PlayerVsPlayer.Add then adds
    // count to the ordered pair (killer, target).
    void Kills(Index killer, Index target, std::int32_t count)
    {
        Activate(killer);
        Activate(target);
        results.PlayerVsPlayer.Add(killer, target, count);
    }
    // Only the collection changes; the row is not activated.
    void SetClan(Index player, Id clan) { collection.PlayerClanIDs[static_cast<std::size_t>(player)] = clan; }
    void SetTeam(Index row, shared::TeamCode team)
    {
        // Writes the team into the row's entry of the current map in the per-map table.
        results.Map.Touch(row).PlayerTeam = static_cast<std::int32_t>(team);
    }

    // Adds a formula with a new category id after the others; returns its id.
    Id AddFormula(const std::string& name, const std::vector<store::FormularElement>& elements)
    {
        store::Collection& c = collection;
        // The id is the next one after the last category, so the first formula on a builder with
        // no extra categories gets 23.
        const Id id = ++c.LastTypeOfScoreID;
        c.TypeOfScoreNames.resize(static_cast<std::size_t>(id) + 3, "");
        c.TypeOfScoreNames[static_cast<std::size_t>(id)] = name;
        // Formula slots are 1-based. The id and name vectors grow by one whenever FormularCount
        // reaches their size, so formulas beyond FormularTop still fit.
        ++c.FormularCount;
        if (static_cast<std::size_t>(c.FormularCount) >= c.FormularIDs.size()) {
            c.FormularIDs.resize(static_cast<std::size_t>(c.FormularCount) + 1);
            c.FormularNames.resize(static_cast<std::size_t>(c.FormularCount) + 1);
        }
        c.FormularIDs[static_cast<std::size_t>(c.FormularCount)] = id;
        c.FormularNames[static_cast<std::size_t>(c.FormularCount)] = name;
        // Each element is taken by value, so the caller's vector is untouched while each copy gets
        // this formula's id and the next 1-based element id, which keeps counting across formulas.
        for (store::FormularElement element : elements) {
            element.FormularID = id;
            ++c.FormularElementCount;
            if (static_cast<std::size_t>(c.FormularElementCount) >= c.FormularElements.size()) {
                c.FormularElements.resize(static_cast<std::size_t>(c.FormularElementCount) + 1);
            }
            element.FElementID = static_cast<Id>(c.FormularElementCount);
            c.FormularElements[static_cast<std::size_t>(c.FormularElementCount)] = element;
        }
        return id;
    }
};

// Formula elements by kind.
inline store::FormularElement Category(Id id) { return {0, 0, id, 0}; }
// Kind 1 carries a literal number as its content, where Category above uses kind 0 with a category
// id.
inline store::FormularElement Value(std::int32_t n) { return {0, 1, n, 0}; }
inline store::FormularElement Op(char symbol)
{
    const std::string symbols = "+-*/^";
    return {0, 2, static_cast<std::int32_t>(symbols.find(symbol) + 1), 0};
}
// Takes a raw operator content, for codes that the symbol string above doesn't give.
inline store::FormularElement OpCode(std::int32_t content) { return {0, 2, content, 0}; }
// The kind is passed through as given, with the weapon id as content.
inline store::FormularElement WeaponElement(int type, Id weapon) { return {0, type, weapon, 0}; }
inline store::FormularElement Bracket(std::int32_t content) { return {0, 7, content, 0}; }

} // namespace statstest
