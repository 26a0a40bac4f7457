// The Quake III Arena server log reader: line splitting, info strings, the line reader, the events
// of a map and what an import stores through the import store.

#include "logimport/Q3ArenaLog.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"

#include "FakeImportStore.h"
#include "store/Collection.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace {

using logimport::Q3ArenaLogState;
using logimport::Q3Event;
using testsupport::NamedRow;

const std::string Q3Header = "  0:00 ------------------------------------------------------------\n";

struct Q3Import
{
    store::Collection collection;
    logimport::ImportState state;
    testsupport::FakeImportStore store;
    testsupport::RecordingUserInterface ui;
    logimport::ImportContext context{collection, state, store, ui, {}};

    logimport::LogImportResult Run(const std::filesystem::path& path)
    {
        return logimport::AnalyseQ3ArenaLog(context, "ignored game name", path);
    }
};

std::string FixturePath(const std::string& name)
{
    return std::string(KORVALO_TEST_DATA_DIR) + "/logimport/q3/" + name;
}

TEST(Q3ArenaLogText, SplitsFixedColumns)
{
    struct Case
    {
        std::string line;
        std::int32_t time;
        std::string keyword;
        std::string arguments;
    };
    const std::vector<Case> cases = {
        {"  0:00 InitGame: \\mapname\\q3dm17", 0, "InitGame", "\\mapname\\q3dm17"},
        {" 20:54 Kill: 1022 2 22: <world> killed Isgalamido by MOD_TRIGGER_HURT", 1254, "Kill",
         "1022 2 22: <world> killed Isgalamido by MOD_TRIGGER_HURT"},
        {"999:59 Exit: Timelimit hit.", 59999, "Exit", "Timelimit hit."},
        // From minute 1000 the game writes its message from column 8 all the same: over the
        // stamp's blank, from minute 10,000 over the seconds' units too (10001:30 to 10001:39
        // reads as 10001:30), from minute 100,000 over both digits of the seconds.
        {"1000:00Kill: 1 2 3: a killed b", 60000, "Kill", "1 2 3: a killed b"},
        {"1101:10Kill: 0 1 7: a killed b by MOD_ROCKET_SPLASH", 66070, "Kill",
         "0 1 7: a killed b by MOD_ROCKET_SPLASH"},
        {"10001:0Kill: 0 1 7: a killed b", 600060, "Kill", "0 1 7: a killed b"},
        {"10001:3Item: 2 item_health", 600090, "Item", "2 item_health"},
        {"100000:Exit: Timelimit hit.", 6000000, "Exit", "Timelimit hit."},
        {"1101:10ShutdownGame:", 66070, "", ""},
        {"1101:10------------------------------------------------------------", 66070, "", ""},
        // The same stamps with their blank kept.
        {"1000:00 Kill: 1 2 3: a killed b", 60000, "Kill", "1 2 3: a killed b"},
        {"1101:10 Kill: 0 1 7: a killed b", 66070, "Kill", "0 1 7: a killed b"},
        {"10001:05 ClientUserinfoChanged: 2 n\\Ann", 600065, "ClientUserinfoChanged", "2 n\\Ann"},
        // Stamps of another shape (tenths of seconds, a garbled stamp, seven digits of minutes)
        // read as they always did: minutes from columns 1-3, seconds from 5-6, the keyword from
        // column 8.
        {"13.6 InitGame: \\mapname\\q3dm6", 780, "itGame", "\\mapname\\q3dm6"},
        {"1000:5Kill: 1 2 3: a killed b", 6000, "ill", "1 2 3: a killed b"},
        {"1000000:00 Kill: 1 2 3: a killed b", 6000, "", "1 2 3: a killed b"},
        // A bare keyword with its colon has no ": " and so no arguments, and no keyword either.
        {" 20:37 ShutdownGame:", 1237, "", ""},
        {"  0:00 ------------------------------------------------------------", 0, "", ""},
        {"  1:0", 60, "", ""},
        {"", 0, "", ""},
        {"garbage line: with colon", 0, " line", "with colon"},
    };
    for (const Case& c : cases) {
        const logimport::Q3LineParts parts = logimport::Q3SplitLogLine(c.line);
        EXPECT_EQ(parts.Time, c.time) << c.line;
        EXPECT_EQ(parts.Keyword, c.keyword) << c.line;
        EXPECT_EQ(parts.Arguments, c.arguments) << c.line;
    }
}

