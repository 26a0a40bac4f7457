// The map replay, the frag accumulation and the skill moves. They live in one file because the
// replay runs the accumulation once for every stored frag of the selection: it must inline.

#include "shared/TeamMembers.h"
#include "shared/Types.h"
#include "stats/FragAccumulation.h"
#include "stats/MapReplay.h"
#include "stats/Skill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace stats {

namespace {

using shared::FragRecord;
namespace TypeId = shared::TypeOfScoreId;

constexpr std::int32_t TeamBonus = 10;
constexpr double Ln10 = 2.302585092994045684;

// What one frag's accumulation reads besides the frag; fixed for a map.
struct ReplaySettings
{
    const store::Collection* Collection = nullptr;
    Index PlayerCount = 0;
    Index RowTop = 0;
    Index ColumnTop = 0;
    Index WeaponTop = 0;
    Index LastTypeOfScoreID = 0;
    Id WeaponFilter = 0;
    bool ClansAsPlayers = false;
    bool SkillShown = false;
    bool SinglePlayerView = false;
    bool ResetOnConnectAndLeave = false;
    bool ResetOnTeamChange = false;
};

ReplaySettings MakeSettings(const CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    const StatisticsResults& results = context.Results;
    ReplaySettings s;
    s.Collection = &collection;
    s.PlayerCount = results.PlayerCount;
    s.RowTop = results.FragTot.RowTop();
    s.ColumnTop = results.FragTot.ColumnTop();
    s.WeaponTop = results.WeaponStats.WeaponTop();
    s.LastTypeOfScoreID = collection.LastTypeOfScoreID;
    s.WeaponFilter = context.Selection.WeaponFilter;
    s.ClansAsPlayers = context.Selection.ClansAsPlayers;
    s.SkillShown = collection.TypeDisplay.size() > static_cast<std::size_t>(TypeId::Skill) &&
                   collection.TypeDisplay[TypeId::Skill];
    s.SinglePlayerView = context.Selection.CurrentView == shared::TableView::SinglePlayer;
    s.ResetOnTeamChange = collection.KVOptions.ResetOnLeave == 1;
    s.ResetOnConnectAndLeave = s.ResetOnTeamChange && context.Selection.SelectedMapID != -1;
    return s;
}

// The result row of a player id: the id itself, or its clan's row with clans as players. False
// when the id or its clan lies outside the tables.
inline bool RowOf(const ReplaySettings& s, std::int32_t id, Index& row)
{
    if (id == 0) {
        row = 0;
        return true;
    }
    if (id < 0 || id > s.PlayerCount)
        return false;
    if (!s.ClansAsPlayers) {
        row = id;
        return true;
    }
    const std::vector<Id>& clans = s.Collection->PlayerClanIDs;
    if (static_cast<std::size_t>(id) >= clans.size() || clans[static_cast<std::size_t>(id)] < 0)
        return false;
    row = s.PlayerCount + clans[static_cast<std::size_t>(id)];
    return row <= s.RowTop;
}

inline void Activate(StatisticsResults& results, Index row)
{
    std::uint8_t& active = results.PlayerActive[static_cast<std::size_t>(row)];
    if (!active) {
        active = 1;
        results.ActiveRows.push_back(static_cast<std::int32_t>(row));
    }
}

inline void AddCurrent(MapReplayState& map, Index row)
{
    const auto r = static_cast<std::int32_t>(row);
    if (std::find(map.CurPlayersOfMap.begin(), map.CurPlayersOfMap.end(), r) == map.CurPlayersOfMap.end())
        map.CurPlayersOfMap.push_back(r);
}

inline void RemoveCurrent(MapReplayState& map, Index row)
{
    auto it = std::find(map.CurPlayersOfMap.begin(), map.CurPlayersOfMap.end(), static_cast<std::int32_t>(row));
    if (it != map.CurPlayersOfMap.end())
        map.CurPlayersOfMap.erase(it);
}

// The factors by players in the map: up to 3 all alike, from 15 on all alike.
constexpr std::array<SkillFactors, 16> FactorTable = {{{1.0f, 1.0f},
                                                       {1.0f, 1.0f},
                                                       {1.0f, 1.0f},
                                                       {1.0f, 1.0f},
                                                       {0.9f, 1.05f},
                                                       {0.8f, 1.1f},
                                                       {0.7f, 1.2f},
                                                       {0.7f, 1.2f},
                                                       {0.6f, 1.3f},
                                                       {0.6f, 1.3f},
                                                       {0.5f, 1.4f},
                                                       {0.5f, 1.4f},
                                                       {0.4f, 1.5f},
                                                       {0.4f, 1.5f},
                                                       {0.4f, 1.5f},
                                                       {0.3f, 1.6f}}};

inline SkillFactors FactorsFor(Index n)
{
    return FactorTable[static_cast<std::size_t>(std::clamp<Index>(n, 0, static_cast<Index>(FactorTable.size()) - 1))];
}

[[gnu::always_inline]] inline void MoveSkill(StatisticsResults& results, Index playersInMap, float attackerSkill,
                                             float targetSkill, std::int32_t multiplier, Index killer, Index target)
{
    if (playersInMap < 2 || killer == 0)
        return;
    const SkillFactors factors = FactorsFor(playersInMap);
    const float e = 400.0f * factors.C;
    FragTotTable& fragTot = results.FragTot;
    if (target != 0) {
        const float exponent = (targetSkill - attackerSkill) / e;
        // 10^x as e^(x ln 10): the same value to well below single precision, at a fraction of
        // the cost of pow, which matters here since every kill takes this path.
        const auto expected = static_cast<float>(1.0 / (std::exp(static_cast<double>(exponent) * Ln10) + 1.0));
        const auto delta = static_cast<float>((1.0 - expected) * factors.D * multiplier);
        fragTot(killer, TypeId::Skill) += delta;
        fragTot(target, TypeId::Skill) -= delta;
        return;
    }
    // No victim: the others in the map share the scorer's gain (or loss) out among them.
    const auto delta = static_cast<float>(0.5 * factors.D * multiplier);
    const std::vector<std::int32_t>& current = results.Map.CurPlayersOfMap;
    const auto share = delta / static_cast<float>(static_cast<Index>(current.size()) - 1);
    for (std::int32_t row : current) {
        if (row == killer)
            fragTot(killer, TypeId::Skill) += delta;
        else
            fragTot(row, TypeId::Skill) -= share;
    }
}

std::string_view NameOfRow(const ReplaySettings& s, Index row)
{
    const std::vector<std::string>& names = s.Collection->PlayerNames;
    return row >= 0 && static_cast<std::size_t>(row) < names.size()
               ? std::string_view(names[static_cast<std::size_t>(row)])
               : std::string_view();
}

void ResetRow(const ReplaySettings& s, StatisticsResults& results, Index row)
{
    if (row < 0 || row > s.RowTop)
        return;
    const Index top = std::min(s.LastTypeOfScoreID, s.ColumnTop);
    for (Index id = 1; id <= top; ++id)
        results.FragTot(row, id) = 0.0f;
    results.FragTot(row, TypeId::Skill) = SkillStartValue;
    results.PlayerVsPlayer.ClearFirstRow(row, s.PlayerCount);
}

void TeamBonusOf(const ReplaySettings& s, StatisticsResults& results, Index scorerRow, Index scorerId,
                 std::int32_t team, Id typeId)
{
    if (team == 0 && !s.ClansAsPlayers)
        return;
    if (typeId < 0 || typeId > s.ColumnTop || scorerRow < 0 || scorerRow > s.RowTop)
        return;
    MapReplayState& map = results.Map;
    if (s.ClansAsPlayers) {
        const Index clan = scorerRow - s.PlayerCount;
        const std::vector<Id>& clans = s.Collection->PlayerClanIDs;
        for (std::int32_t id : map.SeenPlayers())
            if (id >= 1 && id <= s.PlayerCount && static_cast<std::size_t>(id) < clans.size() &&
                clans[static_cast<std::size_t>(id)] == clan && id != scorerId)
                results.FragTot(scorerRow, typeId) += TeamBonus;
        return;
    }
    // Only rows touched in this map can have a team in it.
    for (std::int32_t row : map.TouchedRows())
        if (row >= 1 && row <= s.PlayerCount && row != scorerRow && map.PlayerTeam(row) == team)
            results.FragTot(row, typeId) += TeamBonus;
}

// Where a frag's pair counts go. Frag by frag (AddScoreToFragDisplay) they go straight into
// PlayerVsPlayer, so a reader sees them at once. A map replayed whole counts the pairs of its first
// rows in Results.MapPairs and hands them over when the map ends, before a row's pairs are cleared,
// and before a pair that does not fit the dense table (which keeps the order pairs first occur in).
enum class PairCounting { Direct, PerMap };

void FlushMapPairs(StatisticsResults& results)
{
    if (results.MapPairs.Empty())
        return;
    const std::vector<std::int32_t>& rows = results.Map.TouchedRows();
    // Each pair's cell is likely a cache miss: ask for all of them first, so the misses overlap.
    results.MapPairs.ForEachPair(
        [&](unsigned first, unsigned second) { results.PlayerVsPlayer.Prefetch(rows[first], rows[second]); });
    results.MapPairs.Drain([&](unsigned first, unsigned second, std::int32_t amount) {
        results.PlayerVsPlayer.Add(rows[first], rows[second], amount);
    });
}

template <PairCounting Counting>
[[gnu::always_inline]] inline void AddPair(StatisticsResults& results, Index first, Index second, unsigned firstPlace,
                                           unsigned secondPlace, std::int32_t amount)
{
    if constexpr (Counting == PairCounting::PerMap) {
        if (firstPlace < MapPairCounts::Side && secondPlace < MapPairCounts::Side) {
            results.MapPairs.Add(firstPlace, secondPlace, amount);
            return;
        }
        FlushMapPairs(results);
    }
    results.PlayerVsPlayer.Add(first, second, amount);
}

template <PairCounting Counting>
inline void ResetRowCounting(const ReplaySettings& s, StatisticsResults& results, Index row)
{
    if constexpr (Counting == PairCounting::PerMap)
        FlushMapPairs(results);
    ResetRow(s, results, row);
}

template <PairCounting Counting>
inline void Accumulate(const ReplaySettings& s, StatisticsResults& results, const FragRecord& frag)
{
    MapReplayState& map = results.Map;
    Index p = 0;
    Index t = 0;
    if (s.ClansAsPlayers) {
        map.MarkSeen(frag.Killer);
        map.MarkSeen(frag.Target);
    }
    if (!RowOf(s, frag.Killer, p) || !RowOf(s, frag.Target, t)) {
        if (frag.Time >= 1)
            map.MapLastTime = frag.Time;
        return;
    }
    const std::int32_t art = frag.Art;
    const std::int32_t weapon = frag.Weapon;
    const std::int32_t score = frag.Score;
    const std::int32_t time = frag.Time;
    FragTotTable& fragTot = results.FragTot;

    // The entries of the killer and the target in this map (only for rows other than 0). They stay
    // valid for the whole frag: touching a row never moves the others.
    RowInMap* killerEntry = nullptr;
    RowInMap* targetEntry = nullptr;
    // The killer was in the game before this row: by an earlier row of the replay, or, in a later
    // part, since the part's start (his stint then opens at the part's start, whatever this row is).
    bool killerWasInGame = false;
    if (p != 0) {
        RowInMap& killer = map.Touch(p);
        killerEntry = &killer;
        killerWasInGame = killer.PlayerInGame;
        if (!killer.PlayerInGame) {
            killer.PlayerInGame = true;
            Activate(results, p);
            AddCurrent(map, p);
            killerWasInGame = !killer.Left && map.InGameAtPartStartHas(p);
            killer.PlayerJoinTime = killerWasInGame ? map.PartStartTime : time;
        }
    }
    if (t != 0) {
        RowInMap& target = map.Touch(t);
        targetEntry = &target;
        if (!target.PlayerInGame) {
            Activate(results, t);
            target.PlayerInGame = true;
            AddCurrent(map, t);
            // A victim not seen before counts from the start of what is replayed; one who left
            // (in the part or before it) is back only from here.
            target.PlayerJoinTime =
                target.Left || map.LeftBeforePartHas(t) ? time : std::max(target.PlayerJoinTime, map.PartStartTime);
        }
    }

    const bool passes = s.WeaponFilter == 0 || s.WeaponFilter == weapon;
    const bool weaponInTable = weapon >= 0 && weapon <= s.WeaponTop;
    const Index playersInMap = map.CurPlayersOfMapCount();

    if (art == shared::FragKind::Kill) {
        if (passes) {
            RowInMap& killer = killerEntry ? *killerEntry : map.Touch(p);
            RowInMap& target = targetEntry ? *targetEntry : map.Touch(t);
            AddPair<Counting>(results, p, t, killer.Place, target.Place, 1);
            fragTot(p, TypeId::Kill) += 1.0f;
            fragTot(t, TypeId::Deaths) += 1.0f;
            killer.MapKills += 1;
            target.MapDeaths += 1;
            if (s.SkillShown)
                MoveSkill(results, playersInMap, fragTot(p, TypeId::Skill), fragTot(t, TypeId::Skill), score, p, t);
            if (s.SinglePlayerView)
                results.SinglePlayerPairs.AddWeaponData(p, t, weapon, 1);
        }
        if (weaponInTable) {
            results.WeaponStats(p, weapon, WeaponStatKind::Kills) += 1;
            results.WeaponStats(t, weapon, WeaponStatKind::Deaths) += 1;
        }
    } else if (art == shared::FragKind::Suicide) {
        if (passes) {
            fragTot(p, TypeId::Suicide) += 1.0f;
            (killerEntry ? *killerEntry : map.Touch(p)).MapSuicides += 1;
            if (s.SkillShown)
                MoveSkill(results, playersInMap, fragTot(p, TypeId::Skill), 0.0f, -1, p, 0);
        }
        if (weaponInTable)
            results.WeaponStats(p, weapon, WeaponStatKind::Suicides) += 1;
    } else if (shared::FragKind::IsScoreEvent(art)) {
        const std::vector<std::int32_t>& kinds = s.Collection->TypeKind;
        // Points of a computed category (the armour and health picked up in a Quake III game) are
        // no kills: they fill their own column and nothing else.
        const bool computed =
            static_cast<std::size_t>(art) < kinds.size() &&
            kinds[static_cast<std::size_t>(art)] == static_cast<std::int32_t>(shared::TypeOfScoreType::Computed);
        if (passes) {
            if (art <= s.ColumnTop)
                fragTot(p, art) += static_cast<float>(score);
            if (s.SkillShown && !computed) {
                if (p != 0 && t != 0)
                    MoveSkill(results, playersInMap, fragTot(p, TypeId::Skill), fragTot(t, TypeId::Skill), score, p, t);
                else if (p != 0)
                    MoveSkill(results, playersInMap, fragTot(p, TypeId::Skill), 0.0f, score, p, 0);
            }
        }
        if (!computed) {
            if (weapon != 0 && p != 0 && weaponInTable) {
                results.WeaponStats(p, weapon, WeaponStatKind::Kills) += score;
                if (s.SinglePlayerView && t != 0)
                    results.SinglePlayerPairs.AddWeaponData(p, t, weapon, score);
            }
            if (weapon != 0 && t != 0 && weaponInTable)
                results.WeaponStats(t, weapon, WeaponStatKind::Deaths) += score;
            if (p != 0 && t != 0)
                AddPair<Counting>(results, p, t, killerEntry->Place, targetEntry->Place, score);
            if (p != 0)
                killerEntry->MapKills += score;
            if (t != 0)
                targetEntry->MapDeaths += score;
        }
    } else {
        switch (art) {
        case shared::EventCode::PlayerLeft: {
            RowInMap& row = map.Touch(p);
            row.PlayerTimeInMap += time - std::max(row.PlayerJoinTime, map.PartStartTime);
            row.PlayerInGame = false;
            RemoveCurrent(map, p);
            row.PlayerJoinTime = 0;
            row.Left = true;
            if (s.ResetOnConnectAndLeave) {
                ResetRowCounting<Counting>(s, results, p);
                map.Touch(p).PlayerTeam = 0;
            }
            break;
        }
        case shared::EventCode::PlayerConnected: {
            RowInMap& row = map.Touch(p);
            // A reconnect (also a player's first row in a later part when he was in the game at
            // its start: a Quake III userinfo change is such a row) closes the open stint first,
            // so its time is kept; a connect that lies before the stint's start (a clock that
            // started again) has no time to add.
            if (p != 0 && killerWasInGame && time > row.PlayerJoinTime)
                row.PlayerTimeInMap += time - row.PlayerJoinTime;
            row.PlayerJoinTime = time;
            if (s.ResetOnConnectAndLeave)
                ResetRowCounting<Counting>(s, results, p);
            row.PlayerInGame = true;
            AddCurrent(map, p);
            break;
        }
        case shared::EventCode::TeamChange: {
            RowInMap& row = map.Touch(p);
            if (row.PlayerTeam >= 0 && row.PlayerTeam < static_cast<std::int32_t>(map.MapTeamMembers.size())) {
                std::string& members = map.MapTeamMembers[static_cast<std::size_t>(row.PlayerTeam)];
                members = shared::RemovePlayerFromString(members, NameOfRow(s, p));
            }
            row.PlayerTeam = score;
            if (s.ResetOnTeamChange)
                ResetRowCounting<Counting>(s, results, p);
            break;
        }
        case shared::EventCode::TeamScore:
            TeamBonusOf(s, results, p, frag.Killer, map.PlayerTeam(p), map.TeamScoreTypeID);
            break;
        case shared::EventCode::PlayerConnectedWithTeam: {
            if (score == 1 || score == 2) {
                shared::AddTeamMember(map.MapTeamMembers[static_cast<std::size_t>(score)], NameOfRow(s, p));
            }
            if (s.ResetOnConnectAndLeave)
                ResetRowCounting<Counting>(s, results, p);
            map.Touch(p).PlayerTeam = score;
            break;
        }
        default: break;
        }
    }

    if (time >= 1)
        map.MapLastTime = time;
}

void BuildPlayerIdsByName(const store::Collection& collection, StatisticsResults& results)
{
    results.PlayerIdsByName.clear();
    const Index top = std::min<Index>(collection.PlayerCount, static_cast<Index>(collection.PlayerNames.size()) - 1);
    results.PlayerIdsByName.reserve(static_cast<std::size_t>(std::max<Index>(top + 1, 0)));
    // The first id with a name wins.
    for (Index id = top; id >= 0; --id)
        results.PlayerIdsByName[collection.PlayerNames[static_cast<std::size_t>(id)]] = static_cast<std::int32_t>(id);
    results.PlayerIdsByNameBuilt = true;
}

void LoadTeams(CalculationContext& context, Index mapIndex)
{
    const store::Collection& collection = context.Collection;
    StatisticsResults& results = context.Results;
    MapReplayState& map = results.Map;
    const auto m = static_cast<std::size_t>(mapIndex);
    map.MapTeamMembers[1] = m < collection.MapTeam1.size() ? collection.MapTeam1[m] : std::string();
    map.MapTeamMembers[2] = m < collection.MapTeam2.size() ? collection.MapTeam2[m] : std::string();
    for (std::size_t team = 1; team <= 3; ++team) {
        const std::string& members = map.MapTeamMembers[team];
        std::size_t start = 0;
        std::size_t end = 0;
        while ((end = members.find(shared::TeamMemberSeparator, start)) != std::string::npos) {
            if (!results.PlayerIdsByNameBuilt)
                BuildPlayerIdsByName(collection, results);
            const auto found = results.PlayerIdsByName.find(members.substr(start, end - start));
            if (found != results.PlayerIdsByName.end() && map.ContainsRow(found->second))
                map.Touch(found->second).PlayerTeam = static_cast<std::int32_t>(team);
            start = end + 1;
        }
    }
    map.TeamScoreTypeID = results.TeamScoreCategoryID;
}

} // namespace

