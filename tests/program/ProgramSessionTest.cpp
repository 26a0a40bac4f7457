#include "export/AutoExecFixture.h"
#include "program/Program.h"
#include "shared/ProgramFolder.h"
#include "shared/ProgramIni.h"
#include "store/CollectionLock.h"
#include "store/SqliteHolders.h"
#include "support/SeededFolder.h"
#include "support/SiteRanking.h"
#include "support/RecordingUserInterface.h"
#include "support/SqliteFiles.h"
#include "support/TempHome.h"
#include "support/TestData.h"
#include "views/ViewDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

namespace {

using testsupport::Data;

// The names column of a table view's grid below its fixed rows.
std::set<std::string> NamesColumn(const views::GridModel& grid)
{
    std::set<std::string> names;
    for (shared::Index r = grid.FixedRows; r < grid.Rows(); ++r)
        names.insert(grid.TextMatrix(r, 1));
    return names;
}

std::vector<std::string> MapNames(const store::Collection& collection)
{
    std::vector<std::string> names;
    for (shared::Index m = 0; m < collection.MapCount; ++m)
        names.push_back(views::MapNameAt(collection, m));
    std::sort(names.begin(), names.end());
    return names;
}

// The sort category a collection file stores for its site.
long long StoredSiteSort(const fs::path& file)
{
    store::dao::Database db;
    EXPECT_TRUE(db.OpenForReading(file).has_value()) << file;
    const auto sort = db.GetProperty("SortBy");
    EXPECT_TRUE(sort.has_value()) << file;
    return sort ? sort->Val.AsLong() : -1;
}

} // namespace

TEST(ProgramSession, NewImportDisplayExportSaveAndReopen)
{
    testsupport::TempHome home;
    const fs::path folder = testsupport::SeededProgramFolder(); // seeded with the shipped templates
    testsupport::RecordingUserInterface ui;
    program::Program program(folder, ui);

    ASSERT_TRUE(program.New().has_value());
    EXPECT_NE(program.Collection().DataBaseFileName.find("[Untitled].kvd"), std::string::npos);

    // Two logs, one of them with two maps; the standard-log reader takes both.
    const fs::path logs = home.path() / "logs";
    fs::create_directories(logs);
    fs::copy_file(Data("logimport/two-maps-crlf.log"), logs / "cup.log");
    fs::copy_file(Data("export/server1.log"), logs / "server1.log");
    const auto imported =
        program.ImportLogs({{(logs / "cup.log").string(), (logs / "server1.log").string()}, "", 1, std::nullopt});
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].MapsStored, 2);
    EXPECT_EQ(imported[1].MapsStored, 1);
    EXPECT_TRUE(program.Collection().DataBaseChanged);
    const std::vector<std::string> maps = MapNames(program.Collection());
    EXPECT_EQ(maps, (std::vector<std::string>{"q2ctf1", "q2dm1", "q2dm3"}));

    // The import leaves its last map chosen. With all games chosen (the tree's root), the Ranking
    // view has every player of both logs as a row of the main grid.
    shared::SelectionState& selection = program.Selection();
    EXPECT_EQ(selection.SelectedMapID, program.Collection().MapIDs[2]);
    selection.SelectedGameID = selection.SelectedMapID = selection.SelectedMapIndex = -1;
    EXPECT_EQ(program.RecalculateAndDisplay(), views::DisplayOutcome::Done);
    const std::set<std::string> rows = NamesColumn(program.Controls().Players);
    for (const char* name : {"Alicia", "Bob", "Carol", "Ranger", "Grunt", "Visor"})
        EXPECT_TRUE(rows.count(name)) << name;

    // The template site of the new collection.
    const fs::path site = home.path() / "site";
    fs::create_directories(site);
    program.Options().HTMLDir = site.string() + "/";
    program.Options().ExRanking = 1;
    EXPECT_EQ(program.Export({}), exporting::ExportOutcome::Done);
    const std::string frontPage = ReadFileBytes(site / "indmain.html");
    EXPECT_NE(frontPage.find("rank0.html"), std::string::npos) << frontPage;
    EXPECT_NE(ReadFileBytes(site / "rank0.html").find("Visor"), std::string::npos);

    // Save As names the collection, makes its folder the data folder and writes the INI file.
    const fs::path saved = home.path() / "kept" / "cup.kvd";
    fs::create_directories(saved.parent_path());
    ASSERT_TRUE(program.SaveAs(saved.string()).has_value());
    EXPECT_FALSE(program.Collection().DataBaseChanged);
    EXPECT_EQ(program.Options().DataDir, saved.parent_path().string() + "/");
    EXPECT_EQ(program.Ini().RecentDatabases.front(), saved.string());
    EXPECT_TRUE(program.Quit());
    EXPECT_FALSE(fs::exists(folder / store::WorkingCopyName));

    // A second start finds the collection in the INI file and reopens it whole.
    testsupport::RecordingUserInterface again;
    program::Program reopened(folder, again);
    ASSERT_EQ(reopened.LoadIni(), shared::IniLoadOutcome::Read);
    EXPECT_EQ(reopened.Ini().DataBaseFileName, saved.string());
    ASSERT_EQ(reopened.Open(reopened.Ini().DataBaseFileName), store::LoadResult::Opened);
    EXPECT_EQ(MapNames(reopened.Collection()), maps);
    EXPECT_EQ(reopened.Collection().PlayerCount, program.Collection().PlayerCount);
    EXPECT_EQ(reopened.Collection().FragListCount, program.Collection().FragListCount);
    EXPECT_EQ(reopened.Options().ExRanking, 1);
    EXPECT_EQ(reopened.RecalculateAndDisplay(), views::DisplayOutcome::Done);
    EXPECT_EQ(NamesColumn(reopened.Controls().Players), rows);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

