#include "stats/Formulars.h"

#include "stats/eval/CEval.h"

namespace stats {

void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results,
                           eval::CEval& evaluator)
{
    (void)collection;
    (void)results;
    (void)evaluator;
}

void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results)
{
    eval::CEval evaluator;
    CalculateAllFormulars(collection, results, evaluator);
}

void CalculateNewFormular(shared::Id formularId, const store::Collection& collection,
                          StatisticsResults& results, eval::CEval& evaluator)
{
    (void)formularId;
    (void)collection;
    (void)results;
    (void)evaluator;
}

} // namespace stats
