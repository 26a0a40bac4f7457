#include "export/AutoExecFixture.h"
#include "export/ExportDriver.h"
#include "export/ExportOptions.h"
#include "export/FileAttributes.h"
#include "export/StoredLogs.h"
#include "program/Program.h"
#include "logimport/StdLogReader.h"
#include "store/DataBaseFile.h"
#include "store/GameMapEditing.h"
#include "store/Loaders.h"
#include "store/ReadLogRecords.h"
#include "support/RecordingUserInterface.h"
#include "support/SqliteFiles.h"
#include "support/SqliteLeftovers.h"
#include "support/TestData.h"

#include "store/CollectionLock.h"
#include "store/FileState.h"
#include "store/SqliteHolders.h"
#include "shared/CommandLine.h"
#include "site/SiteFolderLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

struct EndToEnd
{
    RunFolder folder;
    fs::path log = folder.home.path() / "logs" / "server1.log";
    fs::path database = folder.home.path() / "stats.kvd";
    // Somebody watches the run's progress (stderr is a terminal); a run from cron: false.
    bool watched = true;
    // Where the run's report goes, when not to the stream of its messages.
    std::ostream* report = nullptr;

    explicit EndToEnd(std::int16_t useTemplate = 1)
    {
        MakeEmptyCollection(database, useTemplate);
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", log,
                      fs::copy_options::overwrite_existing);
    }

    // Runs the complete fixture; edit changes its lines after the run's own settings.
    exporting::AutoExecRunResult Run(std::ostringstream& out, bool exportSite = false,
                                     const std::function<void(std::vector<std::string>&)>& edit = {})
    {
        auto lines = folder.CompleteLines();
        lines[6] = exportSite ? "ExportToHTML=1" : "ExportToHTML=0";
        lines[11] = "MinKillsOfPlayer=0";
        if (edit)
            edit(lines);
        folder.home.Write("run.kvc", JoinCrLf(lines));
        exporting::StatusSink status(out);
        status.SetProgressWritten(watched);
        if (report != nullptr)
            status.SetReportStream(*report);
        return program::RunUnattended("run.kvc", folder.home.path(), status, false);
    }
};

// Switches off the template sections beyond the ranking, the pages this fixture needs.
void OnlyTheRankingSections(std::vector<std::string>& lines)
{
    for (const char* key :
         {"HighScoreTable=", "MapTablesAsRanking=", "ExportPlayerDebrief=", "ExportPlayerDebriefLong="})
        for (auto& line : lines)
            if (line.rfind(key, 0) == 0)
                line = std::string(key) + "0";
}

} // namespace

// A run that does not save keeps its log, which holds all it imported: its working copy holds
// nothing of its own, and goes with the run. The next run finds nothing to keep and says nothing of
// it in its output, which cron mails.
TEST(AutoExecEndToEnd, ARunThatDoesNotSaveLeavesNoWorkingCopyForTheNextRun)
{
    EndToEnd run;
    run.watched = false;
    const fs::path working = run.folder.home.path() / std::string(store::WorkingCopyName);
    std::ostringstream unsaved;
    const auto first = run.Run(unsaved, false, [](std::vector<std::string>& lines) {
        lines[3] = "DeleteLogAfterReading=0";
        lines[26] = "SaveDataBase=0";
    });
    EXPECT_EQ(first.ExitStatus, 0) << unsaved.str();
    EXPECT_FALSE(fs::exists(working));
    EXPECT_TRUE(fs::exists(run.log));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 0);

    std::ostringstream out;
    const auto second = run.Run(out);
    EXPECT_EQ(second.ExitStatus, 0) << out.str();
    EXPECT_EQ(out.str().find("working copy"), std::string::npos) << out.str();
    EXPECT_FALSE(fs::exists(run.folder.home.path() / "kvtemp copy.kvd"));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
    EXPECT_FALSE(fs::exists(run.log));
    EXPECT_FALSE(fs::exists(working));
}

TEST(AutoExecEndToEnd, ImportsTheLogIntoTheNamedCollectionSavesAndDeletesIt)
{
    EndToEnd run;
    std::ostringstream out;
    const auto result = run.Run(out);
    EXPECT_EQ(result.ExitStatus, 0) << out.str();
    EXPECT_FALSE(fs::exists(run.log));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Games WHERE gameName = 'server1'"), 1);
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Players"), 3);
}

// Nobody may delete an immutable or append-only log: every run would store it once more, so each
// refuses it before the import and the collection stays as it was, run after run.
TEST(AutoExecEndToEnd, AnImmutableOrAppendOnlyLogIsNeverStored)
{
    for (const auto& [flag, named] : {std::pair{FS_IMMUTABLE_FL, "is immutable (chattr +i)"},
                                      std::pair{FS_APPEND_FL, "may only be appended to (chattr +a)"}}) {
        SCOPED_TRACE(named);
        EndToEnd run;
        ScopedAttribute attribute(run.log, flag);
        if (!attribute.Error().empty())
            GTEST_SKIP() << attribute.Error();
        const std::string before = ReadFileBytes(run.database);
        for (int time = 1; time <= 3; ++time) {
            std::ostringstream out;
            const auto result = run.Run(out);
            EXPECT_EQ(result.ExitStatus, 1) << out.str();
            EXPECT_FALSE(result.Saved);
            EXPECT_NE(out.str().find("The log " + run.log.string() +
                                     " is not imported: the run could not delete it "
                                     "after the save (the log " +
                                     named),
                      std::string::npos)
                << out.str();
        }
        EXPECT_EQ(ReadFileBytes(run.database), before);
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 0);
        EXPECT_TRUE(fs::exists(run.log));
    }
}

TEST(AutoExecEndToEnd, ALogThatCannotBeReadIsKeptAndTheCollectionUntouched)
{
    EndToEnd run;
    std::ofstream(run.log, std::ios::trunc) << "this is no standard log\r\n";
    const std::string before = ReadFileBytes(run.database);
    std::ostringstream out;
    const auto result = run.Run(out);
    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_TRUE(fs::exists(run.log));
    EXPECT_EQ(ReadFileBytes(run.database), before);
    EXPECT_NE(out.str().find("The log is kept"), std::string::npos) << out.str();
    // The reader's own refusal is on the status window once, not repeated by the run.
    const std::string refusal = logimport::StdLogText::NoHeaderUnattended;
    const std::string text = out.str();
    const std::size_t first = text.find(refusal);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(refusal, first + 1), std::string::npos) << text;
}

namespace {

// The fixture log with one player renamed to a name that is markup.
void RenameGrunt(const fs::path& log)
{
    const std::string hostile = ReplaceAll(ReadFileBytes(log), "Grunt", "<b>Gr&nt</b>");
    std::ofstream(log, std::ios::binary | std::ios::trunc) << hostile;
}

} // namespace

TEST(AutoExecEndToEnd, ExportsThePlainSiteWithEscapedNamesThenSavesAndDeletesTheLog)
{
    EndToEnd run(0);
    RenameGrunt(run.log);
    std::ostringstream out;
    const auto result = run.Run(out, true);
    EXPECT_EQ(result.ExitStatus, 0) << out.str();
    EXPECT_TRUE(result.Saved);
    EXPECT_FALSE(fs::exists(run.log));

    const fs::path html = run.folder.home.path() / "html";
    for (const char* page : {"main.html", "legend.html", "rank0.html"})
        ASSERT_TRUE(fs::is_regular_file(html / page)) << page << "\n" << out.str();
    EXPECT_NE(ReadFileBytes(html / "main.html").find("rank0.html"), std::string::npos);
    const std::string ranking = ReadFileBytes(html / "rank0.html");
    EXPECT_NE(ranking.find("&lt;b&gt;Gr&amp;nt&lt;/b&gt;"), std::string::npos) << ranking;
    EXPECT_EQ(ranking.find("<b>Gr&nt"), std::string::npos);
    EXPECT_NE(ranking.find("Ranger"), std::string::npos);
}

// A new collection exports the template site. Only the sections this version writes are
// switched on; the imported maps are saved and the log deleted whatever the export's outcome.
TEST(AutoExecEndToEnd, NewCollectionExportsTheTemplateSiteWithEscapedNames)
{
    EndToEnd run(1);
    RenameGrunt(run.log);
    std::ostringstream out;
    const auto result = run.Run(out, true, OnlyTheRankingSections);

    EXPECT_EQ(out.str().find(exporting::TemplateSiteNotAvailableMessage), std::string::npos) << out.str();
    EXPECT_TRUE(result.Saved);
    EXPECT_FALSE(fs::exists(run.log));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
    const fs::path html = run.folder.home.path() / "html";
    EXPECT_FALSE(fs::exists(html / "main.html"));
    ASSERT_TRUE(fs::is_regular_file(html / "rank0.html")) << out.str();
    const std::string ranking = ReadFileBytes(html / "rank0.html");
    EXPECT_NE(ranking.find("&lt;b&gt;Gr&amp;nt&lt;/b&gt;"), std::string::npos) << ranking;
    EXPECT_EQ(ranking.find("<b>Gr&nt"), std::string::npos);
    EXPECT_NE(ranking.find("Ranger"), std::string::npos);
    ASSERT_TRUE(fs::is_regular_file(html / "indmain.html")) << out.str();
    EXPECT_NE(ReadFileBytes(html / "indmain.html").find("<a href='rank0.html'>Ranking</a>"), std::string::npos);
    EXPECT_EQ(result.ExitStatus, 0) << out.str();
}

// A run from cron writes its errors and its summary, not its progress: a template file that is
// missing is named there all the same, and no page without it is published.
TEST(AutoExecEndToEnd, AMissingTemplateIsNamedInTheAccountOfARunNobodyWatches)
{
    EndToEnd run(1);
    run.watched = false;
    const fs::path missing = run.folder.home.path() / "templates" / "rankbot.tpl";
    ASSERT_TRUE(fs::remove(missing));
    std::ostringstream out;
    const auto result = run.Run(out, true, OnlyTheRankingSections);
    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_EQ(result.SiteOutcome, exporting::AutoExecRunResult::Site::NotPublished);
    EXPECT_NE(out.str().find("not found in " + missing.parent_path().string() + ": rankbot.tpl."), std::string::npos)
        << out.str();
    EXPECT_FALSE(fs::exists(run.folder.home.path() / "html" / "rank0.html"));
}

