#include "store/dao/Database.h"

#include "shared/Text.h"
#include "store/dao/Connection.h"
#include "store/dao/Recordset.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fcntl.h>
#include <new>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace store::dao {

// ---------------------------------------------------------------------------------------------
// Connection helpers

std::string QuoteName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

bool EqualsName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

std::string NameKey(std::string_view name) { return shared::AsciiLower(name); }

Error SqliteError(sqlite3* db, int rc, std::string_view what)
{
    const int primary = rc & 0xFF;
    std::string text = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (primary) {
    case SQLITE_NOTADB: return {ErrorNumber::UnrecognizedFormat, "Unrecognized database format. " + text};
    case SQLITE_CORRUPT: return {ErrorNumber::DatabaseCorrupt, "The database is damaged. " + text};
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY: return {ErrorNumber::DiskError, "Disk or network error. " + text};
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return {ErrorNumber::CannotOpenFile, "Couldn't open or lock the file. " + text};
    default: return {ErrorNumber::Generic, text};
    }
}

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

Value ColumnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, column));
    case SQLITE_NULL: return Value();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    }
    }
}

void Connection::ClearCache()
{
    for (auto& [sql, stmt] : cache)
        sqlite3_finalize(stmt);
    cache.clear();
}

void Connection::Close()
{
    ClearCache();
    if (db) {
        if (depth > 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }
    depth = 0;
    rowFeedModule = false;
    path.clear();
    locale.clear();
    TouchAll();
}

Result<sqlite3_stmt*> Connection::Prepare(std::string_view sql)
{
    if (!db)
        return Fail(ErrorNumber::ObjectClosed, "The database is closed.");
    std::string key(sql);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // Frag tables make many distinct statements over a long import; keep the cache bounded.
    if (cache.size() >= 256)
        ClearCache();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        return tl::unexpected(SqliteError(db, rc, "Preparing a statement"));
    if (!stmt)
        return Fail(ErrorNumber::Generic, "Empty statement.");
    cache.emplace(std::move(key), stmt);
    return stmt;
}

Status Connection::Exec(std::string_view sql)
{
    if (!db)
        return Fail(ErrorNumber::ObjectClosed, "The database is closed.");
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    if (message)
        sqlite3_free(message);
    if (rc != SQLITE_OK)
        return tl::unexpected(SqliteError(db, rc, "Executing a statement"));
    return {};
}

std::int64_t PageCacheKiB(std::int64_t fileBytes)
{
    constexpr std::int64_t least = 64 * 1024;
    constexpr std::int64_t most = 256 * 1024;
    return std::clamp(fileBytes / 4 / 1024, least, most);
}

// ---------------------------------------------------------------------------------------------

namespace {

bool IsBlank(const char* text)
{
    for (; text && *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// How every file is opened. The program writes only to files it can throw away: the working
// copy, made anew from the user's file at every opening, and new files that replace the user's
// file only once they are complete (CopyTo and Compact flush them first). So nothing is flushed
// to the disk, and the undo record of a transaction is kept in memory: no journal file is
// written beside the database, and none is left behind by a crash to be played back into the
// next working copy. A rollback works as ever; a crash spoils the working copy only, which the
// next opening replaces.
constexpr std::string_view DisposableFilePragmas = "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;";

bool IsInsert(const char* sql)
{
    while (sql && std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    return sql && sqlite3_strnicmp(sql, "INSERT", 6) == 0;
}

void RowChanged(void* connection, int, const char*, const char* table, sqlite3_int64)
{
    auto* c = static_cast<Connection*>(connection);
    c->TouchTable(NameKey(table));
}

bool ReservedName(std::string_view name)
{
    const std::string key = NameKey(name);
    return key.rfind("kv_", 0) == 0 || key.rfind("sqlite_", 0) == 0;
}

std::string TypeSql(const FieldDef& def)
{
    switch (def.Type) {
    case FieldType::Boolean: return "BOOLEAN";
    case FieldType::Integer: return "SMALLINT";
    case FieldType::Long:
        if (!def.AutoIncrement)
            return "INTEGER";
        return def.NumbersFromLastRow ? "INTEGER PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    case FieldType::Double: return "DOUBLE";
    case FieldType::Text:
        return "VARCHAR(" + std::to_string(def.Size > 0 ? def.Size : DefaultTextSize) + ") COLLATE NOCASE";
    case FieldType::Memo: return "TEXT COLLATE NOCASE";
    }
    return "TEXT";
}

std::string LiteralSql(const Value& v)
{
    if (v.IsNull())
        return "NULL";
    if (v.IsText())
        return "'" + [&] {
            std::string s;
            for (char c : v.AsText()) {
                if (c == '\'')
                    s += '\'';
                s += c;
            }
            return s;
        }() + "'";
    return v.AsText();
}

Result<std::string> FieldSql(const FieldDef& def)
{
    if (def.Name.empty())
        return Fail(ErrorNumber::InvalidName, "A field needs a name.");
    if (def.AutoIncrement && def.Type != FieldType::Long)
        return Fail(ErrorNumber::Generic, "Only a Long field can count rows: '" + def.Name + "'.");
    std::string sql = QuoteName(def.Name) + " " + TypeSql(def);
    if (!def.DefaultValue.IsNull()) {
        auto converted = ConvertForField(def.DefaultValue, def.Type, def.Size, def.Name);
        if (!converted)
            return tl::unexpected(converted.error());
        sql += " DEFAULT " + LiteralSql(*converted);
    }
    return sql;
}

FieldDef ParseField(std::string name, std::string type, const Value& defaultSql, bool pk)
{
    FieldDef def;
    def.Name = std::move(name);
    type = shared::AsciiUpper(type);
    if (type == "BOOLEAN") {
        def.Type = FieldType::Boolean;
    } else if (type == "SMALLINT") {
        def.Type = FieldType::Integer;
    } else if (type == "INTEGER" || type == "INT" || type == "LONG") {
        def.Type = FieldType::Long;
        def.AutoIncrement = pk;
    } else if (type == "DOUBLE" || type == "REAL" || type == "FLOAT") {
        def.Type = FieldType::Double;
    } else if (type.rfind("VARCHAR(", 0) == 0) {
        def.Type = FieldType::Text;
        int size = 0;
        std::from_chars(type.data() + 8, type.data() + type.size(), size);
        def.Size = size > 0 ? size : DefaultTextSize;
    } else {
        def.Type = FieldType::Memo;
    }
    // The default is kept as SQL text: a quoted text or a number.
    if (defaultSql.IsText()) {
        std::string s = defaultSql.AsText();
        if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') {
            std::string text;
            for (std::size_t i = 1; i + 1 < s.size(); ++i) {
                text += s[i];
                if (s[i] == '\'' && i + 2 < s.size() && s[i + 1] == '\'')
                    ++i;
            }
            def.DefaultValue = Value(std::move(text));
        } else if (s != "NULL") {
            std::int64_t whole = 0;
            auto res = std::from_chars(s.data(), s.data() + s.size(), whole);
            if (res.ec == std::errc() && res.ptr == s.data() + s.size())
                def.DefaultValue = Value(whole);
            else
                def.DefaultValue = Value(Value(s).AsDouble());
        }
    }
    return def;
}

Status RunStatement(Connection& c, sqlite3_stmt* stmt, const std::vector<Value>& params, QueryResult* out)
{
    StatementUse use(stmt);
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i)
        Bind(stmt, i + 1, params[static_cast<std::size_t>(i)]);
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

// Sizes the page cache to the file. Storing a map creates its frag table, and every CREATE TABLE
// reads the whole schema table again: once that table no longer fits SQLite's default cache
// (2 MB, the schema of about 7,000 frag tables), each new map reads it from the file again, and a
// map costs more the more maps the collection holds. SQLite fills the cache only with pages it
// reads, so a small collection takes no more memory than before.
Status FitPageCache(Connection& c)
{
    auto pages = RunQuery(c, "PRAGMA page_count", {});
    auto pageSize = RunQuery(c, "PRAGMA page_size", {});
    if (!pages || !pageSize || pages->Rows.empty() || pageSize->Rows.empty())
        return Fail(ErrorNumber::Generic, "The size of the collection file could not be read.");
    const std::int64_t kib =
        PageCacheKiB(pages->Rows.front().front().AsLong() * pageSize->Rows.front().front().AsLong());
    if (kib == c.cacheKiB)
        return {};
    if (auto st = c.Exec("PRAGMA cache_size=-" + std::to_string(kib)); !st)
        return st;
    c.cacheKiB = kib;
    return {};
}

Status CheckOpen(const std::shared_ptr<Connection>& c)
{
    if (!c || !c->db)
        return Fail(ErrorNumber::ObjectClosed, "The database is closed.");
    return {};
}

// Whether the table exists (names compare case-blind, as in every statement). SQLite answers from
// its own table list; the schema table is never read, which would be read row by row: an import
// asks this for every new map of a collection that has one table per map, and an opening for
// every frag table.
bool TableIn(Connection& c, std::string_view table)
{
    if (ReservedName(table) || !c.db)
        return false;
    const std::string name(table);
    return sqlite3_table_column_metadata(c.db, "main", name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

} // namespace

// ---------------------------------------------------------------------------------------------

Database::Database() : conn_(std::make_shared<Connection>()) {}
Database::~Database()
{
    if (conn_)
        conn_->Close();
}
Database::Database(Database&& other) noexcept : conn_(std::move(other.conn_))
{
    other.conn_ = std::make_shared<Connection>();
}
Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        if (conn_)
            conn_->Close();
        conn_ = std::move(other.conn_);
        other.conn_ = std::make_shared<Connection>();
    }
    return *this;
}

bool Database::IsOpen() const { return conn_ && conn_->db; }
std::string Database::Name() const { return conn_ ? conn_->path : std::string(); }
std::string Database::Locale() const { return conn_ ? conn_->locale : std::string(); }
int Database::TransactionDepth() const { return conn_ ? conn_->depth : 0; }

void Database::Close()
{
    // Recordsets keep the old connection object and see it closed.
    if (conn_)
        conn_->Close();
    conn_ = std::make_shared<Connection>();
}

Status Database::Create(const fs::path& path, std::string_view locale)
{
    Close();
    std::error_code ec;
    if (fs::exists(path, ec))
        return Fail(ErrorNumber::DatabaseExists, "Database already exists: " + path.string());
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error e = SqliteError(db, rc, "Creating " + path.string());
        sqlite3_close_v2(db);
        fs::remove(path, ec);
        return tl::unexpected(e);
    }
    conn_->db = db;
    conn_->path = fs::absolute(path, ec).string();
    conn_->locale = std::string(locale);
    sqlite3_update_hook(db, RowChanged, conn_.get());
    Status made = conn_->Exec(std::string(DisposableFilePragmas) +
                              "BEGIN;"
                              "PRAGMA application_id=" +
                              std::to_string(CollectionApplicationId) +
                              ";"
                              "CREATE TABLE kv_properties(Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                              " Type INTEGER NOT NULL, Value);"
                              "CREATE TABLE kv_info(Key TEXT NOT NULL PRIMARY KEY, Value);"
                              "COMMIT;");
    if (made)
        made =
            RunQuery(*conn_, "INSERT INTO kv_info(Key, Value) VALUES('locale', ?1)", {Value(locale)}).map([](auto&&) {
            });
    if (made)
        made = FitPageCache(*conn_);
    if (!made) {
        conn_->Close();
        fs::remove(path, ec);
        return made;
    }
    return {};
}

Status Database::Open(const fs::path& path)
{
    Close();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return Fail(ErrorNumber::FileNotFound, "Could not find file " + path.string() + ".");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error e = SqliteError(db, rc, "Opening " + path.string());
        sqlite3_close_v2(db);
        return tl::unexpected(e);
    }
    conn_->db = db;
    conn_->path = fs::absolute(path, ec).string();
    sqlite3_update_hook(db, RowChanged, conn_.get());
    // Reading the header tells a collection of ours from any other file without writing to it.
    auto id = RunQuery(*conn_, "PRAGMA application_id", {});
    const Error notOurs{ErrorNumber::UnrecognizedFormat, "Unrecognized database format '" + path.string() + "'."};
    if (!id || id->Rows.empty() || id->Rows.front().front().AsLong() != CollectionApplicationId) {
        Error e = id ? notOurs : id.error();
        if (e.Number != ErrorNumber::UnrecognizedFormat && e.Number != ErrorNumber::DatabaseCorrupt)
            e = notOurs;
        conn_->Close();
        return tl::unexpected(e);
    }
    auto info = RunQuery(*conn_, "SELECT Value FROM kv_info WHERE Key='locale'", {});
    auto props = RunQuery(*conn_, "SELECT count(*) FROM kv_properties", {});
    if (!info || !props) {
        conn_->Close();
        return tl::unexpected(notOurs);
    }
    if (!info->Rows.empty())
        conn_->locale = info->Rows.front().front().AsText();
    if (auto st = conn_->Exec(DisposableFilePragmas); !st) {
        conn_->Close();
        return st;
    }
    if (auto st = FitPageCache(*conn_); !st) {
        conn_->Close();
        return st;
    }
    return {};
}

