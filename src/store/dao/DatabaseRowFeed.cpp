// InsertRows: the rows of one call fed to one INSERT statement through the function kv_rows.
#include "store/dao/Database.h"

#include "store/dao/DatabaseInternal.h"

#include <new>
#include <optional>

namespace store::dao {

// What InsertRows hands to its statement: the rows, made one at a time as the statement reads them.
struct RowFeed
{
    std::size_t rowCount = 0;
    const std::function<void(std::size_t row, RowValues& values)>* fill = nullptr;
    RowValues values;
    std::optional<Error> refused; // our own reason for stopping the statement

    RowFeed(std::size_t width, std::size_t rows, const std::function<void(std::size_t, RowValues&)>& f,
            std::string_view table)
        : rowCount(rows), fill(&f), values(width), table_(table)
    {
    }

    // Makes row r current; false when its values do not fit the fields.
    bool Load(std::size_t r)
    {
        values.count_ = 0;
        (*fill)(r, values);
        if (values.count_ == values.slots_.size())
            return true;
        refused = Error{ErrorNumber::Generic, "A row for table '" + table_ + "' does not have " +
                                                  std::to_string(values.slots_.size()) + " values."};
        return false;
    }

    // Column column of the current row as the result of context.
    void Result(sqlite3_context* context, int column) const
    {
        const auto& slots = values.slots_;
        if (column < 0 || static_cast<std::size_t>(column) >= slots.size()) {
            sqlite3_result_null(context);
            return;
        }
        const auto& slot = slots[static_cast<std::size_t>(column)];
        switch (slot.kind) {
        case RowValues::Kind::Integer: sqlite3_result_int64(context, slot.integer); break;
        case RowValues::Kind::Digits:
            // The digit store outlives the statement's run (see InsertRows).
            sqlite3_result_text(context, slot.digits.data(), static_cast<int>(slot.digits.size()), SQLITE_STATIC);
            break;
        case RowValues::Kind::Double: sqlite3_result_double(context, slot.real); break;
        case RowValues::Kind::Text:
            sqlite3_result_text(context, slot.text.data(), static_cast<int>(slot.text.size()), SQLITE_TRANSIENT);
            break;
        case RowValues::Kind::Null: sqlite3_result_null(context); break;
        }
    }

private:
    std::string table_;
};

void RowValues::MoreDigitsRoom()
{
    constexpr std::size_t blockBytes = 64 * 1024;
    digitBlocks_.push_back(std::make_unique<char[]>(blockBytes));
    digitsAt_ = digitBlocks_.back().get();
    digitsEnd_ = digitsAt_ + blockBytes;
}

void RowValues::Text(std::string_view value)
{
    if (Slot* s = Next()) {
        s->kind = Kind::Text;
        s->text.assign(value);
    }
}
void RowValues::Null()
{
    if (Slot* s = Next())
        s->kind = Kind::Null;
}
void RowValues::Add(const Value& value)
{
    const auto& raw = value.Raw();
    if (const auto* i = std::get_if<std::int64_t>(&raw)) {
        Integer(*i);
    } else if (const auto* d = std::get_if<double>(&raw)) {
        if (Slot* s = Next()) {
            s->kind = Kind::Double;
            s->real = *d;
        }
    } else if (const auto* t = std::get_if<std::string>(&raw)) {
        Text(*t);
    } else {
        Null();
    }
}

namespace {

// The table-valued function kv_rows(feed): the rows of a RowFeed, as columns c0, c1, ... An
// INSERT ... SELECT over it stores every row of a call in one run of one statement, with no
// parameters to bind and a statement as short as a single-row INSERT. The feed can only be
// passed by sqlite3_bind_pointer; the function is refused in the schema (views, triggers) of a
// file.
constexpr const char* RowFeedPointerType = "korvalo-row-feed";

struct RowFeedCursor
{
    sqlite3_vtab_cursor base{};
    RowFeed* feed = nullptr;
    std::size_t row = 0;
};

int RowFeedConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
{
    std::string schema = "CREATE TABLE x(";
    for (std::size_t i = 0; i < Database::MaxRowFields; ++i)
        schema += "c" + std::to_string(i) + ", ";
    schema += "feed HIDDEN)";
    if (const int rc = sqlite3_declare_vtab(db, schema.c_str()); rc != SQLITE_OK)
        return rc;
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*table)
        return SQLITE_NOMEM;
    **table = sqlite3_vtab{};
    return SQLITE_OK;
}

int RowFeedDisconnect(sqlite3_vtab* table)
{
    sqlite3_free(table);
    return SQLITE_OK;
}

int RowFeedBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn == static_cast<int>(Database::MaxRowFields) &&
            constraint.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!constraint.usable)
                return SQLITE_CONSTRAINT;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 1;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT; // only ever read with its feed
}

int RowFeedOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    auto* c = new (std::nothrow) RowFeedCursor;
    if (!c)
        return SQLITE_NOMEM;
    *cursor = &c->base;
    return SQLITE_OK;
}

