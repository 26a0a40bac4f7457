#include "stats/DerivedColumns.h"
#include "stats/SinglePlayer.h"

namespace stats {

void AddMapToSinglePlayerMaps(CalculationContext& context, Index mapIndex)
{
    CalculateTotofFragDisplay(context);
    AppendMapToSinglePlayerSeries(context.Collection, context.Results, mapIndex);
}

} // namespace stats
