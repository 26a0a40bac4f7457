/*
 * Keeps live per-player counts for the game being imported: LiveFragTable has one row per player
 * id, and row 0 holds the totals. CalcAllMapsOfGame recounts the game's stored maps from FragList,
 * UpDateFragTableCalc adds the import's temporary rows not yet counted, and CalcTableTotals
 * derives frags, efficiency and row 0. LiveDisplayData runs them in that order, then either fills
 * the FragTable grid or adds points to the graph series. FindPlayersToDisplay must run before
 * UpdateFragTableDisplay, which reads ShownPlayers and LastShownRow. CountedTempRows and
 * CountedRestarts carry from one refresh to the next what has already been counted.
 */
#include "views/LiveFragTable.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "shared/Types.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {

std::int64_t WholeEfficiency(std::int64_t frags, std::int64_t deaths)
{
    return shared::RoundHalfEven(shared::Efficiency(static_cast<double>(frags), static_cast<double>(deaths)));
}

// Per category of the import: whether its name is `name`, letter case aside. Every spelling
// counts, as the map writer stores every spelling under the one category, so that the rows of the
// open map are counted as the stored maps are recounted.
std::vector<bool> TypesNamed(const logimport::ImportState& state, std::string_view name)
{
    // The count is clamped to the names present, so a LogTypeCount that is negative or larger than
    // the list reads no name outside it.
    const auto count = static_cast<std::size_t>(
        std::clamp<shared::Index>(state.LogTypeCount, 0, static_cast<shared::Index>(state.LogTypeNames.size())));
    std::vector<bool> named(count);
    for (std::size_t i = 0; i < count; ++i)
        named[i] = shared::EqualsCaseBlind(state.LogTypeNames[i], name);
    return named;
}

bool IsType(const std::vector<bool>& named, std::int32_t art)
{
    return art >= 0 && static_cast<std::size_t>(art) < named.size() && named[static_cast<std::size_t>(art)];
}

// The table row of a player, or nullptr for an id outside the table.
LiveFragTableState::Row* RowOf(LiveFragTableState& live, std::int64_t playerId)
{
    // Ids outside the table give nullptr, so Add skips a frag of a player the table was not sized
    // for.
    if (playerId < 0 || playerId >= static_cast<std::int64_t>(live.LiveFragTable.size()))
        return nullptr;
    return &live.LiveFragTable[static_cast<std::size_t>(playerId)];
}

void Add(LiveFragTableState& live, std::int64_t playerId, std::size_t column, std::int64_t amount)
{
    if (LiveFragTableState::Row* row = RowOf(live, playerId))
        (*row)[column] += amount;
}

Index LastPlayerId(const LiveFragTableState& live, const store::Collection& collection)
{
    // The highest id the per-player loops visit: PlayerCount capped at the last row; with an empty
    // table this is -1 and the loops never run.
    return std::min<Index>(collection.PlayerCount, static_cast<Index>(live.LiveFragTable.size()) - 1);
}

void SizeTable(LiveFragTableState& live, const store::Collection& collection)
{
    // Sized past both the highest array slot and the count, plus one spare: PlayerArrayTop 5 and
    // PlayerCount 3 give top 6 and 7 rows, ids 0 to 6. New rows start at zero.
    const Index top = std::max(collection.PlayerArrayTop, collection.PlayerCount) + 1;
    live.LiveFragTable.resize(static_cast<std::size_t>(top + 1), LiveFragTableState::Row{});
}

void Clear(LiveFragTableState& live)
{
    std::fill(live.LiveFragTable.begin(), live.LiveFragTable.end(), LiveFragTableState::Row{});
}

} // namespace

void ResetLiveTableForRun(LiveFragTableState& live)
{
    // A new run starts with an empty table rather than the counts of the run before it.
    Clear(live);
    // CountedRestarts is left alone, so the next UpDateFragTableCalc still compares it with the
    // import's restart counter.
    live.GameTimeBase = 0;
    live.CurMapTime = 0;
    live.CountedTempRows = 0;
    RemoveAllSeries(live);
}

void RemoveAllSeries(LiveFragTableState& live)
{
    live.Series.clear();
    // The counter rises on every removal, even when Series was already empty.
    ++live.SeriesRemovals;
}

