/*
 * Tests choosing log files and the select-log form. SelectLogFiles turns the picked paths into a
 * selection. SelectLogForm is built from the data-file rows, the remembered options and that
 * selection. It is then driven by ChooseGame, ChooseLogType and the name setters before Check and
 * ApplyTo. Rows and Remembering supply the fixed inputs, and ClearLogOut is checked against a
 * temporary home folder.
 */
#include "logimport/LogSelection.h"
#include "store/KVOptions.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logimport::DeathDataFileRow;
using logimport::SelectLogForm;

// Two game names differ only in letter case. The rows are ordered by file name rather than by game
// or caption, so any grouping and sorting seen below is the form's own.
std::vector<DeathDataFileRow> Rows()
{
    // As LoadDeathDataFiles lists them: by file name.
    return {{"Quake 2", "Deathmatch", "a-q2dm.kvl"},
            {"Quake 1", "Standard", "b-q1.kvl"},
            {"quake 1", "Other", "c-lower.kvl"},
            {"Quake 2", "CTF", "d-q2ctf.kvl"},
            {"Quake 2", "Rocket Arena", "e-q2ra.kvl"}};
}

logimport::LogFileSelection OneLog(const std::string& path = "/logs/cup.final.log")
{
    // Dereferenced unchecked: the tests show SelectLogFiles gives no value only for an empty list.
    return *logimport::SelectLogFiles({path});
}

store::KVOptions Remembering(const std::string& dataFile, int logType = 0)
{
    store::KVOptions options;
    options.DeathDataFileName = dataFile;
    options.LogType = static_cast<std::int16_t>(logType);
    return options;
}

TEST(SelectLogFiles, OneLogProposesItsNameAndSeveralShareTheirFolder)
{
    EXPECT_FALSE(logimport::SelectLogFiles({}).has_value());

    const auto one = OneLog();
    EXPECT_EQ(one.SelectedLogs, std::vector<std::string>{"/logs/cup.final.log"});
    // LogDir keeps the trailing slash for a single log but not for several: "/logs/" here,
    // "/var/logs" below.
    EXPECT_EQ(one.LogDir, "/logs/");
    // The proposed game name is the file name up to its first dot, so cup.final.log gives cup; a
    // name without a dot is taken whole.
    EXPECT_EQ(one.GameName, "cup");
    EXPECT_TRUE(one.GameNameEnabled);
    EXPECT_EQ(one.LogLocation, "/logs/cup.final.log");
    EXPECT_EQ(OneLog("/logs/noext").GameName, "noext");

    std::vector<std::string> chosen;
    // 250 paths are picked, but only the first MaxSelectedLogs are kept. The last kept path is
    // log199, so that limit is 200.
    for (int k = 0; k < 250; ++k)
        chosen.push_back("/var/logs/log" + std::to_string(k) + ".log");
    const auto many = *logimport::SelectLogFiles(chosen);
    ASSERT_EQ(many.SelectedLogs.size(), logimport::MaxSelectedLogs);
    EXPECT_EQ(many.SelectedLogs.back(), "/var/logs/log199.log");
    EXPECT_EQ(many.LogDir, "/var/logs");
    EXPECT_EQ(many.GameName, logimport::MultipleLogsGameName);
    EXPECT_FALSE(many.GameNameEnabled);
    EXPECT_EQ(many.LogLocation, logimport::MultipleLogsNote);
}

TEST(SelectLogForm, TheGameFamilyEnablesTheLogKinds)
{
    using Kinds = std::array<bool, logimport::LogKindCount>;
    const struct
    {
        const char* game;
        int family;
        Kinds enabled;
    } cases[] = {
        {"Quake 1", 0, {true, false, false, true, false, true}},
        {"Quake 2", 1, {true, true, true, false, true, true}},
        {"quake 1", 2, {true, false, false, false, false, true}}, // the name counts exactly
    };
    SelectLogForm form(Rows(), Remembering(""), OneLog());
    for (const auto& c : cases) {
        // Games() is searched by exact text, and the position found is what ChooseGame takes.
        const auto game = std::find(form.Games().begin(), form.Games().end(), c.game);
        ASSERT_NE(game, form.Games().end()) << c.game;
        form.ChooseGame(static_cast<int>(game - form.Games().begin()));
        EXPECT_EQ(form.GameFamily(), c.family) << c.game;
        EXPECT_EQ(form.EnabledKinds(), c.enabled) << c.game;
    }
    // A disabled kind chosen before stays chosen.
    form.ChooseLogType(4);
    form.ChooseGame(0);
    EXPECT_EQ(form.LogType(), 4);
}

TEST(SelectLogForm, ListsGamesOnceAndTheirDataFilesSorted)
{
    const SelectLogForm form(Rows(), Remembering(""), OneLog());
    // Each game is listed once, with "quake 1" between "Quake 1" and "Quake 2". A game's data
    // files are sorted by caption, so ChooseGame(2) picks Quake 2, and its first caption, CTF,
    // chooses d-q2ctf.kvl.
    EXPECT_EQ(form.Games(), (std::vector<std::string>{"Quake 1", "quake 1", "Quake 2"}));
    // The copy is changed so that the const original keeps its first choice.
    SelectLogForm q2 = form;
    q2.ChooseGame(2);
    EXPECT_EQ(q2.DataFiles(), (std::vector<std::string>{"CTF", "Deathmatch", "Rocket Arena"}));
    ASSERT_NE(q2.ChosenDataFile(), nullptr);
    EXPECT_EQ(q2.ChosenDataFile()->FileName, "d-q2ctf.kvl");
}

