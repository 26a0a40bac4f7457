// The graph run: the choice of maps, the sampling frame and the per-frag update of the series.
// The frags go through the graph's own rules; only Skill (the skill move) and formulas (the
// statistics engine's per-frag step, derived columns and formulas) use the engine, on tables of
// the run's own.

#include "stats/graph/GraphRun.h"

#include "shared/SelectionState.h"
#include "shared/Text.h"
#include "stats/CalculationContext.h"
#include "stats/DerivedColumns.h"
#include "stats/FragAccumulation.h"
#include "stats/Formulars.h"
#include "stats/MapReplay.h"
#include "stats/Recalculation.h"
#include "stats/Skill.h"
#include "stats/StatisticsResults.h"
#include "stats/eval/CEval.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace stats::graph {

namespace {

namespace TypeId = shared::TypeOfScoreId;
using shared::FragRecord;

// How the chosen category moves with each frag.
enum class Rule {
    Kill,
    Deaths,
    Suicide,
    Frags,
    Efficiency,
    Skill,
    RelFrags,
    Rank,
    Nothing, // Time, FPH, Maps Played: no frag moves them
    ModTotal,
    Total,
    OwnCategory, // a logged category: its own score events
    Formula,
};

// Gives nullptr for a negative or past-the-end index, so callers can treat missing entries as
// empty.
template <typename T>
const T* At(const std::vector<T>& v, Index i)
{
    return i >= 0 && i < static_cast<Index>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}

// A formula is a type above TotalTypeID whose TypeKind is Computed. A type with no TypeKind entry
// is not a formula.
bool IsFormula(const store::Collection& c, Id typeId)
{
    const std::int32_t* kind = At(c.TypeKind, typeId);
    return typeId > c.TotalTypeID && kind && *kind == static_cast<std::int32_t>(shared::TypeOfScoreType::Computed);
}

// The fixed categories come first. ModTotal and Total match only when their ids are non-zero. Then
// formulas are checked, then logged categories from FirstCustomTypeID up, and only when that id is
// positive. Everything else follows no frag.
Rule RuleFor(const store::Collection& c, Id typeId)
{
    switch (typeId) {
    case TypeId::Kill: return Rule::Kill;
    case TypeId::Deaths: return Rule::Deaths;
    case TypeId::Suicide: return Rule::Suicide;
    case TypeId::Frags: return Rule::Frags;
    case TypeId::Efficiency: return Rule::Efficiency;
    case TypeId::Skill: return Rule::Skill;
    case TypeId::RelFrags: return Rule::RelFrags;
    case TypeId::Rank: return Rule::Rank;
    case TypeId::Time:
    case TypeId::FPH:
    case TypeId::MapsPlayed: return Rule::Nothing;
    default: break;
    }
    if (c.ModTotalTypeID != 0 && typeId == c.ModTotalTypeID)
        return Rule::ModTotal;
    if (c.TotalTypeID != 0 && typeId == c.TotalTypeID)
        return Rule::Total;
    if (IsFormula(c, typeId))
        return Rule::Formula;
    if (typeId >= c.FirstCustomTypeID && c.FirstCustomTypeID > 0)
        return Rule::OwnCategory;
    return Rule::Nothing;
}

// AllPatches matches every map, even one with no patch name stored.
bool PatchMatches(const store::Collection& c, Index m, const std::string& patch)
{
    if (patch == shared::AllPatches)
        return true;
    const std::string* name = At(c.MapPatchNames, m);
    return name && *name == patch;
}

const std::string& MapNameOf(const store::Collection& c, Index m)
{
    // A static empty string lets a reference be returned for a missing index.
    static const std::string none;
    const std::string* name = At(c.MapNames, m);
    return name ? *name : none;
}

Index FragCountOf(const store::Collection& c, Index m)
{
    const store::FragRange* range = At(c.MapFragRange, m);
    // A negative count becomes 0, and so does a map with no range entry.
    return range ? std::max<Index>(range->Count(), 0) : 0;
}

// One entry of the replay plan: a map, a mark before it, or a mark alone (a game without maps).
struct PlanItem
{
    // -1 marks an item with no map, which only records a mark. Marked items make Run record a map
    // start step and its Label.
    Index MapIndex = -1;
    bool Marked = false;
    std::string Label;
};

struct Plan
{
    MapChoice Choice = MapChoice::AllGames;
    std::vector<PlanItem> Items;
    Index Total = 0;        // the frag total the interval is computed for
    Index InitTotal = 0;    // the frag total the steps are counted for
    Index RunMapIndex = -1; // the run's own chosen map (single-map modes), -1 otherwise
    // Left empty when the choice doesn't decide; Run reads an empty value as false.
    std::optional<bool> CtfEnabled;
};

// Map indexes per GameID, in map order.
std::unordered_map<Id, std::vector<Index>> MapsByGame(const store::Collection& c)
{
    // Maps whose index has no GameID entry are skipped. Each game's list keeps map order.
    std::unordered_map<Id, std::vector<Index>> maps;
    const Index count = std::min<Index>(c.MapCount, static_cast<Index>(c.MapGameIDs.size()));
    for (Index m = 0; m < count; ++m)
        maps[c.MapGameIDs[static_cast<std::size_t>(m)]].push_back(m);
    return maps;
}

// Checks run in a fixed order of precedence: last X maps, then maps by names, one game, all games,
// and finally a single map.
Plan ChooseMaps(const store::Collection& c, const GraphChoices& ch)
{
    Plan plan;
    const Index mapCount = std::min<Index>(c.MapCount, static_cast<Index>(c.MapFragRange.size()));
    const auto sumOfMaps = [&] {
        Index total = 0;
        for (const PlanItem& item : plan.Items)
            if (item.MapIndex >= 0)
                total += FragCountOf(c, item.MapIndex);
        return total;
    };
    const Index gameCount =
        std::min<Index>({c.GameCount, static_cast<Index>(c.GameIDs.size()), static_cast<Index>(c.GameNames.size())});

    if (ch.LastXMaps) {
        plan.Choice = MapChoice::LastXMaps;
        Index taken = 0;
        // Walks back from the newest map, so the items, and with them the replay, go newest first.
        // No item is marked, so no map starts are recorded.
        for (Index m = mapCount - 1; m >= 0 && static_cast<double>(taken) < ch.LastXMapsCount; --m)
            if (PatchMatches(c, m, ch.Patch)) {
                plan.Items.push_back({m, false, {}});
                ++taken;
            }
        plan.Total = plan.InitTotal = sumOfMaps();
        return plan;
    }
    if (ch.Mode == GraphMode::MapsByNames) {
        plan.Choice = MapChoice::MapsByNames;
        const auto byGame = MapsByGame(c);
        for (Index g = 0; g < gameCount; ++g) {
            const auto found = byGame.find(c.GameIDs[static_cast<std::size_t>(g)]);
            if (found == byGame.end())
                continue;
            // Every map with the chosen name (case-blind) and patch, game by game, marked with its
            // game's name.
            for (Index m : found->second)
                if (m < mapCount && shared::EqualsCaseBlind(MapNameOf(c, m), ch.GraphMapName) &&
                    PatchMatches(c, m, ch.Patch))
                    plan.Items.push_back({m, true, c.GameNames[static_cast<std::size_t>(g)]});
        }
        plan.Total = plan.InitTotal = sumOfMaps();
        return plan;
    }
    if (ch.GraphMapIndex == -1 && ch.GraphGameID != -1) {
        plan.Choice = MapChoice::OneGame;
        plan.CtfEnabled = false;
        // Each map of the game is marked with its own name, so the grid numbers maps.
        for (Index m = 0; m < mapCount; ++m)
            if (const Id* game = At(c.MapGameIDs, m); game && *game == ch.GraphGameID && PatchMatches(c, m, ch.Patch))
                plan.Items.push_back({m, true, MapNameOf(c, m)});
        plan.Total = plan.InitTotal = sumOfMaps();
        return plan;
    }
    if (ch.GraphMapIndex == -1) {
        plan.Choice = MapChoice::AllGames;
        plan.CtfEnabled = false;
        const auto byGame = MapsByGame(c);
        for (Index g = 0; g < gameCount; ++g) {
            // One mark per game, even for a game with no maps, followed by its maps unmarked, so
            // the grid and legend number games.
            plan.Items.push_back({-1, true, c.GameNames[static_cast<std::size_t>(g)]});
            const auto found = byGame.find(c.GameIDs[static_cast<std::size_t>(g)]);
            if (found == byGame.end())
                continue;
            for (Index m : found->second)
                if (m < mapCount && PatchMatches(c, m, ch.Patch))
                    plan.Items.push_back({m, false, {}});
        }
        // Every stored frag, whatever the patch: the interval follows the whole collection.
        plan.Total = plan.InitTotal = std::max<Index>(c.FragListCount, 0);
        return plan;
    }

    const Index m = ch.GraphMapIndex;
    plan.Choice = ch.GraphGameID == -1 ? MapChoice::OneMapOfAllGames : MapChoice::OneMapOfOneGame;
    plan.RunMapIndex = m;
    if (plan.Choice == MapChoice::OneMapOfOneGame) {
        // CTF is off only when both team entries equal NoTeamMembers. A missing team entry leaves
        // it on.
        const std::string* team1 = At(c.MapTeam1, m);
        const std::string* team2 = At(c.MapTeam2, m);
        const bool noTeams = team1 && team2 && *team1 == shared::NoTeamMembers && *team2 == shared::NoTeamMembers;
        plan.CtfEnabled = !noTeams;
    }
    // A single map is sampled every 1.1 frags: its interval is that of a total of 0.
    plan.Total = 0;
    // An index out of range leaves no items and an InitTotal of 0.
    if (m >= 0 && m < mapCount) {
        plan.Items.push_back({m, false, {}});
        plan.InitTotal = FragCountOf(c, m);
    }
    return plan;
}

// Replays one run's frags into its GraphRun. Run sets everything up and drives the per-map replay,
// and the private steps share the per-series state below.
class Runner
{
public:
    // context_ is declared after selection_ and results_, so both exist when it is bound to them.
    // Reordering these members would bind it to unbuilt objects.
    Runner(const store::Collection& c, shared::UserInterface& ui, GraphRun& run)
        : c_(c), ui_(ui), run_(run), context_{c, selection_, results_, ui, {}}
    {
    }