Result<std::vector<std::string>> Database::TableNames() const
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    auto rows = RunQuery(*conn_,
                         "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                         "ESCAPE '\\' AND name NOT LIKE 'kv\\_%' ESCAPE '\\' ORDER BY rowid",
                         {});
    if (!rows)
        return tl::unexpected(rows.error());
    std::vector<std::string> names;
    for (auto& row : rows->Rows)
        names.push_back(row.front().AsText());
    return names;
}

bool Database::TableExists(std::string_view table) const { return IsOpen() && TableIn(*conn_, table); }

Result<std::vector<FieldDef>> ReadFields(Connection& c, std::string_view table)
{
    if (!TableIn(c, table))
        return Fail(ErrorNumber::ItemNotFound,
                    "Item not found in this collection: table '" + std::string(table) + "'.");
    auto rows = RunQuery(c, "SELECT name, type, dflt_value, pk FROM pragma_table_info(?1)", {Value(table)});
    if (!rows)
        return tl::unexpected(rows.error());
    std::vector<FieldDef> fields;
    for (auto& row : rows->Rows)
        fields.push_back(ParseField(row[0].AsText(), row[1].AsText(), row[2], row[3].AsLong() == 1));
    return fields;
}

Result<std::vector<FieldDef>> Database::Fields(std::string_view table) const
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    return ReadFields(*conn_, table);
}

