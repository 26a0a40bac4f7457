// Last x Kills over standard logs, imported into a collection database as a user would: the
// range's frags make x, and each player's Time is what he played in each map's part.
#include "ViewsFixture.h"

#include "logimport/DataBaseImportStore.h"
#include "logimport/StdLogReader.h"
#include "store/DataBaseFile.h"
#include "store/KVOptions.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace viewstest;

// Map dm1: Ann and Bob from 0, Cat joins at 200; kills at 100, 300 and 500. Map dm2, its clock
// from 0 again: Ann joins on the Blue team, Bob leaves at 30 and comes back at 40, Cat reconnects
// at 70 while in the map; kills at 20, 60 and 90, the map's last row.
constexpr const char* TwoMaps = "\t\tStdLog\t1.22\n"
                                "\t\tMap\tdm1\n"
                                "\t\tGameStart\t\t\t0\n"
                                "\t\tPlayerConnect\tAnn\t\t0\n"
                                "\t\tPlayerConnect\tBob\t\t0\n"
                                "Ann\tBob\tKill\tRailgun\t1\t100\n"
                                "\t\tPlayerConnect\tCat\t\t200\n"
                                "Bob\tAnn\tKill\tRailgun\t1\t300\n"
                                "Cat\tBob\tKill\tRailgun\t1\t500\n"
                                "\t\tGameEnd\n"
                                "\t\tMap\tdm2\n"
                                "\t\tGameStart\t\t\t0\n"
                                "\t\tPlayerTeamConnect\tAnn\tBlue\t0\n"
                                "\t\tPlayerConnect\tBob\t\t0\n"
                                "\t\tPlayerConnect\tCat\t\t10\n"
                                "Ann\tBob\tKill\tRailgun\t1\t20\n"
                                "\t\tPlayerLeft\tBob\t\t30\n"
                                "\t\tPlayerConnect\tBob\t\t40\n"
                                "Cat\tAnn\tKill\tRailgun\t1\t60\n"
                                "\t\tPlayerConnect\tCat\t\t70\n"
                                "Bob\tCat\tKill\tRailgun\t1\t90\n"
                                "\t\tGameEnd\n";

// A Quake II log of no connect rows: every player is first seen in a frag. Ann and Bob are first
// seen in the kill at 10, Dan in his kill at 30, Cat in his death at 50. Ann leaves at 60 and is
// back in her kill at 70, Cat leaves at 65 and is back in his death at 75, neither with a connect;
// the last row is at 80.
constexpr const char* NoConnects = "\t\tStdLog\t1.22\n"
                                   "\t\tMap\tq2dm1\n"
                                   "\t\tGameStart\t\t\t0\n"
                                   "Ann\tBob\tKill\tRailgun\t1\t10\n"
                                   "Dan\tAnn\tKill\tRailgun\t1\t30\n"
                                   "Bob\tCat\tKill\tRailgun\t1\t50\n"
                                   "\t\tPlayerLeft\tAnn\t\t60\n"
                                   "\t\tPlayerLeft\tCat\t\t65\n"
                                   "Ann\tDan\tKill\tRailgun\t1\t70\n"
                                   "Dan\tCat\tKill\tRailgun\t1\t75\n"
                                   "Cat\tBob\tKill\tRailgun\t1\t80\n"
                                   "\t\tGameEnd\n";

