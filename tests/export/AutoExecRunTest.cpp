#include "export/AutoExecFixture.h"
#include "export/FakeAutoExecWork.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// The complete fixture with some lines replaced (keys are never read, so "Key=value" or a bare
// value both do), run against a fake store.
struct AutoExecCase
{
    RunFolder folder;
    std::vector<std::string> lines = folder.CompleteLines();
    FakeAutoExecWork work;
    std::ostringstream out;
    exporting::StatusSink status{out};
    exporting::AutoExecRunContext context{folder.home.path(), {}, false};

    AutoExecCase()
    {
        Set(7, "ExportToHTML=0");
        Set(28, "CloseKorvalo=1");
    }
    void Set(int line, const std::string& value) { lines[static_cast<std::size_t>(line - 1)] = value; }
    std::string Log() const { return folder.dir + "/logs/server1.log"; }
    std::string Db() const { return folder.dir + "/stats.kvd"; }

    exporting::AutoExecRunResult Go()
    {
        const auto file = folder.home.Write("run.kvc", JoinCrLf(lines));
        return exporting::RunAutoExec("run.kvc", context, work, status);
    }
};

} // namespace

TEST(AutoExecRun, ImportsSavesDeletesTheLogAndRemembersTheDatabase)
{
    AutoExecCase run;
    run.Set(13, "MinKillofMap=3");
    const auto result = run.Go();
    EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
    EXPECT_EQ(run.work.calls,
              (std::vector<std::string>{"open " + run.Db(), "import " + run.Log() + " 1 CTF 4.2", "save " + run.Db()}));
    EXPECT_EQ(run.work.minKills, 3);
    EXPECT_FALSE(fs::exists(run.Log()));
    EXPECT_FALSE(result.ProgramStaysOpen);
    EXPECT_EQ(run.status.Caption(), "Korvalo Autoexec Status");
    EXPECT_TRUE(run.status.Messages().empty());
    EXPECT_EQ(run.out.str(),
              "Read variables of autoexec config file.\nOK!\nLoading database!\nOK\n"
              "Summary: collection " +
                  run.Db() +
                  " (saved); imported games 1, maps 1, players 3, frag rows 4, skipped lines 0; no site written\n");

    // The save writes the program INI file with the database at the top of the recent list.
    shared::ProgramIni ini;
    ASSERT_EQ(shared::KorvaloIniLoad(run.folder.home.path(), ini), shared::IniLoadOutcome::Read);
    EXPECT_EQ(ini.DataBaseFileName, run.Db());
    EXPECT_EQ(ini.RecentDatabases, std::vector<std::string>{run.Db()});
}

TEST(AutoExecRun, AnIniFileThatCannotBeWrittenIsReportedAndTheSaveStands)
{
    AutoExecCase run;
    // A folder in the INI file's place: no rename can put the file there.
    fs::create_directories(run.folder.home.path() / shared::ProgramIniFileName / "x");
    const auto result = run.Go();
    EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
    EXPECT_TRUE(result.Saved);
    EXPECT_FALSE(fs::exists(run.Log()));
    ASSERT_EQ(run.status.Messages().size(), 1u) << run.out.str();
    EXPECT_TRUE(run.status.Messages()[0].starts_with("The program INI file could not be written: "))
        << run.status.Messages()[0];
}