// A new collection's site ranks its players by frags. Collections of earlier versions store
// Suicide, which nobody chose: they keep it as they keep every other sort their user may have
// chosen, but a new collection made while one of them is open does not take it over; a chosen one
// it does.
TEST(ProgramSession, ANewCollectionsSiteRanksByFragsAndAStoredSortIsKept)
{
    using shared::TypeOfScoreId::FPH;
    using shared::TypeOfScoreId::Frags;
    using shared::TypeOfScoreId::Kill;
    using shared::TypeOfScoreId::Suicide;
    testsupport::TempHome home;
    const fs::path folder = testsupport::SeededProgramFolder();
    const std::string log = Data("export/suicides.log").string();
    const fs::path site = home.path() / "site";
    fs::create_directories(site);
    {
        testsupport::RecordingUserInterface ui;
        program::Program program(folder, ui);
        ASSERT_TRUE(program.New().has_value());
        EXPECT_EQ(program.Options().SortBy, Frags);
        EXPECT_EQ(StoredSiteSort(program.Collection().DataBaseFileName), Frags);
        ASSERT_EQ(program.ImportLogs({{log}, "", 1, std::nullopt}).at(0).MapsStored, 1);
        program.Options().HTMLDir = site.string() + "/";
        program.Options().ExRanking = 1;
        ASSERT_EQ(program.Export({}), exporting::ExportOutcome::Done);
        const std::string ranking = ReadFileBytes(site / "rank0.html");
        EXPECT_NE(ranking.find("<H1>Ranking by Frags</H1>"), std::string::npos) << ranking;
        // Frags 9, 6, 1 and -4; by suicides Sarge, with 5, would come first.
        EXPECT_EQ(testsupport::RankingRows(ranking), (std::vector<std::string>{"Ranger", "Visor", "Grunt", "Sarge"}));
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    }

    struct Case
    {
        std::int16_t stored; // the sort of the collection open before File > New
        std::int16_t made;   // the new collection's
    };
    for (const Case c : {Case{Suicide, Frags}, Case{FPH, FPH}, Case{Kill, Kill}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        const fs::path file = home.path() / ("sort" + std::to_string(c.stored) + ".kvd");
        testsupport::RecordingUserInterface ui;
        {
            program::Program earlier(folder, ui);
            ASSERT_TRUE(earlier.New().has_value());
            earlier.Options().SortBy = c.stored;
            earlier.ImportLogs({{log}, "", 1, std::nullopt});
            ASSERT_TRUE(earlier.SaveAs(file.string()).has_value());
            ASSERT_TRUE(earlier.Quit());
        }
        program::Program program(folder, ui);
        ASSERT_EQ(program.Open(file.string()), store::LoadResult::Opened);
        EXPECT_EQ(program.Options().SortBy, c.stored);
        program.Collection().DataBaseChanged = true;
        ASSERT_TRUE(program.Save().has_value());
        EXPECT_EQ(StoredSiteSort(file), c.stored);

        ASSERT_TRUE(program.New().has_value());
        EXPECT_EQ(program.Options().SortBy, c.made);
        EXPECT_EQ(StoredSiteSort(program.Collection().DataBaseFileName), c.made);
        EXPECT_EQ(StoredSiteSort(file), c.stored);
        ASSERT_TRUE(program.Quit());
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    }
}

TEST(ProgramSession, AFailedSaveAsKeepsTheNameTheFolderAndTheChanges)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program(testsupport::SeededProgramFolder(), ui);
    ASSERT_TRUE(program.New().has_value());
    const std::string untitled = program.Collection().DataBaseFileName;
    const std::string dataDir = program.Options().DataDir;
    program.Collection().DataBaseChanged = true;

    program.Hooks().DataBase.BeforeReplace = [](const fs::path&) -> store::dao::Status {
        return store::dao::Fail(store::dao::ErrorNumber::DiskError, "disk full");
    };
    const fs::path target = home.path() / "elsewhere" / "cup.kvd";
    fs::create_directories(target.parent_path());
    EXPECT_FALSE(program.SaveAs(target.string()).has_value());
    EXPECT_EQ(program.Collection().DataBaseFileName, untitled);
    EXPECT_EQ(program.Options().DataDir, dataDir);
    EXPECT_TRUE(program.Collection().DataBaseChanged);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(program.Ini().RecentDatabases.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("disk full"), std::string::npos) << ui.messages[0];
}

