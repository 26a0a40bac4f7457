/*
 * Tests the tab-separated export of a view grid: its text form on its own, a Ranking grid written
 * by MnTab_Click into qresults.xls under the data folder, and a write failure reported as one user
 * message.
 */
#include "ViewsFixture.h"

#include "support/TempHome.h"
#include "views/GridExports.h"
#include "views/RankingView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace viewstest;
namespace fs = std::filesystem;

// A 1 x 1 grid holding only the given text, enough input for the export without building a
// collection.
views::GridModel OneCellGrid(const std::string& text)
{
    views::GridModel grid;
    grid.SetRows(1);
    grid.SetCols(1);
    grid.SetTextMatrix(0, 0, text);
    return grid;
}

// Each export line ends in CR LF: a Game line, a Map line, then each row with a tab after every
// cell, so one cell "x" gives "x\t".
TEST(GridExports, LinesOfTheTabTable)
{
    EXPECT_EQ(views::GridAsTabTable(OneCellGrid("x"), "All Games", "All Maps"),
              "Game: All Games\r\nMap: All Maps\r\nx\t\r\n");
}

// A name with markup characters must reach the file exactly as stored; finding "\t<b>Eve&\t" shows
// it was written unescaped as its own cell.
TEST(GridExports, TheTabTableWritesNamesAsTheyAre)
{
    testsupport::TempHome home;
    CollectionBuilder b;
    const Id eve = b.AddPlayer("<b>Eve&");
    const Id bob = b.AddPlayer("Bob");
    b.AddMap({GameStart(0), Kill(eve, bob, 10), GameEnd(600)});
    // DataDir carries a trailing slash and the folder is made first; the export file is expected
    // directly inside it.
    b.c.KVOptions.DataDir = (home.path() / "data").string() + "/";
    fs::create_directories(home.path() / "data");
    Views v(b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);

    const views::GridExportResult tab = views::MnTab_Click(v.grid(), b.c.KVOptions, home.path(), "g", "m", v.ui);
    ASSERT_TRUE(tab.Written) << tab.Message;
    EXPECT_NE(testsupport::ReadFileBytes(home.path() / "data" / "qresults.xls").find("\t<b>Eve&\t"), std::string::npos);
    // A successful export shows no message.
    EXPECT_TRUE(v.ui.messages.empty());
}

TEST(GridExports, AFileThatCannotBeWrittenIsReported)
{
    testsupport::TempHome home;
    store::KVOptions options;
    // The data folder is a file: nothing can be written below it.
    home.Write("blocked", "x");
    options.DataDir = (home.path() / "blocked").string() + "/";
    testsupport::RecordingUserInterface ui;
    const views::GridExportResult tab = views::MnTab_Click(OneCellGrid("x"), options, home.path(), "", "", ui);
    EXPECT_FALSE(tab.Written);
    // Exactly one message is shown, and it names the file.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("qresults.xls"), std::string::npos);
}

} // namespace