    void Run();

private:
    // Maps a frag's player id to a series, giving -1 for none.
    Index SeriesOf(std::int32_t playerId) const;
    bool Valid(Index series) const { return series >= 0 && series <= run_.SeriesTop; }
    // The series must be valid, because it indexes dirty_. The flag keeps dirtyList_ free of
    // duplicates.
    void MarkDirty(Index series)
    {
        std::uint8_t& flag = dirty_[static_cast<std::size_t>(series)];
        if (!flag) {
            flag = 1;
            dirtyList_.push_back(static_cast<std::int32_t>(series));
        }
    }
    // Silently ignores -1 and out-of-range series.
    void AddToValue(Index series, float amount)
    {
        if (!Valid(series))
            return;
        seriesValues_[static_cast<std::size_t>(series)] += amount;
        MarkDirty(series);
    }
    void SetCurrent(Index series);
    void Skill(Index killer, Index target, std::int32_t multiplier);
    void CalcEff(std::int32_t art, Index killer, Index target);
    void CalcRank(Index killer, Index target, std::int32_t art);
    void EfficiencyOf(Index series);
    void Update(const FragRecord& frag, Index fragIndex, Index killer, Index target);

    void TransferScoresToGraphArray();
    void AddRelFragsPoint();
    void MapIntoGraphArray(Index mapIndex, Index first, Index last);
    void SinglePlayerIntoGraphArray(Index first, Index last);
    // A frag triggers a sample once FragsRead passes NextSampleAt, and the threshold then moves by
    // one interval. With interval 2.5 the first frag samples (1 > 0). The next sample is at frag 3
    // (3 > 2.5), then at frag 6 (6 > 5). A map's end sample also moves the threshold.
    void TakeSample()
    {
        TransferScoresToGraphArray();
        run_.NextSampleAt += run_.GraphInterval;
    }

