#include "store/ReadLogRecords.h"

#include "shared/Types.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace fs = std::filesystem;

namespace {

store::ReadLogRecord LogRecord(std::string path, std::uint64_t inode, std::int64_t size)
{
    // Numbers past 32 bits, as a large file system gives them.
    return {std::move(path), 0x1234567890ull, inode, size, 0xfedcba9876543210ull, "2026-12-15 23:00:00"};
}

std::vector<std::string> PathsOf(const store::dao::Database& db)
{
    std::vector<std::string> paths;
    const auto loaded = store::LoadReadLogRecords(db);
    EXPECT_TRUE(loaded) << loaded.error().Description;
    if (loaded)
        for (const auto& r : *loaded)
            paths.push_back(r.Path);
    return paths;
}

} // namespace

// A collection no deleting run met has no table of records: reading them finds none and makes
// nothing. The first records make the table; they come back as they went in.
TEST(ReadLogRecords, TheTableIsMadeByTheFirstRecordAndKeepsEveryNumber)
{
    testsupport::TempHome home;
    store::dao::Database db;
    ASSERT_TRUE(db.Create(home.path() / "c.kvd", ";LANGID=0x0409;CP=1252;COUNTRY=0"));
    const auto none = store::LoadReadLogRecords(db);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(db.TableExists(store::ReadLogsTableName));
    ASSERT_TRUE(store::RecordReadLogs(db, {}));
    EXPECT_FALSE(db.TableExists(store::ReadLogsTableName)) << "nothing to record made a table";

    const auto big = LogRecord("/logs/a.log", 0xffffffffffffull, 5'000'000'000ll);
    ASSERT_TRUE(store::RecordReadLogs(db, {big, LogRecord("/logs/b.log", 7, 10)}));
    const auto loaded = store::LoadReadLogRecords(db);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[0], big);
}

// Records are of bytes, not of names: a new record of a path or file already recorded (a log
// rotated by copying, and written on under its name) leaves the older one standing. Past the
// limit the oldest go, but never those of the run recording them (a run of more logs than the
// limit, stopped before its deletes).
TEST(ReadLogRecords, RecordsStandSideBySideAndTheLimitSparesTheRunsOwn)
{
    testsupport::TempHome home;
    store::dao::Database db;
    ASSERT_TRUE(db.Create(home.path() / "c.kvd", ";LANGID=0x0409;CP=1252;COUNTRY=0"));
    ASSERT_TRUE(store::RecordReadLogs(db, {LogRecord("/logs/a.log", 1, 10), LogRecord("/logs/b.log", 2, 10)}));
    ASSERT_TRUE(store::RecordReadLogs(db, {LogRecord("/logs/a.log", 1, 20)}));
    EXPECT_EQ(PathsOf(db), (std::vector<std::string>{"/logs/a.log", "/logs/b.log", "/logs/a.log"}));

    std::vector<store::ReadLogRecord> many;
    for (std::size_t i = 0; i < store::MaxReadLogRecords + 5; ++i)
        many.push_back(LogRecord("/logs/day" + std::to_string(i) + ".log", 100 + i, 10));
    ASSERT_TRUE(store::RecordReadLogs(db, many));
    auto paths = PathsOf(db);
    ASSERT_EQ(paths.size(), store::MaxReadLogRecords + 5);
    EXPECT_EQ(paths.front(), "/logs/day0.log");

    ASSERT_TRUE(store::RecordReadLogs(db, {LogRecord("/logs/next.log", 1, 10)}));
    paths = PathsOf(db);
    ASSERT_EQ(paths.size(), store::MaxReadLogRecords);
    EXPECT_EQ(paths.front(), "/logs/day6.log");
    EXPECT_EQ(paths.back(), "/logs/next.log");
}

