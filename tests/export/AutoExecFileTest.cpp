/*
 * Tests the reading and writing of autoexec files: fixed-position text files of key=value lines
 * that set up an unattended export run. Reader tests take the complete file from RunFolder and
 * replace one line by its zero-based index. They then parse it and check either the settings
 * produced or the message, the one-based line, the Where text and the path looked for. Several
 * bad-file cases also go through RunAutoExec with a FakeAutoExecWork, to show that a refused file
 * ends the run with a nonzero status before any work call. Writer tests fill AutoExecDialogValues,
 * write them with WriteAutoExecFile and read the file back with ReadAutoExecFile, so both sides
 * are held to the same layout.
 */
#include "export/AutoExecFile.h"
#include "export/AutoExecFixture.h"
#include "export/FakeAutoExecWork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;
using exporting::AutoExecSettings;
using namespace testsupport;

namespace {

// Builds the settings the reader must produce from RunFolder's complete file rooted at dir; fields
// not set here keep the values of a fresh AutoExecSettings.
AutoExecSettings ExpectedComplete(const std::string& dir)
{
    AutoExecSettings s;
    s.DatabaseFile = dir + "/stats.kvd";
    s.LogFile = dir + "/logs/server1.log";
    // A named log file is its own log path, unlike the Last and all folder forms tested in
    // NewestLogOfAFolderAndFolderMode.
    s.LogPath = s.LogFile;
    s.LogType = 1;
    s.DeleteLogAfterReading = 1;
    s.GameName = "server1";
    s.PatchName = "CTF 4.2";
    s.ExportToHTML = 1;
    s.HTMLDir = dir + "/html/";
    s.ExportMapsGamesRange = 2;
    s.SortTableBy = "Frags";
    s.MinKillsOfPlayer = 5;
    s.RankingTable = 1;
    s.HighScoreTable = 1;
    s.MapTablesAsRanking = 1;
    s.ExportGraphs = 1;
    s.ExportPlayerDebrief = 1;
    s.ExportPlayerDebriefLong = 1;
    // 30 and 30000 are the bounds the reader accepts: 29 and 30001 are refused in
    // EachBadLineGivesItsMessage.
    s.GraphWidth = 30;
    s.GraphHeight = 30000;
    s.GraphFormat = "png";
    s.SaveDataBase = 1;
    s.CloseKorvalo = 1;
    s.GeneralHTMLFont = "Verdana";
    s.GeneralHTMLFontSize = "12";
    s.SpecialHTMLFont = "Courier New";
    s.SpecialHTMLFontSize = "10";
    s.TextCol = "#000000";
    s.BackColour = "#FFFFFF";
    s.LinkCol = "#0000FF";
    s.VLinkCol = "#800080";
    // Setting text holds UTF-8 bytes; the writer test shows the same kind of text stored in code
    // page 1252 on disk and read back as UTF-8.
    s.TopText = "Caf\xC3\xA9 league";
    s.TopLogo = "velmbanner.jpg";
    s.BotLogo = "velmbut.gif";
    s.WallPaper = "wall.jpg";
    s.MaxGraphPlayers = 30;
    s.Quake1Or2Log = 0;
    s.TeamDebriefs = 1;
    // Every third category is off: k = 3, 6, ..., 21 give 0 and the rest give 1, filling the first
    // 22 flags; for example k = 4 sets index 3 to 1.
    for (int k = 1; k <= 22; ++k)
        s.TypeOfScoreExport[static_cast<std::size_t>(k - 1)] = k % 3 ? 1 : 0;
    s.GamesMapsLegend = 1;
    // Six mission parameters in order; the third is empty and must keep its place, so the later
    // ones do not move up.
    s.MissionParameters = {"Capture the flag", "flag=red", "", "Mission four", "Mission five", "Mission six"};
    s.DeathDataFile = "Quake1Data.kvl";
    s.UseTemplate = 1;
    return s;
}

} // namespace

// The same complete file with CR LF, LF alone and CR alone as line ends must give identical
// settings.
TEST(AutoExecReader, ReadsCompleteFileWhateverTheLineEnds)
{
    RunFolder run;
    const std::string crlf = JoinCrLf(run.CompleteLines());
    const AutoExecSettings expected = ExpectedComplete(run.dir);
    for (const char* ending : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(ending));
        // The text itself is parsed here, with the program folder given as well, as the death data
        // file is looked for there.
        const auto result = exporting::ParseAutoExecFile(ReplaceAll(crlf, "\r\n", ending), run.home.path());
        ASSERT_TRUE(result.Ok()) << result.Message << " at line " << result.Line;
        EXPECT_EQ(result.Settings, expected);
    }
}

