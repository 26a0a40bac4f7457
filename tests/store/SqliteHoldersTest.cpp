#include "store/SqliteHolders.h"

#include "store/dao/Connection.h"
#include "support/SqliteFiles.h"
#include "support/SqliteLeftovers.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

namespace {

namespace fs = std::filesystem;
using testsupport::SqliteHolder;

void MakeSqliteFile(const fs::path& file)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// What SQLite's locks tell of another program: a connection in WAL mode holds the file for as long
// as it is open; one in the default mode only while it reads or writes.
TEST(SqliteHolders, AnotherProgramIsSeenWhileItsLocksSayItHasTheFile)
{
    struct Case
    {
        const char* what;
        std::optional<SqliteHolder::Mode> mode;
        bool held;
    };
    const Case cases[] = {
        {"nobody", std::nullopt, false},
        {"a connection in WAL mode between its transactions", SqliteHolder::Mode::Wal, true},
        {"a connection reading", SqliteHolder::Mode::Reading, true},
        {"a connection writing", SqliteHolder::Mode::Writing, true},
        {"a connection in the default mode between its transactions", SqliteHolder::Mode::RollbackIdle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const fs::path file = home.path() / "c.kvd";
        MakeSqliteFile(file);
        std::optional<SqliteHolder> other;
        if (c.mode)
            other.emplace(file, *c.mode);
        auto locked = store::LockAgainstSqlite(file);
        EXPECT_EQ(!locked.has_value(), c.held);
        if (!locked) {
            EXPECT_EQ(locked.error().Number, store::dao::ErrorNumber::FileInUse);
            EXPECT_EQ(locked.error().Description, store::HeldBySqliteMessage(file));
        }
        locked = shared::Descriptor();
        if (other) {
            EXPECT_TRUE(other->Close());
        }
    }
    // Once the program in WAL mode has closed the file, nobody holds it, whatever it left beside it.
    testsupport::TempHome home;
    const fs::path file = home.path() / "c.kvd";
    MakeSqliteFile(file);
    SqliteHolder wal(file, SqliteHolder::Mode::Wal);
    ASSERT_TRUE(wal.Write());
    ASSERT_TRUE(wal.Close());
    EXPECT_TRUE(store::LockAgainstSqlite(file).has_value());
    // A file that is not there needs no lock.
    auto none = store::LockAgainstSqlite(home.path() / "new.kvd");
    ASSERT_TRUE(none.has_value());
    EXPECT_LT(none->get(), 0);
}

// While the lock is held, no connection (of this program either) can read the file, so none can
// open it in the moment before it is replaced.
TEST(SqliteHolders, NoConnectionReadsTheFileWhileTheLockIsHeld)
{
    testsupport::TempHome home;
    const fs::path file = home.path() / "c.kvd";
    MakeSqliteFile(file);
    auto locked = store::LockAgainstSqlite(file);
    ASSERT_TRUE(locked.has_value()) << locked.error().Description;
    ASSERT_GE(locked->get(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_BUSY);
    locked = shared::Descriptor();
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

namespace {

using testsupport::Leftover;

// An SQLite file with a collection's application id: what the finishing asks of a collection.
void MakeCollectionHeaderFile(const fs::path& file)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql = "PRAGMA application_id=" + std::to_string(store::dao::CollectionApplicationId) +
                            "; CREATE TABLE t(x); INSERT INTO t VALUES(1)";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

std::string BytesOrNone(const fs::path& file)
{
    return fs::exists(file) ? testsupport::ReadFileBytes(file) : std::string("(none)");
}

} // namespace

// What a tool that ended left beside a collection is finished the way SQLite finishes it: the row it
// committed is kept, the rows it had under way are gone, and nothing is pending afterwards. The
// killed tools' files alone are not the whole collection: a copy of them lacks the committed row
// or holds part of the change under way.
TEST(SqliteHolders, WhatAToolThatEndedLeftIsFinishedAsSqliteFinishesIt)
{
    struct Case
    {
        const char* what;
        Leftover left;
        const char* finished; // the leftover named as finished; empty: nothing was pending
    };
    const Case cases[] = {
        {"killed in WAL mode", Leftover::KilledInWal, "-wal"},
        {"killed with a hot journal", Leftover::KilledWithHotJournal, "-journal"},
        {"ended in persist mode", Leftover::PersistJournal, ""},
        {"ended in truncate mode", Leftover::TruncateJournal, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const fs::path file = home.path() / "c.kvd";
        MakeCollectionHeaderFile(file);
        testsupport::LeaveAsATool(file, c.left);
        const std::string name = c.finished;
        if (!name.empty()) {
            ASSERT_EQ(store::PendingChangesBeside(file), std::vector<fs::path>{file.string() + name});
            const fs::path alone = home.path() / "alone.kvd";
            fs::copy_file(file, alone);
            EXPECT_TRUE(testsupport::IntegrityOf(alone) != "ok" || testsupport::OtherToolRows(alone) != 1)
                << "the file alone is the whole collection: the case shows nothing";
        } else {
            EXPECT_TRUE(fs::exists(file.string() + "-journal"));
            EXPECT_TRUE(store::PendingChangesBeside(file).empty());
        }
        const std::string bytes = testsupport::ReadFileBytes(file);

        auto finished = store::FinishChangesLeftBeside(file);
        ASSERT_TRUE(finished.has_value()) << finished.error().Description;
        if (name.empty()) {
            EXPECT_TRUE(finished->empty());
            EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "a file with nothing pending was changed";
        } else {
            EXPECT_EQ(*finished, std::vector<fs::path>{file.string() + name});
        }
        EXPECT_TRUE(store::PendingChangesBeside(file).empty());
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
        EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
        EXPECT_EQ(testsupport::OtherToolRows(file), 1);
    }
}

// A change under way of a program that still has the file open is that program's: nothing is
// finished or changed while it holds the file, and once it has committed nothing is pending. A file
// that is no collection is not Korvalo's to change.
TEST(SqliteHolders, AChangeUnderWayOrAnotherProgramsFileIsLeftAlone)
{
    {
        testsupport::TempHome home;
        const fs::path file = home.path() / "c.kvd";
        MakeCollectionHeaderFile(file);
        testsupport::ToolMidChange tool(file);
        ASSERT_EQ(store::PendingChangesBeside(file), std::vector<fs::path>{file.string() + "-journal"});
        const std::string bytes = testsupport::ReadFileBytes(file);
        const std::string journal = BytesOrNone(file.string() + "-journal");
        auto finished = store::FinishChangesLeftBeside(file);
        ASSERT_FALSE(finished.has_value());
        EXPECT_EQ(finished.error().Number, store::dao::ErrorNumber::FileInUse);
        EXPECT_EQ(finished.error().Description,
                  store::ChangeBesideHeldMessage(file, {fs::path(file.string() + "-journal")}));
        EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes);
        EXPECT_TRUE(BytesOrNone(file.string() + "-journal") == journal);
        ASSERT_TRUE(tool.Commit());
        finished = store::FinishChangesLeftBeside(file);
        ASSERT_TRUE(finished.has_value()) << finished.error().Description;
        EXPECT_TRUE(finished->empty());
        EXPECT_EQ(testsupport::OtherToolRows(file), 301);
    }
    {
        // A program in WAL mode whose committed change is in its log alone.
        testsupport::TempHome home;
        const fs::path file = home.path() / "c.kvd";
        MakeCollectionHeaderFile(file);
        SqliteHolder wal(file, SqliteHolder::Mode::Wal);
        ASSERT_TRUE(wal.Write());
        const std::string log = BytesOrNone(file.string() + "-wal");
        auto finished = store::FinishChangesLeftBeside(file);
        ASSERT_FALSE(finished.has_value());
        EXPECT_EQ(finished.error().Number, store::dao::ErrorNumber::FileInUse);
        EXPECT_TRUE(BytesOrNone(file.string() + "-wal") == log);
        EXPECT_TRUE(wal.Close());
    }
    testsupport::TempHome home;
    const fs::path file = home.path() / "other.db";
    MakeSqliteFile(file);
    testsupport::LeaveAsATool(file, Leftover::KilledWithHotJournal);
    const std::string bytes = testsupport::ReadFileBytes(file);
    const std::string journal = BytesOrNone(file.string() + "-journal");
    auto finished = store::FinishChangesLeftBeside(file);
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error().Number, store::dao::ErrorNumber::UnrecognizedFormat);
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes);
    EXPECT_TRUE(BytesOrNone(file.string() + "-journal") == journal);
}