// A record knows the maps its log stored and, as loaded, how many the collection still holds;
// deleting maps drops the records none of whose maps are left. A table an older version made
// gains the fields with the first new record, and its records come back as they were.
TEST(ReadLogRecords, ARecordFollowsTheMapsItsLogStored)
{
    testsupport::TempHome home;
    store::dao::Database db;
    ASSERT_TRUE(db.Create(home.path() / "c.kvd", ";LANGID=0x0409;CP=1252;COUNTRY=0"));
    using namespace store::dao;
    ASSERT_TRUE(db.CreateTable({"Maps", {CounterField("MapID"), TextField("MapName", 50)}}));
    for (int m = 1; m <= 5; ++m)
        ASSERT_TRUE(db.Execute("INSERT INTO Maps(MapName) VALUES('dm')"));
    ASSERT_TRUE(db.CreateTable({std::string(store::ReadLogsTableName),
                                {MemoField("LogPath"), TextField("Device", 20), TextField("Inode", 20),
                                 TextField("LogSize", 20), TextField("Digest", 20), TextField("Recorded", 19)}}));
    ASSERT_TRUE(db.Execute("INSERT INTO ReadLogs VALUES('/logs/old.log', '1', '2', '30', '4', '2026-01-01 00:00:00')"));

    auto first = LogRecord("/logs/a.log", 1, 10);
    first.Starts = {{4, 77}, {10, 99}};
    std::tie(first.FirstMap, first.LastMap, first.Maps) = std::tuple(1, 2, 2);
    auto second = LogRecord("/logs/b.log", 2, 10);
    std::tie(second.FirstMap, second.LastMap, second.Maps) = std::tuple(3, 5, 3);
    ASSERT_TRUE(store::RecordReadLogs(db, {first, second}));
    const auto held = [&] {
        std::vector<std::int64_t> counts;
        const auto loaded = store::LoadReadLogRecords(db);
        EXPECT_TRUE(loaded);
        if (loaded)
            for (const auto& r : *loaded)
                counts.push_back(r.MapsHeld);
        return counts;
    };
    const auto loaded = store::LoadReadLogRecords(db);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 3u);
    EXPECT_EQ((*loaded)[0].Path, "/logs/old.log");
    EXPECT_EQ((*loaded)[0].Size, 30);
    first.MapsHeld = 2;
    EXPECT_EQ((*loaded)[1], first);

    ASSERT_TRUE(db.Execute("DELETE FROM Maps WHERE MapID IN (1, 4)"));
    ASSERT_TRUE(store::DropReadLogRecordsOfDeletedMaps(db));
    EXPECT_EQ(held(), (std::vector<std::int64_t>{-1, 1, 2}));
    ASSERT_TRUE(db.Execute("DELETE FROM Maps WHERE MapID = 2"));
    ASSERT_TRUE(store::DropReadLogRecordsOfDeletedMaps(db));
    EXPECT_EQ(PathsOf(db), (std::vector<std::string>{"/logs/old.log", "/logs/b.log"}));
}