SkillFactors SkillFactorsFor(Index n) { return FactorsFor(n); }

void UpdateSkill(StatisticsResults& results, Index playersInMap, float attackerSkill, float targetSkill,
                 std::int32_t multiplier, Index killer, Index target)
{
    const FragTotTable& fragTot = results.FragTot;
    if (!fragTot.Contains(killer, TypeId::Skill) || !fragTot.Contains(target, TypeId::Skill))
        return;
    for (std::int32_t row : results.Map.CurPlayersOfMap)
        if (!fragTot.Contains(row, TypeId::Skill))
            return;
    MoveSkill(results, playersInMap, attackerSkill, targetSkill, multiplier, killer, target);
}

void AddCurPlayersOfMap(MapReplayState& map, Index row) { AddCurrent(map, row); }

void ClearResultsForNextMap(StatisticsResults& results, std::span<const std::int32_t> alsoRows)
{
    const auto clearRow = [&](Index row) {
        results.FragTot.ClearRow(row);
        results.WeaponStats.ClearRow(row);
        if (row >= 0 && row < static_cast<Index>(results.RelFrags.size())) {
            results.RelFrags[static_cast<std::size_t>(row)] = 0.0f;
            results.PlayerActive[static_cast<std::size_t>(row)] = 0;
        }
    };
    clearRow(0);
    for (std::int32_t row : results.ActiveRows)
        clearRow(row);
    for (std::int32_t row : results.Map.TouchedRows())
        clearRow(row);
    for (std::int32_t row : alsoRows)
        clearRow(row);
    results.ActiveRows.clear();
    results.PlayerVsPlayer.Clear();
    const Index used = std::min<Index>(results.ClanMatchCount, static_cast<Index>(results.ClanMatches.size()));
    std::fill_n(results.ClanMatches.begin(), used, ClanMatchRow{});
    results.ClanMatchCount = 0;
}

