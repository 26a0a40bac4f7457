#pragma once
// The results of one recalculation, rebuilt from the collection and the selection every time.
//
// Rows: row 0 stands for no player, rows 1 .. PlayerCount are PlayerIDs, row PlayerCount + ClanID
// is a clan when clans are listed as players, and a few rows of headroom follow (RowTop =
// PlayerCount + ClanCount + 5). Every per-row table has rows 0 .. RowTop.
//
// Tables indexed by a pair of rows (PlayerVsPlayer, the single-player pair rows) hold only the
// pairs that occur, so their size follows the selection, not the square of the collection's players.

#include "shared/Types.h"
#include "stats/ViewTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

namespace stats {

using shared::Id;
using shared::Index;

// Asks the processor to start loading the cache line at p; changes nothing. On x86-64 the
// instruction is written out: GCC drops a __builtin_prefetch behind a bounds check.
inline void FetchLine(const void* p)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// Start value of every row's Skill at each recalculation, and after a player's reset.
inline constexpr float SkillStartValue = 1500.0f;

// Value per (row, category id), single precision, rows 0 .. RowTop() and columns 0 .. ColumnTop().
// Column 6 (Skill) starts at 1500 in every row. operator() does not check its arguments; Get()
// gives 0 outside the table.
class FragTotTable
{
public:
    // Recreates the table zero-filled with Skill at its start value.
    void Reset(Index rowTop, Index columnTop);
    // Sets one row back to its start values.
    void ClearRow(Index row);

    float& operator()(Index row, Index column) { return values_[static_cast<std::size_t>(row * columns_ + column)]; }
    float operator()(Index row, Index column) const
    {
        return values_[static_cast<std::size_t>(row * columns_ + column)];
    }
    bool Contains(Index row, Index column) const { return row >= 0 && row < rows_ && column >= 0 && column < columns_; }
    float Get(Index row, Index column) const { return Contains(row, column) ? (*this)(row, column) : 0.0f; }
    // Asks the processor to start loading the cell; changes nothing.
    void Prefetch(Index row, Index column) const
    {
        if (Contains(row, column))
            FetchLine(values_.data() + row * columns_ + column);
    }

    Index RowTop() const { return rows_ - 1; }
    Index ColumnTop() const { return columns_ - 1; }

private:
    std::vector<float> values_;
    Index rows_ = 0;
    Index columns_ = 0;
};

// A 32-bit count per ordered pair of rows, holding only the pairs that were added to. A pair never
// added to reads 0. Memory grows with the distinct pairs; each first row keeps its pairs together,
// so the pairs of the few rows in one map stay close in memory while the map is replayed.
class PairTable
{
public:
    struct Entry
    {
        std::int32_t First = 0;
        std::int32_t Second = 0;
        std::int32_t Value = 0;
    };

    // Empties the table; rowTop is the highest first row expected (higher ones still work).
    void Reset(Index rowTop);
    // Empties the table, keeping its memory for the next use.
    void Clear();

    std::int32_t Get(Index first, Index second) const;
    // Adds amount to the pair; the pair is recorded even when the amount is 0.
    void Add(Index first, Index second, std::int32_t amount)
    {
        if (first >= 0 && second >= 0 && first <= INT32_MAX && second <= INT32_MAX)
            Cell(first, second) += amount;
    }
    // The pair's value cell, created at 0 when the pair is new. Both rows must be 0 or more.
    std::int32_t& Cell(Index first, Index second)
    {
        if (static_cast<std::size_t>(first) < rows_.size()) {
            Row& row = rows_[static_cast<std::size_t>(first)];
            if (!row.Slots.empty()) {
                const auto s = static_cast<std::int32_t>(second);
                const std::size_t mask = row.Slots.size() - 1;
                for (std::size_t i = Hash(s) & mask;; i = (i + 1) & mask) {
                    Slot& slot = row.Slots[i];
                    if (slot.Second == s)
                        return slot.Value;
                    if (slot.Second < 0)
                        break;
                }
            }
        }
        return Insert(first, second);
    }
    // Asks the processor to start loading the memory Cell(first, second) would probe first. Changes
    // nothing; a replay calls it a few frags ahead, since the probe is otherwise a cache miss.
    void Prefetch(Index first, Index second) const
    {
        if (first < 0 || second < 0 || static_cast<std::size_t>(first) >= rows_.size())
            return;
        const Row& row = rows_[static_cast<std::size_t>(first)];
        if (row.Slots.empty())
            return;
        const std::size_t mask = row.Slots.size() - 1;
        FetchLine(row.Slots.data() + (Hash(static_cast<std::int32_t>(second)) & mask));
    }
    // Sets (first, s) to 0 for every recorded s from 1 to secondTop.
    void ClearFirstRow(Index first, Index secondTop);