// A new collection in home holding the standard log text, imported as a user would, every map kept.
void ImportIntoNewCollection(const testsupport::TempHome& home, store::Collection& c, const std::string& name,
                             const char* text)
{
    testsupport::RecordingUserInterface ui;
    c.KVOptions = store::StartupKVOptions();
    c.KVOptions.DataDir = home.path().string();
    c.DataBaseFileName = (home.path() / (name + ".kvd")).string();
    shared::TableView view = shared::TableView::Ranking;
    ASSERT_TRUE(store::NewDataBase(c, view, ui, {}).has_value());
    c.KVOptions.MinKillsPerMap = 0;
    logimport::ImportState state;
    logimport::DataBaseImportStore writers;
    logimport::ImportContext import{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
    ASSERT_TRUE(
        logimport::AnalyseStandardLogText(import, name, (home.path() / (name + ".log")).string(), text, 2).Ok());
}

TEST(LastXKillsImport, TimeOfEachMapsPartAddsUpAndTheFragsMakeX)
{
    const auto player = [](const store::Collection& c, const std::string& name) {
        for (Index id = 1; id <= c.PlayerCount; ++id)
            if (c.PlayerNames[static_cast<std::size_t>(id)] == name)
                return static_cast<Id>(id);
        ADD_FAILURE() << name;
        return Id{0};
    };

    struct Column
    {
        const char* name;
        float frags, time, fph, mapsPlayed;
    };
    struct Case
    {
        const char* log;
        Index x;
        std::vector<Column> players; // every player of the collection
        float timeTotal, fphTotal;   // the totals row: the average of the listed players
    };
    const Case cases[] = {
        // The newest kill alone, at 90, the map's last row: the range spans no time, so neither
        // Bob nor Cat played any of it. Ann is not listed.
        {TwoMaps, 1, {{"Ann", 0, 0, 0, 0}, {"Bob", 1, 0, 0, 1}, {"Cat", 0, 0, 0, 1}}, 0, 0},
        // The last map's 3 frags and dm1's last kill at 500 (the team code of Ann's connect counts
        // nothing). dm1's part begins and ends at 500: no time. dm2: Ann 0 .. 90, Bob 0 .. 30 and
        // 40 .. 90, Cat 10 .. 70 and 70 .. 90.
        {TwoMaps, 4, {{"Ann", 1, 90, 40, 1}, {"Bob", 1, 80, 45, 2}, {"Cat", 2, 80, 90, 2}}, 250.0f / 3, 175.0f / 3},
        // From Bob's kill at 300: all three were in dm1 by then (Cat since 200), so each counts
        // 300 .. 500 there, never the time before the range.
        {TwoMaps, 5, {{"Ann", 1, 290, 12, 2}, {"Bob", 2, 280, 25, 2}, {"Cat", 2, 280, 25, 2}}, 850.0f / 3, 62.0f / 3},
        // From Bob's kill at 50; Ann, Bob and Dan are in the game by then. Ann's first row is her
        // leave: 50 .. 60, then 70 .. 80. Bob 50 .. 80, Dan from the range's start though his first
        // row in it is his death at 70. Cat, first seen in the range as a victim, counts from its
        // start: 50 .. 65, then 75 .. 80 (back as a victim, from his death).
        {NoConnects,
         4,
         {{"Ann", 1, 20, 180, 1}, {"Bob", 1, 30, 120, 1}, {"Cat", 1, 20, 180, 1}, {"Dan", 1, 30, 120, 1}},
         25,
         150},
        // From Dan's kill at 30 (the range spans 50 s): Ann 30 .. 60, then 70 .. 80, not from the
        // range's start again. Bob, seen before it only as a victim, counts from its start though
        // his first row in it is his kill at 50. Cat, first seen as a victim, counts from the
        // range's start as well: 30 .. 65, then 75 .. 80. Dan 30 .. 80.
        {NoConnects,
         5,
         {{"Ann", 1, 40, 90, 1}, {"Bob", 1, 50, 72, 1}, {"Cat", 1, 40, 90, 1}, {"Dan", 2, 50, 144, 1}},
         45,
         99},
    };
    // One collection at a time: a new collection takes the program folder's working copy.
    for (const auto& [name, log, maps] : {std::tuple{"two-maps", TwoMaps, 2}, {"no-connects", NoConnects, 1}}) {
        SCOPED_TRACE(name);
        testsupport::TempHome home;
        store::Collection c;
        ASSERT_NO_FATAL_FAILURE(ImportIntoNewCollection(home, c, name, log));
        ASSERT_EQ(c.MapCount, maps);
        for (const Case& k : cases) {
            if (k.log != log)
                continue;
            SCOPED_TRACE(k.x);
            ASSERT_EQ(static_cast<Index>(k.players.size()), c.PlayerCount);
            Views v(c);
            v.selection.SelectionMode = shared::DataSelectionMode::LastXKills;
            v.selection.LastXKills = k.x;
            v.selection.CurrentView = shared::TableView::Ranking;
            ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
            float frags = 0;
            for (const Column& column : k.players) {
                SCOPED_TRACE(column.name);
                const Id p = player(c, column.name);
                EXPECT_FLOAT_EQ(v.results.FragTot.Get(p, TypeId::Frags), column.frags);
                EXPECT_FLOAT_EQ(v.results.FragTot.Get(p, TypeId::Time), column.time);
                EXPECT_FLOAT_EQ(v.results.FragTot.Get(p, TypeId::FPH), column.fph);
                EXPECT_FLOAT_EQ(v.results.FragTot.Get(p, TypeId::MapsPlayed), column.mapsPlayed);
                frags += v.results.FragTot.Get(p, TypeId::Frags);
            }
            EXPECT_FLOAT_EQ(frags, static_cast<float>(k.x));
            EXPECT_FLOAT_EQ(v.display.TableTotals[TypeId::Time], k.timeTotal);
            EXPECT_FLOAT_EQ(v.display.TableTotals[TypeId::FPH], k.fphTotal);
        }
        if (log != TwoMaps)
            continue;
        // The Single Player view lists each map's part of the range under its map.
        Views v(c);
        v.selection.SelectionMode = shared::DataSelectionMode::LastXKills;
        v.selection.LastXKills = 4;
        v.selection.CurrentView = shared::TableView::SinglePlayer;
        ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
        const auto& series = v.results.SinglePlayerMaps[static_cast<std::size_t>(player(c, "Cat"))];
        ASSERT_EQ(series.size(), 2u);
        EXPECT_EQ(series[0].MapIndex, 0); // dm1
        EXPECT_EQ(series[1].MapIndex, 1); // dm2
    }
}

// A team game: who joined a team before the range begins plays from its start, though his first
// row in it is his own kill. The last 2 frags begin at Cat's kill at 40; the map ends at 50.
TEST(LastXKillsImport, ATeamJoinBeforeTheRangeCountsFromItsStart)
{
    testsupport::TempHome home;
    store::Collection c;
    constexpr const char* TeamMap = "\t\tStdLog\t1.22\n"
                                    "\t\tMap\tctf1\n"
                                    "\t\tGameStart\t\t\t0\n"
                                    "\t\tPlayerTeamConnect\tAnn\tRed\t0\n"
                                    "\t\tPlayerTeamConnect\tBob\tBlue\t0\n"
                                    "\t\tPlayerTeamConnect\tCat\tRed\t0\n"
                                    "Bob\tCat\tKill\tRailgun\t1\t30\n"
                                    "Cat\tBob\tKill\tRailgun\t1\t40\n"
                                    "Ann\tBob\tKill\tRailgun\t1\t50\n"
                                    "\t\tGameEnd\n";
    ASSERT_NO_FATAL_FAILURE(ImportIntoNewCollection(home, c, "team", TeamMap));
    Views v(c);
    v.selection.SelectionMode = shared::DataSelectionMode::LastXKills;
    v.selection.LastXKills = 2;
    v.selection.CurrentView = shared::TableView::Ranking;
    ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
    for (Index id = 1; id <= c.PlayerCount; ++id) {
        SCOPED_TRACE(c.PlayerNames[static_cast<std::size_t>(id)]);
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(id, TypeId::Time), 10);
    }
}

