#pragma once
// Codes and records that every part of the program shares.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// Ids and frag fields are 32-bit: large ids and long maps must never wrap to 0.
using Id = std::int32_t;
// Positions, indexes and counts; -1 is a valid "none" in several places.
using Index = std::int64_t;

// Flags the collection stores as numbers: -1 true, 0 false.
constexpr int VbTrue = -1;
constexpr int VbFalse = 0;

// One frag or event of a map.
struct FragRecord
{
    std::int32_t Killer = 0; // PlayerID
    std::int32_t Target = 0; // PlayerID
    std::int32_t Art = 0;    // a FragKind
    std::int32_t Weapon = 0; // WeaponID
    std::int32_t Score = 0;  // for team events the TeamCode
    std::int32_t Time = 0;   // seconds
    friend bool operator==(const FragRecord&, const FragRecord&) = default;
};

enum class TableView : int {
    Regular = 0,
    Ranking = 1,
    PlayerVsPlayer = 2,
    SinglePlayer = 3,
    HighScores = 4,
    ClanTeamScores = 5,
    CtfTeamScores = 6,
    MapStatistics = 7,
};

enum class DataSelectionMode : int {
    TreeOrChoosers = 1,
    ScoresByMaps = 2,
    LastXMaps = 3,
    LastXKills = 4,
    MapStatistics = 5,
};

enum class LogType : int {
    ClientConsole = 0,
    Standard = 1,
    StandardLf = 2,
    ServerFrag = 3,
    Quake2Demo = 4,
    Quake3Arena = 5,
};

// Field Art of a frag: 1 kill, 2 suicide, 3..9999 the category id of a score event,
// 10000 and above an EventCode.
namespace FragKind {
constexpr std::int32_t Kill = 1;
constexpr std::int32_t Suicide = 2;
constexpr std::int32_t FirstScoreEvent = 3;
constexpr std::int32_t LastScoreEvent = 9999;
constexpr std::int32_t FirstEventCode = 10000;
constexpr bool IsScoreEvent(std::int32_t art) { return art >= FirstScoreEvent && art <= LastScoreEvent; }
constexpr bool IsEvent(std::int32_t art) { return art >= FirstEventCode; }
} // namespace FragKind

namespace EventCode {
constexpr std::int32_t GameStart = 10000;
constexpr std::int32_t GameEnd = 10001;
constexpr std::int32_t PlayerLeft = 10003;
constexpr std::int32_t PlayerConnected = 10004;
constexpr std::int32_t TeamChange = 10006;
constexpr std::int32_t TeamScore = 10007;
constexpr std::int32_t PlayerConnectedWithTeam = 10009;
} // namespace EventCode

// The built-in categories (types of score), whose rows are in shared/CategoryTable.h; later ids
// come from logs and formulas.
namespace TypeOfScoreId {
constexpr std::int32_t Kill = 1;
constexpr std::int32_t Deaths = 2;
constexpr std::int32_t Suicide = 3;
constexpr std::int32_t Frags = 4;
constexpr std::int32_t Efficiency = 5;
constexpr std::int32_t Skill = 6;
constexpr std::int32_t RelFrags = 7;
constexpr std::int32_t Rank = 8;
constexpr std::int32_t Time = 9;
constexpr std::int32_t FPH = 10;
constexpr std::int32_t MapsPlayed = 11;
constexpr std::int32_t FCapture = 12;
constexpr std::int32_t FDef = 13;
constexpr std::int32_t FReturn = 14;
constexpr std::int32_t FCDef = 15;
constexpr std::int32_t Assist = 16;
constexpr std::int32_t FCFrag = 17;
constexpr std::int32_t OPFC = 18;
constexpr std::int32_t Armor = 19;
constexpr std::int32_t Health = 20;
constexpr std::int32_t ModTotal = 21;
constexpr std::int32_t Total = 22;
constexpr std::int32_t BuiltInCount = 22;
} // namespace TypeOfScoreId

enum class TypeOfScoreType : int {
    ScoreEvent = 1, // met in logs, summed into "Mod Total"
    Computed = 2,   // a computed category or a formula
};

enum class TypeOfScoreAvOrSumTotal : int {
    Average = 1,
    Sum = 2,
};

enum class TeamCode : int {
    None = 0,
    Blue = 1,
    Red = 2,
};

// Separator after each member name in a team member string.
constexpr char TeamMemberSeparator = '\x0C';
// Member string of a map without teams.
inline constexpr std::string_view NoTeamMembers = "None";

enum class ExportRange : int {
    All = 0,
    LastGame = 1,
    LastMapOfLastGame = 2,
};

enum class ElementType : int {
    TypeOfScore = 0,
    Value = 1,
    Operator = 2, // content 1..5 = "+", "-", "*", "/", "^"
    WeaponKills = 3,
    WeaponSuicides = 4,
    WeaponDeaths = 5,
    WeaponFrags = 6,
    Bracket = 7, // content 1 "(", 2 ")"
};
// The symbol of an Operator element by its content (0 has none).
inline constexpr std::array<std::string_view, 6> OperatorSymbols = {"", "+", "-", "*", "/", "^"};

// Keys of the games-and-maps tree.
namespace TreeNodeKey {
inline constexpr std::string_view AllGames = "AG";
inline std::string Game(Id gameId) { return "g" + std::to_string(gameId); }
inline std::string Map(Id mapId) { return "m" + std::to_string(mapId); }
} // namespace TreeNodeKey

// "All Patches" means no patch filter.
inline constexpr std::string_view AllPatches = "All Patches";

} // namespace shared