void RemoveCurPlayersOfMap(MapReplayState& map, Index row) { RemoveCurrent(map, row); }

void AddScoreToFragDisplay(CalculationContext& context, Index fragIndex)
{
    const std::vector<FragRecord>& frags = context.Collection.FragList;
    if (fragIndex < 0 || fragIndex >= static_cast<Index>(frags.size()))
        return;
    Accumulate<PairCounting::Direct>(MakeSettings(context), context.Results,
                                     frags[static_cast<std::size_t>(fragIndex)]);
}

void AddTeamScoreToPlayer(CalculationContext& context, Index scorerRow, Index scorerId, std::int32_t team, std::int32_t,
                          Id typeId)
{
    TeamBonusOf(MakeSettings(context), context.Results, scorerRow, scorerId, team, typeId);
}

void ResetPlayerScoreToZero(CalculationContext& context, Index row)
{
    ResetRow(MakeSettings(context), context.Results, row);
}

void AddWeaponData(StatisticsResults& results, Index killerRow, Index targetRow, Index weapon, std::int32_t score)
{
    results.SinglePlayerPairs.AddWeaponData(killerRow, targetRow, weapon, score);
}

void BeginMapReplay(CalculationContext& context, Index mapIndex)
{
    StatisticsResults& results = context.Results;
    if (context.Selection.CurrentView == shared::TableView::SinglePlayer)
        ClearResultsForNextMap(results);
    MapReplayState& map = results.Map;
    map.BeginMap();
    map.MapLastTime = 0;
    map.PartStartTime = 0;
    map.InGameAtPartStart.clear();
    map.LeftBeforePart.clear();
    map.TeamScoreTypeID = 0;
    if (mapIndex != -1 && mapIndex >= 0 && mapIndex < context.Collection.MapCount)
        LoadTeams(context, mapIndex);
}