    // Number of recorded pairs.
    Index PairCount() const { return pairCount_; }
    // Calls f(const Entry&) for every recorded pair, first row by first row.
    template <typename F>
    void ForEach(F&& f) const
    {
        for (std::int32_t first : usedRows_)
            for (const Slot& slot : rows_[static_cast<std::size_t>(first)].Slots)
                if (slot.Second >= 0)
                    f(Entry{first, slot.Second, slot.Value});
    }

private:
    struct Slot
    {
        std::int32_t Second = -1; // -1: free
        std::int32_t Value = 0;
    };
    struct Row
    {
        std::vector<Slot> Slots; // open addressing, a power of two long, at most half full
        std::size_t Count = 0;
    };
    // Rows that meet in the same maps tend to have ids close together (ids go out in the order
    // players first appear), so eight neighbouring ids keep eight neighbouring slots and only the
    // blocks of eight are scattered: a map's few pairs of one row then fall on few cache lines.
    static std::size_t Hash(std::int32_t second)
    {
        const auto id = static_cast<std::uint32_t>(second);
        return static_cast<std::size_t>((((id >> 3) * 0x9E3779B1u) >> 4 & ~7u) | (id & 7u));
    }
    std::int32_t& Insert(Index first, Index second);

    std::vector<Row> rows_;
    std::vector<std::int32_t> usedRows_; // first rows that hold pairs, in the order they got one
    Index pairCount_ = 0;
};

// Kind of a weapon count.
namespace WeaponStatKind {
constexpr int Kills = 0;
constexpr int Deaths = 1;
constexpr int Suicides = 2;
constexpr int SinglePlayerEfficiency = 3; // whole-number efficiency of the last single-player debrief
constexpr int Top = 4;
} // namespace WeaponStatKind

// Counts per (row, WeaponID, kind), rows 0 .. RowTop(), weapons 0 .. WeaponTop(), kinds 0 .. 4.
class WeaponStatsTable
{
public:
    void Reset(Index rowTop, Index weaponTop);
    void ClearRow(Index row);

    std::int32_t& operator()(Index row, Index weapon, int kind)
    {
        return values_[static_cast<std::size_t>((row * weapons_ + weapon) * KindCount + kind)];
    }
    std::int32_t operator()(Index row, Index weapon, int kind) const
    {
        return values_[static_cast<std::size_t>((row * weapons_ + weapon) * KindCount + kind)];
    }
    bool Contains(Index row, Index weapon) const { return row >= 0 && row < rows_ && weapon >= 0 && weapon < weapons_; }
    std::int32_t Get(Index row, Index weapon, int kind) const
    {
        return Contains(row, weapon) && kind >= 0 && kind < KindCount ? (*this)(row, weapon, kind) : 0;
    }
    // Asks the processor to start loading the counts of the row and weapon; changes nothing.
    void Prefetch(Index row, Index weapon) const
    {
        if (Contains(row, weapon))
            FetchLine(values_.data() + (row * weapons_ + weapon) * KindCount);
    }

    Index RowTop() const { return rows_ - 1; }
    Index WeaponTop() const { return weapons_ - 1; }

private:
    static constexpr Index KindCount = WeaponStatKind::Top + 1;
    std::vector<std::int32_t> values_;
    Index rows_ = 0;
    Index weapons_ = 0;
};

// What the replay keeps per row while one map is replayed. A row's entry is valid only while it is
// stamped with the current map; an entry from an earlier map reads as zero.
struct RowInMap
{
    std::int32_t MapKills = 0;
    std::int32_t MapDeaths = 0;
    std::int32_t MapSuicides = 0;
    std::int32_t PlayerTimeInMap = 0; // seconds of the stints a leave has closed
    std::int32_t PlayerJoinTime = 0;  // start of the open stint; 0 after a leave
    std::int32_t PlayerTeam = 0;      // a shared::TeamCode (or whatever a team event gave)
    std::uint32_t Stamp = 0;          // the map the entry belongs to
    std::uint16_t Place = 0;          // position in TouchedRows (65535 for that and any later one)
    bool PlayerInGame = false;
    // Left the map during what is replayed: a return, by whatever row (a frag he suffers too),
    // counts from that row, and in a map's later part he is no longer in the game since its start.
    bool Left = false;
};

// The state of the map being replayed; after a recalculation it describes the last replayed map
// (the colour grades and the team sums read the teams from here).
class MapReplayState
{
public:
    // Sizes the per-row state for rows 0 .. rowTop and player ids 0 .. playerTop; forgets all maps.
    void Reset(Index rowTop, Index playerTop);
    // Starts a new map: every row reads as zero again. Costs nothing per row.
    void BeginMap();