TEST(Q3ArenaLogText, InfoValuesAndColourCodes)
{
    struct Case
    {
        std::string key;
        std::string info;
        std::string value;
    };
    const std::string user = "n\\Isgalamido\\t\\0\\model\\xian/default\\hmodel\\\\c1\\4";
    const Case cases[] = {
        {"n", user, "Isgalamido"},
        {"model", user, "xian/default"},
        {"hmodel", user, ""},
        {"c1", user, "4"}, // the last value runs to the end
        {"mapname", user, ""},
        {"mapname", "Fraglimit hit.", ""},
        {"mapname", "\\sv_hostname\\x\\mapname\\q3dm17\\g_gametype\\0", "q3dm17"},
        // Only a whole key at a key's place: not the end of another key, nor a value.
        {"mapname", "\\sv_hostname\\Best mapname\\mapname\\q3dm6", "q3dm6"},
        {"mapname", "\\g_oldmapname\\q3dm1\\mapname\\q3dm6", "q3dm6"},
        {"mapname", "\\sv_hostname\\mapname\\g_gametype\\0", ""},
        {"mapname", "\\mapname", ""},
        {"n", "skin\\default\\n\\Bob", "Bob"},
        {"n", "model\\sarge/n\\hc\\100\\n\\Bob\\t\\0", "Bob"},
        {"n", "model\\n\\n\\Bob", "Bob"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logimport::Q3GetInfoValue(c.key, c.info), c.value) << c.key << " in " << c.info;

    EXPECT_EQ(logimport::Q3RemoveColourCodes("^1Is^7gal"), "Isgal");
    EXPECT_EQ(logimport::Q3RemoveColourCodes("^^1x"), "1x"); // two carets are one code
    EXPECT_EQ(logimport::Q3RemoveColourCodes("^1^2^3"), "");
    EXPECT_EQ(logimport::Q3RemoveColourCodes("tail^"), "tail");
    EXPECT_EQ(logimport::Q3RemoveColourCodes(" plain "), " plain ");
}

TEST(Q3ArenaLogFile, ReadsLinesWithEitherLineEndAndALastLineWithout)
{
    testsupport::TempHome home;
    // A line at the cap is whole; a longer one comes out empty and flagged, the lines around it whole.
    const std::string atCap(logimport::MaxLogLineBytes, 'c');
    const std::string tooLong(200000, 'x');
    for (const std::string& last : {std::string("last"), tooLong}) {
        const auto path = home.Write("lines.log", "one\r\ntwo\n\n" + atCap + "\r\n" + tooLong + "\nlast\n" + last);
        logimport::Q3LogFile file;
        ASSERT_EQ(file.Open(path), "");
        std::vector<std::string> lines;
        std::vector<bool> flagged;
        std::string_view line;
        while (file.Q3GetNextLineInLog(line)) {
            lines.emplace_back(line);
            flagged.push_back(file.LastLineTooLong());
        }
        const bool lastTooLong = last.size() > logimport::MaxLogLineBytes;
        EXPECT_THAT(lines, ::testing::ElementsAre("one", "two", "", atCap, "", "last", lastTooLong ? "" : "last"));
        EXPECT_THAT(flagged, ::testing::ElementsAre(false, false, false, false, true, false, lastTooLong));
        EXPECT_EQ(file.Position(), file.Length());
    }
}

TEST(Q3ArenaLogImport, AnOverlongLineIsSkippedWithOneWarningInBoundedMemory)
{
    testsupport::TempHome home;
    const auto path = home.path() / "long.log";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string piece(4096, 'x');
        for (int i = 0; i < 6 * 1024; ++i)
            out << piece;
        std::ifstream fixture(FixturePath("two-maps.log"), std::ios::binary);
        out << "\n" << fixture.rdbuf();
    }
    Q3Import run;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    const auto result = run.Run(path);
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - before, 8 * 1024) << "KiB more at the peak";
    EXPECT_EQ(result.MapsStored, 2);
    ASSERT_EQ(result.Warnings.size(), 1u);
    EXPECT_EQ(result.Warnings[0].Line, 1);
    EXPECT_EQ(result.Warnings[0].Text, logimport::StdLogText::LineTooLong);
}

TEST(Q3ArenaLogFile, ReadsNoFurtherThanTheLengthAtOpening)
{
    testsupport::TempHome home;
    const auto path = home.Write("growing.log", "first\nsecond\n");
    logimport::Q3LogFile file;
    ASSERT_EQ(file.Open(path), "");
    std::ofstream(path, std::ios::binary | std::ios::app) << "written later\n";
    std::vector<std::string> lines;
    std::string_view line;
    while (file.Q3GetNextLineInLog(line))
        lines.emplace_back(line);
    EXPECT_THAT(lines, ::testing::ElementsAre("first", "second"));
}