Status Database::CreateTable(const TableDef& def)
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (def.Name.empty() || ReservedName(def.Name))
        return Fail(ErrorNumber::InvalidName, "'" + def.Name + "' is not a valid table name.");
    if (TableExists(def.Name))
        return Fail(ErrorNumber::TableExists, "Table '" + def.Name + "' already exists.");
    if (def.Fields.empty())
        return Fail(ErrorNumber::Generic, "Table '" + def.Name + "' needs at least one field.");
    std::string sql = "CREATE TABLE " + QuoteName(def.Name) + " (";
    for (std::size_t i = 0; i < def.Fields.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (sqlite3_stricmp(def.Fields[i].Name.c_str(), def.Fields[j].Name.c_str()) == 0)
                return Fail(ErrorNumber::FieldExists, "Field '" + def.Fields[i].Name + "' is defined twice.");
        auto field = FieldSql(def.Fields[i]);
        if (!field)
            return tl::unexpected(field.error());
        sql += (i ? ", " : "") + *field;
    }
    sql += ")";
    auto st = conn_->Exec(sql);
    conn_->TouchAll();
    // The schema has grown: the cache grows with the file. A cache that could not grow costs time
    // only, so the table stands either way.
    if (st)
        (void)FitPageCache(*conn_);
    return st;
}

