#include "store/ReadLogRecords.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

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

// One record per log: a new record of the same path or of the same file (a renamed log) takes
// the old one's place, and past the limit the oldest go.
TEST(ReadLogRecords, ANewRecordReplacesThoseOfItsPathOrFileAndTheOldestGo)
{
    testsupport::TempHome home;
    store::dao::Database db;
    ASSERT_TRUE(db.Create(home.path() / "c.kvd", ";LANGID=0x0409;CP=1252;COUNTRY=0"));
    ASSERT_TRUE(store::RecordReadLogs(
        db, {LogRecord("/logs/a.log", 1, 10), LogRecord("/logs/b.log", 2, 10), LogRecord("/logs/c.log", 3, 10)}));
    ASSERT_TRUE(store::RecordReadLogs(db, {LogRecord("/logs/a.log", 9, 20), LogRecord("/logs/moved.log", 2, 10)}));
    EXPECT_EQ(PathsOf(db), (std::vector<std::string>{"/logs/c.log", "/logs/a.log", "/logs/moved.log"}));
    const auto a = store::LoadReadLogRecords(db);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[1].Size, 20);

    std::vector<store::ReadLogRecord> many;
    for (std::size_t i = 0; i < store::MaxReadLogRecords; ++i)
        many.push_back(LogRecord("/logs/day" + std::to_string(i) + ".log", 100 + i, 10));
    ASSERT_TRUE(store::RecordReadLogs(db, many));
    const auto paths = PathsOf(db);
    ASSERT_EQ(paths.size(), store::MaxReadLogRecords);
    EXPECT_EQ(paths.front(), "/logs/day0.log");
    EXPECT_EQ(paths.back(), "/logs/day" + std::to_string(store::MaxReadLogRecords - 1) + ".log");
}
