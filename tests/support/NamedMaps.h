#pragma once
// The maps of a game as a collection holds them in memory, with names in place of ids, so that
// two collections filled the same way compare equal whatever ids they gave out.

#include "store/Collection.h"

#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct NamedFrag
{
    std::string Killer;
    std::string Target;
    int Art = 0;
    std::string Weapon;
    int Score = 0;
    int Time = 0;
    friend bool operator==(const NamedFrag&, const NamedFrag&) = default;
    friend std::ostream& operator<<(std::ostream& out, const NamedFrag& f)
    {
        return out << "{" << f.Killer << "," << f.Target << "," << f.Art << "," << f.Weapon << "," << f.Score << ","
                   << f.Time << "}";
    }
};

struct NamedMap
{
    std::string Name;
    std::vector<NamedFrag> Frags;
    friend bool operator==(const NamedMap&, const NamedMap&) = default;
    friend std::ostream& operator<<(std::ostream& out, const NamedMap& m)
    {
        out << m.Name << "[";
        for (const NamedFrag& f : m.Frags)
            out << f;
        return out << "]";
    }
};

inline std::string NameAt(const std::vector<std::string>& names, std::int64_t id)
{
    return id > 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : std::string();
}

// The maps of the game gameId in the order they were stored; only the frags (kills, suicides,
// scores), not the events.
inline std::vector<NamedMap> MapsOfGame(const store::Collection& c, shared::Id gameId)
{
    std::vector<NamedMap> maps;
    for (shared::Index m = 0; m < c.MapCount; ++m) {
        const auto i = static_cast<std::size_t>(m);
        if (c.MapGameIDs[i] != gameId)
            continue;
        NamedMap map{c.MapNames[i], {}};
        for (shared::Index f = c.MapFragRange[i].First; f <= c.MapFragRange[i].Last; ++f) {
            const shared::FragRecord& r = c.FragList[static_cast<std::size_t>(f)];
            if (shared::FragKind::IsEvent(r.Art))
                continue;
            map.Frags.push_back({NameAt(c.PlayerNames, r.Killer), NameAt(c.PlayerNames, r.Target), r.Art,
                                 NameAt(c.WeaponNames, r.Weapon), r.Score, r.Time});
        }
        maps.push_back(std::move(map));
    }
    return maps;
}

// The names of the players 1 .. PlayerCount.
inline std::vector<std::string> PlayerNamesOf(const store::Collection& c)
{
    std::vector<std::string> names;
    for (shared::Index id = 1; id <= c.PlayerCount; ++id)
        names.push_back(NameAt(c.PlayerNames, id));
    return names;
}

} // namespace testsupport