// A Quake II map of ten minutes: Bob dies at 50, leaves at 100, and is killed at 500 and 590 with no
// connect row. He is back from his death at 500, not from the map's start: 100 s and 90 s (0:03:10),
// whether the log has him connect at 0 or first shows him as that victim; in the Ranking, and in the
// last 4 kills, which span the whole map (it holds 3).
TEST(LastXKillsImport, AVictimBackWithoutAConnectCountsFromHisReturn)
{
    const std::string connects = "\t\tPlayerConnect\tAnn\t\t0\n\t\tPlayerConnect\tBob\t\t0\n";
    const std::string map = "Ann\tBob\tKill\tRailgun\t1\t50\n"
                            "\t\tPlayerLeft\tBob\t\t100\n"
                            "Ann\tBob\tKill\tRailgun\t1\t500\n"
                            "Ann\tBob\tKill\tRailgun\t1\t590\n"
                            "\t\tGameEnd\t\t\t600\n";
    const struct
    {
        const char* what;
        std::string log;
        float ann;
    } cases[] = {
        {"connects", connects + map, 590},
        {"no connects", map, 540},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        testsupport::TempHome home;
        store::Collection c;
        const std::string log = "\t\tStdLog\t1.22\n\t\tMap\tq2dm1\n\t\tGameStart\t\t\t0\n" + k.log;
        ASSERT_NO_FATAL_FAILURE(ImportIntoNewCollection(home, c, "returning", log.c_str()));
        ASSERT_EQ(c.PlayerCount, 2);
        for (const auto mode : {shared::DataSelectionMode::TreeOrChoosers, shared::DataSelectionMode::LastXKills}) {
            SCOPED_TRACE(static_cast<int>(mode));
            Views v(c);
            v.selection.SelectionMode = mode;
            v.selection.LastXKills = 4;
            v.selection.SelectedGameID = -1;
            v.selection.SelectedMapID = -1;
            v.selection.CurrentView = shared::TableView::Ranking;
            ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
            EXPECT_FLOAT_EQ(v.results.FragTot.Get(1, TypeId::Time), k.ann); // Ann
            EXPECT_FLOAT_EQ(v.results.FragTot.Get(2, TypeId::Time), 190);   // Bob
        }
    }
}

