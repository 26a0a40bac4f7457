/*
 * Drives log imports the way the window's dialogs do and checks what lands in the collection, the
 * selection and the Ranking grid. Each test starts with a new collection and a logs folder in a
 * temporary home. Log copies a test log into that folder, and Import passes the files through
 * ChooseLogFiles, then the SelectLogForm (log kind and an optional game name), then
 * ImportSelectedLogs. Other tests call ImportLogs directly to see the state before
 * RefreshAfterImport, or set the selection by hand before RecalculateAndDisplay.
 */
#include "logimport/StdLogReader.h"
#include "program/LogImport.h"
#include "shared/ProgramFolder.h"
#include "store/Collection.h"
#include "support/SeededFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"
#include "support/TestData.h"
#include "views/DatabaseInfo.h"
#include "views/ViewDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::Data;

struct LogImportFixture : ::testing::Test
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program{testsupport::SeededProgramFolder(), ui};
    fs::path logs = home.path() / "logs";

    void SetUp() override
    {
        ASSERT_TRUE(program.New().has_value());
        fs::create_directories(logs);
    }

    fs::path Log(const std::string& fixture, const std::string& name)
    {
        // copy_file reports an error when the target exists, so each name may be used only once
        // per test.
        fs::copy_file(Data(fixture), logs / name);
        return logs / name;
    }

    // The dialogs answered: the files chosen, then the log kind and, when given, the game name.
    std::vector<logimport::LogImportResult> Import(const std::vector<fs::path>& files, int kind,
                                                   const std::string& gameName = {})
    {
        std::vector<std::string> chosen;
        for (const fs::path& file : files)
            chosen.push_back(file.string());
        const auto selection = program::ChooseLogFiles(program, chosen);
        // No selection, as when no file is chosen, gives no results at all.
        if (!selection)
            return {};
        logimport::SelectLogForm form = program::SelectLogFormFor(program, *selection);
        form.ChooseLogType(kind);
        if (!gameName.empty())
            form.SetGameName(gameName);
        // The form must raise no complaint, or the import below would run on a form the dialog
        // would have refused.
        EXPECT_EQ(form.Check(), std::nullopt);
        return program::ImportSelectedLogs(program, form);
    }

    std::vector<std::string> Games() const
    {
        const store::Collection& c = program.Collection();
        // Only the first GameCount names count, since the vector may hold more entries than that.
        return {c.GameNames.begin(), c.GameNames.begin() + c.GameCount};
    }
};

TEST_F(LogImportFixture, ASingleLogIsStoredUnderTheEditedGameAndTheTableShowsIt)
{
    const auto results = Import({Log("logimport/two-maps-crlf.log", "cup.log")}, 1, "Summer Cup");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].MapsStored, 2);
    EXPECT_EQ(Games(), std::vector<std::string>{"Summer Cup"});
    EXPECT_EQ(program.Collection().MapCount, 2);
    EXPECT_TRUE(program.Collection().DataBaseChanged);
    EXPECT_EQ(program.Options().LogType, 1);
    // The folder of the imported log is remembered with a trailing slash, and so is the log kind.
    EXPECT_EQ(program.Options().LogDir, logs.string() + "/");
    // The tree was rebuilt with the newest game chosen, and the table counts it with the new players.
    EXPECT_EQ(program.Selection().SelectedGameID, program.Collection().GameIDs[0]);
    EXPECT_EQ(program.Controls().TreeView1.Selected, 1);
    bool alicia = false;
    const views::GridModel& grid = program.Controls().Players;
    for (shared::Index r = grid.FixedRows; r < grid.Rows(); ++r)
        alicia = alicia || grid.TextMatrix(r, 1) == "Alicia";
    EXPECT_TRUE(alicia);
}

// Each map an import stores becomes the chosen map: the Edit commands on "This Map" and the next
// calculation act on it until the refresh after the import chooses anew.
TEST_F(LogImportFixture, TheMapJustStoredIsTheChosenMapUntilTheRefresh)
{
    const auto results =
        program.ImportLogs({{Log("logimport/two-maps-crlf.log", "cup.log").string()}, "", 1, std::nullopt});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].MapsStored, 2);
    const store::Collection& c = program.Collection();
    const shared::SelectionState& s = program.Selection();
    // Without a refresh, the selection still points at the second map, index 1, with no game
    // chosen.
    EXPECT_EQ(s.SelectedMapID, c.MapIDs[1]);
    EXPECT_EQ(s.SelectedMapIndex, 1);
    EXPECT_EQ(s.SelectedGameID, -1);

    // The second map's players alone: Carol played only the first.
    program.RecalculateAndDisplay(true, true);
    std::vector<std::string> names;
    const views::GridModel& grid = program.Controls().Players;
    for (shared::Index r = grid.FixedRows; r < grid.Rows(); ++r)
        if (!grid.TextMatrix(r, 1).empty() && grid.TextMatrix(r, 1) != "Totals / Av.")
            names.push_back(grid.TextMatrix(r, 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alicia", "Bob"}));

    program::RefreshAfterImport(program);
    EXPECT_EQ(s.SelectedMapID, -1);
}

TEST_F(LogImportFixture, NoFileChosenSaysSoAndImportsNothing)
{
    EXPECT_FALSE(program::ChooseLogFiles(program, {}).has_value());
    // Exactly one message, and nothing is imported.
    EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(logimport::NoFileSelected)});
    EXPECT_EQ(program.Collection().GameCount, 0);
}

