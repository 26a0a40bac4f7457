#pragma once
// Inside the database layer only: the SQLite connection shared by a Database and its
// recordsets, with its statement cache and the change counters that keep recordsets current.

#include "store/dao/Database.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace store::dao {

// Our files carry this application id; any other SQLite file is not a collection.
inline constexpr int CollectionApplicationId = 0x4B564442;

std::string QuoteName(std::string_view name);
// The lower-case ASCII form that keys names the way SQLite compares them.
std::string NameKey(std::string_view name);
// Names of the layer's own tables (kv_...) and of SQLite's (sqlite_...), refused for tables of a collection.
bool ReservedName(std::string_view name);

Error SqliteError(sqlite3* db, int rc, std::string_view what);
void Bind(sqlite3_stmt* stmt, int index, const Value& value);
Value ColumnValue(sqlite3_stmt* stmt, int column);

// The page cache, in KiB, of an open collection file of fileBytes: a quarter of the file, at least
// 64 MiB and at most 256 MiB. The least holds the schema of about 200,000 frag tables; the most
// keeps a very large collection within the memory of an ordinary desktop.
std::int64_t PageCacheKiB(std::int64_t fileBytes);

struct Connection;
// The fields of a table, found case-blind; ItemNotFound when there is no such table.
Result<std::vector<FieldDef>> ReadFields(Connection& c, std::string_view table);

// Resets a statement taken from the cache when it goes out of use.
class StatementUse
{
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse()
    {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
};

struct Connection
{
    sqlite3* db = nullptr;
    std::string path;
    std::string locale;
    int depth = 0;
    bool rowFeedModule = false; // kv_rows is registered (InsertRows)
    std::int64_t cacheKiB = 0;  // the page cache last set (FitPageCache); 0 before
    std::unordered_map<std::string, sqlite3_stmt*> cache;
    // Bumped by every write to one table (tableGen) or to anything (globalGen: DDL, Execute,
    // rollback). A recordset reloads when a counter moved since it last looked.
    std::uint64_t globalGen = 1;
    std::unordered_map<std::string, std::uint64_t> tableGen;
    std::uint64_t nextGen = 2;

    ~Connection() { Close(); }
    void Close();
    void ClearCache();
    // Keeps a prepared statement in the cache under its text; a full cache is emptied first.
    void Keep(std::string sql, sqlite3_stmt* stmt);
    Result<sqlite3_stmt*> Prepare(std::string_view sql);
    Status Exec(std::string_view sql);

    std::uint64_t TableGen(const std::string& key) const
    {
        auto it = tableGen.find(key);
        return it == tableGen.end() ? 0 : it->second;
    }
    std::uint64_t TouchTable(const std::string& key) { return tableGen[key] = nextGen++; }
    void TouchAll() { globalGen = nextGen++; }
};

} // namespace store::dao
