/*
 * Builds the chart model from a finished GraphRun and never replays frags. DrawGraph picks the bar
 * chart for weapons-and-players runs and the line chart for every other mode. The line chart takes
 * its series from ShownSeries, titles them with SeriesTitle and colours them by position with
 * SeriesColour. It then adds the map footer through FitFooterLines, the derived series and the map
 * grid, in that order. The bar chart totals each visible row's weapon frags from the run's
 * WeaponPlayerFrags table. Footer lines are measured with the options' TextWidth, or with a fixed
 * width per character when none is given.
 */
#include "stats/graph/GraphChart.h"

#include "shared/Sort.h"
#include "shared/Text.h"
#include "stats/StatisticsResults.h"
#include "stats/graph/DerivedSeries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace stats::graph {

namespace {

namespace TypeId = shared::TypeOfScoreId;

// Colours that read well on a white chart, far enough apart that no two series of a chart up to
// the players' bar's 30 share a look: the first sixteen are the long-standing ones, so charts of
// fewer players keep their colours; past 30 the sequence starts over.
constexpr std::array<Rgb, 30> Palette = {
    {{31, 119, 180},  {214, 39, 40},   {44, 160, 44},  {255, 127, 14},  {148, 103, 189}, {140, 86, 75},
     {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207},  {0, 0, 128},     {128, 0, 0},
     {0, 128, 128},   {128, 128, 0},   {255, 0, 255},  {0, 0, 0},       {0, 0, 255},     {150, 90, 255},
     {0, 75, 15},     {255, 0, 120},   {120, 0, 75},   {150, 195, 135}, {225, 165, 105}, {180, 0, 165},
     {255, 135, 135}, {0, 120, 255},   {0, 210, 0},    {75, 60, 0},     {180, 180, 225}, {75, 60, 90}}};

// Used only when ChartOptions::TextWidth is empty: a 10-character entry then measures 70 units.
constexpr double DefaultCharacterWidth = 7.0;
// Counts the "All Frags" group too, so at most nine weapons are shown beside it.
constexpr std::size_t MaxWeaponGroups = 10;

// Gives nullptr for a negative or past-the-end index, so callers can turn a missing name into
// empty text.
template <typename T>
const T* At(const std::vector<T>& v, Index i)
{
    return i >= 0 && i < static_cast<Index>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}

double TextWidth(const ChartOptions& options, std::string_view text)
{
    return options.TextWidth ? options.TextWidth(text) : DefaultCharacterWidth * static_cast<double>(text.size());
}

// No footer line is wider than four fifths of the chart.
double FooterWidthLimit(const ChartOptions& options)
{
    // Rounds four fifths of the width half to even: a width of 800 gives 640, and 801 gives 640.8,
    // which rounds to 641.
    return static_cast<double>(shared::RoundHalfEven(options.ChartWidth / 5.0 * 4.0));
}

// Every clan and CTF series is shown; of the players only the visible ones.
bool PassesVisibility(const store::Collection& c, const GraphRun& run, Index series)
{
    // A player index outside PlayerVisibleFlags counts as hidden.
    if (run.ClanMode || run.GraphCTFActive)
        return true;
    return series >= 0 && series < static_cast<Index>(c.PlayerVisibleFlags.size()) &&
           c.PlayerVisibleFlags[static_cast<std::size_t>(series)];
}

// A negative option counts as 0. ShownSeries then keeps no series, which makes the line chart not
// drawable and leaves the bar chart with no players.
Index MaxGraphPlayer(const store::Collection& c) { return std::max<Index>(c.KVOptions.MaxGraphPlayer, 0); }

// The X of the n-th point (from 0) of the drawn series: the frag position of step n + 1.
std::optional<double> PointX(const GraphRun& run, Index point)
{
    // Matches the X that DisplayNewChart gives step point + 1, so grid lines fall on drawn points.
    // With GraphInterval 2.5, point 3 gives floor(4 * 2.5) = 10. A point at or past LastStep has
    // no X.
    if (point < 0 || point >= run.LastStep())
        return std::nullopt;
    return std::floor(static_cast<double>(point + 1) * static_cast<double>(run.GraphInterval));
}

bool ScoreIsRelFrags(const GraphRun& run) { return run.TypeOfScoreId == TypeId::RelFrags; }

MapGridOverlay BuildMapGrid(const GraphRun& run, const ChartOptions& options)
{
    MapGridOverlay grid;
    const GraphChoices& ch = run.Choices;
    const Index n = run.MapStartCount();
    // No grid for the bar chart, when no map start was recorded, or when the option is off.
    if (ch.Mode == GraphMode::WeaponsAndPlayers || n < 1 || !options.GraphMapGrid)
        return grid;
    // RelFrags runs get a grid only when they cover all maps of all games and are not a
    // maps-by-names run.
    if (ScoreIsRelFrags(run) && !(ch.Mode != GraphMode::MapsByNames && ch.GraphMapIndex == -1 && ch.GraphGameID == -1))
        return grid;
    grid.Visible = true;
    // A map's line stands at the point whose number is its start step; the first start is the left
    // edge and gets none. A start beyond the last point gets no line, nor the numbers next to it.
    for (Index i = 1; i < n; ++i)
        if (const auto x = PointX(run, run.MapStartSteps[static_cast<std::size_t>(i)]))
            grid.LineX.push_back(*x);
    // Each number spans from its map's start to the next map's start. The last map's number has no
    // end X. A map whose own start, or the next map's start, is past the last point gets no
    // number.
    for (Index i = 0; i < n; ++i) {
        const auto from = PointX(run, run.MapStartSteps[static_cast<std::size_t>(i)]);
        if (!from)
            continue;
        std::optional<double> to;
        if (i + 1 < n) {
            to = PointX(run, run.MapStartSteps[static_cast<std::size_t>(i + 1)]);
            if (!to)
                continue;
        }
        grid.Numbers.push_back({std::to_string(i + 1), *from, to});
    }
    return grid;
}

// The shared not-drawable result: no series, only the DisplayNotPossibleText message.
ChartModel NotDrawable()
{
    ChartModel model;
    model.Drawable = false;
    model.Message = DisplayNotPossibleText;
    return model;
}

// Appends all trends, then all curves, then all moving averages, one for each drawn series. Each
// derived series keeps its source's colour and records the source's index in Source.
void AddDerivedSeries(ChartModel& model, const GraphRun& run, const ChartOptions& options)
{
    // The count is taken before anything is appended, so derived series are made only from the
    // drawn ones and never from each other.
    const std::size_t drawn = model.Series.size();
    struct Function
    {
        bool On;
        DerivedKind Kind;
        const char* Suffix;
    };
    const std::array<Function, 3> functions = {
        {{options.ShowTrend, DerivedKind::Trend, " (Trend)"},
         {options.ShowCurves, DerivedKind::Curve, " (Curve)"},
         {options.ShowMovingAverage, DerivedKind::MovingAverage, " (Moving Average)"}}};
    // Integer division of the sample count: GraphStep 57 gives a period of 5. Below 10 the period
    // is 0, and the moving averages then have no points.
    const long long period = static_cast<long long>(run.GraphStep / 10);
    for (const Function& function : functions) {
        if (!function.On)
            continue;
        for (std::size_t i = 0; i < drawn; ++i) {
            const ChartSeries& source = model.Series[i];
            ChartSeries derived;
            derived.Title = source.Title + function.Suffix;
            derived.Colour = source.Colour;
            derived.PenWidth = 2;
            derived.Pen = PenStyle::Solid;
            derived.Derived = function.Kind;
            derived.Source = static_cast<int>(i);
            switch (function.Kind) {
            case DerivedKind::Trend: derived.Points = TrendPoints(source.Points); break;
            case DerivedKind::Curve: derived.Points = CurvePoints(source.Points, 3); break;
            case DerivedKind::MovingAverage: derived.Points = MovingAveragePoints(source.Points, period); break;
            case DerivedKind::None: break;
            }
            model.Series.push_back(std::move(derived));
        }
    }
    // Only the first drawn entries are changed. The derived series set their own solid pen above.
    if (options.OriginalToBackground)
        for (std::size_t i = 0; i < drawn; ++i) {
            model.Series[i].PenWidth = 0;
            model.Series[i].Pen = PenStyle::Dashed;
        }
}

} // namespace

