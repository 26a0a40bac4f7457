/*
 * Sizes and clears the result tables and implements their hashed pair storage. FragTotTable,
 * WeaponStatsTable and MapReplayState size flat vectors from a row top. PairTable keeps, per first
 * row, an open-addressing hash of (second, value) slots plus a list of the first rows in use.
 * SinglePlayerPairTable gives each new killer/target pair the next pair row, and that pair row
 * indexes a flat per-weapon score vector. MapReplayState::BeginMap invalidates the previous map by
 * bumping a stamp instead of walking every row.
 */
#include "stats/StatisticsResults.h"

#include <algorithm>

namespace stats {

namespace {

// Element count for indices 0 .. top: top 5 gives 6, and any negative top gives 0.
std::size_t Slots(Index top) { return top < 0 ? 0 : static_cast<std::size_t>(top) + 1; }

} // namespace

// ---- FragTotTable

void FragTotTable::Reset(Index rowTop, Index columnTop)
{
    // A row top of -1 or below yields zero rows rather than a negative size.
    rows_ = std::max<Index>(rowTop + 1, 0);
    columns_ = std::max<Index>(columnTop + 1, 0);
    values_.assign(static_cast<std::size_t>(rows_ * columns_), 0.0f);
    // Only a table wide enough to hold the Skill column gets the start value 1500 in it.
    if (columns_ > shared::TypeOfScoreId::Skill)
        for (Index r = 0; r < rows_; ++r)
            (*this)(r, shared::TypeOfScoreId::Skill) = SkillStartValue;
}

void FragTotTable::ClearRow(Index row)
{
    if (row < 0 || row >= rows_)
        return;
    std::fill_n(values_.begin() + static_cast<std::ptrdiff_t>(row * columns_), columns_, 0.0f);
    if (columns_ > shared::TypeOfScoreId::Skill)
        (*this)(row, shared::TypeOfScoreId::Skill) = SkillStartValue;
}

// ---- PairTable

void PairTable::Reset(Index rowTop)
{
    // Clear must run before the resize: it indexes rows_ through usedRows_, and a shrinking resize
    // could drop those rows first.
    Clear();
    rows_.resize(Slots(rowTop));
}

void PairTable::Clear()
{
    // Only rows listed in usedRows_ hold pairs, so clearing costs the used rows and not the whole
    // table; each slot vector keeps its length for reuse.
    for (std::int32_t first : usedRows_) {
        Row& row = rows_[static_cast<std::size_t>(first)];
        std::fill(row.Slots.begin(), row.Slots.end(), Slot{});
        row.Count = 0;
    }
    usedRows_.clear();
    pairCount_ = 0;
}

std::int32_t PairTable::Get(Index first, Index second) const
{
    // Slots store 32-bit seconds, so a larger second cannot have been recorded.
    if (first < 0 || second < 0 || second > INT32_MAX || static_cast<std::size_t>(first) >= rows_.size())
        return 0;
    const Row& row = rows_[static_cast<std::size_t>(first)];
    if (row.Count == 0)
        return 0;
    const auto s = static_cast<std::int32_t>(second);
    const std::size_t mask = row.Slots.size() - 1;
    // This always ends at a free slot (Second -1), because Insert keeps every row at most half
    // full.
    for (std::size_t i = Hash(s) & mask;; i = (i + 1) & mask) {
        const Slot& slot = row.Slots[i];
        if (slot.Second == s)
            return slot.Value;
        if (slot.Second < 0)
            return 0;
    }
}

std::int32_t& PairTable::Insert(Index first, Index second)
{
    if (static_cast<std::size_t>(first) >= rows_.size())
        rows_.resize(static_cast<std::size_t>(first) + 1);
    Row& row = rows_[static_cast<std::size_t>(first)];
    // Grows before the row would pass half full. With 8 slots, a 4th pair fits (4 x 2 = 8), while
    // a 5th doubles the row to 16 and rehashes. The length stays a power of two, so the mask
    // works.
    if ((row.Count + 1) * 2 > row.Slots.size()) {
        std::vector<Slot> old = std::move(row.Slots);
        row.Slots.assign(std::max<std::size_t>(8, old.size() * 2), Slot{});
        const std::size_t mask = row.Slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.Second < 0)
                continue;
            std::size_t i = Hash(slot.Second) & mask;
            while (row.Slots[i].Second >= 0)
                i = (i + 1) & mask;
            row.Slots[i] = slot;
        }
    }
    // A row enters usedRows_ with its first pair, including again after Clear, which resets Count
    // to 0.
    if (row.Count == 0)
        usedRows_.push_back(static_cast<std::int32_t>(first));
    const auto s = static_cast<std::int32_t>(second);
    const std::size_t mask = row.Slots.size() - 1;
    std::size_t i = Hash(s) & mask;
    while (row.Slots[i].Second >= 0 && row.Slots[i].Second != s)
        i = (i + 1) & mask;
    // A new pair claims the free slot at value 0; an existing pair returns its cell unchanged.
    if (row.Slots[i].Second != s) {
        row.Slots[i] = Slot{s, 0};
        ++row.Count;
        ++pairCount_;
    }
    return row.Slots[i].Value;
}

