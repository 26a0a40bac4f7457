/*
 * Keeps the graphs window's menu and list state apart from its widgets, and builds the list
 * contents it shows from a store::Collection. Free functions fill the game, map, category, weapon,
 * player and map-name lists, read and clamp the "Last x Maps" answer, and place the charts in
 * twips. GraphWindowState keeps the menu marks in entries_ and list visibility in lists_. Each
 * Toggle method flips its own mark, then Exclude unchecks and greys, or re-enables, the entries
 * that mode rules out. RunChoices merges the stored choices with the mode and marks before a run,
 * and TakeRun feeds a finished run back into the menus and the map choice.
 */
#include "stats/graph/GraphWindowState.h"

#include "shared/Text.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <string_view>

namespace stats::graph {

std::vector<ListEntry> GameListEntries(const store::Collection& collection)
{
    // "All Games" carries -1, the value FollowSelection and DrillDown treat as no game chosen.
    std::vector<ListEntry> entries{{"All Games", -1}};
    // The loop stops at whichever is smaller, GameCount or the size of GameIDs.
    for (Index g = 0; g < collection.GameCount && static_cast<std::size_t>(g) < collection.GameIDs.size(); ++g)
        entries.push_back(
            {collection.GameNames[static_cast<std::size_t>(g)], collection.GameIDs[static_cast<std::size_t>(g)]});
    return entries;
}

std::vector<ListEntry> MapListEntries(const store::Collection& collection, Id game, const std::string& patch)
{
    std::vector<ListEntry> entries{{"All Maps", -1}};
    for (Index m = 0; m < collection.MapCount; ++m) {
        const auto i = static_cast<std::size_t>(m);
        // A game of -1 matches every game.
        if (game != -1 && collection.MapGameIDs[i] != game)
            continue;
        if (patch != shared::AllPatches && collection.MapPatchNames[i] != patch)
            continue;
        // Data is the map index m, not a map id, so a filtered list still points at the map's
        // place in the collection.
        entries.push_back({collection.MapNames[i], m});
    }
    return entries;
}

std::vector<ListEntry> RankingEntries(const store::Collection& collection)
{
    std::vector<ListEntry> entries;
    // Ids start at 1, so slot 0 of TypeOfScoreNames is never listed; RunChoices turns list entry e
    // back into id e + 1, which holds because the ids are consecutive.
    for (Id id = 1;
         id <= collection.LastTypeOfScoreID && static_cast<std::size_t>(id) < collection.TypeOfScoreNames.size(); ++id)
        entries.push_back({collection.TypeOfScoreNames[static_cast<std::size_t>(id)], id});
    return entries;
}

std::vector<ListEntry> WeaponListEntries(const store::Collection& collection, const GraphRun* run)
{
    std::vector<ListEntry> entries{{"All Weapons", 0}};
    // seen is true only when a run exists and met at least one weapon; with no run, or with every
    // flag false, the list shows all weapons.
    const bool seen =
        run != nullptr && std::find(run->WeaponSeen.begin(), run->WeaponSeen.end(), true) != run->WeaponSeen.end();
    for (Index w = 1; w <= collection.WeaponCount && static_cast<std::size_t>(w) < collection.WeaponNames.size(); ++w) {
        const auto i = static_cast<std::size_t>(w);
        // A weapon past the end of WeaponSeen counts as not met.
        if (seen && (i >= run->WeaponSeen.size() || !run->WeaponSeen[i]))
            continue;
        entries.push_back({collection.WeaponNames[i], w});
    }
    return entries;
}

std::vector<ListEntry> SinglePlayerEntries(const store::Collection& collection)
{
    std::vector<ListEntry> entries{{"All Players", 0}};
    for (Index p = 1; p <= collection.PlayerCount && static_cast<std::size_t>(p) < collection.PlayerNames.size(); ++p)
        entries.push_back({collection.PlayerNames[static_cast<std::size_t>(p)], p});
    return entries;
}

std::string MapNameEntry::Text() const { return Name + " [" + std::to_string(Count) + "]"; }

std::vector<MapNameEntry> MapNameEntries(const store::Collection& collection, const std::string& patch)
{
    const auto matches = [&](Index m) {
        return patch == shared::AllPatches || collection.MapPatchNames[static_cast<std::size_t>(m)] == patch;
    };
    std::vector<MapNameEntry> entries;
    for (Index m = 0; m < collection.MapCount; ++m) {
        const std::string& name = collection.MapNames[static_cast<std::size_t>(m)];
        if (name.empty() || !matches(m))
            continue;
        // A linear search over the names kept so far: the first spelling stays, and later names
        // equal but for case only raise its Count.
        const auto known = std::find_if(entries.begin(), entries.end(), [&](const MapNameEntry& entry) {
            return shared::EqualsCaseBlind(entry.Name, name);
        });
        if (known != entries.end())
            ++known->Count;
        else
            entries.push_back({name, 1});
    }
    return entries;
}

std::string LastXMapsPrompt(Index mapCount)
{
    return "Input how many maps shall be displayed (max = " + std::to_string(mapCount) + ")";
}

std::string LastXMapsTitle(double count)
{
    // Six significant digits, without trailing zeros, whatever the machine's locale.
    char text[32];
    // std::to_chars ignores the locale; general format with precision 6 writes 12.5 as "12.5" and
    // 1234567 as "1.23457e+06", which fits in 32 chars.
    const auto written = std::to_chars(std::begin(text), std::end(text), count, std::chars_format::general, 6);
    // to_chars writes no terminator, so written.ptr marks the end of the text.
    return std::string(text, written.ptr);
}

namespace {

// The number an answer starts with, exponent included ("2e1" is 20), read the same in every locale;
// 0 when it starts with none or the number is out of range.
double AnswerNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    // The sign is read here because from_chars does not accept '+'; a second sign makes from_chars
    // fail, so "--3" reads as 0.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    double value = 0;
    // from_chars stops at the first character that is not part of the number, so "12 maps" gives
    // 12; a value out of range fails with result_out_of_range.
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc())
        return 0;
    return negative ? -value : value;
}

} // namespace

