/*
 * Turns a formula's stored elements into the texts the formula editor shows, and lists the content
 * choices offered for each element type. FormularElementText renders one element by looking its
 * content up in the collection's name tables; FormularElementList gathers a formula's elements by
 * slot and renders each one, and FormularLabelText joins those texts.
 */
#include "views/FormularEditorLists.h"

#include <algorithm>

namespace views {

namespace {

std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

std::string NameAt(const std::vector<std::string>& names, std::int64_t id)
{
    // A negative id or an id past the table gives an empty name, so a dangling reference renders
    // as blank instead of reading out of range.
    return id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : std::string();
}

} // namespace

std::string FormularElementText(const store::Collection& c, const store::FormularElement& element)
{
    using shared::ElementType;
    const std::int32_t content = element.ElementContent;
    switch (element.ElementType) {
    case static_cast<int>(ElementType::TypeOfScore): return NameAt(c.TypeOfScoreNames, content);
    case static_cast<int>(ElementType::Value): return std::to_string(content);
    case static_cast<int>(ElementType::Operator):
        // Operator content indexes OperatorSymbols directly; out-of-range content renders as
        // nothing.
        return content >= 0 && At(content) < shared::OperatorSymbols.size()
                   ? std::string(shared::OperatorSymbols[At(content)])
                   : std::string();
    case static_cast<int>(ElementType::WeaponKills): return "Kills with " + NameAt(c.WeaponNames, content);
    case static_cast<int>(ElementType::WeaponSuicides): return "Suicides with " + NameAt(c.WeaponNames, content);
    case static_cast<int>(ElementType::WeaponDeaths): return "Deaths with " + NameAt(c.WeaponNames, content);
    case static_cast<int>(ElementType::WeaponFrags): return "Frags with " + NameAt(c.WeaponNames, content);
    // Content 1 is an opening bracket; any other value renders as a closing one.
    case static_cast<int>(ElementType::Bracket): return content == 1 ? "(" : ")";
    default: return {};
    }
}

std::vector<FormularElementEntry> FormularElementList(const store::Collection& c, shared::Id formularId)
{
    std::vector<FormularElementEntry> list;
    // Slot 0 is never read, so the highest slot is capped at size - 1 to stay inside the table
    // even if FormularElementCount runs past it; e.g. count 10 with 8 entries scans slots 1..7.
    const auto top =
        std::min<shared::Index>(c.FormularElementCount, static_cast<shared::Index>(c.FormularElements.size()) - 1);
    for (shared::Index slot = 1; slot <= top; ++slot)
        if (c.FormularElements[At(slot)].FormularID == formularId)
            list.push_back({slot, FormularElementText(c, c.FormularElements[At(slot)])});
    return list;
}

std::string FormularLabelText(const store::Collection& c, shared::Id formularId)
{
    std::string text;
    for (const FormularElementEntry& entry : FormularElementList(c, formularId))
        text += " " + entry.Text;
    return text;
}

std::vector<std::string> ElementContentChoices(const store::Collection& c, int elementType, shared::Id formularId)
{
    using shared::ElementType;
    std::vector<std::string> choices;
    switch (elementType) {
    case static_cast<int>(ElementType::TypeOfScore):
        // Ids start at 1, so choice index + 1 is the id; for formularId 4, ids 1, 2 and 3 are
        // offered, each only while the name table holds it.
        for (shared::Id id = 1; id < formularId && At(id) < c.TypeOfScoreNames.size(); ++id)
            choices.push_back(c.TypeOfScoreNames[At(id)]);
        break;
    case static_cast<int>(ElementType::Operator):
        // Symbol 0 is skipped so that choice index + 1 matches the operator's content value.
        choices.assign(shared::OperatorSymbols.begin() + 1, shared::OperatorSymbols.end());
        break;
    case static_cast<int>(ElementType::WeaponKills):
    case static_cast<int>(ElementType::WeaponSuicides):
    case static_cast<int>(ElementType::WeaponDeaths):
    case static_cast<int>(ElementType::WeaponFrags):
        // Weapons are numbered from 1, so choice index + 1 is the weapon id.
        for (shared::Index w = 1; w <= c.WeaponCount && At(w) < c.WeaponNames.size(); ++w)
            choices.push_back(c.WeaponNames[At(w)]);
        break;
    case static_cast<int>(ElementType::Bracket): choices = {"(", ")"}; break;
    default: break;
    }
    return choices;
}

} // namespace views
