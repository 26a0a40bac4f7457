#pragma once
// The state of a running log import: the rows of the map being read and the per-import name lists.
// The log readers and the real-time window fill it; the map writer stores a finished map from it.

#include "logimport/ClientLogMatch.h"
#include "shared/SelectionState.h"
#include "shared/Types.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// A line of a log that could not be used: where it was and why.
struct LogLineWarning
{
    std::string File;
    shared::Index Line = 0; // 1-based; 0 when the line did not come from a file
    std::string Text;
    // False for a warning about something else at that line (a map that could not be stored).
    bool LineSkipped = true;
};

// Hash for maps keyed by text that can be searched with a string_view.
struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Lookups already answered in this import, so that repeated names cost one hash look-up.
// Reset together with the name lists.
struct ImportLookupCache
{
    TextMap<shared::Id> PlayerByFoldedName;    // case-folded UTF-8 name -> lowest PlayerID of that name
    TextMap<shared::Id> PlayerByLogName;       // trimmed log bytes -> PlayerID
    TextMap<shared::Index> WeaponByLogName;    // log bytes -> weapon number
    TextMap<shared::Index> WeaponByFoldedName; // case-folded UTF-8 -> weapon number
    TextMap<shared::Index> TypeByLogName;      // log bytes -> category number
};

// Texts in the state: LogMapName and LogTeamMembers hold the log's own bytes (code page 1252,
// not converted); the map writer turns them into UTF-8 with logimport::ConvertName.
// LogPatchName, LogWeaponNames and LogTypeNames are UTF-8 already.
struct ImportState
{
    // Rows 0 .. TempFragCount - 1 are the rows of the open map.
    std::vector<TempFragRow> TempFragList;
    shared::Index TempFragCount = 0;
    // Goes up each time the line handler starts the rows again from row 0 (a map, game start or
    // game end line), so that a reader of the rows sees a restart even when the new rows already
    // outnumber the old ones.
    std::uint64_t TempFragRestarts = 0;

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
    // The selection that follows the import: each stored map becomes its chosen map (see
    // SelectStoredMap). None when nobody's selection follows it.
    shared::SelectionState* Selection = nullptr;

    // Frag and capture rows of the open map: what the minimum-kills rule tests.
    shared::Index LogMapFragCount = 0;
    // The line (LogLineNumber) that gave the open map its first frag or capture row (what the
    // minimum-kills rule counts), and that line of the first map this import stored; 0 when there
    // is none. Connects and other events before it are no part of a game: another day's log can
    // open with the same bytes.
    shared::Index OpenMapFirstFragLine = 0;
    shared::Index FirstStoredMapLine = 0;
    // The line that gave the open map its last row, and that line of the first map this import
    // stored: a log whose bytes are another's up to there holds that map whole.
    shared::Index OpenMapLastRowLine = 0;
    shared::Index FirstStoredMapLastLine = 0;
    // Maps stored by this import.
    shared::Index LogMapsSavedCount = 0;
    // Map lines met by this import, whether their maps were stored or not.
    shared::Index LogMapsFound = 0;
    // Set once an invalid frag line was met.
    bool LogBadLine = false;
    // Lines dropped because the open map held ImportSettings::MaxOpenMapRows rows already.
    shared::Index OpenMapLinesDropped = 0;

    // Lines come from the real-time window: "map" lines set RealTimeNewMap instead of progress.
    bool RealTimeRunning = false;
    bool RealTimeNewMap = false;

    // Where the lines come from, for progress and warnings. LogReadPosition is the byte offset
    // after the current line; LogLength the file size (0 = unknown).
    std::string LogPath;
    shared::Index LogLineNumber = 0;
    shared::Index LogReadPosition = 0;
    shared::Index LogLength = 0;
    // "logout.tmp", for the lines of ten fields. While the standard-log reader reads a file it
    // wants the error log (ErrorLogWanted), which is opened for appending at the first such line:
    // a log without one leaves the file as it was. Neither open nor wanted: the lines are dropped.
    std::FILE* ErrorLog = nullptr;
    bool ErrorLogWanted = false;
    // Every line that could not be used (broken lines, invalid frag lines).
    std::vector<LogLineWarning> Warnings;
    // Why a map, a game or a player could not be stored, in order.
    std::vector<std::string> StoreErrors;

    ImportLookupCache Lookups;

    // The client-log reader's death messages (loaded at the start of every client log and
    // demo) and the capture-the-flag teams it guessed for the map being read.
    ClientLogState ClientLog;
};

} // namespace logimport
