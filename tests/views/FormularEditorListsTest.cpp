/*
 * Checks the texts the formula editor shows: the element list of one formula, its one-line label,
 * and the content choices for each element type. Elements live in FormularElements by slot and
 * carry their formula's ID. This lets one formula's elements be picked out from other formulas'
 * elements and from freed slots.
 */
#include "views/FormularEditorLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shared::ElementType;

// Categories "Kill", "Deaths", "Ratio" (a formula, id 3) and "Later" (a formula, id 4); weapons
// "Railgun" and "Shotgun".
store::Collection Collection()
{
    store::Collection c;
    c.LastTypeOfScoreID = 4;
    // Names are indexed by type ID; slot 0 and the slot past LastTypeOfScoreID stay empty.
    c.TypeOfScoreNames = {"", "Kill", "Deaths", "Ratio", "Later", ""};
    c.WeaponCount = 2;
    c.WeaponNames = {"", "Railgun", "Shotgun"};
    c.FormularElements.assign(store::FormularElementTop + 1, {});
    return c;
}

void Add(store::Collection& c, shared::Id formula, ElementType type, int content)
{
    // The pre-increment leaves slot 0 unused. The fields are the formula ID, the element type, the
    // content and a zero.
    c.FormularElements[static_cast<std::size_t>(++c.FormularElementCount)] = {formula, static_cast<int>(type), content,
                                                                              0};
}

TEST(FormularEditorLists, ElementTextsInSlotOrderAndTheFormulaLabel)
{
    store::Collection c = Collection();
    Add(c, 3, ElementType::Bracket, 1);
    Add(c, 3, ElementType::TypeOfScore, 1);
    Add(c, 4, ElementType::Value, 99); // another formula's element between them
    Add(c, 3, ElementType::Operator, 5);
    Add(c, 3, ElementType::Value, -2);
    Add(c, -1, ElementType::Value, 5); // a freed slot
    Add(c, 3, ElementType::Bracket, 2);
    Add(c, 3, ElementType::WeaponKills, 1);
    Add(c, 3, ElementType::WeaponSuicides, 2);
    Add(c, 3, ElementType::WeaponDeaths, 1);
    Add(c, 3, ElementType::WeaponFrags, 2);
    c.FormularElements[static_cast<std::size_t>(++c.FormularElementCount)] = {3, -1, 0, 0}; // no type chosen

    std::vector<shared::Index> slots;
    std::vector<std::string> texts;
    for (const auto& entry : views::FormularElementList(c, 3)) {
        slots.push_back(entry.Slot);
        texts.push_back(entry.Text);
    }
    // Slot 3 belongs to formula 4 and slot 6 is freed (formula -1), so both are skipped. The last
    // slot has no type and shows an empty text.
    EXPECT_EQ(slots, (std::vector<shared::Index>{1, 2, 4, 5, 7, 8, 9, 10, 11, 12}));
    // Bracket content 1 shows "(" and 2 shows ")". Operator content 5 is "^", the fifth of the
    // operator choices below.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"(", "Kill", "^", "-2", ")", "Kills with Railgun", "Suicides with Shotgun",
                                        "Deaths with Railgun", "Frags with Shotgun", ""}));
    // Each element text is preceded by a space.
    EXPECT_EQ(views::FormularLabelText(c, 4), " 99");
    EXPECT_EQ(views::FormularLabelText(c, 3).substr(0, 16), " ( Kill ^ -2 ) K");
}

TEST(FormularEditorLists, ACategoryElementChoosesOnlyCategoriesBeforeItsFormula)
{
    const store::Collection c = Collection();
    using Choices = std::vector<std::string>;
    // A category element may only use categories whose ID is below its formula's own, so Ratio (3)
    // sees only Kill and Deaths.
    EXPECT_EQ(views::ElementContentChoices(c, static_cast<int>(ElementType::TypeOfScore), 3),
              (Choices{"Kill", "Deaths"}));
    EXPECT_EQ(views::ElementContentChoices(c, static_cast<int>(ElementType::TypeOfScore), 4),
              (Choices{"Kill", "Deaths", "Ratio"}));
    EXPECT_EQ(views::ElementContentChoices(c, static_cast<int>(ElementType::Operator), 3),
              (Choices{"+", "-", "*", "/", "^"}));
    EXPECT_EQ(views::ElementContentChoices(c, static_cast<int>(ElementType::WeaponDeaths), 3),
              (Choices{"Railgun", "Shotgun"}));
    EXPECT_EQ(views::ElementContentChoices(c, static_cast<int>(ElementType::Bracket), 3), (Choices{"(", ")"}));
    // A Value element has no list of choices.
    EXPECT_TRUE(views::ElementContentChoices(c, static_cast<int>(ElementType::Value), 3).empty());
}

} // namespace
