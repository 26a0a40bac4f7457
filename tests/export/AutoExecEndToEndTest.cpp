#include "export/AutoExecFixture.h"
#include "export/ExportDriver.h"
#include "program/Program.h"
#include "logimport/StdLogReader.h"
#include "store/DataBaseFile.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

struct EndToEnd
{
    RunFolder folder;
    fs::path log = folder.home.path() / "logs" / "server1.log";
    fs::path database = folder.home.path() / "stats.kvd";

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
        return program::RunUnattended("run.kvc", folder.home.path(), status, false);
    }
};

} // namespace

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
    const auto result = run.Run(out, true, [](std::vector<std::string>& lines) {
        for (const char* key :
             {"HighScoreTable=", "MapTablesAsRanking=", "ExportPlayerDebrief=", "ExportPlayerDebriefLong="})
            for (auto& line : lines)
                if (line.rfind(key, 0) == 0)
                    line = std::string(key) + "0";
    });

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
