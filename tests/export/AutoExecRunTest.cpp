#include "export/AutoExecFixture.h"
#include "export/FakeAutoExecWork.h"
#include "export/FileHolder.h"
#include "export/StoredLogs.h"

#include "shared/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <sstream>
#include <tuple>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // A log whose second line its reader could not use, which the run deletes or leaves.
    void LogWithAnUnusedLine(bool deleting)
    {
        Set(4, deleting ? "DeleteLogAfterReading=1" : "DeleteLogAfterReading=0");
        folder.home.Write("logs/server1.log", "head\r\ncut li\r\nfine\r\n");
        work.skippedLines[Log()] = {2};
    }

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

// Only the windows' recent list misses the saved collection: that needs nobody, and goes to the
// report.
TEST(AutoExecRun, AnIniFileThatCannotBeWrittenIsReportedAndTheSaveStands)
{
    AutoExecCase run;
    // A folder in the INI file's place: no rename can put the file there.
    fs::create_directories(run.folder.home.path() / shared::ProgramIniFileName / "x");
    const auto result = run.Go();
    EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
    EXPECT_TRUE(result.Saved);
    EXPECT_FALSE(fs::exists(run.Log()));
    EXPECT_TRUE(run.status.Messages().empty()) << run.out.str();
    ASSERT_FALSE(run.status.Reports().empty());
    EXPECT_TRUE(run.status.Reports()[0].starts_with("The program INI file could not be written: "))
        << run.status.Reports()[0];
}

// Whatever reaches stderr needs the operator, so the run does not end with 0 then: cron mails
// exactly such runs.
TEST(AutoExecRun, AMessageOnStderrNeverEndsWithZero)
{
    AutoExecCase run;
    // As the opening tells of a working copy a Korvalo window left behind, which it kept.
    run.work.onSave = [&] { run.status.Message("A working copy that a Korvalo window left behind was kept."); };
    const auto result = run.Go();
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(result.ExitStatus, shared::FailureExitStatus) << run.out.str();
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
    EXPECT_EQ(std::count(run.work.calls.begin(), run.work.calls.end(), "save as"), 0);
    EXPECT_TRUE(fs::exists(run.Log()));
}

// With a display the untitled database is named in the Save As dialog; cancelled, nothing is saved
// and the log stays for another run.
TEST(AutoExecRun, WithADisplayTheUntitledDatabaseIsNamedInSaveAs)
{
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "named" : "cancelled");
        AutoExecCase run;
        run.Set(1, "DatabaseFile=");
        run.context.WindowAvailable = true;
        const std::string db = run.folder.dir + "/named.kvd";
        if (chosen)
            run.work.saveAsName = db;
        const auto result = run.Go();
        EXPECT_EQ(result.Saved, chosen);
        EXPECT_EQ(result.ExitStatus == 0, chosen) << run.out.str();
        EXPECT_EQ(run.work.calls.back(), chosen ? "save " + db : "save as");
        EXPECT_EQ(fs::exists(run.Log()), !chosen);
        EXPECT_EQ(run.context.Ini.DataBaseFileName, chosen ? db : "");
        if (chosen)
            EXPECT_EQ(result.Collection, db);
        else
            EXPECT_EQ(run.status.Messages().front(), "cancelled");
    }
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
        run.folder.home.Write(std::string("logs/") + name, name);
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
        run.folder.home.Write(std::string("logs/") + name, name);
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

// A log given as a symbolic link, named on line 2 or found in an All folder pointing at a file
// outside it, is read through the link; the deleting run removes the link and leaves the file it
// points at as it is.
TEST(AutoExecRun, ADeletingRunRemovesALogsLinkNotTheFileItPointsAt)
{
    for (const bool folderMode : {false, true}) {
        SCOPED_TRACE(folderMode ? "found in an All folder" : "named on line 2");
        AutoExecCase run;
        const std::string link = run.folder.dir + "/logs/current.log";
        const fs::path target = run.folder.home.Write("archive/game-1.log", "the server's log");
        fs::remove(run.Log());
        fs::create_symlink(target, link);
        run.Set(2, "LogFile=" + run.folder.dir + "/logs/" + (folderMode ? "all" : "current.log"));
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
        EXPECT_EQ(run.work.calls,
                  (std::vector<std::string>{"open " + run.Db(), "import " + link + " 1 CTF 4.2", "save " + run.Db()}));
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_EQ(ReadFileBytes(target), "the server's log");
    }
}