// Wraps around the palette: series 30 takes colour 0 and series 31 takes colour 1.
Rgb SeriesColour(std::size_t n) { return Palette[n % Palette.size()]; }

std::string MoreEntriesText(std::size_t count) { return " ... and " + std::to_string(count) + " more"; }

// A height of 0 or less means no limit. With height 600 the room is 600 * 0.2 - 8 = 112, which
// fits 7 lines of height 16. A line height below 1 counts as 1, so the division stays finite.
std::size_t FooterLineLimit(const ChartOptions& options)
{
    if (options.ChartHeight <= 0.0)
        return std::numeric_limits<std::size_t>::max();
    const double room = options.ChartHeight * FooterHeightShare - 2.0 * FooterPadding;
    if (room <= 0.0)
        return 0;
    return static_cast<std::size_t>(std::floor(room / std::max(options.FooterLineHeight, 1.0)));
}

// Entries are never split. An entry wider than the limit on its own still gets a line to itself.
// With no entries the result is the single first line.
std::vector<std::string> BreakFooterLines(std::string line, const std::vector<std::string>& entries,
                                          const ChartOptions& options)
{
    const double limit = FooterWidthLimit(options);
    std::vector<std::string> lines;
    for (const std::string& entry : entries) {
        if (TextWidth(options, line + entry) > limit) {
            lines.push_back(line);
            line.clear();
        }
        line += entry;
    }
    lines.push_back(line);
    return lines;
}

