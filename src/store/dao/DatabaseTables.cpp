// The tables and fields of a Database: their SQL, creating, reading back, altering, dropping.
#include "store/dao/Database.h"

#include "shared/Text.h"
#include "store/dao/DatabaseInternal.h"

#include <charconv>
#include <system_error>

namespace store::dao {

// Compares the prefixes against the name's NameKey, not the name as given. Tables named this way
// are never found by TableIn and are refused by CreateTable and OpenRecordset.
bool ReservedName(std::string_view name)
{
    const std::string key = NameKey(name);
    return key.rfind("kv_", 0) == 0 || key.rfind("sqlite_", 0) == 0;
}

namespace {

// Gives the SQL type that ParseField maps back: BOOLEAN to Boolean, SMALLINT to Integer and
// VARCHAR(n) to Text. A counting Long becomes INTEGER PRIMARY KEY, the rowid itself. Without
// AUTOINCREMENT, which is the NumbersFromLastRow case, SQLite numbers new rows from the largest
// rowid present, so the numbers of deleted last rows can come back. Text and Memo compare
// case-blind through NOCASE.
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

// Quotes text and doubles each single quote inside it, so it's becomes 'it''s'. Any other non-null
// value is written as its AsText form.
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

// The default first goes through ConvertForField with the field's type and size, so a default that
// does not fit the field fails here before any SQL is run.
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
        // Strips the outer quotes and undoes the doubling by skipping the second quote of each
        // pair, so 'it''s' yields it's.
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

// Uses ItemNotFound, the number for a missing field or table, while OpenRecordset reports
// TableNotFound instead.
tl::unexpected<Error> NoSuchTable(std::string_view table)
{
    return Fail(ErrorNumber::ItemNotFound, "Item not found in this collection: table '" + std::string(table) + "'.");
}

// Runs a statement that changes the schema. Every recordset reads its fields again, whether it ran or not.
Status ChangeSchema(Connection& c, std::string_view sql)
{
    auto st = c.Exec(sql);
    c.TouchAll();
    return st;
}

} // namespace

// Whether the table exists (names compare case-blind, as in every statement). SQLite answers from
// its own table list; the schema table is never read, which would be read row by row: an import
// asks this for every new map of a collection that has one table per map, and an opening for
// every frag table.
bool TableIn(Connection& c, std::string_view table)
{
    // Reserved names and a closed connection answer false. With a null column name,
    // sqlite3_table_column_metadata returns SQLITE_OK only when the table exists in main.
    if (ReservedName(table) || !c.db)
        return false;
    const std::string name(table);
    return sqlite3_table_column_metadata(c.db, "main", name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

Result<std::vector<std::string>> Database::TableNames() const
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    // ESCAPE makes the underscore literal, so kvx is listed while kv_x and sqlite_x are left out,
    // in any ASCII case since LIKE ignores it. The names come in the rowid order of sqlite_master.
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
        return NoSuchTable(table);
    // pk holds the column's 1-based place in the primary key, so only the first key column is read
    // back as a counting one.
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

// All checks run before any SQL. Each field is compared case-blind with the fields before it, so
// "Id" after "ID" is refused with FieldExists.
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
    auto st = ChangeSchema(*conn_, sql);
    // The schema has grown: the cache grows with the file. A cache that could not grow costs time
    // only, so the table stands either way.
    if (st)
        (void)FitPageCache(*conn_);
    return st;
}

// Fields checks that the database is open and that the table exists. A counting field is refused
// because it would have to be the table's primary key, which ALTER TABLE ADD COLUMN cannot add.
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
    return ChangeSchema(*conn_, "ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + *field);
}

Status Database::DeleteTable(std::string_view table)
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    // A missing or reserved name fails here, before the cache is cleared.
    if (!TableIn(*conn_, table))
        return NoSuchTable(table);
    // A cached statement on the table would keep it locked.
    conn_->ClearCache();
    return ChangeSchema(*conn_, "DROP TABLE " + QuoteName(table));
}

} // namespace store::dao
