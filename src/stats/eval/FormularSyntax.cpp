/*
 * Checks the stored formulas for three kinds of syntax fault and reports the first faulty one.
 * CheckFormularElements walks one formula's elements in slot order, keeping whether the last
 * counted element was an operator or an operand and the bracket depth; FindFormularSyntaxFault
 * runs it over formula rows 1 .. FormularCount and builds the message, which CheckFromularSyntaxOK
 * shows through the UI before returning the fault's list index.
 */
#include "stats/eval/FormularSyntax.h"

namespace stats::eval {

namespace {

enum class Last { None, Operator, Operand };

} // namespace

std::string_view FormularSyntaxReasonText(FormularSyntaxReason reason)
{
    switch (reason) {
    case FormularSyntaxReason::TooManyOperators: return "Too many operators";
    case FormularSyntaxReason::TooManyArguments: return "Too many arguments";
    case FormularSyntaxReason::UnbalancedBrackets: return "Too many open or closed brackets";
    case FormularSyntaxReason::None: break;
    }
    return {};
}

FormularSyntaxReason CheckFormularElements(const store::FormularTable& table, shared::Id formularId)
{
    Last last = Last::None;
    FormularSyntaxReason reason = FormularSyntaxReason::None;
    long long depth = 0;
    const auto slots = static_cast<shared::Index>(table.FormularElements.size());
    // Slots are 1-based and bounded by both the count and the vector's size; elements of other
    // formulas are skipped.
    for (shared::Index slot = 1; slot <= table.FormularElementCount && slot < slots; ++slot) {
        const store::FormularElement& element = table.FormularElements[static_cast<std::size_t>(slot)];
        if (element.FormularID != formularId)
            continue;
        switch (static_cast<shared::ElementType>(element.ElementType)) {
        case shared::ElementType::Operator:
            // The reason is recorded, not returned, so a later fault replaces it, and the two
            // checks after the loop take precedence.
            if (last == Last::Operator)
                reason = FormularSyntaxReason::TooManyOperators;
            last = Last::Operator;
            break;
        // Content 1 opens and any other value closes; brackets leave last unchanged, so "(1)(2)"
        // counts as two adjacent operands and gives TooManyArguments.
        case shared::ElementType::Bracket: depth += element.ElementContent == 1 ? 1 : -1; break;
        default: // categories, values, weapon counts and elements of no chosen type
            if (last == Last::Operand)
                reason = FormularSyntaxReason::TooManyArguments;
            last = Last::Operand;
            break;
        }
    }
    if (depth != 0)
        reason = FormularSyntaxReason::UnbalancedBrackets;
    if (last == Last::Operator)
        reason = FormularSyntaxReason::TooManyOperators;
    return reason;
}

FormularSyntaxFault FindFormularSyntaxFault(const store::FormularTable& table)
{
    const auto formulas = static_cast<shared::Index>(table.FormularIDs.size());
    for (shared::Index f = 1; f <= table.FormularCount && f < formulas; ++f) {
        const FormularSyntaxReason reason =
            CheckFormularElements(table, table.FormularIDs[static_cast<std::size_t>(f)]);
        if (reason == FormularSyntaxReason::None)
            continue;
        const std::string& name = static_cast<std::size_t>(f) < table.FormularNames.size()
                                      ? table.FormularNames[static_cast<std::size_t>(f)]
                                      : std::string();
        // Only the first faulty formula is reported; row f is list position f - 1, e.g. row 3
        // gives 2.
        return {f - 1, reason,
                "Syntax error in '" + name + "'-formular: " + std::string(FormularSyntaxReasonText(reason))};
    }
    return {};
}

shared::Index CheckFromularSyntaxOK(const store::FormularTable& table, shared::UserInterface& ui)
{
    const FormularSyntaxFault fault = FindFormularSyntaxFault(table);
    if (fault.ListIndex >= 0)
        ui.Message(fault.Message);
    return fault.ListIndex;
}

} // namespace stats::eval
