#include "logimport/ClientLogReader.h"
#include "logimport/FakeImportStore.h"
#include "logimport/StdLogReader.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;
using logimport::ClientLogOutcome;
using testsupport::ReadFileBytes;

namespace {

using logimporttest::kFixtures;
using logimporttest::PeakMemoryKiB;
using logimporttest::S;

const std::string kSep = std::string(1, '\x1D') + std::string(35, '\x1E') + std::string(1, '\x1F');

std::string Lines(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

std::string MapStart(const std::string& map, const std::string& patch = "P")
{
    return Lines({"\t\tStdLog\t1.22", "\t\tMap\t" + map, "\t\tPatchName\t" + patch, "\t\tGameStart\t0"});
}

// A program folder with a data file and a console log, converted with the reader's settings.
struct ClientLogRun
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    logimport::ClientLogState state;
    logimport::ClientLogSettings settings;

    ClientLogRun(const std::string& kvl = "")
    {
        home.Write("test.kvl", kvl.empty() ? ReadFileBytes(kFixtures / "client.kvl") : kvl);
        settings.DeathDataFileName = "test.kvl";
        settings.PatchName = "P";
    }

    logimport::ClientLogConversion Convert(const std::string& log)
    {
        return logimport::ConvertClientLog(state, settings, home.Write("console.log", log), ui);
    }
    std::string StdLog() const { return ReadFileBytes(home.path() / "StdLogTemp.tmp"); }
    std::string Unmatched() const { return ReadFileBytes(home.path() / "cllogout.tmp"); }
};

std::string Kvl(std::initializer_list<std::string> messages, const std::string& vers = "Vers")
{
    std::string out = "\"" + vers + "\", 2\r\n\"Game\", \"G\"\r\n\"Patch\", \"P\"\r\n[ParserMessages]\r\n";
    for (const auto& message : messages)
        out += message + "\r\n";
    return out;
}

} // namespace

TEST(ClientLog, ColourAndControlCodesAreRemoved)
{
    struct Case
    {
        std::string in, colour, clean;
    };
    const Case cases[] = {
        {"^1Bob^7 was here", "Bob was here", "Bob was here"},
        {"end^", "end", "end"},
        {"a^^bc", "abc", "abc"},
        // A caret before a blank ends a name: it goes alone.
        {"myrmidon^ was here", "myrmidon was here", "myrmidon was here"},
        {"^ x^  y^^ z", " x  y z", " x  y z"},
        // A code is a caret and a digit or a letter; before anything else a caret goes alone, and
        // a possessive, a colon or a stop after a name's caret stays.
        {"^aB^Zc^09", "Bc9", "Bc9"},
        {"Bob ate myrmidon^'s rocket", "Bob ate myrmidon's rocket", "Bob ate myrmidon's rocket"},
        {"papuga^: gl", "papuga: gl", "papuga: gl"},
        {"=^:Ace^:=^.^!^(^)", "=:Ace:=.!()", "=:Ace:=.!()"},
        {"\x01\x02Name", "\x01\x02Name", "Name"},
        {"\xC2\xCC\xD5\xC5 team", "\xC2\xCC\xD5\xC5 team", "BLUE team"},
        {"\x9F\x80\x9E\xA0\xFF", "\x9F\x80\x9E\xA0\xFF", "\x9F \x7F"},
        {std::string("a\0b\x1F\x7F", 5), std::string("a\0b\x1F\x7F", 5), "ab\x7F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logimport::removeColor(c.in), c.colour) << c.in;
        EXPECT_EQ(logimport::CleanUpLogZeile(logimport::removeColor(c.in)), c.clean) << c.in;
    }
}

// Long lines are cleaned eight bytes at a time where they can be: a code to drop or a letter to
// make plain is found wherever it stands.
TEST(ClientLog, EveryCodeIsCleanedUpAtEveryPlaceOfALongLine)
{
    const std::string plain = "The quick brown fox jumps";
    for (int code = 0; code < 256; ++code) {
        std::string cleaned;
        if (code >= 160)
            cleaned = std::string(1, static_cast<char>(code - 128));
        else if (code >= 32 && (code < 128 || code == 159))
            cleaned = std::string(1, static_cast<char>(code));
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string line = plain.substr(0, at) + static_cast<char>(code) + plain.substr(at);
            ASSERT_EQ(logimport::CleanUpLogZeile(line), plain.substr(0, at) + cleaned + plain.substr(at))
                << "code " << code << " at " << at;
        }
    }
}