// A save never puts a new file in place of a collection another program has open through SQLite:
// that program would go on writing, and in WAL mode SQLite would play its next change into the new
// file. Nor once that program has closed it, having written into it: its work would be erased.
// Nothing is lost: the changes stay unsaved until a save under a name the person chooses.
TEST(ProgramSession, ASaveLeavesACollectionAnotherProgramHasOpenAsItIs)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program(testsupport::SeededProgramFolder(), ui);
    const fs::path file = home.path() / "cup.kvd";
    testsupport::MakeEmptyCollection(file, 0);
    ASSERT_EQ(program.Open(file.string()), store::LoadResult::Opened);
    const auto imported = program.ImportLogs({{Data("export/server1.log").string()}, "", 1, std::nullopt});
    ASSERT_EQ(imported.size(), 1u);
    ASSERT_EQ(imported[0].MapsStored, 1);

    testsupport::SqliteHolder other(file, testsupport::SqliteHolder::Mode::Wal);
    const std::string before = ReadFileBytes(file);
    ui.messages.clear();
    EXPECT_FALSE(program.Save().has_value());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(store::HeldBySqliteMessage(file)), std::string::npos) << ui.messages[0];
    EXPECT_TRUE(program.Collection().DataBaseChanged);
    EXPECT_TRUE(ReadFileBytes(file) == before) << "the collection changed";
    EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));
    EXPECT_TRUE(other.Write());
    EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
    EXPECT_TRUE(other.Close());
    EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
    EXPECT_EQ(testsupport::Count(file, "SELECT count(*) FROM other_tool"), 1);

    // Closed there, the file holds that program's row: a save leaves it, for its caller to word.
    ui.messages.clear();
    const store::dao::Status refused = program.Save();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().Number, store::dao::ErrorNumber::ChangedElsewhere);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(program.Collection().DataBaseChanged);
    EXPECT_EQ(testsupport::Count(file, "SELECT count(*) FROM other_tool"), 1);
    EXPECT_EQ(testsupport::Count(file, "SELECT count(*) FROM Maps"), 0);

    // Under another name the work is saved, and the other program's file stays as it left it.
    const fs::path elsewhere = home.path() / "cup 2.kvd";
    ASSERT_TRUE(program.SaveAs(elsewhere.string()).has_value());
    EXPECT_EQ(program.Collection().DataBaseFileName, elsewhere.string());
    EXPECT_EQ(testsupport::Count(elsewhere, "SELECT count(*) FROM Maps"), 1);
    EXPECT_EQ(testsupport::Count(file, "SELECT count(*) FROM other_tool"), 1);
    // Save As over the file the collection came from, which the person chose and confirmed,
    // replaces it whatever another program did to it; the saves after it take that file for their
    // own.
    {
        testsupport::SqliteHolder again(elsewhere, testsupport::SqliteHolder::Mode::RollbackIdle);
        EXPECT_TRUE(again.Write());
    }
    EXPECT_FALSE(program.Save().has_value());
    ASSERT_TRUE(program.SaveAs(elsewhere.string()).has_value());
    EXPECT_EQ(testsupport::Count(elsewhere, "SELECT count(*) FROM other_tool"), -1);
    ASSERT_TRUE(program.Save().has_value());
    EXPECT_FALSE(program.Collection().DataBaseChanged);
    EXPECT_EQ(testsupport::IntegrityOf(elsewhere), "ok");
}