// An export that publishes nothing says so in the output of a run that nobody watches, and the
// summary says that the site there is unchanged.
TEST(AutoExecEndToEnd, AnExportThatPublishesNothingSaysTheSiteIsUnchanged)
{
    EndToEnd run(1);
    run.watched = false;
    const fs::path html = run.folder.home.path() / "html";
    run.folder.home.Write("html/indmain.html", "old");
    // Something that is not a page where the ranking goes.
    fs::create_directories(html / "rank0.html");
    std::ostringstream out;
    const auto result = run.Run(out, true, OnlyTheRankingSections);
    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_EQ(result.SiteOutcome, exporting::AutoExecRunResult::Site::NotPublished);
    EXPECT_EQ(ReadFileBytes(html / "indmain.html"), "old");
    const std::string text = out.str();
    EXPECT_NE(text.find("none of its pages were published"), std::string::npos) << text;
    EXPECT_NE(text.find("; the new site was not published; the site in " + run.folder.dir + "/html/ is unchanged\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("is not complete"), std::string::npos) << text;
}

// An old page that cannot be replaced stops the publishing halfway: the run says that the site
// is incomplete and which page stopped it, and ends non-zero.
TEST(AutoExecEndToEnd, AnOldPageThatCannotBeReplacedIsNamedAndTheRunFails)
{
    EndToEnd run(1);
    run.watched = false;
    const fs::path html = run.folder.home.path() / "html";
    run.folder.home.Write("html/rank0.html", "old ranking");
    ScopedAttribute immutable(html / "rank0.html", FS_IMMUTABLE_FL);
    if (!immutable.Error().empty())
        GTEST_SKIP() << immutable.Error();
    std::ostringstream out;
    const auto result = run.Run(out, true, OnlyTheRankingSections);
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.SiteOutcome, exporting::AutoExecRunResult::Site::Failed);
    EXPECT_EQ(ReadFileBytes(html / "rank0.html"), "old ranking");
    const std::string text = out.str();
    EXPECT_NE(text.find("The file " + run.folder.dir + "/html/rank0.html could not be put in place: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" is incomplete: "), std::string::npos) << text;
    EXPECT_NE(text.find("the site in " + run.folder.dir + "/html/ is not complete"), std::string::npos) << text;
}

// Another export holds the site folder (a window's export, another run): this run writes
// nothing into it, says why, ends non-zero, and saves its collection as after any failed export.
TEST(AutoExecEndToEnd, AnExportIntoASiteAnotherExportHoldsIsRefused)
{
    EndToEnd run(1);
    run.watched = false;
    const fs::path html = run.folder.home.path() / "html";
    run.folder.home.Write("html/indmain.html", "old");
    const site::SiteFolderLock other = site::SiteFolderLock::Take(html);
    ASSERT_TRUE(other.Held()) << other.Refusal();
    std::ostringstream out;
    const auto result = run.Run(out, true, OnlyTheRankingSections);
    EXPECT_NE(result.ExitStatus, 0);
    EXPECT_EQ(result.SiteOutcome, exporting::AutoExecRunResult::Site::NotPublished);
    EXPECT_TRUE(result.Saved);
    EXPECT_EQ(ReadFileBytes(html / "indmain.html"), "old");
    EXPECT_FALSE(fs::exists(html / "rank0.html"));
    const std::string text = out.str();
    EXPECT_NE(text.find(site::SiteInUseMessage(run.folder.dir + "/html/")), std::string::npos) << text;
}

namespace {

// A standard log of maps maps, each the fixture's map under its own name.
std::string LogOfMaps(int maps, int killRounds = 1)
{
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (int m = 1; m <= maps; ++m) {
        log += "\t\tMap\tmap" + std::to_string(m) + "\r\n\t\tGameStart\t\t\t0\r\n";
        for (const char* player : {"Ranger\t\t1", "Grunt\t\t2", "Visor\t\t3"})
            log += std::string("\t\tPlayerConnect\t") + player + "\r\n";
        for (int round = 0; round < killRounds; ++round)
            log += "Ranger\tGrunt\tKill\tRailgun\t1\t10\t50\r\nGrunt\tVisor\tKill\tShotgun\t1\t12\t40\r\n"
                   "Visor\tRanger\tKill\tRailgun\t1\t14\t40\r\nRanger\tVisor\tKill\tRocket Launcher\t1\t20\t40\r\n";
        log += "\t\tGameEnd\r\n";
    }
    return log;
}

// A text as one single-quoted word of a shell command.
std::string ShellQuotedForTest(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What every failed run leaves: a non-zero end, the log and the collection as they were.
void ExpectNothingLost(const EndToEnd& run, const exporting::AutoExecRunResult& result, const std::string& logBefore,
                       const std::string& databaseBefore, const std::string& out)
{
    EXPECT_NE(result.ExitStatus, 0) << out;
    EXPECT_FALSE(result.Saved);
    // Compared whole, not printed: a collection is binary.
    EXPECT_TRUE(ReadFileBytes(run.log) == logBefore) << "the log changed or went";
    EXPECT_TRUE(ReadFileBytes(run.database) == databaseBefore) << "the collection changed";
    EXPECT_NE(out.find("kept"), std::string::npos) << out;
}

} // namespace

// The disk of the working copy fills up during the import: the maps stored so far must not be
// saved without the rest, and the log stays for a run once there is room again. A log of a folder
// that finds the disk full before its first map is no better: saved with the other logs, the
// collection would hold its players without their frags. The store's own error is named, not "No
// data was saved", which blames the options and the log type.
TEST(AutoExecEndToEnd, AFullDiskDuringTheImportKeepsTheLogAndTheCollection)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> logs; // server1.log, server2.log, ...: more than one is a folder's
        rlim_t pagesToGrow;            // beyond the collection's size: what the working copy can take
        const char* told;              // of the last log
    };
    const Case cases[] = {
        {"full after the first maps", {LogOfMaps(20)}, 6, " was stored only in part"},
        // Players of its own, on another map.
        {"full before the first map of the second log",
         {LogOfMaps(1),
          ReplaceAll(ReplaceAll(ReplaceAll(LogOfMaps(1, 200), "map1", "dm6"), "Ranger", "Doc"), "Grunt", "Ace")},
         3,
         " could not be stored: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndToEnd run;
        std::vector<fs::path> logs;
        std::vector<std::string> logsBefore;
        for (const std::string& bytes : c.logs) {
            logs.push_back(run.log.parent_path() / ("server" + std::to_string(logs.size() + 1) + ".log"));
            std::ofstream(logs.back(), std::ios::binary | std::ios::trunc) << bytes;
            logsBefore.push_back(bytes);
        }
        const std::string databaseBefore = ReadFileBytes(run.database);
        const fs::path outFile = run.folder.home.path() / "out.txt";

        // The run in a child whose files may grow only so far beyond the collection: then the disk
        // is "full".
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t bytes = static_cast<rlim_t>(databaseBefore.size()) + c.pagesToGrow * 4096;
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::ostringstream out;
            const auto result = run.Run(out, false, [&](std::vector<std::string>& lines) {
                if (logs.size() > 1)
                    lines[1] = "LogFile=" + run.log.parent_path().string() + "/All";
            });
            std::ofstream(outFile, std::ios::binary) << out.str();
            ::_exit(result.ExitStatus == 0 ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string out = ReadFileBytes(outFile);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        exporting::AutoExecRunResult result;
        result.ExitStatus = WEXITSTATUS(status);
        ExpectNothingLost(run, result, logsBefore.front(), databaseBefore, out);
        for (std::size_t i = 1; i < logs.size(); ++i)
            EXPECT_TRUE(ReadFileBytes(logs[i]) == logsBefore[i]) << logs[i];
        EXPECT_NE(out.find("could not be stored: Disk or network error"), std::string::npos) << out;
        EXPECT_NE(out.find("The log " + logs.back().string() + c.told), std::string::npos) << out;
        EXPECT_NE(out.find(exporting::StoredInPartMessage), std::string::npos) << out;
        EXPECT_EQ(out.find("(saved)"), std::string::npos) << out;
        EXPECT_EQ(out.find(logimport::StdLogText::NothingSaved), std::string::npos) << out;
    }
}

// A line the reader cannot use (here one over the length limit) is told with its number and
// counted; the rest of the log is saved and the log deleted, the line kept whole in a file of the
// program folder that the summary names.
TEST(AutoExecEndToEnd, ASkippedLineIsKeptWholeAndTheRestOfTheLogIsSaved)
{
    EndToEnd run;
    std::string log = ReadFileBytes(run.log);
    const std::size_t afterFirstKill = log.find("\r\n", log.find("Kill")) + 2;
    const std::string overlong = "Ranger\tGrunt\tKill\t" + std::string(70 * 1024, 'x') + "\r\n";
    log.insert(afterFirstKill, overlong);
    std::ofstream(run.log, std::ios::binary | std::ios::trunc) << log;
    std::ostringstream out;
    const auto result = run.Run(out);
    EXPECT_EQ(result.ExitStatus, shared::SkippedLinesExitStatus) << out.str();
    EXPECT_TRUE(result.Saved);
    EXPECT_FALSE(fs::exists(run.log));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
    ASSERT_EQ(result.SkippedLineFiles.size(), 1u) << out.str();
    const std::string kept = result.SkippedLineFiles[0];
    EXPECT_TRUE(ReadFileBytes(kept) == overlong);
    EXPECT_NE(out.str().find(run.log.string() + ", line 8: " + logimport::StdLogText::LineTooLong), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("frag rows 8, skipped lines 1 (kept in " + kept + "); "), std::string::npos) << out.str();
}

// A log the server stopped writing mid-line holds up neither its own maps nor the other logs of
// the folder.
TEST(AutoExecEndToEnd, ACutLastLineInOneLogOfAFolderStopsNoRun)
{
    EndToEnd run;
    fs::remove(run.log);
    const fs::path logs = run.log.parent_path();
    const std::string cut = "Ranger\tGrunt\tKill\tRail";
    std::string unfinished = LogOfMaps(2);
    unfinished.erase(unfinished.rfind("\t\tGameEnd\r\n"));
    unfinished += cut;
    // Three logs of their own: the same bytes twice would be one log.
    for (const char* name : {"a", "c"}) {
        std::string log = LogOfMaps(1);
        log.replace(log.find("map1"), 4, std::string("map") + name);
        run.folder.home.Write("logs/" + std::string(name) + ".log", log);
    }
    run.folder.home.Write("logs/b.log", unfinished);
    std::ostringstream out;
    const auto result =
        run.Run(out, false, [&](std::vector<std::string>& lines) { lines[1] = "LogFile=" + logs.string() + "/All"; });
    EXPECT_EQ(result.ExitStatus, shared::SkippedLinesExitStatus) << out.str();
    EXPECT_TRUE(result.Saved);
    for (const char* name : {"a.log", "b.log", "c.log"})
        EXPECT_FALSE(fs::exists(logs / name)) << name;
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Games"), 3);
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 4);
    ASSERT_EQ(result.SkippedLineFiles.size(), 1u) << out.str();
    EXPECT_EQ(ReadFileBytes(result.SkippedLineFiles[0]), cut);
    EXPECT_NE(out.str().find("skipped lines 1 (kept in " + result.SkippedLineFiles[0] + ")"), std::string::npos)
        << out.str();
}

namespace {

// A Quake III Arena server log of the games given, each "map:kills" (kills of Ann by Bob).
std::string Q3GamesLog(const std::vector<std::pair<std::string, int>>& games)
{
    const std::string separator = "  0:00 ------------------------------------------------------------\n";
    std::string log;
    for (const auto& [map, kills] : games) {
        log += separator + "  0:00 InitGame: \\sv_hostname\\Test\\g_gametype\\0\\mapname\\" + map + "\n" +
               "  0:01 ClientUserinfoChanged: 0 n\\Ann\\t\\0\n  0:01 ClientUserinfoChanged: 1 n\\Bob\\t\\0\n";
        for (int k = 0; k < kills; ++k)
            log += "  0:0" + std::to_string(k + 2) + " Kill: 1 0 10: Bob killed Ann by MOD_RAILGUN\n";
        log += "  1:00 ShutdownGame:\n" + separator;
    }
    return log;
}

// A Quake III run over every log the test puts into the logs folder: its messages in out, its
// report in report.
struct Q3FolderRun
{
    EndToEnd run;
    fs::path logs = run.log.parent_path();
    std::ostringstream out;
    std::ostringstream report;

    Q3FolderRun() { fs::remove(run.log); }

    exporting::AutoExecRunResult Run()
    {
        run.watched = false;
        run.report = &report;
        return run.Run(out, false, [&](std::vector<std::string>& lines) {
            lines[1] = "LogFile=" + logs.string() + "/All";
            lines[2] = "LogType=5";
        });
    }

    // What the case expects the run to say is in its report when it succeeded, else among its
    // messages, which are all it writes there.
    void ExpectTold(int exitStatus, const std::string& told, const fs::path& log)
    {
        const std::string text = ReplaceAll(told, "@LOG@", log.string());
        EXPECT_NE((exitStatus == 0 ? report : out).str().find(text), std::string::npos) << out.str() << report.str();
        EXPECT_EQ(out.str().empty(), exitStatus == 0) << out.str();
    }
};

} // namespace

// A Quake III log of warm-ups and idle cycles (maps without kills) has nothing to store and nothing
// to lose: a deleting run deletes it, adds no game for it to the collection (nor a page to the
// site), and succeeds. A log in which nothing of its kind is found is kept, and the run fails.
TEST(AutoExecEndToEnd, AQuakeThreeLogWhoseMapsStoredNothingLeavesNoGameBehind)
{
    struct Case
    {
        std::string what;
        std::string bytes;
        int exitStatus;
        bool kept;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"idle cycles", Q3GamesLog({{"q3dm17", 0}, {"q3dm6", 1}, {"q3tourney2", 0}}), 0, false,
         "Stored no map: @LOG@ holds 3 maps, none with enough kills to be stored; it is deleted.\n"},
        // Not a start of the other log, which would take it with it.
        {"a separator and no game", "  0:00 ------------------------------------------------------------\n\n", 1, true,
         "The log @LOG@ holds no map: nothing in it is of its kind (is the log type right?)\n"},
        {"a standard log", LogOfMaps(1), 1, true, "is not read as a Quake III Arena server log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q3FolderRun q3;
        const fs::path log = q3.run.folder.home.Write("logs/a.log", c.bytes);
        q3.run.folder.home.Write("logs/b.log", Q3GamesLog({{"q3dm1", 3}}));
        const auto result = q3.Run();
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << q3.out.str() << q3.report.str();
        EXPECT_EQ(fs::exists(log), c.kept);
        EXPECT_FALSE(fs::exists(q3.logs / "b.log"));
        EXPECT_EQ(Count(q3.run.database, "SELECT count(*) FROM Games"), 1);
        EXPECT_EQ(Count(q3.run.database, "SELECT count(*) FROM Maps"), 1);
        q3.ExpectTold(c.exitStatus, c.told, log);
    }
}

namespace {

// The times of the kills of each map in a collection file, map by map in the order stored, from
// SQLite itself: "1275 1360 | 1900" for two maps.
std::string KillTimesByMap(const fs::path& file)
{
    sqlite3* db = nullptr;
    std::string times;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "not opened";
    }
    std::vector<long long> maps;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT MapID FROM Maps ORDER BY MapID", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        maps.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    for (const long long map : maps) {
        if (!times.empty())
            times += " |";
        const std::string sql = "SELECT Time FROM \"" + std::to_string(map) +
                                "\" WHERE Art = " + std::to_string(shared::FragKind::Kill) + " ORDER BY FragListID";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            times += (times.empty() ? "" : " ") + std::to_string(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return times;
}

} // namespace

// A Quake III log that begins inside a game, which logrotate's copytruncate leaves: its games begin
// with a map_restart (a tournament's next matches, the end of a warm-up), whose start the game
// stamps with the map's running clock. Each match is stored with every kill at its stamp. The cut
// end of a game alone starts none: it is kept, and the run says how to have it read.
TEST(AutoExecEndToEnd, AQuakeThreeLogWhoseGamesBeginWithARestartIsRead)
{
    const std::string duel = ReadFileBytes(Data("logimport/q3/restarted-duel.log"));
    const std::string cutEnd = duel.substr(0, duel.find(" 20:53 ---"));
    const std::string separator = "  0:00 ------------------------------------------------------------\n";
    const std::string visitor = " 40:02 ClientConnect: 2\n"
                                " 40:02 ClientUserinfoChanged: 2 n\\Vis^3itor\\t\\0\\model\\sarge\n"
                                " 40:03 ClientBegin: 2\n"
                                " 40:10 Item: 2 weapon_shotgun\n"
                                " 40:15 say: Vis^3itor: anyone: 1v1?\n"
                                " 41:30 ClientDisconnect: 2\n";
    const std::string quietEnd = " 55:00 Exit: Timelimit hit.\n"
                                 " 55:00 red:0  blue:0\n"
                                 " 55:00 score: 0  ping: 40  client: 0 Ann\n"
                                 " 55:05 ClientDisconnect: 0\n"
                                 " 55:07 ShutdownGame:\n"
                                 " 55:07 ------------------------------------------------------------\n";
    const std::string quake2 = "Ann was railed by Bob\nBob: gg\nCarl connected\nBob died.\n";
    struct Case
    {
        std::string what;
        std::string bytes;
        int exitStatus;
        std::string killTimes;
        std::string told;
    };
    const std::vector<Case> cases = {
        // Matches from 20:53 and from 31:22; the lines before belong to a match whose players were
        // named before the cut, and store nothing.
        {"a duel cut inside a match", duel, 0, "1275 1360 1445 1478 | 1900 1930 1980 2010 2035",
         "imported games 1, maps 2, players 3,"},
        {"a duel cut in a warm-up", ReadFileBytes(Data("logimport/q3/restarted-warmup.log")), 0, "65 107 150",
         "imported games 1, maps 1, players 2,"},
        {"the cut end of a game alone", cutEnd, 1, "",
         "The file @LOG@ is not read as a Quake III Arena server log: it holds no line that starts a game"},
        // As the message says: with a first line stamped 0:00 the same lines are read.
        {"the cut end with a first line put in", separator + cutEnd, 0, "",
         "Stored no map: @LOG@ holds 1 map, none with enough kills to be stored; it is deleted."},
        // A quiet day on a server whose map waits for a second player: no kill, no game start.
        {"a visitor alone", visitor, 1, "", "is not read as a Quake III Arena server log"},
        {"a visitor with a first line put in", separator + visitor, 0, "",
         "Stored no map: @LOG@ holds 1 map, none with enough kills to be stored; it is deleted."},
        {"the end of a game without a kill", quietEnd, 1, "", "is not read as a Quake III Arena server log"},
        // Talk is no game's start, whatever its words.
        {"a visitor who types that line", visitor + " 40:20 say: Vis^3itor: " + separator, 1, "",
         "is not read as a Quake III Arena server log"},
        {"that end with a first line put in", separator + quietEnd, 0, "",
         "Stored no map: @LOG@ holds 1 map, none with enough kills to be stored; it is deleted."},
        // The line put first makes no log of the game of a file of another kind: it is never
        // deleted unread.
        {"a Quake II log with a first line put in", separator + quake2, 1, "",
         "The log @LOG@ holds no map: nothing in it is of its kind (is the log type right?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q3FolderRun q3;
        const fs::path log = q3.run.folder.home.Write("logs/games.log", c.bytes);
        const auto result = q3.Run();
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << q3.out.str() << q3.report.str();
        EXPECT_EQ(fs::exists(log), c.exitStatus != 0);
        EXPECT_EQ(KillTimesByMap(q3.run.database), c.killTimes);
        q3.ExpectTold(c.exitStatus, c.told, log);
    }
}

// A collection another run (of any program folder) holds is not opened; a run holds its own from
// the opening to the end of the save, and lets it go when it ends.
TEST(AutoExecEndToEnd, ACollectionIsOpenedByOneRunAtATime)
{
    {
        EndToEnd run;
        const std::string logBefore = ReadFileBytes(run.log);
        const std::string databaseBefore = ReadFileBytes(run.database);
        auto other = store::CollectionFileLock::Take(run.database);
        ASSERT_TRUE(other.has_value());
        std::ostringstream out;
        const auto result = run.Run(out);
        ExpectNothingLost(run, result, logBefore, databaseBefore, out.str());
        EXPECT_NE(out.str().find(store::CollectionInUseMessage(run.database)), std::string::npos) << out.str();
    }
    EndToEnd run;
    auto lines = run.folder.CompleteLines();
    lines[6] = "ExportToHTML=0";
    run.folder.home.Write("run.kvc", JoinCrLf(lines));
    std::ostringstream out;
    exporting::StatusSink status(out);
    program::Program program(run.folder.home.path(), status);
    program.LoadIni();
    std::vector<int> othersAtReplace;
    program.Hooks().DataBase.BeforeReplace = [&](const fs::path&) -> store::dao::Status {
        auto other = store::CollectionFileLock::Take(run.database);
        othersAtReplace.push_back(other ? 0 : other.error().Number);
        return {};
    };
    const auto result = program.RunUnattended("run.kvc", status, false);
    EXPECT_EQ(result.ExitStatus, 0) << out.str();
    EXPECT_EQ(othersAtReplace, std::vector<int>{store::dao::ErrorNumber::FileInUse});
    EXPECT_TRUE(store::CollectionFileLock::Take(run.database).has_value());
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
}

// A collection file that may not be written: the run ends before anything is changed.
TEST(AutoExecEndToEnd, ACollectionThatIsNotWritableIsLeftAlone)
{
    EndToEnd run;
    fs::permissions(run.database, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string logBefore = ReadFileBytes(run.log);
    const std::string databaseBefore = ReadFileBytes(run.database);
    std::ostringstream out;
    const auto result = run.Run(out);
    ExpectNothingLost(run, result, logBefore, databaseBefore, out.str());
    EXPECT_NE(out.str().find("cannot be written (it is read-only)"), std::string::npos) << out.str();
}

TEST(AutoExecEndToEnd, ACollectionWithADamagedFragTableIsNotSavedOver)
{
    EndToEnd run;
    std::ostringstream first;
    ASSERT_EQ(run.Run(first).ExitStatus, 0) << first.str();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(run.database.c_str(), &db), SQLITE_OK);
    const std::string drop = "DROP TABLE \"" + std::to_string(Count(run.database, "SELECT MapID FROM Maps")) + "\"";
    EXPECT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / "export" / "server1.log", run.log);

    const std::string logBefore = ReadFileBytes(run.log);
    const std::string databaseBefore = ReadFileBytes(run.database);
    std::ostringstream out;
    const auto result = run.Run(out);
    ExpectNothingLost(run, result, logBefore, databaseBefore, out.str());
    EXPECT_NE(out.str().find("is damaged"), std::string::npos) << out.str();
}

namespace {

// How often text stands in out.
int Occurrences(const std::string& out, const std::string& text)
{
    int n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
        ++n;
    return n;
}

// What another program that had the collection open while a run refused it finds afterwards: its
// next change is taken, and the collection is whole while it is open and after it has closed it,
// with that change and without the run's import.
void ExpectWholeAfterTheOtherWrites(testsupport::SqliteHolder& other, const fs::path& database)
{
    EXPECT_TRUE(other.Write());
    EXPECT_EQ(testsupport::IntegrityOf(database), "ok");
    EXPECT_TRUE(other.Close());
    EXPECT_EQ(testsupport::IntegrityOf(database), "ok");
    EXPECT_EQ(Count(database, "SELECT count(*) FROM other_tool"), 1);
    EXPECT_EQ(Count(database, "SELECT count(*) FROM Maps"), 0);
}

} // namespace

// What a database tool that ended left beside the collection stops no run: SQLite finishes it (what
// the tool committed is kept, what it had under way rolled back), the run says so once in its
// report and goes on, exit 0, and the next tick finds nothing to tell. Files beside it that hold no
// change of SQLite's are gone the same way; a journal kept between changes is no change at all.
TEST(AutoExecEndToEnd, ARunFinishesWhatAToolThatEndedLeftAndGoesOn)
{
    using testsupport::Leftover;
    struct Case
    {
        const char* what;
        std::function<void(EndToEnd&)> leave;
        const char* finished;           // the file named in the report; none: nothing is told
        long long toolRows;             // the tool's rows kept; -1: the tool made no table
        const char* setAside = nullptr; // the log is no change of this file: the name it is set aside as
    };
    const std::vector<Case> cases = {
        {"a sqlite3 killed in WAL mode",
         [](EndToEnd& r) { testsupport::LeaveAsATool(r.database, Leftover::KilledInWal); }, "stats.kvd-wal", 1},
        {"a writer killed with a hot journal",
         [](EndToEnd& r) { testsupport::LeaveAsATool(r.database, Leftover::KilledWithHotJournal); },
         "stats.kvd-journal", 1},
        {"a tool ended in persist mode",
         [](EndToEnd& r) { testsupport::LeaveAsATool(r.database, Leftover::PersistJournal); }, nullptr, 1},
        {"an empty journal", [](EndToEnd& r) { r.folder.home.Write("stats.kvd-journal", ""); }, nullptr, -1},
        {"a journal of no change SQLite knows",
         [](EndToEnd& r) { r.folder.home.Write("stats.kvd-journal", std::string(512, '\1')); }, "stats.kvd-journal",
         -1},
        {"a write-ahead log beside a file in WAL mode of no change SQLite knows",
         [](EndToEnd& r) {
             SwitchToWal(r.database);
             r.folder.home.Write("stats.kvd-wal", std::string(512, '\1'));
         },
         "stats.kvd-wal", -1},
        // The collection is in the default mode: a log beside it was written for another file.
        {"a write-ahead log beside a file in the default mode",
         [](EndToEnd& r) { r.folder.home.Write("stats.kvd-wal", std::string(512, '\1')); }, nullptr, -1,
         "stats.kvd-wal.set-aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndToEnd run;
        run.watched = false;
        c.leave(run);
        std::string told;
        if (c.finished)
            told = store::LeftChangesFinishedRemark(run.database, {run.folder.home.path() / c.finished});
        if (c.setAside)
            told = store::StrayLogSetAsideRemark(run.database, {run.folder.home.path() / c.setAside});
        for (int tick = 1; tick <= 2; ++tick) {
            SCOPED_TRACE(tick);
            if (tick == 2)
                std::ofstream(run.log, std::ios::binary) << LogOfMaps(2);
            std::ostringstream out;
            std::ostringstream report;
            run.report = &report;
            const auto result = run.Run(out);
            EXPECT_EQ(result.ExitStatus, 0) << out.str() << report.str();
            EXPECT_EQ(out.str(), "");
            EXPECT_TRUE(result.Saved);
            EXPECT_FALSE(fs::exists(run.log));
            if (!told.empty()) {
                EXPECT_EQ(Occurrences(report.str(), told), tick == 1 ? 1 : 0) << report.str();
            }
            EXPECT_EQ(testsupport::IntegrityOf(run.database), "ok");
            EXPECT_TRUE(store::PendingChangesBeside(run.database).empty());
            EXPECT_EQ(testsupport::OtherToolRows(run.database), c.toolRows);
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), tick == 1 ? 1 : 3);
            if (c.setAside) {
                EXPECT_EQ(ReadFileBytes(run.folder.home.path() / c.setAside), std::string(512, '\1'));
            }
        }
    }
}

// A "sqlite3" session opened the collection in WAL mode and read nothing, so no lock showed it; a
// run saved over the collection, and the session then wrote and quit, leaving its change for the old
// file in "-wal". The next run sets that log and its "-shm" aside, never played in, says so once in
// its report, and every run goes on: exit 0, the collection whole with every map it imported.
TEST(AutoExecEndToEnd, ALogWrittenForTheCollectionARunReplacedIsSetAsideAndRunsGoOn)
{
    EndToEnd run;
    run.watched = false;
    LeaveStrayLog(run.database, [&] {
        std::ostringstream out;
        const auto result = run.Run(out);
        ASSERT_EQ(result.ExitStatus, 0) << out.str();
        ASSERT_TRUE(result.Saved);
    });
    ASSERT_FALSE(HasFatalFailure());
    const std::string wal = run.database.string() + "-wal";
    const std::string shm = run.database.string() + "-shm";
    const std::string log = ReadFileBytes(wal);
    const std::string told =
        store::StrayLogSetAsideRemark(run.database, {fs::path(wal + ".set-aside"), fs::path(shm + ".set-aside")});
    long long maps = Count(run.database, "SELECT count(*) FROM Maps");
    ASSERT_EQ(maps, 1);
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        std::ofstream(run.log, std::ios::binary)
            << ReplaceAll(LogOfMaps(2), "map", "run" + std::to_string(tick) + "-map");
        std::ostringstream out;
        std::ostringstream report;
        run.report = &report;
        const auto result = run.Run(out);
        EXPECT_EQ(result.ExitStatus, 0) << out.str() << report.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(result.Saved);
        EXPECT_FALSE(fs::exists(run.log));
        EXPECT_EQ(Occurrences(report.str(), told), tick == 1 ? 1 : 0) << report.str();
        EXPECT_EQ(testsupport::IntegrityOf(run.database), "ok");
        maps += 2;
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), maps);
        EXPECT_TRUE(store::PendingChangesBeside(run.database).empty());
        EXPECT_EQ(testsupport::OtherToolRows(run.database), -1);
        EXPECT_TRUE(ReadFileBytes(wal + ".set-aside") == log);
    }
}