Status Database::AddField(std::string_view table, const FieldDef& def)
{
    auto fields = Fields(table);
    if (!fields)
        return tl::unexpected(fields.error());
    for (const auto& f : *fields)
        if (sqlite3_stricmp(f.Name.c_str(), def.Name.c_str()) == 0)
            return Fail(ErrorNumber::FieldExists, "Field '" + def.Name + "' already exists.");
    if (def.AutoIncrement)
        return Fail(ErrorNumber::Generic, "A counting field can only be made with its table.");
    auto field = FieldSql(def);
    if (!field)
        return tl::unexpected(field.error());
    auto st = conn_->Exec("ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + *field);
    conn_->TouchAll();
    return st;
}

Status Database::DeleteTable(std::string_view table)
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (!TableIn(*conn_, table))
        return Fail(ErrorNumber::ItemNotFound,
                    "Item not found in this collection: table '" + std::string(table) + "'.");
    // A cached statement on the table would keep it locked.
    conn_->ClearCache();
    auto st = conn_->Exec("DROP TABLE " + QuoteName(table));
    conn_->TouchAll();
    return st;
}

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

Result<std::int64_t> Database::Execute(std::string_view sql, std::initializer_list<Value> params)
{
    return Execute(sql, std::vector<Value>(params));
}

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
        if (stmt && IsBlank(tail)) {
            if (c.cache.size() >= 256)
                c.ClearCache();
            c.cache.emplace(text, stmt);
            single = stmt;
        } else {
            sqlite3_finalize(stmt);
        }
    }
    if (single) {
        auto st = RunStatement(c, single, params, nullptr);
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
            c.TouchAll();
            return tl::unexpected(SqliteError(c.db, rc, "Preparing a statement"));
        }
        rest = tail;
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