TEST(ProgramSession, MessagesGoWhereTheInterfaceInFrontSays)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface window, status;
    program::Program program(testsupport::SeededProgramFolder(), window);
    program.SetUserInterface(status);
    EXPECT_EQ(program.Open((home.path() / "missing.kvd").string()), store::LoadResult::FileMissing);
    program.SetUserInterface(window);
    program.View().Ui.Message("drawn");
    EXPECT_EQ(status.messages, std::vector<std::string>{std::string(store::CouldNotFindDataBaseMessage)});
    EXPECT_EQ(window.messages, std::vector<std::string>{"drawn"});
}

TEST(ProgramSession, AnUnattendedRunThatKeepsTheProgramOpenLeavesItsCollectionToTheWindows)
{
    testsupport::RunFolder folder;
    const fs::path database = folder.home.path() / "stats.kvd";
    testsupport::MakeEmptyCollection(database);
    fs::copy_file(Data("export/server1.log"), folder.home.path() / "logs" / "server1.log",
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> lines = folder.CompleteLines();
    lines[3] = "DeleteLogAfterReading=0";
    lines[6] = "ExportToHTML=0";
    lines[11] = "MinKillsOfPlayer=0";
    lines[26] = "SaveDataBase=0";
    lines[27] = "CloseKorvalo=0";
    folder.home.Write("run.kvc", testsupport::JoinCrLf(lines));

    testsupport::RecordingUserInterface window;
    program::Program program(folder.home.path(), window);
    program.LoadIni();
    std::ostringstream out;
    exporting::StatusSink status(out);
    const exporting::AutoExecRunResult result = program.RunUnattended("run.kvc", status, true);
    EXPECT_EQ(result.ExitStatus, 0) << out.str();
    EXPECT_TRUE(result.ProgramStaysOpen);
    EXPECT_FALSE(program.AutoExecRunning());

    // The windows go on with the run's collection, unsaved, and their own interface again.
    EXPECT_EQ(program.Collection().DataBaseFileName, database.string());
    EXPECT_EQ(program.Collection().MapCount, 1);
    EXPECT_TRUE(program.Collection().DataBaseChanged);
    // Held for the windows as the run held it: no other Korvalo imports into it meanwhile.
    auto other = store::CollectionFileLock::Take(database);
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error().Number, store::dao::ErrorNumber::FileInUse);
    EXPECT_EQ(program.Ini().RecentDatabases, std::vector<std::string>{database.string()});
    EXPECT_TRUE(window.messages.empty()) << window.messages.front();
    program.Ui().Message("back");
    EXPECT_EQ(window.messages, std::vector<std::string>{"back"});
    EXPECT_EQ(program.RecalculateAndDisplay(), views::DisplayOutcome::Done);
    EXPECT_TRUE(NamesColumn(program.Controls().Players).count("Ranger"));

    ASSERT_TRUE(program.Save().has_value());
    EXPECT_EQ(testsupport::Count(database, "SELECT count(*) FROM Maps"), 1);
}