int RowFeedClose(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<RowFeedCursor*>(cursor);
    return SQLITE_OK;
}

int LoadRow(RowFeedCursor* c)
{
    if (!c->feed || c->row >= c->feed->rowCount || c->feed->Load(c->row))
        return SQLITE_OK;
    sqlite3_free(c->base.pVtab->zErrMsg);
    c->base.pVtab->zErrMsg = sqlite3_mprintf("%s", c->feed->refused->Description.c_str());
    return SQLITE_ERROR;
}

int RowFeedFilter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<RowFeedCursor*>(cursor);
    c->feed = argc > 0 ? static_cast<RowFeed*>(sqlite3_value_pointer(argv[0], RowFeedPointerType)) : nullptr;
    c->row = 0;
    return LoadRow(c);
}

int RowFeedNext(sqlite3_vtab_cursor* cursor)
{
    auto* c = reinterpret_cast<RowFeedCursor*>(cursor);
    ++c->row;
    return LoadRow(c);
}

int RowFeedEof(sqlite3_vtab_cursor* cursor)
{
    const auto* c = reinterpret_cast<RowFeedCursor*>(cursor);
    return !c->feed || c->row >= c->feed->rowCount;
}

int RowFeedColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    reinterpret_cast<const RowFeedCursor*>(cursor)->feed->Result(context, column);
    return SQLITE_OK;
}

int RowFeedRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<RowFeedCursor*>(cursor)->row);
    return SQLITE_OK;
}

const sqlite3_module RowFeedModule = [] {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = nullptr; // eponymous only: there is no CREATE VIRTUAL TABLE of it
    m.xConnect = RowFeedConnect;
    m.xBestIndex = RowFeedBestIndex;
    m.xDisconnect = RowFeedDisconnect;
    m.xDestroy = RowFeedDisconnect;
    m.xOpen = RowFeedOpen;
    m.xClose = RowFeedClose;
    m.xFilter = RowFeedFilter;
    m.xNext = RowFeedNext;
    m.xEof = RowFeedEof;
    m.xColumn = RowFeedColumn;
    m.xRowid = RowFeedRowid;
    return m;
}();

std::string InsertFromFeedSql(std::string_view table, std::span<const std::string_view> fields)
{
    std::string sql = "INSERT INTO " + QuoteName(table) + " (";
    for (std::size_t i = 0; i < fields.size(); ++i)
        sql += (i ? ", " : "") + QuoteName(fields[i]);
    sql += ") SELECT ";
    for (std::size_t i = 0; i < fields.size(); ++i)
        sql += (i ? ", c" : "c") + std::to_string(i);
    sql += " FROM kv_rows(?1)";
    return sql;
}

// A statement of one call, finalized when the call ends.
class OwnStatement
{
public:
    OwnStatement() = default;
    ~OwnStatement() { sqlite3_finalize(stmt_); }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    sqlite3_stmt** out() { return &stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace

Status Database::InsertRows(std::string_view table, std::span<const std::string_view> fields, std::size_t rowCount,
                            const std::function<void(std::size_t row, RowValues& values)>& fill)
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (fields.empty())
        return Fail(ErrorNumber::Generic, "Rows for table '" + std::string(table) + "' need at least one field.");
    if (fields.size() > MaxRowFields)
        return Fail(ErrorNumber::Generic, "Rows for table '" + std::string(table) + "' have more than " +
                                              std::to_string(MaxRowFields) + " fields.");
    if (rowCount == 0)
        return {};
    Connection& c = *conn_;
    if (!c.rowFeedModule) {
        if (const int rc = sqlite3_create_module_v2(c.db, "kv_rows", &RowFeedModule, nullptr, nullptr); rc != SQLITE_OK)
            return tl::unexpected(SqliteError(c.db, rc, "Preparing a statement"));
        c.rowFeedModule = true;
    }

    // The feed (with the digits the statement takes without a copy) outlives the statement.
    RowFeed feed(fields.size(), rowCount, fill, table);
    OwnStatement statement;
    const std::string sql = InsertFromFeedSql(table, fields);
    if (const int rc = sqlite3_prepare_v2(c.db, sql.c_str(), static_cast<int>(sql.size()), statement.out(), nullptr);
        rc != SQLITE_OK || !statement.get())
        return tl::unexpected(SqliteError(c.db, rc, "Preparing a statement"));
    sqlite3_bind_pointer(statement.get(), 1, &feed, RowFeedPointerType, nullptr);

    // Every row goes to the one table: its recordsets are told once, not at every row.
    sqlite3_update_hook(c.db, nullptr, nullptr);
    Status result;
    if (const int rc = sqlite3_step(statement.get()); rc != SQLITE_DONE)
        result = tl::unexpected(feed.refused ? *feed.refused : SqliteError(c.db, rc, "Adding a row"));
    sqlite3_reset(statement.get());
    sqlite3_update_hook(c.db, RowChanged, &c);
    c.TouchTable(NameKey(table));
    return result;
}

} // namespace store::dao
