#include "stats/StatisticsResults.h"

#include <algorithm>

namespace stats {

namespace {

std::size_t Slots(Index top)
{
    return top < 0 ? 0 : static_cast<std::size_t>(top) + 1;
}

std::size_t HashPair(std::int32_t first, std::int32_t second)
{
    std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32) |
                        static_cast<std::uint32_t>(second);
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key ^ (key >> 29));
}

constexpr std::size_t InitialPairSlots = 256;

} // namespace

// ---- FragTotTable

void FragTotTable::Reset(Index rowTop, Index columnTop)
{
    rows_ = std::max<Index>(rowTop + 1, 0);
    columns_ = std::max<Index>(columnTop + 1, 0);
    values_.assign(static_cast<std::size_t>(rows_ * columns_), 0.0f);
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
    slots_.assign(InitialPairSlots, Entry{-1, -1, 0});
    rowNext_.assign(InitialPairSlots, -1);
    mask_ = InitialPairSlots - 1;
    used_.clear();
    rowHead_.assign(Slots(rowTop), -1);
}

void PairTable::Clear()
{
    for (std::int32_t slot : used_) {
        Entry& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry.First >= 0 && static_cast<std::size_t>(entry.First) < rowHead_.size())
            rowHead_[static_cast<std::size_t>(entry.First)] = -1;
        entry = Entry{-1, -1, 0};
        rowNext_[static_cast<std::size_t>(slot)] = -1;
    }
    used_.clear();
}

std::size_t PairTable::FindSlot(std::int32_t first, std::int32_t second) const
{
    std::size_t slot = HashPair(first, second) & mask_;
    while (true) {
        const Entry& entry = slots_[slot];
        if (entry.First < 0 || (entry.First == first && entry.Second == second))
            return slot;
        slot = (slot + 1) & mask_;
    }
}

std::int32_t PairTable::Get(Index first, Index second) const
{
    if (slots_.empty() || first < 0 || second < 0 || first > INT32_MAX || second > INT32_MAX)
        return 0;
    const Entry& entry =
        slots_[FindSlot(static_cast<std::int32_t>(first), static_cast<std::int32_t>(second))];
    return entry.First < 0 ? 0 : entry.Value;
}

std::int32_t& PairTable::Cell(Index first, Index second)
{
    if (slots_.empty())
        Reset(static_cast<Index>(rowHead_.size()) - 1);
    const auto f = static_cast<std::int32_t>(first);
    const auto s = static_cast<std::int32_t>(second);
    std::size_t slot = FindSlot(f, s);
    if (slots_[slot].First >= 0)
        return slots_[slot].Value;
    if ((used_.size() + 1) * 2 > slots_.size()) {
        Grow();
        slot = FindSlot(f, s);
    }
    slots_[slot] = Entry{f, s, 0};
    used_.push_back(static_cast<std::int32_t>(slot));
    if (static_cast<std::size_t>(f) >= rowHead_.size())
        rowHead_.resize(static_cast<std::size_t>(f) + 1, -1);
    rowNext_[slot] = rowHead_[static_cast<std::size_t>(f)];
    rowHead_[static_cast<std::size_t>(f)] = static_cast<std::int32_t>(slot);
    return slots_[slot].Value;
}

void PairTable::Add(Index first, Index second, std::int32_t amount)
{
    if (first < 0 || second < 0 || first > INT32_MAX || second > INT32_MAX)
        return;
    Cell(first, second) += amount;
}

void PairTable::Grow()
{
    std::vector<Entry> old;
    old.reserve(used_.size());
    for (std::int32_t slot : used_)
        old.push_back(slots_[static_cast<std::size_t>(slot)]);
    const std::size_t size = slots_.size() * 2;
    slots_.assign(size, Entry{-1, -1, 0});
    rowNext_.assign(size, -1);
    mask_ = size - 1;
    std::fill(rowHead_.begin(), rowHead_.end(), -1);
    used_.clear();
    for (const Entry& entry : old) {
        const std::size_t slot = FindSlot(entry.First, entry.Second);
        slots_[slot] = entry;
        used_.push_back(static_cast<std::int32_t>(slot));
        rowNext_[slot] = rowHead_[static_cast<std::size_t>(entry.First)];
        rowHead_[static_cast<std::size_t>(entry.First)] = static_cast<std::int32_t>(slot);
    }
}

void PairTable::ClearFirstRow(Index first, Index secondTop)
{
    if (first < 0 || static_cast<std::size_t>(first) >= rowHead_.size())
        return;
    for (std::int32_t slot = rowHead_[static_cast<std::size_t>(first)]; slot >= 0;
         slot = rowNext_[static_cast<std::size_t>(slot)]) {
        Entry& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry.Second >= 1 && entry.Second <= secondTop)
            entry.Value = 0;
    }
}

// ---- WeaponStatsTable

void WeaponStatsTable::Reset(Index rowTop, Index weaponTop)
{
    rows_ = std::max<Index>(rowTop + 1, 0);
    weapons_ = std::max<Index>(weaponTop + 1, 0);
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
    scores_.assign(Slots(100) * Slots(weaponTop_), 0);
}

void SinglePlayerPairTable::AddWeaponData(Index killerRow, Index targetRow, Index weapon, std::int32_t score)
{
    if (killerRow < 0 || targetRow < 0 || weapon < 0 || weapon > weaponTop_)
        return;
    std::int32_t& pairRow = rows_.Cell(killerRow, targetRow);
    if (pairRow == 0) {
        pairRow = static_cast<std::int32_t>(++pairRowCount_);
        const std::size_t needed = Slots(pairRowCount_) * Slots(weaponTop_);
        if (scores_.size() < needed)
            scores_.resize(std::max(needed, scores_.size() + Slots(100) * Slots(weaponTop_)), 0);
    }
    scores_[static_cast<std::size_t>(pairRow) * Slots(weaponTop_) + static_cast<std::size_t>(weapon)] += score;
}

std::int32_t SinglePlayerPairTable::PairWeapon(Index weapon, Index pairRow) const
{
    if (weapon < 0 || weapon > weaponTop_ || pairRow < 1 || pairRow > pairRowCount_)
        return 0;
    return scores_[static_cast<std::size_t>(pairRow) * Slots(weaponTop_) + static_cast<std::size_t>(weapon)];
}

} // namespace stats
