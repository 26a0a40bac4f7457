/*
 * Checks the per-cell grades that CalculateFragTotColor stores for one display column, and the
 * fore colors SetCellFormat gives a grid cell for each grade. The grade test builds a fresh
 * collection for each case, writes each player's Frags total straight into the result table, lists
 * those players for display and reads the grades back. The format test paints a row blue and
 * checks which grades repaint it.
 */
#include "ViewsFixture.h"

#include "views/CellGrades.h"

#include <gtest/gtest.h>

namespace {

using namespace viewstest;

TEST(CalculateFragTotColor, GradesByColumnMaximumAndAverage)
{
    struct Case
    {
        std::vector<float> values;
        std::vector<std::int32_t> grades;
    };
    // In this table the column maximum gets 1, a value at or above the average gets 2 and one
    // below it gets 3. For example, {10, 20, 15} averages 15, so 15 gets 2 and 10 gets 3. A
    // negative maximum only reaches 2, as the -2 in {-2, -3, -4} shows.
    const Case cases[] = {
        {{10, 20, 20, 5}, {3, 1, 1, 3}}, {{10, 20, 15}, {3, 1, 2}}, {{0, 0, 0}, {1, 1, 1}},
        {{-2, -3, -4}, {2, 2, 3}},       {{-2, 0, -4}, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        CollectionBuilder b;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            b.AddPlayer("P" + std::to_string(i));
        Views v(b.c);
        stats::CalculationContext calc{b.c, v.selection, v.results, v.ui, {}};
        stats::PrepareArraysForCalculation(calc);
        v.display.DisplayList.clear();
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            v.results.FragTot(static_cast<Index>(i) + 1, TypeId::Frags) = c.values[i];
            v.display.DisplayList.push_back(static_cast<Index>(i) + 1);
        }
        v.display.DisplayCount = static_cast<Index>(c.values.size());
        v.display.DisplayColumns = {0, TypeId::Frags};
        v.display.DisplayColumnCount = 2;
        views::CalculateFragTotColor(v.context);
        std::vector<std::int32_t> grades;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            grades.push_back(v.display.CellGrade.Get(TypeId::Frags, static_cast<Index>(i) + 1));
        EXPECT_EQ(grades, c.grades) << ::testing::PrintToString(c.values);
        // Not listed: no grade.
        EXPECT_EQ(v.display.CellGrade.Get(TypeId::Kill, 1), 0);
    }
}

TEST(SetCellFormat, GradeOneRedTwoBlackOthersUnchanged)
{
    views::GridModel grid;
    grid.SetRows(2);
    grid.SetCols(5);
    for (Index col = 0; col < 5; ++col)
        grid.SetCellForeColor(1, col, views::ColorBlue);
    for (std::int32_t grade = 0; grade <= 3; ++grade)
        views::SetCellFormat(grid, 1, grade, grade);
    EXPECT_EQ(grid.CellForeColor(1, 0), views::ColorBlue);
    EXPECT_EQ(grid.CellForeColor(1, 1), views::ColorRed);
    EXPECT_EQ(grid.CellForeColor(1, 2), views::ColorBlack);
    EXPECT_EQ(grid.CellForeColor(1, 3), views::ColorBlue);
    EXPECT_EQ(grid.Row, 1);
    EXPECT_EQ(grid.Col, 3);
}

} // namespace