// A tool in the middle of a change holds the collection: every tick while it does ends before the
// import with its reason once, keeps the log and leaves the collection and the tool's journal as
// they are; the first tick after the tool has committed imports the log, and the tool's change
// stays.
TEST(AutoExecEndToEnd, ARunLeavesAChangeUnderWayToItsToolUntilItHasCommitted)
{
    EndToEnd run;
    run.watched = false;
    testsupport::ToolMidChange tool(run.database);
    const std::string journal = ReadFileBytes(run.database.string() + "-journal");
    for (int tick = 1; tick <= 2; ++tick) {
        SCOPED_TRACE(tick);
        const std::string logBefore = ReadFileBytes(run.log);
        const std::string databaseBefore = ReadFileBytes(run.database);
        std::ostringstream out;
        const auto result = run.Run(out);
        ExpectNothingLost(run, result, logBefore, databaseBefore, out.str());
        EXPECT_EQ(result.ExitStatus, 1);
        EXPECT_EQ(Occurrences(out.str(), store::HeldBySqliteMessage(run.database)), 1) << out.str();
        EXPECT_TRUE(ReadFileBytes(run.database.string() + "-journal") == journal);
    }
    ASSERT_TRUE(tool.Commit());
    std::ostringstream out;
    EXPECT_EQ(run.Run(out).ExitStatus, 0) << out.str();
    EXPECT_FALSE(fs::exists(run.log));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
    EXPECT_EQ(testsupport::OtherToolRows(run.database), 301);
    EXPECT_EQ(testsupport::IntegrityOf(run.database), "ok");
}

