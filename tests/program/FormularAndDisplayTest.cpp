/*
 * Builds a collection from one generated log, edits its score categories (a new formula, a second
 * formula renamed and set to average, the display order, a hidden category and a display minimum),
 * and checks the Ranking grid after a recalculation. The fixture makes a new collection and
 * imports the log before each test. The test then saves under a new name, quits, and opens the
 * file in a second Program with its own recording interface, checking that every edit was stored
 * and that the formula gives the same cell again. Cell finds values by player name and header
 * text, so column positions do not matter.
 */
#include "program/Program.h"
#include "shared/ProgramFolder.h"
#include "store/DisplayConfig.h"
#include "store/FormularEditing.h"
#include "support/SeededFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
namespace TypeId = shared::TypeOfScoreId;

namespace {

// Integer values of the enums, passed to the formula and element calls below.
constexpr int Sum = static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Sum);
constexpr int Average = static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Average);
constexpr int Category = static_cast<int>(shared::ElementType::TypeOfScore);
constexpr int Operator = static_cast<int>(shared::ElementType::Operator);

// One map of a standard log: Alpha kills Beta 12 times, Beta kills Alpha 5 times.
void WriteLog(const fs::path& path)
{
    // The file is written in binary mode, so the CRLF line ends reach the reader unchanged.
    std::ofstream out(path, std::ios::binary);
    out << "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n"
        << "\t\tPlayerConnect\tAlpha\t\t1\r\n\t\tPlayerConnect\tBeta\t\t2\r\n";
    int time = 10;
    // Alpha's kills run from time 10 to 65 and Beta's from 70 to 90, so Alpha has 12 kills and 5
    // deaths.
    for (int k = 0; k < 12; ++k, time += 5)
        out << "Alpha\tBeta\tKill\tRailgun\t1\t" << time << "\t50\r\n";
    for (int k = 0; k < 5; ++k, time += 5)
        out << "Beta\tAlpha\tKill\tShotgun\t1\t" << time << "\t50\r\n";
    out << "\t\tGameEnd\r\n";
}

// The Ranking grid's cell of a player's row under a category's header; "<none>" when either is missing.
std::string Cell(views::GridModel& grid, const std::string& player, const std::string& category)
{
    for (shared::Index r = grid.FixedRows; r < grid.Rows(); ++r) {
        if (grid.TextMatrix(r, 1) != player)
            continue;
        for (shared::Index col = 0; col < grid.Cols(); ++col)
            if (grid.TextMatrix(0, col) == category)
                return grid.TextMatrix(r, col);
    }
    return "<none>";
}

class FormularAndDisplay : public ::testing::Test
{
protected:
    // Members are built in declaration order, so folder and ui exist before program is constructed
    // with them.
    testsupport::TempHome home;
    fs::path folder = testsupport::SeededProgramFolder();
    testsupport::RecordingUserInterface ui;
    program::Program program{folder, ui};
    fs::path saved = home.path() / "cup.kvd";

    void SetUp() override
    {
        // The import needs an open collection, and New makes one.
        ASSERT_TRUE(program.New().has_value());
        WriteLog(home.path() / "cup.log");
        const auto imported = program.ImportLogs({{(home.path() / "cup.log").string()}, "", 1, std::nullopt});
        ASSERT_EQ(imported.size(), 1u);
        ASSERT_EQ(imported[0].MapsStored, 1);
    }
};

TEST_F(FormularAndDisplay, ANewFormulaIsComputedAtTheNextRecalculationAndSurvivesAReopening)
{
    store::Collection& c = program.Collection();
    auto id = store::AddFormular(c, "Kill / Deaths", Sum);
    ASSERT_TRUE(id) << id.error().Description;
    // The elements make Kill, operator, Deaths: Alpha's 12 kills over 5 deaths give 2.4.
    ASSERT_TRUE(store::AddFormularElement(c, *id, Category, TypeId::Kill));
    ASSERT_TRUE(store::AddFormularElement(c, *id, Operator, 4)); // "/"
    ASSERT_TRUE(store::AddFormularElement(c, *id, Category, TypeId::Deaths));
    // A second formula named like a built-in category, renamed and set to average.
    const shared::Id frags = *store::AddFormular(c, "Frags", Sum);
    ASSERT_TRUE(store::RenameFormular(c, frags, "Frags twice"));
    ASSERT_TRUE(store::SetFormularAvOrSum(c, frags, Average).value());
    // Frags moved to the top, Skill hidden, a minimum for Kill.
    shared::Index at = 4;
    // Each move returns the category's new position, so the loop stops once it reaches position 1.
    while (at > 1)
        at = store::MoveTypeOfScore(c, at, -1).value();
    ASSERT_TRUE(store::ToggleTypeDisplay(c, TypeId::Skill));
    ASSERT_TRUE(store::SetTypeDispMin(c, TypeId::Kill, "1").value());
    EXPECT_TRUE(c.DataBaseChanged);

    ASSERT_EQ(program.RecalculateAndDisplay(), views::DisplayOutcome::Done);
    views::GridModel& grid = program.Controls().Players;
    EXPECT_EQ(Cell(grid, "Alpha", "Kill / Deaths"), "2.4");
    // This header is the built-in Frags category, since the formula was renamed; it shows Alpha's
    // 12 kills.
    EXPECT_EQ(Cell(grid, "Alpha", "Frags"), "12");
    // A hidden category has no header, so Cell finds no column.
    EXPECT_EQ(Cell(grid, "Alpha", "Skill"), "<none>");

    ASSERT_TRUE(program.SaveAs(saved.string()).has_value());
    ASSERT_TRUE(program.Quit());

    testsupport::RecordingUserInterface again;
    program::Program reopened(folder, again);
    ASSERT_EQ(reopened.Open(saved.string()), store::LoadResult::Opened);
    const store::Collection& r = reopened.Collection();
    ASSERT_EQ(r.FormularCount, 2);
    EXPECT_EQ(r.FormularNames[1], "Kill / Deaths");
    EXPECT_EQ(r.FormularNames[2], "Frags twice");
    // Three elements in all: the first formula has three and the second none.
    EXPECT_EQ(r.FormularElementCount, 3);
    // Naming a formula "Frags" left the built-in category's name and its sum setting alone.
    EXPECT_EQ(r.TypeOfScoreNames[TypeId::Frags], "Frags");
    EXPECT_EQ(r.TypeAvOrSum[TypeId::Frags], Sum);
    EXPECT_EQ(r.TypeOfScoreNames[static_cast<std::size_t>(frags)], "Frags twice");
    EXPECT_EQ(r.TypeAvOrSum[static_cast<std::size_t>(frags)], Average);
    EXPECT_EQ(r.TypeOrder[1], TypeId::Frags);
    EXPECT_EQ(r.TypeOrder[2], TypeId::Kill);
    EXPECT_FALSE(r.TypeDisplay[TypeId::Skill]);
    // The minimum given as the text "1" is stored as the number 1.
    EXPECT_EQ(r.TypeDispMin[TypeId::Kill], 1);
    ASSERT_EQ(reopened.RecalculateAndDisplay(), views::DisplayOutcome::Done);
    EXPECT_EQ(Cell(reopened.Controls().Players, "Alpha", "Kill / Deaths"), "2.4");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_TRUE(again.messages.empty()) << again.messages.front();
}

} // namespace