// A log with two names in the folder (a symbolic link such as current.log beside the log it names,
// or a hard link) is one log: imported once, and the run says which name it left for which. A
// link gives way to the log's own name, which is the one the run deletes; the other name of a
// hard-linked log stays, and the next run deletes it as a log stored whole before.
TEST(AutoExecRun, FolderModeTakesAFileWithTwoNamesOnce)
{
    struct Case
    {
        std::string what;
        bool symbolic;
        std::string imported, skipped, told;
    };
    const std::vector<Case> cases = {
        {"a symbolic link", true, "game-1.log", "current.log", "it is a symbolic link to "},
        {"a hard link", false, "a.log", "b.log", "it is the same file as "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        const std::string dir = run.folder.dir + "/logs/";
        fs::remove(run.Log());
        run.folder.home.Write("logs/" + c.imported, "x");
        if (c.symbolic)
            fs::create_symlink(c.imported, dir + c.skipped);
        else
            fs::create_hard_link(dir + c.imported, dir + c.skipped);
        run.Set(2, "LogFile=" + dir + "all");
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
        EXPECT_EQ(run.work.calls,
                  (std::vector<std::string>{"open " + run.Db(), "import " + dir + c.imported + " 1 CTF 4.2",
                                            "save " + run.Db()}));
        // Nothing is lost: a line of the run's report, nothing for the operator.
        EXPECT_TRUE(run.status.Messages().empty()) << run.out.str();
        EXPECT_EQ(run.status.Reports().front(), "The log " + dir + c.skipped + " is not imported: " + c.told + dir +
                                                    c.imported +
                                                    (c.symbolic ? ", which the run takes under its own name."
                                                                : " (another name of it), which the run has taken "
                                                                  "already."));
        EXPECT_FALSE(fs::exists(dir + c.imported));
        EXPECT_EQ(fs::is_symlink(dir + c.skipped), c.symbolic);
        if (c.symbolic)
            continue;
        run.work.records = run.work.recording;
        run.work.calls.clear();
        const auto next = run.Go();
        EXPECT_EQ(next.ExitStatus, 0) << run.out.str();
        EXPECT_EQ(next.LogsAlreadyStored, std::vector<std::string>{dir + c.skipped});
        EXPECT_EQ(std::count_if(run.work.calls.begin(), run.work.calls.end(),
                                [](const std::string& call) { return call.starts_with("import"); }),
                  0);
        EXPECT_FALSE(fs::exists(dir + c.skipped));
    }
}

// A folder that is not there ends the run before any collection is opened; a folder that is there
// but holds no log is told as such, and the run goes on without an import.
TEST(AutoExecRun, FolderModeTellsAMissingFolderFromOneWithoutLogs)
{
    struct Case
    {
        std::string folder;
        bool made;
    };
    for (const Case& c : {Case{"nowhere", false}, Case{"empty", true}, Case{"texts", true}}) {
        SCOPED_TRACE(c.folder);
        AutoExecCase run;
        const std::string dir = run.folder.dir + "/" + c.folder + "/";
        if (c.made)
            fs::create_directories(dir);
        if (c.folder == "texts")
            run.folder.home.Write("texts/notes.txt", "no log");
        run.Set(2, "LogFile=" + dir + "all");
        const auto result = run.Go();
        const std::string out = run.out.str();
        const bool missingTold = out.find("Could not find directory!") != std::string::npos;
        const bool emptyTold = out.find("The folder " + dir + " holds no log to import") != std::string::npos;
        EXPECT_EQ(missingTold, !c.made) << out;
        EXPECT_EQ(emptyTold, c.made) << out;
        EXPECT_EQ(result.ExitStatus, c.made ? 0 : 1);
        EXPECT_EQ(std::count_if(run.work.calls.begin(), run.work.calls.end(),
                                [](const std::string& call) { return call.starts_with("import"); }),
                  0);
        EXPECT_EQ(std::count(run.work.calls.begin(), run.work.calls.end(), "open " + run.Db()), c.made ? 1 : 0);
    }
}

// Logs that logrotate renamed or compressed ("games.log.1", "games.log-20261217", "games.log.2.gz")
// are never taken by a run and are deleted by logrotate in the end: a run that looks at their folder
// names them in one line, whatever else it does, and ends as it would without them.
TEST(AutoExecRun, RotatedOrCompressedLogsBesideTheLogsAreNamedInOneLine)
{
    struct Case
    {
        std::string what, logLine;
        std::vector<std::string> files;
        bool importFails;
        std::string told; // the folder and the names, or empty when nothing is to be told
    };
    const std::string untaken = "games.log-20261217, games.log.1, games.log.2.gz";
    const std::vector<std::string> rotated = {"x.log",     "games.log-20261217", "games.log.1", "games.log.2.gz",
                                              "notes.txt", "catalog.txt",        ".games.log.3"};
    const std::vector<Case> cases = {
        {"all", "All", rotated, false,
         "/ holds 3 logs whose names do not end in \".log\" (rotated or compressed), "
         "which a run never takes: " +
             untaken + "."},
        {"last", "Last", rotated, false,
         " holds 3 logs whose names do not end in \".log\" (rotated or "
         "compressed), which a run never takes: " +
             untaken + "."},
        {"all, the import failing", "All", rotated, true, "/ holds 3 logs"},
        {"one compressed log",
         "all",
         {"x.log", "X.LOG.GZ"},
         false,
         "/ holds 1 log whose name does not end in \".log\" (rotated or compressed), which a run never takes: "
         "X.LOG.GZ."},
        {"nothing rotated", "All", {"x.log", "notes.txt"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        const std::string dir = run.folder.dir + "/logs";
        fs::remove(run.Log());
        for (const std::string& name : c.files)
            run.folder.home.Write("logs/" + name, "x");
        const auto old = fs::last_write_time(dir + "/x.log") - std::chrono::hours(24);
        for (const std::string& name : c.files)
            if (name != "x.log")
                fs::last_write_time(dir + "/" + name, old);
        run.Set(2, "LogFile=" + dir + "/" + c.logLine);
        if (c.importFails)
            run.work.importFailures[dir + "/x.log"] = "Wrong log type, check autoexec!";
        const auto result = run.Go();
        const std::string out = run.out.str();
        EXPECT_EQ(result.ExitStatus, c.importFails ? 1 : 0) << out;
        EXPECT_EQ(std::count_if(run.work.calls.begin(), run.work.calls.end(),
                                [](const std::string& call) { return call.starts_with("import"); }),
                  1);
        EXPECT_NE(std::find(run.work.calls.begin(), run.work.calls.end(), "import " + dir + "/x.log 1 CTF 4.2"),
                  run.work.calls.end())
            << ::testing::PrintToString(run.work.calls);
        EXPECT_EQ(fs::exists(dir + "/x.log"), c.importFails);
        std::size_t lines = 0;
        for (std::size_t at = out.find("which a run never takes"); at != std::string::npos;
             at = out.find("which a run never takes", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.told.empty() ? 0U : 1U) << out;
        if (!c.told.empty()) {
            EXPECT_NE(out.find("The folder " + dir + c.told), std::string::npos) << out;
        }
        for (const std::string& name : c.files) {
            if (name != "x.log") {
                EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
            }
        }
    }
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
    EXPECT_TRUE(run.status.Messages().empty()) << run.out.str();
    EXPECT_EQ(run.status.Reports().front(), std::string(exporting::LogKeptUnsavedMessage) + run.Log());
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
        EXPECT_TRUE(run.status.Messages().empty()) << run.out.str();
        EXPECT_EQ(run.status.Reports().front().starts_with("No window can be shown here"), !window);
        EXPECT_FALSE(fs::exists(run.Log())); // saved and deleted all the same
    }
}

namespace {

void AppendTo(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// A run during whose save the server writes more to its log: the maps are saved, the run fails.
void GoWithAWriteDuringTheSave(AutoExecCase& run)
{
    run.work.onSave = [&run] { AppendTo(run.Log(), "more"); };
    const auto result = run.Go();
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_TRUE(result.Saved);
}

// A new file under the log's name, as a server's log rotation leaves it.
void ReplaceByNewFile(const std::string& file, const std::string& bytes)
{
    std::ofstream(file + ".new", std::ios::binary) << bytes;
    fs::rename(file + ".new", file);
}

} // namespace

// A server that writes on, or rotates its log, while the run reads it: the run saves nothing of
// that log and keeps it, rather than delete what it did not read.
TEST(AutoExecRun, ALogThatChangesAfterItsImportIsNeitherSavedNorDeleted)
{
    struct Case
    {
        std::string what;
        std::function<void(const std::string&)> change;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"appended to", [](const std::string& log) { AppendTo(log, "\t\tMap\tq2dm1\r\n"); },
         "its size changed from 3 to 16 bytes"},
        {"replaced by a new file of the same size", [](const std::string& log) { ReplaceByNewFile(log, "new"); },
         "another file has taken its name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        run.Set(7, "ExportToHTML=1");
        run.context.AfterImport = [&] { c.change(run.Log()); };
        const std::string changed = [&] {
            AutoExecCase other;
            c.change(other.Log());
            return ReadFileBytes(other.Log());
        }();
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 1);
        EXPECT_FALSE(result.Saved);
        EXPECT_EQ(run.work.calls, (std::vector<std::string>{"open " + run.Db(), "import " + run.Log() + " 1 CTF 4.2"}));
        EXPECT_EQ(ReadFileBytes(run.Log()), changed);
        EXPECT_NE(run.out.str().find("The log " + run.Log() + " changed after the run read it: " + c.why),
                  std::string::npos)
            << run.out.str();
        EXPECT_NE(run.out.str().find(exporting::ChangedLogMessage), std::string::npos);
        EXPECT_EQ(result.LogsKept, std::vector<std::string>{run.Log()});
    }
}

// A change met after the export: a site it published is out already, with the maps as read; the
// run says so (or that the export published nothing), and that the collection is not saved.
TEST(AutoExecRun, ALogThatChangesDuringTheExportIsKeptAndTheTextSaysWhatTheSiteHolds)
{
    struct Case
    {
        const char* what;
        bool published;
    };
    for (const Case& c : {Case{"published", true}, Case{"published nothing", false}}) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        run.Set(7, "ExportToHTML=1");
        run.work.onExport = [&] { AppendTo(run.Log(), "\t\tMap\tq2dm1\r\n"); };
        if (!c.published) {
            run.work.exportMessage = "The new site was not published.";
            run.work.exportSiteUnchanged = true;
        }
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 1);
        EXPECT_FALSE(result.Saved);
        EXPECT_EQ(result.SiteOutcome, c.published ? exporting::AutoExecRunResult::Site::Written
                                                  : exporting::AutoExecRunResult::Site::NotPublished);
        EXPECT_EQ(run.work.calls,
                  (std::vector<std::string>{"open " + run.Db(), "import " + run.Log() + " 1 CTF 4.2", "export"}));
        const std::string out = run.out.str();
        EXPECT_NE(out.find(exporting::ChangedLogAfterExportMessage(result.Settings.HTMLDir, c.published)),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("before the export"), std::string::npos) << out;
        EXPECT_EQ(result.LogsKept, std::vector<std::string>{run.Log()});
    }
}

// A change between the save and the delete comes too late to leave the log's maps out: the log is
// kept all the same, and the run says what the collection now holds of it.
TEST(AutoExecRun, ALogThatChangesDuringTheSaveIsKept)
{
    AutoExecCase run;
    GoWithAWriteDuringTheSave(run);
    EXPECT_EQ(ReadFileBytes(run.Log()), "logmore");
    EXPECT_NE(run.out.str().find("The log " + run.Log() + " is not deleted: it changed after the run read it"),
              std::string::npos)
        << run.out.str();
}

// A server that still has its log open for writing would go on writing into the deleted file,
// where nobody reads it: such a log is not imported until the server has closed it, whoever the
// server runs as. A program that only reads the log (tail -f) holds nothing up.
TEST(AutoExecRun, ALogAnotherProgramWritesIsNotImportedUntilItIsClosed)
{
    struct Case
    {
        std::string what;
        int flags;
        bool otherUser;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a server writes it", O_WRONLY | O_APPEND, false, true},
        {"a server of its own account writes it", O_WRONLY | O_APPEND, true, true},
        {"a terminal follows it (tail -f)", O_RDONLY, false, false},
        {"another user reads it", O_RDONLY, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherUser && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] " << c.what << ": acting as a second user needs root\n";
            continue;
        }
        AutoExecCase run;
        if (c.otherUser) {
            fs::permissions(run.folder.home.path(), fs::perms::others_exec, fs::perm_options::add);
            ASSERT_EQ(::chown(run.Log().c_str(), 65534, 65534), 0);
        }
        testsupport::FileHolder holder(run.Log(), c.flags,
                                       c.otherUser ? testsupport::NobodyUid : static_cast<uid_t>(-1));
        ASSERT_TRUE(holder.Holding());

        const auto held = run.Go();
        holder.Release();
        if (!c.refused) {
            EXPECT_EQ(held.ExitStatus, 0) << run.out.str();
            EXPECT_FALSE(fs::exists(run.Log()));
            continue;
        }
        EXPECT_EQ(held.ExitStatus, 1);
        EXPECT_EQ(run.work.calls, std::vector<std::string>{"open " + run.Db()});
        EXPECT_TRUE(fs::exists(run.Log()));
        EXPECT_NE(run.out.str().find("The log " + run.Log() +
                                     " is not imported: another program has it open for "
                                     "writing (a server still writing it?)"),
                  std::string::npos)
            << run.out.str();

        // Once the server has let it go, the next run takes it.
        run.work.calls.clear();
        const auto closed = run.Go();
        EXPECT_EQ(closed.ExitStatus, 0) << run.out.str();
        EXPECT_FALSE(fs::exists(run.Log()));
    }
}