// Where a log's first stored frag line ends comes back as it went in, known or not. A table of an
// earlier version gains its field with the first new record, and its own records say they do not
// know it: the version that knew the maps but no line, and the one that noted where the first line
// of a player ends (a connect, the same every day on a server whose bots join at its start), which
// tells nothing of where a stored game begins. That version reads the new records' frag line end
// in its own field.
TEST(ReadLogRecords, TheEndOfTheFirstStoredFragLineIsKeptAndEarlierRecordsDoNotKnowIt)
{
    using namespace store::dao;
    for (const bool playerLine : {false, true}) {
        SCOPED_TRACE(playerLine ? "a table that noted the first line of a player" : "a table without line ends");
        testsupport::TempHome home;
        store::dao::Database db;
        ASSERT_TRUE(db.Create(home.path() / "c.kvd", ";LANGID=0x0409;CP=1252;COUNTRY=0"));
        TableDef earlier{std::string(store::ReadLogsTableName),
                         {MemoField("LogPath"), TextField("Device", 20), TextField("Inode", 20),
                          TextField("LogSize", 20), TextField("Digest", 20), TextField("Recorded", 19),
                          MemoField("Starts"), LongField("FirstMap"), LongField("LastMap"), LongField("MapCount")}};
        if (playerLine)
            earlier.Fields.push_back(TextField("StoredLineEnd", 20));
        ASSERT_TRUE(db.CreateTable(earlier));
        ASSERT_TRUE(db.Execute(std::string("INSERT INTO ReadLogs VALUES('/logs/before.log', '1', '2', '30', '4', "
                                           "'2026-01-01 00:00:00', '10:5 30:6', 1, 1, 1") +
                               (playerLine ? ", '10')" : ")")));
        std::vector<store::ReadLogRecord> added;
        for (const std::int64_t end : {std::int64_t{6'000'000'000}, std::int64_t{0}, std::int64_t{-1}}) {
            auto r = LogRecord("/logs/" + std::to_string(end) + ".log", 3, 10);
            r.FirstStoredLineEnd = end;
            added.push_back(r);
        }
        ASSERT_TRUE(store::RecordReadLogs(db, added));
        const auto loaded = store::LoadReadLogRecords(db);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->size(), 4u);
        EXPECT_EQ((*loaded)[0].Path, "/logs/before.log");
        EXPECT_EQ((*loaded)[0].Starts, (std::vector<store::LogStart>{{10, 5}, {30, 6}}));
        EXPECT_EQ((*loaded)[0].FirstStoredLineEnd, -1);
        for (std::size_t i = 0; i < added.size(); ++i)
            EXPECT_EQ((*loaded)[i + 1], added[i]);
        auto written = db.Query("SELECT StoredLineEnd FROM ReadLogs ORDER BY rowid");
        ASSERT_TRUE(written);
        ASSERT_EQ(written->Rows.size(), 4u);
        EXPECT_EQ(written->Rows[1][0].AsText(), "6000000000");
        EXPECT_EQ(written->Rows[3][0].AsText(), "");
    }
}

// Where the first stored map's last row ends comes back as it went in, known or not. A table of the
// previous version (frag line ends, no map ends) gains the field with the first new record, and its
// own records say they do not know it, while keeping their frag line end. A map end that cannot
// be one (before the frag line, or without it) is not known.
TEST(ReadLogRecords, TheEndOfTheFirstStoredMapIsKeptAndThePreviousVersionsRecordsDoNotKnowIt)
{
    using namespace store::dao;
    testsupport::TempHome home;
    store::dao::Database db;
    ASSERT_TRUE(db.Create(home.path() / "c.kvd", ";LANGID=0x0409;CP=1252;COUNTRY=0"));
    const TableDef previous{std::string(store::ReadLogsTableName),
                            {MemoField("LogPath"), TextField("Device", 20), TextField("Inode", 20),
                             TextField("LogSize", 20), TextField("Digest", 20), TextField("Recorded", 19),
                             MemoField("Starts"), LongField("FirstMap"), LongField("LastMap"), LongField("MapCount"),
                             TextField("StoredLineEnd", 20), TextField("StoredFragEnd", 20)}};
    ASSERT_TRUE(db.CreateTable(previous));
    ASSERT_TRUE(db.Execute("INSERT INTO ReadLogs VALUES('/logs/before.log', '1', '2', '30', '4', "
                           "'2026-01-01 00:00:00', '10:5 30:6', 1, 1, 1, '10', '10')"));
    struct Case
    {
        std::int64_t fragEnd;
        std::int64_t mapEnd;
        std::int64_t loaded;
    };
    const std::vector<Case> cases = {
        {10, 6'000'000'000, 6'000'000'000}, {10, 10, 10}, {10, -1, -1}, {20, 10, -1}, {0, 10, -1}, {-1, 10, -1},
    };
    std::vector<store::ReadLogRecord> added;
    for (const Case& c : cases) {
        auto r = LogRecord("/logs/" + std::to_string(added.size()) + ".log", 3, 10);
        r.FirstStoredLineEnd = c.fragEnd;
        r.FirstStoredMapEnd = c.mapEnd;
        added.push_back(r);
    }
    ASSERT_TRUE(store::RecordReadLogs(db, added));
    const auto loaded = store::LoadReadLogRecords(db);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), cases.size() + 1);
    EXPECT_EQ((*loaded)[0].FirstStoredLineEnd, 10);
    EXPECT_EQ((*loaded)[0].FirstStoredMapEnd, -1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*loaded)[i + 1].FirstStoredLineEnd, cases[i].fragEnd);
        EXPECT_EQ((*loaded)[i + 1].FirstStoredMapEnd, cases[i].loaded);
    }
}