// A read that fails is told apart from the end of the file (a folder opens but cannot be read).
TEST(Q3ArenaLogFile, AReadThatFailsIsNoEndOfTheFile)
{
    testsupport::TempHome home;
    const auto folder = home.path() / "logs";
    std::filesystem::create_directory(folder);
    logimport::Q3LogFile file;
    ASSERT_EQ(file.Open(folder), "");
    if (file.Length() == 0)
        GTEST_SKIP() << "this file system gives a folder no length, so nothing is read";
    std::string_view line;
    EXPECT_FALSE(file.Q3GetNextLineInLog(line));
    EXPECT_EQ(file.ReadError(), EISDIR);

    const auto path = home.Write("whole.log", "first\n");
    logimport::Q3LogFile whole;
    ASSERT_EQ(whole.Open(path), "");
    while (whole.Q3GetNextLineInLog(line)) {
    }
    EXPECT_EQ(whole.ReadError(), 0);
}

TEST(Q3ArenaLogEvents, KillsSuicidesAndWorldDeaths)
{
    Q3ArenaLogState q3;
    int stored = 0;
    const logimport::Q3StoreMap count = [&](Q3ArenaLogState&) { ++stored; };
    EXPECT_EQ(logimport::Q3LogClientUserinfoChanged(q3, "2 n\\Two\\t\\0", 0), "");
    EXPECT_EQ(logimport::Q3LogClientUserinfoChanged(q3, "4 n\\Four", 7), "");
    EXPECT_EQ(logimport::Q3LogKill(q3, "1022 2 19: <world> killed Two by MOD_FALLING", 10), "");
    EXPECT_EQ(logimport::Q3LogKill(q3, "2 2 7: Two killed Two by MOD_ROCKET_SPLASH", 11), "");
    EXPECT_EQ(logimport::Q3LogKill(q3, "4 2 99: Four killed Two", 12), "");
    EXPECT_EQ(logimport::Q3LogKill(q3, "9 9 1: nobody twice", 13), ""); // never announced: slot 0 on both sides
    EXPECT_EQ(logimport::Q3LogKill(q3, "9 4 1: nobody killed Four", 14), "");
    const std::vector<Q3Event> expected = {
        {1, 0, 10004, 1, 0, 0},                        // connected at 0:00 gets second 1
        {2, 0, 10004, 7, 0, 0}, {1, 0, 2, 10, 19, -1}, // the world's kill is the victim's suicide
        {1, 1, 2, 11, 7, -1},   {2, 1, 1, 12, 99, 1},  {0, 0, 2, 13, 1, -1}, {0, 2, 1, 14, 1, 1},
    };
    EXPECT_EQ(q3.Q3Events, expected);
    EXPECT_EQ(q3.Q3MapKills, 2);
    // The name is looked up in the info string alone, as a whole key.
    EXPECT_EQ(logimport::Q3LogClientUserinfoChanged(q3, "5 skin\\default\\n\\Five\\t\\0", 15), "");
    EXPECT_EQ(q3.Q3Players.back().Name, "Five");

    // Exactly MinKillsPerMap kills: not stored; one more: stored.
    q3.MinKillsPerMap = 2;
    logimport::Q3MapChange(q3, "\\mapname\\next", count);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(q3.Q3MapName, "next");
    EXPECT_EQ(q3.Q3EventCount(), 0);
    EXPECT_EQ(q3.Q3PlayerCount(), 0);
    for (int i = 0; i < 3; ++i)
        logimport::Q3LogKill(q3, "4 2 1: x", 20 + i);
    logimport::Q3MapChange(q3, "", count);
    EXPECT_EQ(stored, 1);

    // Suicides, pickups and connections are no kills, even with a minimum of 0.
    q3.MinKillsPerMap = 0;
    logimport::Q3LogClientUserinfoChanged(q3, "2 n\\Two", 1);
    logimport::Q3LogKill(q3, "1022 2 19: x", 2);
    logimport::Q3LogItem(q3, "2 item_health_mega", 3);
    logimport::Q3MapChange(q3, "", count);
    EXPECT_EQ(stored, 1);
}

TEST(Q3ArenaLogEvents, LinesOutsideTheTablesAreSkippedAsBad)
{
    Q3ArenaLogState q3;
    struct Case
    {
        std::string keywordLine;
        bool bad;
    };
    const std::vector<Case> cases = {
        {"  0:01 Kill: 5000 2 1: x", true},
        {"  0:01 Kill: 2 -1 1: x", true},
        {"  0:01 Kill: 2 3 100: x", true},
        {"  0:01 Kill: 2 3 -1: x", true},
        {"  0:01 Kill: 99999999999 3 1: x", true},
        {"  0:01 Kill: 2 3", true},
        {"  0:01 Kill: 2", true},
        {"  0:01 Item: 2001 item_health", true},
        {"  0:01 ClientUserinfoChanged: 100 n\\Hundred", true},
        {"  0:01 ClientUserinfoChanged: -1 n\\Minus", true},
        {"  0:01 Item: 2 weapon_railgun", false}, // not a pickup we count, but not bad either
        {"  0:01 Item: 2000 item_health", false},
        {"  0:01 Kill: 2000 1999 24: x", false},
    };
    for (const Case& c : cases) {
        const auto before = q3.Q3Events.size();
        const std::string_view problem = logimport::Q3HandleLogLine(q3, c.keywordLine, {});
        EXPECT_EQ(!problem.empty(), c.bad) << c.keywordLine;
        if (c.bad) {
            EXPECT_EQ(q3.Q3Events.size(), before) << c.keywordLine;
        }
    }
    EXPECT_EQ(q3.Q3PlayerCount(), 0);
}