// Each case replaces one line of the complete file and checks how the reader turns that value into
// a setting.
TEST(AutoExecReader, ValueRulesOfSingleLines)
{
    struct Case
    {
        // One-based line of the autoexec file, as the reader's messages count it.
        int line;
        std::string value;
        std::function<bool(const AutoExecSettings&)> check;
    };
    // The expectations pin down the conversions: an empty sort key becomes "1", a non-numeric flag
    // reads as 0, 2.5 becomes 2 and 3.5 becomes 4 (which fits rounding half to even), 99999 and -4
    // become 0, and -1 graph players becomes 30. On the third line only the number after '='
    // counts, whatever the key text.
    const std::vector<Case> cases = {
        {10, "SortTableBy=", [](const auto& s) { return s.SortTableBy == "1"; }},
        {4, "DeleteLogAfterReading=yes", [](const auto& s) { return s.DeleteLogAfterReading == 0; }},
        {41, "MaxGraphPlayers=-1", [](const auto& s) { return s.MaxGraphPlayers == 30; }},
        {41, "MaxGraphPlayers=50", [](const auto& s) { return s.MaxGraphPlayers == 50; }},
        {41, "MaxGraphPlayers=", [](const auto& s) { return s.MaxGraphPlayers == 0; }},
        {42, "Quake1Or2Log=quake i", [](const auto& s) { return s.Quake1Or2Log == 1; }},
        {42, "Quake1Or2Log=", [](const auto& s) { return s.Quake1Or2Log == 1; }},
        {12, "MinKillsOfPlayer=-4", [](const auto& s) { return s.MinKillsOfPlayer == 0; }},
        {13, "MinKillofMap=2.5", [](const auto& s) { return s.MinKillofMap == 2; }},
        {13, "MinKillofMap=99999", [](const auto& s) { return s.MinKillofMap == 0; }},
        {14, "OnlyShowTopXPlayer=3.5", [](const auto& s) { return s.OnlyShowTopXPlayer == 4; }},
        {1, "DatabaseFile=", [](const auto& s) { return s.DatabaseFile.empty(); }},
        {75, "DeathDataFile=", [](const auto& s) { return s.DeathDataFile.empty(); }},
        {3, "anything at all=5", [](const auto& s) { return s.LogType == 5; }},
    };
    RunFolder run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto lines = run.CompleteLines();
        // Turn the one-based line into the vector index.
        lines[static_cast<std::size_t>(c.line - 1)] = c.value;
        // Each case starts from a fresh copy of the complete lines, so exactly one value differs
        // from a file that passes.
        const auto result = run.Parse(lines);
        ASSERT_TRUE(result.Ok()) << result.Message;
        EXPECT_TRUE(c.check(result.Settings));
    }
}

// With export off, an empty HTML folder line is read as the root "/". With export on, an existing
// folder passes unchanged; the bad-line test shows that with export on, an empty line and "/" are
// both refused.
TEST(AutoExecReader, HtmlFolderRules)
{
    RunFolder run;
    auto lines = run.CompleteLines();
    // Not exporting: an empty folder line is the root and passes.
    lines[6] = "ExportToHTML=0";
    lines[7] = "HTMLDir=";
    auto result = run.Parse(lines);
    ASSERT_TRUE(result.Ok()) << result.Message;
    EXPECT_EQ(result.Settings.HTMLDir, "/");

    // An existing empty folder passes and keeps its closing separator.
    lines[7] = "HTMLDir=" + run.dir + "/html/";
    result = run.Parse(lines);
    ASSERT_TRUE(result.Ok()) << result.Message;
    EXPECT_EQ(result.Settings.HTMLDir, run.dir + "/html/");
}