    // Read access; a row outside the table or not touched in this map reads as zero / false.
    std::int32_t MapKills(Index row) const { return Read(row).MapKills; }
    std::int32_t MapDeaths(Index row) const { return Read(row).MapDeaths; }
    std::int32_t MapSuicides(Index row) const { return Read(row).MapSuicides; }
    std::int32_t PlayerTimeInMap(Index row) const { return Read(row).PlayerTimeInMap; }
    std::int32_t PlayerJoinTime(Index row) const { return Read(row).PlayerJoinTime; }
    std::int32_t PlayerTeam(Index row) const { return Read(row).PlayerTeam; }
    bool PlayerInGame(Index row) const { return Read(row).PlayerInGame; }
    // Clans-as-players mode: the player (by PlayerID) appeared in a frag of this map.
    bool PlayerSeenInMap(Index playerId) const;

    bool ContainsRow(Index row) const { return row >= 0 && row < static_cast<Index>(rows_.size()); }
    // The row's entry for this map, created zero when the row was not touched yet. The row must be
    // inside the table.
    [[gnu::always_inline]] RowInMap& Touch(Index row)
    {
        RowInMap& entry = rows_[static_cast<std::size_t>(row)];
        if (entry.Stamp != stamp_) {
            entry = RowInMap{};
            entry.Stamp = stamp_;
            entry.Place = static_cast<std::uint16_t>(std::min<std::size_t>(touchedRows_.size(), UINT16_MAX));
            touchedRows_.push_back(static_cast<std::int32_t>(row));
        }
        return entry;
    }
    // Asks the processor to start loading the row's entry; changes nothing.
    void Prefetch(Index row) const
    {
        if (ContainsRow(row))
            FetchLine(rows_.data() + row);
    }
    // Marks a player id as seen in this map; false when the id is outside the table.
    bool MarkSeen(Index playerId);

    // Rows touched in this map, in the order of their first touch.
    const std::vector<std::int32_t>& TouchedRows() const { return touchedRows_; }
    // Player ids seen in this map (clans-as-players mode), in the order they were first seen.
    const std::vector<std::int32_t>& SeenPlayers() const { return seenPlayers_; }

    // The rows in the map now, in the order they came in.
    std::vector<std::int32_t> CurPlayersOfMap;
    Index CurPlayersOfMapCount() const { return static_cast<Index>(CurPlayersOfMap.size()); }

    std::int32_t MapLastTime = 0; // time of the latest entry with a time of at least 1
    // Where a replay of a map's later part begins (the time of its first entry), 0 for a whole
    // map: a player in the game before it counts his time in the part from there on.
    std::int32_t PartStartTime = 0;
    // Of such a part, the rows in the game when it begins (sorted): their time counts from its
    // start until they leave, whatever their first row in the part is (a connect included).
    std::vector<std::int32_t> InGameAtPartStart;
    bool InGameAtPartStartHas(Index row) const
    {
        return std::binary_search(InGameAtPartStart.begin(), InGameAtPartStart.end(), static_cast<std::int32_t>(row));
    }
    // Of such a part, the rows whose last entry in the map before it is a leave (sorted): such a
    // player is back only from his next row, whatever it is (a death included).
    std::vector<std::int32_t> LeftBeforePart;
    bool LeftBeforePartHas(Index row) const
    {
        return std::binary_search(LeftBeforePart.begin(), LeftBeforePart.end(), static_cast<std::int32_t>(row));
    }
    // (1) Blue and (2) Red member strings of the map, each name followed by TeamMemberSeparator.
    // A copy: the replay never writes the map's own member strings.
    std::array<std::string, 4> MapTeamMembers;
    Id TeamScoreTypeID = 0; // id of the category "TeamScore", 0 when none

private:
    const RowInMap& Read(Index row) const
    {
        static const RowInMap none{};
        if (!ContainsRow(row) || rows_[static_cast<std::size_t>(row)].Stamp != stamp_)
            return none;
        return rows_[static_cast<std::size_t>(row)];
    }

    std::vector<RowInMap> rows_;
    std::vector<std::int32_t> touchedRows_;
    std::vector<std::uint32_t> seenStamp_;
    std::vector<std::int32_t> seenPlayers_;
    std::uint32_t stamp_ = 1;
};

// The pair counts of the map being replayed between the rows touched first in it, by their places
// in TouchedRows, in a small dense table: a kill adds to a cell close at hand instead of probing
// PlayerVsPlayer. Drain hands the pairs over in the order they first occurred, so PlayerVsPlayer
// ends up exactly as if every count had gone there directly (its pair order included).
class MapPairCounts
{
public:
    static constexpr unsigned Side = 32; // places 0 .. Side - 1 fit the table