TEST(Q3ArenaLogEvents, AClientKeepsItsNameInLaterMapsWithASlotOfThatMap)
{
    Q3ArenaLogState q3;
    std::vector<std::vector<std::string>> slotsOfStoredMaps;
    const logimport::Q3StoreMap keep = [&](Q3ArenaLogState& s) {
        std::vector<std::string> names;
        for (std::size_t i = 1; i < s.Q3Players.size(); ++i)
            names.push_back(s.Q3Players[i].Name);
        slotsOfStoredMaps.push_back(names);
    };
    q3.MinKillsPerMap = 0;
    logimport::Q3LogClientUserinfoChanged(q3, "1 n\\Alpha", 1);
    logimport::Q3LogClientUserinfoChanged(q3, "2 n\\Beta", 1);
    logimport::Q3LogKill(q3, "1 2 1: x", 2);
    logimport::Q3MapChange(q3, "\\mapname\\second", keep);
    // No new announcements in this map: the kill still names Beta and Alpha, in new slots.
    logimport::Q3LogKill(q3, "2 1 1: x", 3);
    logimport::Q3LogItem(q3, "2 item_armor_shard", 4);
    ASSERT_EQ(q3.Q3EventCount(), 2);
    EXPECT_EQ(q3.Q3Events[0], (Q3Event{1, 2, 1, 3, 1, 1}));
    EXPECT_EQ(q3.Q3Events[1], (Q3Event{1, 0, shared::TypeOfScoreId::Armor, 4, 0, 5}));
    logimport::Q3MapChange(q3, "", keep);
    ASSERT_EQ(slotsOfStoredMaps.size(), 2u);
    EXPECT_THAT(slotsOfStoredMaps[0], ::testing::ElementsAre("Alpha", "Beta"));
    EXPECT_THAT(slotsOfStoredMaps[1], ::testing::ElementsAre("Beta", "Alpha"));
}

TEST(Q3ArenaLogImport, TwoMapsStoreOneGameWithTheirRows)
{
    Q3Import run;
    const auto result = run.Run(FixturePath("two-maps.log"));
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.MapsStored, 2);
    EXPECT_TRUE(result.Warnings.empty());
    EXPECT_TRUE(run.ui.messages.empty());
    EXPECT_THAT(run.store.games, ::testing::ElementsAre("Q3A Server Log"));
    ASSERT_EQ(run.store.maps.size(), 2u);
    for (const auto& map : run.store.maps) {
        EXPECT_EQ(map.Patch, "Quake III Arena");
        EXPECT_EQ(map.Team1, "None");
        EXPECT_EQ(map.Team2, "None");
        EXPECT_EQ(map.GameID, 1);
    }
    EXPECT_EQ(run.store.maps[0].Name, "q3dm17");
    EXPECT_EQ(run.store.maps[1].Name, "q3dm6");

    const std::vector<NamedRow> first = {
        {"Isgal", "", "Unknown", "10004", 0, 1},
        {"Zeh", "", "Unknown", "10004", 0, 5},
        {"Isgal", "", "Unknown", "Armor", 100, 10},
        {"Zeh", "", "Unknown", "Health", 25, 12},
        {"Isgal", "Zeh", "Rocket Launcher", "Kill", 1, 20},
        {"Isgal", "", "Fell", "Suicide", -1, 25},
        {"Zeh", "Zeh", "Rocket Splash", "Suicide", -1, 30},
        {"Zeh", "Isgal", "", "Kill", 1, 31},     // means of death beyond the table: no weapon
        {"", "Isgal", "Railgun", "Kill", 1, 40}, // a client never announced is nobody
    };
    EXPECT_EQ(run.store.maps[0].Named, first);
    const std::vector<NamedRow> second = {
        {"Isgal", "Zeh", "Railgun", "Kill", 1, 3},
        {"Zeh", "", "Unknown", "10004", 0, 4},
        {"Zeh", "Isgal", "MACHINEGUN", "Kill", 1, 5},
    };
    EXPECT_EQ(run.store.maps[1].Named, second);
    EXPECT_EQ(run.collection.PlayerCount, 2);
}