TEST(ClientLog, ConvertsAConsoleLogIntoTheTemporaryStandardLog)
{
    ClientLogRun run;
    run.settings.PatchName = "My Patch";
    const auto result = logimport::ConvertClientLog(run.state, run.settings, kFixtures / "client.log", run.ui);

    EXPECT_EQ(result.Outcome, ClientLogOutcome::Converted);
    EXPECT_EQ(result.MapStarts, 2);
    EXPECT_EQ(result.StdLogPath, run.home.path() / "StdLogTemp.tmp");
    EXPECT_EQ(run.StdLog(), ReadFileBytes(kFixtures / "client-expected.tmp"));
    EXPECT_EQ(run.Unmatched(), ReadFileBytes(kFixtures / "client-unmatched.tmp"));
    EXPECT_FALSE(fs::exists(run.home.path() / "debug.log"));
    EXPECT_TRUE(run.ui.messages.empty());
    EXPECT_EQ(run.ui.statusTexts.back(), "Preprocessing Log ...");
}

// A UserInterface that looks, at every step of progress the import shows, at where the converted
// log lies: its size in the program folder, and whether one is in the data folder.
struct ConvertedLogWatch : testsupport::RecordingUserInterface
{
    fs::path programFolder;
    fs::path dataFolder;
    std::uintmax_t largest = 0; // the most bytes seen in the program folder's converted log
    bool seen = false;          // a converted log was seen in the program folder
    bool inDataFolder = false;

    void Progress(long long value, long long max) override
    {
        RecordingUserInterface::Progress(value, max);
        std::error_code ec;
        if (const auto size = fs::file_size(programFolder / "StdLogTemp.tmp", ec); !ec) {
            seen = true;
            largest = std::max(largest, size);
        }
        inDataFolder = inDataFolder || fs::exists(fs::symlink_status(dataFolder / "StdLogTemp.tmp"));
    }
};

// The import as the driver runs it: conversion, then the standard-log reader and the store, with
// the collection's data folder "data" beside the program folder's files.
struct ClientLogImport
{
    testsupport::TempHome home;
    ConvertedLogWatch ui;
    store::Collection collection;
    logimport::ImportState state;
    testsupport::FakeImportStore store;
    logimport::ImportContext context{collection, state, store, ui, {}};

    ClientLogImport()
    {
        fs::copy_file(kFixtures / "client.kvl", home.path() / "client.kvl");
        context.Settings.DeathDataFileName = "client.kvl";
        ui.programFolder = home.path();
        ui.dataFolder = home.path() / "data";
        fs::create_directories(ui.dataFolder);
        context.Settings.DataDir = ui.dataFolder.string() + "/";
    }
    logimport::LogImportResult Import(const fs::path& log, const std::string& patch = "My Patch")
    {
        return logimport::AnalyseLogFile(context, "client", patch, log);
    }
};