std::string_view RowView::Text(int column) const
{
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string_view();
}

Value RowView::Get(int column) const { return ColumnValue(static_cast<sqlite3_stmt*>(stmt_), column); }

Status Database::QueryEach(std::string_view sql, const std::vector<Value>& params,
                           const std::function<bool(const RowView&)>& onRow) const
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    // A statement of its own, outside the cache: onRow may run other statements, and those may
    // clear the cache.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(conn_->db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return tl::unexpected(SqliteError(conn_->db, rc, "Preparing a statement"));
    }
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i)
        Bind(stmt, i + 1, params[static_cast<std::size_t>(i)]);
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

Status Database::BeginTrans()
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    auto st = conn_->Exec(conn_->depth == 0 ? std::string("BEGIN") : "SAVEPOINT kv_" + std::to_string(conn_->depth));
    if (st)
        ++conn_->depth;
    return st;
}

Status Database::CommitTrans()
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (conn_->depth == 0)
        return Fail(ErrorNumber::CommitWithoutBegin, "Commit or rollback without a transaction.");
    const int level = conn_->depth - 1;
    auto st = conn_->Exec(level == 0 ? std::string("COMMIT") : "RELEASE kv_" + std::to_string(level));
    if (st)
        --conn_->depth;
    return st;
}

Status Database::Rollback()
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (conn_->depth == 0)
        return Fail(ErrorNumber::CommitWithoutBegin, "Commit or rollback without a transaction.");
    const int level = conn_->depth - 1;
    // Statements still stepping would keep the rollback from running.
    for (auto& [sql, stmt] : conn_->cache)
        sqlite3_reset(stmt);
    auto st =
        conn_->Exec(level == 0 ? std::string("ROLLBACK")
                               : "ROLLBACK TO kv_" + std::to_string(level) + "; RELEASE kv_" + std::to_string(level));
    --conn_->depth;
    conn_->TouchAll();
    return st;
}

namespace {
Result<Value> ConvertForProperty(const Value& value, FieldType type, std::string_view name)
{
    if (type == FieldType::Text || type == FieldType::Memo)
        return value.IsNull() ? value : Value(value.AsText());
    return ConvertForField(value, type, 0, name);
}
} // namespace

