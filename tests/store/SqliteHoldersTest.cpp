#include "store/SqliteHolders.h"

#include "store/dao/Connection.h"
#include "support/SqliteFiles.h"
#include "support/SqliteLeftovers.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
        {"a connection that has read nothing yet", SqliteHolder::Mode::Unread, false},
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
        EXPECT_TRUE(finished->SetAside.empty());
        if (name.empty()) {
            EXPECT_TRUE(finished->Finished.empty());
            EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "a file with nothing pending was changed";
        } else {
            EXPECT_EQ(finished->Finished, std::vector<fs::path>{file.string() + name});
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
        EXPECT_TRUE(finished->Finished.empty());
        EXPECT_TRUE(finished->SetAside.empty());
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

namespace {

// Puts a new collection file in file's place as a save does: in the default journal mode, and
// larger than the old one, with its own table "saved" first.
void ReplaceAsASave(const fs::path& file)
{
    const fs::path made(file.string() + ".tmp~");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
    const std::string sql = "PRAGMA application_id=" + std::to_string(store::dao::CollectionApplicationId) +
                            "; CREATE TABLE saved(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 50) INSERT INTO saved SELECT randomblob(2000) FROM n;"
                            "CREATE TABLE t(x); INSERT INTO t VALUES(1)";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    fs::rename(made, file);
}

// The rows of the saved file's own table, -1 when SQLite cannot read them.
long long SavedRows(const fs::path& file) { return testsupport::CountInFile(file, "SELECT count(*) FROM saved"); }

// Sets or clears the file's append-only flag; false where the file system or the process's rights
// do not allow it.
bool SetAppendOnly(const fs::path& file, bool on)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

// A session that opened the collection in WAL mode and read nothing, so that no lock showed it,
// writes after a save has put a new file (in the default mode) in its place: its change lies in
// "-wal" for the old file, and SQLite would play it into the new one and spoil it. While the
// session has it open it is the session's; once it has quit, the log and its "-shm" are set aside
// under names of their own that take the place of no file, and the saved file is left whole.
TEST(SqliteHolders, ALogWrittenForTheReplacedFileIsSetAsideNeverPlayedIn)
{
    struct Case
    {
        const char* what;
        const char* taken; // a file of the user's already under a name the log could take
        bool shm;          // the "-shm" is still beside the log
        std::vector<std::string> aside;
    };
    const Case cases[] = {
        {"no name taken", nullptr, true, {"-wal.set-aside", "-shm.set-aside"}},
        {"a log set aside before", "-wal.set-aside", true, {"-wal.set-aside-2", "-shm.set-aside-2"}},
        {"a shared-memory file set aside before", "-shm.set-aside", true, {"-wal.set-aside-2", "-shm.set-aside-2"}},
        {"the log without its -shm", nullptr, false, {"-wal.set-aside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const fs::path file = home.path() / "c.kvd";
        const std::string wal = file.string() + "-wal";
        const std::string shm = file.string() + "-shm";
        MakeCollectionHeaderFile(file);
        if (c.taken)
            home.Write(std::string("c.kvd") + c.taken, "the user's own");
        testsupport::LeaveStrayLog(
            file, [&] { ReplaceAsASave(file); },
            [&] {
                const std::string log = BytesOrNone(wal);
                auto refused = store::FinishChangesLeftBeside(file);
                ASSERT_FALSE(refused.has_value());
                EXPECT_EQ(refused.error().Number, store::dao::ErrorNumber::FileInUse);
                EXPECT_TRUE(BytesOrNone(wal) == log);
            });
        ASSERT_FALSE(HasFatalFailure());
        if (!c.shm)
            fs::remove(shm);
        EXPECT_TRUE(store::HasStrayLogBeside(file));
        EXPECT_EQ(store::PendingChangesBeside(file), std::vector<fs::path>{wal});
        {
            const fs::path alone = home.path() / "alone.kvd";
            fs::copy_file(file, alone);
            fs::copy_file(wal, alone.string() + "-wal");
            EXPECT_TRUE(testsupport::IntegrityOf(alone) != "ok" || SavedRows(alone) != 50)
                << "SQLite plays the log in harmlessly: the case shows nothing";
        }
        const std::string bytes = testsupport::ReadFileBytes(file);
        const std::string log = testsupport::ReadFileBytes(wal);
        const std::string shmBytes = BytesOrNone(shm);

        auto done = store::FinishChangesLeftBeside(file);
        ASSERT_TRUE(done.has_value()) << done.error().Description;
        EXPECT_TRUE(done->Finished.empty());
        std::vector<fs::path> aside;
        for (const std::string& suffix : c.aside)
            aside.push_back(file.string() + suffix);
        ASSERT_EQ(done->SetAside, aside);
        EXPECT_TRUE(testsupport::ReadFileBytes(aside[0]) == log);
        if (c.shm) {
            EXPECT_TRUE(testsupport::ReadFileBytes(aside[1]) == shmBytes);
        }
        if (c.taken) {
            EXPECT_EQ(testsupport::ReadFileBytes(file.string() + c.taken), "the user's own");
        }
        EXPECT_FALSE(fs::exists(wal));
        EXPECT_FALSE(fs::exists(shm));
        EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "the saved file changed";
        EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
        EXPECT_EQ(SavedRows(file), 50);
        EXPECT_EQ(testsupport::OtherToolRows(file), -1);
        const std::string remark = store::StrayLogSetAsideRemark(file, done->SetAside);
        for (const fs::path& name : aside)
            EXPECT_NE(remark.find(name.string()), std::string::npos) << remark;

        auto again = store::FinishChangesLeftBeside(file);
        ASSERT_TRUE(again.has_value()) << again.error().Description;
        EXPECT_TRUE(again->Finished.empty());
        EXPECT_TRUE(again->SetAside.empty());
    }

    // A file that is no collection is not Korvalo's to change, stray log or not.
    testsupport::TempHome home;
    const fs::path file = home.path() / "other.db";
    MakeSqliteFile(file);
    testsupport::LeaveStrayLog(file, [&] {
        const fs::path made = home.path() / "new.db";
        MakeSqliteFile(made);
        fs::rename(made, file);
    });
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = BytesOrNone(file.string() + "-wal");
    auto refused = store::FinishChangesLeftBeside(file);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().Number, store::dao::ErrorNumber::UnrecognizedFormat);
    EXPECT_TRUE(BytesOrNone(file.string() + "-wal") == log);
    EXPECT_FALSE(fs::exists(file.string() + "-wal.set-aside"));
}

// A -shm that may not be renamed (another user's in a folder with the sticky bit; here one
// marked append-only, which keeps root from renaming it too): the log is set aside all the
// same, the opening is refused with what is left to do, and the next opening goes on.
TEST(SqliteHolders, ALogWhoseShmMayNotBeMovedIsSetAsideAndTheNextOpeningGoesOn)
{
    testsupport::TempHome home;
    const fs::path file = home.path() / "c.kvd";
    const std::string shm = file.string() + "-shm";
    MakeCollectionHeaderFile(file);
    testsupport::LeaveStrayLog(file, [&] { ReplaceAsASave(file); });
    ASSERT_FALSE(HasFatalFailure());
    if (!SetAppendOnly(shm, true))
        GTEST_SKIP() << "no file here can be kept from being renamed";
    const std::string log = testsupport::ReadFileBytes(file.string() + "-wal");
    auto refused = store::FinishChangesLeftBeside(file);
    SetAppendOnly(shm, false);
    ASSERT_FALSE(refused.has_value());
    const std::string& message = refused.error().Description;
    EXPECT_NE(message.find("it is set aside as " + file.string() + "-wal.set-aside, but " + shm +
                           " could not be renamed to " + shm + ".set-aside"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("try again, and it opens."), std::string::npos) << message;
    EXPECT_EQ(message.find("move that log away"), std::string::npos) << message;
    EXPECT_TRUE(testsupport::ReadFileBytes(file.string() + "-wal.set-aside") == log);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_TRUE(fs::exists(shm));
    auto again = store::FinishChangesLeftBeside(file);
    ASSERT_TRUE(again.has_value()) << again.error().Description;
    EXPECT_TRUE(again->SetAside.empty());
    EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
    EXPECT_EQ(SavedRows(file), 50);
}
