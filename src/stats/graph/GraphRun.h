#pragma once
// A graph run: the course of one category over the frags of a chosen set of maps, sampled at a fixed
// interval of frags, per player, clan, CTF team or weapon.
//
// A run works on state of its own: it reads the collection and the graphs window's choices and
// leaves every other state of the program alone (the main window's results, selection and marks).

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "stats/graph/GraphSamples.h"
#include "store/Collection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stats::graph {

using shared::Id;
using shared::Index;

enum class GraphMode : int {
    OverTime = 0,
    SinglePlayer = 1,
    MapsByNames = 2,
    WeaponsAndPlayers = 3,
};

// The series of a CTF run.
namespace CtfSeries {
constexpr Index Blue = 1;
constexpr Index Red = 2;
constexpr Index Unknown = 3;
} // namespace CtfSeries

// The graphs window's choices a run reads.
struct GraphChoices
{
    GraphMode Mode = GraphMode::OverTime;
    Id GraphGameID = -1;                                 // the game list: a GameID, -1 = all games
    Index GraphMapIndex = -1;                            // the map list: a map index, -1 = all maps
    Id TypeOfScoreId = shared::TypeOfScoreId::Kill;      // the category followed
    Id GraphWeapon = 0;                                  // 0 = all weapons
    Id GraphSinglePlayer = 0;                            // single player: the PlayerID, 0 = all players
    std::string GraphMapName;                            // maps by map names
    bool LastXMaps = false;                              // "Last x Maps" checked
    double LastXMapsCount = 1;                           // a fraction takes the next whole number of maps
    std::string Patch = std::string(shared::AllPatches); // the graphs window's own patch choice
    bool ClanTeamScores = false;                         // "Clan Team Scores" checked
    bool CtfTeamScores = false;                          // "CTF Teams Scores" checked
    double WindowWidthPixels = 800;                      // bounds the points of a run with the option GraphRes
};

// How the run chose its maps (the first that applies, in this order).
enum class MapChoice { LastXMaps, MapsByNames, OneGame, AllGames, OneMapOfAllGames, OneMapOfOneGame };

// What a run leaves for the drawing, the map grid, the window's lists and menus.
struct GraphRun
{
    GraphChoices Choices;
    MapChoice Choice = MapChoice::AllGames;
    Id TypeOfScoreId = 0;
    bool ClanMode = false;       // the series are clans (0 = players without a clan)
    bool GraphCTFActive = false; // the series are the CTF teams 1 "Blue", 2 "Red", 3 "Unknown"
    bool FormulaRun = false;

    Index FragTotal = 0; // the frag total the interval is computed for
    float GraphInterval = 1.1f;
    Index StepCount = 0; // Int(total / interval + 20)
    Index GraphStep = 1; // the next step to fill: steps 1 .. GraphStep - 1 hold samples
    double FragsRead = 0;
    double NextSampleAt = 0;
    GraphSamples
        GraphArray;      // per step and series; single player: weapons 1 .. WeaponCount, then the share of all frags
    Index SeriesTop = 0; // series 0 .. SeriesTop

    // The start of each marked map (or game): its step and its label.
    std::vector<Index> MapStartSteps;
    std::vector<std::string> MapStartLabels;
    Index MapStartCount() const { return static_cast<Index>(MapStartSteps.size()); }

    std::vector<bool> WeaponSeen; // by WeaponID 0 .. WeaponCount + 1: met in the run's frags
    // Weapons and players: kills minus suicides per (series, WeaponID); series 0 .. SeriesTop + 2,
    // weapons 0 .. WeaponTop.
    std::vector<std::int32_t> WeaponPlayerFrags;
    Index WeaponTop = 0;
    std::int32_t WeaponPlayerFragsAt(Index series, Index weapon) const;

    Index MapsReplayed = 0;
    // The window's "CTF Teams Scores" entry after the run: enabled or not; empty = as it was.
    std::optional<bool> CtfScoresEnabled;
    // False: the collection has no clans, so "Clan Team Scores" is unchecked and disabled.
    bool ClanScoresAvailable = true;

    Index LastStep() const { return GraphStep - 1; }
};

// Frags per sample for a run over total frags: the points are the option GraphRes or the window's
// width when that is smaller (at least 1); total / points when total is above the points, else 1;
// 1 for "Rel. Frags"; then always up to the next tenth above (1 gives 1.1, 2.53 gives 2.6).
float CalculateIntervalForGraphArray(Index total, std::int32_t graphRes, double windowWidthPixels, bool relFrags);

// The steps a sample table of fixed size would be given: Int(total / interval + 20), 20 to spare.
// A run holds every sample whatever this says.
Index StepCountFor(Index total, float interval);

// The run. Chooses the maps by the choices, replays their frags and samples the series. Reports
// progress per map through ui and lets window events run at the same steps.
GraphRun DisplayData(const store::Collection& collection, const GraphChoices& choices, shared::UserInterface& ui);

// The name of a category, game, map, weapon or player as the window's lists show it; "" when the
// collection has none at that place.
std::string CategoryName(const store::Collection& collection, Id typeId);
std::string GameListText(const store::Collection& collection, Id gameId);
std::string MapListText(const store::Collection& collection, Index mapIndex);
std::string WeaponListText(const store::Collection& collection, Id weaponId);
std::string SinglePlayerListText(const store::Collection& collection, Id playerId);

} // namespace stats::graph
