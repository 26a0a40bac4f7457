/*
 * Groups the collection's maps by name, comparing names after case folding, and finds an entry
 * again from its displayed text. DistinctMapNames keeps a map from folded name to list position,
 * so each name's entry is spelt as its first map has it and collects later maps in ascending index
 * order. FindMapNameEntry first matches the full entry text, then only the name.
 */
#include "store/MapNameList.h"

#include "shared/Text.h"

#include <algorithm>
#include <unordered_map>

namespace store {

std::string MapNameEntry::EntryText() const { return Name + " [" + std::to_string(Maps.size()) + "]"; }

std::vector<MapNameEntry> DistinctMapNames(const MapTable& maps, std::string_view patch)
{
    std::vector<MapNameEntry> list;
    std::unordered_map<std::string, std::size_t> byFoldedName;
    const bool allPatches = patch == shared::AllPatches;
    // The count is also bounded by both array sizes, so a MapCount larger than the arrays cannot
    // index past them.
    const shared::Index count = std::min<shared::Index>(
        maps.MapCount, static_cast<shared::Index>(std::min(maps.MapNames.size(), maps.MapPatchNames.size())));
    for (shared::Index m = 0; m < count; ++m) {
        const std::string& name = maps.MapNames[static_cast<std::size_t>(m)];
        if (name.empty())
            continue;
        if (!allPatches && maps.MapPatchNames[static_cast<std::size_t>(m)] != patch)
            continue;
        // "DM4" and then "dm4" fold to the same key: the second only adds its index to the entry
        // spelt "DM4", giving "DM4 [2]".
        auto [at, isNew] = byFoldedName.try_emplace(shared::CaseFold(name), list.size());
        if (isNew)
            list.push_back(MapNameEntry{name, {}});
        list[at->second].Maps.push_back(m);
    }
    return list;
}

const MapNameEntry* FindMapNameEntry(const std::vector<MapNameEntry>& list, std::string_view entryText)
{
    for (const MapNameEntry& entry : list)
        if (entry.EntryText() == entryText)
            return &entry;
    // The name is cut at the last " [", so stale text such as "dm4 [3]", after the count changed,
    // still finds the entry "DM4".
    const std::size_t bracket = entryText.rfind(" [");
    const std::string_view name = bracket == std::string_view::npos ? entryText : entryText.substr(0, bracket);
    for (const MapNameEntry& entry : list)
        if (shared::EqualsCaseBlind(entry.Name, name))
            return &entry;
    return nullptr;
}

} // namespace store