double LastXMapsCountFor(const std::optional<std::string>& answer, Index mapCount)
{
    // Cancel arrives as no answer and counts as 0.
    double count = answer ? AnswerNumber(*answer) : 0.0;
    // from_chars can read "inf" or "nan", so those, like anything below 1, become 1.
    if (!std::isfinite(count) || count < 1)
        count = 1;
    // For example "50" with 20 maps gives 20, any answer with 0 maps gives 1, and "2.5" with 10
    // maps stays 2.5.
    if (count > static_cast<double>(mapCount))
        count = static_cast<double>(std::max<Index>(mapCount, 1));
    return count;
}

Index MapHolding(const store::Collection& collection, double q)
{
    // The ranges are inclusive at both ends and the first map that holds q wins.
    for (Index m = 0; m < collection.MapCount; ++m) {
        const store::FragRange& range = collection.MapFragRange[static_cast<std::size_t>(m)];
        if (static_cast<double>(range.First) <= q && q <= static_cast<double>(range.Last))
            return m;
    }
    return 0;
}

std::array<ChartPlace, 4> ChartPlaces(int count, double w, double h)
{
    // Two rows share the height left after 1000 twips of margin: with w = 10000 and h = 7000, half
    // is 3000, so chart 1 spans 350..3350 and chart 2 starts at 3380 with height 2980.
    const double half = (h - 1000) / 2;
    if (count == 1)
        return {{{20, 350, w - 40, h - 1000}}};
    if (count == 2)
        return {{{20, 350, w - 40, half}, {20, half + 380, w - 40, half - 20}}};
    // Any count other than 1 or 2 gets the four-place layout.
    return {{{20, 350, w / 2 - 60, half},
             {20, half + 380, w / 2 - 60, half - 20},
             {w / 2 - 40, 350, w / 2 - 60, half},
             {w / 2 - 40, half + 380, w / 2 - 60, half - 20}}};
}