// Where the system cannot tell whether a program writes the log (a log of another user, a file
// system without leases, processes the run may not look at), the log is taken as written: kept,
// not imported, and the message says why and what to do. A run that keeps its logs does not ask.
TEST(AutoExecRun, ALogNobodyCanTellIsClosedIsKeptWithWhatToDo)
{
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting);
        AutoExecCase run;
        run.Set(4, deleting ? "DeleteLogAfterReading=1" : "DeleteLogAfterReading=0");
        int asked = 0;
        run.context.Writers = [&](int) {
            ++asked;
            return exporting::WritersAnswer{exporting::OpenForWriting::CannotTell,
                                            "the log belongs to another user, so the run may not take a lease on it"};
        };
        const auto result = run.Go();
        EXPECT_TRUE(fs::exists(run.Log()));
        if (!deleting) {
            EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
            EXPECT_EQ(asked, 0);
            EXPECT_TRUE(result.Saved);
            continue;
        }
        EXPECT_EQ(result.ExitStatus, 1);
        EXPECT_FALSE(result.Saved);
        EXPECT_EQ(run.work.calls, std::vector<std::string>{"open " + run.Db()});
        EXPECT_EQ(result.LogsKept, std::vector<std::string>{run.Log()});
        const std::string owner = ::getpwuid(::geteuid())->pw_name;
        EXPECT_NE(run.out.str().find("The log " + run.Log() +
                                     " is not imported: the run cannot tell whether a program still writes it (the "
                                     "log belongs to another user, so the run may not take a lease on it)"),
                  std::string::npos)
            << run.out.str();
        EXPECT_NE(run.out.str().find("Run Korvalo as the log's owner (" + owner +
                                     "), or set DeleteLogAfterReading=0 to import it and keep it."),
                  std::string::npos)
            << run.out.str();
    }
}