// Tries the plain break first and cuts only when it gives more lines than fit.
std::vector<std::string> FitFooterLines(std::string firstLine, const std::vector<std::string>& entries,
                                        const ChartOptions& options)
{
    const std::size_t most = FooterLineLimit(options);
    std::vector<std::string> lines = BreakFooterLines(firstLine, entries, options);
    if (lines.size() <= most)
        return lines;
    if (most == 0)
        return {};
    // The lines before the last one break as above; the last one takes entries only while the
    // note on those left after them still fits beside them.
    const double limit = FooterWidthLimit(options);
    // Second pass, same breaking rule. When an overflow would start the last allowed line, the
    // loop stops instead: entries from start up to next become the last line's candidates.
    lines.clear();
    std::string base = std::move(firstLine);
    std::size_t start = 0, next = 0;
    while (next < entries.size()) {
        std::string line = base;
        for (std::size_t i = start; i < next; ++i)
            line += entries[i];
        if (TextWidth(options, line + entries[next]) > limit) {
            if (lines.size() + 1 == most)
                break;
            lines.push_back(std::move(line));
            base.clear();
            start = next;
        }
        ++next;
    }
    // Builds the last line from base and entries[start, end). The note is added only when some
    // entries are left after it.
    const auto lastLine = [&](std::size_t end) {
        std::string line = base;
        for (std::size_t i = start; i < end; ++i)
            line += entries[i];
        return end < entries.size() ? line + MoreEntriesText(entries.size() - end) : line;
    };
    // Drops entries from the end until the line with its note fits. With 20 entries, a last line
    // holding entries 12 to 17 plus " ... and 3 more" that is too wide becomes 12 to 16 plus " ...
    // and 4 more". At next == start the line keeps only base and the note, even if it is still too
    // wide.
    while (next > start && TextWidth(options, lastLine(next)) > limit)
        --next;
    lines.push_back(lastLine(next));
    return lines;
}