TEST(AutoExecRun, FailuresKeepTheLogAndEndNonZero)
{
    struct Case
    {
        std::string what;
        std::function<void(AutoExecCase&)> setUp;
        std::vector<std::string> calls; // with @DB@ and @LOG@
        bool logDeleted;
        std::string summaryEnd;
    };
    const std::vector<Case> cases = {
        {"the import fails",
         [](AutoExecCase& r) { r.work.importFailures[r.Log()] = "Wrong log type, check autoexec!"; },
         {"open @DB@", "import @LOG@ 1 CTF 4.2"},
         false,
         "@DB@ (not saved); imported games 0, maps 0, players 0, frag rows 0, skipped lines 0; no site written"},
        {"the save fails",
         [](AutoExecCase& r) { r.work.saveMessage = "Could not save the database!"; },
         {"open @DB@", "import @LOG@ 1 CTF 4.2", "save @DB@"},
         false,
         "@DB@ (not saved); imported games 1, maps 1, players 3, frag rows 4, skipped lines 0; no site written"},
        {"the database cannot be opened",
         [](AutoExecCase& r) { r.work.openMessage = "Error loading database! Creating new!"; },
         {"open @DB@"},
         false,
         "no collection was opened; imported games 0, maps 0, players 0, frag rows 0, skipped lines 0; no site "
         "written"},
        {"the new database is untitled",
         [](AutoExecCase& r) { r.Set(1, "DatabaseFile="); },
         {"new", "import @LOG@ 1 CTF 4.2"},
         false,
         "/data/[Untitled].kvd (not saved); imported games 1, maps 1, players 3, frag rows 4, skipped lines 0; no site "
         "written"},
        {"the export fails: the maps are stored, so the log goes",
         [](AutoExecCase& r) {
             r.Set(7, "ExportToHTML=1");
             r.work.exportMessage = "The HTML export is not available yet.";
         },
         {"open @DB@", "import @LOG@ 1 CTF 4.2", "export", "save @DB@"},
         true,
         "@DB@ (saved); imported games 1, maps 1, players 3, frag rows 4, skipped lines 0; the site in @DIR@/html/ is "
         "not complete"},
        {"the export is stopped before it publishes: the site stays as it was",
         [](AutoExecCase& r) {
             r.Set(7, "ExportToHTML=1");
             r.work.exportMessage = "The new site was not published.";
             r.work.exportSiteUnchanged = true;
         },
         {"open @DB@", "import @LOG@ 1 CTF 4.2", "export", "save @DB@"},
         true,
         "@DB@ (saved); imported games 1, maps 1, players 3, frag rows 4, skipped lines 0; the new site was not "
         "published; the site in @DIR@/html/ is unchanged"},
        {"a log is stored only in part: the rest would come twice with a later import of it",
         [](AutoExecCase& r) { r.work.storedInPart.insert(r.Log()); },
         {"open @DB@", "import @LOG@ 1 CTF 4.2"},
         false,
         "@DB@ (not saved); imported games 0, maps 0, players 0, frag rows 0, skipped lines 0; no site written"},
        {"the export ends the run (a sort category that names none): nothing is saved",
         [](AutoExecCase& r) {
             r.Set(7, "ExportToHTML=1");
             r.work.exportMessage = "The run ends here.";
             r.work.exportEndsRun = true;
         },
         {"open @DB@", "import @LOG@ 1 CTF 4.2", "export"},
         false,
         "@DB@ (not saved); imported games 1, maps 1, players 3, frag rows 4, skipped lines 0; the site in @DIR@/html/ "
         "is not complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        c.setUp(run);
        const auto result = run.Go();
        EXPECT_NE(result.ExitStatus, 0);
        std::vector<std::string> calls;
        for (const std::string& call : c.calls)
            calls.push_back(ReplaceAll(ReplaceAll(call, "@DB@", run.Db()), "@LOG@", run.Log()));
        EXPECT_EQ(run.work.calls, calls);
        EXPECT_EQ(fs::exists(run.Log()), !c.logDeleted);
        EXPECT_FALSE(run.status.Messages().empty());
        const std::string summary = ReplaceAll(ReplaceAll(c.summaryEnd, "@DB@", run.Db()), "@DIR@", run.folder.dir);
        EXPECT_TRUE(run.out.str().ends_with(summary + "\n")) << run.out.str();
    }
}

TEST(AutoExecRun, UntitledDatabaseIsNeverSavedWithoutAName)
{
    AutoExecCase run;
    run.Set(1, "DatabaseFile=");
    const auto result = run.Go();
    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_FALSE(result.Saved);
    EXPECT_NE(run.out.str().find("Creating new database!\nOK\n"), std::string::npos);
    EXPECT_EQ(run.status.Messages().front(), exporting::UntitledSaveMessage);
}

TEST(AutoExecRun, ANamedDatabaseIsSavedWhateverItsFoldersAreCalled)
{
    for (const char* name : {"Untitled Folder/stats.kvd", "Untitled.kvd", "my [Untitled].kvd.d/stats.kvd"}) {
        AutoExecCase run;
        const std::string db = run.folder.dir + "/" + name;
        run.folder.home.Write(name, "not opened by the fake");
        run.Set(1, "DatabaseFile=" + db);
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 0) << name << "\n" << run.out.str();
        EXPECT_TRUE(result.Saved) << name;
        EXPECT_EQ(run.work.calls.back(), "save " + db);
        EXPECT_FALSE(fs::exists(run.Log())) << name;
    }
}