// "Last" takes the newest log only: while the server writes that one, the run names the closed
// logs waiting beside it, which no such run would ever take.
TEST(AutoExecRun, LastWithItsNewestLogWrittenNamesTheClosedLogsLeftWaiting)
{
    AutoExecCase run;
    const std::string dir = run.folder.dir + "/logs/";
    for (const char* name : {"monday.log", "tuesday.log", "notes.txt"})
        run.folder.home.Write(std::string("logs/") + name, "x");
    const auto old = fs::last_write_time(run.Log()) - std::chrono::hours(24);
    for (const char* name : {"monday.log", "tuesday.log", "notes.txt"})
        fs::last_write_time(dir + name, old);
    run.Set(2, "LogFile=" + dir + "Last");
    struct stat newest;
    ASSERT_EQ(::stat(run.Log().c_str(), &newest), 0);
    run.context.Writers = [&](int fd) {
        struct stat s;
        const bool written = ::fstat(fd, &s) == 0 && s.st_ino == newest.st_ino;
        return exporting::WritersAnswer{written ? exporting::OpenForWriting::Yes : exporting::OpenForWriting::No, {}};
    };
    const auto result = run.Go();
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(run.work.calls, std::vector<std::string>{"open " + run.Db()});
    for (const char* name : {"server1.log", "monday.log", "tuesday.log"})
        EXPECT_TRUE(fs::exists(dir + name)) << name;
    EXPECT_NE(run.out.str().find("The folder " + run.folder.dir +
                                 "/logs holds 2 closed logs that a log line ending in \"Last\" never takes, since it "
                                 "takes only the newest log: monday.log, tuesday.log. Import them with a log line "
                                 "naming each, or with the folder followed by \"all\""),
              std::string::npos)
        << run.out.str();

    // With the newest log closed, nothing more is said of the others.
    AutoExecCase closed;
    closed.Set(2, "LogFile=" + closed.folder.dir + "/logs/Last");
    closed.folder.home.Write("logs/monday.log", "x");
    fs::last_write_time(closed.folder.dir + "/logs/monday.log", old);
    EXPECT_EQ(closed.Go().ExitStatus, 0) << closed.out.str();
    EXPECT_EQ(closed.out.str().find("closed log"), std::string::npos) << closed.out.str();
}