void EndMapReplay(CalculationContext& context, Index mapIndex)
{
    StatisticsResults& results = context.Results;
    MapReplayState& map = results.Map;
    const Index rowsTop = results.PlayerCount + results.ClanCount;

    // Close the open stints and count the rows that did something in this map. Rows not touched
    // in the map have nothing to count.
    std::int64_t active = 0;
    std::int64_t netSum = 0;
    for (std::int32_t r : map.TouchedRows()) {
        if (r < 1 || r > rowsTop || !results.IsActive(r))
            continue;
        RowInMap& row = map.Touch(r);
        if (row.MapKills == 0 && row.MapSuicides == 0 && row.MapDeaths == 0)
            continue;
        ++active;
        netSum += row.MapKills - row.MapSuicides;
        if (map.MapLastTime > 0) {
            if (row.PlayerInGame)
                row.PlayerTimeInMap += map.MapLastTime - row.PlayerJoinTime;
            if (row.PlayerTimeInMap != 0)
                results.FragTot(r, TypeId::Time) += static_cast<float>(row.PlayerTimeInMap);
        }
    }

    if (netSum != 0 && active > 1) {
        const double average = static_cast<double>(netSum) / static_cast<double>(active);
        for (std::int32_t r : map.TouchedRows()) {
            if (r < 0 || r > rowsTop || !results.IsActive(r))
                continue;
            const RowInMap& row = map.Touch(r);
            const std::int32_t net = row.MapKills - row.MapSuicides;
            if (net != 0)
                results.RelFrags[static_cast<std::size_t>(r)] += static_cast<float>(net / average);
            if (row.PlayerInGame || row.MapKills != 0 || row.MapSuicides != 0 || row.MapDeaths != 0)
                results.FragTot(r, TypeId::MapsPlayed) += 1.0f;
        }
    }

    if (context.Selection.CurrentView == shared::TableView::SinglePlayer && context.Hooks.AddMapToSinglePlayerMaps)
        context.Hooks.AddMapToSinglePlayerMaps(context, mapIndex);
}