    const store::Collection& c_;
    shared::UserInterface& ui_;
    GraphRun& run_;
    Rule rule_ = Rule::Nothing;
    Index runMapIndex_ = -1;

    // The statistics engine's tables of this run (Skill, formulas) and its own selection.
    shared::SelectionState selection_;
    StatisticsResults results_;
    CalculationContext context_;
    eval::CEval evaluator_;

    // Current value per series for the rules that add up directly, and for Efficiency and Rank.
    std::vector<float> seriesValues_;
    // Net frags (kills minus suicides) per series, used by Efficiency and Rank.
    std::vector<double> seriesFrags_;
    std::vector<std::int64_t> seriesDeaths_;
    // Per series, the number of maps with positive net frags; relMapSum_ holds the sum of its
    // per-map relative values.
    std::vector<std::int32_t> relMapCount_;
    std::vector<double> relMapSum_;
    // Net frags per series in the current map, RelFrags only.
    std::vector<std::int64_t> relMapFrags_;
    std::vector<std::int32_t> relTouched_; // series with net frags in this map
    std::vector<std::uint8_t> relSeen_;
    // Series changed since the last sample.
    std::vector<std::uint8_t> dirty_;
    std::vector<std::int32_t> dirtyList_;
    // Series entered as current players in this map (stamped with the map).
    std::vector<std::uint32_t> seenStamp_;
    std::uint32_t stamp_ = 0;
    // Teams of the map by PlayerID (CTF runs), and the ids that have one.
    std::vector<std::int32_t> playerTeam_;
    std::vector<std::int32_t> teamed_;
    // Single player.
    float singlePlayerFrags_ = 0.0f;
    float allPlayersFrags_ = 0.0f;
    std::vector<float> weaponFrags_;
};

// Only ids 0 to PlayerCount map. Clan runs use the player's clan and drop clans outside 0 to
// SeriesTop.
Index Runner::SeriesOf(std::int32_t playerId) const
{
    if (playerId < 0 || playerId > c_.PlayerCount)
        return -1;
    if (run_.ClanMode) {
        const Id* clan = At(c_.PlayerClanIDs, playerId);
        if (!clan || *clan < 0 || *clan > run_.SeriesTop)
            return -1;
        return *clan;
    }
    return playerId;
}

// Series 0 is never entered. Otherwise each series joins CurPlayersOfMap once per map.
void Runner::SetCurrent(Index series)
{
    if (series == 0 || !Valid(series))
        return;
    std::uint32_t& seen = seenStamp_[static_cast<std::size_t>(series)];
    if (seen != stamp_) {
        seen = stamp_;
        AddCurPlayersOfMap(results_.Map, series);
    }
}

// A target of 0 plays the suicide move against a skill of 0. In that case every current player of
// the map is marked for the next sample as well as the killer.
void Runner::Skill(Index killer, Index target, std::int32_t multiplier)
{
    if (!Valid(killer) || !Valid(target))
        return;
    FragTotTable& fragTot = results_.FragTot;
    const float targetSkill = target != 0 ? fragTot.Get(target, TypeId::Skill) : 0.0f;
    UpdateSkill(results_, results_.Map.CurPlayersOfMapCount(), fragTot.Get(killer, TypeId::Skill), targetSkill,
                multiplier, killer, target);
    MarkDirty(killer);
    MarkDirty(target);
    if (target == 0)
        for (std::int32_t row : results_.Map.CurPlayersOfMap)
            if (Valid(row))
                MarkDirty(row);
}

// Example: 6 net frags and 2 deaths give 100 * 6 / 8 = 75.
void Runner::EfficiencyOf(Index series)
{
    if (!Valid(series))
        return;
    const auto s = static_cast<std::size_t>(series);
    const double frags = seriesFrags_[s];
    const auto deaths = static_cast<double>(seriesDeaths_[s]);
    // No net frags (or more suicides than kills) shows 0, never a negative efficiency.
    seriesValues_[s] = frags > 0 && frags + deaths > 0 ? static_cast<float>(100.0 * frags / (frags + deaths)) : 0.0f;
    MarkDirty(series);
}

// A suicide is passed with target -1, so only the killer's efficiency is recomputed. A kill
// recomputes both sides.
void Runner::CalcEff(std::int32_t art, Index killer, Index target)
{
    if (art == shared::FragKind::Kill) {
        if (Valid(killer))
            seriesFrags_[static_cast<std::size_t>(killer)] += 1;
        if (Valid(target))
            seriesDeaths_[static_cast<std::size_t>(target)] += 1;
    } else if (art == shared::FragKind::Suicide && Valid(killer)) {
        seriesFrags_[static_cast<std::size_t>(killer)] -= 1;
    }
    EfficiencyOf(killer);
    if (art == shared::FragKind::Kill)
        EfficiencyOf(target);
}

// The value is net frags minus deaths: 3 kills, 1 suicide and 4 deaths give -2.
void Runner::CalcRank(Index killer, Index target, std::int32_t art)
{
    if (art == shared::FragKind::Kill) {
        if (Valid(killer))
            seriesFrags_[static_cast<std::size_t>(killer)] += 1;
        if (Valid(target))
            seriesDeaths_[static_cast<std::size_t>(target)] += 1;
    } else if (art == shared::FragKind::Suicide && Valid(killer)) {
        seriesFrags_[static_cast<std::size_t>(killer)] -= 1;
    }
    for (Index s : {killer, target}) {
        if (!Valid(s))
            continue;
        const auto i = static_cast<std::size_t>(s);
        seriesValues_[i] = static_cast<float>(seriesFrags_[i] - static_cast<double>(seriesDeaths_[i]));
        MarkDirty(s);
    }
}

void Runner::Update(const FragRecord& frag, Index fragIndex, Index k, Index t)
{
    const std::int32_t art = frag.Art;
    const bool kill = art == shared::FragKind::Kill;
    const bool suicide = art == shared::FragKind::Suicide;
    const bool scoreEvent = shared::FragKind::IsScoreEvent(art);
    const Id weapon = run_.Choices.GraphWeapon;
    // A weapon choice of 0 lets every weapon through.
    const bool passes = weapon == 0 || weapon == frag.Weapon;
    const auto score = static_cast<float>(frag.Score);

    switch (rule_) {
    case Rule::Kill:
        if (kill && passes)
            AddToValue(k, 1.0f);
        break;
    case Rule::Deaths:
        if (kill && passes)
            AddToValue(t, 1.0f);
        break;
    case Rule::Suicide:
        if (suicide && passes)
            AddToValue(k, 1.0f);
        break;
    case Rule::Frags:
        if (kill && passes)
            AddToValue(k, 1.0f);
        else if (suicide && passes)
            AddToValue(k, -1.0f);
        break;
    // A suicide has no victim, so the target is passed as -1.
    case Rule::Efficiency:
        if (kill && passes)
            CalcEff(art, k, t);
        else if (suicide && passes)
            CalcEff(art, k, -1);
        break;
    case Rule::Skill:
        if (kill && passes)
            Skill(k, t, 1);
        else if (suicide && passes)
            Skill(k, 0, -1);
        else if (scoreEvent && passes && k != 0)
            Skill(k, t, frag.Score);
        break;
    case Rule::RelFrags:
        // RelFrags only counts net frags here. Its points come from AddRelFragsPoint at each map's
        // end.
        if ((kill || suicide) && passes && Valid(k)) {
            relMapFrags_[static_cast<std::size_t>(k)] += kill ? 1 : -1;
            if (!relSeen_[static_cast<std::size_t>(k)]) {
                relSeen_[static_cast<std::size_t>(k)] = 1;
                relTouched_.push_back(static_cast<std::int32_t>(k));
            }
        }
        break;
    case Rule::Rank:
        if ((kill || suicide) && passes)
            CalcRank(k, t, art);
        break;
    case Rule::Nothing: break;
    case Rule::ModTotal:
        // Score events of logged kinds; the weapon choice is not applied.
        if (scoreEvent && art >= c_.FirstCustomTypeID)
            AddToValue(k, score);
        break;
    case Rule::Total:
        if (kill && passes)
            AddToValue(k, 1.0f);
        else if (suicide && passes)
            AddToValue(k, -1.0f);
        else if (scoreEvent)
            AddToValue(k, score);
        break;
    case Rule::OwnCategory:
        if (scoreEvent && art == run_.TypeOfScoreId)
            AddToValue(k, score);
        break;
    // The engine takes the frag by its index in FragList.
    case Rule::Formula: AddScoreToFragDisplay(context_, fragIndex); break;
    }
}

// Writes the current values at GraphStep and then moves to the next step.
void Runner::TransferScoresToGraphArray()
{
    const Index step = run_.GraphStep;
    // Formulas are recomputed in full at each sample and every series is written. In CTF runs they
    // write 0. In clan runs the clans' rows follow the players' rows, and clan 0 gets 0.
    if (rule_ == Rule::Formula) {
        CalculateTotofFragDisplay(context_);
        CalculateAllFormulars(c_, results_, evaluator_);
        const Id id = run_.TypeOfScoreId;
        for (Index s = 0; s <= run_.SeriesTop; ++s) {
            float value = 0.0f;
            if (run_.ClanMode) {
                if (s > 0)
                    value = results_.FragTot.Get(results_.PlayerCount + s, id);
            } else if (!run_.GraphCTFActive) {
                value = results_.FragTot.Get(s, id);
            }
            run_.GraphArray.Set(step, s, value);
        }
    } else {
        // Only series changed since the last sample are written; the others are left as the array
        // holds them.
        for (std::int32_t s : dirtyList_) {
            const float value = rule_ == Rule::Skill ? results_.FragTot.Get(s, TypeId::Skill)
                                                     : seriesValues_[static_cast<std::size_t>(s)];
            run_.GraphArray.Set(step, s, value);
        }
    }
    for (std::int32_t s : dirtyList_)
        dirty_[static_cast<std::size_t>(s)] = 0;
    dirtyList_.clear();
    ++run_.GraphStep;
}

// Each series with positive net frags in the map adds its net divided by the mean of those
// positive nets, and its value is the mean over such maps. With nets 6, 2 and -1, the mean is 4,
// so the first gets 1.5 and the second 0.5.
void Runner::AddRelFragsPoint()
{
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (std::int32_t s : relTouched_) {
        const std::int64_t net = relMapFrags_[static_cast<std::size_t>(s)];
        if (net >= 1) {
            sum += net;
            ++count;
            ++relMapCount_[static_cast<std::size_t>(s)];
        }
    }
    if (count > 0) {
        const double average = static_cast<double>(sum) / static_cast<double>(count);
        for (std::int32_t s : relTouched_) {
            const auto i = static_cast<std::size_t>(s);
            if (relMapFrags_[i] < 1)
                continue;
            relMapSum_[i] += static_cast<double>(relMapFrags_[i]) / average;
            run_.GraphArray.Set(run_.GraphStep, s, static_cast<float>(relMapSum_[i] / relMapCount_[i]));
        }
        // A map where no series had a positive net adds no point.
        ++run_.GraphStep;
    }
    for (std::int32_t s : relTouched_) {
        relMapFrags_[static_cast<std::size_t>(s)] = 0;
        relSeen_[static_cast<std::size_t>(s)] = 0;
    }
    relTouched_.clear();
}

void Runner::MapIntoGraphArray(Index mapIndex, Index first, Index last)
{
    const std::vector<FragRecord>& frags = c_.FragList;
    const bool ctf = run_.GraphCTFActive;
    const bool weaponsAndPlayers = run_.Choices.Mode == GraphMode::WeaponsAndPlayers;

    // Map start: no series is current yet.
    if (++stamp_ == 0) {
        std::fill(seenStamp_.begin(), seenStamp_.end(), 0u);
        stamp_ = 1;
    }
    if (rule_ == Rule::Skill)
        results_.Map.BeginMap();
    if (rule_ == Rule::Formula)
        BeginMapReplay(context_, mapIndex);
    // First pass over the map: the team of each connect or team-change row, carried in Score.
    if (ctf) {
        // A player's last team in the map holds for all his rows of it.
        for (std::int32_t id : teamed_)
            playerTeam_[static_cast<std::size_t>(id)] = 0;
        teamed_.clear();
        for (Index f = first; f <= last; ++f) {
            const FragRecord& frag = frags[static_cast<std::size_t>(f)];
            if ((frag.Art == shared::EventCode::PlayerConnectedWithTeam || frag.Art == shared::EventCode::TeamChange) &&
                frag.Killer >= 0 && frag.Killer < static_cast<std::int32_t>(playerTeam_.size())) {
                playerTeam_[static_cast<std::size_t>(frag.Killer)] = frag.Score;
                teamed_.push_back(frag.Killer);
            }
        }
    }

    for (Index f = first; f <= last; ++f) {
        const FragRecord& frag = frags[static_cast<std::size_t>(f)];
        if (frag.Weapon >= 0 && frag.Weapon < static_cast<std::int32_t>(run_.WeaponSeen.size()))
            run_.WeaponSeen[static_cast<std::size_t>(frag.Weapon)] = true;
        Index k = SeriesOf(frag.Killer);
        Index t = SeriesOf(frag.Target);
        if (ctf) {
            if (runMapIndex_ == -1)
                return; // nothing more of the map counts, not even its end sample
            const std::int32_t* team = At(playerTeam_, frag.Killer);
            const std::int32_t killerTeam = team ? *team : 0;
            // Every frag is moved to the killer's team series: Blue against Red, Red against Blue,
            // and no team as Unknown against Blue.
            if (killerTeam == static_cast<std::int32_t>(shared::TeamCode::Blue)) {
                k = CtfSeries::Blue;
                t = CtfSeries::Red;
            } else if (killerTeam == static_cast<std::int32_t>(shared::TeamCode::Red)) {
                k = CtfSeries::Red;
                t = CtfSeries::Blue;
            } else {
                k = CtfSeries::Unknown;
                t = CtfSeries::Blue;
            }
        }
        if (rule_ == Rule::Skill) {
            SetCurrent(k);
            SetCurrent(t);
            // Removed from the current players and unstamped, so SetCurrent adds the series again
            // at its next row.
            if (frag.Art == shared::EventCode::PlayerLeft && Valid(k)) {
                // The series comes in again at its next row.
                seenStamp_[static_cast<std::size_t>(k)] = 0;
                RemoveCurPlayersOfMap(results_.Map, k);
            }
        }
        // Net kills per table row k and weapon column, counting kills as +1 and suicides as -1.
        // These rows take no Update and add no FragsRead or samples.
        if (weaponsAndPlayers) {
            if ((frag.Art == shared::FragKind::Kill || frag.Art == shared::FragKind::Suicide) && k >= 0 &&
                k <= run_.SeriesTop + 2 && frag.Weapon >= 0 && frag.Weapon <= run_.WeaponTop)
                run_.WeaponPlayerFrags[static_cast<std::size_t>(k * (run_.WeaponTop + 1) + frag.Weapon)] +=
                    frag.Art == shared::FragKind::Kill ? 1 : -1;
            continue;
        }
        Update(frag, f, k, t);
        run_.FragsRead += 1;
        // RelFrags takes no samples mid-map.
        if (run_.FragsRead > run_.NextSampleAt && rule_ != Rule::RelFrags)
            TakeSample();
    }

    if (weaponsAndPlayers)
        return;
    // Every map ends on a point.
    if (rule_ == Rule::RelFrags)
        AddRelFragsPoint();
    else
        TakeSample();
}

// A player of 0 means all players. Weapon w's value is its share in percent of the player's net
// frags: 10 of 40 gives 25. The series after the last weapon is the player's share of all players'
// net frags. Only positive values count, otherwise 0. Every row counts toward FragsRead, and
// samples come only at the interval, never at a map's end.
void Runner::SinglePlayerIntoGraphArray(Index first, Index last)
{
    const std::vector<FragRecord>& frags = c_.FragList;
    const Id player = run_.Choices.GraphSinglePlayer;
    const Index weaponCount = std::max<Index>(c_.WeaponCount, 0);
    for (Index f = first; f <= last; ++f) {
        const FragRecord& frag = frags[static_cast<std::size_t>(f)];
        if (frag.Art == shared::FragKind::Kill || frag.Art == shared::FragKind::Suicide) {
            const float d = frag.Art == shared::FragKind::Kill ? 1.0f : -1.0f;
            allPlayersFrags_ += d;
            if (frag.Killer == player || player == 0) {
                singlePlayerFrags_ += d;
                if (frag.Weapon >= 0 && frag.Weapon < static_cast<std::int32_t>(weaponFrags_.size()))
                    weaponFrags_[static_cast<std::size_t>(frag.Weapon)] += d;
            }
        }
        run_.FragsRead += 1;
        if (run_.FragsRead > run_.NextSampleAt) {
            const Index step = run_.GraphStep;
            for (Index w = 1; w <= weaponCount; ++w) {
                const float own = weaponFrags_[static_cast<std::size_t>(w)];
                run_.GraphArray.Set(step, w,
                                    singlePlayerFrags_ > 0 && own > 0 ? own / (singlePlayerFrags_ / 100.0f) : 0.0f);
            }
            run_.GraphArray.Set(step, weaponCount + 1,
                                singlePlayerFrags_ > 0 && allPlayersFrags_ > 0
                                    ? singlePlayerFrags_ / (allPlayersFrags_ / 100.0f)
                                    : 0.0f);
            ++run_.GraphStep;
            run_.NextSampleAt += run_.GraphInterval;
        }
    }
}

void Runner::Run()
{
    const GraphChoices& ch = run_.Choices;
    run_.TypeOfScoreId = ch.TypeOfScoreId;
    // Weapons-and-players runs count kills and suicides only: no category is followed.
    rule_ = ch.Mode == GraphMode::WeaponsAndPlayers ? Rule::Nothing : RuleFor(c_, ch.TypeOfScoreId);
    run_.FormulaRun = rule_ == Rule::Formula;
    run_.ClanScoresAvailable = c_.ClanCount >= 1;

    const Plan plan = ChooseMaps(c_, ch);
    run_.Choice = plan.Choice;
    run_.CtfScoresEnabled = plan.CtfEnabled;
    runMapIndex_ = plan.RunMapIndex;
    // Single-map plans write their map back into the run's own choices.
    if (plan.RunMapIndex != -1)
        run_.Choices.GraphMapIndex = plan.RunMapIndex;
    run_.GraphCTFActive =
        plan.Choice == MapChoice::OneMapOfOneGame && ch.CtfTeamScores && plan.CtfEnabled.value_or(false);
    // Clan scores apply only when CTF scores don't.
    run_.ClanMode = !run_.GraphCTFActive && ch.ClanTeamScores && run_.ClanScoresAvailable;

    const Index weaponCount = std::max<Index>(c_.WeaponCount, 0);
    // Single player: the weapons plus the "All Frags" series. CTF: Unknown is the highest team
    // series.
    if (ch.Mode == GraphMode::SinglePlayer)
        run_.SeriesTop = weaponCount + 1;
    else if (run_.GraphCTFActive)
        run_.SeriesTop = CtfSeries::Unknown;
    else if (run_.ClanMode)
        run_.SeriesTop = std::max<Index>(c_.ClanCount, 0);
    else
        run_.SeriesTop = std::max<Index>(c_.PlayerCount, 0);

    run_.FragTotal = plan.Total;
    // The interval comes from Total and the step count from InitTotal. A single map is sampled at
    // 1.1 but sized by its own frags.
    run_.GraphInterval = CalculateIntervalForGraphArray(plan.Total, c_.KVOptions.GraphRes, ch.WindowWidthPixels,
                                                        rule_ == Rule::RelFrags);
    run_.StepCount = StepCountFor(plan.InitTotal, run_.GraphInterval);

    // InitGraphArray.
    const auto series = static_cast<std::size_t>(run_.SeriesTop + 1);
    run_.GraphStep = 1;
    run_.FragsRead = 0;
    run_.NextSampleAt = 0;
    run_.GraphArray.Reset(run_.SeriesTop,
                          rule_ == Rule::Skill && ch.Mode != GraphMode::SinglePlayer ? SkillStartValue : 0.0f);
    run_.WeaponSeen.assign(static_cast<std::size_t>(weaponCount + 2), false);
    // The weapons table has two spare columns past the weapons and two spare rows past the series,
    // matching the bounds tested in MapIntoGraphArray.
    run_.WeaponTop = weaponCount + 2;
    if (ch.Mode == GraphMode::WeaponsAndPlayers)
        run_.WeaponPlayerFrags.assign((series + 2) * static_cast<std::size_t>(run_.WeaponTop + 1), 0);
    seriesValues_.assign(series, 0.0f);
    seriesFrags_.assign(series, 0.0);
    seriesDeaths_.assign(series, 0);
    relMapCount_.assign(series, 0);
    relMapSum_.assign(series, 0.0);
    relMapFrags_.assign(series, 0);
    relSeen_.assign(series, 0);
    dirty_.assign(series, 0);
    seenStamp_.assign(series, 0);
    if (run_.GraphCTFActive)
        playerTeam_.assign(static_cast<std::size_t>(std::max<Index>(c_.PlayerCount, 0) + 1), 0);
    weaponFrags_.assign(static_cast<std::size_t>(weaponCount + 3), 0.0f);
    singlePlayerFrags_ = allPlayersFrags_ = 0.0f;

    // The engine's tables of the run: Skill rows start at 1500; formulas see the graph's weapon and
    // (in clan runs) the clans as rows of their own.
    selection_.CurrentView = shared::TableView::Ranking;
    selection_.WeaponFilter = ch.GraphWeapon;
    selection_.ClansAsPlayers = run_.ClanMode;
    selection_.SelectedMapIndex = runMapIndex_;
    const Id* mapId = At(c_.MapIDs, runMapIndex_);
    selection_.SelectedMapID = mapId ? *mapId : -1;
    // Only Skill and formula runs need the engine's tables.
    if (rule_ == Rule::Skill || rule_ == Rule::Formula)
        PrepareArraysForCalculation(context_);
    context_.Hooks.CalculateAllFormulars = [this](CalculationContext&) {
        CalculateAllFormulars(c_, results_, evaluator_);
    };

    // Progress counts maps only, not mark-only items.
    Index maps = 0;
    for (const PlanItem& item : plan.Items)
        maps += item.MapIndex >= 0 ? 1 : 0;
    const Index fragTop = static_cast<Index>(c_.FragList.size()) - 1;
    Index done = 0;
    ui_.Progress(0, maps);
    for (const PlanItem& item : plan.Items) {
        if (item.Marked) {
            // The mark records the step that the map's first sample will fill. A game with no maps
            // still records one.
            run_.MapStartSteps.push_back(run_.GraphStep);
            run_.MapStartLabels.push_back(item.Label);
        }
        if (item.MapIndex < 0)
            continue;
        const store::FragRange& range = c_.MapFragRange[static_cast<std::size_t>(item.MapIndex)];
        const Index first = std::max<Index>(range.First, 0);
        // The map's frag range is clamped to FragList.
        const Index last = std::min<Index>(range.Last, fragTop);
        if (ch.Mode == GraphMode::SinglePlayer)
            SinglePlayerIntoGraphArray(first, last);
        else
            MapIntoGraphArray(item.MapIndex, first, last);
        ++run_.MapsReplayed;
        ui_.Progress(++done, maps);
        ui_.ProcessEvents();
    }
    ui_.Progress(0, 0);
}

} // namespace