// A collection whose options cannot be read, or one another program has open through SQLite (whose
// next change a saved file in its place would take and be spoilt by): the run ends before the
// import, says why once on the stream cron mails, keeps the log and leaves the file as it was.
TEST(AutoExecEndToEnd, DamagedOptionsOrAnotherProgramsConnectionEndTheRunBeforeTheImport)
{
    using Mode = testsupport::SqliteHolder::Mode;
    struct Case
    {
        const char* what;
        std::optional<Mode> holder; // else the options table is damaged
        std::string told;
    };
    const Case cases[] = {
        {"the options table damaged", std::nullopt, "The database has errors: its options could not be read."},
        {"open in WAL mode in another program", Mode::Wal, "is open in another program"},
        {"read by another program", Mode::Reading, "is open in another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndToEnd run(0);
        run.watched = false;
        std::unique_ptr<testsupport::SqliteHolder> other;
        if (c.holder)
            other = std::make_unique<testsupport::SqliteHolder>(run.database, *c.holder);
        else
            testsupport::DamageTable(run.database, "kv_properties");
        const std::string logBefore = ReadFileBytes(run.log);
        const std::string databaseBefore = ReadFileBytes(run.database);
        std::ostringstream out;
        std::ostringstream report;
        run.report = &report;
        const auto result = run.Run(out, true);
        ExpectNothingLost(run, result, logBefore, databaseBefore, out.str());
        EXPECT_EQ(result.ExitStatus, 1);
        EXPECT_EQ(Occurrences(out.str(), c.told), 1) << out.str();
        EXPECT_EQ(out.str().find("Fehlernummer"), std::string::npos) << out.str();
        EXPECT_EQ(result.SiteOutcome, exporting::AutoExecRunResult::Site::NotAsked);
        if (other)
            ExpectWholeAfterTheOtherWrites(*other, run.database);
    }
}

// A program that opens the collection while the run works: the save puts nothing in its place, the
// run says so and keeps the log, and that program's next change lands in a collection that stays
// whole.
TEST(AutoExecEndToEnd, ACollectionAnotherProgramOpensDuringTheRunIsNotSavedOver)
{
    EndToEnd run;
    auto lines = run.folder.CompleteLines();
    lines[6] = "ExportToHTML=0";
    run.folder.home.Write("run.kvc", JoinCrLf(lines));
    const std::string logBefore = ReadFileBytes(run.log);
    std::ostringstream out;
    exporting::StatusSink status(out);
    program::Program program(run.folder.home.path(), status);
    program.LoadIni();
    std::unique_ptr<testsupport::SqliteHolder> other;
    program.Hooks().DataBase.BeforeReplace = [&](const fs::path&) -> store::dao::Status {
        if (!other)
            other = std::make_unique<testsupport::SqliteHolder>(run.database, testsupport::SqliteHolder::Mode::Wal);
        return {};
    };
    const auto result = program.RunUnattended("run.kvc", status, false);
    EXPECT_EQ(result.ExitStatus, 1) << out.str();
    EXPECT_FALSE(result.Saved);
    EXPECT_TRUE(ReadFileBytes(run.log) == logBefore) << "the log changed or went";
    EXPECT_NE(out.str().find(store::HeldBySqliteMessage(run.database)), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("The log is kept because the database was not saved: " + run.log.string()),
              std::string::npos)
        << out.str();
    ASSERT_TRUE(other);
    ExpectWholeAfterTheOtherWrites(*other, run.database);
}

// A program that writes into the collection and closes it while a run works holds no lock the run
// could see: the run tells its work by the file, which is no longer the one it copied. The save
// puts nothing in its place; the run says so once on the stream cron mails, keeps the log and ends
// with exit status 1; the next run imports the log into the file as that program left it.
TEST(AutoExecEndToEnd, WhatAnotherProgramWritesDuringTheRunIsKeptAndTheNextRunImportsTheLog)
{
    using Mode = testsupport::SqliteHolder::Mode;
    struct Case
    {
        const char* what;
        bool atTheSave; // else right after the run took its working copy
        Mode mode;
    };
    const Case cases[] = {
        {"after the copy, in the default journal mode", false, Mode::RollbackIdle},
        {"after the copy, in WAL mode", false, Mode::Wal},
        {"just before the save, in the default journal mode", true, Mode::RollbackIdle},
        {"just before the save, in WAL mode", true, Mode::Wal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndToEnd run;
        auto lines = run.folder.CompleteLines();
        lines[6] = "ExportToHTML=0";
        lines[11] = "MinKillsOfPlayer=0";
        run.folder.home.Write("run.kvc", JoinCrLf(lines));
        const std::string logBefore = ReadFileBytes(run.log);
        std::ostringstream out;
        std::ostringstream report;
        exporting::StatusSink status(out);
        status.SetProgressWritten(false);
        status.SetReportStream(report);
        program::Program program(run.folder.home.path(), status);
        program.LoadIni();
        bool wrote = false;
        const auto writeAndClose = [&] {
            if (wrote)
                return;
            testsupport::SqliteHolder other(run.database, c.mode);
            wrote = other.Write() && other.Close();
        };
        if (c.atTheSave)
            program.Hooks().DataBase.BeforeReplace = [&](const fs::path&) -> store::dao::Status {
                writeAndClose();
                return {};
            };
        else
            program.Hooks().DataBase.WorkingCopyMade = writeAndClose;

        const auto result = program.RunUnattended("run.kvc", status, false);
        ASSERT_TRUE(wrote);
        EXPECT_EQ(result.ExitStatus, 1) << out.str();
        EXPECT_FALSE(result.Saved);
        EXPECT_TRUE(ReadFileBytes(run.log) == logBefore) << "the log changed or went";
        EXPECT_EQ(Occurrences(out.str(), store::ChangedElsewhereMessage(run.database)), 1) << out.str();
        EXPECT_NE(out.str().find("The log is kept because the database was not saved: " + run.log.string()),
                  std::string::npos)
            << out.str();
        EXPECT_EQ(report.str().find(store::ChangedElsewhereMessage(run.database)), std::string::npos);
        EXPECT_EQ(testsupport::IntegrityOf(run.database), "ok");
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM other_tool"), 1);
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 0);

        // The next run goes on by itself, with the other program's work kept.
        std::ostringstream next;
        const auto after = run.Run(next);
        EXPECT_EQ(after.ExitStatus, 0) << next.str();
        EXPECT_FALSE(fs::exists(run.log));
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM other_tool"), 1);
    }
}

// A collection another program left in WAL mode, and a tool killed in WAL mode while the run holds
// its copy: the tool's committed row lies in "-wal" alone, the file is as the run copied it. The
// run puts nothing in its place (the new file would take that log for its own, and be damaged),
// says so once on the stream cron mails, keeps the log and ends with exit status 1; the next run
// finishes the tool's change, imports the log, and both are in the collection, whole.
TEST(AutoExecEndToEnd, AChangeAToolKilledDuringTheRunLeftBesideTheCollectionIsKept)
{
    EndToEnd run;
    run.watched = false;
    auto lines = run.folder.CompleteLines();
    lines[6] = "ExportToHTML=0";
    lines[11] = "MinKillsOfPlayer=0";
    run.folder.home.Write("run.kvc", JoinCrLf(lines));
    {
        testsupport::SqliteHolder walMode(run.database, testsupport::SqliteHolder::Mode::Wal);
        ASSERT_TRUE(walMode.Close());
    }
    const std::string logBefore = ReadFileBytes(run.log);
    std::ostringstream out;
    exporting::StatusSink status(out);
    status.SetProgressWritten(false);
    program::Program program(run.folder.home.path(), status);
    program.LoadIni();
    bool left = false;
    program.Hooks().DataBase.WorkingCopyMade = [&] {
        testsupport::LeaveAsATool(run.database, testsupport::Leftover::KilledInWal);
        left = true;
    };
    const std::string wal = run.database.string() + "-wal";
    const auto result = program.RunUnattended("run.kvc", status, false);
    ASSERT_TRUE(left) << out.str();
    EXPECT_EQ(result.ExitStatus, 1) << out.str();
    EXPECT_FALSE(result.Saved);
    EXPECT_TRUE(ReadFileBytes(run.log) == logBefore) << "the log changed or went";
    EXPECT_EQ(Occurrences(out.str(), store::ChangeLeftBesideMessage(run.database, {wal})), 1) << out.str();
    EXPECT_TRUE(fs::exists(wal));

    std::ostringstream next;
    std::ostringstream report;
    run.report = &report;
    const auto after = run.Run(next);
    EXPECT_EQ(after.ExitStatus, 0) << next.str();
    EXPECT_EQ(Occurrences(report.str(), store::LeftChangesFinishedRemark(run.database, {wal})), 1) << report.str();
    EXPECT_FALSE(fs::exists(run.log));
    EXPECT_EQ(testsupport::IntegrityOf(run.database), "ok");
    EXPECT_TRUE(store::PendingChangesBeside(run.database).empty());
    EXPECT_EQ(testsupport::OtherToolRows(run.database), 1);
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
}

// A sort category that names none ends the run before the save: the options would otherwise be
// saved sorting by nothing.
TEST(AutoExecEndToEnd, AnUnknownSortCategoryEndsTheRunBeforeTheSave)
{
    EndToEnd run(0);
    const std::string logBefore = ReadFileBytes(run.log);
    const std::string databaseBefore = ReadFileBytes(run.database);
    std::ostringstream out;
    const auto result = run.Run(out, true, [](std::vector<std::string>& lines) { lines[9] = "SortTableBy=Fragz"; });
    ExpectNothingLost(run, result, logBefore, databaseBefore, out.str());
    EXPECT_NE(out.str().find(exporting::InvalidSortCategoryMessage), std::string::npos) << out.str();
}

// The columns the autoexec file shows are the collection's displayed columns once a run that
// exports has saved it.
TEST(AutoExecEndToEnd, TheFilesColumnFlagsAreSavedWithTheCollection)
{
    EndToEnd run(0);
    std::ostringstream out;
    const auto result = run.Run(out, true);
    ASSERT_EQ(result.ExitStatus, 0) << out.str();
    ASSERT_TRUE(result.Saved);

    RecordingUserInterface ui;
    program::Program reopened(run.folder.home.path(), ui);
    ASSERT_EQ(reopened.Open(run.database.string()), store::LoadResult::Opened);
    const auto& shown = reopened.Collection().TypeDisplay;
    // The fixture's flags: 1 1 0 1 1 0 1 1 0 ... for the columns 1 to 22.
    for (shared::Id k = 1; k <= 20; ++k)
        EXPECT_EQ(shown[static_cast<std::size_t>(k)], k % 3 != 0) << "column " << k;
}

// Runs the fixture (edit changes its lines) in a child process that is killed once its save has
// put the collection in place, before it deletes its logs.
void RunKilledAfterItsSave(EndToEnd& run, const std::function<void(std::vector<std::string>&)>& edit = {})
{
    auto lines = run.folder.CompleteLines();
    lines[6] = "ExportToHTML=0";
    lines[11] = "MinKillsOfPlayer=0";
    if (edit)
        edit(lines);
    run.folder.home.Write("run.kvc", JoinCrLf(lines));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ostringstream out;
        exporting::StatusSink status(out);
        program::Program program(run.folder.home.path(), status);
        program.LoadIni();
        bool replaced = false;
        program.Hooks().DataBase.BeforeReplace = [&](const fs::path&) -> store::dao::Status {
            replaced = true;
            return {};
        };
        // The caption follows the file once it is in place: the save is done.
        program.Hooks().DataBase.SetCaption = [&](const std::string&) {
            if (replaced)
                ::_exit(9);
        };
        program.RunUnattended("run.kvc", status, false);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the run was not stopped after its save";
}

// The run is killed once its save has put the collection in place, before it deletes the log: the
// next run finds the log recorded in the collection and stores nothing of it again. Unchanged, it
// does the delete; written to since, it is refused until the stored part is cut off, and the rest
// is imported then.
TEST(AutoExecEndToEnd, ALogLeftByARunKilledAfterItsSaveIsNotStoredTwice)
{
    for (const char* kind : {"unchanged", "grown", "cut shorter"}) {
        SCOPED_TRACE(kind);
        const bool grown = std::string(kind) == "grown";
        const bool cut = std::string(kind) == "cut shorter";
        EndToEnd run;
        ASSERT_NO_FATAL_FAILURE(RunKilledAfterItsSave(run));
        const std::string logRead = ReadFileBytes(run.log);
        ASSERT_TRUE(fs::exists(run.log));
        ASSERT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM ReadLogs"), 1);

        // The server writes on: a standard log has its header line at its top alone.
        const std::string more = LogOfMaps(1).substr(std::string("\t\tStdLog\t1.22\r\n").size());
        if (grown)
            std::ofstream(run.log, std::ios::binary | std::ios::app) << more;
        // Its map cut off before its last kills and its end: all of it is stored.
        const std::string shortened = logRead.substr(0, logRead.find("Visor\tRanger"));
        if (cut)
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << shortened;
        std::ostringstream out;
        const auto result = run.Run(out);
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1) << out.str();
        if (!grown) {
            EXPECT_EQ(result.ExitStatus, 0) << out.str();
            EXPECT_FALSE(fs::exists(run.log));
            EXPECT_NE(out.str().find("it is deleted now."), std::string::npos) << out.str();
            if (cut) {
                EXPECT_NE(out.str().find("(it is the first " + std::to_string(shortened.size()) + " of the " +
                                         std::to_string(logRead.size()) + " bytes of the log " + run.log.string()),
                          std::string::npos)
                    << out.str();
            }
            // The windows open and save a collection with records as any other, records and all.
            RecordingUserInterface ui;
            program::Program windows(run.folder.home.path(), ui);
            ASSERT_EQ(windows.Open(run.database.string()), store::LoadResult::Opened);
            EXPECT_EQ(windows.Collection().MapCount, 1);
            ASSERT_TRUE(windows.SaveDataBase().has_value());
            windows.Collection().FileLock.Release();
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM ReadLogs"), 1);
            continue;
        }
        EXPECT_EQ(result.ExitStatus, 1) << out.str();
        EXPECT_TRUE(ReadFileBytes(run.log) == logRead + more);
        const std::string bytes = std::to_string(logRead.size());
        EXPECT_NE(out.str().find("its first " + bytes + " bytes are stored in the collection already"),
                  std::string::npos)
            << out.str();

        // The operator runs the message's own command: the stored part goes, the header stays, and
        // the rest is imported.
        const std::string said = out.str();
        const std::size_t from = said.find("for instance: ");
        const std::size_t to = said.find("), then run again.", from);
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << said;
        const std::string command = said.substr(from + 14, to - from - 14);
        ASSERT_EQ(std::system(("sh -c " + ShellQuotedForTest(command)).c_str()), 0) << command;
        EXPECT_EQ(ReadFileBytes(run.log), "\t\tStdLog\t1.22\r\n" + more);
        std::ostringstream rest;
        const auto restResult = run.Run(rest);
        EXPECT_EQ(restResult.ExitStatus, 0) << rest.str();
        EXPECT_FALSE(fs::exists(run.log));
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 2);
    }
}

