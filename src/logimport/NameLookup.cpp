#include "logimport/NameLookup.h"

#include "logimport/ConvertName.h"
#include "shared/Text.h"
#include "store/Collection.h"
#include "store/NameFields.h"

namespace logimport {

namespace {

void EnsureTreeSlot(store::Collection& collection, shared::Index id)
{
    const std::size_t needed = static_cast<std::size_t>(id) + 1;
    if (collection.NameTreeLeft.size() < needed)
        collection.NameTreeLeft.resize(needed);
    if (collection.NameTreeRight.size() < needed)
        collection.NameTreeRight.resize(needed);
}

const std::string& NameOf(const store::Collection& collection, shared::Index id)
{
    static const std::string empty;
    return static_cast<std::size_t>(id) < collection.PlayerNames.size() ? collection.PlayerNames[id] : empty;
}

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
    const shared::Index count = collection.PlayerCount;
    collection.NameTreeLeft.assign(
        static_cast<std::size_t>(std::max<shared::Index>(count, collection.PlayerArrayTop)) + 1, 0);
    collection.NameTreeRight.assign(collection.NameTreeLeft.size(), 0);
    for (shared::Index p = 1; p <= count; ++p) {
        const std::string& name = NameOf(collection, p);
        if (name.empty())
            continue;
        shared::Index node = 1;
        for (;;) {
            const int order = shared::CompareCaseBlind(name, NameOf(collection, node));
            if (order == 0)
                break;
            auto& child = order < 0 ? collection.NameTreeLeft[node] : collection.NameTreeRight[node];
            if (child == 0) {
                child = static_cast<shared::Id>(p);
                break;
            }
            node = child;
        }
    }
}

shared::Id FindPlayerID(ImportContext& context, std::string& name)
{
    store::Collection& collection = context.Collection;
    name = ConvertName(name);
    name = store::CutToField(name, store::NameFieldLength);
    if (name.empty())
        return 0;

    shared::Index last = 0;
    int lastOrder = 0;
    if (collection.PlayerCount >= 1) {
        EnsureTreeSlot(collection, 1);
        shared::Index node = 1;
        while (node != 0) {
            EnsureTreeSlot(collection, node);
            lastOrder = shared::CompareCaseBlind(name, NameOf(collection, node));
            if (lastOrder == 0)
                return static_cast<shared::Id>(node);
            last = node;
            node = lastOrder < 0 ? collection.NameTreeLeft[node] : collection.NameTreeRight[node];
        }
    }

    const StoreOutcome outcome = context.Store.AddPlayerToPlayerDataBase(collection, name);
    if (!outcome.Ok() || outcome.Id <= 0) {
        context.State.StoreErrors.push_back("The player " + name + " could not be added: " + outcome.Error);
        return 0;
    }
    const shared::Id added = outcome.Id;
    EnsureTreeSlot(collection, added);
    if (last != 0 && last != added) {
        EnsureTreeSlot(collection, last);
        (lastOrder < 0 ? collection.NameTreeLeft[last] : collection.NameTreeRight[last]) = added;
    }
    return added;
}

shared::Id FindLogPlayer(ImportContext& context, std::string_view field)
{
    const std::string_view trimmed = TrimTrailingBlanks(field);
    auto& cache = context.State.Lookups.PlayerByLogName;
    if (const auto hit = cache.find(trimmed); hit != cache.end())
        return hit->second;
    std::string name(trimmed);
    const shared::Id id = FindPlayerID(context, name);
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
    if (state.LogTypeCount >= MaxLogTypeCount)
        return -1;
    const shared::Index index = state.LogTypeCount;
    if (state.LogTypeNames.size() <= static_cast<std::size_t>(index))
        state.LogTypeNames.resize(static_cast<std::size_t>(index) * 2 + 2);
    state.LogTypeNames[index] = std::move(name);
    ++state.LogTypeCount;
    cache.emplace(std::string(field), index);
    return index;
}

} // namespace logimport