void UpdataGraphDisplay(LiveFragTableState& live, const store::Collection& collection)
{
    CalcTableTotals(live, collection);
    const Index lastPlayer = LastPlayerId(live, collection);
    // Series i belongs to player id i + 1; the list is never shrunk here.
    if (static_cast<Index>(live.Series.size()) < lastPlayer)
        live.Series.resize(static_cast<std::size_t>(lastPlayer));
    const std::int64_t seconds = live.CurMapTime + live.GameTimeBase;
    for (Index id = 1; id <= lastPlayer; ++id) {
        const LiveFragTableState::Row& row = live.LiveFragTable[static_cast<std::size_t>(id)];
        const std::int64_t value = live.SortByFrags ? row[LiveColumn::Frags] : row[LiveColumn::TotalScore];
        LiveGraphSeries& series = live.Series[static_cast<std::size_t>(id - 1)];
        // Values below 2 add no point but still refresh the title, so a player's line starts only
        // from 2 frags or points.
        if (value >= 2)
            series.Points.push_back({seconds, value});
        const auto nameIndex = static_cast<std::size_t>(id);
        series.Title = nameIndex < collection.PlayerNames.size() ? collection.PlayerNames[nameIndex] : std::string();
    }
}

std::int64_t CalcIntervalForGraphUpdate(const store::Collection& collection, shared::Id gameId)
{
    const store::MapTable& maps = collection;
    const auto& frags = collection.FragList;
    std::int64_t sum = 0;
    for (Index m = 0; m < maps.MapCount; ++m) {
        const auto index = static_cast<std::size_t>(m);
        if (index >= maps.MapGameIDs.size() || index >= maps.MapFragRange.size() || maps.MapGameIDs[index] != gameId)
            continue;
        const Index last = maps.MapFragRange[index].Last;
        if (last >= 0 && last < static_cast<Index>(frags.size()) && maps.MapFragRange[index].First <= last)
            sum += frags[static_cast<std::size_t>(last)].Time;
    }
    // The game's length is the sum of each map's last frag time, split into about a hundred steps:
    // maps of 1800 and 1200 seconds give 3000 / 100 = 30, and a sum of 100 or less gives 1.
    return sum > 100 ? sum / 100 : 1;
}

void CalcAllMapsOfGame(LiveFragTableState& live, const store::Collection& collection, shared::Id gameId)
{
    // A full recount: counts, times and series start from nothing before the game's stored maps
    // are replayed.
    Clear(live);
    live.GameTimeBase = 0;
    live.CurMapTime = 0;
    RemoveAllSeries(live);
    const bool drawing = live.DisplayMode == LiveDisplayMode::Graph;
    const std::int64_t drawStep = drawing ? CalcIntervalForGraphUpdate(collection, gameId) : 1;
    std::int64_t nextDraw = 0;
    const store::MapTable& maps = collection;
    const auto& frags = collection.FragList;
    for (Index m = 0; m < maps.MapCount; ++m) {
        const auto index = static_cast<std::size_t>(m);
        if (index >= maps.MapGameIDs.size() || index >= maps.MapFragRange.size() || maps.MapGameIDs[index] != gameId)
            continue;
        const store::FragRange range = maps.MapFragRange[index];
        // The range is clamped to FragList; an empty or inverted range counts nothing and adds no
        // time.
        const Index last = std::min<Index>(range.Last, static_cast<Index>(frags.size()) - 1);
        for (Index f = std::max<Index>(range.First, 0); f <= last; ++f) {
            const shared::FragRecord& frag = frags[static_cast<std::size_t>(f)];
            // Stored frags carry FragKind codes, while the import's temporary rows are matched by
            // log type name in UpDateFragTableCalc.
            if (frag.Art == shared::FragKind::Kill) {
                Add(live, frag.Killer, LiveColumn::Kills, 1);
                Add(live, frag.Target, LiveColumn::Deaths, 1);
            } else if (frag.Art == shared::FragKind::Suicide) {
                Add(live, frag.Killer, LiveColumn::Suicides, 1);
            } else if (shared::FragKind::IsScoreEvent(frag.Art)) {
                Add(live, frag.Killer, LiveColumn::TotalScore, frag.Score);
            }
            // At most one point per frag: with step 30, frags at times 5, 20 and 40 draw at 5
            // (next 30) and at 40 (next 60), skipping 20.
            if (drawing && nextDraw < frag.Time + live.GameTimeBase) {
                live.CurMapTime = frag.Time;
                UpdataGraphDisplay(live, collection);
                nextDraw += drawStep;
            }
        }
        // Times of later maps continue from the end of this one, so graph times and FragsPerHour
        // span the whole game.
        if (range.First <= last)
            live.GameTimeBase += frags[static_cast<std::size_t>(last)].Time;
    }
}