// A log the run cannot take now is no failure when nothing is lost by waiting: the server's
// current log in a folder, an empty log, a log whose maps had too few kills to be stored. The run
// says so in one line of its report, before its summary, and nothing for the operator; the other
// logs of the folder are taken as usual. A log a program writes where the file names only that
// one, and a log of the wrong type, need the operator.
TEST(AutoExecRun, WhatCannotBeTakenNowIsReportedAndOnlyWhatNeedsTheOperatorFails)
{
    enum class Kind { Live, Empty, NoMap, WrongType };
    struct Case
    {
        std::string what;
        Kind kind;
        bool folder;
        bool deleting;
        int exitStatus;
        std::string reported; // the report line before the summary (@LOG@ the log); empty: none
        std::string told;     // on the messages stream; empty: nothing
        bool logStays;
    };
    const std::string live = "Left for a later run: @LOG@ (a program still has it open for writing).";
    const std::string empty = "Nothing to import: @LOG@ is empty.";
    const std::vector<Case> cases = {
        {"the server's log in a folder", Kind::Live, true, true, 0, live, "", true},
        {"the one log of the file, written by its server", Kind::Live, false, true, 1, "",
         "The log @LOG@ is not imported: another program has it open for writing", true},
        {"an empty log in a folder", Kind::Empty, true, true, 0, empty, "", true},
        {"an empty log named alone", Kind::Empty, false, true, 0, empty, "", true},
        {"an empty log of a run that keeps its logs", Kind::Empty, true, false, 0, empty, "", true},
        {"a log of idle maps in a folder", Kind::NoMap, true, true, 0,
         "Stored no map: @LOG@ holds 3 maps, none with enough kills to be stored; it is deleted.", "", false},
        {"a log of idle maps named alone", Kind::NoMap, false, true, 0,
         "Stored no map: @LOG@ holds 3 maps, none with enough kills to be stored; it is deleted.", "", false},
        {"a log of idle maps of a run that keeps its logs", Kind::NoMap, true, false, 0,
         "Stored no map: @LOG@ holds 3 maps, none with enough kills to be stored; it is kept.", "", true},
        {"a log of the wrong type", Kind::WrongType, true, true, 1, "", "Wrong log type, check autoexec!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        const std::string dir = run.folder.dir + "/logs/";
        const std::string log = c.folder ? dir + "games.log" : run.Log();
        if (c.folder) {
            fs::remove(run.Log());
            run.folder.home.Write("logs/a.log", "a closed log");
            run.Set(2, "LogFile=" + dir + "All");
        }
        run.Set(4, c.deleting ? "DeleteLogAfterReading=1" : "DeleteLogAfterReading=0");
        run.folder.home.Write(log.substr(run.folder.dir.size() + 1), c.kind == Kind::Empty ? "" : "some lines");
        if (c.kind == Kind::NoMap)
            run.work.storedNoMap[log] = 3;
        if (c.kind == Kind::WrongType)
            run.work.importFailures[log] = "Wrong log type, check autoexec!";
        std::optional<testsupport::FileHolder> server;
        if (c.kind == Kind::Live)
            server.emplace(log, O_WRONLY | O_APPEND);

        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << run.out.str();
        EXPECT_EQ(fs::exists(log), c.logStays);
        const std::vector<std::string>& reports = run.status.Reports();
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(reports.back().starts_with("Summary: collection " + run.Db())) << reports.back();
        const std::vector<std::string> before(reports.begin(), reports.end() - 1);
        EXPECT_EQ(before, c.reported.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{ReplaceAll(c.reported, "@LOG@", log)});
        if (c.told.empty()) {
            EXPECT_TRUE(run.status.Messages().empty()) << run.out.str();
        } else {
            ASSERT_FALSE(run.status.Messages().empty());
            EXPECT_TRUE(run.status.Messages()[0].starts_with(ReplaceAll(c.told, "@LOG@", log)))
                << run.status.Messages()[0];
        }
        // The folder's other log is taken whatever this one comes to.
        if (c.folder) {
            EXPECT_NE(std::find(run.work.calls.begin(), run.work.calls.end(), "import " + dir + "a.log 1 CTF 4.2"),
                      run.work.calls.end());
            EXPECT_EQ(fs::exists(dir + "a.log"), !c.deleting);
        }
        const bool imported = std::find(run.work.calls.begin(), run.work.calls.end(), "import " + log + " 1 CTF 4.2") !=
                              run.work.calls.end();
        EXPECT_EQ(imported, c.kind == Kind::NoMap || c.kind == Kind::WrongType);
    }
}

// A log the run could not delete would be imported again by every later run: it is refused before
// the import when the run is to delete it, and read as usual when it is not.
TEST(AutoExecRun, ALogTheRunCouldNotDeleteIsNotImported)
{
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting);
        AutoExecCase run;
        run.Set(4, deleting ? "DeleteLogAfterReading=1" : "DeleteLogAfterReading=0");
        std::vector<std::string> asked;
        run.context.WhyNotDeletable = [&](const std::string& log) {
            asked.push_back(log);
            return "its folder " + run.folder.dir + "/logs is on a read-only file system";
        };
        const auto result = run.Go();
        EXPECT_TRUE(fs::exists(run.Log()));
        if (deleting) {
            EXPECT_EQ(result.ExitStatus, 1);
            EXPECT_EQ(asked, std::vector<std::string>{run.Log()});
            EXPECT_EQ(run.work.calls, std::vector<std::string>{"open " + run.Db()});
            EXPECT_NE(run.out.str().find("The log " + run.Log() +
                                         " is not imported: the run could not delete it after the save (its folder " +
                                         run.folder.dir + "/logs is on a read-only file system)"),
                      std::string::npos)
                << run.out.str();
        } else {
            EXPECT_EQ(result.ExitStatus, 0) << run.out.str();
            EXPECT_TRUE(asked.empty());
            EXPECT_TRUE(result.Saved);
        }
    }
}