void PairTable::ClearFirstRow(Index first, Index secondTop)
{
    if (first < 0 || static_cast<std::size_t>(first) >= rows_.size())
        return;
    // Only the values go to 0: the pairs stay recorded, so PairCount and ForEach still include
    // them. Second 0 (no player) is left as it is.
    for (Slot& slot : rows_[static_cast<std::size_t>(first)].Slots)
        if (slot.Second >= 1 && slot.Second <= secondTop)
            slot.Value = 0;
}

// ---- WeaponStatsTable

void WeaponStatsTable::Reset(Index rowTop, Index weaponTop)
{
    rows_ = std::max<Index>(rowTop + 1, 0);
    weapons_ = std::max<Index>(weaponTop + 1, 0);
    // Laid out row by row, then weapon by weapon, then kind.
    values_.assign(static_cast<std::size_t>(rows_ * weapons_ * KindCount), 0);
}

void WeaponStatsTable::ClearRow(Index row)
{
    if (row < 0 || row >= rows_)
        return;
    const Index width = weapons_ * KindCount;
    std::fill_n(values_.begin() + static_cast<std::ptrdiff_t>(row * width), width, 0);
}

// ---- MapReplayState

void MapReplayState::Reset(Index rowTop, Index playerTop)
{
    rows_.assign(Slots(rowTop), RowInMap{});
    seenStamp_.assign(Slots(playerTop), 0);
    touchedRows_.clear();
    seenPlayers_.clear();
    CurPlayersOfMap.clear();
    stamp_ = 1;
    MapLastTime = 0;
    MapTeamMembers = {};
    TeamScoreTypeID = 0;
}

void MapReplayState::BeginMap()
{
    // Read and Touch treat any entry whose stamp differs as zero, so this one increment forgets
    // the last map.
    ++stamp_;
    if (stamp_ == 0) {
        // The stamp wrapped: forget every entry the hard way once.
        for (RowInMap& entry : rows_)
            entry.Stamp = 0;
        std::fill(seenStamp_.begin(), seenStamp_.end(), 0u);
        stamp_ = 1;
    }
    touchedRows_.clear();
    seenPlayers_.clear();
    CurPlayersOfMap.clear();
}

bool MapReplayState::PlayerSeenInMap(Index playerId) const
{
    return playerId >= 0 && playerId < static_cast<Index>(seenStamp_.size()) &&
           seenStamp_[static_cast<std::size_t>(playerId)] == stamp_;
}

bool MapReplayState::MarkSeen(Index playerId)
{
    if (playerId < 0 || playerId >= static_cast<Index>(seenStamp_.size()))
        return false;
    std::uint32_t& seen = seenStamp_[static_cast<std::size_t>(playerId)];
    if (seen != stamp_) {
        seen = stamp_;
        seenPlayers_.push_back(static_cast<std::int32_t>(playerId));
    }
    return true;
}

// ---- SinglePlayerPairTable

void SinglePlayerPairTable::Reset(Index rowTop, Index weaponTop)
{
    rows_.Reset(rowTop);
    weaponTop_ = weaponTop + 5;
    pairRowCount_ = 0;
    // Room for pair rows 0 .. 100. Row 0 is never scored, because 0 in rows_ means that no pair
    // row has been given.
    scores_.assign(Slots(100) * Slots(weaponTop_), 0);
}

void SinglePlayerPairTable::AddWeaponData(Index killerRow, Index targetRow, Index weapon, std::int32_t score)
{
    if (killerRow < 0 || targetRow < 0 || weapon < 0 || weapon > weaponTop_)
        return;
    std::int32_t& pairRow = rows_.Cell(killerRow, targetRow);
    if (pairRow == 0) {
        // Pair rows are numbered from 1. When the storage runs out, it grows by at least 101 pair
        // rows at a time.
        pairRow = static_cast<std::int32_t>(++pairRowCount_);
        const std::size_t needed = Slots(pairRowCount_) * Slots(weaponTop_);
        if (scores_.size() < needed)
            scores_.resize(std::max(needed, scores_.size() + Slots(100) * Slots(weaponTop_)), 0);
    }
    // With weaponTop_ 9, each pair row spans 10 scores, so pair row 2 and weapon 3 give index 23.
    scores_[static_cast<std::size_t>(pairRow) * Slots(weaponTop_) + static_cast<std::size_t>(weapon)] += score;
}

std::int32_t SinglePlayerPairTable::PairWeapon(Index weapon, Index pairRow) const
{
    if (weapon < 0 || weapon > weaponTop_ || pairRow < 1 || pairRow > pairRowCount_)
        return 0;
    return scores_[static_cast<std::size_t>(pairRow) * Slots(weaponTop_) + static_cast<std::size_t>(weapon)];
}

} // namespace stats
