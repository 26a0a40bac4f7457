#include "stats/DerivedColumns.h"
#include "stats/SinglePlayer.h"

#include <utility>

namespace stats {

void AddMapToSinglePlayerMaps(CalculationContext& context, Index mapIndex)
{
    // Which columns have data is settled by the accumulated pass after the maps; asking after
    // every map would walk every row of the collection once per map.
    auto columnsWithData = std::exchange(context.Hooks.DataPresentInTypeOfScore, nullptr);
    CalculateTotofFragDisplay(context);
    context.Hooks.DataPresentInTypeOfScore = std::move(columnsWithData);
    AppendMapToSinglePlayerSeries(context.Collection, context.Results, mapIndex);
}

} // namespace stats