// The lines a reader could not use do not hold the run up: the rest is saved and the log deleted,
// while the lines are kept, whole, in a file the summary names, and the exit status says so.
TEST(AutoExecRun, SkippedLinesAreKeptInAFileOfTheirOwnAndTheRunGoesOn)
{
    AutoExecCase run;
    const std::string dir = run.folder.dir + "/logs/";
    fs::remove(run.Log());
    run.folder.home.Write("logs/a.log", "head\r\nfine\r\n");
    run.folder.home.Write("logs/b.log", "head\r\ncut li\r\nfine\r\nlast, cut");
    run.folder.home.Write("logs/c.log", "head\r\n");
    run.Set(2, "LogFile=" + dir + "All");
    run.work.skippedLines[dir + "b.log"] = {2, 4};
    const auto result = run.Go();
    EXPECT_EQ(result.ExitStatus, shared::SkippedLinesExitStatus) << run.out.str();
    EXPECT_TRUE(result.Saved);
    for (const char* name : {"a.log", "b.log", "c.log"})
        EXPECT_FALSE(fs::exists(dir + name)) << name;
    ASSERT_EQ(result.SkippedLineFiles.size(), 1u);
    const fs::path kept = result.SkippedLineFiles[0];
    EXPECT_EQ(kept.parent_path(), run.folder.home.path());
    EXPECT_TRUE(kept.filename().string().starts_with("skipped-lines-b.log-")) << kept;
    EXPECT_EQ(ReadFileBytes(kept), "cut li\r\nlast, cut");
    EXPECT_NE(run.out.str().find(", skipped lines 2 (kept in " + kept.string() + "); "), std::string::npos)
        << run.out.str();

    // A failure elsewhere in the run is what its status tells.
    AutoExecCase failing;
    failing.work.skippedLines[failing.Log()] = {1};
    failing.work.saveMessage = "Could not save the database!";
    EXPECT_EQ(failing.Go().ExitStatus, 1);
    EXPECT_TRUE(fs::exists(failing.Log()));
}

// Only a log the run deletes needs its unused lines copied: a log that stays keeps them itself,
// and a copy for every run that reads it would pile up in the program folder.
TEST(AutoExecRun, SkippedLinesAreCopiedOnlyFromALogTheRunDeletes)
{
    const auto keptFiles = [](const AutoExecCase& run) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(run.folder.home.path()))
            if (entry.path().filename().string().starts_with("skipped-lines-"))
                found.push_back(entry.path());
        return found;
    };
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting);
        AutoExecCase run;
        run.LogWithAnUnusedLine(deleting);
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, shared::SkippedLinesExitStatus) << run.out.str();
        EXPECT_TRUE(result.Saved);
        EXPECT_NE(run.out.str().find(", skipped lines 1"), std::string::npos) << run.out.str();
        EXPECT_EQ(fs::exists(run.Log()), !deleting);
        EXPECT_EQ(keptFiles(run).size(), deleting ? 1u : 0u);
        EXPECT_EQ(result.SkippedLineFiles.size(), deleting ? 1u : 0u);
    }

    // Lines that cannot be copied are still in the log, which therefore stays; saved, its maps
    // would be stored again by the next run, so nothing is saved. In a folder of logs, the other
    // logs' copies go too.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder);
        AutoExecCase run;
        run.folder.home.Write("logs/server1.log", "head\r\nfine\r\n");
        run.work.skippedLines[run.Log()] = {9};
        if (folder) {
            run.Set(2, "LogFile=" + run.folder.dir + "/logs/All");
            run.folder.home.Write("logs/a.log", "top\r\ncut li\r\n");
            run.work.skippedLines[run.folder.dir + "/logs/a.log"] = {2};
        }
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, 1) << run.out.str();
        EXPECT_FALSE(result.Saved);
        EXPECT_EQ(std::count(run.work.calls.begin(), run.work.calls.end(), "save " + run.Db()), 0);
        EXPECT_EQ(ReadFileBytes(run.Log()), "head\r\nfine\r\n");
        EXPECT_TRUE(keptFiles(run).empty());
        EXPECT_TRUE(result.SkippedLineFiles.empty());
        EXPECT_NE(run.out.str().find("The lines of the log " + run.Log() +
                                     " that could not be used cannot be kept elsewhere (the log holds fewer lines "
                                     "than its reader counted)."),
                  std::string::npos)
            << run.out.str();
        EXPECT_NE(run.out.str().find(exporting::StatusLines(std::string(exporting::SkippedLinesNotKeptMessage))),
                  std::string::npos)
            << run.out.str();
        EXPECT_EQ(result.LogsKept.size(), folder ? 2u : 1u);
    }
}

namespace {

store::ReadLogRecord RecordOfLogFile(const std::string& path)
{
    const exporting::RunLogFile file(path);
    EXPECT_EQ(file.Error(), "");
    const auto record = exporting::RecordOfLog(path, file.State(), file.Fd());
    EXPECT_TRUE(record);
    return record.value_or(store::ReadLogRecord{});
}

} // namespace