bool ChartsFit(double w, double h) { return h > 1700 && w > 400; }

std::string ChartSelectedCaption(int chart) { return "Chart " + std::to_string(chart) + " selected."; }

// The footer's mark and availability both follow grid; the single-player and map-name lists start
// hidden because their modes start off.
GraphWindowState::GraphWindowState(const AddedLines& added, bool grid) : added_(added)
{
    Mark(GraphEntry::Gridlines).Checked = grid;
    Mark(GraphEntry::Footer) = {grid, grid};
    ListOf(GraphList::ChooseSinglePlayer).Shown = false;
    ListOf(GraphList::MapsByNames).Shown = false;
}

void GraphWindowState::Exclude(std::initializer_list<GraphEntry> others, bool on)
{
    // Switching off only re-enables the entries; their marks stay unchecked.
    for (const GraphEntry other : others) {
        if (on)
            Mark(other).Checked = false;
        Mark(other).Enabled = !on;
    }
}

void GraphWindowState::ToggleSinglePlayer()
{
    const bool on = !Entry(GraphEntry::SinglePlayer).Checked;
    Mark(GraphEntry::SinglePlayer).Checked = on;
    Exclude({GraphEntry::WeaponsAndPlayers, GraphEntry::LastXMaps, GraphEntry::MapsByNames}, on);
    ListOf(GraphList::ChooseWeapon).Shown = !on;
    ListOf(GraphList::ChooseRanking).Shown = !on;
    ListOf(GraphList::ChooseSinglePlayer).Shown = on;
    // Switching the mode off always returns to OverTime.
    mode_ = on ? GraphMode::SinglePlayer : GraphMode::OverTime;
}

void GraphWindowState::ToggleMapsByNames()
{
    const bool on = !Entry(GraphEntry::MapsByNames).Checked;
    Mark(GraphEntry::MapsByNames).Checked = on;
    mapsByNamesMode_ = on;
    Exclude({GraphEntry::SinglePlayer, GraphEntry::LastXMaps, GraphEntry::WeaponsAndPlayers}, on);
    ListOf(GraphList::ChooseDate).Shown = !on;
    ListOf(GraphList::ChooseMap).Shown = !on;
    ListOf(GraphList::MapsByNames).Shown = on;
    mode_ = on ? GraphMode::MapsByNames : GraphMode::OverTime;
}

void GraphWindowState::ToggleLastXMaps()
{
    const bool on = !Entry(GraphEntry::LastXMaps).Checked;
    Mark(GraphEntry::LastXMaps).Checked = on;
    // "Last x Maps" greys the date and map lists instead of hiding them, and leaves mode_ as it
    // is.
    ListOf(GraphList::ChooseDate).Enabled = !on;
    ListOf(GraphList::ChooseMap).Enabled = !on;
    Exclude({GraphEntry::SinglePlayer, GraphEntry::WeaponsAndPlayers}, on);
    // Greyed, not unchecked: its own entry is off anyway while this one can be switched on.
    Mark(GraphEntry::MapsByNames).Enabled = !on;
}

void GraphWindowState::ToggleWeaponsAndPlayers()
{
    const bool on = !Entry(GraphEntry::WeaponsAndPlayers).Checked;
    Mark(GraphEntry::WeaponsAndPlayers).Checked = on;
    Exclude({GraphEntry::SinglePlayer, GraphEntry::MapsByNames, GraphEntry::LastXMaps}, on);
    ListOf(GraphList::ChooseWeapon).Shown = !on;
    ListOf(GraphList::ChooseRanking).Shown = !on;
    mode_ = on ? GraphMode::WeaponsAndPlayers : GraphMode::OverTime;
}