// The header's rule, worked out by mode. SeriesTop in single-player runs includes the "All Frags"
// series at WeaponCount + 1, so that series passes the same 3 percent test.
std::vector<Index> ShownSeries(const store::Collection& collection, const GraphRun& run)
{
    std::vector<Index> shown;
    const Index last = run.LastStep();
    if (run.Choices.Mode == GraphMode::SinglePlayer) {
        // A weapon with more than 3 percent at the end; the share of all frags likewise.
        for (Index w = 1; w <= run.SeriesTop; ++w)
            if (run.GraphArray.At(last, w) > 3.0f)
                shown.push_back(w);
    } else {
        // Skill values start at SkillStartValue rather than 0, so the last value alone can't tell
        // whether a series took part. The array is searched instead for a value that is neither 0
        // nor the start value.
        const bool skill = run.TypeOfScoreId == TypeId::Skill;
        for (Index i = 0; i <= run.SeriesTop; ++i) {
            if (!PassesVisibility(collection, run, i))
                continue;
            const bool taken = skill ? run.GraphArray.AnyValueOtherThan(i, last, 0.0f, SkillStartValue)
                                     : run.GraphArray.At(last, i) != 0.0f;
            if (taken)
                shown.push_back(i);
        }
    }
    // FindTopPlayersToDisplay: the highest last values, in the order the rankings' sort leaves them.
    const Index most = MaxGraphPlayer(collection);
    if (static_cast<Index>(shown.size()) > most) {
        // The table is used from slot 1 and slot 0 stays unused, which matches the 1-to-size range
        // handed to the sort. After the cut, the series come in the sort's order, not in index
        // order.
        shared::SortTable table(shown.size() + 1);
        for (std::size_t i = 0; i < shown.size(); ++i)
            table[i + 1] = {static_cast<double>(run.GraphArray.At(last, shown[i])), shown[i]};
        shared::vbQuickSortDe(table, 1, static_cast<Index>(shown.size()));
        shown.resize(static_cast<std::size_t>(most));
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i] = table[i + 1].carried;
    }
    return shown;
}

// An index beyond ClanCount, PlayerCount or the stored names gives an empty title.
std::string SeriesTitle(const store::Collection& collection, const GraphRun& run, Index n)
{
    if (run.ClanMode) {
        if (n == 0)
            return "No Clan";
        const store::ClanName* clan = n <= collection.ClanCount ? At(collection.ClanNames, n) : nullptr;
        return clan ? clan->Name : std::string();
    }
    if (run.GraphCTFActive) {
        switch (n) {
        case CtfSeries::Blue: return "Blue";
        case CtfSeries::Red: return "Red";
        case CtfSeries::Unknown: return "Unknown";
        default: return {};
        }
    }
    if (run.Choices.Mode == GraphMode::SinglePlayer) {
        // In single-player runs the series just past the last weapon is the share of all frags.
        if (n == std::max<Index>(collection.WeaponCount, 0) + 1)
            return "All Frags";
        return WeaponListText(collection, static_cast<Id>(n));
    }
    const std::string* name = n <= collection.PlayerCount ? At(collection.PlayerNames, n) : nullptr;
    return name ? *name : std::string();
}