TEST(ClientLog, ImportsTheConvertedMaps)
{
    ClientLogImport run;
    const auto result = run.Import(kFixtures / "client.log");

    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.MapsStored, 2);
    EXPECT_EQ(run.store.games, std::vector<std::string>{"client"});
    ASSERT_EQ(run.store.maps.size(), 2u);
    EXPECT_EQ(run.store.maps[0].Name, "The Edge");
    EXPECT_EQ(run.store.maps[0].Patch, "My Patch");
    EXPECT_EQ(run.store.maps[1].Name, "Q2DM1");
    using testsupport::NamedRow;
    const auto frags = [](const testsupport::StoredMap& map) {
        std::vector<NamedRow> rows;
        for (const NamedRow& row : map.Named)
            if (row.Art == "Kill" || row.Art == "Suicide")
                rows.push_back(row);
        return rows;
    };
    EXPECT_EQ(frags(run.store.maps[0]), (std::vector<NamedRow>{
                                            {"Al", "Bob", "Railgun", "Kill", 1, 0},
                                            {"Bob", "Al", "Rocket Launcher", "Kill", 1, 0},
                                            {"Al", "", "Unknown", "Suicide", -1, 0},
                                            {"Al", "", "Fell", "Suicide", -1, 0},
                                        }));
    EXPECT_EQ(frags(run.store.maps[1]), (std::vector<NamedRow>{
                                            {"Bob", "Al", "Chaingun", "Kill", 1, 0},
                                            {"Al", "", "Unknown", "Suicide", -1, 0},
                                        }));
    // The unmatched lines stay for the user to read; the converted log is gone once imported.
    EXPECT_FALSE(fs::exists(run.home.path() / "StdLogTemp.tmp"));
    EXPECT_EQ(ReadFileBytes(run.home.path() / "cllogout.tmp"), ReadFileBytes(kFixtures / "client-unmatched.tmp"));
}

TEST(ClientLog, AnOverlongLineIsSkippedWithOneWarningInBoundedMemory)
{
    // 24 MB without a line end, written in pieces: once as the first line, once as the unterminated last one.
    const std::string fixture = ReadFileBytes(kFixtures / "client.log");
    const long fixtureLines = static_cast<long>(std::count(fixture.begin(), fixture.end(), '\n'));
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first line" : "last line");
        ClientLogImport run;
        const fs::path log = run.home.path() / "long.log";
        {
            std::ofstream out(log, std::ios::binary);
            if (!first)
                out << fixture;
            const std::string piece(4096, 'x');
            for (int i = 0; i < 6 * 1024; ++i)
                out << piece;
            if (first)
                out << "\r\n" << fixture;
        }
        const long before = PeakMemoryKiB();
        const auto result = run.Import(log);
        EXPECT_LT(PeakMemoryKiB() - before, 8 * 1024) << "KiB more at the peak";
        EXPECT_EQ(result.MapsStored, 2);
        ASSERT_FALSE(result.Warnings.empty());
        EXPECT_EQ(result.Warnings[0].File, log.string());
        EXPECT_EQ(result.Warnings[0].Line, first ? 1 : fixtureLines + 1);
        EXPECT_EQ(result.Warnings[0].Text, logimport::StdLogText::LineTooLong);
    }
}

// A long log is read a chunk (64 KiB) at a time: a line, a line end, a banner whose level line is
// looked for and then read again, or a "pics" list that straddles the end of a chunk converts as
// anywhere else.
TEST(ClientLog, ChunkEndsChangeNothing)
{
    constexpr std::size_t chunk = 1 << 16;
    const std::string log =
        Lines({kSep, "", "\x02M", "pics", "a, b", "\"sky\", Al was railed by Bob", "Al died.", kSep, "not a level",
               "Bob was railed by Al", "words of nobody", kSep, "", "", "\x02N", "^1Al^7 was railed by ^2Bob"}) +
        kSep + "\n\x02O\nBob died.\nlast words";
    ClientLogRun run;
    ASSERT_EQ(run.Convert(log).MapStarts, 3);
    const std::string stdLog = run.StdLog(), unmatched = run.Unmatched();
    for (std::size_t before = chunk - log.size() - 1; before <= chunk + 1; ++before) {
        SCOPED_TRACE(before);
        // One line of filler before the first banner, which the reader passes over.
        const auto result = run.Convert(std::string(before - 2, 'x') + "\r\n" + log);
        ASSERT_EQ(result.MapStarts, 3);
        ASSERT_EQ(run.StdLog(), stdLog);
        ASSERT_EQ(run.Unmatched(), unmatched);
        ASSERT_TRUE(result.Warnings.empty());
    }
}