void GraphWindowState::ToggleCtfScores()
{
    const bool on = !Entry(GraphEntry::CtfScores).Checked;
    Mark(GraphEntry::CtfScores).Checked = on;
    // Only switching on unchecks the other score entries; switching off re-enables "Single
    // Players" and leaves "Clan Team Scores" unchecked.
    if (on) {
        Mark(GraphEntry::SinglePlayer).Checked = false;
        Mark(GraphEntry::ClanScores).Checked = false;
        mode_ = GraphMode::OverTime;
    }
    Mark(GraphEntry::SinglePlayer).Enabled = !on;
}

void GraphWindowState::ToggleClanScores()
{
    const bool on = !Entry(GraphEntry::ClanScores).Checked;
    Mark(GraphEntry::ClanScores).Checked = on;
    if (on) {
        Mark(GraphEntry::SinglePlayer).Checked = false;
        Mark(GraphEntry::CtfScores).Checked = false;
        mode_ = GraphMode::OverTime;
    }
    Mark(GraphEntry::SinglePlayer).Enabled = !on;
}

void GraphWindowState::ShowMainLists()
{
    for (const GraphList list : {GraphList::ChooseDate, GraphList::ChooseMap, GraphList::ChooseRanking})
        ListOf(list).Shown = true;
}

std::optional<int> GraphWindowState::ClickMapGrid(int index)
{
    EntryState& grid = Mark(GraphEntry::Gridlines);
    EntryState& footer = Mark(GraphEntry::Footer);
    // Index 1 is "Footer"; any other index acts as "Gridlines".
    if (index == 1) {
        footer.Checked = !footer.Checked;
        return std::nullopt;
    }
    if (grid.Checked) {
        // The footer goes with the grid and stays off when the grid comes back.
        grid.Checked = false;
        footer = {false, false};
        return 0;
    }
    grid.Checked = true;
    // The footer becomes available again but stays unchecked.
    footer.Enabled = true;
    return 1;
}

void GraphWindowState::ToggleAdded(int index)
{
    // The order matches the "Add" entries 0 .. 3; an index outside 0 .. 3 changes nothing.
    bool* flags[] = {&added_.ShowTrend, &added_.ShowCurves, &added_.ShowMovingAverage, &added_.OriginalToBackground};
    if (index >= 0 && index < 4)
        *flags[index] = !*flags[index];
}

ChartOptions GraphWindowState::DrawingOptions() const
{
    ChartOptions options;
    options.ShowTrend = added_.ShowTrend;
    options.ShowCurves = added_.ShowCurves;
    options.ShowMovingAverage = added_.ShowMovingAverage;
    options.OriginalToBackground = added_.OriginalToBackground;
    options.GraphMapGrid = GraphMapGrid();
    options.GraphMapLegend = GraphMapLegend();
    options.ThreeD = threeD_;
    return options;
}

std::optional<std::string> GraphWindowState::ChooseChartCount(int index)
{
    // One or two charts reset the selection to chart 0; four charts keep the current selection.
    if (index == 0 || index == 1) {
        chartCount_ = index == 0 ? 1 : 2;
        selectedChart_ = 0;
        return "Chart 0 selected";
    }
    chartCount_ = 4;
    return std::nullopt;
}

std::string GraphWindowState::SelectChart(int chart)
{
    selectedChart_ = chart;
    return ChartSelectedCaption(chart);
}

bool GraphWindowState::ChooseWeapon(Id weapon)
{
    if (weapon == choices_.GraphWeapon)
        return false;
    choices_.GraphWeapon = weapon;
    return true;
}

bool GraphWindowState::ChoosePatch(int entry)
{
    // lastPatchIndex_ starts at 0 and ResetPatchEntry sets it back to 0, so entry 0 reports no
    // change until another entry is chosen.
    if (entry == lastPatchIndex_)
        return false;
    lastPatchIndex_ = entry;
    return true;
}

void GraphWindowState::SetPatch(const std::string& text)
{
    // An empty text becomes "All Patches", which the map lists read as every patch.
    choices_.Patch = text.empty() ? std::string(shared::AllPatches) : text;
}