// A log a killed run left recorded comes back under another name: copied, or rotated by
// logrotate's copytruncate (a dated copy, the log cut to nothing and written on). The next run
// over the folder stores nothing of it again and deletes it; new lines under the old name are
// imported.
TEST(AutoExecEndToEnd, ARecordedLogCopiedOrRotatedUnderAnotherNameIsNotStoredAgain)
{
    for (const bool rotated : {false, true}) {
        SCOPED_TRACE(rotated);
        EndToEnd run;
        ASSERT_NO_FATAL_FAILURE(RunKilledAfterItsSave(run));
        ASSERT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
        const fs::path logs = run.log.parent_path();
        fs::copy_file(run.log, logs / "server1-20261216.log");
        if (rotated)
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << LogOfMaps(2);
        std::ostringstream out;
        const auto result = run.Run(
            out, false, [&](std::vector<std::string>& lines) { lines[1] = "LogFile=" + logs.string() + "/All"; });
        EXPECT_EQ(result.ExitStatus, 0) << out.str();
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), rotated ? 3 : 1) << out.str();
        EXPECT_EQ(result.LogsAlreadyStored.size(), rotated ? 1u : 2u) << out.str();
        EXPECT_TRUE(fs::is_empty(logs)) << out.str();
    }
}

// A log whose game was deleted in the windows, put back, is imported again; one of whose maps only
// some were deleted is neither imported (the others would be stored twice) nor deleted.
TEST(AutoExecEndToEnd, ALogPutBackAfterItsMapsWereDeletedIsImportedOrKept)
{
    for (const bool wholeGame : {true, false}) {
        SCOPED_TRACE(wholeGame);
        EndToEnd run;
        std::ofstream(run.log, std::ios::binary | std::ios::trunc) << LogOfMaps(2);
        std::ostringstream first;
        ASSERT_EQ(run.Run(first).ExitStatus, 0) << first.str();
        ASSERT_FALSE(fs::exists(run.log));
        ASSERT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 2);
        {
            RecordingUserInterface ui;
            program::Program windows(run.folder.home.path(), ui);
            ASSERT_EQ(windows.Open(run.database.string()), store::LoadResult::Opened);
            store::Collection& c = windows.Collection();
            ASSERT_TRUE(wholeGame ? store::DeleteGame(c, c.GameIDs[0]) : store::DeleteMap(c, c.MapIDs[0]));
            ASSERT_TRUE(windows.SaveDataBase().has_value());
            // Quit as the windows do: no working copy is left for the run to keep.
            store::DeleteWorkingCopy(c);
            c.FileLock.Release();
        }
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM ReadLogs"), wholeGame ? 0 : 1);

        std::ofstream(run.log, std::ios::binary | std::ios::trunc) << LogOfMaps(2);
        std::ostringstream out;
        const auto result = run.Run(out);
        if (wholeGame) {
            EXPECT_EQ(result.ExitStatus, 0) << out.str();
            EXPECT_FALSE(fs::exists(run.log));
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 2) << out.str();
            continue;
        }
        EXPECT_EQ(result.ExitStatus, 1) << out.str();
        EXPECT_TRUE(fs::exists(run.log));
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1) << out.str();
        EXPECT_NE(out.str().find("stored its 2 maps, and 1 of them have been deleted from the collection since"),
                  std::string::npos)
            << out.str();
    }
}

// A run of more logs than the records' limit is killed before its deletes: the next run knows
// every one of them, the first ones too.
TEST(AutoExecEndToEnd, ARunOfMoreLogsThanTheRecordsLimitKilledBeforeItsDeletesStoresNoneTwice)
{
    EndToEnd run;
    fs::remove(run.log);
    const fs::path logs = run.log.parent_path();
    const auto count = static_cast<long long>(store::MaxReadLogRecords) + 5;
    for (long long i = 0; i < count; ++i) {
        std::string log = LogOfMaps(1);
        log.replace(log.find("map1"), 4, "map" + std::to_string(i));
        run.folder.home.Write("logs/g" + std::to_string(i) + ".log", log);
    }
    const auto all = [&](std::vector<std::string>& lines) { lines[1] = "LogFile=" + logs.string() + "/All"; };
    ASSERT_NO_FATAL_FAILURE(RunKilledAfterItsSave(run, all));
    ASSERT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), count);
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM ReadLogs"), count);

    std::ostringstream out;
    const auto result = run.Run(out, false, all);
    EXPECT_EQ(result.ExitStatus, 0) << out.str();
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), count);
    EXPECT_EQ(static_cast<long long>(result.LogsAlreadyStored.size()), count);
    EXPECT_TRUE(fs::is_empty(logs));
}

// A collection no deleting run met gains no table of records from a run that keeps its logs.
TEST(AutoExecEndToEnd, ARunThatKeepsItsLogsRecordsNone)
{
    EndToEnd run;
    std::ostringstream out;
    const auto result =
        run.Run(out, false, [](std::vector<std::string>& lines) { lines[3] = "DeleteLogAfterReading=0"; });
    EXPECT_EQ(result.ExitStatus, 0) << out.str();
    EXPECT_TRUE(fs::exists(run.log));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM sqlite_master WHERE name='ReadLogs'"), 0);
}

namespace {

// One day of a server restarted each morning with the same first map: its maps nobody played
// (each clock from 0:00), then one game of its own, on the map the rotation has reached. A
// standard log (type 1) or a Quake III Arena log (type 5).
std::string DayLog(int logType, int quietMaps, const std::string& player, int kills = 6)
{
    std::string log;
    const auto map = [](int m) { return "dm" + std::to_string(m % 3 + 1); };
    if (logType == 5) {
        const auto start = [&](int m) {
            return "  0:00 ------------------------------------------------------------\n  0:00 InitGame: "
                   "\\sv_hostname\\Korvalo Test\\g_gametype\\0\\mapname\\q3" +
                   map(m) + "\n";
        };
        for (int m = 0; m < quietMaps; ++m)
            log += start(m) + " 15:00 Exit: Timelimit hit.\n 15:00 ShutdownGame:\n";
        log += start(quietMaps) + "  0:20 ClientConnect: 0\n  0:20 ClientUserinfoChanged: 0 n\\" + player +
               "\\t\\0\n  0:21 ClientConnect: 1\n  0:21 ClientUserinfoChanged: 1 n\\Grunt\\t\\0\n";
        for (int k = 0; k < kills; ++k)
            log += "  1:" + std::to_string(10 + k) + " Kill: 0 1 7: " + player + " killed Grunt by MOD_ROCKET_SPLASH\n";
        return log + "  9:00 Exit: Fraglimit hit.\n  9:00 ShutdownGame:\n";
    }
    log = "\t\tStdLog\t1.22\r\n";
    for (int m = 0; m < quietMaps; ++m)
        log += "\t\tMap\tq2" + map(m) + "\r\n\t\tGameStart\t\t\t0\r\n\t\tGameEnd\r\n";
    log += "\t\tMap\tq2" + map(quietMaps) + "\r\n\t\tGameStart\t\t\t0\r\n\t\tPlayerConnect\t" + player +
           "\t\t1\r\n\t\tPlayerConnect\tGrunt\t\t2\r\n";
    for (int k = 0; k < kills; ++k)
        log += player + "\tGrunt\tKill\tRailgun\t1\t" + std::to_string(70 + k) + "\t50\r\n";
    return log + "\t\tGameEnd\r\n";
}

void UseLogType(std::vector<std::string>& lines, int logType) { lines[2] = "LogType=" + std::to_string(logType); }

} // namespace

// A server restarted each morning writes the same quiet maps at the top of each day's log, more
// of them on a quieter day, and one game of its own after them. Day after day, each log is
// imported once and deleted, whatever part of it the quiet maps are: the records of the days
// before hold no line of them that any game was stored from.
TEST(AutoExecEndToEnd, DaysThatBeginWithTheSameQuietMapsAreEachImportedOnce)
{
    struct Day
    {
        int quietMaps;
        const char* player;
    };
    const std::vector<Day> week = {{40, "Ranger"}, {44, "Visor"}, {41, "Sarge"}, {48, "Doom"}, {42, "Anarki"}};
    for (const int logType : {1, 5}) {
        SCOPED_TRACE(logType);
        EndToEnd run;
        long long maps = 0;
        for (const Day& day : week) {
            SCOPED_TRACE(day.player);
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << DayLog(logType, day.quietMaps, day.player);
            std::ostringstream out;
            const auto result = run.Run(out, false, [&](auto& lines) { UseLogType(lines, logType); });
            EXPECT_EQ(result.ExitStatus, 0) << out.str();
            EXPECT_FALSE(fs::exists(run.log)) << out.str();
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), ++maps) << out.str();
        }
        EXPECT_EQ(Count(run.database, "SELECT count(DISTINCT MapName) FROM Maps"), 3);
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM ReadLogs"), static_cast<long long>(week.size()));
    }
}