// A record of the previous version (its first stored line known, not where that map ends) comes
// with the rows the collection holds of its first stored map: every frag row (kills, suicides,
// score events, captures), and the kills and suicides alone; connects and other events are no
// frag rows. A record that knows its map's end, one that does not know its first stored line, and
// one some of whose maps were deleted, come without them.
TEST(ReadLogRecords, APreviousVersionsRecordComesWithTheRowsOfItsFirstStoredMap)
{
    using namespace store::dao;
    testsupport::TempHome home;
    store::dao::Database db;
    ASSERT_TRUE(db.Create(home.path() / "c.kvd", ";LANGID=0x0409;CP=1252;COUNTRY=0"));
    ASSERT_TRUE(db.CreateTable({"Maps", {CounterField("MapID"), TextField("MapName", 50)}}));
    for (int m = 1; m <= 4; ++m) {
        ASSERT_TRUE(db.Execute("INSERT INTO Maps(MapName) VALUES('dm')"));
        ASSERT_TRUE(db.CreateTable(
            {std::to_string(m),
             {RowNumberField("FragListID"), TextField("Killer", 50), TextField("Target", 50), IntegerField("Art"),
              IntegerField("Score"), IntegerField("Weapon"), LongField("Time"), IntegerField("Ping")}}));
    }
    // Map 1: two connects, three kills, a suicide, a pickup, a capture with its team score.
    for (const int art : {shared::EventCode::PlayerConnected, shared::EventCode::PlayerConnected,
                          shared::FragKind::Kill, shared::FragKind::Kill, shared::FragKind::Suicide,
                          shared::FragKind::Kill, shared::TypeOfScoreId::Health, 40, shared::EventCode::TeamScore})
        ASSERT_TRUE(db.Execute("INSERT INTO \"1\"(Killer, Target, Art) VALUES('1', '2', ?1)", {Value(art)}));
    ASSERT_TRUE(db.Execute("INSERT INTO \"3\"(Killer, Target, Art) VALUES('1', '2', 1)"));

    const auto record = [](const std::string& name, std::int64_t firstMap, std::int64_t lastMap, std::int64_t fragEnd,
                           std::int64_t mapEnd) {
        auto r = LogRecord("/logs/" + name + ".log", 3, 100);
        std::tie(r.FirstMap, r.LastMap, r.Maps) = std::tuple(firstMap, lastMap, lastMap - firstMap + 1);
        r.FirstStoredLineEnd = fragEnd;
        r.FirstStoredMapEnd = mapEnd;
        return r;
    };
    ASSERT_TRUE(store::RecordReadLogs(db, {record("previous", 1, 2, 40, -1), record("current", 1, 2, 40, 90),
                                           record("no line", 1, 2, -1, -1), record("part deleted", 3, 5, 40, -1)}));
    const auto loaded = store::LoadReadLogRecords(db);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 4u);
    EXPECT_EQ((*loaded)[0].FirstMapFragRows, 6);
    EXPECT_EQ((*loaded)[0].FirstMapKillRows, 4);
    for (std::size_t i = 1; i < loaded->size(); ++i) {
        SCOPED_TRACE((*loaded)[i].Path);
        EXPECT_EQ((*loaded)[i].FirstMapFragRows, -1);
        EXPECT_EQ((*loaded)[i].FirstMapKillRows, -1);
    }
}