namespace {

// Who is where when entry `end` of a map comes, told by the map's entries first .. end - 1, each
// list sorted: in the game, by a connect, a team join or a frag of his and no leave since; gone, by
// a leave and no row of his since.
struct RowsBeforePart
{
    std::vector<std::int32_t> InGame;
    std::vector<std::int32_t> Left;
};

RowsBeforePart RowsInGameBefore(const CalculationContext& context, Index first, Index end)
{
    const std::vector<FragRecord>& frags = context.Collection.FragList;
    const ReplaySettings settings = MakeSettings(context);
    std::unordered_map<std::int32_t, bool> inGame;
    const auto mark = [&](std::int32_t id, bool in) {
        Index row = 0;
        if (id != 0 && RowOf(settings, id, row))
            inGame[static_cast<std::int32_t>(row)] = in;
    };
    for (Index f = first; f < end; ++f) {
        const FragRecord& frag = frags[static_cast<std::size_t>(f)];
        if (frag.Art == shared::EventCode::PlayerLeft) {
            mark(frag.Killer, false);
        } else if (frag.Art == shared::EventCode::PlayerConnected ||
                   frag.Art == shared::EventCode::PlayerConnectedWithTeam || frag.Art == shared::FragKind::Kill ||
                   frag.Art == shared::FragKind::Suicide || shared::FragKind::IsScoreEvent(frag.Art)) {
            mark(frag.Killer, true);
            if (frag.Art == shared::FragKind::Kill)
                mark(frag.Target, true);
        }
    }
    RowsBeforePart rows;
    for (const auto& [row, in] : inGame)
        (in ? rows.InGame : rows.Left).push_back(row);
    std::sort(rows.InGame.begin(), rows.InGame.end());
    std::sort(rows.Left.begin(), rows.Left.end());
    return rows;
}

void ReplayFrags(CalculationContext& context, Index first, Index last, Index mapIndex, Index teamsOfMap)
{
    BeginMapReplay(context, teamsOfMap);
    const std::vector<FragRecord>& frags = context.Collection.FragList;
    const Index begin = std::max<Index>(first, 0);
    const Index end = std::min<Index>(last, static_cast<Index>(frags.size()) - 1);
    // A part that begins after its map's first entry counts no time from before it: the map's
    // clock (a Quake III server's runs on from its start) says nothing of the part before that.
    const std::vector<store::FragRange>& ranges = context.Collection.MapFragRange;
    if (mapIndex >= 0 && mapIndex < static_cast<Index>(ranges.size()) &&
        begin > ranges[static_cast<std::size_t>(mapIndex)].First && begin <= end) {
        MapReplayState& map = context.Results.Map;
        map.PartStartTime = std::max(frags[static_cast<std::size_t>(begin)].Time, 0);
        RowsBeforePart before =
            RowsInGameBefore(context, std::max<Index>(ranges[static_cast<std::size_t>(mapIndex)].First, 0), begin);
        map.InGameAtPartStart = std::move(before.InGame);
        map.LeftBeforePart = std::move(before.Left);
    }
    if (begin <= end) {
        const ReplaySettings settings = MakeSettings(context);
        StatisticsResults& results = context.Results;
        // The rows of a map were last used some maps ago. Most of its players show up in its first
        // frags: ask for their rows now, so the misses overlap instead of stalling one by one.
        if (!settings.ClansAsPlayers) {
            const Index lookAhead = std::min<Index>(end, begin + 63);
            for (Index f = begin; f <= lookAhead; ++f) {
                const FragRecord& frag = frags[static_cast<std::size_t>(f)];
                for (const std::int32_t row : {frag.Killer, frag.Target}) {
                    if (row <= 0)
                        continue;
                    results.Map.Prefetch(row);
                    results.FragTot.Prefetch(row, TypeId::Kill);
                    results.WeaponStats.Prefetch(row, frag.Weapon);
                }
            }
        }
        for (Index f = begin; f <= end; ++f)
            Accumulate<PairCounting::PerMap>(settings, results, frags[static_cast<std::size_t>(f)]);
        FlushMapPairs(results);
    }
    EndMapReplay(context, mapIndex);
}

} // namespace

void AddMapToFragDisplay(CalculationContext& context, Index first, Index last, Index mapIndex)
{
    ReplayFrags(context, first, last, mapIndex, mapIndex);
}

void AddPartOfMapToFragDisplay(CalculationContext& context, Index first, Index last, Index mapIndex)
{
    ReplayFrags(context, first, last, mapIndex, -1);
}

} // namespace stats