namespace {

// One day of a server restarted each morning on the same first map, whose four bots join it at
// 0:00 with the same lines every day, then kill one another as they do that day. A standard log
// (type 1) or a Quake III Arena log (type 5).
std::string BotDay(int logType, int day, int kills = 3)
{
    const std::vector<std::string> bots = {"Sarge", "Doom", "Anarki", "Visor"};
    const auto killer = [&](int k) { return static_cast<std::size_t>(day + k) % bots.size(); };
    const auto victim = [&](int k) { return static_cast<std::size_t>(day + k + 1) % bots.size(); };
    std::string log;
    if (logType == 5) {
        log = "  0:00 ------------------------------------------------------------\n  0:00 InitGame: "
              "\\sv_hostname\\Korvalo Test\\g_gametype\\0\\mapname\\q3dm17\n";
        for (std::size_t b = 0; b < bots.size(); ++b) {
            const std::string n = std::to_string(b);
            log += "  0:00 ClientConnect: " + n + "\n  0:00 ClientUserinfoChanged: " + n + " n\\" + bots[b] +
                   "\\t\\0\\model\\sarge\n  0:00 ClientBegin: " + n + "\n";
        }
        for (int k = 0; k < kills; ++k)
            log += "  " + std::to_string(day) + ":" + std::to_string(10 + k) + " Kill: " + std::to_string(killer(k)) +
                   " " + std::to_string(victim(k)) + " 10: " + bots[killer(k)] + " killed " + bots[victim(k)] +
                   " by MOD_RAILGUN\n";
        return log + " 10:00 Exit: Fraglimit hit.\n 10:00 ShutdownGame:\n";
    }
    log = "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n";
    for (const std::string& bot : bots)
        log += "\t\tPlayerConnect\t" + bot + "\t\t0\r\n";
    for (int k = 0; k < kills; ++k)
        log += bots[killer(k)] + "\t" + bots[victim(k)] + "\tKill\tRailgun\t1\t" + std::to_string(60 * day + 10 + k) +
               "\t50\r\n";
    return log + "\t\tGameEnd\r\n";
}

// A copy of a stored day put in the log's place, and what a run says of it.
struct DayCopy
{
    std::string what;
    std::string bytes;
    int exitStatus;
    std::string said;
};

// Runs each copy in turn: it ends with its exit status, deletes the log only when that is 0, says
// what it should, and the collection keeps its maps.
void ExpectCopiesTold(EndToEnd& run, int logType, const std::vector<DayCopy>& copies, long long maps)
{
    for (const DayCopy& c : copies) {
        SCOPED_TRACE(c.what);
        std::ofstream(run.log, std::ios::binary | std::ios::trunc) << c.bytes;
        std::ostringstream out;
        const auto result = run.Run(out, false, [&](auto& lines) { UseLogType(lines, logType); });
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << out.str();
        EXPECT_EQ(fs::exists(run.log), c.exitStatus != 0) << out.str();
        EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), maps) << out.str();
    }
}

} // namespace

// A server restarted each morning on the same first map, whose bots join it with the same lines
// each day, writes logs that share their opening up to the day's first kill. Each day is imported
// once, whether the first day's record knows where its first stored frag ends or was written by an
// earlier version that does not (its table gains the fields at the next run's save). The first
// day's log, put back whole, cut at a line end its record keeps or within a kill, or grown, is
// still known for what it is.
TEST(AutoExecEndToEnd, DaysWhoseBotsJoinTheSameFirstMapAreEachImportedOnce)
{
    for (const int logType : {1, 5}) {
        // The first day's record as this version writes it, or as one of two earlier versions did:
        // without where its stored games begin, or noting there the end of its first connect.
        for (const std::string earlier : {"", "without line ends", "noting its first connect"}) {
            SCOPED_TRACE(std::to_string(logType) + " " + earlier);
            const bool earlierRecord = !earlier.empty();
            EndToEnd run;
            const auto type = [&](auto& lines) { UseLogType(lines, logType); };
            for (int day = 1; day <= 4; ++day) {
                SCOPED_TRACE(day);
                std::ofstream(run.log, std::ios::binary | std::ios::trunc) << BotDay(logType, day);
                std::ostringstream out;
                const auto result = run.Run(out, false, type);
                EXPECT_EQ(result.ExitStatus, 0) << out.str();
                EXPECT_FALSE(fs::exists(run.log)) << out.str();
                EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), day) << out.str();
                if (day == 1 && earlierRecord) {
                    store::dao::Database db;
                    ASSERT_TRUE(db.Open(run.database));
                    ASSERT_TRUE(db.Execute("ALTER TABLE ReadLogs DROP COLUMN StoredFragEnd"));
                    if (earlier == "without line ends") {
                        ASSERT_TRUE(db.Execute("ALTER TABLE ReadLogs DROP COLUMN StoredLineEnd"));
                    } else {
                        const std::string log = BotDay(logType, 1);
                        const std::size_t connect = log.find(logType == 5 ? "ClientUserinfoChanged" : "PlayerConnect");
                        ASSERT_TRUE(db.Execute("UPDATE ReadLogs SET StoredLineEnd = ?1",
                                               {store::dao::Value(std::to_string(log.find('\n', connect) + 1))}));
                    }
                }
            }
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM ReadLogs"), 4);
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM pragma_table_info('ReadLogs') "
                                          "WHERE name IN ('StoredLineEnd', 'StoredFragEnd')"),
                      2);

            const std::string first = BotDay(logType, 1);
            const std::size_t secondKill = first.find('\n', first.find(logType == 5 ? " Kill: " : "\tKill\t")) + 1;
            const std::size_t thirdKill = first.find('\n', secondKill) + 1;
            const std::string again = "is not imported again: a run of ";
            const std::vector<DayCopy> copies = {
                {"whole", first, 0, again},
                {"cut at a line end after its first kills", first.substr(0, thirdKill), 0, again},
                {"cut within a kill", first.substr(0, thirdKill - 6), 1,
                 earlierRecord ? "frag lines among them" : "lines of a map stored from it included"},
                {"grown", first + BotDay(logType, 5), 1, "its first " + std::to_string(first.size()) + " bytes"},
            };
            ExpectCopiesTold(run, logType, copies, 4);
        }
    }
}

namespace {

// A day of a server restarted each morning on the same map: its bots join at 0:00 and one of them
// kills another at 0:10 with the same line every day; then the day's own player joins and plays.
std::string SameFirstKillDay(int logType, const std::string& player)
{
    std::string log = logType == 5 ? "  0:00 ------------------------------------------------------------\n"
                                     "  0:00 InitGame: \\sv_hostname\\Korvalo Test\\mapname\\q3dm17\n"
                                     "  0:00 ClientConnect: 0\n  0:00 ClientUserinfoChanged: 0 n\\Sarge\\t\\0\n"
                                     "  0:00 ClientConnect: 1\n  0:00 ClientUserinfoChanged: 1 n\\Doom\\t\\0\n"
                                     "  0:10 Kill: 0 1 10: Sarge killed Doom by MOD_RAILGUN\n"
                                   : "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n"
                                     "\t\tPlayerConnect\tSarge\t\t0\r\n\t\tPlayerConnect\tDoom\t\t0\r\n"
                                     "Sarge\tDoom\tKill\tRailgun\t1\t10\t50\r\n";
    for (int k = 0; k < 4; ++k)
        log += logType == 5
                   ? "  0:" + std::to_string(20 + k) + " Kill: 2 1 7: " + player + " killed Doom by MOD_ROCKET\n"
                   : player + "\tDoom\tKill\tRocket\t1\t" + std::to_string(20 + k) + "\t50\r\n";
    return log + (logType == 5 ? " 10:00 Exit: Fraglimit hit.\n 10:00 ShutdownGame:\n" : "\t\tGameEnd\r\n");
}

} // namespace

// Days of a server restarted each morning whose first kill repeats the first day's, second and
// all, and whose own kills follow it, are each imported once and deleted. Copies of the first day
// are still told: whole or cut after its first kill or after its map (all of it stored: deleted),
// cut within a kill (refused as a copy cut shorter).
TEST(AutoExecEndToEnd, DaysWhoseFirstKillRepeatsAStoredDaysAreEachImportedOnce)
{
    for (const int logType : {1, 5}) {
        SCOPED_TRACE(logType);
        EndToEnd run;
        const auto type = [&](auto& lines) { UseLogType(lines, logType); };
        const std::vector<std::string> players = {"Ranger", "Tank", "Phobos"};
        for (std::size_t day = 0; day < players.size(); ++day) {
            SCOPED_TRACE(players[day]);
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << SameFirstKillDay(logType, players[day]);
            std::ostringstream out;
            const auto result = run.Run(out, false, type);
            EXPECT_EQ(result.ExitStatus, 0) << out.str();
            EXPECT_FALSE(fs::exists(run.log)) << out.str();
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), static_cast<long long>(day + 1)) << out.str();
        }
        const std::string first = SameFirstKillDay(logType, "Ranger");
        const std::size_t firstKillEnd =
            first.find('\n', first.find(logType == 5 ? "Sarge killed" : "Sarge\tDoom")) + 1;
        const std::size_t lastKillEnd = first.find('\n', first.rfind(logType == 5 ? "Ranger killed" : "Ranger\t")) + 1;
        const std::string again = "is not imported again: a run of ";
        const std::vector<DayCopy> copies = {
            {"whole", first, 0, again},
            {"cut after its first kill", first.substr(0, firstKillEnd), 0, again},
            {"cut after its map's last kill", first.substr(0, lastKillEnd), 0, again},
            {"cut within a kill", first.substr(0, lastKillEnd - 5), 1, "(a copy cut shorter?)"},
        };
        ExpectCopiesTold(run, logType, copies, 3);
    }
}

namespace {

// How the first map of a day that begins with the bots' kill at 0:10 goes on.
enum class OpeningMap {
    Game,         // the day's player plays it through: kills kills
    WarmUp,       // a warm-up of two kills, which a restart of the map ends; the game follows
    ChangedEarly, // three kills, then the map is changed; the game is on the next map
};

// A day of a server restarted each morning on the same map, as SameFirstKillDay begins it; its first
// map goes on as opening says. Every game is a map of its own of more than four kills.
std::string OpeningMapDay(int logType, const std::string& player, OpeningMap opening, int kills = 20)
{
    const bool q3 = logType == 5;
    std::string log = q3 ? "  0:00 ------------------------------------------------------------\n"
                           "  0:00 InitGame: \\sv_hostname\\Korvalo Test\\mapname\\q3dm17\n"
                           "  0:00 ClientConnect: 0\n  0:00 ClientUserinfoChanged: 0 n\\Sarge\\t\\0\n"
                           "  0:00 ClientConnect: 1\n  0:00 ClientUserinfoChanged: 1 n\\Doom\\t\\0\n"
                           "  0:10 Kill: 0 1 10: Sarge killed Doom by MOD_RAILGUN\n"
                         : "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n"
                           "\t\tPlayerConnect\tSarge\t\t0\r\n\t\tPlayerConnect\tDoom\t\t0\r\n"
                           "Sarge\tDoom\tKill\tRailgun\t1\t10\t50\r\n";
    const auto join = [&] {
        log += q3 ? "  0:15 ClientConnect: 2\n  0:15 ClientUserinfoChanged: 2 n\\" + player + "\\t\\0\n"
                  : "\t\tPlayerConnect\t" + player + "\t\t15\r\n";
    };
    const auto play = [&](int count) {
        for (int k = 0; k < count; ++k) {
            const int second = 20 + k;
            char clock[16];
            std::snprintf(clock, sizeof clock, "%3d:%02d", second / 60, second % 60);
            log += q3 ? std::string(clock) + " Kill: 2 1 7: " + player + " killed Doom by MOD_ROCKET\n"
                      : player + "\tDoom\tKill\tRocket\t1\t" + std::to_string(second) + "\t50\r\n";
        }
    };
    const auto newMap = [&](const std::string& map) {
        log += q3 ? "  0:00 ------------------------------------------------------------\n"
                    "  0:00 InitGame: \\sv_hostname\\Korvalo Test\\mapname\\" +
                        map + "\n  0:00 ClientConnect: 1\n  0:00 ClientUserinfoChanged: 1 n\\Doom\\t\\0\n"
                  : "\t\tMap\t" + map + "\r\n\t\tGameStart\t\t\t0\r\n\t\tPlayerConnect\tDoom\t\t0\r\n";
    };
    join();
    if (opening == OpeningMap::WarmUp) {
        play(2);
        // The warm-up's end restarts the map.
        log += q3 ? "  0:40 Exit: Warmup over.\n  0:40 ShutdownGame:\n" : "\t\tGameEnd\r\n";
        newMap(q3 ? "q3dm17" : "q2dm1");
        join();
    } else if (opening == OpeningMap::ChangedEarly) {
        play(3);
        // A vote changes the map: the next one begins at once.
        if (q3)
            log += "  0:40 ShutdownGame:\n";
        newMap(q3 ? "q3dm6" : "q2dm2");
        join();
    }
    play(kills);
    return log + (q3 ? " 10:00 Exit: Fraglimit hit.\n 10:00 ShutdownGame:\n" : "\t\tGameEnd\r\n");
}

// Turns the collection's records back into what the previous version wrote: no field for where the
// first stored map ends, and the log's starts without those spread through that map.
void AsThePreviousVersionRecordedIt(const fs::path& database, const fs::path& scratch, const std::string& log,
                                    int logType, long long firstStoredLine)
{
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << log;
    const exporting::RunLogFile file(scratch.string());
    auto record = exporting::RecordOfLog(scratch.string(), file.State(), file.Fd());
    ASSERT_TRUE(record);
    exporting::NoteFirstStoredLine(*record, file.Fd(), logType, firstStoredLine);
    std::string starts;
    for (const store::LogStart& s : record->Starts)
        starts += (starts.empty() ? "" : " ") + std::to_string(s.Size) + ":" + std::to_string(s.Digest);
    store::dao::Database db;
    ASSERT_TRUE(db.Open(database));
    ASSERT_TRUE(db.Execute("ALTER TABLE ReadLogs DROP COLUMN StoredMapEnd"));
    ASSERT_TRUE(db.Execute("UPDATE ReadLogs SET Starts = ?1", {store::dao::Value(starts)}));
    const auto loaded = store::LoadReadLogRecords(db);
    ASSERT_TRUE(loaded && loaded->size() == 1u);
    ASSERT_EQ(loaded->front().FirstStoredLineEnd, record->FirstStoredLineEnd);
    ASSERT_EQ(loaded->front().FirstStoredMapEnd, -1);
}

} // namespace

