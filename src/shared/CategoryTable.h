#pragma once
// The built-in categories (types of score) that every collection has: one row each, with the id,
// the name and what follows from them. The collection store writes a new collection's rows from
// this table, the statistics set up their category arrays from it, and the tables and pages write
// a category's values the way its row says.
//
// A new built-in category is a row here (the next id, with its constant in TypeOfScoreId) plus
// the formula that computes or counts its value. New collections get its row from here; existing
// ones, whose ids after the built-in ones belong to their own categories, only through an upgrade
// step of the collection store.

#include "shared/Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace shared {

// How the tables and pages write a category's values.
enum class CategoryValueFormat : int {
    Number, // a number, in the number form of the place that writes it
    Time,   // seconds, written as "h:mm:ss"
};

struct BuiltInCategory
{
    Id TypeOfScoreId = 0;
    std::string_view Name;
    // Computed by the statistics, or a score event counted from the logs.
    TypeOfScoreType Kind = TypeOfScoreType::ScoreEvent;
    // Averaged or summed in the totals row of the tables.
    TypeOfScoreAvOrSumTotal Totals = TypeOfScoreAvOrSumTotal::Sum;
    CategoryValueFormat Format = CategoryValueFormat::Number;
    // A pickup count, which only the Quake III Arena reader writes. Collections from before the
    // formulas knew no pickups: their upgrade takes a row of such a name for a summed score event.
    bool Pickup = false;
};

// The rows, in id order: row i holds id i + 1.
inline constexpr std::array<BuiltInCategory, TypeOfScoreId::BuiltInCount> BuiltInCategories = [] {
    namespace Ids = TypeOfScoreId;
    constexpr auto Counted = TypeOfScoreType::ScoreEvent;
    constexpr auto Computed = TypeOfScoreType::Computed;
    constexpr auto Average = TypeOfScoreAvOrSumTotal::Average;
    constexpr auto Sum = TypeOfScoreAvOrSumTotal::Sum;
    constexpr auto Number = CategoryValueFormat::Number;
    constexpr auto Time = CategoryValueFormat::Time;
    constexpr bool Pickup = true;
    return std::array<BuiltInCategory, TypeOfScoreId::BuiltInCount>{{
        {Ids::Kill, "Kill", Counted, Sum, Number},
        {Ids::Deaths, "Deaths", Counted, Sum, Number},
        {Ids::Suicide, "Suicide", Counted, Sum, Number},
        {Ids::Frags, "Frags", Computed, Sum, Number},
        {Ids::Efficiency, "Efficiency", Computed, Average, Number},
        {Ids::Skill, "Skill", Computed, Average, Number},
        {Ids::RelFrags, "Rel. Frags", Computed, Average, Number},
        {Ids::Rank, "Rank", Computed, Average, Number},
        {Ids::Time, "Time", Computed, Average, Time},
        {Ids::FPH, "FPH", Computed, Average, Number},
        {Ids::MapsPlayed, "Maps Played", Computed, Average, Number},
        {Ids::FCapture, "F. Capture", Counted, Sum, Number},
        {Ids::FDef, "F. Def.", Counted, Sum, Number},
        {Ids::FReturn, "F. Return", Counted, Sum, Number},
        {Ids::FCDef, "FC Def.", Counted, Sum, Number},
        {Ids::Assist, "Assist", Counted, Sum, Number},
        {Ids::FCFrag, "FC Frag", Counted, Sum, Number},
        {Ids::OPFC, "OPFC", Counted, Sum, Number},
        {Ids::Armor, "Armor", Computed, Average, Number, Pickup},
        {Ids::Health, "Health", Computed, Average, Number, Pickup},
        {Ids::ModTotal, "Mod Total", Computed, Sum, Number},
        {Ids::Total, "Total", Computed, Sum, Number},
    }};
}();

static_assert(
    [] {
        for (std::size_t i = 0; i < BuiltInCategories.size(); ++i)
            if (BuiltInCategories[i].TypeOfScoreId != static_cast<Id>(i + 1) || BuiltInCategories[i].Name.empty())
                return false;
        return true;
    }(),
    "the built-in categories stand in id order from 1, each with a name");

// Names of the built-in categories, index = id - 1.
inline constexpr std::array<std::string_view, TypeOfScoreId::BuiltInCount> BuiltInTypeOfScoreNames = [] {
    std::array<std::string_view, TypeOfScoreId::BuiltInCount> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = BuiltInCategories[i].Name;
    return names;
}();

// The row of a built-in id, or none.
constexpr const BuiltInCategory* BuiltInCategoryOf(Id typeId)
{
    return typeId >= 1 && typeId <= TypeOfScoreId::BuiltInCount
               ? &BuiltInCategories[static_cast<std::size_t>(typeId - 1)]
               : nullptr;
}

// The name of a built-in id ("" for any other id).
constexpr std::string_view BuiltInName(Id typeId)
{
    const BuiltInCategory* row = BuiltInCategoryOf(typeId);
    return row ? row->Name : std::string_view();
}

// The row of the built-in category of exactly this name (letter case included), or none.
const BuiltInCategory* BuiltInCategoryNamed(std::string_view name);

// Kind of a new category row by its name: that of the built-in category of the name, else a
// score event met in logs. A category a collection adds under a built-in name (a "Health" met in
// a log) takes the built-in kind.
TypeOfScoreType NewCategoryKind(std::string_view name);
// Totals-row treatment of a new category row by its name, in the same way: that of the
// built-in category of the name, else the sum.
TypeOfScoreAvOrSumTotal NewCategoryAvOrSum(std::string_view name);

// Whether the values of the category of this id are seconds written as a time.
bool WrittenAsTime(Id typeId);

// Seconds as the tables and pages write a time value: "h:mm:ss", or "0" when not above 0.
std::string TimeValueText(double seconds);

// A category's value as the tables and pages write it: by TimeValueText for a category written
// as a time, else in the number form the place passes (numberText).
std::string CategoryValueText(Id typeId, double value, std::string (*numberText)(double));

} // namespace shared
