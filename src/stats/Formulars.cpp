/*
 * Evaluates the user formulas into their FragTot columns. GetArgumentOfElement turns each element
 * of a formula into text, and the texts are joined into one expression per active row. A CEval
 * evaluates that expression into the stored single-precision value. Formulas run in their stored
 * order, so a formula reading another formula's column sees the new value only when that one ran
 * earlier.
 */
#include "stats/Formulars.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "stats/StatisticsResults.h"
#include "stats/eval/CEval.h"
#include "store/Collection.h"

#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>
#include <vector>

namespace stats {

namespace {

// Operator texts by element content; 0 has none.
std::optional<std::string> WeaponText(const StatisticsResults& results, Index row, Index weapon, int kind)
{
    // A weapon cell the table does not hold gives no text, so the element drops out of the
    // expression.
    if (!results.WeaponStats.Contains(row, weapon)) {
        return std::nullopt;
    }
    return std::to_string(results.WeaponStats(row, weapon, kind));
}

// The evaluated value as the table stores it: single precision, a fraction rounded to three
// decimals; 0 when the evaluation failed or the value does not fit.
float StoredValue(eval::CEval& evaluator, const std::string& expression)
{
    double value = 0;
    try {
        // Any exception from the evaluator stores 0 instead of stopping the other rows.
        value = evaluator.Evaluate(expression);
    } catch (const std::exception&) {
        return 0;
    }
    // The test is negated so that NaN fails it too and stores 0, as does a value beyond float's
    // range.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) {
        return 0;
    }
    const auto single = static_cast<float>(value);
    if (std::floor(single) != single) {
        // A fraction is formatted to at most three decimals and read back: 1/3 is stored as 0.333.
        return static_cast<float>(shared::LeadingNumber(shared::FormatNumber(single, "0.###")));
    }
    return single;
}

} // namespace

std::optional<std::string> GetArgumentOfElement(const StatisticsResults& results, Index row, std::int32_t elementType,
                                                std::int32_t elementContent)
{
    using shared::ElementType;
    const Index n = elementContent;
    switch (static_cast<ElementType>(elementType)) {
    case ElementType::TypeOfScore:
        if (!results.FragTot.Contains(row, n)) {
            return std::nullopt;
        }
        return shared::GeneralNumberText(results.FragTot(row, n));
    // The content itself is the number.
    case ElementType::Value: return std::to_string(elementContent);
    case ElementType::Operator:
        if (n < 0 || n >= static_cast<Index>(shared::OperatorSymbols.size())) {
            return std::nullopt;
        }
        return std::string(shared::OperatorSymbols[static_cast<std::size_t>(n)]);
    case ElementType::WeaponKills: return WeaponText(results, row, n, WeaponStatKind::Kills);
    case ElementType::WeaponSuicides: return WeaponText(results, row, n, WeaponStatKind::Suicides);
    case ElementType::WeaponDeaths: return WeaponText(results, row, n, WeaponStatKind::Deaths);
    case ElementType::WeaponFrags:
        if (!results.WeaponStats.Contains(row, n)) {
            return std::nullopt;
        }
        // Kills minus suicides, widened to 64 bits before the subtraction.
        return std::to_string(std::int64_t{results.WeaponStats(row, n, WeaponStatKind::Kills)} -
                              results.WeaponStats(row, n, WeaponStatKind::Suicides));
    // Content 1 opens a bracket; any other content closes one.
    case ElementType::Bracket: return std::string(n == 1 ? "(" : ")");
    }
    // An unknown element type gives an empty text, which adds nothing.
    return std::string();
}

void CalculateNewFormular(shared::Id formularId, const store::Collection& collection, StatisticsResults& results,
                          eval::CEval& evaluator)
{
    std::vector<const store::FormularElement*> elements;
    const Index top =
        std::min<Index>(collection.FormularElementCount, static_cast<Index>(collection.FormularElements.size()) - 1);
    // Slot 0 is skipped and the top is bounded by the vector. The elements keep their stored
    // order, which becomes the order of the expression.
    for (Index i = 1; i <= top; ++i) {
        const store::FormularElement& element = collection.FormularElements[static_cast<std::size_t>(i)];
        if (element.FormularID == formularId) {
            elements.push_back(&element);
        }
    }
    if (!results.FragTot.Contains(0, formularId)) {
        return;
    }

    std::string expression;
    for (const std::int32_t row : results.ActiveRows) {
        // Only active rows from 1 on that have a cell for this column are evaluated; other rows
        // keep their value.
        if (row < 1 || !results.IsActive(row) || !results.FragTot.Contains(row, formularId)) {
            continue;
        }
        expression.clear();
        for (const store::FormularElement* element : elements) {
            if (auto text = GetArgumentOfElement(results, row, element->ElementType, element->ElementContent)) {
                expression += *text;
            }
        }
        results.FragTot(row, formularId) = StoredValue(evaluator, expression);
    }
}

void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results, eval::CEval& evaluator)
{
    const Index top = std::min<Index>(collection.FormularCount, static_cast<Index>(collection.FormularIDs.size()) - 1);
    for (Index i = 1; i <= top; ++i) {
        CalculateNewFormular(collection.FormularIDs[static_cast<std::size_t>(i)], collection, results, evaluator);
    }
}

// This overload makes a fresh evaluator for each call.
void CalculateAllFormulars(const store::Collection& collection, StatisticsResults& results)
{
    eval::CEval evaluator;
    CalculateAllFormulars(collection, results, evaluator);
}

} // namespace stats
