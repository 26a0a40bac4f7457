#pragma once
// Changing the user formulas: a formula is a category of its own (a TypeOfScore row of type 2) with
// a Formulars row and its elements in FElements rows. Each change goes to the working copy and to
// the in-memory formula and category tables together, all or nothing: when the database refuses a
// step, both stay as they were and the failure is returned. A change sets DataBaseChanged.
//
// A formula's category row is always found by its id, never by its name: names need not be unique
// (a formula may be called "Frags" like the built-in category).

#include "shared/Types.h"
#include "store/Collection.h"
#include "store/dao/Error.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace store {

// The editor's limits and its words.
inline constexpr shared::Index MaxFormulars = 50;
inline constexpr shared::Index MaxFormularElements = 300;
inline constexpr const char* TooManyFormularsMessage = "You can only add 50 formulars!";
inline constexpr const char* TooManyElementsMessage = "You may only have 300 elements!\rRemove an element first!";
inline constexpr const char* NewFormularPrompt = "Type Name of new formular:";
inline constexpr const char* RenameFormularPrompt = "Type in new name of Formular:";
// A number for a Value element that does not fit the element's 32-bit content.
inline constexpr const char* ValueTooLargeMessage = "The number is too large for a value of a formular.";
// The error number of a refusal (a limit reached, an empty name, a slot that holds no element).
inline constexpr int FormularRefusedNumber = dao::ErrorNumber::Generic;

// A new formula named name (cut to the field's 50 characters) at position FormularCount + 1, with a
// new category of type 2 (computed) and the totals mode avOrSum (a TypeOfScoreAvOrSumTotal) at the
// end of the display order, and its Formulars row. Returns the formula's id, its category id.
// Refused with TooManyFormularsMessage when MaxFormulars exist, and for an empty name.
dao::Result<shared::Id> AddFormular(Collection& collection, std::string_view name, std::int32_t avOrSum);

// Gives formula formularId the name newName (cut to 50 characters) in its Formulars row, its
// category row and both tables in memory. An empty name is refused.
dao::Status RenameFormular(Collection& collection, shared::Id formularId, std::string_view newName);

// Stores the totals mode of formula formularId's category. Returns false, and changes nothing, when
// the collection has no category row of that id.
dao::Result<bool> SetFormularAvOrSum(Collection& collection, shared::Id formularId, std::int32_t avOrSum);

// A new element of formula formularId in the next slot (FormularElementCount + 1); returns the
// slot. Slots freed by a removal are not used again until the collection is loaded anew, so the
// refusal (TooManyElementsMessage) comes after MaxFormularElements adds since the load.
dao::Result<shared::Index> AddFormularElement(Collection& collection, shared::Id formularId, std::int32_t elementType,
                                              std::int32_t elementContent);

// Changes the element in slot (1 .. FormularElementCount); it keeps its slot, so its place in the
// formula. Returns false, and changes nothing, when its FElements row is missing.
dao::Result<bool> ModifyFormularElement(Collection& collection, shared::Index slot, std::int32_t elementType,
                                        std::int32_t elementContent);

// Deletes the element in slot and frees the slot (FormularID -1).
dao::Status RemoveFormularElement(Collection& collection, shared::Index slot);

// The content of a Value element from the text of the number box: the number the text starts with
// (0 when none), to the nearest whole number, halves to the even neighbour. Nothing when that
// number does not fit 32 bits.
std::optional<std::int32_t> ValueElementContent(std::string_view text);

} // namespace store