// GraphStep is the next step to be filled, so GraphStep <= 2 means fewer than two samples were
// taken. Each series gets one point per step from 1 to LastStep, at X = floor(step *
// GraphInterval), the same X that PointX gives the grid.
ChartModel DisplayNewChart(const store::Collection& collection, const GraphRun& run, const ChartOptions& options)
{
    const GraphChoices& ch = run.Choices;
    const std::vector<Index> shown = ShownSeries(collection, run);
    if (shown.size() < 2 || run.GraphStep <= 2)
        return NotDrawable();

    ChartModel model;
    model.Drawable = true;
    const bool singlePlayer = ch.Mode == GraphMode::SinglePlayer;
    model.WeaponChooserText = WeaponListText(collection, ch.GraphWeapon);
    // Header reads game / map / weapon. Single-player runs show the player in place of the weapon.
    model.Header.push_back(
        GameListText(collection, ch.GraphGameID) + "/ " + MapListText(collection, ch.GraphMapIndex) + "/ " +
        (singlePlayer ? SinglePlayerListText(collection, ch.GraphSinglePlayer) : model.WeaponChooserText));
    model.ThreeD = options.ThreeD;

    const Index last = run.LastStep();
    for (std::size_t k = 0; k < shown.size(); ++k) {
        ChartSeries series;
        series.Title = SeriesTitle(collection, run, shown[k]);
        series.Colour = SeriesColour(k);
        series.PenWidth = 2;
        series.Pen = PenStyle::Dotted;
        const std::vector<float> values = run.GraphArray.Values(shown[k], last);
        series.Points.reserve(values.size());
        for (Index s = 1; s <= last; ++s)
            series.Points.push_back({std::floor(static_cast<double>(s) * static_cast<double>(run.GraphInterval)),
                                     static_cast<double>(values[static_cast<std::size_t>(s - 1)])});
        model.Series.push_back(std::move(series));
    }

    model.BottomAxis.Title = "Time";
    model.LeftAxis.Title = singlePlayer ? "Percent" : CategoryName(collection, run.TypeOfScoreId);
    model.LeftAxis.TitleTurned = true;
    model.LeftAxis.AutomaticMinimum = true;

    // A legend only makes sense over several maps: either a maps-by-names run or one that covers
    // all maps.
    const bool overMaps = ch.Mode == GraphMode::MapsByNames || ch.GraphMapIndex == -1;
    if (overMaps && options.GraphMapLegend) {
        std::vector<std::string> entries;
        for (Index j = 0; j < run.MapStartCount(); ++j)
            entries.push_back(" " + std::to_string(j + 1) + ". " + run.MapStartLabels[static_cast<std::size_t>(j)]);
        // The fitted lines go in Footer, while FooterEntries keeps the whole list. The footer is
        // hidden when not even one line fits.
        model.Footer = FitFooterLines({}, entries, options);
        model.FooterVisible = !model.Footer.empty();
        model.FooterEntries = std::move(entries);
    }
    // The map grid takes the place of the chart's own vertical grid.
    model.BottomAxis.GridVisible =
        !(overMaps && options.GraphMapGrid &&
          (!ScoreIsRelFrags(run) || (ch.Mode != GraphMode::MapsByNames && ch.GraphGameID == -1)));
    // Derived series must come after the drawn ones, since AddDerivedSeries reads model.Series as
    // it stands.
    AddDerivedSeries(model, run, options);
    model.MapGrid = BuildMapGrid(run, options);
    return model;
}

