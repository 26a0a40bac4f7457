// The statements of a Database: values bound, rows stepped, the statement cache.
#include "store/dao/Database.h"

#include "store/dao/DatabaseInternal.h"

#include <cctype>

namespace store::dao {

// Binds one Value to the 1-based parameter index by the alternative it holds: a 64-bit integer, a
// double, a string as text, and anything else as NULL. SQLITE_TRANSIENT makes SQLite copy the text
// at once, so the Value may go away before the statement steps.
void Bind(sqlite3_stmt* stmt, int index, const Value& value)
{
    const auto& raw = value.Raw();
    if (const auto* i = std::get_if<std::int64_t>(&raw))
        sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&raw))
        sqlite3_bind_double(stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&raw))
        sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(stmt, index);
}

// Binds the values in order to ?1, ?2 and so on, and stops when either the parameters or the
// values run out. A statement with three parameters and two values gets only ?1 and ?2 bound here,
// and extra values are ignored without an error. Execute passes every statement of a script
// through this, so each statement takes its parameters from the start of the same list.
void BindAll(sqlite3_stmt* stmt, const std::vector<Value>& params)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i)
        Bind(stmt, i + 1, params[static_cast<std::size_t>(i)]);
}

namespace {

// The text of a column, valid until the statement steps on.
std::string_view ColumnText(sqlite3_stmt* stmt, int column)
{
    // The text is fetched before its length, so that sqlite3_column_bytes counts the bytes of that
    // same text. A NULL column gives a null pointer and so an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string_view();
}

} // namespace

// Chooses by the type stored in this row, not by the declared type of the column, so BLOB values
// fall to the default and come back as text. The Value holds its own copy, so it stays good after
// the statement steps on.
Value ColumnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, column));
    case SQLITE_NULL: return Value();
    default: return Value(std::string(ColumnText(stmt, column)));
    }
}

namespace {

// True for a null pointer and for text that is nothing but whitespace, so a statement followed
// only by " " counts as standing alone.
bool IsBlank(const char* text)
{
    for (; text && *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// Checks only the first word after leading whitespace, case-blind. "  insert into t" counts, but a
// statement that opens with WITH or with a comment does not, so Execute touches every table after
// it.
bool IsInsert(const char* sql)
{
    while (sql && std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    return sql && sqlite3_strnicmp(sql, "INSERT", 6) == 0;
}

} // namespace

// Steps until SQLITE_DONE. Rows are appended to out->Rows, which is not cleared, while the column
// names are read afresh. On an error code, the rows read so far stay in out.
Status RunStatement(Connection& c, sqlite3_stmt* stmt, const std::vector<Value>& params, QueryResult* out)
{
    StatementUse use(stmt);
    BindAll(stmt, params);
    if (out) {
        out->Columns.clear();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            out->Columns.emplace_back(sqlite3_column_name(stmt, i));
    }
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return {};
        if (rc != SQLITE_ROW)
            return tl::unexpected(SqliteError(c.db, rc, "Running a statement"));
        if (out) {
            std::vector<Value> row;
            const int columns = sqlite3_column_count(stmt);
            row.reserve(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i)
                row.push_back(ColumnValue(stmt, i));
            out->Rows.push_back(std::move(row));
        }
    }
}

Result<QueryResult> RunQuery(Connection& c, std::string_view sql, const std::vector<Value>& params)
{
    auto stmt = c.Prepare(sql);
    if (!stmt)
        return tl::unexpected(stmt.error());
    QueryResult result;
    if (auto st = RunStatement(c, *stmt, params, &result); !st)
        return tl::unexpected(st.error());
    return result;
}

Result<std::int64_t> Database::Execute(std::string_view sql, std::initializer_list<Value> params)
{
    return Execute(sql, std::vector<Value>(params));
}

// A text that prepares as a single statement is kept in the cache under its exact text, and the
// call returns the rows that statement changed. Any other text runs as a script, and the changes
// of its statements are summed.
Result<std::int64_t> Database::Execute(std::string_view sql, const std::vector<Value>& params)
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    Connection& c = *conn_;
    // Inserts tell the recordsets of their table through the update hook; anything else may
    // change any table (a DELETE without WHERE bypasses the hook) or the schema.
    auto afterwards = [&c](sqlite3_stmt* stmt) {
        if (!IsInsert(sqlite3_sql(stmt)))
            c.TouchAll();
    };
    // One statement, as the writers send row after row, runs from the statement cache.
    std::string text(sql);
    sqlite3_stmt* single = nullptr;
    if (auto it = c.cache.find(text); it != c.cache.end()) {
        single = it->second;
    } else {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v3(c.db, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                    &tail);
        if (rc != SQLITE_OK)
            return tl::unexpected(SqliteError(c.db, rc, "Preparing a statement"));
        // A text with more after its first statement is not cached: that statement is finalized
        // and the script loop below prepares the whole text again from its start. An empty text
        // gives no statement, runs as an empty script and returns zero.
        if (stmt && IsBlank(tail)) {
            c.Keep(text, stmt);
            single = stmt;
        } else {
            sqlite3_finalize(stmt);
        }
    }
    if (single) {
        auto st = RunStatement(c, single, params, nullptr);
        // Runs before the error check, so the recordsets are told even when the step failed.
        afterwards(single);
        if (!st)
            return tl::unexpected(st.error());
        return static_cast<std::int64_t>(sqlite3_changes(c.db));
    }

    // A script of several statements (fixtures, schema scripts) runs statement by statement.
    const char* rest = text.c_str();
    std::int64_t changes = 0;
    while (rest && *rest) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(c.db, rest, -1, &stmt, &tail);
        if (rc != SQLITE_OK) {
            // Earlier statements of the script may already have run, so every table is touched
            // before the error is returned.
            c.TouchAll();
            return tl::unexpected(SqliteError(c.db, rc, "Preparing a statement"));
        }
        rest = tail;
        // A stretch of only whitespace or comments prepares to no statement, and the loop goes on
        // from its tail.
        if (!stmt)
            continue;
        auto st = RunStatement(c, stmt, params, nullptr);
        changes += sqlite3_changes(c.db);
        afterwards(stmt);
        sqlite3_finalize(stmt);
        if (!st)
            return tl::unexpected(st.error());
    }
    return changes;
}

