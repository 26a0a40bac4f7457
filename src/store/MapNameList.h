#pragma once
// The distinct map names of the collection: one entry per map name (names compared case-blind),
// spelt as the first stored map of that name has it, with the maps that carry it. The map-name tree
// and chooser, "Scores by Maps", the map statistics and the pages by map name all walk this list.

#include "shared/Types.h"
#include "store/Collection.h"

#include <string>
#include <string_view>
#include <vector>

namespace store {

struct MapNameEntry
{
    std::string Name;                // as the first taken map of the name spells it
    std::vector<shared::Index> Maps; // map indexes of the name, ascending

    // The entry's text: the name, " [", the number of maps and "]" ("dm4 [2]").
    std::string EntryText() const;
};

// The distinct names of the maps 0 .. MapCount - 1 whose patch name equals patch exactly (every map
// for "All Patches"), in the order of each name's first map. Maps with an empty name are left out.
std::vector<MapNameEntry> DistinctMapNames(const MapTable& maps, std::string_view patch);

// The entry whose text is entryText (as EntryText() gives it), or else whose name equals the name
// before " [" of entryText case-blind; nullptr when there is none.
const MapNameEntry* FindMapNameEntry(const std::vector<MapNameEntry>& list, std::string_view entryText);

} // namespace store
