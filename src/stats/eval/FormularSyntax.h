#pragma once
// The syntax check of the user formulas: before the formula editor shows a formula it reads the
// element sequence of every formula and warns about the first one the evaluator cannot read.
// It only warns; it changes nothing and blocks nothing.

#include "shared/UserInterface.h"
#include "store/Collection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace stats::eval {

enum class FormularSyntaxReason : int {
    None = 0,
    TooManyOperators = 1,  // two operators in a row, or an operator at the end
    TooManyArguments = 2,  // two operands in a row (brackets do not separate them)
    UnbalancedBrackets = 3 // more "(" than ")" or the other way round
};

// The text of a reason; "" for None.
std::string_view FormularSyntaxReasonText(FormularSyntaxReason reason);

// The reason one formula's elements (the slots carrying its id, in slot order) are faulty, None
// when they are sound. The last finding along the elements counts; after the last element
// unbalanced brackets outrank it and an operator at the end outranks both.
FormularSyntaxReason CheckFormularElements(const store::FormularTable& table, shared::Id formularId);

struct FormularSyntaxFault
{
    shared::Index ListIndex = -1; // the formula's position - 1; -1: every formula is sound
    FormularSyntaxReason Reason = FormularSyntaxReason::None;
    std::string Message; // "Syntax error in '<name>'-formular: <reason>"
};

// The first faulty formula of the table, in formula order; the later ones are not examined.
FormularSyntaxFault FindFormularSyntaxFault(const store::FormularTable& table);

// The check as the editor runs it: shows the first faulty formula's message (OK button) and
// returns its list index, or -1 when every formula passes or there is none.
shared::Index CheckFromularSyntaxOK(const store::FormularTable& table, shared::UserInterface& ui);

} // namespace stats::eval
