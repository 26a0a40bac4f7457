/*
 * Drives the standard-log line handler one line at a time through ImportFixture, which records
 * each map the handler stores in fakeStore, and drives the name lookups for players, weapons and
 * score types beside it. Kw, Frag and Line build the log lines. Each test then checks the rows
 * that reach a stored map or stay in the open row table, and the flags, counts and warnings left
 * in the import state. A map reaches the store only when something ends it, so most checks follow
 * a closing keyword.
 */
#include "logimport/ImportFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using logimport::TempFragRow;
using testsupport::Frag;
using testsupport::ImportFixture;
using testsupport::Kw;
using testsupport::Line;
using testsupport::NamedRow;

// Traces one CTF map line by line into the eleven rows expected below. The PlayerStartedAsTeam
// lines fill the team member strings and add no rows.
TEST(StdLogHandler, CollectsAMapWithEventsFragsCapturesAndTeams)
{
    ImportFixture f;
    // Frag's extra "\t50" field leaves no trace in the kill's row. The suicide's time 15.5 rounds
    // half to even, giving 16. The capture adds two rows at time 20: its type 2 and event 10007,
    // both with score 5. The team score line adds a 10007 row whose killer column holds its value
    // 2, and the change to "green" adds no row.
    f.Feed({Kw("PatchName", "CTF 4.2"), Kw("Map", "q2ctf1"), Kw("GameStart", "", "", "0"),
            Kw("PlayerConnect", "Alice", "", "1"), Kw("PlayerTeamConnect", "Bob", "Blue", "2"),
            Kw("player", "Carol", "blue", "3"), // team names are exact: "blue" is no team here
            Kw("PlayerStartedAsTeam", "Bob", "Blue"), Kw("PlayerStartedAsTeam", "Carol  ", "Red"),
            Frag("Alice", "Bob", "Kill", "Railgun", "1", "10") + "\t50",
            Frag("Carol", "", "Suicide", "Lava", "-1", "15.5"), Line({"Bob", "", "kvf. capture", "", "5", "20"}),
            Kw("kvCaptureTeamScore", "2"), Kw("PlayerTeamChange", "Alice", "RED", "25"),
            Kw("PlayerTeamChange", "Carol", "green", "26"), Kw("PlayerLeft", "Carol", "", "30"), Kw("GameEnd")});

    ASSERT_EQ(f.fakeStore.maps.size(), 1u);
    const auto& map = f.fakeStore.maps[0];
    EXPECT_EQ(map.Name, "q2ctf1");
    EXPECT_EQ(map.Patch, "CTF 4.2");
    // The trailing blanks of "Carol  " are trimmed, and each member name is followed by a 0x0C
    // byte.
    EXPECT_EQ(map.Team1, "Bob\x0C");
    EXPECT_EQ(map.Team2, "Carol\x0C");
    // Columns run killer, target, weapon, type or event code, score, time. Ids follow first
    // appearance: Alice 1, Bob 2, Carol 3, Railgun 1, Lava 2. Event codes from 10000 sit in the
    // type column: the game start 10000, connects 10004, the team connect 10009 with team 1 as its
    // score, the team change 10006 with team 2 for "RED", and the leave 10003.
    const std::vector<TempFragRow> rows = {
        {0, 0, 0, 10000, 0, 0}, {1, 0, 0, 10004, 0, 1},  {2, 0, 0, 10009, 1, 2},  {3, 0, 0, 10004, 0, 3},
        {1, 2, 1, 0, 1, 10},    {3, 0, 2, 1, -1, 16},    {2, 0, 0, 2, 5, 20},     {2, 0, 0, 10007, 5, 20},
        {2, 0, 0, 10007, 0, 0}, {1, 0, 0, 10006, 2, 25}, {3, 0, 0, 10003, 0, 30},
    };
    EXPECT_EQ(map.Rows, rows);
    EXPECT_EQ(f.state.LogTypeCount, 4); // Kill, Suicide, F. Capture, TeamScore
    // TeamScore is registered as type 3 even though the team score line's own row carries event
    // 10007.
    EXPECT_EQ(f.state.LogTypeNames[3], "TeamScore");
    EXPECT_EQ(f.state.LogWeaponNames[1], "Railgun");
    EXPECT_EQ(f.state.LogWeaponNames[2], "Lava");
    EXPECT_FALSE(f.state.LogBadLine);
    EXPECT_TRUE(f.state.LogMapsSaved);
    // After the map: no open map, patch cleared.
    EXPECT_FALSE(f.state.LogInMap);
    // Storing the map empties the open row table.
    EXPECT_EQ(f.state.TempFragCount, 0);
}

