#pragma once
// Collection files as other programs and the disk leave them: one that another program has open
// through SQLite, one with a damaged table, and SQLite's own word on whether a file is whole.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Another program that has a collection file open through SQLite: a child process with one
// connection, so that its locks are another process's, as a database tool's would be. The test
// says when it writes and when it closes.
class SqliteHolder
{
public:
    enum class Mode {
        Wal,          // switched to WAL journal mode, idle between transactions
        Reading,      // the default journal mode, inside a read transaction (a SHARED lock)
        Writing,      // the default journal mode, inside a write transaction (a RESERVED lock)
        RollbackIdle, // the default journal mode, no transaction: it holds no lock
        Unread        // opened and nothing read yet, as a "sqlite3 file" session waiting for its first
                      // command: it holds no lock and, in a file in WAL mode, has no "-shm" open
    };

    // Opens file in the child and returns once the connection is in its mode.
    SqliteHolder(const std::filesystem::path& file, Mode mode)
        : SqliteHolder(file, SetUpOf(mode), mode == Mode::Reading || mode == Mode::Writing)
    {
    }

    // The same for a connection that ran setUp, which may leave a transaction open: with
    // commitAtClose, Close commits it before it closes the connection.
    SqliteHolder(const std::filesystem::path& file, const std::string& setUp, bool commitAtClose)
    {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            ::_exit(Child(file, setUp, commitAtClose, toChild[0], toParent[1]));
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        command_ = toChild[1];
        answer_ = toParent[0];
        EXPECT_EQ(Answer(), 'r') << "the other program could not open " << file;
    }

    ~SqliteHolder() { Close(); }
    SqliteHolder(const SqliteHolder&) = delete;
    SqliteHolder& operator=(const SqliteHolder&) = delete;

    // The other program's next change: it adds a row to a table of its own ("other_tool"), and
    // keeps the connection open. True when SQLite took the change.
    bool Write()
    {
        if (!Send('w'))
            return false;
        return Answer() == 'o';
    }

    // Closes the connection and ends the child; true when it ended well.
    bool Close()
    {
        if (child_ <= 0)
            return true;
        Send('q');
        ::close(command_);
        ::close(answer_);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t child_ = -1;
    int command_ = -1;
    int answer_ = -1;

    bool Send(char c) { return child_ > 0 && ::write(command_, &c, 1) == 1; }

    char Answer()
    {
        char c = 0;
        return ::read(answer_, &c, 1) == 1 ? c : '\0';
    }

    static std::string SetUpOf(Mode mode)
    {
        switch (mode) {
        case Mode::Wal: return "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_master";
        case Mode::Reading: return "BEGIN; SELECT count(*) FROM sqlite_master";
        case Mode::Writing: return "BEGIN IMMEDIATE";
        case Mode::RollbackIdle: break;
        case Mode::Unread: return "";
        }
        return "SELECT count(*) FROM sqlite_master";
    }

    static int Child(const std::filesystem::path& file, const std::string& setUp, bool commitAtClose, int in, int out)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
            return 2;
        sqlite3_busy_timeout(db, 2000);
        if (sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return 3;
        char c = 'r';
        if (::write(out, &c, 1) != 1)
            return 4;
        while (::read(in, &c, 1) == 1 && c == 'w') {
            const int rc = sqlite3_exec(db,
                                        "CREATE TABLE IF NOT EXISTS other_tool(x);"
                                        "INSERT INTO other_tool VALUES(randomblob(6000))",
                                        nullptr, nullptr, nullptr);
            c = rc == SQLITE_OK ? 'o' : 'f';
            if (::write(out, &c, 1) != 1)
                return 4;
        }
        if (commitAtClose && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 6;
        return sqlite3_close(db) == SQLITE_OK ? 0 : 5;
    }
};

// The number a counting query gives on a database file, read straight from SQLite; -1 when the
// file or the query fails.
inline long long CountInFile(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    long long count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// "ok" when SQLite finds file whole and, in a collection, every map has its frag table; otherwise
// what is wrong.
inline std::string IntegrityOf(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) {
            result = sqlite3_errmsg(db);
        } else {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (result.empty())
                result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
        // A map whose frags are gone is damage integrity_check cannot see: its pages may be whole.
        if (result == "ok" &&
            sqlite3_prepare_v2(db,
                               "SELECT count(*) FROM Maps WHERE CAST(MapID AS TEXT) NOT IN "
                               "(SELECT name FROM sqlite_master WHERE type = 'table')",
                               -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) > 0)
            result = std::to_string(sqlite3_column_int64(stmt, 0)) + " maps without their frag tables";
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Overwrites the first page of table in file (for the options table "kv_properties", the first
// page after the file's header page) with bytes no page holds, as a disk that loses a page does.
inline void DamageTable(const std::filesystem::path& file, const std::string& table)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    long long page = 0;
    long long pageSize = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name=?1",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            page = sqlite3_column_int64(stmt, 0);
            pageSize = sqlite3_column_int64(stmt, 1);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    ASSERT_GT(page, 1) << "no table " << table << " in " << file;
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp((page - 1) * pageSize);
    out << std::string(static_cast<std::size_t>(pageSize), '\x5a');
    ASSERT_TRUE(out.good());
}

} // namespace testsupport