// Checks every reader message for a bad value, together with the one-based line, the Where text,
// the path looked for and what a real run prints.
TEST(AutoExecReader, EachBadLineGivesItsMessage)
{
    struct Case
    {
        int line;
        std::string value;
        std::string message;
    };
    const std::string logMissing = "Could not find log! Check autoexec file!";
    const std::string htmlMissing = "Could not find HTML directory! Check autoexec file!";
    // The cases cover missing files, folders or named pipes where a file is wanted, and the Last
    // and all folder forms of the log line. They also cover each flag's 0 or 1 range, the graph
    // size bounds, a bare category count of 41 and a death data file absent from the program
    // folder.
    const std::vector<Case> cases = {
        {1, "DatabaseFile=@DIR@/missing.kvd", "Database not found! Check autoexec file!"},
        {2, "LogFile=@DIR@/logs/missing.log", logMissing},
        {1, "DatabaseFile=@DIR@/html", "Database is not a file (it is a folder)! Check autoexec file!"},
        {1, "DatabaseFile=@DIR@/pipe.kvd", "Database is not a file (it is a named pipe)! Check autoexec file!"},
        {2, "LogFile=@DIR@/logs/", "Log is not a file (it is a folder)! Check autoexec file!"},
        {2, "LogFile=@DIR@/logs", "Log is not a file (it is a folder)! Check autoexec file!"},
        {2, "LogFile=@DIR@/logs/pipe.log", "Log is not a file (it is a named pipe)! Check autoexec file!"},
        {2, "LogFile=@DIR@/nowhere/Last", "Could not fine log dir!"},
        {2, "LogFile=@DIR@/empty/last", "Could not fine log dir!"},
        {2, "LogFile=@DIR@/texts/LAST", "Could not fine the specified log file!"},
        {2, "LogFile=@DIR@/nowhere/all", "Could not find directory!"},
        {3, "LogType=3", "LogType: Invalid value. Check autoexec file!"},
        {3, "LogType=1.5", "LogType: Invalid value. Check autoexec file!"},
        {4, "DeleteLogAfterReading=2", "DeleteLogAfterReading: Invalid value. Check autoexec file!"},
        {7, "ExportToHTML=0.5", "ExportHTML: Invalid value. Check autoexec file!"},
        {8, "HTMLDir=@DIR@/nohtml", htmlMissing},
        {8, "HTMLDir=", htmlMissing},
        {8, "HTMLDir=/", htmlMissing},
        {9, "ExportMapsGamesRange=3", "Value of ExportMapsGamesRange variable is invalid! Check autoexec file!"},
        {11, "OnlyUpDate=2", "OnlyUpdate: Invalid value. Check autoexec file!"},
        {15, "RankingTable=2", "RankingTable: Invalid value. Check autoexec file!"},
        {16, "IndividualPlayerTable=-1", "IndividualPlayerTable: Invalid value. Check autoexec file!"},
        {17, "HighScoreTable=2", "HighScoreTable: Invalid value. Check autoexec file!"},
        {18, "NormalMapTable=2", "NormalMapTable: Invalid value. Check autoexec file!"},
        {19, "MapTablesAsRanking=2", "MapTableAsRanking: Invalid value. Check autoexec file!"},
        {20, "ExportCTF=2", "ExportCTF: Invalid value. Check autoexec file!"},
        {21, "ExportGraphs=2", "ExportGraph: Invalid value. Check autoexec file!"},
        {22, "ExportPlayerDebrief=2", "ExportPlayerDebrief: Invalid value. Check autoexec file!"},
        {23, "ExportPlayerDebriefLong=2", "ExportPlayerDebriefLong: Invalid value. Check autoexec file!"},
        {24, "GraphWidth=29", "GraphWidth: Invalid value. Check autoexec file!"},
        {25, "GraphHeight=30001", "GraphHeight: Invalid value. Check autoexec file!"},
        {26, "GraphFormat=JPG", "Graphics file format is invalid. Check autoexec file!"},
        {27, "SaveDataBase=2", "SaveDataBase: Invalid value. Check autoexec file!"},
        {28, "CloseKorvalo=2", "CloseKorvalo: Invalid value. Check autoexec file!"},
        {43, "GraphWallPaper=2", "GraphWallPaper: Invalid value. Check autoexec file!"},
        {44, "TeamDebriefs=2", "Team Debrief: Invalid value. Check autoexec file!"},
        {45, "41", "Invalid value in autoexec file. Check autoexec file!"},
        {68, "GamesMapsLegend=2", "GamesMapsLegend: Invalid value. Check autoexec file!"},
        {75, "DeathDataFile=None", "Could not find death data file:None"},
    };
    // The not-found messages are followed by the path they looked for.
    const std::map<std::string, std::string> looked = {
        {"DatabaseFile=@DIR@/missing.kvd", "@DIR@/missing.kvd"},
        {"LogFile=@DIR@/logs/missing.log", "@DIR@/logs/missing.log"},
        {"LogFile=@DIR@/nowhere/Last", "@DIR@/nowhere/"},
        {"LogFile=@DIR@/empty/last", "@DIR@/empty/"},
        {"LogFile=@DIR@/texts/LAST", "@DIR@/texts/"},
        {"LogFile=@DIR@/nowhere/all", "@DIR@/nowhere/"},
        {"HTMLDir=@DIR@/nohtml", "@DIR@/nohtml/"},
        {"DeathDataFile=None", "@DIR@/None"},
    };
    RunFolder run;
    // An existing folder with no file, and one holding a file that is no log, let the Last form
    // fail in two ways: empty/last and texts/LAST get different messages.
    fs::create_directories(run.home.path() / "empty");
    run.home.Write("texts/readme.txt", "no logs here");
    // A named pipe under a file's name is there, but is no file the run could read.
    ASSERT_EQ(::mkfifo((run.home.path() / "pipe.kvd").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((run.home.path() / "logs" / "pipe.log").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto lines = run.CompleteLines();
        // Put the run folder in for @DIR@ before the line goes into the file.
        lines[static_cast<std::size_t>(c.line - 1)] = ReplaceAll(c.value, "@DIR@", run.dir);
        const auto result = run.Parse(lines);
        EXPECT_EQ(result.Message, c.message);
        EXPECT_EQ(result.Line, c.line);
        // The message goes on to say where: the line, its key (a bare line's meaning) and the value.
        const std::string value = ReplaceAll(c.value, "@DIR@", run.dir);
        const auto eq = value.find('=');
        const std::string where =
            "Line " + std::to_string(c.line) +
            (eq == std::string::npos ? ", the count of category flags, value \"" + value
                                     : ", key " + value.substr(0, eq) + ", value \"" + value.substr(eq + 1)) +
            "\".";
        EXPECT_EQ(result.Where, where);
        const auto path = looked.find(c.value);
        // Only the not-found cases record a path. For the Last and all forms it is the folder with
        // its closing separator: LogFile=@DIR@/nowhere/Last gives @DIR@/nowhere/. Pipes, folders
        // and bad values leave it empty.
        EXPECT_EQ(result.TriedPath, path == looked.end() ? "" : ReplaceAll(path->second, "@DIR@", run.dir));

        // A run of that file shows the message and ends before it touches any database.
        const auto file = run.home.Write("bad.kvc", JoinCrLf(lines));
        std::ostringstream out;
        exporting::StatusSink status(out);
        FakeAutoExecWork work;
        exporting::AutoExecRunContext context{run.home.path(), {}, false};
        const auto ran = exporting::RunAutoExec(file.string(), context, work, status);
        EXPECT_NE(ran.ExitStatus, 0);
        EXPECT_TRUE(work.calls.empty());
        // Exactly one status message: the reader's message and Where joined by a newline.
        EXPECT_EQ(status.Messages(), std::vector<std::string>{c.message + "\n" + where});
        // For the not-found cases, the printed output adds a Looked for line with the path right
        // after the message and Where.
        if (!result.TriedPath.empty()) {
            EXPECT_NE(out.str().find(c.message + "\n" + where + "\nLooked for: " + result.TriedPath + "\n"),
                      std::string::npos)
                << out.str();
        }
    }
}

// The file is read in code page 1252, so a path written in UTF-8 (as editors on Linux write it)
// names another path when it holds letters beyond ASCII. The run says so when that is why the path
// was not found, with the path the bytes name; a path missing either way gets no such word, and a
// file written in 1252 finds the path.
TEST(AutoExecReader, APathWrittenInUtf8IsToldWhenThatIsWhyItWasNotFound)
{
    struct Case
    {
        std::string what;
        int line;
        std::string value; // the line's bytes, @DIR@ the run's folder
        std::string message;
        std::string utf8Path; // the path the note names; empty: no note
    };
    const std::string quake = "qu\xC3\xA4ke"; // "quäke" in UTF-8
    // The first three cases use a UTF-8 name of a folder that exists. Read as code page 1252,
    // those bytes name another path, so each is not found and gets the note naming the UTF-8 path.
    // The fourth is missing under either reading, and the fifth has no byte beyond ASCII. The
    // sixth is written in code page 1252, finds the file and gives no message.
    const std::vector<Case> cases = {
        {"a collection", 1, "DatabaseFile=@DIR@/" + quake + "/stats.kvd", "Database not found! Check autoexec file!",
         "@DIR@/" + quake + "/stats.kvd"},
        {"a folder of logs", 2, "LogFile=@DIR@/" + quake + "/logs/All", "Could not find directory!",
         "@DIR@/" + quake + "/logs/"},
        {"a site folder", 8, "HTMLDir=@DIR@/" + quake, "Could not find HTML directory! Check autoexec file!",
         "@DIR@/" + quake + "/"},
        {"missing either way", 1, "DatabaseFile=@DIR@/" + quake + "/other.kvd",
         "Database not found! Check autoexec file!", ""},
        {"plain ASCII", 1, "DatabaseFile=@DIR@/missing.kvd", "Database not found! Check autoexec file!", ""},
        {"written in 1252", 1, "DatabaseFile=@DIR@/qu\xE4ke/stats.kvd", "", ""},
    };
    RunFolder run;
    // Create the UTF-8 named folder with a collection file and a logs folder, so that the UTF-8
    // reading of each of the first three paths exists.
    run.home.Write(quake + "/stats.kvd", "a collection");
    fs::create_directories(run.home.path() / quake / "logs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = run.CompleteLines();
        lines[static_cast<std::size_t>(c.line - 1)] = ReplaceAll(c.value, "@DIR@", run.dir);
        const auto result = run.Parse(lines);
        EXPECT_EQ(result.Message, c.message);
        const std::string named = ReplaceAll(c.utf8Path, "@DIR@", run.dir);
        // No note is expected: it must be empty, and there is no run to check.
        if (named.empty()) {
            EXPECT_EQ(result.CodePageNote, "");
            continue;
        }
        // The note names the code page the file was read in and names the UTF-8 path as one that
        // exists.
        EXPECT_NE(result.CodePageNote.find("read in the Windows-1252 code page"), std::string::npos);
        EXPECT_NE(result.CodePageNote.find(" name " + named + ", which is there."), std::string::npos)
            << result.CodePageNote;

        // The run's messages say it after the path looked for.
        const auto file = run.home.Write("utf8.kvc", JoinCrLf(lines));
        std::ostringstream out;
        exporting::StatusSink status(out);
        FakeAutoExecWork work;
        exporting::AutoExecRunContext context{run.home.path(), {}, false};
        // The refused file ends the run with status 1.
        EXPECT_EQ(exporting::RunAutoExec(file.string(), context, work, status).ExitStatus, 1);
        // In the output, the Looked for line comes first and the note follows on its own line.
        EXPECT_NE(out.str().find("Looked for: " + result.TriedPath + "\n" + result.CodePageNote + "\n"),
                  std::string::npos)
            << out.str();
    }
}

// The client-log reader takes a death-message file only by its bare name in the program folder, so
// the reader of the file refuses any other form at once, before a collection is made.
TEST(AutoExecReader, DeathDataFileIsABareNameInTheProgramFolder)
{
    RunFolder run;
    // base is the run folder's own name, so the second form climbs out of the folder and back in,
    // naming the very file that exists.
    const std::string base = fs::path(run.dir).filename().string();
    // Four forms that reach the right file are still refused: an absolute path, a path through the
    // parent folder, a name in a subfolder and .. alone. Each gives the not-found message with the
    // name as written and no path looked for.
    for (const std::string& name : {run.dir + "/Quake1Data.kvl", "../" + base + "/Quake1Data.kvl",
                                    std::string("logs/../Quake1Data.kvl"), std::string("..")}) {
        SCOPED_TRACE(name);
        auto lines = run.CompleteLines();
        lines[74] = "DeathDataFile=" + name;
        const auto result = run.Parse(lines);
        EXPECT_EQ(result.Message, "Could not find death data file:" + name);
        EXPECT_EQ(result.Line, 75);
        EXPECT_EQ(result.TriedPath, "");
    }
    // Letter case does not matter, as for the client-log reader.
    auto lines = run.CompleteLines();
    lines[74] = "DeathDataFile=QUAKE1DATA.kvl";
    EXPECT_EQ(run.Parse(lines).Message, "");
}

// Reading stops at the first line that is not there, and Line names that expected line: a file
// without the last of its 77 lines fails at 77.
TEST(AutoExecReader, FileEndingEarlyGivesTheReadError)
{
    RunFolder run;
    auto lines = run.CompleteLines();
    lines.pop_back();
    auto result = run.Parse(lines);
    EXPECT_EQ(result.Message, exporting::AutoExecReadErrorMessage);
    EXPECT_EQ(result.Line, 77);

    // A count of 0 is followed at once by the closing lines: the same file is then ten lines long.
    lines = run.CompleteLines();
    // The file's 45th line holds the count of category flag lines; with 0, no flag lines follow.
    lines[44] = "0";
    lines.erase(lines.begin() + 45, lines.begin() + 67);
    result = run.Parse(lines);
    ASSERT_TRUE(result.Ok()) << result.Message;
    // The line after the count is still read as GamesMapsLegend, so the flag count decides the
    // position of every later value.
    EXPECT_EQ(result.Settings.GamesMapsLegend, 1);
    // No flags were read, so all 46 entries stay zero.
    EXPECT_EQ(result.Settings.TypeOfScoreExport, (std::array<std::int16_t, 46>{}));

    // An invalid value before the missing line is reported instead of the read error.
    lines.pop_back();
    lines[3] = "DeleteLogAfterReading=7";
    EXPECT_EQ(run.Parse(lines).Message, "DeleteLogAfterReading: Invalid value. Check autoexec file!");
}

// The message names the line the reader took the value from, by the key the writer gives it; a
// line whose own key differs shows that key too, since a lost or extra line moves every value after
// it. A file that ends early names the line it ended before.
TEST(AutoExecReader, TheMessageSaysWhereInTheFileTheFaultIs)
{
    RunFolder run;
    const std::string readError(exporting::AutoExecReadErrorMessage);
    struct Case
    {
        std::string name;
        std::function<void(std::vector<std::string>&)> change;
        std::string message;
        // Expected Where text; empty when the file passes.
        std::string where;
    };
    // A lowercase key with yes please passes, since keys are not matched and a non-numeric value
    // reads as 0. Erasing the twentieth line moves every later value up one: the 23rd line then
    // holds GraphWidth=30, and 30 is outside the 0 or 1 a flag takes. The escape byte shows as ?
    // and the value is cut to 80 characters (2?[2J is 5, plus 75 x) before the dots. Flags start
    // on the 46th line, so the 51st is flag 6; parameters start on the 69th, so the 71st is
    // parameter 3.
    const std::vector<Case> cases = {
        {"a format in capitals", [](auto& l) { l[25] = "GraphFormat=PNG"; },
         "Graphics file format is invalid. Check autoexec file!", "Line 26, key GraphFormat, value \"PNG\"."},
        {"a key spelt otherwise", [](auto& l) { l[27] = "closekorvalo=yes please"; }, "", ""},
        {"a line lost further up", [](auto& l) { l.erase(l.begin() + 19); },
         "ExportPlayerDebriefLong: Invalid value. Check autoexec file!",
         "Line 23, key ExportPlayerDebriefLong (the file's key reads \"GraphWidth\"), value \"30\"."},
        {"a flag line of the categories", [](auto& l) { l[67] = "2"; },
         "GamesMapsLegend: Invalid value. Check autoexec file!", "Line 68, key GamesMapsLegend, value \"2\"."},
        {"control characters and a long value",
         [](auto& l) { l[3] = "DeleteLogAfterReading=2\x1b[2J" + std::string(100, 'x'); },
         "DeleteLogAfterReading: Invalid value. Check autoexec file!",
         "Line 4, key DeleteLogAfterReading, value \"2?[2J" + std::string(75, 'x') + "...\"."},
        {"the last line missing", [](auto& l) { l.pop_back(); }, readError,
         "The file ends after line 76: line 77 (DefaultTemplate) was expected."},
        {"the file ends in the category flags", [](auto& l) { l.resize(50); }, readError,
         "The file ends after line 50: line 51 (category flag 6) was expected."},
        {"the file ends in the mission parameters", [](auto& l) { l.resize(70); }, readError,
         "The file ends after line 70: line 71 (mission parameter 3) was expected."},
        {"an empty file", [](auto& l) { l.clear(); }, readError,
         "The file is empty: line 1 (DatabaseFile) was expected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = run.CompleteLines();
        c.change(lines);
        const auto result = run.Parse(lines);
        EXPECT_EQ(result.Message, c.message);
        EXPECT_EQ(result.Where, c.where);
        // AutoExecReadMessage gives the message alone when Where is empty, otherwise the message,
        // a newline and Where.
        EXPECT_EQ(exporting::AutoExecReadMessage(result), c.where.empty() ? c.message : c.message + "\n" + c.where);
    }

    // A file that cannot be read at all says why.
    std::vector<std::string> lines = run.CompleteLines();
    // 70000 bytes exceed the 64 KiB (65536-byte) cap on one line; Where names the line and the key
    // expected there.
    lines[2] += std::string(70000, 'x');
    run.home.Write("long.kvc", JoinCrLf(lines));
    EXPECT_EQ(exporting::ReadAutoExecFile("long.kvc", run.home.path()).Where,
              "Line 3 (LogType) is longer than 64 KiB.");
}

// Last takes the newest .log file of the folder, while all takes the whole folder.
TEST(AutoExecReader, NewestLogOfAFolderAndFolderMode)
{
    RunFolder run;
    const fs::path logs = run.home.path() / "logs";
    run.home.Write("logs/a.log", "older");
    run.home.Write("logs/clan.war.log", "newest");
    run.home.Write("logs/z.txt", "newer but no log");
    // The times are an hour apart: a.log is oldest, then server1.log, then clan.war.log. z.txt is
    // newest but has no .log ending, so Last must pass it over.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(logs / "a.log", now - std::chrono::hours(3));
    fs::last_write_time(logs / "server1.log", now - std::chrono::hours(2));
    fs::last_write_time(logs / "clan.war.log", now - std::chrono::hours(1));
    fs::last_write_time(logs / "z.txt", now);

    auto lines = run.CompleteLines();
    lines[1] = "LogFile=" + run.dir + "/logs/Last";
    auto result = run.Parse(lines);
    ASSERT_TRUE(result.Ok()) << result.Message;
    EXPECT_EQ(result.Settings.LogPath, run.dir + "/logs/clan.war.log");
    // The game name is the log's name up to its first dot: clan.war.log gives clan.
    EXPECT_EQ(result.Settings.GameName, "clan");
    EXPECT_EQ(result.Settings.AllLogs, 0);

    lines[1] = "LogFile=" + run.dir + "/logs/all";
    result = run.Parse(lines);
    ASSERT_TRUE(result.Ok()) << result.Message;
    // In folder mode LogPath is the folder with its closing separator and AllLogs is -1, against 0
    // for a single log.
    EXPECT_EQ(result.Settings.LogPath, run.dir + "/logs/");
    EXPECT_EQ(result.Settings.AllLogs, -1);
    // In folder mode the game name comes from a.log.
    EXPECT_EQ(result.Settings.GameName, "a");

    // A folder without any file is there all the same: the run tells that it holds no log.
    fs::create_directories(run.home.path() / "empty");
    lines[1] = "LogFile=" + run.dir + "/empty/all";
    result = run.Parse(lines);
    ASSERT_TRUE(result.Ok()) << result.Message;
    EXPECT_EQ(result.Settings.LogPath, run.dir + "/empty/");
    EXPECT_EQ(result.Settings.AllLogs, -1);
}

TEST(AutoExecReader, CommandLineFileIsLookedForAsGivenThenInTheProgramFolder)
{
    RunFolder run;
    const std::string bytes = JoinCrLf(run.CompleteLines());
    run.home.Write("run.kvc", bytes);
    // A name is looked for first as given (here a full path), then as a bare name in the program
    // folder; a name found in neither place gives the general read error.
    const auto asGiven = exporting::ReadAutoExecFile((run.home.path() / "run.kvc").string(), run.home.path());
    EXPECT_TRUE(asGiven.Ok()) << asGiven.Message;
    const auto inFolder = exporting::ReadAutoExecFile("run.kvc", run.home.path());
    EXPECT_TRUE(inFolder.Ok()) << inFolder.Message;
    const auto missing = exporting::ReadAutoExecFile("other.kvc", run.home.path());
    EXPECT_EQ(missing.Message, exporting::AutoExecReadErrorMessage);
}

// The values are read by position: a line past the cap cannot be skipped, so the file is not read.
TEST(AutoExecReader, ALinePastTheCapMakesTheFileUnreadable)
{
    RunFolder run;
    std::vector<std::string> lines = run.CompleteLines();
    lines[2] += std::string(70000, 'x');
    run.home.Write("long.kvc", JoinCrLf(lines));
    const auto result = exporting::ReadAutoExecFile("long.kvc", run.home.path());
    EXPECT_EQ(result.Message, exporting::AutoExecReadErrorMessage);
    // Line names the overlong third line.
    EXPECT_EQ(result.Line, 3);
}

namespace {

// Dialog input for the writer tests, with texts as typed: a unit after the number in the minimum
// kills box, an empty top-X box and graph sizes as strings. Of its 22 categories, one (index 5) is
// switched off.
exporting::AutoExecDialogValues DialogValues(const std::string& dir)
{
    exporting::AutoExecDialogValues v;
    v.DatabaseName = dir + "/stats.kvd";
    v.LogName = dir + "/logs/Last";
    v.LogTypeText = "Standard Log (Linux)";
    v.DeleteLog = true;
    v.GameName = "QuakeWorld";
    v.PatchName = "";
    v.ExportHTML = true;
    // No closing separator here; the reader adds one when it reads the file back.
    v.HTMLDir = dir + "/html";
    v.ExportRange = 1;
    v.SortCriterion = "Rel. Frags";
    v.MinKillsOfPlayer = "0";
    // Read back as 5: the number at the front is kept and the rest dropped.
    v.MinKillsPerMap = "5 kills";
    v.OnlyTopXPlayer = "";
    v.Ranking = true;
    v.MapTablesAsRanking = true;
    v.Graphs = true;
    v.LongDebriefs = true;
    v.GraphWidth = "640";
    v.GraphHeight = "480";
    v.GraphFormat = "jpg";
    v.SaveDatabase = true;
    v.GenFont = "Arial";
    v.GenFontSize = "12";
    v.SpecFont = "Courier";
    v.SpecFontSize = "11";
    v.TextCol = "#111111";
    v.BackCol = "#222222";
    v.LinkCol = "#333333";
    v.VLinkCol = "#444444";
    // Holds a second '=' and a UTF-8 letter: on disk it becomes code page 1252, and the reader
    // keeps all the text after the key's '=', the second '=' included.
    v.TopText = "Na\xC3\xAFve = top";
    v.TopLogo = "t.png";
    v.BotLogo = "b.png";
    v.WallPaper = "w.png";
    v.MaxGraphPlayer = "12";
    v.GraphWallpaper = true;
    v.TeamDebriefs = true;
    v.TypeOfScoreToExport.assign(22, true);
    v.TypeOfScoreToExport[5] = false;
    v.GamesMapsLegend = true;
    // The third parameter, x=y, is read back as y.
    v.MissionParameters = {"one", "two", "x=y", "", "five", "six"};
    v.DeathDataFile = "Quake1Data.kvl";
    v.UseTemplate = true;
    v.DefaultTemplate = true;
    return v;
}

} // namespace

// A full round trip: the writer's bytes are checked in places, then the file is read back and
// compared value by value.
TEST(AutoExecWriter, WritesWhatTheReaderReadsBack)
{
    RunFolder run;
    const fs::path file = run.home.path() / "out.kvc";
    // An older file under the same name is replaced.
    run.home.Write("out.kvc", "an older file");
    const auto values = DialogValues(run.dir);
    ASSERT_TRUE(exporting::WriteAutoExecFile(file.string(), values).Ok());

    const std::string bytes = testsupport::ReadFileBytes(file);
    const auto lines = SplitCrLf(bytes);
    // With 22 categories the file has 77 lines.
    ASSERT_EQ(lines.size(), 77u);
    EXPECT_EQ(JoinCrLf(lines), bytes); // every line ends in CR LF
    // The writer's key spellings are checked as they stand; the reader matches no keys, so these
    // still read back.
    EXPECT_EQ(lines[11], "MinskillsofPlayer=");
    EXPECT_EQ(lines[12], "MinKillofMap=5 kills");
    EXPECT_EQ(lines[13], "OnlySchowTopXPlayer=");
    EXPECT_EQ(lines[36], "TopText=Na\xEFve = top"); // code page 1252 on disk
    // The category count line is a bare number with no key.
    EXPECT_EQ(lines[44], "22");

    const auto result = exporting::ReadAutoExecFile(file.string(), run.home.path());
    ASSERT_TRUE(result.Ok()) << result.Message << " at line " << result.Line;
    const AutoExecSettings& s = result.Settings;
    EXPECT_EQ(s.DatabaseFile, values.DatabaseName);
    EXPECT_EQ(s.LogFile, values.LogName);
    // The Last form is resolved to server1.log in the run's logs folder.
    EXPECT_EQ(s.LogPath, run.dir + "/logs/server1.log");
    // The log type text Standard Log (Linux) is stored as 2.
    EXPECT_EQ(s.LogType, 2);
    EXPECT_EQ(s.DeleteLogAfterReading, 1);
    EXPECT_EQ(s.GameName, "QuakeWorld");
    EXPECT_EQ(s.HTMLDir, values.HTMLDir + "/"); // the reader adds the closing separator
    EXPECT_EQ(s.ExportMapsGamesRange, 1);
    EXPECT_EQ(s.SortTableBy, "Rel. Frags");
    EXPECT_EQ(s.MinKillsOfPlayer, 0);
    EXPECT_EQ(s.MinKillofMap, 5);
    EXPECT_EQ(s.OnlyShowTopXPlayer, 0);
    EXPECT_EQ(s.IndividualPlayerTable, 0); // the dialog has no box for it
    // The eight table and export flags in file order; the dialog set ranking, map tables as
    // ranking, graphs and long debriefs.
    EXPECT_EQ((std::array{s.RankingTable, s.HighScoreTable, s.NormalMapTable, s.MapTablesAsRanking, s.ExportCTF,
                          s.ExportGraphs, s.ExportPlayerDebrief, s.ExportPlayerDebriefLong}),
              (std::array<std::int16_t, 8>{1, 0, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(s.GraphWidth, 640);
    EXPECT_EQ(s.GraphHeight, 480);
    EXPECT_EQ(s.GraphFormat, "jpg");
    EXPECT_EQ(s.SaveDataBase, 1);
    EXPECT_EQ(s.CloseKorvalo, 0);
    EXPECT_EQ(s.TopText, values.TopText);
    EXPECT_EQ(s.MaxGraphPlayers, 12);
    EXPECT_EQ(s.Quake1Or2Log, 1); // the dialog's game list is empty
    EXPECT_EQ(s.GraphWallPaper, 1);
    EXPECT_EQ(s.TeamDebriefs, 1);
    for (std::size_t k = 0; k < 22; ++k)
        EXPECT_EQ(s.TypeOfScoreExport[k], k == 5 ? 0 : 1) << k;
    // Only 22 flags were written, so entries past them stay 0.
    EXPECT_EQ(s.TypeOfScoreExport[22], 0);
    EXPECT_EQ(s.GamesMapsLegend, 1);
    EXPECT_EQ(s.MissionParameters, (std::array<std::string, 6>{"one", "two", "y", "", "five", "six"}));
    EXPECT_EQ(s.DeathDataFile, "Quake1Data.kvl");
    EXPECT_EQ(s.UseTemplate, 1);
    EXPECT_EQ(s.DefaultTemplate, 1);
}

// Each case breaks one dialog value or the file name; the writer must refuse it with the given
// message and write nothing.
TEST(AutoExecWriter, RefusesWhatARunCannotDoWithout)
{
    RunFolder run;
    struct Case
    {
        std::function<void(exporting::AutoExecDialogValues&)> change;
        std::string fileName;
        std::string message;
    };
    const std::string good = (run.home.path() / "out.kvc").string();
    // 41 categories exceed the 40 a file can carry. Graph sizes outside 30 to 30000, an empty
    // format or sort key, and a client log with no death data file are refused as well. A wildcard
    // name and the too-short ab are invalid file names.
    const std::vector<Case> cases = {
        {[](auto& v) { v.HTMLDir.clear(); }, good, "You have to select a dir for HTML!"},
        {[&](auto& v) {
             v.ExportHTML = false;
             v.HTMLDir = run.dir + "/nohtml";
         },
         good, "HTML directory is invalid (" + run.dir + "/nohtml)"},
        {[](auto& v) { v.LogTypeText = "Demo"; }, good, "You have to specify the log type!"},
        {[](auto& v) { v.LogName.clear(); }, good, "You have to specify a log or log directory!"},
        {[](auto& v) { v.SpecFont.clear(); }, good, "You have to specify the fonts!"},
        {[](auto& v) { v.DatabaseName.clear(); }, good,
         "If you want to have the database saved you have to specify a name!"},
        {[](auto& v) { v.TypeOfScoreToExport.assign(41, true); }, good,
         "An autoexec file can carry at most 40 categories; this database has 41."},
        // What the unattended run would refuse is not written.
        {[](auto& v) { v.GraphWidth = "29"; }, good,
         "The graph sizes must be numbers from 30 to 30000 (\"29\" is not)."},
        {[](auto& v) { v.GraphHeight = "30001"; }, good,
         "The graph sizes must be numbers from 30 to 30000 (\"30001\" is not)."},
        {[](auto& v) { v.GraphFormat.clear(); }, good, "You have to choose a graphics format!"},
        {[](auto& v) { v.SortCriterion.clear(); }, good, "You have to choose the category to sort the tables by!"},
        {[](auto& v) {
             v.LogTypeText = "Client Log";
             v.DeathDataFile.clear();
         },
         good, "A client log needs a death data file (.kvl) in the program folder; there is none."},
        {[](auto&) {}, (run.home.path() / "*.kvc").string(), "Invalid filename!"},
        {[](auto&) {}, "ab", "Invalid filename!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto values = DialogValues(run.dir);
        c.change(values);
        EXPECT_EQ(exporting::WriteAutoExecFile(c.fileName, values).Message, c.message);
        // A refusal leaves no file at the good path, including the cases whose own file name is
        // bad.
        EXPECT_FALSE(fs::exists(good));
    }

    // Logs that need no data file get an empty data-file line, which the reader accepts.
    {
        auto values = DialogValues(run.dir);
        values.DeathDataFile.clear();
        ASSERT_TRUE(exporting::WriteAutoExecFile(good, values).Ok());
        const auto lines = SplitCrLf(testsupport::ReadFileBytes(good));
        ASSERT_EQ(lines.size(), 77u);
        // The 75th line keeps its key with an empty value.
        EXPECT_EQ(lines[74], "DeathDataFile=");
        const auto read = exporting::ReadAutoExecFile(good, run.home.path());
        ASSERT_TRUE(read.Ok()) << read.Message << " at line " << read.Line;
        EXPECT_EQ(read.Settings.DeathDataFile, "");
        // Remove the file so the later write starts from an empty folder again.
        fs::remove(good);
    }

    // Without an export an empty HTML folder passes, as the reader accepts it.
    auto values = DialogValues(run.dir);
    values.ExportHTML = false;
    values.HTMLDir.clear();
    EXPECT_TRUE(exporting::WriteAutoExecFile(good, values).Ok());
}

TEST(AutoExecWriter, AFileThatCannotBeWrittenIsReported)
{
    RunFolder run;
    // Writing into a folder that does not exist gives a result that is not Ok.
    const auto result =
        exporting::WriteAutoExecFile((run.home.path() / "no-such-folder" / "x.kvc").string(), DialogValues(run.dir));
    EXPECT_FALSE(result.Ok());
}
