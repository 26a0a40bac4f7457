#pragma once
// The graphs window without its widgets: the graph mode, the menu marks and which entries and lists
// are available in each mode, the drawing options, the chart count and selection, the choices the
// next run reads, the "Last x Maps" question and answer, the maps-by-name list and the drill-down
// from a frag position to its game or map. The window shows this state and forwards its events here.

#include "shared/SelectionState.h"
#include "shared/Types.h"
#include "stats/graph/GraphChart.h"
#include "stats/graph/GraphRun.h"
#include "store/Collection.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace stats::graph {

// The menu entries whose marks and availability follow the window's rules.
enum class GraphEntry : std::size_t {
    MapsByNames,       // "Maps by Mapnames"
    LastXMaps,         // "Last x Maps"
    SinglePlayer,      // "Single Players"
    WeaponsAndPlayers, // "Weapons and Players"
    CtfScores,         // "CTF Teams Scores"
    ClanScores,        // "Clan Team Scores"
    Gridlines,         // "Game/ Map Grid" > "Gridlines"
    Footer,            // "Game/ Map Grid" > "Footer"
};
inline constexpr std::size_t GraphEntryCount = 8;

// The lists along the top of the window that the modes show, hide or grey.
enum class GraphList : std::size_t {
    ChooseDate,
    ChooseMap,
    ChooseWeapon,
    ChooseRanking,
    ChooseSinglePlayer,
    MapsByNames,
};
inline constexpr std::size_t GraphListCount = 6;

struct EntryState
{
    bool Checked = false;
    bool Enabled = true;
};

struct ListState
{
    bool Shown = true;
    bool Enabled = true;
};

// The four "Add" entries: extra lines drawn over the series. They outlive the window.
struct AddedLines
{
    bool ShowTrend = false;
    bool ShowCurves = false;
    bool ShowMovingAverage = false;
    bool OriginalToBackground = false; // the drawn series become thin dashed lines
};

// One entry of a list along the top: its text and its item data.
struct ListEntry
{
    std::string Text;
    long long Data = -1;
    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};

// "All Games" (-1), then every game with its GameID.
std::vector<ListEntry> GameListEntries(const store::Collection& collection);
// "All Maps" (-1), then the maps of game (every game for -1) and patch ("All Patches": every
// patch) in map order, with their map index.
std::vector<ListEntry> MapListEntries(const store::Collection& collection, Id game, const std::string& patch);
// The categories by id from 1 on, with their id.
std::vector<ListEntry> RankingEntries(const store::Collection& collection);
// "All Weapons" (0), then the weapons with their WeaponID: those the run met, every weapon while
// no run has met any.
std::vector<ListEntry> WeaponListEntries(const store::Collection& collection, const GraphRun* run);
// "All Players", then every PlayerID's name, empty for a deleted id, so an entry is its PlayerID.
std::vector<ListEntry> SinglePlayerEntries(const store::Collection& collection);

// One entry of the maps-by-name list: a distinct map name as its first map writes it, and the
// number of maps that carry it.
struct MapNameEntry
{
    std::string Name;
    int Count = 0;
    // The list's text: the name, then the count in brackets ("dm1 [3]").
    std::string Text() const;
};

// The distinct non-empty map names of the maps of patch (every map for "All Patches"), in map
// order, names equal but for case counted as one.
std::vector<MapNameEntry> MapNameEntries(const store::Collection& collection, const std::string& patch);

// The question of "Last x Maps" and its title, the current count.
std::string LastXMapsPrompt(Index mapCount);
std::string LastXMapsTitle(double count);
// The count an answer gives: its leading number (nothing, text or Cancel count as 0), at least 1
// and at most mapCount (1 when there are no maps). A fraction stays.
double LastXMapsCountFor(const std::optional<std::string>& answer, Index mapCount);

// The map whose frags hold FragList position q; map 0 when none does.
Index MapHolding(const store::Collection& collection, double q);

// What a double click on a chart asks of the lists.
struct DrillDownStep
{
    enum class Kind {
        ChooseGame, // all games shown: the game list goes to GameID
        ChooseMap,  // one game shown: the map list goes to MapIndex
        BackToGame, // one map of a game shown: the game list goes to GameID, the map list to "All Maps"
    };
    Kind What = Kind::ChooseGame;
    Id GameID = -1;
    Index MapIndex = -1;
    friend bool operator==(const DrillDownStep&, const DrillDownStep&) = default;
};

// One step of following the main window's selection: put List on the entry whose item data is Data
// (nothing when it has none); unless Always, only when the list is not on that entry already.
struct FollowStep
{
    GraphList List = GraphList::ChooseDate;
    long long Data = -1;
    bool Always = false;
    friend bool operator==(const FollowStep&, const FollowStep&) = default;
};

// Where a shown chart lies, in twips.
struct ChartPlace
{
    double Left, Top, Width, Height;
    friend bool operator==(const ChartPlace&, const ChartPlace&) = default;
};

// The places of the 1, 2 or 4 shown charts (the rest of the array unused) in a window of outer size
// w x h twips; the first chart's corner is 20 twips in from the left and 350 down. Two charts lie one
// above the other, four in two columns of two.
std::array<ChartPlace, 4> ChartPlaces(int count, double w, double h);
// A window of outer size w x h twips is large enough to lay the charts out again.
bool ChartsFit(double w, double h);