TEST_F(LogImportFixture, ALogOfTheWrongKindStoresNothingAndKeepsWhatWasThere)
{
    // The first import stores two maps; each failed import below must leave that count at 2.
    ASSERT_EQ(Import({Log("logimport/two-maps-crlf.log", "first.log")}, 1)[0].MapsStored, 2);
    const fs::path lfLog = Log("logimport/two-maps-lf.log", "linux.log");
    const fs::path q3Log = Log("logimport/q3/two-maps.log", "games.log");
    const fs::path text = home.Write("logs/notes.log", "just some notes\nnothing else\n");

    struct Case
    {
        fs::path log;
        int kind;
        std::string message;
    };
    for (const Case& c :
         {Case{q3Log, 1, "Log type is incorrect!"}, Case{text, 5, "is not read as a Quake III Arena server log"}}) {
        // Messages are cleared for each case, so a case is checked only against its own messages.
        ui.messages.clear();
        const auto results = Import({c.log}, c.kind);
        ASSERT_EQ(results.size(), 1u) << c.log;
        EXPECT_EQ(results[0].MapsStored, 0) << c.log;
        bool told = false;
        for (const std::string& message : ui.messages)
            told = told || message.find(c.message) != std::string::npos;
        EXPECT_TRUE(told) << c.log << ": " << (ui.messages.empty() ? "no message" : ui.messages.back());
        EXPECT_EQ(program.Collection().MapCount, 2) << c.log;
    }

    // The Linux log read as what it is.
    EXPECT_EQ(Import({lfLog}, 2)[0].MapsStored, 2);
    EXPECT_EQ(program.Collection().MapCount, 4);
}

TEST_F(LogImportFixture, DatabaseInfoCountsEveryMapWhateverWasShownBefore)
{
    Import({Log("logimport/two-maps-crlf.log", "cup.log"), Log("mainwindow/reference.log", "ref.log")}, 1);
    store::Collection& c = program.Collection();
    // The two-map log plus the reference log give at least three maps.
    ASSERT_GE(c.MapCount, 3);

    // Each map shown alone; their sums add up to the totals.
    views::DatabaseInfoCounts perMap;
    for (shared::Index m = 0; m < c.MapCount; ++m) {
        // Game, map ID and index are set together, so each recalculation covers that one map
        // alone.
        program.Selection().SelectedGameID = c.MapGameIDs[static_cast<std::size_t>(m)];
        program.Selection().SelectedMapID = c.MapIDs[static_cast<std::size_t>(m)];
        program.Selection().SelectedMapIndex = m;
        program.RecalculateAndDisplay();
        const auto counts = views::CountDatabaseInfo(c, program.Results());
        perMap.TotalFrags += counts.TotalFrags;
        perMap.TotalCTF += counts.TotalCTF;
    }
    const views::DatabaseInfoCounts info = views::UpDateInfo(program.View());
    EXPECT_EQ(info.Games, 2);
    EXPECT_EQ(info.Maps, c.MapCount);
    EXPECT_EQ(info.Players, c.PlayerCount);
    EXPECT_EQ(info.TotalFrags, perMap.TotalFrags);
    EXPECT_EQ(info.TotalCTF, perMap.TotalCTF);
    EXPECT_GT(info.TotalCTF, 0);
    EXPECT_EQ(info.TotalPoints, info.TotalFrags + info.TotalCTF);
    EXPECT_EQ(info.DbEntries, c.FragListCount);
    // Counting the info left no map or game chosen, though the loop had left the last map
    // selected.
    EXPECT_EQ(program.Selection().SelectedMapIndex, -1);
    EXPECT_EQ(program.Selection().SelectedGameID, -1);

    // A deleted player keeps his id without a name: not counted.
    c.PlayerNames[1].clear();
    EXPECT_EQ(views::CountDatabaseInfo(c, program.Results()).Players, c.PlayerCount - 1);
}

// Lines the reader left out are told after the import, each with its place, or their frags would
// be missing without a word.
TEST_F(LogImportFixture, LinesLeftOutAreToldWithTheirPlace)
{
    const fs::path log = Log("logimport/two-maps-crlf.log", "cup.log");
    std::string bytes = testsupport::ReadFileBytes(log);
    const std::size_t third = bytes.find("\r\n", bytes.find("\r\n", bytes.find("\r\n") + 2) + 2) + 2;
    bytes.insert(third, std::string(70 * 1024, 'x') + "\r\n");
    std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;
    const std::size_t before = ui.messages.size();
    const auto results = Import({log}, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].MapsStored, 2);
    EXPECT_EQ(results[0].SkippedLines(), 1);
    // Exactly one new message for the one line left out, giving its file and line number and the
    // reader's reason.
    ASSERT_EQ(ui.messages.size(), before + 1);
    EXPECT_EQ(ui.messages.back(), "1 line of the log could not be used and was left out:\n" + log.string() +
                                      ", line 4: " + logimport::StdLogText::LineTooLong);
}

} // namespace