// After an upgrade, the first day's record as the previous version wrote it: it knows where its
// first stored frag line ends, not where that map ends. The later days repeat that first kill and
// then play a short first map (a warm-up a restart ends, a map changed early), which ends before
// the record can tell the log from a copy cut there: the collection tells it, as the stored map holds
// more rows than that short map has frag lines. Each day is imported once and deleted; a copy of
// the first day cut within its map (at a line end the record does not keep, or within a kill) is
// still refused and kept, and the first day whole is deleted as stored.
TEST(AutoExecEndToEnd, DaysWithAShortFirstMapAfterAStoredDaysFirstKillAreImportedAfterAnUpgrade)
{
    for (const int logType : {1, 5}) {
        SCOPED_TRACE(logType);
        EndToEnd run;
        const auto settings = [&](auto& lines) {
            UseLogType(lines, logType);
            lines[12] = "MinKillofMap=4";
        };
        // A long first game: the previous version's record keeps few of its line ends.
        const std::string first = OpeningMapDay(logType, "Ranger", OpeningMap::Game, 2000);
        std::ofstream(run.log, std::ios::binary | std::ios::trunc) << first;
        std::ostringstream stored;
        ASSERT_EQ(run.Run(stored, false, settings).ExitStatus, 0) << stored.str();
        ASSERT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
        const std::size_t firstKill = first.find(logType == 5 ? "Sarge killed" : "Sarge\tDoom");
        AsThePreviousVersionRecordedIt(
            run.database, run.folder.home.path() / "scratch.log", first, logType,
            1 + std::count(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(firstKill), '\n'));

        const std::vector<std::pair<std::string, OpeningMap>> days = {
            {"Tank", OpeningMap::WarmUp}, {"Phobos", OpeningMap::ChangedEarly}, {"Visor", OpeningMap::WarmUp}};
        long long maps = 1;
        for (const auto& [player, opening] : days) {
            SCOPED_TRACE(player);
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << OpeningMapDay(logType, player, opening);
            std::ostringstream out;
            const auto result = run.Run(out, false, settings);
            EXPECT_EQ(result.ExitStatus, 0) << out.str();
            EXPECT_FALSE(fs::exists(run.log)) << out.str();
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), ++maps) << out.str();
        }

        // A line end within the first map that the record does not keep, some kills after the first.
        store::dao::Database db;
        ASSERT_TRUE(db.Open(run.database));
        const auto records = store::LoadReadLogRecords(db);
        db.Close();
        ASSERT_TRUE(records && !records->empty());
        const auto& starts = records->front().Starts;
        std::size_t unkept = first.find('\n', firstKill + 200) + 1;
        while (std::any_of(starts.begin(), starts.end(),
                           [&](const store::LogStart& s) { return s.Size == static_cast<std::int64_t>(unkept); }))
            unkept = first.find('\n', unkept) + 1;
        const std::vector<DayCopy> copies = {
            {"the first day cut at a line end of its map", first.substr(0, unkept), 1, "(a copy cut shorter?)"},
            {"the first day cut within a kill of its map", first.substr(0, unkept + 200 - 3), 1,
             "(a copy cut shorter?)"},
            {"the first day whole", first, 0, "is not imported again: a run of "},
        };
        ExpectCopiesTold(run, logType, copies, maps);
    }
}

// A log whose first bytes are a recorded log's, a whole map stored from it among them, and whose
// rest the record cannot tell (the recorded log cut at a line end the record does not keep, or
// edited in its second game) may hold that map: it is refused and kept, and nothing tells the
// operator to delete it, as nothing proves its maps stored.
TEST(AutoExecEndToEnd, ALogThatMayHoldAStoredMapIsRefusedWithoutBeingCalledStored)
{
    for (const int logType : {1, 5}) {
        for (const bool cut : {true, false}) {
            SCOPED_TRACE(std::to_string(logType) + (cut ? " cut" : " edited"));
            EndToEnd run;
            const std::string day = DayLog(logType, 40, "Ranger", 30) + DayLog(logType, 0, "Ranger", 100);
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << day;
            std::ostringstream first;
            ASSERT_EQ(run.Run(first, false, [&](auto& lines) { UseLogType(lines, logType); }).ExitStatus, 0)
                << first.str();
            ASSERT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 2);

            std::string again;
            if (cut) {
                // The record keeps some of the game's line ends, not all of them.
                store::dao::Database db;
                ASSERT_TRUE(db.Open(run.database));
                const auto records = store::LoadReadLogRecords(db);
                ASSERT_TRUE(records && records->size() == 1u);
                const auto& starts = records->front().Starts;
                for (std::size_t at = day.find("Grunt by") == std::string::npos ? day.find("\tKill\t")
                                                                                : day.find("Grunt by");
                     again.empty() && at < day.size(); at = day.find('\n', at) + 1)
                    if (day[at - 1] == '\n' &&
                        std::none_of(starts.begin(), starts.end(),
                                     [&](const store::LogStart& s) { return s.Size == static_cast<std::int64_t>(at); }))
                        again = day.substr(0, at);
                ASSERT_FALSE(again.empty());
            } else {
                again = day;
                const std::size_t kill = again.rfind("Grunt");
                again.replace(kill, 5, "Visor");
            }
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << again;
            std::ostringstream out;
            const auto result = run.Run(out, false, [&](auto& lines) { UseLogType(lines, logType); });
            EXPECT_EQ(result.ExitStatus, 1) << out.str();
            EXPECT_TRUE(ReadFileBytes(run.log) == again);
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 2) << out.str();
            EXPECT_NE(out.str().find("a whole map stored from it included"), std::string::npos) << out.str();
            EXPECT_NE(out.str().find(cut ? "(a copy cut shorter?)" : "(an edited copy?)"), std::string::npos)
                << out.str();
            EXPECT_EQ(out.str().find("can be deleted"), std::string::npos) << out.str();
        }
    }
}

namespace {

// The log cut within the line of its kill that comes after the first cuts earlier kills.
std::string CutWithinAKill(const std::string& log, const std::string& kill, int after = 1)
{
    std::size_t at = 0;
    for (int k = 0; k <= after; ++k)
        at = log.find(kill, at + 1);
    return log.substr(0, at + kill.size() + 4);
}

} // namespace

// The same bytes twice in one run's folder: two copies of a log, or a log and a copy of it cut
// shorter (at a line end or within a line, as a failed fetch leaves it beside the good one),
// either first in name order. Each map is stored once and the run succeeds: the longer log is
// imported, and a copy (or the start of a log the run imports) goes with the logs the run reads.
TEST(AutoExecEndToEnd, TheSameBytesTwiceInOneRunAreStoredOnce)
{
    struct Case
    {
        std::string what;
        std::string a, b; // the two logs, in name order
        long long maps;
        std::string said; // with @A@ and @B@
        int logType = 1;
    };
    const std::string q3 = Q3GamesLog({{"q3dm1", 4}, {"q3dm6", 5}, {"q3dm17", 3}});
    const std::string q3Cut = CutWithinAKill(q3, "Kill: 1 0 10: Bob kil", 5);
    const auto part = [](const std::string& shorter, const std::string& longer, const char* named) {
        return "The log " + std::string(named == std::string("a") ? "@A@" : "@B@") +
               " is not imported: it is the first " + std::to_string(shorter.size()) + " of the " +
               std::to_string(longer.size()) + " bytes of the log " + (named == std::string("a") ? "@B@" : "@A@") +
               ", which this run imports";
    };
    const std::vector<Case> cases = {
        {"two copies", LogOfMaps(3), LogOfMaps(3), 3,
         "The log @B@ is not imported: it holds the same bytes as the log @A@, which this run imports"},
        {"a copy cut at a line end, then the log", LogOfMaps(2), LogOfMaps(3), 3,
         part(LogOfMaps(2), LogOfMaps(3), "a")},
        {"a log, then a copy of it cut shorter", LogOfMaps(3), LogOfMaps(2), 3, part(LogOfMaps(2), LogOfMaps(3), "b")},
        {"a log, then a copy of it cut within its last line", LogOfMaps(3),
         LogOfMaps(3).substr(0, LogOfMaps(3).size() - 5), 3,
         part(LogOfMaps(3).substr(0, LogOfMaps(3).size() - 5), LogOfMaps(3), "b")},
        {"a copy cut within a kill, then the log", LogOfMaps(3).substr(0, LogOfMaps(3).rfind("Visor\tRanger") + 9),
         LogOfMaps(3), 3, part(LogOfMaps(3).substr(0, LogOfMaps(3).rfind("Visor\tRanger") + 9), LogOfMaps(3), "a")},
        {"a Quake III copy cut within a kill, then the log", q3Cut, q3, 3, part(q3Cut, q3, "a"), 5},
        {"a Quake III copy cut within its first kill, then the log", CutWithinAKill(q3, "Kill: 1 0 10: Bob kil", 0), q3,
         3, part(CutWithinAKill(q3, "Kill: 1 0 10: Bob kil", 0), q3, "a"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndToEnd run;
        run.watched = false;
        fs::remove(run.log);
        const fs::path logs = run.log.parent_path();
        const fs::path a = logs / "a-cut.log";
        const fs::path b = logs / "b.log";
        std::ofstream(a, std::ios::binary) << c.a;
        std::ofstream(b, std::ios::binary) << c.b;
        const auto all = [&](std::vector<std::string>& lines) {
            lines[1] = "LogFile=" + logs.string() + "/All";
            UseLogType(lines, c.logType);
        };
        std::ostringstream out;
        std::ostringstream report;
        run.report = &report;
        const auto result = run.Run(out, false, all);
        EXPECT_EQ(result.ExitStatus, 0) << out.str() << report.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), c.maps) << report.str();
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Games"), 1) << report.str();
        EXPECT_FALSE(fs::exists(a));
        EXPECT_FALSE(fs::exists(b));
        EXPECT_NE(report.str().find(ReplaceAll(ReplaceAll(c.said, "@A@", a.string()), "@B@", b.string())),
                  std::string::npos)
            << report.str();
        // Nothing of either comes back: the next run has nothing to do.
        std::ofstream(a, std::ios::binary) << c.a;
        std::ofstream(b, std::ios::binary) << c.b;
        std::ostringstream again;
        std::ostringstream againReport;
        run.report = &againReport;
        const auto next = run.Run(again, false, all);
        EXPECT_EQ(next.ExitStatus, 0) << again.str() << againReport.str();
        EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), c.maps) << again.str() << againReport.str();
        EXPECT_FALSE(fs::exists(a)) << againReport.str();
        EXPECT_FALSE(fs::exists(b)) << againReport.str();
    }
}