GraphChoices GraphWindowState::RunChoices(int rankingEntry, int windowWidthPixels) const
{
    GraphChoices choices = choices_;
    choices.Mode = mode_;
    // An entry of -1 (nothing selected) gives category 1; entry 2 gives category id 3.
    choices.TypeOfScoreId = std::max(rankingEntry, 0) + 1;
    choices.LastXMaps = Entry(GraphEntry::LastXMaps).Checked;
    choices.CtfTeamScores = Entry(GraphEntry::CtfScores).Checked;
    choices.ClanTeamScores = Entry(GraphEntry::ClanScores).Checked;
    // The width is at least 100 pixels.
    choices.WindowWidthPixels = std::max(windowWidthPixels, 100);
    return choices;
}

void GraphWindowState::TakeRun(const GraphRun& run)
{
    // The CTF entry's availability changes only when the run reports it.
    if (run.CtfScoresEnabled)
        Mark(GraphEntry::CtfScores).Enabled = *run.CtfScoresEnabled;
    // Without clan scores the entry is unchecked and greyed; with them it is left as it was.
    if (!run.ClanScoresAvailable)
        Mark(GraphEntry::ClanScores) = {false, false};
    choices_.GraphMapIndex = run.Choices.GraphMapIndex;
}

void GraphWindowState::FillMapNames(const store::Collection& collection, const std::string& patch)
{
    mapNames_ = MapNameEntries(collection, patch);
}

void GraphWindowState::ChooseMapName(std::optional<std::size_t> entry)
{
    // No entry, or an index past the list, chooses the empty name.
    choices_.GraphMapName = entry && *entry < mapNames_.size() ? mapNames_[*entry].Name : std::string();
}

std::vector<FollowStep> GraphWindowState::FollowSelection(const shared::SelectionState& selection) const
{
    if (mapsByNamesMode_)
        return {};
    if (selection.SelectedMapID == -1 && selection.SelectedGameID == -1)
        return {{GraphList::ChooseDate, -1, false}, {GraphList::ChooseMap, -1, false}};
    if (selection.SelectedMapID != -1) {
        // A selected map without a valid index only puts the date list back to all games.
        if (selection.SelectedMapIndex < 0)
            return {{GraphList::ChooseDate, -1, false}};
        return {{GraphList::ChooseDate, -1, false}, {GraphList::ChooseMap, selection.SelectedMapIndex, false}};
    }
    // Always is set so the game's maps are filled again even when the game list is already on it.
    return {{GraphList::ChooseDate, selection.SelectedGameID, true}};
}

std::optional<DrillDownStep> GraphWindowState::DrillDown(const store::Collection& collection, double p) const
{
    if (!GraphMapGrid() || mode_ == GraphMode::MapsByNames || collection.MapCount <= 0)
        return std::nullopt;
    const Id game = choices_.GraphGameID;
    const Index map = choices_.GraphMapIndex;
    // With all games shown, p is a collection-wide position, and the game is that of the map
    // holding it.
    if (game == -1 && map == -1)
        return DrillDownStep{DrillDownStep::Kind::ChooseGame,
                             collection.MapGameIDs[static_cast<std::size_t>(MapHolding(collection, p))], -1};
    if (game != -1 && map == -1) {
        // The chart of one game counts its frags from the game's first map on.
        for (Index m = 0; m < collection.MapCount; ++m)
            if (collection.MapGameIDs[static_cast<std::size_t>(m)] == game) {
                // Adding the game's first map's First turns the chart position into a
                // collection-wide one: with First 500 and p 30, the map holding 530 is chosen.
                const double first = static_cast<double>(collection.MapFragRange[static_cast<std::size_t>(m)].First);
                return DrillDownStep{DrillDownStep::Kind::ChooseMap, game, MapHolding(collection, p + first)};
            }
        // A game that owns no map gives no step.
        return std::nullopt;
    }
    // A game with one of its maps shown goes back to the whole game.
    if (game != -1)
        return DrillDownStep{DrillDownStep::Kind::BackToGame, game, -1};
    return std::nullopt;
}

} // namespace stats::graph
