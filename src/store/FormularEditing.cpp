/*
 * Edits user formulas in the working database and in the in-memory Collection tables. Each
 * operation runs its SQL first, through Execute, InsertRow or InTransaction, and writes the
 * matching in-memory vectors only once that succeeds. Those vectors are indexed from 1 and grown
 * on demand by EnsureSlot. Element slots are never reused: a removed element keeps its slot with
 * FormularID -1, and ElementAt treats such a slot as absent.
 */
#include "store/FormularEditing.h"

#include "shared/Text.h"
#include "store/NameFields.h"
#include "store/Registration.h"
#include "store/StoreDatabase.h"

#include <limits>
#include <string>

namespace store {

namespace {

std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

dao::Value IdValue(shared::Id id) { return dao::Value(static_cast<std::int64_t>(id)); }

dao::Value NumberValue(std::int32_t n) { return dao::Value(static_cast<std::int64_t>(n)); }

template <typename T>
void EnsureSlot(std::vector<T>& v, shared::Index index)
{
    // Grows v so that index is a valid position; e.g. size 3 and index 3 resize it to 4. A
    // negative index leaves v alone.
    if (index >= 0 && static_cast<shared::Index>(v.size()) <= index)
        v.resize(At(index) + 1);
}

// The element in slot, or null when slot is outside 1 .. FormularElementCount or free.
FormularElement* ElementAt(Collection& c, shared::Index slot)
{
    if (slot < 1 || slot > c.FormularElementCount || At(slot) >= c.FormularElements.size())
        return nullptr;
    FormularElement& element = c.FormularElements[At(slot)];
    // FormularID -1 marks a slot freed by RemoveFormularElement.
    return element.FormularID == -1 ? nullptr : &element;
}

dao::Status NoElement(shared::Index slot)
{
    return dao::Fail(FormularRefusedNumber, "The formular has no element " + std::to_string(slot) + ".");
}

// Turns an Execute result into a Status, dropping the affected-row count.
dao::Status Done(dao::Result<std::int64_t> executed)
{
    if (!executed)
        return tl::unexpected(executed.error());
    return {};
}

} // namespace

dao::Result<shared::Id> AddFormular(Collection& c, std::string_view name, std::int32_t avOrSum)
{
    if (c.FormularCount >= MaxFormulars)
        return dao::Fail(FormularRefusedNumber, TooManyFormularsMessage);
    if (name.empty())
        return dao::Fail(FormularRefusedNumber, "The name of a formular must not be empty.");
    const std::string cut = CutToField(name, NameFieldLength);

    // The category registration writes memory as soon as its row is stored; should the Formulars
    // row then fail, the category row is rolled back and memory put back as it was.
    const TypeOfScoreTable categoriesBefore = c;
    shared::Id id = 0;
    auto stored = InTransaction(c.DB, [&]() -> dao::Status {
        auto added = AddTypeofScoreToTypeofScoreDataBase(
            c, cut, static_cast<std::int32_t>(shared::TypeOfScoreType::Computed), avOrSum);
        if (!added)
            return tl::unexpected(added.error());
        id = *added;
        return Done(c.DB.Execute("INSERT INTO Formulars (FormularID, FormularName) VALUES (?1, ?2)",
                                 {IdValue(id), dao::Value(cut)}));
    });
    if (!stored) {
        static_cast<TypeOfScoreTable&>(c) = categoriesBefore;
        return tl::unexpected(stored.error());
    }

    // Positions are 1-based: with 3 formulas the new one goes to position 4, and the vectors grow
    // to fit it.
    const shared::Index position = c.FormularCount + 1;
    EnsureSlot(c.FormularNames, position);
    EnsureSlot(c.FormularIDs, position);
    c.FormularNames[At(position)] = cut;
    c.FormularIDs[At(position)] = id;
    c.FormularCount = position;
    c.DataBaseChanged = true;
    return id;
}

dao::Status RenameFormular(Collection& c, shared::Id formularId, std::string_view newName)
{
    if (newName.empty())
        return dao::Fail(FormularRefusedNumber, "The name of a formular must not be empty.");
    const std::string cut = CutToField(newName, NameFieldLength);
    // Both rows carry the same name, so they change in one transaction: a failure in the second
    // update undoes the first.
    auto stored = InTransaction(c.DB, [&]() -> dao::Status {
        if (auto st = Done(c.DB.Execute("UPDATE Formulars SET FormularName = ?1 WHERE FormularID = ?2",
                                        {dao::Value(cut), IdValue(formularId)}));
            !st)
            return st;
        return Done(c.DB.Execute("UPDATE TypeOfScore SET TypeOfScore = ?1 WHERE TypeOfScoreID = ?2",
                                 {dao::Value(cut), IdValue(formularId)}));
    });
    if (!stored)
        return stored;

    // The category name is written only when formularId lies in the table's range; every formula
    // position holding that id is renamed.
    if (formularId >= 1 && formularId <= c.LastTypeOfScoreID && At(formularId) < c.TypeOfScoreNames.size())
        c.TypeOfScoreNames[At(formularId)] = cut;
    for (shared::Index f = 1; f <= c.FormularCount && At(f) < c.FormularIDs.size(); ++f)
        if (c.FormularIDs[At(f)] == formularId)
            c.FormularNames[At(f)] = cut;
    c.DataBaseChanged = true;
    return {};
}

dao::Result<bool> SetFormularAvOrSum(Collection& c, shared::Id formularId, std::int32_t avOrSum)
{
    // An id outside the category table answers false before any SQL runs.
    if (formularId < 1 || formularId > c.LastTypeOfScoreID || At(formularId) >= c.TypeAvOrSum.size())
        return false;
    auto stored = c.DB.Execute("UPDATE TypeOfScore SET TypeOfScoreAvOrSumTotal = ?1 WHERE TypeOfScoreID = ?2",
                               {NumberValue(avOrSum), IdValue(formularId)});
    if (!stored)
        return tl::unexpected(stored.error());
    // No row matched the id, so memory stays as it is.
    if (*stored == 0)
        return false;
    c.TypeAvOrSum[At(formularId)] = avOrSum;
    c.DataBaseChanged = true;
    return true;
}

dao::Result<shared::Index> AddFormularElement(Collection& c, shared::Id formularId, std::int32_t elementType,
                                              std::int32_t elementContent)
{
    if (c.FormularElementCount >= MaxFormularElements)
        return dao::Fail(FormularRefusedNumber, TooManyElementsMessage);
    // The database assigns the FElementID; InsertRow's result is kept with the element so that
    // later updates and deletes can address the row.
    auto row = InsertRow(c.DB, "INSERT INTO FElements (FormularID, ElementType, ElementContent) VALUES (?1, ?2, ?3)",
                         {IdValue(formularId), NumberValue(elementType), NumberValue(elementContent)});
    if (!row)
        return tl::unexpected(row.error());
    // The new element always goes in the slot after the highest one used, so freed slots in
    // between stay free.
    const shared::Index slot = c.FormularElementCount + 1;
    EnsureSlot(c.FormularElements, slot);
    c.FormularElements[At(slot)] = FormularElement{formularId, elementType, elementContent, *row};
    c.FormularElementCount = slot;
    c.DataBaseChanged = true;
    return slot;
}

dao::Result<bool> ModifyFormularElement(Collection& c, shared::Index slot, std::int32_t elementType,
                                        std::int32_t elementContent)
{
    FormularElement* element = ElementAt(c, slot);
    // An empty or out-of-range slot is an error here, whereas a missing row only gives false.
    if (!element)
        return tl::unexpected(NoElement(slot).error());
    auto stored = c.DB.Execute("UPDATE FElements SET ElementType = ?1, ElementContent = ?2 WHERE FElementID = ?3",
                               {NumberValue(elementType), NumberValue(elementContent), IdValue(element->FElementID)});
    if (!stored)
        return tl::unexpected(stored.error());
    if (*stored == 0)
        return false;
    element->ElementType = elementType;
    element->ElementContent = elementContent;
    c.DataBaseChanged = true;
    return true;
}

dao::Status RemoveFormularElement(Collection& c, shared::Index slot)
{
    FormularElement* element = ElementAt(c, slot);
    if (!element)
        return NoElement(slot);
    if (auto st = Done(c.DB.Execute("DELETE FROM FElements WHERE FElementID = ?1", {IdValue(element->FElementID)}));
        !st)
        return st;
    // The slot is only marked free; FormularElementCount stays, so the number of slots used does
    // not change.
    element->FormularID = -1;
    c.DataBaseChanged = true;
    return {};
}

std::optional<std::int32_t> ValueElementContent(std::string_view text)
{
    // E.g. "2.5" rounds to 2 and "3.5" to 4.
    const std::int64_t n = shared::RoundHalfEven(shared::LeadingNumber(text));
    // The range is checked in 64 bits before narrowing, so a value such as 3000000000 is refused
    // instead of being cast.
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

} // namespace store