// A converted log too long to be held in memory is written to "StdLogTemp.tmp" in the program
// folder as it grows and imported from there, whole; then it is deleted.
TEST(ClientLog, AConvertedLogPastTheMemoryBoundIsImportedFromItsFile)
{
    constexpr int maps = 20, killsPerMap = 9000;
    ClientLogImport run;
    std::string log;
    for (int map = 0; map < maps; ++map) {
        log += Lines({kSep, "", "\x02M" + std::to_string(map)});
        for (int kill = 0; kill < killsPerMap; ++kill)
            log += kill % 2 ? "Al was railed by Bob\r\n" : "Bob ate Al's rocket\r\n";
    }
    const auto result = run.Import(run.home.Write("long.log", log));

    EXPECT_GT(run.ui.largest, logimport::ConvertedLogWriter::DefaultMemoryBytes);
    EXPECT_FALSE(fs::exists(run.home.path() / "StdLogTemp.tmp"));
    EXPECT_FALSE(run.ui.inDataFolder);
    EXPECT_EQ(result.MapsStored, maps);
    ASSERT_EQ(run.store.maps.size(), static_cast<std::size_t>(maps));
    for (const auto& map : run.store.maps) {
        const auto kills = std::count_if(map.Named.begin(), map.Named.end(),
                                         [](const testsupport::NamedRow& row) { return row.Art == "Kill"; });
        ASSERT_EQ(kills, killsPerMap) << map.Name;
    }
    EXPECT_EQ(run.store.maps.back().Name, "M" + std::to_string(maps - 1));
}

TEST(ClientLog, ALogWithoutMapStartSaysNoDataExceptUnattended)
{
    ClientLogImport run;
    const fs::path log = run.home.Write("b.log", Lines({"Al was railed by Bob"}));
    const std::string noData = "No data found! Check log and options settings!\nDid you choose correct log type?";

    auto result = run.Import(log);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Messages, std::vector<std::string>{noData});
    EXPECT_EQ(run.ui.messages, std::vector<std::string>{noData});
    EXPECT_TRUE(run.store.games.empty());

    run.context.Settings.AutoExecRunning = true;
    result = run.Import(log);
    EXPECT_FALSE(result.EndProgram);
    EXPECT_EQ(run.ui.messages.size(), 1u);
    EXPECT_EQ(run.ui.statusTexts.back(), "Ready");
}

TEST(ClientLog, ABadDataFileAbortsTheImport)
{
    for (const std::string kvlName : {"missing.kvl", "faulty.kvl", "sub/client.kvl"}) {
        for (const bool unattended : {false, true}) {
            SCOPED_TRACE(kvlName + (unattended ? " unattended" : ""));
            ClientLogImport run;
            run.home.Write("faulty.kvl", Kvl({"\" x \", \"\", \"Kill\", 1, \"W\", 0"}));
            run.home.Write("sub/client.kvl", ReadFileBytes(kFixtures / "client.kvl"));
            run.context.Settings.DeathDataFileName = kvlName;
            run.context.Settings.AutoExecRunning = unattended;

            const auto result = run.Import(kFixtures / "client.log");
            EXPECT_FALSE(result.Ok());
            EXPECT_EQ(result.EndProgram, unattended);
            ASSERT_EQ(run.ui.messages.size(), 1u); // the data file's message, no "No data found!"
            EXPECT_EQ(result.Messages, run.ui.messages);
            EXPECT_TRUE(run.store.games.empty());
            EXPECT_FALSE(fs::exists(run.home.path() / "StdLogTemp.tmp"));
        }
    }
}

TEST(ClientLog, AnAbortRequestStopsTheImportOfTheLog)
{
    ClientLogImport run;
    run.ui.abort = true;
    const auto result = run.Import(kFixtures / "client.log");
    EXPECT_TRUE(result.Aborted);
    EXPECT_TRUE(run.store.games.empty());
    EXPECT_EQ(run.ui.messages, std::vector<std::string>{"The import was stopped. The maps stored before remain."});
}

