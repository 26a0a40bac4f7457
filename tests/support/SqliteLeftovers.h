#pragma once
// What a database tool leaves beside a collection file when it ends: killed in the middle of its
// work (a write-ahead log, a hot journal), ended normally in a journal mode that keeps its journal,
// or still running in the middle of a change. Each tool is a child process with its own
// connection, so that its locks are another process's and go as a killed process's do.

#include "support/SqliteFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The tool's work: it makes a table of its own, "other_tool", and commits one row, 'committed', to
// it; the cases that stop in the middle of a change have more rows under way, enough that SQLite
// has written some of them out before the commit (into the collection file, or into the log).
enum class Leftover {
    KilledInWal,          // WAL mode, autocheckpoint off: the committed row lies in "-wal" alone
    KilledWithHotJournal, // the default mode: the file holds part of the change, "-journal" the old pages
    PersistJournal,       // journal_mode=PERSIST, ended normally: "-journal" with a zeroed header
    TruncateJournal,      // journal_mode=TRUNCATE, ended normally: an empty "-journal"
};

namespace leftovers {

// The committed part also frees pages of a scratch table, which the change under way then takes
// and writes over: the file without its journal is damaged, as a real tool's often is.
inline const char* CommittedRow =
    "CREATE TABLE IF NOT EXISTS other_tool(x); INSERT INTO other_tool VALUES('committed');"
    "CREATE TABLE scratch(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
    "INSERT INTO scratch SELECT randomblob(3000) FROM n; DROP TABLE scratch;";
// Rows under way that do not fit a cache of five pages, so SQLite writes pages before the commit.
inline const char* ChangeUnderWay =
    "PRAGMA cache_size=5; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
    "INSERT INTO other_tool SELECT randomblob(4000) FROM n;";

} // namespace leftovers

// Runs the tool on file and returns once it has ended: the killed ones end without closing their
// connection, as kill -9 ends them.
inline void LeaveAsATool(const std::filesystem::path& file, Leftover kind)
{
    std::string sql;
    bool closes = false;
    switch (kind) {
    case Leftover::KilledInWal:
        sql = std::string("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;") + leftovers::CommittedRow +
              leftovers::ChangeUnderWay;
        break;
    case Leftover::KilledWithHotJournal: sql = std::string(leftovers::CommittedRow) + leftovers::ChangeUnderWay; break;
    case Leftover::PersistJournal:
        sql = std::string("PRAGMA journal_mode=PERSIST;") + leftovers::CommittedRow;
        closes = true;
        break;
    case Leftover::TruncateJournal:
        sql = std::string("PRAGMA journal_mode=TRUNCATE;") + leftovers::CommittedRow;
        closes = true;
        break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
            ::_exit(2);
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(3);
        if (closes && sqlite3_close(db) != SQLITE_OK)
            ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the tool failed on " << file;
}

// A tool that is in the middle of a change to file, with part of it written into the file and
// its hot journal beside it, until the test lets it commit and close.
class ToolMidChange : public SqliteHolder
{
public:
    explicit ToolMidChange(const std::filesystem::path& file)
        : SqliteHolder(file, std::string(leftovers::CommittedRow) + leftovers::ChangeUnderWay, true)
    {
    }

    // Commits the change and closes the connection; true when the tool ended well.
    bool Commit() { return Close(); }
};

// Switches file to WAL mode, as "sqlite3 file 'PRAGMA journal_mode=WAL'" does: the header says so
// from now on, and nothing is left beside the file once the tool has closed it.
inline void SwitchToWal(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal"));
}

// What a "sqlite3 file" session leaves when it opened file in WAL mode and read nothing (so no lock
// showed it), save then put a new file in its place, and the session wrote (a row of its own table,
// "other_tool") and quit: SQLite wrote that change into "<file>-wal" by name, for the old file, and
// left it there with its "-shm". whileOpen runs after the write, before the session quits.
inline void LeaveStrayLog(const std::filesystem::path& file, const std::function<void()>& save,
                          const std::function<void()>& whileOpen = {})
{
    SwitchToWal(file);
    SqliteHolder session(file, SqliteHolder::Mode::Unread);
    save();
    ASSERT_TRUE(session.Write());
    if (whileOpen)
        whileOpen();
    ASSERT_TRUE(session.Close());
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-shm"));
}

// The rows of the tool's table in file, read straight from SQLite: -1 when there is no such table.
inline long long OtherToolRows(const std::filesystem::path& file)
{
    return CountInFile(file, "SELECT count(*) FROM other_tool");
}

} // namespace testsupport
