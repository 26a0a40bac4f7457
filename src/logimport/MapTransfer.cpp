/*
 * Stores the map the import has just finished. BeginTransferMap builds a NewMap from the import
 * state and hands store::BeginMap a callback. That callback translates the import's weapon and
 * category numbers into collection ids and builds the FragRecords. TransferMapToDataBase then
 * writes the rows and passes the write status to FinishMap. SelectStoredMap points state.Selection
 * at the stored map.
 */
#include "logimport/MapTransfer.h"

#include "shared/Text.h"
#include "store/NameFields.h"
#include "store/Registration.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace logimport {

namespace {

std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

// The collection's id for each of the import's weapon names; index 0 (no weapon) stays 0.
store::dao::Result<std::vector<shared::Id>> TranslateWeapons(store::Collection& c, const ImportState& state)
{
    // LogWeaponCount is the next free number, so the names in use are 1 .. count - 1. For example,
    // a count of 4 with 10 list slots translates names 1..3 into ids[1..3], and ids[0] and ids[4]
    // stay 0.
    const auto count = std::clamp<shared::Index>(
        state.LogWeaponCount, 1, std::max<shared::Index>(1, static_cast<shared::Index>(state.LogWeaponNames.size())));
    std::vector<shared::Id> ids(At(count) + 1, 0);
    for (shared::Index a = 1; a < count; ++a) {
        const std::string name = store::CutToField(state.LogWeaponNames[At(a)], store::NameFieldLength);
        shared::Id found = 0;
        // The search is bounded by both WeaponCount and the vector size. The first case-blind
        // match wins.
        for (shared::Index w = 1; w <= c.WeaponCount && w < static_cast<shared::Index>(c.WeaponNames.size()); ++w)
            if (shared::EqualsCaseBlind(c.WeaponNames[At(w)], name)) {
                found = static_cast<shared::Id>(w);
                break;
            }
        if (found == 0) {
            // A failed registration aborts the whole translation, and its error becomes BeginMap's
            // row error.
            auto added = store::AddWeaponToWeaponDataBase(c, name);
            if (!added)
                return tl::unexpected(added.error());
            found = *added;
        }
        ids[At(a)] = found;
    }
    return ids;
}

// The collection's category id (Art) for each of the import's category names. "suicide" in any
// letter case is the suicide kind 2, not the category "Suicide".
store::dao::Result<std::vector<shared::Id>> TranslateCategories(store::Collection& c, const ImportState& state)
{
    // Category numbers start at 0, so every slot up to count - 1 is translated.
    const auto count =
        std::clamp<shared::Index>(state.LogTypeCount, 0, static_cast<shared::Index>(state.LogTypeNames.size()));
    std::vector<shared::Id> ids(At(count) + 1, 0);
    for (shared::Index a = 0; a < count; ++a) {
        const std::string name = store::CutToField(state.LogTypeNames[At(a)], store::NameFieldLength);
        if (shared::EqualsCaseBlind(name, "suicide")) {
            ids[At(a)] = shared::FragKind::Suicide;
            continue;
        }
        shared::Id found = 0;
        for (shared::Id t = 1; t <= c.LastTypeOfScoreID && t < static_cast<shared::Id>(c.TypeOfScoreNames.size()); ++t)
            if (shared::EqualsCaseBlind(c.TypeOfScoreNames[At(t)], name)) {
                found = t;
                break;
            }
        if (found == 0) {
            // A new category is registered as a score event that is totalled by sum.
            auto added = store::AddTypeofScoreToTypeofScoreDataBase(
                c, name, static_cast<std::int32_t>(shared::TypeOfScoreType::ScoreEvent),
                static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Sum));
            if (!added)
                return tl::unexpected(added.error());
            found = *added;
        }
        ids[At(a)] = found;
    }
    return ids;
}

// An index outside the table gives 0. This includes -1, which FindLogTypeofScore returns once its
// list is full.
std::int32_t Lookup(const std::vector<shared::Id>& table, std::int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < table.size() ? table[static_cast<std::size_t>(index)] : 0;
}

void ClearMapState(ImportState& state)
{
    state.TempFragCount = 0;
    state.LogMapName.clear();
    state.LogPatchName.clear();
    // Slot 0 is left alone, and the team names are kept for the next map.
    for (std::size_t t = 1; t < state.LogTeamMembers.size(); ++t)
        state.LogTeamMembers[t].clear();
}

} // namespace

