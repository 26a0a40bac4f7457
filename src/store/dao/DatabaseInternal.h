#pragma once
// Inside the database layer only: what the source files of Database share among themselves.

#include "store/dao/Connection.h"

#include <memory>
#include <string_view>
#include <vector>

namespace store::dao {

// ObjectClosed unless c is an open connection.
Status CheckOpen(const std::shared_ptr<Connection>& c);

// Binds params to the parameters ?1, ?2, ... of stmt, as far as both go.
void BindAll(sqlite3_stmt* stmt, const std::vector<Value>& params);
// Runs a prepared statement with params to its end; out, when given, receives its rows.
Status RunStatement(Connection& c, sqlite3_stmt* stmt, const std::vector<Value>& params, QueryResult* out);
// Runs sql from the statement cache and returns its rows.
Result<QueryResult> RunQuery(Connection& c, std::string_view sql, const std::vector<Value>& params);

// The update hook of every connection: a row of table was added, changed or deleted.
void RowChanged(void* connection, int, const char*, const char* table, sqlite3_int64);

// Sizes the page cache to the file (see PageCacheKiB).
Status FitPageCache(Connection& c);

// Whether the file has a table of that name of its own (letter case ignored).
bool TableIn(Connection& c, std::string_view table);

} // namespace store::dao