// Row-major, WeaponTop + 1 columns per series. Anything outside the table reads as 0.
std::int32_t GraphRun::WeaponPlayerFragsAt(Index series, Index weapon) const
{
    if (series < 0 || weapon < 0 || weapon > WeaponTop)
        return 0;
    const auto at = static_cast<std::size_t>(series * (WeaponTop + 1) + weapon);
    return at < WeaponPlayerFrags.size() ? WeaponPlayerFrags[at] : 0;
}

// points is the smaller of graphRes and the rounded width, and at least 1. For total 5000,
// graphRes 1000 and width 800, points is 800, so the interval is 6.25, which becomes floor(63.5) /
// 10 = 6.3. Totals up to points give 1, which becomes 1.1, and RelFrags always gets 1.1.
float CalculateIntervalForGraphArray(Index total, std::int32_t graphRes, double windowWidthPixels, bool relFrags)
{
    const auto width = static_cast<double>(shared::RoundHalfEven(windowWidthPixels));
    double points = static_cast<double>(graphRes) <= width ? static_cast<double>(graphRes) : width;
    points = std::max(points, 1.0);
    double interval = static_cast<double>(total) > points ? static_cast<double>(total) / points : 1.0;
    if (relFrags)
        interval = 1.0;
    return static_cast<float>(std::floor(10.0 * interval + 1.0) / 10.0);
}