// A map is stored only when its frag rows exceed the minimum, a capture counting as two. At least
// one frag row is needed whatever the minimum. For example 4 frags plus 1 capture make 6, which
// beats 5, while exactly 5 frags do not.
TEST(StdLogHandler, MinimumKillsRuleCountsFragAndCaptureRowsOnly)
{
    struct Case
    {
        const char* what;
        // Handed to ImportFixture as the minimum the frag count must exceed.
        long long minKills;
        int frags;
        int captures;
        // Connect lines, which add rows that never count toward the minimum.
        int events;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"5 frags, minimum 5", 5, 5, 0, 3, false},      {"6 frags, minimum 5", 5, 6, 0, 0, true},
        {"a capture counts 2", 5, 4, 1, 0, true},       {"events count nothing", 0, 0, 0, 10, false},
        {"minimum 0 needs one frag", 0, 1, 0, 0, true}, {"negative minimum still needs one", -3, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        // A new "map" line ends the open map just as "GameEnd" does. The map it opens is never
        // closed, so at most one map is stored either way.
        for (const char* ender : {"GameEnd", "Map"}) {
            // A fresh fixture per pass, so no row or player carries over from the other ender.
            ImportFixture f({}, c.minKills);
            // The game start adds a row of its own that, like the events, does not count.
            f.Feed({Kw("map", "m1"), Kw("gamestart")});
            for (int i = 0; i < c.events; ++i)
                f.Feed({Kw("PlayerConnect", "p" + std::to_string(i))});
            for (int i = 0; i < c.frags; ++i)
                f.Feed({Frag("a", "b", "Kill", "w", "1", std::to_string(i))});
            for (int i = 0; i < c.captures; ++i)
                f.Feed({Line({"a", "", "kvf. Capture", "", "1", "1"})});
            f.Feed({Kw(ender, "next")});
            EXPECT_EQ(f.fakeStore.maps.size(), c.stored ? 1u : 0u) << c.what << " ended by " << ender;
        }
    }
}