// The save that stores a log's maps also records the log, with its unused lines already copied:
// a run stopped before the delete leaves nothing that the next run cannot tell apart.
TEST(AutoExecRun, ALogTheRunDeletesIsRecordedWithTheSaveAndItsLinesCopiedBefore)
{
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting);
        AutoExecCase run;
        run.LogWithAnUnusedLine(deleting);
        const store::ReadLogRecord expected = RecordOfLogFile(run.Log());
        std::size_t copiesAtSave = 0;
        run.work.onSave = [&] {
            for (const auto& entry : fs::directory_iterator(run.folder.home.path()))
                copiesAtSave += entry.path().filename().string().starts_with("skipped-lines-");
        };
        const auto result = run.Go();
        EXPECT_EQ(result.ExitStatus, shared::SkippedLinesExitStatus) << run.out.str();
        EXPECT_EQ(copiesAtSave, deleting ? 1u : 0u);
        if (!deleting) {
            EXPECT_TRUE(run.work.recording.empty()) << "a run that keeps its logs records none";
            continue;
        }
        ASSERT_EQ(run.work.recording.size(), 1u);
        const store::ReadLogRecord& r = run.work.recording[0];
        EXPECT_EQ(r.Path, run.Log());
        EXPECT_EQ(r.Size, 20);
        EXPECT_EQ(std::tie(r.Device, r.Inode, r.Digest), std::tie(expected.Device, expected.Inode, expected.Digest));
        EXPECT_FALSE(fs::exists(run.Log()));
    }
}