void UpDateFragTableCalc(LiveFragTableState& live, logimport::ImportState& state, const store::Collection& collection)
{
    SizeTable(live, collection);
    // A map, game start or game end line begins the rows again. The rows it let go, counted or
    // not, went into the map it stored or went with a map too short to store: the table is counted
    // again from the stored maps of the game, then the new rows from row 0. So a burst of frags
    // and a game end between two refreshes are all in the table at the next one.
    const bool restarted = live.CountedRestarts != state.TempFragRestarts || live.CountedTempRows > state.TempFragCount;
    // A list with fewer rows than were already counted is treated as a restart too. The recount
    // resets CurMapTime, which is set again from the last temporary row below.
    if (state.RealTimeNewMap || restarted) {
        state.RealTimeNewMap = false;
        live.CountedTempRows = 0;
        live.CountedRestarts = state.TempFragRestarts;
        CalcAllMapsOfGame(live, collection, state.ImportGameID);
    }
    const std::vector<bool> killTypes = TypesNamed(state, "Kill");
    const std::vector<bool> suicideTypes = TypesNamed(state, "Suicide");
    // Each row is counted once: the loop starts at CountedTempRows and stops at the smaller of
    // TempFragCount and the list size.
    const Index count = std::min<Index>(state.TempFragCount, static_cast<Index>(state.TempFragList.size()));
    for (Index r = std::max<Index>(live.CountedTempRows, 0); r < count; ++r) {
        const logimport::TempFragRow& row = state.TempFragList[static_cast<std::size_t>(r)];
        if (IsType(killTypes, row.Art)) {
            Add(live, row.Killer, LiveColumn::Kills, 1);
            Add(live, row.Target, LiveColumn::Deaths, 1);
        } else if (IsType(suicideTypes, row.Art)) {
            Add(live, row.Killer, LiveColumn::Suicides, 1);
        } else if (row.Art < shared::FragKind::FirstEventCode) {
            Add(live, row.Killer, LiveColumn::TotalScore, row.Score);
        }
    }
    // With no rows this is 0; FragsPerHour adds this time to the stored maps' time in
    // GameTimeBase.
    live.CurMapTime = count > 0 ? state.TempFragList[static_cast<std::size_t>(count - 1)].Time : 0;
    live.CountedTempRows = count;
}

void CalcTableTotals(LiveFragTableState& live, const store::Collection& collection)
{
    if (live.LiveFragTable.empty())
        return;
    // Row 0 is rebuilt from nothing on each call, so repeated calls do not add the totals twice.
    LiveFragTableState::Row totals{};
    const Index lastPlayer = LastPlayerId(live, collection);
    for (Index id = 1; id <= lastPlayer; ++id) {
        LiveFragTableState::Row& row = live.LiveFragTable[static_cast<std::size_t>(id)];
        // Frags are kills less suicides: 12 kills and 2 suicides give 10.
        row[LiveColumn::Frags] = row[LiveColumn::Kills] - row[LiveColumn::Suicides];
        row[LiveColumn::Efficiency] = WholeEfficiency(row[LiveColumn::Frags], row[LiveColumn::Deaths]);
        for (std::size_t column : {LiveColumn::Kills, LiveColumn::Deaths, LiveColumn::Suicides, LiveColumn::TotalScore})
            totals[column] += row[column];
    }
    totals[LiveColumn::Frags] = totals[LiveColumn::Kills] - totals[LiveColumn::Suicides];
    // With no players the totals' efficiency stays 0.
    if (collection.PlayerCount > 0)
        totals[LiveColumn::Efficiency] = WholeEfficiency(totals[LiveColumn::Frags], totals[LiveColumn::Deaths]);
    live.LiveFragTable[0] = totals;
}

std::optional<std::int64_t> FragsPerHour(const LiveFragTableState& live)
{
    const std::int64_t seconds = live.CurMapTime + live.GameTimeBase;
    if (seconds <= 0 || live.LiveFragTable.empty())
        return std::nullopt;
    const double frags = static_cast<double>(live.LiveFragTable[0][LiveColumn::Frags]);
    // Frags per hour of game time, rounded down: 10 frags in 1800 seconds give 20. There is no
    // value until some time has passed.
    return static_cast<std::int64_t>(std::floor(frags / (static_cast<double>(seconds) / 3600.0)));
}

