/*
 * Builds the in-memory category table from the shared list of built-in categories and tells
 * whether a frag row is a pickup. IsPickupRow only finds the Computed kind after InitData has
 * filled TypeKind.
 */
#include "stats/BuiltInCategories.h"

namespace stats {

void InitData(store::TypeOfScoreTable& table)
{
    using namespace shared::TypeOfScoreId;
    table = store::TypeOfScoreTable{};
    table.LastTypeOfScoreID = BuiltInCount;
    // There are four slots past BuiltInCount, and every per-category vector gets the same size, so
    // one category id indexes all of them.
    const std::size_t slots = static_cast<std::size_t>(BuiltInCount) + 4;
    table.TypeOfScoreNames.assign(slots, std::string{});
    table.TypeDisplay.assign(slots, false);
    table.TypeHasData.assign(slots, false);
    table.TypeKind.assign(slots, 0);
    table.TypeAvOrSum.assign(slots, 0);
    table.TypeDispMin.assign(slots, 0);
    table.TypeDispMax.assign(slots, 0);
    table.TypeOrder.assign(slots, 0);
    for (const shared::BuiltInCategory& row : shared::BuiltInCategories) {
        const auto slot = static_cast<std::size_t>(row.TypeOfScoreId);
        table.TypeOfScoreNames[slot] = std::string(row.Name);
        table.TypeKind[slot] = static_cast<std::int32_t>(row.Kind);
        table.TypeAvOrSum[slot] = static_cast<std::int32_t>(row.Totals);
        table.TypeOrder[slot] = row.TypeOfScoreId;
    }
    table.FirstCustomTypeID = FCapture;
    table.ModTotalTypeID = ModTotal;
    table.TotalTypeID = Total;
}

bool IsPickupRow(const store::TypeOfScoreTable& table, const shared::FragRecord& frag)
{
    // The id test comes first, so rows of other categories return false without touching the
    // table.
    if (frag.Art != ArmorTypeID && frag.Art != HealthTypeID)
        return false;
    const auto slot = static_cast<std::size_t>(frag.Art);
    return slot < table.TypeKind.size() &&
           table.TypeKind[slot] == static_cast<std::int32_t>(shared::TypeOfScoreType::Computed);
}

} // namespace stats