// A log an earlier run recorded and did not delete (stopped between its save and the delete, or
// kept because it was written to during the save) is not stored again: unchanged, its delete is
// done now; grown, it is refused with the part already stored named. Only a run that deletes its
// logs reads the records; one that cannot read them imports nothing.
TEST(AutoExecRun, ALogTheCollectionHoldsAlreadyIsNotStoredAgain)
{
    struct Case
    {
        std::string what;
        std::function<void(AutoExecCase&)> setUp; // after the record of the log as it is
        bool imported;
        bool logDeleted;
        int exitStatus;
        std::string said;          // with @LOG@
        std::string logBytes = {}; // the log the record is made of, when not the fixture's
    };
    const std::vector<Case> cases = {
        {"unchanged", [](AutoExecCase&) {}, false, true, 0,
         "The log @LOG@ is not imported again: a run of 2026-12-15 23:00:00 stored it whole in the collection (read "
         "as @LOG@): it is deleted now."},
        {"unchanged, in a run that does not save", [](AutoExecCase& r) { r.Set(27, "SaveDataBase=0"); }, false, false,
         0, "stored it whole in the collection (read as @LOG@); it is kept, as this run does not save its collection."},
        // A standard log is read from its header line on: the command keeps it before the rest.
        {"grown", [](AutoExecCase& r) { AppendTo(r.Log(), "\t\tMap\tq2dm1\r\n"); }, false, false, 1,
         "The log @LOG@ is not imported: its first 20 bytes are stored in the collection already (a run of "
         "2026-12-15 23:00:00 read them as @LOG@), and more follows them. Imported whole, it would store those maps "
         "twice. To import the rest, take the first 20 bytes out of the log but its header line (a standard log is "
         "read from its header line on) while no server writes to it (for instance: { head -c 15 @LOG@ && tail -c "
         "+21 @LOG@; } > @LOG@.rest && mv @LOG@.rest @LOG@), then run again.",
         "\t\tStdLog\t1.22\r\nlog\r\n"},
        {"grown, its header line below its top", [](AutoExecCase& r) { AppendTo(r.Log(), "\t\tMap\tq2dm1\r\n"); },
         false, false, 1,
         "take the first 29 bytes out of the log but its header line (a standard log is read from its header line "
         "on) while no server writes to it (for instance: { head -c 24 @LOG@ | tail -c 15 && tail -c +30 @LOG@; } > "
         "@LOG@.rest && mv @LOG@.rest @LOG@), then run again.",
         "garbage\r\n\t\tStdLog\t1.22\r\nlog\r\n"},
        {"grown, no header line in its stored bytes", [](AutoExecCase& r) { AppendTo(r.Log(), "\t\tMap\tq2dm1\r\n"); },
         false, false, 1,
         "To import the rest, take the first 4 bytes out of the log while no server writes to it and put a header "
         "line of a standard log before the rest (a standard log is read from its header line on), then run again.",
         "log\n"},
        // The rest would begin within a line, the stored map cut there: only the whole log completes it.
        {"grown after a cut within a line", [](AutoExecCase& r) { AppendTo(r.Log(), "\t\tMap\tq2dm1\r\n"); }, false,
         false, 1,
         "The log @LOG@ is not imported: its first 3 bytes are stored in the collection already (a run of "
         "2026-12-15 23:00:00 read them as @LOG@), and more follows them. Imported whole, it would store those maps "
         "twice. Those bytes end within a line (the log that run read ended there), so the rest cannot be "
         "imported on its own: the map stored from the cut line would stay incomplete. Delete the maps stored from "
         "@LOG@ in the program's window and save, and the next run imports this log whole."},
        {"another log under the name", [](AutoExecCase& r) { ReplaceByNewFile(r.Log(), "new"); }, true, true, 0, ""},
        {"in a run that keeps its logs", [](AutoExecCase& r) { r.Set(4, "DeleteLogAfterReading=0"); }, true, false, 0,
         ""},
        {"records that cannot be read",
         [](AutoExecCase& r) { r.work.recordsMessage = "The records could not be read."; }, false, false, 1,
         "The records could not be read."},
        {"a record that cannot be written",
         [](AutoExecCase& r) {
             r.work.records.clear();
             r.work.recordMessage = "The log could not be recorded.";
         },
         true, false, 1, "The log could not be recorded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        if (!c.logBytes.empty())
            run.folder.home.Write("logs/server1.log", c.logBytes);
        store::ReadLogRecord record = RecordOfLogFile(run.Log());
        record.Recorded = "2026-12-15 23:00:00";
        run.work.records = {record};
        c.setUp(run);
        const auto result = run.Go();
        const std::string out = run.out.str();
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << out;
        const bool imported =
            std::count(run.work.calls.begin(), run.work.calls.end(), "import " + run.Log() + " 1 CTF 4.2") == 1;
        EXPECT_EQ(imported, c.imported) << out;
        EXPECT_EQ(!fs::exists(run.Log()), c.logDeleted) << out;
        EXPECT_EQ(result.Saved, c.imported && c.exitStatus == 0) << out;
        EXPECT_NE(out.find(exporting::StatusLines(ReplaceAll(c.said, "@LOG@", run.Log()))), std::string::npos) << out;
        EXPECT_EQ(result.LogsAlreadyStored.size(), !c.imported && c.logDeleted ? 1u : 0u);
    }
}

// A log of a folder that is the start of a longer one goes with it: while a program still writes
// the longer log, both wait for a later run; when the longer one is kept for a failure, so is the
// part; when an earlier run stored the longer one whole, the part is deleted with it. The part is
// never imported on its own, which would leave the longer log refused as grown.
TEST(AutoExecRun, APartOfALogTheRunDoesNotImportGoesWithThatLog)
{
    enum class Longer { Written, NotRead, StoredBefore };
    struct Case
    {
        std::string what;
        Longer longer;
        int exitStatus;
        bool partDeleted;
        std::string said; // with @A@ (the part) and @B@
    };
    const std::vector<Case> cases = {
        {"the longer log still written", Longer::Written, 0, false,
         "Left for a later run: @A@ (it is the first 3 of the 7 bytes of the log @B@, which a program still has "
         "open for writing; it goes with that log)."},
        {"the longer log not read", Longer::NotRead, 1, false,
         "The log @A@ is not imported: it is the first 3 of the 7 bytes of the log @B@, which this run does not "
         "import; it is imported or deleted with that log."},
        {"the longer log stored whole before", Longer::StoredBefore, 0, true,
         "The log @A@ is not imported again: it is the first 3 of the 7 bytes of the log @B@, all of which an "
         "earlier run stored in the collection (see above): it is deleted now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoExecCase run;
        fs::remove(run.Log());
        const std::string a = run.folder.home.Write("logs/a.log", "log").string();
        const std::string b = run.folder.home.Write("logs/b.log", "logmore").string();
        run.Set(2, "LogFile=" + run.folder.dir + "/logs/All");
        struct stat longer;
        ASSERT_EQ(::stat(b.c_str(), &longer), 0);
        if (c.longer == Longer::Written) {
            run.context.Writers = [&](int fd) {
                struct stat s;
                const bool written = ::fstat(fd, &s) == 0 && s.st_ino == longer.st_ino;
                return exporting::WritersAnswer{
                    written ? exporting::OpenForWriting::Yes : exporting::OpenForWriting::No, {}};
            };
        } else if (c.longer == Longer::NotRead) {
            run.work.importFailures[b] = "The log could not be read.";
        } else {
            store::ReadLogRecord record = RecordOfLogFile(b);
            record.Recorded = "2026-12-15 23:00:00";
            run.work.records = {record};
        }
        const auto result = run.Go();
        const std::string out = run.out.str();
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << out;
        EXPECT_EQ(std::count_if(run.work.calls.begin(), run.work.calls.end(),
                                [&](const std::string& call) { return call.starts_with("import " + a); }),
                  0)
            << out;
        EXPECT_EQ(!fs::exists(a), c.partDeleted) << out;
        EXPECT_EQ(!fs::exists(b), c.longer == Longer::StoredBefore) << out;
        EXPECT_NE(out.find(ReplaceAll(ReplaceAll(c.said, "@A@", a), "@B@", b)), std::string::npos) << out;
        // Only what needs the operator is a message.
        EXPECT_EQ(run.status.Messages().empty(), c.exitStatus == 0) << out;
    }
}

// A write during the save keeps the log with its maps saved; the next run, which reads the
// record that save made, stores nothing of it again.
TEST(AutoExecRun, ALogWrittenToDuringTheSaveIsRefusedByTheNextRun)
{
    AutoExecCase first;
    GoWithAWriteDuringTheSave(first);
    EXPECT_NE(first.out.str().find("The collection holds the first 3 bytes of it as they were read"), std::string::npos)
        << first.out.str();
    ASSERT_EQ(first.work.recording.size(), 1u);

    AutoExecCase next;
    next.folder.home.Write("logs/server1.log", "logmore");
    next.work.records = first.work.recording;
    next.work.records[0].Path = next.Log();
    next.work.records[0].Inode = 0; // the other folder's file: known by its path only
    const auto refused = next.Go();
    EXPECT_EQ(refused.ExitStatus, 1);
    EXPECT_EQ(next.work.calls, std::vector<std::string>{"open " + next.Db()});
    EXPECT_EQ(ReadFileBytes(next.Log()), "logmore");
    EXPECT_NE(next.out.str().find("its first 3 bytes are stored in the collection already"), std::string::npos)
        << next.out.str();
}