Status Database::CreateProperty(std::string_view name, FieldType type, const Value& value)
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (name.empty())
        return Fail(ErrorNumber::InvalidName, "A property needs a name.");
    if (GetProperty(name))
        return Fail(ErrorNumber::ObjectExists, "Property '" + std::string(name) + "' already exists.");
    auto converted = ConvertForProperty(value, type, name);
    if (!converted)
        return tl::unexpected(converted.error());
    return RunQuery(*conn_, "INSERT INTO kv_properties(Name, Type, Value) VALUES(?1, ?2, ?3)",
                    {Value(name), Value(static_cast<int>(type)), *converted})
        .map([](auto&&) {});
}

Result<Property> Database::GetProperty(std::string_view name) const
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    auto rows = RunQuery(*conn_, "SELECT Name, Type, Value FROM kv_properties WHERE Name=?1", {Value(name)});
    if (!rows)
        return tl::unexpected(rows.error());
    if (rows->Rows.empty())
        return Fail(ErrorNumber::PropertyNotFound, "Property not found: '" + std::string(name) + "'.");
    auto& row = rows->Rows.front();
    return Property{row[0].AsText(), static_cast<FieldType>(row[1].AsLong()), row[2]};
}

Status Database::SetProperty(std::string_view name, const Value& value)
{
    auto current = GetProperty(name);
    if (!current)
        return tl::unexpected(current.error());
    auto converted = ConvertForProperty(value, current->Type, name);
    if (!converted)
        return tl::unexpected(converted.error());
    return RunQuery(*conn_, "UPDATE kv_properties SET Value=?2 WHERE Name=?1", {Value(name), *converted})
        .map([](auto&&) {});
}

Result<std::vector<Property>> Database::Properties() const
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    auto rows = RunQuery(*conn_, "SELECT Name, Type, Value FROM kv_properties ORDER BY rowid", {});
    if (!rows)
        return tl::unexpected(rows.error());
    std::vector<Property> out;
    for (auto& row : rows->Rows)
        out.push_back(Property{row[0].AsText(), static_cast<FieldType>(row[1].AsLong()), row[2]});
    return out;
}

Status Database::CopyTo(const fs::path& target) const
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (conn_->depth > 0)
        return Fail(ErrorNumber::Generic, "The database cannot be copied inside a transaction.");
    std::error_code ec;
    if (fs::exists(target, ec))
        return Fail(ErrorNumber::DatabaseExists, "Database already exists: " + target.string());
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(target.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Status result;
    if (rc != SQLITE_OK) {
        result = tl::unexpected(SqliteError(dest, rc, "Writing " + target.string()));
    } else if (sqlite3_backup* backup = sqlite3_backup_init(dest, "main", conn_->db, "main"); !backup) {
        result = tl::unexpected(SqliteError(dest, sqlite3_errcode(dest), "Writing " + target.string()));
    } else {
        sqlite3_backup_step(backup, -1);
        rc = sqlite3_backup_finish(backup);
        if (rc != SQLITE_OK)
            result = tl::unexpected(SqliteError(dest, rc, "Writing " + target.string()));
    }
    if (sqlite3_close_v2(dest) != SQLITE_OK && result)
        result = Fail(ErrorNumber::DiskError, "Could not finish writing " + target.string());
    if (result)
        result = SyncFile(target);
    if (!result)
        fs::remove(target, ec);
    return result;
}

Status Database::Compact(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    if (fs::exists(target, ec))
        return Fail(ErrorNumber::DatabaseExists, "Database already exists: " + target.string());
    Database src;
    if (auto st = src.Open(source); !st)
        return st;
    auto done = RunQuery(*src.conn_, "VACUUM INTO ?1", {Value(target.string())});
    src.Close();
    Status result = done ? SyncFile(target) : Status(tl::unexpected(done.error()));
    if (!result)
        fs::remove(target, ec);
    return result;
}

Status SyncFile(const fs::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return Fail(ErrorNumber::DiskError, "Could not open " + file.string() + " to flush it.");
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        return Fail(ErrorNumber::DiskError, "Could not flush " + file.string() + " to the disk.");
    return {};
}

} // namespace store::dao