// The converted log is the program folder's own file: that folder's lock keeps it to one run,
// while the collections of two accounts may lie in one data folder and import at the same time.
// Whatever the import comes to, the converted log is gone when it ends, and so is what a killed
// run left in its place, which never reaches the collection; the unmatched lines stay. One that an
// earlier version left in the data folder, where it converted, goes as well.
TEST(ClientLog, TheConvertedLogIsTheProgramFoldersOwnAndGoneWhenTheImportEnds)
{
    // A standard log of other players and a map of its own, longer than the new converted log.
    std::string leftover = MapStart("Left Behind");
    for (int kill = 0; kill < 500; ++kill)
        leftover += "Zed\tAce\tKill\tRailgun\t1\t0\r\n";
    struct Case
    {
        const char* what;
        std::string log; // empty: the client.log fixture
        std::function<void(ClientLogImport&)> prepare;
        std::vector<std::string> maps; // stored
        bool converted;                // a converted log was written (and seen while imported)
    };
    const std::vector<Case> cases = {
        {"a log imported", "", [](ClientLogImport&) {}, {"The Edge", "Q2DM1"}, true},
        {"a converted log a killed run left",
         "",
         [&](ClientLogImport& run) { run.home.Write("StdLogTemp.tmp", leftover); },
         {"The Edge", "Q2DM1"},
         true},
        {"a converted log an earlier version left in the data folder",
         "",
         [&](ClientLogImport& run) {
             std::ofstream(run.ui.dataFolder / "StdLogTemp.tmp", std::ios::binary) << leftover;
         },
         {"The Edge", "Q2DM1"},
         true},
        {"a log without a map start", Lines({"Al was railed by Bob"}), [](ClientLogImport&) {}, {}, true},
        {"a log the data file does not fit",
         Lines({kSep, "", "\x02M", "Zed fragged Ace", "Ace fragged Zed"}),
         [](ClientLogImport&) {},
         {},
         true},
        {"an import stopped", "", [](ClientLogImport& run) { run.ui.abort = true; }, {}, false},
        {"a data file missing, after a killed run",
         "",
         [&](ClientLogImport& run) {
             run.context.Settings.DeathDataFileName = "missing.kvl";
             run.home.Write("StdLogTemp.tmp", leftover);
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientLogImport run;
        c.prepare(run);
        const auto result = run.Import(c.log.empty() ? kFixtures / "client.log" : run.home.Write("console.log", c.log));
        std::vector<std::string> maps;
        for (const auto& map : run.store.maps) {
            maps.push_back(map.Name);
            for (const auto& row : map.Named)
                EXPECT_NE(row.Killer, "Zed") << map.Name;
        }
        EXPECT_EQ(maps, c.maps);
        EXPECT_EQ(result.MapsStored, static_cast<shared::Index>(c.maps.size()));
        if (c.converted) {
            EXPECT_TRUE(run.ui.seen);
            EXPECT_TRUE(fs::exists(run.home.path() / "cllogout.tmp"));
        }
        EXPECT_FALSE(run.ui.inDataFolder);
        EXPECT_FALSE(fs::exists(fs::symlink_status(run.home.path() / "StdLogTemp.tmp")));
        EXPECT_TRUE(fs::is_empty(run.ui.dataFolder));
    }
    // What is not this account's leftover stays in the data folder: the converted log of a data
    // folder that is a program folder (another of this account's, whose lock or record lies there),
    // where a run of that folder may be converting now; another account's; a link.
    struct Kept
    {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& converted)> leave;
    };
    const std::vector<Kept> kept = {
        {"a program folder's lock",
         [](const fs::path& folder, const fs::path&) { std::ofstream(folder / "korvalo.lock"); }},
        {"a program folder's record",
         [](const fs::path& folder, const fs::path&) { std::ofstream(folder / "korvalo.shipped"); }},
        {"another account's file",
         [](const fs::path&, const fs::path& converted) { ASSERT_EQ(::chown(converted.c_str(), 65534, 65534), 0); }},
        {"a link to a file", [](const fs::path& folder, const fs::path& converted) {
             fs::rename(converted, folder / "elsewhere.tmp");
             fs::create_symlink(folder / "elsewhere.tmp", converted);
         }}};
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.what);
        if (std::string(k.what) == "another account's file" && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] another account's file: only root can give a file to another account\n";
            continue;
        }
        ClientLogImport run;
        const fs::path converted = run.ui.dataFolder / "StdLogTemp.tmp";
        std::ofstream(converted, std::ios::binary) << leftover;
        k.leave(run.ui.dataFolder, converted);
        const auto result = run.Import(kFixtures / "client.log");
        EXPECT_EQ(result.MapsStored, 2);
        EXPECT_EQ(testsupport::ReadFileBytes(converted), leftover);
    }
}