ChartModel DisplayPlayerWeaponChart(const store::Collection& collection, const GraphRun& run,
                                    const ChartOptions& options)
{
    const Index weaponCount = std::max<Index>(collection.WeaponCount, 0);
    std::vector<bool> weaponUsed(static_cast<std::size_t>(weaponCount + 1), false);
    std::vector<std::int64_t> totals(static_cast<std::size_t>(run.SeriesTop + 1), 0);
    std::vector<Index> players;
    for (Index i = 0; i <= run.SeriesTop; ++i) {
        if (!PassesVisibility(collection, run, i))
            continue;
        // Column 0 is read first and added to the weapons' frags. Only a weapon with at least one
        // net frag marks its group as used, so a column with only negative or zero values makes no
        // group.
        std::int64_t total = run.WeaponPlayerFragsAt(i, 0);
        for (Index w = 1; w <= weaponCount; ++w) {
            const std::int32_t frags = run.WeaponPlayerFragsAt(i, w);
            total += frags;
            if (frags >= 1)
                weaponUsed[static_cast<std::size_t>(w)] = true;
        }
        totals[static_cast<std::size_t>(i)] = total;
        // Rows with a net total of 0 are left out. A negative total still counts.
        if (total != 0)
            players.push_back(i);
    }
    if (players.empty())
        return NotDrawable();
    // Group 0, "All Frags", is always present once any player remains.
    weaponUsed[0] = true;

    const auto total = [&](Index i) { return totals[static_cast<std::size_t>(i)]; };
    // Column 0 holds the totals ("All Frags").
    const auto frags = [&](Index i, Index w) {
        return w == 0 ? total(i) : static_cast<std::int64_t>(run.WeaponPlayerFragsAt(i, w));
    };
    // stable_sort keeps index order among equal totals, so ties keep a fixed order.
    std::stable_sort(players.begin(), players.end(), [&](Index a, Index b) { return total(a) > total(b); });
    if (static_cast<Index>(players.size()) > MaxGraphPlayer(collection))
        players.resize(static_cast<std::size_t>(MaxGraphPlayer(collection)));
    if (players.empty())
        return NotDrawable();

    std::vector<Index> weapons;
    for (Index w = 0; w <= weaponCount; ++w)
        if (weaponUsed[static_cast<std::size_t>(w)])
            weapons.push_back(w);
    // After "All Frags", the weapons by the top player's frags with them.
    const Index top = players.front();
    // Starts after the first element so "All Frags" stays in front. weapons is never empty here,
    // because group 0 is always used.
    std::stable_sort(weapons.begin() + 1, weapons.end(),
                     [&](Index a, Index b) { return frags(top, a) > frags(top, b); });
    // The cut comes after the sort, so the top player's strongest weapons are the ones kept.
    if (weapons.size() > MaxWeaponGroups)
        weapons.resize(MaxWeaponGroups);

    ChartModel model;
    model.Drawable = true;
    // The bars are always drawn in 3D at 50 percent, whatever options.ThreeD says, and the axis
    // always starts at 0.
    model.ThreeD = true;
    model.ThreeDPercent = 50;
    model.LeftAxis.AutomaticMinimum = false;
    model.LeftAxis.Minimum = 0.0;
    for (std::size_t k = 0; k < players.size(); ++k) {
        ChartSeries series;
        series.Kind = SeriesKind::Bar;
        series.Title = SeriesTitle(collection, run, players[k]);
        series.Colour = SeriesColour(k);
        for (std::size_t v = 0; v < weapons.size(); ++v) {
            // A bar's X is its group's position v, not the weapon id. Labels run parallel to
            // Points.
            series.Points.push_back({static_cast<double>(v), static_cast<double>(frags(players[k], weapons[v]))});
            series.Labels.push_back(weapons[v] == 0 ? std::string("All Frags")
                                                    : WeaponListText(collection, static_cast<Id>(weapons[v])));
        }
        model.Series.push_back(std::move(series));
    }
    std::vector<std::string> entries;
    // The footer numbers start at 1 so they match the groups' X positions. Group 0 is named by the
    // first line's text instead.
    for (std::size_t v = 1; v < weapons.size(); ++v)
        entries.push_back(" " + std::to_string(v) + ". " + WeaponListText(collection, static_cast<Id>(weapons[v])));
    model.Footer = FitFooterLines("0. All Frags", entries, options);
    model.FooterVisible = !model.Footer.empty();
    model.FooterLead = "0. All Frags";
    model.FooterEntries = std::move(entries);
    return model;
}

ChartModel DrawGraph(const store::Collection& collection, const GraphRun& run, const ChartOptions& options)
{
    if (run.Choices.Mode == GraphMode::WeaponsAndPlayers)
        return DisplayPlayerWeaponChart(collection, run, options);
    return DisplayNewChart(collection, run, options);
}

} // namespace stats::graph