Result<QueryResult> Database::Query(std::string_view sql, std::initializer_list<Value> params) const
{
    return Query(sql, std::vector<Value>(params));
}

Result<QueryResult> Database::Query(std::string_view sql, const std::vector<Value>& params) const
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    return RunQuery(*conn_, sql, params);
}

int RowView::Columns() const { return sqlite3_column_count(static_cast<sqlite3_stmt*>(stmt_)); }

RowView::Kind RowView::KindOf(int column) const
{
    switch (sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), column)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Double;
    case SQLITE_NULL: return Kind::Null;
    default: return Kind::Text;
    }
}

std::int64_t RowView::Integer(int column) const
{
    return sqlite3_column_int64(static_cast<sqlite3_stmt*>(stmt_), column);
}

double RowView::Double(int column) const { return sqlite3_column_double(static_cast<sqlite3_stmt*>(stmt_), column); }

// The view points into the statement, so it is good only until onRow returns or the statement
// steps on.
std::string_view RowView::Text(int column) const { return ColumnText(static_cast<sqlite3_stmt*>(stmt_), column); }

Value RowView::Get(int column) const { return ColumnValue(static_cast<sqlite3_stmt*>(stmt_), column); }

// Calls onRow for each row until onRow returns false, which stops the run without an error. The
// statement is finalized on every path once it has been prepared.
Status Database::QueryEach(std::string_view sql, const std::vector<Value>& params,
                           const std::function<bool(const RowView&)>& onRow) const
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    // A statement of its own, outside the cache: onRow may run other statements, and those may
    // clear the cache.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(conn_->db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    // A text that holds no statement prepares to null and is reported as an error, not as zero
    // rows.
    if (rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return tl::unexpected(SqliteError(conn_->db, rc, "Preparing a statement"));
    }
    BindAll(stmt, params);
    const RowView row(stmt);
    Status result;
    for (;;) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            result = tl::unexpected(SqliteError(conn_->db, rc, "Running a statement"));
            break;
        }
        if (!onRow(row))
            break;
    }
    sqlite3_finalize(stmt);
    return result;
}

} // namespace store::dao