void FindPlayersToDisplay(LiveFragTableState& live, const store::Collection& collection)
{
    live.ShownPlayers.clear();
    const Index lastPlayer = LastPlayerId(live, collection);
    for (Index id = 1; id <= lastPlayer; ++id) {
        const LiveFragTableState::Row& row = live.LiveFragTable[static_cast<std::size_t>(id)];
        // Players without any kill, death, suicide or score are left out.
        if (row[LiveColumn::Kills] == 0 && row[LiveColumn::Deaths] == 0 && row[LiveColumn::Suicides] == 0 &&
            row[LiveColumn::TotalScore] == 0)
            continue;
        const std::int64_t key = live.SortByFrags ? row[LiveColumn::Frags] : row[LiveColumn::TotalScore];
        live.ShownPlayers.push_back({static_cast<double>(key), id});
    }
    // Only the table view sorts; in graph mode ShownPlayers stays in id order.
    if (live.DisplayMode == LiveDisplayMode::Table) {
        // Highest first; equal keys keep the order of their ids.
        std::stable_sort(live.ShownPlayers.begin(), live.ShownPlayers.end(),
                         [](const shared::SortRow& a, const shared::SortRow& b) { return a.key > b.key; });
    }
    const auto shown = static_cast<Index>(live.ShownPlayers.size());
    // At most MaxLivePlayerRows rows; LastShownRow is -1 when no player has counts.
    live.LastShownRow = std::min(shown, MaxLivePlayerRows) - 1;
}

void UpdateFragTableDisplay(LiveFragTableState& live, const store::Collection& collection,
                            const TextWidthFunction& textWidth)
{
    GridModel& grid = live.FragTable;
    // In score mode a Total Score column goes in at column 2 and the five count columns move one
    // right; in frags mode column 7 stays empty.
    const Index shift = live.SortByFrags ? 0 : 1;
    grid.Visible = false;
    grid.Clear();
    grid.SetCols(8);
    // One header row, LastShownRow + 1 player rows and one totals row: LastShownRow 2 gives 5
    // rows, with the totals on row 4.
    grid.SetRows(live.LastShownRow + 3);
    grid.FixedRows = 1;
    grid.FixedCols = 1;

    grid.SetTextMatrix(0, 0, "Place");
    grid.SetTextMatrix(0, 1, "Name");
    if (!live.SortByFrags)
        grid.SetTextMatrix(0, 2, "Total Score");
    const char* headers[] = {"Kills", "Deaths", "Suicides", "Frags", "Efficiency"};
    for (Index c = 0; c < 5; ++c)
        grid.SetTextMatrix(0, 2 + shift + c, headers[c]);

    const auto writeCounts = [&](Index gridRow, const LiveFragTableState::Row& counts) {
        if (!live.SortByFrags)
            grid.SetTextMatrix(gridRow, 2, std::to_string(counts[LiveColumn::TotalScore]));
        const std::size_t columns[] = {LiveColumn::Kills, LiveColumn::Deaths, LiveColumn::Suicides, LiveColumn::Frags,
                                       LiveColumn::Efficiency};
        for (Index c = 0; c < 5; ++c)
            grid.SetTextMatrix(gridRow, 2 + shift + c, std::to_string(counts[columns[c]]));
    };

    double widest = 0;
    for (Index r = 0; r <= live.LastShownRow; ++r) {
        const auto id = static_cast<std::size_t>(live.ShownPlayers[static_cast<std::size_t>(r)].carried);
        const std::string& name = id < collection.PlayerNames.size() ? collection.PlayerNames[id] : std::string();
        grid.SetTextMatrix(r + 1, 0, std::to_string(r + 1) + ".");
        grid.SetTextMatrix(r + 1, 1, name);
        writeCounts(r + 1, live.LiveFragTable[id]);
        widest = std::max(widest, textWidth(name));
    }
    // The name column gets 10% more than the widest measured name; the other columns keep their
    // widths, since Clear keeps them.
    grid.SetColWidth(1, widest * 1.1);

    const Index totalsRow = live.LastShownRow + 2;
    grid.SetTextMatrix(totalsRow, 1, "Totals");
    if (!live.LiveFragTable.empty())
        writeCounts(totalsRow, live.LiveFragTable[0]);
    grid.Visible = true;
}

std::optional<std::string> LiveDisplayData(LiveFragTableState& live, logimport::ImportState& state,
                                           const store::Collection& collection, const TextWidthFunction& textWidth)
{
    // Nothing mode skips the counting as well; CountedTempRows stays where it was, so the next
    // refresh in another mode counts the rows it missed.
    if (live.DisplayMode == LiveDisplayMode::Nothing)
        return std::nullopt;
    UpDateFragTableCalc(live, state, collection);
    CalcTableTotals(live, collection);
    const std::optional<std::int64_t> fph = FragsPerHour(live);
    if (live.DisplayMode == LiveDisplayMode::Table) {
        FindPlayersToDisplay(live, collection);
        UpdateFragTableDisplay(live, collection, textWidth);
    } else {
        UpdataGraphDisplay(live, collection);
    }
    if (!fph)
        return std::nullopt;
    // The result is the frags-per-hour text, or none when no game time has passed.
    return std::to_string(*fph);
}

} // namespace views
