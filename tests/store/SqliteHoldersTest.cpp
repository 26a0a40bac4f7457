#include "store/SqliteHolders.h"

#include "support/SqliteFiles.h"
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