TEST(StdLogHandler, MapLifecycle)
{
    // "gamestart" drops what came since "map"; the first stored row is the game start.
    ImportFixture f;
    // The connect and the kill before GameStart are dropped, leaving the start at time 7 and the
    // kill at time 9.
    f.Feed({Kw("Map", "m1"), Kw("PlayerConnect", "early"), Frag("a", "b", "Kill", "", "1", "1"),
            Kw("GameStart", "", "", "7"), Frag("a", "b", "Kill", "", "1", "9"), Kw("GameEnd")});
    ASSERT_EQ(f.fakeStore.maps.size(), 1u);
    EXPECT_EQ(f.fakeStore.maps[0].Rows.front(), (TempFragRow{0, 0, 0, 10000, 0, 7}));
    EXPECT_EQ(f.fakeStore.maps[0].Rows.size(), 2u);

    // An empty map name: stored as "Unknown Map Name", flagged.
    ImportFixture unnamed;
    // An empty name still opens a map, and its one frag is enough for the fixture's default
    // minimum.
    unnamed.Feed({Kw("map", ""), Frag("a", "b", "Kill", "", "1", "1"), Kw("gameend")});
    ASSERT_EQ(unnamed.fakeStore.maps.size(), 1u);
    EXPECT_EQ(unnamed.fakeStore.maps[0].Name, "Unknown Map Name");
    EXPECT_TRUE(unnamed.state.UnknownMapNameFound);

    // A map still open at a new "map" line is ended by it; patch and keywords in any case.
    ImportFixture twoMaps;
    // Keywords match in any letter case. The "mAp" line stores "one" and opens "two", which
    // GAMEEND then stores.
    twoMaps.Feed({Kw("PATCHNAME", "p"), Kw("MAP", "one"), Frag("a", "b", "Kill", "", "1", "1"), Kw("mAp", "two"),
                  Frag("a", "b", "Kill", "", "1", "2"), Kw("GAMEEND")});
    ASSERT_EQ(twoMaps.fakeStore.maps.size(), 2u);
    EXPECT_EQ(twoMaps.fakeStore.maps[0].Name, "one");
    EXPECT_EQ(twoMaps.fakeStore.maps[0].Patch, "p");
    EXPECT_EQ(twoMaps.fakeStore.maps[1].Name, "two");
    EXPECT_EQ(twoMaps.fakeStore.maps[1].Patch, ""); // the patch applies to the next stored map only
}

// Each case feeds its prefix lines and then one frag line. An invalid line must set LogBadLine,
// add no row and add exactly one warning. A valid one adds exactly one row.
TEST(StdLogHandler, InvalidFragLinesSetTheBadLineFlagAndAddNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> before;
        std::string line;
        bool valid;
    };
    // A frag needs an open map, which "map" or "gamestart" opens and "gameend" closes. It also
    // needs a killer, a score and a time. The target and the weapon may be empty, and a trailing
    // ping field is accepted.
    const std::vector<Case> cases = {
        {"before any map", {}, Frag("a", "b", "Kill", "w", "1", "1"), false},
        {"after gameend", {Kw("map", "m"), Kw("gameend")}, Frag("a", "b", "Kill", "w", "1", "1"), false},
        {"empty killer", {Kw("map", "m")}, Frag("", "b", "Kill", "w", "1", "1"), false},
        {"empty score", {Kw("map", "m")}, Frag("a", "b", "Kill", "w", "", "1"), false},
        {"empty time", {Kw("map", "m")}, Frag("a", "b", "Kill", "w", "1", ""), false},
        {"empty target and weapon", {Kw("map", "m")}, Frag("a", "", "Kill", "", "1", "1"), true},
        {"after gamestart without map", {Kw("gamestart")}, Frag("a", "", "Kill", "", "1", "1"), true},
        {"with a ping field", {Kw("map", "m")}, Frag("a", "b", "Kill", "w", "1", "1") + "\t99", true},
    };
    for (const Case& c : cases) {
        ImportFixture f;
        for (const auto& line : c.before)
            f.Feed({line});
        // Taken before the line, so only that line's effect is measured.
        const auto rowsBefore = f.state.TempFragCount;
        f.Feed({c.line});
        EXPECT_EQ(f.state.LogBadLine, !c.valid) << c.what;
        EXPECT_EQ(f.state.TempFragCount - rowsBefore, c.valid ? 1 : 0) << c.what;
        EXPECT_EQ(f.state.Warnings.size(), c.valid ? 0u : 1u) << c.what;
    }
    ImportFixture empty;
    empty.Feed({Kw("map", "m"), Frag("a", "", "Kill", "", "1", "1")});
    // An empty target and weapon give 0 in their columns, while the killer is still registered as
    // player 1.
    EXPECT_EQ(empty.state.TempFragList[0], (TempFragRow{1, 0, 0, 0, 1, 1}));
}

