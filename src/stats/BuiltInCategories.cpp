#include "stats/BuiltInCategories.h"

#include <algorithm>
#include <array>

namespace stats {

namespace {

constexpr std::array<std::string_view, 12> ComputedNames = {"Health", "Armor",       "Frags",     "Efficiency",
                                                            "Skill",  "Rel. Frags",  "Rank",      "Time",
                                                            "FPH",    "Maps Played", "Mod Total", "Total"};

constexpr std::array<std::string_view, 9> AveragedNames = {"Health", "Armor", "Efficiency",  "Skill", "Rel. Frags",
                                                           "Rank",   "FPH",   "Maps Played", "Time"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

shared::TypeOfScoreType NewCategoryKind(std::string_view name)
{
    return Contains(ComputedNames, name) ? shared::TypeOfScoreType::Computed : shared::TypeOfScoreType::ScoreEvent;
}

shared::TypeOfScoreAvOrSumTotal NewCategoryAvOrSum(std::string_view name)
{
    return Contains(AveragedNames, name) ? shared::TypeOfScoreAvOrSumTotal::Average
                                         : shared::TypeOfScoreAvOrSumTotal::Sum;
}

void InitData(store::TypeOfScoreTable& table)
{
    using namespace shared::TypeOfScoreId;
    table = store::TypeOfScoreTable{};
    table.LastTypeOfScoreID = BuiltInCount;
    const std::size_t slots = static_cast<std::size_t>(BuiltInCount) + 4;
    table.TypeOfScoreNames.assign(slots, std::string{});
    table.TypeDisplay.assign(slots, false);
    table.TypeHasData.assign(slots, false);
    table.TypeKind.assign(slots, 0);
    table.TypeAvOrSum.assign(slots, 0);
    table.TypeDispMin.assign(slots, 0);
    table.TypeDispMax.assign(slots, 0);
    table.TypeOrder.assign(slots, 0);
    for (shared::Id id = 1; id <= BuiltInCount; ++id) {
        const std::string_view name = shared::BuiltInTypeOfScoreNames[static_cast<std::size_t>(id - 1)];
        const auto slot = static_cast<std::size_t>(id);
        table.TypeOfScoreNames[slot] = std::string(name);
        table.TypeKind[slot] = static_cast<std::int32_t>(NewCategoryKind(name));
        table.TypeAvOrSum[slot] = static_cast<std::int32_t>(NewCategoryAvOrSum(name));
        table.TypeOrder[slot] = id;
    }
    table.FirstCustomTypeID = FCapture;
    table.ModTotalTypeID = ModTotal;
    table.TotalTypeID = Total;
}

} // namespace stats