// The line an import reports as its first stored one is the first that gave a stored map a frag
// row (a kill, a suicide, a death by the world): the connects of bots, their items and maps
// without enough kills come before it, and another day's log may open with the same bytes. The
// line it reports as that map's last is the one that gave it its last row, a pickup included:
// the lines up to it hold the map whole.
TEST(Q3ArenaLogImport, TheFirstStoredLineIsTheFirstFragOfTheFirstStoredMap)
{
    const std::string start = Q3Header + "  0:00 InitGame: \\mapname\\q3dm17\n";
    const std::string bots = "  0:00 ClientConnect: 0\n  0:00 ClientUserinfoChanged: 0 n\\Sarge\\t\\0\n"
                             "  0:00 ClientBegin: 0\n  0:00 ClientConnect: 1\n"
                             "  0:00 ClientUserinfoChanged: 1 n\\Doom\\t\\0\n  0:00 ClientBegin: 1\n";
    const std::string kills = "  0:20 Kill: 0 1 7: Sarge killed Doom by MOD_ROCKET_SPLASH\n"
                              "  0:25 Kill: 1 0 10: Doom killed Sarge by MOD_RAILGUN\n";
    struct Case
    {
        std::string what;
        std::string log;
        long long line; // 0: no map stored
        long long last;
    };
    const std::string end = "  1:00 Exit: Fraglimit hit.\n  1:00 ShutdownGame:\n";
    const std::vector<Case> cases = {
        {"bots connect, then kill", start + bots + kills, 9, 10},
        {"bots connect and pick up items, then kill",
         start + bots + "  0:05 Item: 0 item_armor_combat\n  0:06 Item: 1 item_health_large\n" + kills, 11, 12},
        {"a death by the world first",
         start + bots + "  0:10 Kill: 1022 1 22: <world> killed Doom by MOD_TRIGGER_HURT\n" + kills, 9, 11},
        {"a map with too few kills, then the stored one",
         start + bots + "  0:20 Kill: 0 1 7: Sarge killed Doom by MOD_ROCKET_SPLASH\n  1:00 ShutdownGame:\n" + start +
             bots + kills,
         19, 20},
        {"an item after the last kill, then the map's end and another stored map",
         start + bots + kills + "  0:30 Item: 0 item_armor_combat\n" + end + start + bots + kills, 9, 11},
        {"bots that never kill", start + bots, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        Q3Import run;
        run.context.Settings.MinKillsPerMap = 1;
        const auto path = home.Write("games.log", c.log);
        const auto result = run.Run(path);
        EXPECT_EQ(result.MapsStored > 0, c.line > 0);
        EXPECT_EQ(result.FirstStoredLine, c.line);
        EXPECT_EQ(result.FirstStoredMapLastLine, c.last);
        EXPECT_EQ(result.FirstStoredLineFile, path.string());
    }
}

TEST(Q3ArenaLogImport, AFailedWriteIsReportedAndLosesNoOtherMap)
{
    {
        Q3Import run;
        run.store.failMapNamed = "q3dm17";
        const auto result = run.Run(FixturePath("two-maps.log"));
        EXPECT_EQ(result.MapsStored, 1);
        ASSERT_EQ(run.store.maps.size(), 1u);
        EXPECT_EQ(run.store.maps[0].Name, "q3dm6");
        ASSERT_EQ(run.ui.messages.size(), 1u);
        EXPECT_THAT(run.ui.messages[0], ::testing::HasSubstr("\"q3dm17\" was not stored: constraint failed"));
    }
    {
        Q3Import run;
        run.store.failPlayersFrom = 2; // "Zeh" cannot be added: the first map goes, the second too
        const auto result = run.Run(FixturePath("two-maps.log"));
        EXPECT_EQ(result.MapsStored, 0);
        EXPECT_FALSE(result.Ok());
        ASSERT_EQ(run.ui.messages.size(), 1u);
        EXPECT_THAT(run.ui.messages[0], ::testing::HasSubstr("1 more maps"));
    }
    {
        Q3Import run;
        run.store.failGame = true;
        const auto result = run.Run(FixturePath("two-maps.log"));
        EXPECT_EQ(result.MapsStored, 0);
        EXPECT_EQ(run.collection.WeaponCount, 0);
        ASSERT_EQ(run.ui.messages.size(), 1u);
        EXPECT_THAT(run.ui.messages[0], ::testing::HasSubstr("could not be imported"));
    }
}

TEST(Q3ArenaLogImport, EachImportAddsItsOwnGameAndReusesPlayersByExactName)
{
    Q3Import run;
    run.store.AddPlayerToPlayerDataBase(run.collection, "zeh");
    run.store.AddPlayerToPlayerDataBase(run.collection, "Zeh");
    run.Run(FixturePath("two-maps.log"));
    run.Run(FixturePath("two-maps.log"));
    EXPECT_THAT(run.store.games, ::testing::ElementsAre("Q3A Server Log", "Q3A Server Log"));
    ASSERT_EQ(run.store.maps.size(), 4u);
    EXPECT_EQ(run.store.maps[2].GameID, 2);
    // "Zeh" is player 2, not the "zeh" of another letter case; "Isgal" was added once.
    EXPECT_EQ(run.collection.PlayerCount, 3);
    EXPECT_EQ(run.store.maps[3].Rows[0].Target, 2);
    EXPECT_EQ(run.store.maps[3].Rows[0].Killer, 3);
}

TEST(Q3ArenaLogImport, ANewCollectionGainsTheFiveMissingWeaponsInOrder)
{
    const std::vector<std::string> initial = {"Axe",
                                              "Shotgun",
                                              "Blaster",
                                              "Super Shotgun",
                                              "Nailgun",
                                              "Machinegun",
                                              "Super Nailgun",
                                              "Chaingun",
                                              "Handgrenade",
                                              "Grenade Launcher",
                                              "Rocket Launcher",
                                              "Lightning Gun",
                                              "Hyperblaster",
                                              "Railgun",
                                              "BFG10K",
                                              "Telefrag",
                                              "Gravity Well",
                                              "Autosentry",
                                              "AirFist",
                                              "Grappling Hook",
                                              "Beartrap",
                                              "TeamMateKill",
                                              "Lava",
                                              "Water",
                                              "Slime",
                                              "Fell",
                                              "Squished",
                                              "Rocket Splash",
                                              "Plasmagun",
                                              "Gauntlet",
                                              "Grapple"};
    ASSERT_EQ(initial.size(), 31u);
    Q3Import run;
    run.collection.WeaponNames.assign(1, "");
    run.collection.WeaponNames.insert(run.collection.WeaponNames.end(), initial.begin(), initial.end());
    run.collection.WeaponCount = 31;
    Q3ArenaLogState q3;
    EXPECT_EQ(logimport::Q3LoadWeapons(q3, run.context), "");
    ASSERT_EQ(run.collection.WeaponCount, 36);
    EXPECT_THAT(
        std::vector<std::string>(run.collection.WeaponNames.begin() + 32, run.collection.WeaponNames.begin() + 37),
        ::testing::ElementsAre("Unknown", "Plasma Gun", "Crushed", "Target Laser", "Trigger Hurt"));
    EXPECT_EQ(q3.Q3MeansOfDeath[3 + 1].WeaponID, 6);   // MACHINEGUN is Machinegun
    EXPECT_EQ(q3.Q3MeansOfDeath[16 + 1].WeaponID, 23); // LAVA is Lava
    EXPECT_EQ(q3.Q3MeansOfDeath[20 + 1].WeaponID, 32); // the second "Unknown" is the first
    EXPECT_EQ(q3.Q3MeansOfDeath[9 + 1].WeaponID, 33);
    EXPECT_EQ(q3.Q3MeansOfDeath[30].WeaponID, 0);
}

TEST(Q3ArenaLogImport, TheHeaderMayStandAnywhereAndWithoutItNothingIsStored)
{
    testsupport::TempHome home;
    // A rotated log: a game already running, the header far beyond the start and across the
    // reader's 64 KiB chunk border.
    std::string early = "  0:01 ClientUserinfoChanged: 1 n\\Early\n  0:02 Kill: 1 2 6: x\n  0:03 Kill: 1 2 6: x\n";
    while (early.size() < 65536 - 30)
        early += "  0:04 Item: 1 weapon_shotgun\n";
    const std::string game = "  0:00 InitGame: \\mapname\\q3dm1\n  0:01 ClientUserinfoChanged: 1 n\\A\n"
                             "  0:02 ClientUserinfoChanged: 2 n\\B\n  0:03 Kill: 1 2 6: x\n  0:04 Kill: 2 1 6: x\n";
    // The separator right before an InitGame line starts a game whatever its stamp: a map_restart
    // (a tournament's next match, the end of a warm-up) stamps it with the map's running clock,
    // a map past minute 999 writes its stamp over the blank (from minute 10,000 over the seconds'
    // units too) or keeps the blank.
    const std::string rule(60, '-');
    for (const std::string& header :
         {Q3Header, " 20:53 " + rule + "\n", "  0:41 " + rule + "\n", "999:59 " + rule + "\n", "7:05 " + rule + "\n",
          " 31:22 " + rule + "\n 31:22 " + rule + "\n", "1101:10" + rule + "\n", "1101:10 " + rule + "\n",
          "10001:3" + rule + "\r\n",
          // A ShutdownGame line the next game's start overwrote.
          " 26  0:00 " + rule + "\n"}) {
        Q3Import run;
        const auto result = run.Run(home.Write("rotated.log", early + header + game));
        EXPECT_TRUE(result.HeaderFound) << header;
        ASSERT_EQ(run.store.maps.size(), 2u) << header;
        EXPECT_EQ(run.store.maps[0].Name, "Unknown Map Name");
        EXPECT_EQ(run.store.maps[1].Name, "q3dm1");
    }
    for (const std::string& bytes :
         {std::string(), early + game, std::string("0.0 ----------------------------\n") + game,
          // Hyphens after no stamp of the game: a digit of the seconds missing, a stamp within
          // a line, a row too short.
          "1101:1" + rule + "\n" + game, "x1101:10" + rule + "\n" + game, "1101:10" + rule.substr(1) + "\n" + game,
          " 20:5 " + rule + "\n" + game, "20:53" + rule + "\n" + game, " 2:53 " + rule + "\n" + game,
          "x 20:53 " + rule + "\n" + game,
          // The end of a game cut off from its start by a rotation: its last separator starts no
          // map, nor does a restart's first separator whose InitGame line is not written yet.
          early + "1101:10ShutdownGame:\n1101:10" + rule + "\n1101:12ClientConnect: 3\n",
          early + " 20:50 ShutdownGame:\n 20:50 " + rule + "\n 20:51 ClientConnect: 3\n",
          early + " 20:50 ShutdownGame:\n 20:50 " + rule + "\n 20:53 " + rule + "\n",
          // A game's last separator whose stamp ends in 0:00, and the header typed in talk.
          early + " 10:00 ShutdownGame:\n 10:00 " + rule + "\n 10:01 ClientConnect: 3\n",
          early + " 20:50 say: ]Ann^1[: \"  0:00 " + rule + "\n 20:51 ClientDisconnect: 2\n",
          early + " 20:50 say: Ann:   0:00 " + rule + "\n"}) {
        Q3Import run;
        run.context.Settings.AutoExecRunning = true;
        const auto result = run.Run(home.Write("no-header.log", bytes));
        EXPECT_FALSE(result.HeaderFound);
        EXPECT_TRUE(result.EndProgram);
        EXPECT_TRUE(run.store.games.empty());
        EXPECT_EQ(run.collection.WeaponCount, 0);
        ASSERT_EQ(run.ui.messages.size(), 1u);
        EXPECT_THAT(run.ui.messages[0], ::testing::HasSubstr("is not read as a Quake III Arena server log"));
    }
    Q3Import missing;
    const auto result = missing.Run(home.path() / "no-such.log");
    EXPECT_FALSE(result.HeaderFound);
    EXPECT_FALSE(result.EndProgram);
    ASSERT_EQ(missing.ui.messages.size(), 1u);
    EXPECT_THAT(missing.ui.messages[0], ::testing::HasSubstr("Could not read the log"));
}

// The search reads the file in chunks of 64 KiB: a game's start cut by a chunk's border, at any
// byte of its stamp, its row of hyphens or the InitGame line's start, is found all the same. The
// separator that ends a game is no start wherever the border cuts it, its line's end included.
TEST(Q3ArenaLogImport, AGameStartCutByAChunkBorderIsFound)
{
    testsupport::TempHome home;
    const std::string rule(60, '-');
    const std::string filler = "  0:04 Item: 1 weapon_shotgun\n";
    for (const std::string& stamp :
         {std::string(" 20:53 "), std::string(" 10:00 "), std::string("1101:10"), std::string("10001:3")}) {
        const struct
        {
            std::string lines;
            bool start;
        } cases[] = {
            {stamp + rule + "\n" + stamp + "InitGame: \\mapname\\q3dm1\n" + stamp + "Kill: 1 2 6: x\n", true},
            {stamp + "ShutdownGame:\n" + stamp + rule + "\n" + stamp + "ClientConnect: 3\n" + filler, false},
        };
        for (const auto& c : cases) {
            for (std::size_t before = 1; before <= c.lines.size() + 1; ++before) {
                // The lines begin `before` bytes ahead of the border.
                std::string log;
                while (log.size() + filler.size() + 10 < 65536 - before)
                    log += filler;
                log += "  0:04 " + std::string(65536 - before - log.size() - 8, 'x') + "\n";
                ASSERT_EQ(log.size(), 65536 - before);
                log += c.lines;
                const auto found = logimport::FindQ3Header(home.Write("border.log", log));
                EXPECT_EQ(found.Found, c.start) << c.lines << " " << before;
            }
        }
    }
}

// A log stamped in seconds with tenths is refused with a message that says so; a row of hyphens
// stamped otherwise is still no log of the game.
TEST(Q3ArenaLogImport, ALogStampedInTenthsIsRefusedAndTheMessageSaysWhy)
{
    testsupport::TempHome home;
    const std::string rule(60, '-');
    const std::string game = "15.6 InitGame: \\mapname\\q3dm6\n15.8 ClientUserinfoChanged: 1 n\\A\n"
                             "16.0 ClientUserinfoChanged: 2 n\\B\n17.2 Kill: 1 2 6: x\n18.4 Kill: 2 1 6: x\n";
    const struct
    {
        std::string bytes;
        bool tenths;
    } cases[] = {
        {"13.6 " + rule + "\n" + game, true},   {"  0.0 " + rule + "\r\n" + game, true},
        {game + "103./ " + rule + "\n", true}, // the tenth written as a stray character
        {"1:3.6 " + rule + "\n" + game, false}, {"13.66 " + rule + "\n" + game, false},
        {".6 " + rule + "\n" + game, false},    {game, false},
    };
    for (const auto& c : cases) {
        Q3Import run;
        run.context.Settings.AutoExecRunning = true;
        const auto result = run.Run(home.Write("tenths.log", c.bytes));
        EXPECT_FALSE(result.HeaderFound) << c.bytes;
        EXPECT_TRUE(result.EndProgram) << c.bytes;
        EXPECT_TRUE(run.store.games.empty()) << c.bytes;
        ASSERT_EQ(run.ui.messages.size(), 1u) << c.bytes;
        EXPECT_THAT(run.ui.messages[0], ::testing::HasSubstr(c.tenths ? "stamped in seconds with tenths"
                                                                      : "is not read as a Quake III Arena server log"))
            << c.bytes;
    }
}

TEST(Q3ArenaLogImport, HostileValuesAreCountedAndManySlotsFit)
{
    testsupport::TempHome home;
    std::string log = Q3Header + "  0:00 InitGame: \\mapname\\big\n";
    for (int i = 0; i < 600; ++i)
        log += "  0:01 ClientUserinfoChanged: " + std::to_string(i % 100) + " n\\P" + std::to_string(i) + "\n";
    log += "  0:02 Kill: 5000 1 1: x\n  0:02 Kill: 1 5000 1: x\n  0:02 Kill: 1 2 1000: x\n  0:02 Item: 70000 "
           "item_health\n";
    log += "  0:03 ClientUserinfoChanged: 7 n\\^1^2\n"; // a name of colour codes only
    for (int i = 0; i < 12000; ++i)
        log += "  0:04 Kill: " + std::to_string(i % 10) + " 7 6: x\n";
    Q3Import run;
    const auto result = run.Run(home.Write("hostile.log", log));
    ASSERT_EQ(run.store.maps.size(), 1u);
    const auto& rows = run.store.maps[0].Rows;
    EXPECT_EQ(rows.size(), 600u + 1 + 12000);
    EXPECT_EQ(result.Warnings.size(), 4u);
    EXPECT_EQ(result.Warnings[0].Line, 603);
    // Only the 600 named slots became players; the empty name is nobody on its side.
    EXPECT_EQ(run.collection.PlayerCount, 600);
    EXPECT_EQ(rows.back().Target, 0);
    EXPECT_EQ(rows.back().Killer, run.store.maps[0].Rows[509].Killer); // client 9's last slot, "P509"
}

TEST(Q3ArenaLogImport, AnAbortKeepsTheMapsStoredBefore)
{
    testsupport::TempHome home;
    std::string log = Q3Header;
    for (int map = 0; map < 3; ++map) {
        log += "  0:00 InitGame: \\mapname\\m" + std::to_string(map) + "\n  0:01 ClientUserinfoChanged: 1 n\\A\n";
        for (int i = 0; i < 3000; ++i)
            log += "  0:02 Kill: 1 2 6: x\n";
    }
    struct AbortAfterFirstMap : testsupport::RecordingUserInterface
    {
        testsupport::FakeImportStore* store = nullptr;
        bool AbortRequested() override { return !store->maps.empty(); }
    };
    Q3Import run;
    AbortAfterFirstMap ui;
    ui.store = &run.store;
    logimport::ImportContext context{run.collection, run.state, run.store, ui, {}};
    const auto result = logimport::AnalyseQ3ArenaLog(context, "", home.Write("abort.log", log));
    EXPECT_TRUE(result.Aborted);
    EXPECT_FALSE(result.Ok());
    ASSERT_EQ(run.store.maps.size(), 1u);
    EXPECT_EQ(run.store.maps[0].Name, "m0");
    EXPECT_THAT(ui.messages, ::testing::ElementsAre(logimport::Q3LogText::Aborted));
    EXPECT_EQ(ui.lastProgressMax, 0); // the bar is hidden again
}

} // namespace
