#pragma once
// The state of a running log import: the rows of the map being read and the per-import name lists.
// The log readers and the real-time window fill it; the map writer stores a finished map from it.

#include "shared/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace logimport {

// One row of the map being imported. Unlike FragRecord, Weapon is an index into LogWeaponNames
// (0 = none) and Art below 10000 an index into LogTypeNames; the map writer turns both into ids.
struct TempFragRow
{
    std::int32_t Killer = 0; // PlayerID, or a team number for a team score
    std::int32_t Target = 0; // PlayerID, 0 = none
    std::int32_t Weapon = 0;
    std::int32_t Art = 0;
    std::int32_t Score = 0; // for the events 10006 and 10009 the TeamCode
    std::int32_t Time = 0;  // seconds
    friend bool operator==(const TempFragRow&, const TempFragRow&) = default;
};

struct ImportState
{
    // Rows 0 .. TempFragCount - 1 are the rows of the open map.
    std::vector<TempFragRow> TempFragList;
    shared::Index TempFragCount = 0;

    // The fields of the current standard-log line.
    std::vector<std::string> LogFields;

    // Weapon names of this import at 1 .. LogWeaponCount - 1 (index 0 = no weapon).
    std::vector<std::string> LogWeaponNames;
    shared::Index LogWeaponCount = 1;
    // Category names of this import at 0 .. LogTypeCount - 1.
    std::vector<std::string> LogTypeNames;
    shared::Index LogTypeCount = 0;

    std::string LogMapName;
    std::string LogPatchName; // "" = none

    // Team names and member strings at 1 .. 4 (each member followed by TeamMemberSeparator).
    std::array<std::string, 5> LogTeamNames;
    std::array<std::string, 5> LogTeamMembers;
    shared::Index LogTeamCount = 0;

    bool LogInMap = false;
    bool LogMapsSaved = false;
    // Set when a map without a name was stored as "Unknown Map Name".
    bool UnknownMapNameFound = false;

    // The game the running import stores its maps under (the id GameNameToDataBase returned).
    shared::Id ImportGameID = -1;
};

} // namespace logimport