// Score and time share one parser. Blanks around the number are skipped, and a sign and leading
// zeros are allowed. Reading stops at the first character that cannot continue a decimal, so "1e5"
// gives 1. Text with no digits gives 0. Halves round to the even neighbour, and results clamp to
// the int32 range.
TEST(StdLogHandler, ScoresAndTimesAreReadAsTheirLeadingNumberRoundedHalfToEven)
{
    // Worked values: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and 2147483648 clamps to 2147483647.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+4", 4},
        {"007", 7},
        {"-0", 0},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {".5", 0},
        {"5.", 5},
        {" 7", 7},
        {"7 ", 7},
        {"12abc", 12},
        {"1e5", 1},
        {"abc", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483649", -2147483647 - 1},
        {"999999999999999", 2147483647},
        {"-9999999999999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) {
        ImportFixture f;
        // The same text fills both the score and the time field, so one case checks both parses.
        f.Feed({Kw("map", "m"), Frag("a", "b", "Kill", "w", text, text)});
        ASSERT_EQ(f.state.TempFragCount, 1) << text;
        EXPECT_EQ(f.state.TempFragList[0].Score, value) << text;
        EXPECT_EQ(f.state.TempFragList[0].Time, value) << text;
    }
}

// A ten-field line is not stored. Its tenth field goes to the error log after "Error: ", one
// warning records LogPath and LogLineNumber, and neither name is registered as a player.
TEST(StdLogHandler, ALineOfTenFieldsGoesToTheErrorLogAndCreatesNoPlayer)
{
    testsupport::TempHome home;
    const auto errorPath = home.path() / "logout.tmp";
    // The test owns this handle and closes it before reading the bytes back.
    std::FILE* errorLog = std::fopen(errorPath.c_str(), "ab");
    ASSERT_NE(errorLog, nullptr);
    ImportFixture f;
    f.state.ErrorLog = errorLog;
    f.state.LogPath = "x.log";
    f.state.LogLineNumber = 12;
    f.Feed({Kw("map", "m"), "killer\tvictim\tKill\tw\t1\t2\t\t\t\ttail \xE9"});
    std::fclose(errorLog);
    // The tail field appears re-encoded, its last byte becoming the two bytes shown.
    EXPECT_EQ(testsupport::ReadFileBytes(errorPath), "Error: tail \xC3\xA9\n");
    EXPECT_EQ(f.collection.PlayerCount, 0);
    EXPECT_EQ(f.state.TempFragCount, 0);
    ASSERT_EQ(f.state.Warnings.size(), 1u);
    EXPECT_EQ(f.state.Warnings[0].File, "x.log");
    EXPECT_EQ(f.state.Warnings[0].Line, 12);

    // Without an error log (the real-time feed) the line is still skipped.
    ImportFixture live;
    // Ten TABs and no text, with ErrorLog left null: nothing is written anywhere, and the line
    // adds neither a player nor a row.
    live.Feed({Kw("map", "m"), std::string(10, '\t')});
    EXPECT_EQ(live.collection.PlayerCount, 0);
    EXPECT_EQ(live.state.TempFragCount, 0);
}

// Member names are listed in first-seen order, each followed by 0x0C. A name is added only if that
// exact whole name is not yet listed, so "bob" still joins after "superbob". Trailing blanks are
// trimmed before the check, and an empty name is skipped.
TEST(StdLogHandler, TeamMemberStringsHoldEachNameOnce)
{
    ImportFixture f;
    f.Feed({Kw("map", "m"), Kw("PlayerStartedAsTeam", "superbob", "Blue"), Kw("PlayerStartedAsTeam", "bob  ", "Blue"),
            Kw("PlayerStartedAsTeam", "bob", "Blue"), Kw("PlayerStartedAsTeam", "eve", "red"),
            Kw("PlayerStartedAsTeam", "", "Blue"), Kw("PlayerStartedAsTeam", "eve", "Red")});
    EXPECT_EQ(f.state.LogTeamMembers[1], "superbob\x0C"
                                         "bob\x0C");
    EXPECT_EQ(f.state.LogTeamMembers[2], "eve\x0C");
    // Two teams, since "red" and "Red" land in the same team 2.
    EXPECT_EQ(f.state.LogTeamCount, 2);
    EXPECT_EQ(f.collection.PlayerCount, 0); // member names are not looked up
    // A new map clears the member strings.
    f.Feed({Kw("map", "n")});
    EXPECT_EQ(f.state.LogTeamMembers[1], "");
    EXPECT_EQ(f.state.LogTeamCount, 0);
}

TEST(StdLogHandler, RenameRegistersBothNamesAndAddsNoRow)
{
    // Player 1 starts as "Old", and "old" finds it case-blind, so only "New" and "Ghost" are
    // added, as ids 2 and 3.
    ImportFixture f({"Old"});
    f.Feed({Kw("map", "m"), Kw("PlayerRename", "old", "New"), Kw("PlayerRename", "", "Ghost")});
    // The second line has no old name (id 0) and still makes its new name known.
    EXPECT_EQ(f.collection.PlayerCount, 3);
    EXPECT_EQ(f.Player(1), "Old");
    EXPECT_EQ(f.Player(2), "New");
    EXPECT_EQ(f.Player(3), "Ghost");
    EXPECT_EQ(f.state.TempFragCount, 0);
}

TEST(NameLookup, PlayersAreFoundCaseBlindThroughTheTree)
{
    // Player 3 repeats player 1 in other letters and is left out of the tree; 4 is deleted.
    ImportFixture f({"Mike", "alpha", "MIKE", "", "zed"});
    // The lookup trims blanks on both sides and ignores letter case, so "ALPHA  " finds 2 and "
    // zed" finds 5.
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "mike"), 1);
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "ALPHA  "), 2);
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "  zed"), 5);
    // These bytes give id 0 and register nobody, as the unchanged count of 5 shows.
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "\x01\xA0 "), 0);
    EXPECT_EQ(f.collection.PlayerCount, 5);

    // A new player is added once and then found in any letter case, also without the cache.
    const shared::Id bravo = logimport::FindLogPlayer(f.context, "\xE2\xF2\xE1\xF6\xEF"); // highlighted "bravo"
    // The new player takes the id after the table's five rows and is stored under the plain name
    // checked next.
    EXPECT_EQ(bravo, 6);
    EXPECT_EQ(f.Player(6), "bravo");
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "BRAVO"), 6);
    std::string name = "Bravo";
    EXPECT_EQ(logimport::FindPlayerID(f.context, name), 6);
    EXPECT_EQ(f.collection.PlayerCount, 6);

    // Rebuilding the tree over the grown table finds the same ids.
    logimport::SortPlayersForLogAnalysis(f.collection, f.state);
    for (const auto& [text, id] :
         std::vector<std::pair<std::string, shared::Id>>{{"MIKE", 1}, {"bravo", 6}, {"Zed", 5}}) {
        std::string n = text;
        EXPECT_EQ(logimport::FindPlayerID(f.context, n), id) << text;
    }
}