// Somebody saved work under the name a new collection takes. A run with an empty line 1 makes no
// new collection over it: the file stays as it was, byte for byte and with its permissions, and
// the run ends non-zero saying why, and keeps its log.
TEST(ProgramSession, ARunMakesNoNewCollectionOverAnUntitledFileHoldingGames)
{
    testsupport::RunFolder run;
    const fs::path folder = run.home.path();
    const fs::path untitled = folder / store::UntitledName;
    {
        testsupport::RecordingUserInterface ui;
        program::Program earlier(folder, ui);
        ASSERT_TRUE(earlier.New().has_value());
        earlier.ImportLogs(
            {{Data("logimport/two-maps-crlf.log").string(), Data("export/server1.log").string()}, "", 1, std::nullopt});
        ASSERT_EQ(earlier.Collection().MapCount, 3);
        ASSERT_TRUE(earlier.SaveAs(untitled.string()).has_value());
        store::DeleteWorkingCopy(earlier.Collection());
    }
    fs::permissions(untitled, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    const std::string before = ReadFileBytes(untitled);

    const fs::path log = run.home.Write("logs/server1.log", testsupport::Fixture("server1.log"));
    auto lines = run.CompleteLines();
    lines[0] = "DatabaseFile=";
    lines[6] = "ExportToHTML=0";
    lines[26] = "SaveDataBase=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    std::ostringstream out;
    exporting::StatusSink status(out);
    testsupport::RecordingUserInterface window;
    program::Program program(folder, window);
    program.LoadIni();
    const exporting::AutoExecRunResult result = program.RunUnattended(file.string(), status, false);

    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_NE(out.str().find("No new database could be created: The file " + untitled.string() +
                             " holds a collection (games 2, maps 3) saved under the name a new database takes"),
              std::string::npos)
        << out.str();
    // Told once, by the run.
    const std::string told = out.str();
    EXPECT_EQ(told.find("holds a collection"), told.rfind("holds a collection")) << told;
    EXPECT_EQ(ReadFileBytes(untitled), before);
    EXPECT_EQ(fs::status(untitled).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::exists(log));
    EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
}

// An untitled file that cannot be read as a collection may still be somebody's work: it is not
// replaced either.
TEST(ProgramSession, ARunMakesNoNewCollectionOverAnUntitledFileItCannotRead)
{
    testsupport::RunFolder run;
    const fs::path folder = run.home.path();
    const fs::path untitled = folder / store::UntitledName;
    const std::string damaged = "SQLite format 3" + std::string(4096, '\x5a');
    run.home.Write(std::string(store::UntitledName), damaged);

    const fs::path log = run.home.Write("logs/server1.log", testsupport::Fixture("server1.log"));
    auto lines = run.CompleteLines();
    lines[0] = "DatabaseFile=";
    lines[6] = "ExportToHTML=0";
    lines[26] = "SaveDataBase=0";
    const fs::path file = run.home.Write("run.kvc", testsupport::JoinCrLf(lines));
    std::ostringstream out;
    exporting::StatusSink status(out);
    testsupport::RecordingUserInterface window;
    program::Program program(folder, window);
    program.LoadIni();
    const exporting::AutoExecRunResult result = program.RunUnattended(file.string(), status, false);

    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_NE(out.str().find("The file " + untitled.string() + " cannot be read as a collection"), std::string::npos)
        << out.str();
    EXPECT_EQ(ReadFileBytes(untitled), damaged);
    EXPECT_TRUE(fs::exists(log));
}

// A collection named relative to the current folder is kept by its whole path, so that the recent
// databases and the INI file name the same file from any folder; ".." after a symbolic link leads
// where the link's target is, as the system takes it.
TEST(ProgramSession, ARelativeCollectionPathIsMadeWhole)
{
    testsupport::TempHome home;
    const fs::path target = home.path() / "elsewhere" / "deep";
    fs::create_directories(target);
    fs::create_directory_symlink(target, home.path() / "link");
    struct InFolder
    {
        fs::path before = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
    } in(home.path());
    struct Case
    {
        std::string given;
        fs::path whole;
    };
    const std::vector<Case> cases = {
        {"coll/x.kvd", home.path() / "coll" / "x.kvd"},  {"./x.kvd", home.path() / "x.kvd"},
        {"coll//x.kvd", home.path() / "coll" / "x.kvd"}, {"link/../x.kvd", home.path() / "elsewhere" / "x.kvd"},
        {"/srv/stats/x.kvd", "/srv/stats/x.kvd"},        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(program::WholePath(c.given), c.whole.string());
    }

    // Opened by that path, the collection is named whole.
    fs::create_directories(home.path() / "coll");
    {
        testsupport::RecordingUserInterface ui;
        program::Program made(testsupport::SeededProgramFolder(), ui);
        ASSERT_TRUE(made.New().has_value());
        ASSERT_TRUE(made.SaveAs((home.path() / "coll" / "x.kvd").string()).has_value());
    }
    testsupport::RecordingUserInterface ui;
    program::Program p(testsupport::SeededProgramFolder(), ui);
    EXPECT_EQ(p.Open("coll/x.kvd"), store::LoadResult::Opened);
    const std::string whole = (home.path() / "coll" / "x.kvd").string();
    EXPECT_EQ(p.Collection().DataBaseFileName, whole);
}

// The INI file is written in code page 1252: the path of a collection that holds a character the
// code page lacks is left out of it (the recent list, the collection the next start opens), and
// the program says so where it names the collection: at a save in the windows, and once in the
// report of a run (whose relative path is made whole in a folder of such a name). A path the file
// holds is written and not spoken of.
TEST(ProgramSession, ACollectionPathTheIniFileCannotHoldIsSaid)
{
    struct Case
    {
        std::string folderName;
        bool held;
    };
    const std::vector<Case> cases = {{"Caf\xC3\xA9", true},
                                     {"\xC5\x81\xC3\xB3"
                                      "d\xC5\xBA",
                                      false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderName);
        testsupport::RunFolder folder;
        const fs::path database = folder.home.path() / c.folderName / "stats.kvd";
        fs::create_directories(database.parent_path());
        const std::string note = "The program INI file (written in the Windows-1252 code page) cannot hold the path " +
                                 database.string() +
                                 ": the list of recent databases leaves it out, and the next start does not open "
                                 "it by itself.";
        const auto iniNames = [&] {
            shared::ProgramIni read;
            EXPECT_EQ(shared::KorvaloIniLoad(folder.home.path(), read), shared::IniLoadOutcome::Read);
            return std::count(read.RecentDatabases.begin(), read.RecentDatabases.end(), database.string()) == 1 &&
                   read.DataBaseFileName == database.string();
        };
        {
            testsupport::RecordingUserInterface ui;
            program::Program program(folder.home.path(), ui);
            ASSERT_TRUE(program.New().has_value());
            ASSERT_TRUE(program.SaveAs(database.string()).has_value());
            EXPECT_EQ(ui.messages, c.held ? std::vector<std::string>{} : std::vector<std::string>{note});
            EXPECT_TRUE(program.Quit().Ok);
        }
        EXPECT_EQ(iniNames(), c.held);
        fs::remove(folder.home.path() / shared::ProgramIniFileName);

        // A run that opens and saves it says it once, in its report, and ends 0.
        fs::copy_file(Data("export/server1.log"), folder.home.path() / "logs" / "server1.log",
                      fs::copy_options::overwrite_existing);
        std::vector<std::string> lines = folder.CompleteLines();
        lines[0] = "DatabaseFile=stats.kvd";
        lines[3] = "DeleteLogAfterReading=0";
        lines[6] = "ExportToHTML=0";
        lines[11] = "MinKillsOfPlayer=0";
        folder.home.Write("run.kvc", testsupport::JoinCrLf(lines));
        const fs::path before = fs::current_path();
        fs::current_path(database.parent_path());
        testsupport::RecordingUserInterface window;
        program::Program program(folder.home.path(), window);
        std::ostringstream out;
        exporting::StatusSink status(out);
        const exporting::AutoExecRunResult result =
            program.RunUnattended((folder.home.path() / "run.kvc").string(), status, false);
        fs::current_path(before);
        EXPECT_EQ(result.ExitStatus, 0) << out.str();
        std::size_t told = 0;
        for (std::size_t at = out.str().find(note); at != std::string::npos; at = out.str().find(note, at + 1))
            ++told;
        EXPECT_EQ(told, c.held ? 0u : 1u) << out.str();
        EXPECT_EQ(iniNames(), c.held);
    }
}