    // Adds amount to the pair of two places below Side; the pair is recorded even for 0.
    void Add(unsigned firstPlace, unsigned secondPlace, std::int32_t amount)
    {
        const unsigned cell = firstPlace * Side + secondPlace;
        if (!used_[cell]) {
            used_[cell] = true;
            order_.push_back(static_cast<std::uint16_t>(cell));
        }
        values_[cell] += amount;
    }
    bool Empty() const { return order_.empty(); }
    // Calls f(firstPlace, secondPlace) for every recorded pair, in the order of their first Add.
    template <typename F>
    void ForEachPair(F&& f) const
    {
        for (const std::uint16_t cell : order_)
            f(cell / Side, cell % Side);
    }
    // Calls f(firstPlace, secondPlace, amount) for every recorded pair, in the order of their first
    // Add, and empties the table.
    template <typename F>
    void Drain(F&& f)
    {
        for (const std::uint16_t cell : order_) {
            f(cell / Side, cell % Side, values_[cell]);
            values_[cell] = 0;
            used_[cell] = false;
        }
        order_.clear();
    }

private:
    std::array<std::int32_t, Side * Side> values_{};
    std::array<bool, Side * Side> used_{};
    std::vector<std::uint16_t> order_;
};

// Score per (killer row, target row, weapon) that the Single Player view's opponent drill-down
// reads: PairRow gives the pair's row (0 = none yet), PairWeapon the score per weapon of a pair row.
class SinglePlayerPairTable
{
public:
    // Empties the table for weapons 0 .. weaponTop + 5 and rows 0 .. rowTop.
    void Reset(Index rowTop, Index weaponTop);
    // Adds score to (killer, target, weapon); a new ordered pair takes the next pair row.
    void AddWeaponData(Index killerRow, Index targetRow, Index weapon, std::int32_t score);

    // Row of the pair, 0 when the pair has none.
    std::int32_t PairRow(Index killerRow, Index targetRow) const { return rows_.Get(killerRow, targetRow); }
    // Score of a pair row with a weapon, 0 outside the table.
    std::int32_t PairWeapon(Index weapon, Index pairRow) const;
    Index PairRowCount() const { return pairRowCount_; }
    Index WeaponTop() const { return weaponTop_; }

private:
    PairTable rows_;
    std::vector<std::int32_t> scores_; // pair row major, weapons 0 .. weaponTop_
    Index pairRowCount_ = 0;
    Index weaponTop_ = -1;
};

// One result of a match between the two clans listed (filled by the clan scores).
using ClanMatchRow = std::array<std::int32_t, 6>;

// The views' own tables (clan sums, high scores, single-player debrief) are bases, so their
// fields read by their plain names: results.ClanScoreTop, results.HighScores.
struct StatisticsResults : ClanScoreTable, HighScoreTable, SinglePlayerTables
{
    Index PlayerCount = 0; // of the collection when the tables were prepared
    Index ClanCount = 0;
    Index RowTop() const { return PlayerCount + ClanCount + 5; }

    FragTotTable FragTot;
    PairTable PlayerVsPlayer; // kills per (killer row, target row); score events add their score
    WeaponStatsTable WeaponStats;
    std::vector<float> RelFrags; // per row, sum over the replayed maps of relative net frags
    // Per row: the row took part in a replayed map of this recalculation. ActiveRows lists those
    // rows in the order they first took part.
    std::vector<std::uint8_t> PlayerActive;
    std::vector<std::int32_t> ActiveRows;

    MapReplayState Map;
    MapPairCounts MapPairs; // the replay's own: empty except while a map is replayed whole
    SinglePlayerPairTable SinglePlayerPairs;

    std::vector<ClanMatchRow> ClanMatches;
    Index ClanMatchCount = 0;

    // Looked up once per recalculation: the id of the category named "TeamScore" (0 when none),
    // and the first PlayerID of each name (exact), built the first time a map has team members.
    Id TeamScoreCategoryID = 0;
    std::unordered_map<std::string, std::int32_t> PlayerIdsByName;
    bool PlayerIdsByNameBuilt = false;

    bool IsActive(Index row) const
    {
        return row >= 0 && row < static_cast<Index>(PlayerActive.size()) &&
               PlayerActive[static_cast<std::size_t>(row)] != 0;
    }
};

} // namespace stats