// Empty entries at ids 1 and 4 are deleted players that no lookup matches. A new name takes the id
// after the table's last row, never a deleted slot, so "c" becomes 5.
TEST(NameLookup, ADeletedPlayerIsNeverFound)
{
    ImportFixture f({"", "b", "a", ""});
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "A"), 3);
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "c"), 5);
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "B"), 2);
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "C"), 5);
    EXPECT_EQ(f.collection.PlayerCount, 5);

    ImportFixture none;
    // With an empty table the first new name gets id 1, and later lookups find it case-blind.
    EXPECT_EQ(logimport::FindLogPlayer(none.context, "first"), 1);
    EXPECT_EQ(logimport::FindLogPlayer(none.context, "second"), 2);
    EXPECT_EQ(logimport::FindLogPlayer(none.context, "FIRST"), 1);
}

TEST(NameLookup, AFailedPlayerWriteGivesZeroAndIsTriedAgain)
{
    ImportFixture f;
    // With failPlayersFrom set to 1 the fake store fails the write, so the lookup yields 0.
    // Nothing of the failed name is kept, so the retry adds it as id 1.
    f.fakeStore.failPlayersFrom = 1;
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "x"), 0);
    f.fakeStore.failPlayersFrom = 0;
    EXPECT_EQ(logimport::FindLogPlayer(f.context, "x"), 1);
}