TEST(SelectLogForm, TheRememberedDataFileIsChosenCaseBlind)
{
    // E-Q2RA.KVL matches e-q2ra.kvl regardless of letter case, so the form opens on Quake 2 with
    // that file's caption as its patch name.
    const SelectLogForm form(Rows(), Remembering("E-Q2RA.KVL"), OneLog());
    EXPECT_EQ(form.Games()[static_cast<std::size_t>(form.Game())], "Quake 2");
    ASSERT_NE(form.ChosenDataFile(), nullptr);
    EXPECT_EQ(form.ChosenDataFile()->FileName, "e-q2ra.kvl");
    EXPECT_EQ(form.PatchName(), "Rocket Arena");

    // A file that is gone: the first game and its first file.
    const SelectLogForm gone(Rows(), Remembering("missing.kvl"), OneLog());
    EXPECT_EQ(gone.Game(), 0);
    ASSERT_NE(gone.ChosenDataFile(), nullptr);
    EXPECT_EQ(gone.ChosenDataFile()->FileName, "b-q1.kvl");
}

TEST(SelectLogForm, ThePatchBoxServesClientLogsAndDemosOnly)
{
    // Only codes 0 and 4 show the patch box. For every other kind the name reads empty and a typed
    // name is not handed to the import.
    SelectLogForm form(Rows(), Remembering("a-q2dm.kvl", 0), OneLog());
    EXPECT_TRUE(form.PatchBoxVisible());
    EXPECT_EQ(form.PatchNameForImport(), "Deathmatch");
    for (int kind : {1, 2, 3, 5}) {
        form.ChooseLogType(kind);
        EXPECT_FALSE(form.PatchBoxVisible()) << kind;
        EXPECT_EQ(form.PatchName(), "") << kind;
        form.SetPatchName("typed");
        EXPECT_EQ(form.PatchNameForImport(), "") << kind;
    }
    form.ChooseLogType(4);
    EXPECT_TRUE(form.PatchBoxVisible());
    form.SetPatchName("typed");
    EXPECT_EQ(form.PatchNameForImport(), "typed");

    // Opening with a kind that takes no patch name: the box starts empty.
    EXPECT_EQ(SelectLogForm(Rows(), Remembering("a-q2dm.kvl", 1), OneLog()).PatchName(), "");
}

TEST(SelectLogForm, OkNeedsAGameAndKeepsTheChoicesWithTheOptions)
{
    // No data file in the program folder: no game, whatever the kind.
    for (int kind = 0; kind < logimport::LogKindCount; ++kind) {
        // Without rows Check returns the ChooseAGame text for every kind, even with a data file
        // remembered.
        SelectLogForm empty({}, Remembering("Quake1Data.kvl"), OneLog());
        empty.ChooseLogType(kind);
        EXPECT_EQ(empty.Check(), std::string(logimport::ChooseAGame)) << kind;
    }

    SelectLogForm form(Rows(), Remembering("b-q1.kvl", 2), OneLog());
    form.ChooseLogType(3);
    // Code 3 is enabled for Quake 1, so Check finds nothing to report.
    EXPECT_EQ(form.Check(), std::nullopt);
    store::KVOptions options = Remembering("other.kvl", 0);
    // ApplyTo overwrites the options' kind and data file with the form's choices, and with Quake 1
    // chosen it writes 0 into Quake1Or2Log.
    form.ApplyTo(options);
    EXPECT_EQ(options.LogType, 3);
    EXPECT_EQ(options.Quake1Or2Log, 0);
    EXPECT_EQ(options.DeathDataFileName, "b-q1.kvl");
}

TEST(SelectLogForm, AnEditedGameNameNamesTheGameOfASingleLog)
{
    SelectLogForm one(Rows(), Remembering(""), OneLog());
    EXPECT_EQ(one.GameOfSingleLog(), "cup");
    one.SetGameName("Summer Cup");
    EXPECT_EQ(one.GameOfSingleLog(), "Summer Cup");
    // Blank-only text gives no game name, just as any selection of more than one log does.
    one.SetGameName("  ");
    EXPECT_EQ(one.GameOfSingleLog(), std::nullopt); // the log's own name then

    const SelectLogForm several(Rows(), Remembering(""), *logimport::SelectLogFiles({"/l/a.log", "/l/b.log"}));
    EXPECT_EQ(several.GameOfSingleLog(), std::nullopt);
}

TEST(ClearLogOut, EmptiesAnOldErrorFileAndMakesNoNewOne)
{
    testsupport::TempHome home;
    // With no logout.tmp present, ClearLogOut does not create one.
    logimport::ClearLogOut(home.path());
    EXPECT_FALSE(std::filesystem::exists(home.path() / "logout.tmp"));
    home.Write("logout.tmp", "Error: old line\r\n");
    logimport::ClearLogOut(home.path());
    // An existing file is kept but overwritten, so it holds just "\r\r\n".
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "logout.tmp"), "\r\r\n");
}

} // namespace