Index StepCountFor(Index total, float interval)
{
    // Sizes the array with 20 spare steps: total 1000 at interval 2.5 gives 420.
    return static_cast<Index>(std::floor(static_cast<double>(total) / static_cast<double>(interval) + 20.0));
}

GraphRun DisplayData(const store::Collection& collection, const GraphChoices& choices, shared::UserInterface& ui)
{
    GraphRun run;
    run.Choices = choices;
    // The Runner lives only for this call. Everything it produces is left in run.
    Runner(collection, ui, run).Run();
    return run;
}

std::string CategoryName(const store::Collection& collection, Id typeId)
{
    const std::string* name = At(collection.TypeOfScoreNames, typeId);
    // Ids past LastTypeOfScoreID give an empty name even when a name is stored.
    return name && typeId <= collection.LastTypeOfScoreID ? *name : std::string();
}

std::string GameListText(const store::Collection& collection, Id gameId)
{
    // -1 means every game. An unknown id gives empty text.
    if (gameId == -1)
        return "All Games";
    const Index count = std::min<Index>({collection.GameCount, static_cast<Index>(collection.GameIDs.size()),
                                         static_cast<Index>(collection.GameNames.size())});
    for (Index g = 0; g < count; ++g)
        if (collection.GameIDs[static_cast<std::size_t>(g)] == gameId)
            return collection.GameNames[static_cast<std::size_t>(g)];
    return {};
}

std::string MapListText(const store::Collection& collection, Index mapIndex)
{
    if (mapIndex == -1)
        return "All Maps";
    // -1 means every map. Indexes at or past MapCount give empty text.
    const std::string* name = mapIndex < collection.MapCount ? At(collection.MapNames, mapIndex) : nullptr;
    return name ? *name : std::string();
}

std::string WeaponListText(const store::Collection& collection, Id weaponId)
{
    if (weaponId == 0)
        return "All Weapons";
    // 0 means every weapon. Ids past WeaponCount give empty text.
    const std::string* name = weaponId <= collection.WeaponCount ? At(collection.WeaponNames, weaponId) : nullptr;
    return name ? *name : std::string();
}

std::string SinglePlayerListText(const store::Collection& collection, Id playerId)
{
    if (playerId == 0)
        return "All Players";
    // 0 means every player. Ids past PlayerCount give empty text.
    const std::string* name = playerId <= collection.PlayerCount ? At(collection.PlayerNames, playerId) : nullptr;
    return name ? *name : std::string();
}

} // namespace stats::graph
