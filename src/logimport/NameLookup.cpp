/*
 * Maps the names in log lines to numbers through the caches in state.Lookups. Players are cached
 * both by their trimmed raw text and by their case-folded name; SortPlayersForLogAnalysis must
 * build the folded index before any lookup. Weapons use a raw-text cache backed by a folded one.
 * Categories are keyed by raw text only, so letter case counts for them. New players are added to
 * the collection through context.Store, while new weapon and category names are appended to the
 * import's own lists.
 */
#include "logimport/NameLookup.h"

#include "logimport/ConvertName.h"
#include "shared/Text.h"
#include "store/Collection.h"
#include "store/NameFields.h"

#include <algorithm>

namespace logimport {

namespace {

std::string_view TrimTrailingBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

void SortPlayersForLogAnalysis(store::Collection& collection, ImportState& state)
{
    state.Lookups.PlayerByLogName.clear();
    auto& byName = state.Lookups.PlayerByFoldedName;
    byName.clear();
    // Index 0 of PlayerNames is not a player, so the count is bounded by the size minus one.
    const shared::Index count =
        std::min<shared::Index>(collection.PlayerCount, static_cast<shared::Index>(collection.PlayerNames.size()) - 1);
    // Grown for the collection's names only: reserving room for none would still give the table
    // new buckets for every log.
    if (count > 0)
        byName.reserve(static_cast<std::size_t>(count));
    // Ascending ids, first one kept: a name that repeats an earlier one in other letters finds the earlier.
    for (shared::Index p = 1; p <= count; ++p) {
        const std::string& name = collection.PlayerNames[static_cast<std::size_t>(p)];
        if (!name.empty())
            byName.try_emplace(shared::CaseFold(name), static_cast<shared::Id>(p));
    }
}

shared::Id FindPlayerID(ImportContext& context, std::string& name)
{
    store::Collection& collection = context.Collection;
    name = ConvertName(name);
    // The name is cut to the field length before folding, so the lookup key matches the stored
    // form of the name.
    name = store::CutToField(name, store::NameFieldLength);
    if (name.empty())
        return 0;

    std::string folded = shared::CaseFold(name);
    auto& byName = context.State.Lookups.PlayerByFoldedName;
    if (const auto hit = byName.find(folded); hit != byName.end())
        return hit->second;

    const StoreOutcome outcome = context.Store.AddPlayerToPlayerDataBase(collection, name);
    // A failure is recorded in StoreErrors and nothing is cached, so a later line with the same
    // name tries to add the player again.
    if (!outcome.Ok() || outcome.Id <= 0) {
        context.State.StoreErrors.push_back("The player " + name + " could not be added: " + outcome.Error);
        return 0;
    }
    byName.emplace(std::move(folded), outcome.Id);
    return outcome.Id;
}

shared::Id FindLogPlayer(ImportContext& context, std::string_view field)
{
    const std::string_view trimmed = TrimTrailingBlanks(field);
    auto& cache = context.State.Lookups.PlayerByLogName;
    // The key is exact text, so "Bob" and "BOB" each miss here once and then meet in the folded
    // index.
    if (const auto hit = cache.find(trimmed); hit != cache.end())
        return hit->second;
    std::string name(trimmed);
    const shared::Id id = FindPlayerID(context, name);
    // Only found ids are cached; an empty or failed name is looked up again each time.
    if (id > 0)
        cache.emplace(std::string(trimmed), id);
    return id;
}

static shared::Index FindOrAddWeapon(ImportState& state, std::string_view field);

shared::Index FindLogWeapon(ImportState& state, std::string_view field)
{
    if (field.empty())
        return 0;
    auto& rawCache = state.Lookups.WeaponByLogName;
    if (const auto hit = rawCache.find(field); hit != rawCache.end())
        return hit->second;
    // Each raw spelling is cached once it is seen, so later lines skip the CP1252 conversion and
    // the case folding.
    const shared::Index index = FindOrAddWeapon(state, field);
    rawCache.emplace(std::string(field), index);
    return index;
}

static shared::Index FindOrAddWeapon(ImportState& state, std::string_view field)
{
    std::string name = shared::Cp1252ToUtf8(field);
    std::string folded = shared::CaseFold(name);
    auto& cache = state.Lookups.WeaponByFoldedName;
    if (const auto hit = cache.find(folded); hit != cache.end())
        return hit->second;
    // Every name of the list went through here, so the cache knows them all.
    if (state.LogWeaponCount < 1)
        state.LogWeaponCount = 1;
    const shared::Index index = state.LogWeaponCount;
    if (state.LogWeaponNames.size() <= static_cast<std::size_t>(index))
        state.LogWeaponNames.resize(static_cast<std::size_t>(index) * 2 + 2);
    state.LogWeaponNames[index] = std::move(name);
    ++state.LogWeaponCount;
    cache.emplace(std::move(folded), index);
    return index;
}

shared::Index FindLogTypeofScore(ImportState& state, std::string_view field)
{
    // Numbers from 10000 on are event codes in the rows; the list must stay below them.
    if (field.empty())
        return 0;
    // Every name of the list went through here, so the cache knows them all.
    auto& cache = state.Lookups.TypeByLogName;
    if (const auto hit = cache.find(field); hit != cache.end())
        return hit->second;
    std::string name = shared::Cp1252ToUtf8(field);
    // A full list returns -1 without caching it, so each further new name also gets -1.
    if (state.LogTypeCount >= MaxLogTypeCount)
        return -1;
    const shared::Index index = state.LogTypeCount;
    if (state.LogTypeNames.size() <= static_cast<std::size_t>(index))
        state.LogTypeNames.resize(static_cast<std::size_t>(index) * 2 + 2);
    state.LogTypeNames[index] = std::move(name);
    ++state.LogTypeCount;
    // The key is the raw field, so names that differ only in letter case get separate numbers.
    cache.emplace(std::string(field), index);
    return index;
}

} // namespace logimport