// Weapons keep slot 0 for the empty name and match case-blind, keeping the spelling first seen.
// Score types start at 0 with no reserved slot and match exactly, so "Kill" and "kill" become
// types 1 and 2.
TEST(NameLookup, WeaponsIgnoreLetterCaseCategoriesDoNot)
{
    logimport::ImportState state;
    logimport::ResetImportState(state);
    EXPECT_EQ(logimport::FindLogWeapon(state, ""), 0);
    EXPECT_EQ(logimport::FindLogWeapon(state, "Rocket Launcher"), 1);
    EXPECT_EQ(logimport::FindLogWeapon(state, "rocket launcher"), 1);
    EXPECT_EQ(logimport::FindLogWeapon(state, "Blaster"), 2);
    EXPECT_EQ(logimport::FindLogWeapon(state, "ROCKET LAUNCHER"), 1);
    EXPECT_EQ(state.LogWeaponNames[1], "Rocket Launcher");
    EXPECT_EQ(state.LogWeaponCount, 3);

    EXPECT_EQ(logimport::FindLogTypeofScore(state, "Suicide"), 0);
    EXPECT_EQ(logimport::FindLogTypeofScore(state, "Kill"), 1);
    EXPECT_EQ(logimport::FindLogTypeofScore(state, "kill"), 2);
    EXPECT_EQ(logimport::FindLogTypeofScore(state, "Kill"), 1);
    EXPECT_EQ(logimport::FindLogTypeofScore(state, "\xC9lan"), 3);
    EXPECT_EQ(state.LogTypeNames[3], "\xC3\x89lan"); // UTF-8
    // Suicide, Kill, kill and the accented name.
    EXPECT_EQ(state.LogTypeCount, 4);
}

// Six thousand weapon names outgrow the starting list. Weapon i lands at index i+1 after the empty
// slot, so index 5999 holds "w5998". The category names repeat every 600 lines, so the type count
// stops at 600.
TEST(NameLookup, NameListsGrowPastTheirStartingSizeButCategoriesStayBelowEventCodes)
{
    ImportFixture f;
    f.Feed({Kw("map", "m")});
    for (int i = 0; i < 6000; ++i)
        f.Feed({Frag("a", "b", "cat" + std::to_string(i % 600), "w" + std::to_string(i), "1", "1")});
    EXPECT_EQ(f.state.LogWeaponCount, 6001);
    EXPECT_EQ(f.state.LogTypeCount, 600);
    EXPECT_EQ(f.state.TempFragCount, 6000);
    EXPECT_EQ(f.state.LogWeaponNames[5999], "w5998");

    // With the count forced to MaxLogTypeCount, the next new category is refused, and the frag
    // line naming it adds no row.
    f.state.LogTypeCount = logimport::MaxLogTypeCount;
    const auto rows = f.state.TempFragCount;
    f.Feed({Frag("a", "b", "one too many", "", "1", "1")});
    EXPECT_EQ(f.state.TempFragCount, rows);
    EXPECT_EQ(f.state.LogTypeCount, logimport::MaxLogTypeCount);
}