// Bob leaves at 100 and is back, with no connect row, as the victim of the kills at 500 and 590;
// Carl dies at 300. A range that begins while Bob is gone has him back from his death at 500 only,
// never from the range's start: 90 s in the last 3 kills (from 300), 50 s and 90 s in the last 4
// (from his death at 50, while he is in the game), 190 s in the last 8 (the whole map). Ann and
// Carl are in the game all through the range.
TEST(LastXKillsImport, APlayerGoneBeforeTheRangeIsBackFromHisNextRow)
{
    testsupport::TempHome home;
    store::Collection c;
    constexpr const char* Log = "\t\tStdLog\t1.22\n"
                                "\t\tMap\tq2dm1\n"
                                "\t\tGameStart\t\t\t0\n"
                                "\t\tPlayerConnect\tAnn\t\t0\n"
                                "\t\tPlayerConnect\tBob\t\t0\n"
                                "\t\tPlayerConnect\tCarl\t\t0\n"
                                "Ann\tBob\tKill\tRailgun\t1\t50\n"
                                "\t\tPlayerLeft\tBob\t\t100\n"
                                "Ann\tCarl\tKill\tRailgun\t1\t300\n"
                                "Ann\tBob\tKill\tRailgun\t1\t500\n"
                                "Ann\tBob\tKill\tRailgun\t1\t590\n"
                                "\t\tGameEnd\t\t\t600\n";
    ASSERT_NO_FATAL_FAILURE(ImportIntoNewCollection(home, c, "gone", Log));
    ASSERT_EQ(c.PlayerCount, 3);
    const struct
    {
        int x;
        float annAndCarl;
        float bob;
    } cases[] = {{3, 290, 90}, {4, 540, 140}, {8, 590, 190}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        Views v(c);
        v.selection.SelectionMode = shared::DataSelectionMode::LastXKills;
        v.selection.LastXKills = k.x;
        v.selection.CurrentView = shared::TableView::Ranking;
        ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(1, TypeId::Time), k.annAndCarl); // Ann
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(2, TypeId::Time), k.bob);        // Bob
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(3, TypeId::Time), k.annAndCarl); // Carl
    }
}

} // namespace