TEST(AutoExecRun, FolderModeWithALogStoredInPartSavesNothingAndKeepsEveryLog)
{
    AutoExecCase run;
    const std::string dir = run.folder.dir + "/logs/";
    fs::remove(run.Log());
    for (const char* name : {"a.log", "b.log", "c.log"})
        run.folder.home.Write(std::string("logs/") + name, "x");
    run.Set(2, "LogFile=" + dir + "All");
    run.Set(7, "ExportToHTML=1");
    run.work.storedInPart.insert(dir + "b.log");
    const auto result = run.Go();
    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_FALSE(result.Saved);
    // Every log is imported, then nothing is exported or saved.
    EXPECT_EQ(run.work.calls,
              (std::vector<std::string>{"open " + run.Db(), "import " + dir + "a.log 1 CTF 4.2",
                                        "import " + dir + "b.log 1 CTF 4.2", "import " + dir + "c.log 1 CTF 4.2"}));
    for (const char* name : {"a.log", "b.log", "c.log"})
        EXPECT_TRUE(fs::exists(dir + name)) << name;
    EXPECT_TRUE(result.LogsRead.empty());
    EXPECT_EQ(result.LogsKept.size(), 3u);
    EXPECT_NE(run.out.str().find("The log " + dir + "b.log was stored only in part."), std::string::npos)
        << run.out.str();
    EXPECT_NE(run.out.str().find(exporting::StoredInPartMessage), std::string::npos);
}

TEST(AutoExecRun, ExportsOnlyWithMoreThanOnePlayer)
{
    for (long long players : {1, 2}) {
        AutoExecCase run;
        run.Set(7, "ExportToHTML=1");
        run.Set(27, "SaveDataBase=0");
        run.Set(4, "DeleteLogAfterReading=0");
        run.work.playerCount = players;
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 0);
        const bool exported = std::count(run.work.calls.begin(), run.work.calls.end(), "export") == 1;
        EXPECT_EQ(exported, players > 1);
        EXPECT_TRUE(fs::exists(run.Log()));
        EXPECT_TRUE(run.out.str().ends_with(players > 1 ? "; site written to " + run.folder.dir + "/html/\n"
                                                        : "; no site written: the collection has fewer than two "
                                                          "players\n"))
            << run.out.str();
    }
}

TEST(AutoExecRun, FolderModeImportsEachLogInNameOrderAndKeepsTheFailedOnes)
{
    AutoExecCase run;
    const std::string dir = run.folder.dir + "/logs/";
    fs::remove(run.Log());
    for (const char* name : {"b.log", "a.log", "c.LOG", "notes.txt"})
        run.folder.home.Write(std::string("logs/") + name, "x");
    run.Set(2, "LogFile=" + dir + "All");
    run.Set(3, "LogType=2");
    run.work.importFailures[dir + "b.log"] = "Wrong log type, check autoexec!";
    const auto result = run.Go();
    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_EQ(run.work.calls, (std::vector<std::string>{"open " + run.Db(), "import " + dir + "a.log 2 CTF 4.2",
                                                        "import " + dir + "b.log 2 CTF 4.2",
                                                        "import " + dir + "c.LOG 2 CTF 4.2", "save " + run.Db()}));
    EXPECT_FALSE(fs::exists(dir + "a.log"));
    EXPECT_TRUE(fs::exists(dir + "b.log"));
    EXPECT_FALSE(fs::exists(dir + "c.LOG"));
    EXPECT_TRUE(fs::exists(dir + "notes.txt"));
    EXPECT_NE(run.out.str().find("; imported games 2, maps 2, players 6, frag rows 8, skipped lines 0;"),
              std::string::npos)
        << run.out.str();
}

TEST(AutoExecRun, ALogIsDeletedOnlyOnceItsCollectionIsSaved)
{
    AutoExecCase run;
    run.Set(27, "SaveDataBase=0");
    ASSERT_EQ(run.lines[3], "DeleteLogAfterReading=1");
    const auto result = run.Go();
    EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
    EXPECT_FALSE(result.Saved);
    EXPECT_TRUE(fs::exists(run.Log()));
    EXPECT_EQ(run.status.Messages(),
              std::vector<std::string>{std::string(exporting::LogKeptUnsavedMessage) + run.Log()});
}

TEST(AutoExecRun, KeepingTheProgramOpenNeedsAWindow)
{
    for (bool window : {false, true}) {
        AutoExecCase run;
        run.Set(28, "CloseKorvalo=0");
        run.context.WindowAvailable = window;
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_EQ(result.ProgramStaysOpen, window);
        EXPECT_EQ(run.status.Messages().size(), window ? 0u : 1u);
        EXPECT_FALSE(fs::exists(run.Log())); // saved and deleted all the same
    }
}