// A client log read with a death-message file of another game or modification matches a message
// only here and there: it is kept, the run fails naming the file, and the collection stays as it
// was; with the file that fits it, it is imported and deleted, whatever notices, typed commands and
// talk it holds besides its obituaries. A spectator's words that the wrong file reads as obituaries
// of made-up players ("Doc: lol Zed died", "Ace squishes X: hi" of a spectator "Ace squishes X") do not make it fit,
// however many.
TEST(AutoExecEndToEnd, AClientLogReadWithTheWrongDeathMessagesIsKept)
{
    const fs::path shipped = fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data";
    const fs::path quake1Log = fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "quake1-obituaries.log";
    const fs::path quakeWorldLog = fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "quake1-onlooker-duel.log";
    const auto quake2Fixture = [](const std::string& name) {
        return fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / ("quake2-" + name + ".log");
    };
    struct Case
    {
        std::string what;
        std::string dataFile;
        std::string log;
        int exitStatus;
        std::string told; // on standard error
    };
    const std::string banner = std::string(1, '\x1D') + std::string(35, '\x1E') + std::string(1, '\x1F');
    const auto spectatorWords = [&](int talk) {
        return testsupport::KeepFirstLinesOf(ReadFileBytes(quake2Fixture("onlooker-words-duel")), "Doc: ", talk);
    };
    std::vector<Case> cases = {
        {"a Quake log with the Quake II file", "Quake2Data.kvl", ReadFileBytes(quake1Log), 1,
         "The death messages of Quake2Data.kvl matched only 2 of the 67 lines in the maps of the log @LOG@ that "
         "could be messages"},
        {"a modification's log", "Quake1Data.kvl",
         banner + "\r\n\x02q1dm3\r\nAlpha was stunned by Bravo's staff\r\nBravo was frozen by Alpha\r\n"
                  "Alpha was frozen by Bravo\r\n",
         1, "No death message of Quake1Data.kvl matched any of the 3 lines in the maps of the log @LOG@"},
        {"a Quake log with the Quake file", "Quake1Data.kvl", ReadFileBytes(quake1Log), 0, ""},
        {"a late join with the Quake file", "Quake1Data.kvl", ReadFileBytes(quake2Fixture("late-join")), 1,
         "The death messages of Quake1Data.kvl matched only 2 of the 10 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake2Data.kvl match 4 of the lines it left"},
        {"a late join with the Quake II file", "Quake2Data.kvl", ReadFileBytes(quake2Fixture("late-join")), 0, ""},
        {"a cvarlist with the Quake II file", "Quake2Data.kvl", ReadFileBytes(quake2Fixture("cvarlist")), 0, ""},
        {"talk of a caret name with the Quake II file", "Quake2Data.kvl", ReadFileBytes(quake2Fixture("caret-chat")), 0,
         ""},
        {"names with colons with the Quake file", "Quake1Data.kvl", ReadFileBytes(quake2Fixture("colon-duel")), 1,
         "The death messages of Quake1Data.kvl matched only 3 of the 17 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake2Data.kvl match 13 of the lines it left"},
        {"a clan tag that opens with ] with the Quake file", "Quake1Data.kvl",
         ReadFileBytes(quake2Fixture("tag-scrim")), 1,
         "The death messages of Quake1Data.kvl matched only 5 of the 18 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake2Data.kvl match 12 of the lines it left"},
        {"names that end in a colon with the Quake file", "Quake1Data.kvl",
         ReadFileBytes(quake2Fixture("colon-end-duel")), 1,
         "The death messages of Quake1Data.kvl matched only 2 of the 15 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake2Data.kvl match 12 of the lines it left"},
        {"names with colons with the Quake II file", "Quake2Data.kvl", ReadFileBytes(quake2Fixture("colon-duel")), 0,
         ""},
        {"names that end in a colon with the Quake II file", "Quake2Data.kvl",
         ReadFileBytes(quake2Fixture("colon-end-duel")), 0, ""},
        {"a clan tag that opens with ] with the Quake II file", "Quake2Data.kvl",
         ReadFileBytes(quake2Fixture("tag-scrim")), 0, ""},
        {"a short duel with ready notices with the Quake II file", "Quake2Data.kvl",
         ReadFileBytes(quake2Fixture("ready-duel")), 0, ""},
        {"a spectator's talk with the Quake II file", "Quake2Data.kvl", ReadFileBytes(quake2Fixture("onlooker-duel")),
         0, ""},
        {"a spectator's talk with the Quake file", "Quake1Data.kvl", ReadFileBytes(quake2Fixture("onlooker-duel")), 1,
         "The death messages of Quake1Data.kvl matched only 2 of the 9 lines in the maps of the log @LOG@ that could "
         "be messages, those of Quake2Data.kvl match 6 of the lines it left"},
        {"a spectator's talk in QuakeWorld with the Quake file", "Quake1Data.kvl", ReadFileBytes(quakeWorldLog), 0, ""},
        {"a spectator's talk in QuakeWorld with the Quake II file", "Quake2Data.kvl", ReadFileBytes(quakeWorldLog), 1,
         "The death messages of Quake2Data.kvl matched only 2 of the 8 lines in the maps of the log @LOG@ that could "
         "be messages, those of Quake1Data.kvl match 6 of the lines it left"},
        {"players with a colon and a blank in their names with the Quake II file", "Quake2Data.kvl",
         ReadFileBytes(fs::path(KORVALO_TEST_DATA_DIR) / "logimport" / "quake1-colon-blank-duel.log"), 1,
         "The death messages of Quake2Data.kvl matched only 1 of the 7 lines in the maps of the log @LOG@ that could "
         "be messages, those of Quake1Data.kvl match 6 of the lines it left"},
        {"a spectator whose name makes the Quake file read his words as kills, with the Quake II file",
         "Quake2Data.kvl", ReadFileBytes(quake2Fixture("onlooker-colon-name-duel")), 0, ""},
        {"a spectator whose name makes the Quake file read his words as kills, with the Quake file", "Quake1Data.kvl",
         ReadFileBytes(quake2Fixture("onlooker-colon-name-duel")), 1,
         "Nothing of the log was imported: choose the death-message file of its game and patch, such as "
         "Quake2Data.kvl."},
        {"players with tags and carets who chat in the words of the Quake file, with the Quake II file",
         "Quake2Data.kvl", ReadFileBytes(quake2Fixture("tagged-players-chat-duel")), 0, ""},
        {"players with tags and carets who chat in the words of the Quake file, with the Quake file", "Quake1Data.kvl",
         ReadFileBytes(quake2Fixture("tagged-players-chat-duel")), 1,
         "Nothing of the log was imported: choose the death-message file of its game and patch, such as "
         "Quake2Data.kvl."},
        {"a duel without a spectator's words with the Quake file", "Quake1Data.kvl", spectatorWords(0), 1,
         "Nothing of the log was imported: choose the death-message file of its game and patch, such as "
         "Quake2Data.kvl."},
    };
    for (const int talk : {0, 1, 9, 14})
        cases.push_back({"a spectator's words that the Quake file holds, " + std::to_string(talk) + " lines",
                         "Quake2Data.kvl", spectatorWords(talk), 0, ""});
    for (const int talk : {6, 9, 14})
        cases.push_back(
            {"a spectator's words that the Quake file holds, " + std::to_string(talk) + " lines, with the Quake file",
             "Quake1Data.kvl", spectatorWords(talk), 1,
             "Nothing of the log was imported: choose the death-message file of its game and patch, "
             "such as Quake2Data.kvl."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndToEnd run;
        run.watched = false;
        for (const char* file : {"Quake1Data.kvl", "Quake2Data.kvl"})
            fs::copy_file(shipped / file, run.folder.home.path() / file, fs::copy_options::overwrite_existing);
        std::ofstream(run.log, std::ios::binary | std::ios::trunc) << c.log;
        const std::string databaseBefore = ReadFileBytes(run.database);
        std::ostringstream out;
        std::ostringstream report;
        run.report = &report;
        const auto result = run.Run(out, false, [&](std::vector<std::string>& lines) {
            lines[2] = "LogType=0";
            for (std::string& line : lines)
                if (line.rfind("DeathDataFile=", 0) == 0)
                    line = "DeathDataFile=" + c.dataFile;
        });
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << out.str() << report.str();
        EXPECT_EQ(fs::exists(run.log), c.exitStatus != 0);
        if (c.exitStatus == 0) {
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 1);
            continue;
        }
        EXPECT_TRUE(ReadFileBytes(run.database) == databaseBefore) << "the collection changed";
        EXPECT_NE(out.str().find(ReplaceAll(c.told, "@LOG@", run.log.string())), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("The log is kept: " + run.log.string()), std::string::npos) << out.str();
    }
}

// A standard log whose line ends change within it (a server moved from Windows to Linux, logs
// joined) stores every map, whichever standard log type the file names. Its lines are numbered
// alike by the reader and the run: a line that cannot be used, in the part of other line ends,
// is kept whole.
TEST(AutoExecEndToEnd, AStandardLogOfMixedLineEndsStoresEveryMap)
{
    const auto lfFrom = [](const std::string& log, std::size_t from) {
        return log.substr(0, from) + ReplaceAll(log.substr(from), "\r\n", "\n");
    };
    const std::string log = LogOfMaps(3);
    const std::size_t map2 = log.find("\t\tMap\tmap2");
    const std::string overlong = "Ranger\tGrunt\tKill\t" + std::string(70 * 1024, 'x') + "\n";
    const std::string lfTail = lfFrom(log, map2);
    std::string withOverlong = lfTail;
    withOverlong.insert(withOverlong.find("\t\tGameEnd", map2), overlong);
    struct Case
    {
        std::string what;
        std::string bytes;
        int exitStatus;
        std::string kept; // the skipped line kept
    };
    const std::vector<Case> cases = {
        {"maps 2 and 3 LF", lfTail, 0, ""},
        {"maps 2 and 3 CR", log.substr(0, map2) + ReplaceAll(log.substr(map2), "\r\n", "\r"), 0, ""},
        {"LF throughout", ReplaceAll(log, "\r\n", "\n"), 0, ""},
        {"an over-long line in map 2, which is LF", withOverlong, shared::SkippedLinesExitStatus, overlong},
    };
    for (const Case& c : cases) {
        for (const char* logType : {"LogType=1", "LogType=2"}) {
            SCOPED_TRACE(c.what + ", " + logType);
            EndToEnd run;
            std::ofstream(run.log, std::ios::binary | std::ios::trunc) << c.bytes;
            std::ostringstream out;
            const auto result = run.Run(out, false, [&](std::vector<std::string>& lines) { lines[2] = logType; });
            EXPECT_EQ(result.ExitStatus, c.exitStatus) << out.str();
            EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 3) << out.str();
            EXPECT_FALSE(fs::exists(run.log));
            if (c.kept.empty()) {
                EXPECT_TRUE(result.SkippedLineFiles.empty());
                continue;
            }
            ASSERT_EQ(result.SkippedLineFiles.size(), 1u) << out.str();
            EXPECT_TRUE(ReadFileBytes(result.SkippedLineFiles[0]) == c.kept);
        }
    }
}

// What a run tells that needs nobody goes to its report on stdout, and the run ends with 0 and a
// quiet stderr, which cron does not mail: a map without a name in the log (stored as "Unknown Map
// Name"), and a collection whose maps name a game it lacks (repaired, and saved with the run).
TEST(AutoExecEndToEnd, NotesThatNeedNobodyGoToTheReport)
{
    EndToEnd run;
    run.watched = false;
    std::ostringstream first;
    ASSERT_EQ(run.Run(first).ExitStatus, 0) << first.str();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(run.database.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE Maps SET GameID = 999", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    run.folder.home.Write("logs/server1.log", "\t\tStdLog\t1.22\r\n\t\tMap\t\r\n\t\tGameStart\t\t\t0\r\n"
                                              "Ranger\tGrunt\tKill\tRailgun\t1\t10\t50\r\n"
                                              "Grunt\tVisor\tKill\tShotgun\t1\t12\t40\r\n"
                                              "Visor\tRanger\tKill\tRailgun\t1\t14\t40\r\n\t\tGameEnd\r\n");

    std::ostringstream errors;
    std::ostringstream report;
    run.report = &report;
    const auto second = run.Run(errors);
    EXPECT_EQ(second.ExitStatus, 0) << errors.str();
    EXPECT_EQ(errors.str(), "");
    EXPECT_NE(report.str().find("The log " + run.log.string() + ": " + logimport::StdLogText::UnknownMapNames),
              std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find(store::RepairingDatabaseMessage), std::string::npos) << report.str();
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps WHERE MapName = 'Unknown Map Name'"), 1);
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps WHERE GameID = 999"), 0);
}

// A copy cut within a kill that an earlier run stored (a run of a version that took it first, or
// a run that met it alone) leaves the whole log grown beyond a line's middle. The refusal says only
// what is known, and its remedy works: with the copy's maps deleted in the windows, the next run
// imports the log whole.
TEST(AutoExecEndToEnd, ALogGrownFromACopyCutWithinALineIsImportedWholeOnceTheCopysMapsGo)
{
    EndToEnd run;
    run.watched = false;
    fs::remove(run.log);
    const fs::path logs = run.log.parent_path();
    const std::string whole = Q3GamesLog({{"q3dm1", 4}, {"q3dm6", 5}, {"q3dm17", 3}});
    const std::string cut = CutWithinAKill(whole, "Kill: 1 0 10: Bob kil", 7);
    const auto all = [&](std::vector<std::string>& lines) {
        lines[1] = "LogFile=" + logs.string() + "/All";
        UseLogType(lines, 5);
    };
    const fs::path a = run.folder.home.Write("logs/a-cut.log", cut);
    std::ostringstream first;
    ASSERT_EQ(run.Run(first, false, all).ExitStatus, 0) << first.str();
    ASSERT_FALSE(fs::exists(a));
    const long long stored = Count(run.database, "SELECT count(*) FROM Maps");
    ASSERT_EQ(stored, 2);

    const fs::path b = run.folder.home.Write("logs/b.log", whole);
    std::ostringstream out;
    const auto refused = run.Run(out, false, all);
    EXPECT_EQ(refused.ExitStatus, 1) << out.str();
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), stored);
    const std::string said = out.str();
    EXPECT_NE(said.find("The log " + b.string() + " is not imported: its first " + std::to_string(cut.size()) +
                        " bytes are stored in the collection already (a run of "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("read them as " + a.string() + "), and more follows them."), std::string::npos) << said;
    EXPECT_NE(said.find("Those bytes end within a line (the log that run read ended there), so the rest cannot be "
                        "imported on its own"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("did not delete"), std::string::npos) << said;
    EXPECT_EQ(said.find("tail -c"), std::string::npos) << said;

    // As the message says: the copy's maps deleted in the windows, and the log imported whole.
    {
        RecordingUserInterface ui;
        program::Program windows(run.folder.home.path(), ui);
        ASSERT_EQ(windows.Open(run.database.string()), store::LoadResult::Opened);
        store::Collection& c = windows.Collection();
        ASSERT_EQ(c.GameCount, 1);
        ASSERT_TRUE(store::DeleteGame(c, c.GameIDs[0]));
        ASSERT_TRUE(windows.SaveDataBase().has_value());
        c.FileLock.Release();
        // Quit as the windows do: no working copy is left for the run to keep.
        store::DeleteWorkingCopy(c);
    }
    std::ostringstream again;
    const auto imported = run.Run(again, false, all);
    EXPECT_EQ(imported.ExitStatus, 0) << again.str();
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(Count(run.database, "SELECT count(*) FROM Maps"), 3) << again.str();
}