// The window captions of the chart selection.
std::string ChartSelectedCaption(int chart);

class GraphWindowState
{
public:
    // added: the "Add" entries kept from the last window; grid: the collection's option
    // GamesMapsLegend is 1 (grid and footer on).
    GraphWindowState(const AddedLines& added, bool grid);

    GraphMode Mode() const { return mode_; }
    // "Maps by Mapnames" was switched on by its own entry and not yet off (the mark itself can be
    // taken away by another mode).
    bool MapsByNamesMode() const { return mapsByNamesMode_; }
    const EntryState& Entry(GraphEntry entry) const { return entries_[static_cast<std::size_t>(entry)]; }
    const ListState& List(GraphList list) const { return lists_[static_cast<std::size_t>(list)]; }

    // The mode entries. Each turns its own mark over, then applies what that entry does to the
    // other entries and to the lists.
    void ToggleSinglePlayer();
    void ToggleMapsByNames();
    void ToggleLastXMaps();
    void ToggleWeaponsAndPlayers();
    void ToggleCtfScores();
    void ToggleClanScores();
    // The opener shows the game, map and category lists whatever the mode.
    void ShowMainLists();

    // "Gridlines" (0) or "Footer" (1). Returns the new value of the option GamesMapsLegend when
    // "Gridlines" changed it.
    std::optional<int> ClickMapGrid(int index);
    bool GraphMapGrid() const { return Entry(GraphEntry::Gridlines).Checked; }
    bool GraphMapLegend() const { return Entry(GraphEntry::Footer).Checked; }

    // "Graph Types": 0 "2D Line Chart", 1 "3D Line Chart".
    void ChooseGraphType(int index) { threeD_ = index == 1; }
    bool ThreeD() const { return threeD_; }

    // "Add" entry 0 .. 3 turned over.
    void ToggleAdded(int index);
    const AddedLines& Added() const { return added_; }

    // The drawing options of the state; the window adds the chart's width and its text measure.
    ChartOptions DrawingOptions() const;

    // "Number of Graphs" entry 0 ("1"), 1 ("2") or 2 ("4"). Returns the new window caption when the
    // choice selects chart 0 again.
    std::optional<std::string> ChooseChartCount(int index);
    // A click on chart n selects it; returns the new window caption.
    std::string SelectChart(int chart);
    int ChartCount() const { return chartCount_; }
    int SelectedChart() const { return selectedChart_; }

    // The list choices the runs read.
    GraphChoices& Choices() { return choices_; }
    const GraphChoices& Choices() const { return choices_; }
    // The weapon list's choice; false when it is the weapon already chosen (no new run).
    bool ChooseWeapon(Id weapon);
    // The patch list's entry; false when it is the entry of the last change (nothing to refill).
    bool ChoosePatch(int entry);
    void ResetPatchEntry() { lastPatchIndex_ = 0; }
    // The patch the map list follows: the patch list's text, "All Patches" when it has none.
    void SetPatch(const std::string& text);

    // The choices of the next run: the list choices with the mode, the category of the category
    // list's entry, the menu switches and the window's width.
    GraphChoices RunChoices(int rankingEntry, int windowWidthPixels) const;
    // What a finished run says about the menus and the map choice.
    void TakeRun(const GraphRun& run);

    // The maps-by-name list filled for the main window's patch; the chosen name is that of entry
    // (an index into MapNames()), "" for none.
    void FillMapNames(const store::Collection& collection, const std::string& patch);
    const std::vector<MapNameEntry>& MapNames() const { return mapNames_; }
    void ChooseMapName(std::optional<std::size_t> entry);

    // The steps that make the game and map lists follow the main window's selection, in order: all
    // games and all maps; all games and the selected map; or the selected game, set even when it is
    // already there so that its maps are filled again. None in maps-by-name mode.
    std::vector<FollowStep> FollowSelection(const shared::SelectionState& selection) const;

    // The double click at frag position p (the bottom axis' value under the mouse); nothing with
    // the map grid off, in maps-by-name mode, without maps, or with all games and one map shown.
    std::optional<DrillDownStep> DrillDown(const store::Collection& collection, double p) const;

private:
    EntryState& Mark(GraphEntry entry) { return entries_[static_cast<std::size_t>(entry)]; }
    ListState& ListOf(GraphList list) { return lists_[static_cast<std::size_t>(list)]; }
    // Switching a mode on unchecks and disables the entries it excludes; switching it off enables them.
    void Exclude(std::initializer_list<GraphEntry> others, bool on);

    GraphMode mode_ = GraphMode::OverTime;
    bool mapsByNamesMode_ = false;
    bool threeD_ = false;
    int chartCount_ = 1;
    int selectedChart_ = 0;
    int lastPatchIndex_ = 0;
    AddedLines added_;
    GraphChoices choices_;
    std::vector<MapNameEntry> mapNames_;
    std::array<EntryState, GraphEntryCount> entries_{};
    std::array<ListState, GraphListCount> lists_{};
};

} // namespace stats::graph