TEST(StdLogHandler, AMapLongerThanTheStartingTableIsKeptWhole)
{
    ImportFixture f;
    f.Feed({Kw("map", "long")});
    // 30500 kills in one map must all reach the store in order, the last with time 30499.
    for (int i = 0; i < 30500; ++i)
        f.Feed({Frag("a", "b", "Kill", "", "1", std::to_string(i))});
    f.Feed({Kw("gameend")});
    ASSERT_EQ(f.fakeStore.maps.size(), 1u);
    ASSERT_EQ(f.fakeStore.maps[0].Rows.size(), 30500u);
    EXPECT_EQ(f.fakeStore.maps[0].Rows.back().Time, 30499);
}

// Lines of random bytes, with TABs and keywords mixed in, and cut-off copies of good lines.
TEST(StdLogHandler, AnyBytesFedLineByLineNeverBreakTheState)
{
    // A fixed seed gives the same lines on every run, so a failure can be reproduced.
    std::mt19937 random(20261214);
    // Fragments aimed at the parser's branches: separators, keywords in both letter cases, team
    // names, numbers to round or clamp, the member separator, a high byte and nothing.
    const std::vector<std::string> pieces = {"\t",           "map",
                                             "GameStart",    "gameend",
                                             "Kill",         "PlayerConnect",
                                             "kvf. capture", "kvcaptureteamscore",
                                             "Blue",         "Red",
                                             "1.5",          "-7",
                                             "99999999999",  "PlayerStartedAsTeam",
                                             "PlayerRename", "\x0C",
                                             "\xFF",         ""};
    const std::vector<std::string> good = {
        Kw("map", "m"), Kw("GameStart", "", "", "0"), Frag("a", "b", "Kill", "w", "1", "2"),
        Line({"a", "", "kvf. capture", "", "5", "20"}), Kw("PlayerTeamChange", "a", "red", "3")};
    ImportFixture f;
    for (int n = 0; n < 5000; ++n) {
        std::string line;
        // Each third line is random bytes, glued pieces, or a good line cut at a random length
        // from empty to whole.
        switch (n % 3) {
        case 0: {
            const int length = static_cast<int>(random() % 80);
            for (int i = 0; i < length; ++i)
                line += static_cast<char>(random() % 256);
            break;
        }
        case 1: {
            const int parts = static_cast<int>(random() % 14);
            for (int i = 0; i < parts; ++i)
                line += pieces[random() % pieces.size()];
            break;
        }
        default: {
            const std::string& source = good[random() % good.size()];
            line = source.substr(0, random() % (source.size() + 1));
            break;
        }
        }
        const auto rowsBefore = f.state.TempFragCount;
        const auto storedBefore = f.fakeStore.maps.size();
        logimport::WriteStdLogLineToDataBase(f.context, line);
        // The growth check applies only when no map was stored and no row was dropped, since
        // storing a map or a new GameStart shrinks the table.
        if (f.fakeStore.maps.size() == storedBefore && f.state.TempFragCount >= rowsBefore) {
            // A capture adds a type row and an event row, the most any one line adds.
            ASSERT_LE(f.state.TempFragCount - rowsBefore, 2) << "one line adds at most two rows";
        }
        // Every open row must hold a registered type or an event code, a registered weapon, and an
        // existing player or 0 as target.
        for (shared::Index r = 0; r < f.state.TempFragCount; ++r) {
            const auto& row = f.state.TempFragList[r];
            ASSERT_TRUE(row.Art >= 10000 || (row.Art >= 0 && row.Art < f.state.LogTypeCount)) << r;
            ASSERT_TRUE(row.Weapon >= 0 && row.Weapon < f.state.LogWeaponCount) << r;
            ASSERT_TRUE(row.Target >= 0 && row.Target <= f.collection.PlayerCount) << r;
        }
    }
    // Every player the handler registered has a name.
    for (shared::Index p = 1; p <= f.collection.PlayerCount; ++p)
        EXPECT_FALSE(f.Player(static_cast<shared::Id>(p)).empty()) << p;
    // A map without rows is never stored.
    for (const auto& map : f.fakeStore.maps)
        EXPECT_FALSE(map.Rows.empty());
}

} // namespace