store::dao::Result<store::MapWrite> BeginTransferMap(store::Collection& c, ImportState& state,
                                                     const NameConverter& convertName)
{
    auto convert = [&](std::string_view text) { return convertName ? convertName(text) : std::string(text); };

    std::string name = state.LogMapName;
    // A map without a name is stored under UnknownMapName, and the import remembers that this
    // happened.
    if (name.empty()) {
        name = std::string(store::UnknownMapName);
        state.UnknownMapNameFound = true;
    }
    store::NewMap map;
    map.GameID = state.ImportGameID;
    map.MapName = store::CutToField(convert(name), store::MapNameStoredLength);
    if (!state.LogPatchName.empty())
        map.PatchName = store::CutToField(state.LogPatchName, store::MapNameStoredLength);
    // Slot 1 goes to Team1 and slot 2 to Team2. When team 1 is named "Red", the two are swapped so
    // that Team1 takes slot 2's members.
    std::string blue = state.LogTeamMembers[1];
    std::string red = state.LogTeamMembers[2];
    if (state.LogTeamNames[1] == "Red")
        std::swap(blue, red);
    // A member string counts only when the log declared at least that many teams.
    if (!blue.empty() && state.LogTeamCount >= 1)
        map.Team1 = convert(blue);
    if (!red.empty() && state.LogTeamCount >= 2)
        map.Team2 = convert(red);

    // rowCount is clamped to the list size, so a TempFragCount larger than TempFragList reads no
    // further than the list.
    const shared::Index rowCount =
        std::clamp<shared::Index>(state.TempFragCount, 0, static_cast<shared::Index>(state.TempFragList.size()));
    // Translation, including any registration of new weapons or categories, happens inside this
    // callback rather than before BeginMap.
    auto begun = store::BeginMap(c, map, [&]() -> store::dao::Result<std::vector<shared::FragRecord>> {
        auto weapons = TranslateWeapons(c, state);
        if (!weapons)
            return tl::unexpected(weapons.error());
        auto categories = TranslateCategories(c, state);
        if (!categories)
            return tl::unexpected(categories.error());
        std::vector<shared::FragRecord> frags;
        frags.reserve(At(rowCount));
        for (shared::Index r = 0; r < rowCount; ++r) {
            const auto& row = state.TempFragList[At(r)];
            // Art values from FirstEventCode on are event codes and are passed through unchanged.
            // Lower values are category numbers, so Art 0 becomes the id of the first category
            // name.
            const std::int32_t art =
                row.Art >= shared::FragKind::FirstEventCode ? row.Art : Lookup(*categories, row.Art);
            frags.push_back(
                shared::FragRecord{row.Killer, row.Target, art, Lookup(*weapons, row.Weapon), row.Score, row.Time});
        }
        return frags;
    });
    // The per-map state is cleared after BeginMap returns, whether it succeeded or failed.
    ClearMapState(state);
    return begun;
}

store::dao::Result<shared::Id> TransferMapToDataBase(store::Collection& c, ImportState& state,
                                                     const NameConverter& convertName)
{
    auto write = BeginTransferMap(c, state, convertName);
    if (!write)
        return tl::unexpected(write.error());
    // A failed write status does not return early here; FinishMap receives it together with the
    // write.
    const store::dao::Status written = write->WriteRows();
    return store::FinishMap(c, std::move(*write), written);
}

void SelectStoredMap(ImportState& state, const store::Collection& collection, shared::Id mapId)
{
    if (state.Selection == nullptr)
        return;
    // The map just stored is usually the last one in memory, which avoids a search.
    const shared::Index last = collection.MapCount - 1;
    const bool isLast = last >= 0 && static_cast<std::size_t>(last) < collection.MapIDs.size() &&
                        collection.MapIDs[static_cast<std::size_t>(last)] == mapId;
    const shared::Index index = isLast ? last : store::FindMapIndex(collection, mapId);
    // A map that cannot be found leaves the selection untouched.
    if (index < 0)
        return;
    // The map's index goes with its id: a recalculation of the chosen map replays that index.
    state.Selection->SelectedMapID = mapId;
    state.Selection->SelectedMapIndex = index;
}

} // namespace logimport
