/*
 * Turns the raw per-row counts of a replay into the computed columns of FragTot, walking only rows
 * that took part, in ascending order. The built-in columns come first, then the optional overall
 * index for Rank, then Mod Total and Total, then the formula and column-choice hooks. The later
 * steps read the columns derived before them, so the order matters.
 */
#include "stats/DerivedColumns.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "stats/Formulars.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace stats {

namespace {

namespace TypeId = shared::TypeOfScoreId;

// Frags per hour, floored: frags x 3600 / seconds in double precision, which is exact for the
// whole numbers involved (a frag count over a time that makes exactly n per hour gives n).
float FragsPerHour(double frags, double seconds) { return static_cast<float>(std::floor(frags * 3600.0 / seconds)); }

std::vector<Index> ActiveRowsInOrder(const StatisticsResults& results, Index firstRow, Index lastRow)
{
    std::vector<Index> rows;
    // After one map of many only its few rows are active: they are taken from the list of active
    // rows rather than from a walk over every row of the collection.
    if (!results.ActiveRows.empty() && static_cast<Index>(results.ActiveRows.size()) < lastRow - firstRow + 1) {
        for (const std::int32_t p : results.ActiveRows)
            if (p >= firstRow && p <= lastRow && results.IsActive(p))
                rows.push_back(p);
        // ActiveRows may list a row twice or out of order; sorting and removing duplicates gives
        // the same ascending, once-each list as the full walk below.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    for (Index p = firstRow; p <= lastRow; ++p)
        if (results.IsActive(p))
            rows.push_back(p);
    return rows;
}

} // namespace

double RoundToDecimals(double value, int decimals)
{
    // Decimals above 3 are treated as 3, and decimals below 1 as 0. The number is formatted and
    // read back: 0.1234 with 2 decimals becomes "0.12", then 0.12.
    const char* pattern = decimals <= 0 ? "0" : decimals == 1 ? "0.#" : decimals == 2 ? "0.##" : "0.###";
    return shared::LeadingNumber(shared::FormatNumber(value, pattern));
}

void CalculateTotofFragDisplay(CalculationContext& context)
{
    const store::Collection& collection = context.Collection;
    StatisticsResults& results = context.Results;
    FragTotTable& fragTot = results.FragTot;
    if (collection.PlayerCount < 1 || fragTot.ColumnTop() < TypeId::BuiltInCount)
        return;
    const Index rowsTop = std::min<Index>(results.PlayerCount + results.ClanCount, fragTot.RowTop());

    const std::vector<Index> activeRows = ActiveRowsInOrder(results, 1, rowsTop);
    for (Index p : activeRows) {
        // Kill and Deaths are rounded to whole numbers first, Suicide is subtracted as stored, and
        // the resulting Frags is rounded again for everything that follows. Kill 10, Suicide 2 and
        // Deaths 4 give Frags 8 and Rank 4.
        const auto kills = static_cast<double>(shared::RoundHalfEven(fragTot(p, TypeId::Kill)));
        const auto deaths = static_cast<double>(shared::RoundHalfEven(fragTot(p, TypeId::Deaths)));
        fragTot(p, TypeId::Skill) = static_cast<float>(RoundToDecimals(fragTot(p, TypeId::Skill), 2));
        fragTot(p, TypeId::Frags) = static_cast<float>(kills - fragTot(p, TypeId::Suicide));
        const auto frags = static_cast<double>(shared::RoundHalfEven(fragTot(p, TypeId::Frags)));
        fragTot(p, TypeId::Efficiency) = static_cast<float>(shared::Efficiency(frags, deaths));
        const float mapsPlayed = fragTot(p, TypeId::MapsPlayed);
        // With no maps played, Rel. Frags keeps its value. It divides results.RelFrags rather than
        // the column itself, so a second run gives the same value.
        if (mapsPlayed != 0.0f)
            fragTot(p, TypeId::RelFrags) = static_cast<float>(
                RoundToDecimals(static_cast<double>(results.RelFrags[static_cast<std::size_t>(p)]) / mapsPlayed, 3));
        fragTot(p, TypeId::Rank) = static_cast<float>(frags - deaths);
        const float time = fragTot(p, TypeId::Time);
        // FPH is set only for a row with both time and frags: 8 frags in 1800 seconds gives 16.
        if (time != 0.0f && frags != 0.0)
            fragTot(p, TypeId::FPH) = FragsPerHour(frags, time);
    }

    // This runs after the loop because the index reads the Frags, rounded Skill, Efficiency and
    // Rel. Frags just set.
    if (collection.KVOptions.NewRankFormula == 1)
        CalculateOverallPerformance(context);

    // Mod Total: the logged categories from id 12 on. Total only when some row has any.
    const Id modTotal = collection.ModTotalTypeID;
    const Id total = collection.TotalTypeID;
    const Index lastType = std::min<Index>({static_cast<Index>(collection.LastTypeOfScoreID), fragTot.ColumnTop(),
                                            static_cast<Index>(collection.TypeKind.size()) - 1});
    const bool totalsInTable =
        modTotal >= 0 && modTotal <= fragTot.ColumnTop() && total >= 0 && total <= fragTot.ColumnTop();
    bool any = false;
    if (totalsInTable) {
        // The walk starts at row 0, which the loop above skips, so row 0 gets a Mod Total too.
        // Only ScoreEvent categories are summed.
        for (Index p : ActiveRowsInOrder(results, 0, rowsTop)) {
            float sum = 0.0f;
            for (Index k = TypeId::FCapture; k <= lastType; ++k) {
                if (collection.TypeKind[static_cast<std::size_t>(k)] !=
                    static_cast<std::int32_t>(shared::TypeOfScoreType::ScoreEvent))
                    continue;
                sum += fragTot(p, k);
                if (sum != 0.0f)
                    any = true;
            }
            fragTot(p, modTotal) = sum;
        }
    }
    if (any) {
        // Once any row has a logged score, Total is written for every row up to rowsTop, active or
        // not.
        for (Index p = 0; p <= rowsTop; ++p)
            fragTot(p, total) = fragTot(p, TypeId::Frags) + fragTot(p, modTotal);
        const Index playersTop = std::min<Index>(results.PlayerCount, rowsTop);
        // FPH is then taken from Total instead of Frags, for player rows only; activeRows is
        // ascending, so the first clan row ends the loop. Frags 8 plus Mod Total 4 over 3600
        // seconds gives 12.
        for (Index p : activeRows) {
            if (p > playersTop)
                break;
            const float rowTotal = fragTot(p, total);
            const float time = fragTot(p, TypeId::Time);
            if (rowTotal != 0.0f && time != 0.0f)
                fragTot(p, TypeId::FPH) = FragsPerHour(rowTotal, time);
        }
    }

    // The user formulas see every derived column. The main window hands in its own evaluator
    // through the hook; without one the formulas run with an evaluator of their own.
    if (context.Hooks.CalculateAllFormulars)
        context.Hooks.CalculateAllFormulars(context);
    else
        CalculateAllFormulars(collection, results);
    if (context.Hooks.DataPresentInTypeOfScore)
        context.Hooks.DataPresentInTypeOfScore(context);
}

void CalculateOverallPerformance(CalculationContext& context)
{
    StatisticsResults& results = context.Results;
    FragTotTable& fragTot = results.FragTot;
    const Index rowsTop = std::min<Index>(results.PlayerCount + results.ClanCount, fragTot.RowTop());
    const std::vector<Index> rows = ActiveRowsInOrder(results, 1, rowsTop);

    // A minimum of 0 counts as not yet set for Frags, Skill and Efficiency.
    std::int64_t maxF = 0;
    // The maxima start at 0, so a column of only negative values has a maximum of 0. The Rel.
    // Frags minimum has no rule that treats 0 as not yet set.
    std::int64_t minF = 0;
    float maxS = 0, minS = 0, maxE = 0, minE = 0, maxR = 0, minR = 0;
    for (Index p : rows) {
        const std::int64_t f = shared::RoundHalfEven(fragTot(p, TypeId::Frags));
        const float s = fragTot(p, TypeId::Skill);
        const float e = fragTot(p, TypeId::Efficiency);
        const float r = fragTot(p, TypeId::RelFrags);
        if (f > maxF)
            maxF = f;
        if (f < minF || minF == 0)
            minF = f;
        if (s > maxS)
            maxS = s;
        if (s < minS || minS == 0)
            minS = s;
        if (e > maxE)
            maxE = e;
        if (e < minE || minE == 0)
            minE = e;
        if (r > maxR)
            maxR = r;
        if (r < minR)
            minR = r;
    }
    const auto rangeF = static_cast<float>(static_cast<double>(maxF - minF) / 100.0);
    const float rangeS = (maxS - minS) / 100.0f;
    const float rangeE = (maxE - minE) / 100.0f;
    const float rangeR = (maxR - minR) / 100.0f;
    // A span of 0 leaves nothing to scale by: every Rank stays Frags - Deaths.
    if (rows.empty() || rangeF == 0.0f || rangeS == 0.0f || rangeR == 0.0f)
        return;

    for (Index p : rows) {
        const std::int64_t f = shared::RoundHalfEven(fragTot(p, TypeId::Frags));
        // Each of the four parts is the row's place in its span on a 0 to 100 scale, divided by 4,
        // so their sum lies in 0 to 100. With Frags of 10 and 50, the minimum is 10 and the span
        // is 0.4 per point, so the row with 50 gets 40 / 0.4 / 4 = 25 from Frags.
        float index = static_cast<float>(static_cast<double>(f - minF) / rangeF / 4.0);
        index += static_cast<float>(static_cast<double>(fragTot(p, TypeId::Skill) - minS) / rangeS / 4.0);
        // An Efficiency span of 0 drops that quarter rather than stopping the whole index.
        if (rangeE != 0.0f)
            index += static_cast<float>(static_cast<double>(fragTot(p, TypeId::Efficiency) - minE) / rangeE / 4.0);
        index += static_cast<float>(static_cast<double>(fragTot(p, TypeId::RelFrags) - minR) / rangeR / 4.0);
        fragTot(p, TypeId::Rank) = static_cast<float>(RoundToDecimals(index, 3));
    }
}

} // namespace stats