TEST(ClientLog, MapStartsNeedTheLevelLine)
{
    const std::string kill = "Al was railed by Bob";
    const std::string frag = "Bob\tAl\tKill\tRailgun\t1\t0\r\n";
    struct Case
    {
        const char* name;
        std::string log;
        std::string stdLog;
    };
    const Case cases[] = {
        {"five empty lines", Lines({kSep, "", "", "", "", "", "\x02M", kill}), MapStart("M") + frag},
        {"six empty lines", Lines({kSep, "", "", "", "", "", "", "\x02M", kill}), ""},
        // The lines after a banner without a level line are read again as ordinary lines.
        {"no level mark", Lines({kSep, "", "\x02M", kSep, "M2", kSep, "", "\x02N", kill}),
         MapStart("M") + MapStart("N") + frag},
        {"level line too short", Lines({kSep, "\x02", kill}), ""},
        {"level line last", Lines({kill, kSep, "", "\x02M"}), ""},
        {"LF line ends", "\n\n" + kSep + "\n\n\x02M\n" + kill + "\n", MapStart("M") + frag},
        {"colour codes in the level name stay", Lines({kSep, "\x02^1M", kill}), MapStart("^1M") + frag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientLogRun run;
        const auto result = run.Convert(c.log);
        EXPECT_EQ(run.StdLog(), c.stdLog);
        EXPECT_EQ(result.Outcome, c.stdLog.empty() ? ClientLogOutcome::NoData : ClientLogOutcome::Converted);
    }
}

TEST(ClientLog, MapNameIdLineStartsANewMap)
{
    ClientLogRun run(Kvl({"\"MapNameID\", \"-- new level --\"", "\" was railed by \", \"\", \"Kill\", 1, \"RG\", 1"}));
    run.Convert(Lines({"-- new level --", "Al was railed by Bob", "-- new level --"}));
    EXPECT_EQ(run.StdLog(), MapStart("NewMap") + "Bob\tAl\tKill\tRG\t1\t0\r\n");
}

TEST(ClientLog, PicsListIsSkippedUpToTheItemAfterSky)
{
    ClientLogRun run;
    run.Convert(Lines({kSep, "", "\x02M", "pics", "a, b", "\"sky\", Al was railed by Bob", "Al died."}));
    EXPECT_EQ(run.StdLog(), MapStart("M") + "Bob\tAl\tKill\tRailgun\t1\t0\r\nAl\t\tSuicide\tUnknown\t-1\t0\r\n");

    ClientLogRun noSky;
    noSky.Convert(Lines({kSep, "", "\x02M", "pics", "a, b", "Al died."}));
    EXPECT_EQ(noSky.StdLog(), MapStart("M"));
}

TEST(ClientLog, ControlKindsWriteTheirLines)
{
    ClientLogRun run(Kvl({
        "\" joined the \", \"\", \"playerteamconnect\", 2, \"\", 0",
        "\" switched to \", \"\", \"playerteamchange\", 2, \"\", 0",
        "\" connected\", \"\", \"playerconnect\", 2, \"\", 0",
        "\" fragged \", \"\", \"Kill\", 2, \"Gun\", 1",
    }));
    const std::string longName(50, 'n');
    run.Convert(
        Lines({kSep, "", "\x02M", "Al joined the Blue team", "Bo joined the red team", "Cy joined the green team",
               "Al switched to RED", longName + " connected", longName.substr(1) + " connected", "Dee fragged Al"}));
    EXPECT_EQ(run.StdLog(), MapStart("M") + Lines({
                                                "\t\tPlayerTeamConnect\tAl\tBlue\t0",
                                                "\t\tPlayerTeamConnect\tBo\tRed\t0",
                                                "\t\tPlayerTeamChange\tAl\tRed\t0",
                                                "\t\tPlayerConnect\t" + longName.substr(1) + "\t\t0",
                                                "\t\tPlayerStartedAsTeam\tDee\tBlue\t0",
                                                "Dee\tAl\tKill\tGun\t1\t0",
                                            }));
    EXPECT_EQ(run.state.Teams.ClientLogBlueMembers, "Dee" + S);
    EXPECT_EQ(run.state.Teams.ClientLogRedMembers, "Bo" + S + "Al" + S);
}

TEST(ClientLog, TeamChangesMoveWholeNamesOnly)
{
    ClientLogRun run(Kvl({
        "\" joined the \", \"\", \"playerteamconnect\", 2, \"\", 0",
        "\" switched to \", \"\", \"playerteamchange\", 2, \"\", 0",
    }));
    run.Convert(Lines({kSep, "", "\x02M", "superbob joined the red team", "ann joined the red team",
                       "bob joined the red team", "bob switched to BLUE", "bob switched to BLUE"}));
    EXPECT_EQ(run.state.Teams.ClientLogRedMembers, "superbob" + S + "ann" + S);
    EXPECT_EQ(run.state.Teams.ClientLogBlueMembers, "bob" + S);
}

TEST(ClientLog, FlagCarrierFragAfterGotflagKillAndLostflag)
{
    ClientLogRun run(Kvl({
        "\" got the \", \" flag\", \"gotflag\", 2, \"\", 0",
        "\" lost the \", \" flag\", \"lostflag\", 2, \"\", 0",
        "\" was railed by \", \"\", \"Kill\", 1, \"Railgun\", 1",
        "\" was telefragged by \", \"\", \"Kill\", 1, \"Telefrag\", 1",
    }));
    run.Convert(Lines({kSep, "", "\x02M", "Vic got the blue flag", "Vic was railed by Kim", "Vic lost the blue flag",
                       "Vic lost the blue flag", // the counter is 0 again
                       "Vic got the blue flag",
                       "Vic lost the blue flag", // no frag since the gotflag
                       "Ann was telefragged by Vic"}));
    EXPECT_EQ(run.StdLog(), MapStart("M") + Lines({"Kim\tVic\tKill\tRailgun\t1\t0", "Kim\t\tFC Frag\t\t2\t0",
                                                   "Vic\tAnn\tKill\tTelefrag\t1\t0"}));
    // Flag messages with lower-case kinds give no team; the telefrag assigns nobody.
    EXPECT_EQ(run.state.Teams.ClientLogBlueMembers + run.state.Teams.ClientLogRedMembers, "");
}

TEST(ClientLog, TeamGuessesComeFromFlagsAndKills)
{
    ClientLogRun run(Kvl({
        "\" got the \", \" flag\", \"GotFlag\", 2, \"\", 0",
        "\" was railed by \", \"\", \"Kill\", 1, \"Railgun\", 1",
    }));
    run.Convert(Lines({kSep, "", "\x02M", "Vic got the RED flag", "Vic was railed by Kim", "Vic was railed by Kim",
                       kSep, "", "\x02N", "Vic was railed by Kim"}));
    EXPECT_EQ(run.StdLog(), MapStart("M") +
                                Lines({"\t\tPlayerStartedAsTeam\tVic\tBlue\t0", "\t\tPlayerStartedAsTeam\tKim\tRed\t0",
                                       "Kim\tVic\tKill\tRailgun\t1\t0", "Kim\tVic\tKill\tRailgun\t1\t0"}) +
                                MapStart("N") + "Kim\tVic\tKill\tRailgun\t1\t0\r\n");
}

TEST(ClientLog, HolyWarsScoresSaintsAndHeretics)
{
    ClientLogRun run(Kvl({
        "\"Holy Wars\", \"\", \"kvholywarsid\", 2, \"\", 0",
        "\" is a heretic\", \"\", \"kvheretic\", 2, \"\", 0",
        "\" got the halo\", \"\", \"Halo\", 2, \"Halo\", 5",
        "\" was killed by \", \"\", \"Kill\", 1, \"Gun\", 1",
        "\" killed himself\", \"\", \"Suicide\", 2, \"Gun\", -1",
    }));
    run.Convert(Lines({kSep, "", "\x02M", "Holy Wars", "Her is a heretic", "Sam got the halo",
                       "Ann was killed by Bob", // two ordinary players: nothing
                       "Ann was killed by Sam", // the saint kills an ordinary player
                       "Her was killed by Sam", // the saint kills a heretic
                       "Her is a heretic",
                       "Her was killed by Ann",                     // an ordinary player kills a heretic
                       "Sam was killed by Bob",                     // the saint is killed
                       "Bob got the halo", "Bob killed himself"})); // the saint's suicide ends his halo
    EXPECT_EQ(run.StdLog(), MapStart("M") + Lines({
                                                "Sam\t\tHalo\tHalo\t5\t0",
                                                "Sam\tAnn\tKill\tGun\t1\t0",
                                                "Sam\tHer\tHeretic Frag\tGun\t2\t0",
                                                "Ann\tHer\tHeretic Frag\tGun\t1\t0",
                                                "Bob\tSam\tSaint Frag\tGun\t3\t0",
                                                "Bob\t\tHalo\tHalo\t5\t0",
                                                "Bob\t\tSuicide\tGun\t-1\t0",
                                            }));
}

TEST(ClientLog, DebugDataFileWritesTheTrace)
{
    ClientLogRun run(Kvl({"\" was railed by \", \"\", \"Kill\", 1, \"RG\", 1"}, "VersDebug"));
    run.Convert(Lines({kSep, "", "\x02M", "Al was railed by Bob", "nothing"}));
    EXPECT_EQ(run.StdLog(), MapStart("M") + "Al was railed by Bob\r\nBob\tAl\tKill\tRG\t1\t0\r\n\r\n");
    EXPECT_EQ(ReadFileBytes(run.home.path() / "debug.log"), "Al was railed by BobKill\tRG\tBob\tAl\t1\t\r\nnothing");
}

// Every obituary the two games print is recognised by the data files that ship with the program.
// A name that ends in a caret ("myrmidon^", as a real Quake II duel has it) keeps the blank after
// it, so its obituaries are still recognised.
TEST(ClientLog, ANameEndingInACaretKeepsItsObituaries)
{
    ClientLogRun run;
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data" / "Quake2Data.kvl",
                  run.home.path() / "Quake2Data.kvl");
    run.settings.DeathDataFileName = "Quake2Data.kvl";
    run.settings.PatchName = "Standard";
    const auto result = run.Convert(Lines({kSep, "", "\x02q2rdm2", "myrmidon^ was cut in half by stg's chaingun",
                                           "stg was railed by myrmidon^", "myrmidon^ was railed by ^1stg"}));
    ASSERT_EQ(result.Outcome, ClientLogOutcome::Converted);
    EXPECT_EQ(run.StdLog(), MapStart("q2rdm2", "Standard") + "stg\tmyrmidon\tKill\tChaingun\t1\t0\r\n" +
                                "myrmidon\tstg\tKill\tRailgun\t1\t0\r\n" + "stg\tmyrmidon\tKill\tRailgun\t1\t0\r\n");
    EXPECT_EQ(run.Unmatched(), "");
}

TEST(ClientLog, ShippedDataFilesRecogniseEveryObituary)
{
    for (const std::string game : {"quake1", "quake2"}) {
        SCOPED_TRACE(game);
        const std::string dataFile = game == "quake1" ? "Quake1Data.kvl" : "Quake2Data.kvl";
        ClientLogRun run;
        fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data" / dataFile, run.home.path() / dataFile);
        run.settings.DeathDataFileName = dataFile;
        run.settings.PatchName = "Standard";
        const auto result =
            logimport::ConvertClientLog(run.state, run.settings, kFixtures / (game + "-obituaries.log"), run.ui);
        ASSERT_EQ(result.Outcome, ClientLogOutcome::Converted);
        EXPECT_EQ(run.StdLog(), ReadFileBytes(kFixtures / (game + "-obituaries.expected")));
        EXPECT_EQ(run.Unmatched(), "");
    }
}
