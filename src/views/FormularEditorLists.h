#pragma once
// What the formula editor lists: the texts of a formula's elements, the whole formula, and the
// content choices of each element type.

#include "shared/Types.h"
#include "store/Collection.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace views {

// The element type chooser's entries; an entry's index is its ElementType.
inline constexpr std::array<std::string_view, 8> ElementTypeNames = {
    "TypeOfScore", "Value", "Operator", "Weapon Kills", "Weapon Suicides", "Weapon Deaths", "Weapon Frags", "Bracket"};

// An element as the element list shows it: the category name, the number, the operator symbol,
// "Kills with " (or "Suicides with ", "Deaths with ", "Frags with ") and the weapon name, "(" or
// ")"; "" for any other type.
std::string FormularElementText(const store::Collection& collection, const store::FormularElement& element);

struct FormularElementEntry
{
    shared::Index Slot = 0;
    std::string Text;
};

// The elements of formula formularId in slot order.
std::vector<FormularElementEntry> FormularElementList(const store::Collection& collection, shared::Id formularId);

// The whole formula as its label shows it: each element's text preceded by one blank.
std::string FormularLabelText(const store::Collection& collection, shared::Id formularId);

// The content choices of an element type for formula formularId; choice index + 1 is the content.
// Categories: those with an id below the formula's own, so that a formula uses only categories and
// formulas that come before it. Value: none (its number is typed).
std::vector<std::string> ElementContentChoices(const store::Collection& collection, int elementType,
                                               shared::Id formularId);

} // namespace views
