/*
 * Keeps an in-memory copy of one table, every row with its rowid in rowid order, together with a
 * cursor over it, and writes changes through to SQLite. The Connection keeps change counters, one
 * per table and one global. Calls first run Sync, which reads the rows again when the table's
 * counter has moved, and the fields as well when the global counter has. Writes go through a
 * buffer: AddNew or Edit fills it, SetField changes it, and Update writes it with INSERT or UPDATE
 * and then patches the copy instead of reading the table again.
 */
#include "store/dao/Recordset.h"

#include "store/dao/Connection.h"
#include "shared/Text.h"

#include <algorithm>

namespace store::dao {

namespace {
// One cached row: its SQLite rowid and its values in the order of State::fields.
struct Row
{
    std::int64_t RowId = 0;
    std::vector<Value> Values;
};

enum class EditMode { None, Adding, Editing };

const std::vector<FieldDef> NoFields;
const std::string NoName;
} // namespace

struct Recordset::State
{
    std::shared_ptr<Connection> conn;
    std::string table; // as created
    // The NameKey of table, under which the Connection counts changes to it.
    std::string key;
    std::vector<FieldDef> fields;
    // The index of the counting field, or -1. With several counting fields, LoadFields keeps the
    // last.
    int autoIndex = -1;
    std::vector<Row> rows;
    std::int64_t pos = 0; // -1 before the first row, rows.size() after the last
    // Set when the row at pos was deleted here or vanished in a Reload. pos then indexes the row
    // that took its place, and MoveNext only clears the flag.
    bool currentDeleted = false;
    // The table and global counter values that the cached rows and fields match. Sync compares
    // them with the Connection's current values.
    std::uint64_t seenTable = 0;
    std::uint64_t seenGlobal = 0;
    EditMode mode = EditMode::None;
    // The values of a pending AddNew or Edit, one per field. They are read only while mode is not
    // None.
    std::vector<Value> buffer;
    // The rowid Edit started from. Update writes to that row even if the cache has been read again
    // since.
    std::int64_t editRowId = 0;
    // The rowid given to the last row that Update added in a table with a counting field, and 0
    // until then.
    std::int64_t lastAuto = 0;
    bool noMatch = false;

    bool Open() const { return conn && conn->db; }
    bool OnRow() const { return !currentDeleted && pos >= 0 && pos < static_cast<std::int64_t>(rows.size()); }
    // Why there is no current row to read or write, if there is none.
    Status CheckRow() const
    {
        if (currentDeleted)
            return Fail(ErrorNumber::RecordDeleted, "Record is deleted.");
        if (!OnRow())
            return Fail(ErrorNumber::NoCurrentRecord, "No current record.");
        return {};
    }

    // On failure, the old fields and autoIndex stay as they were.
    Status LoadFields()
    {
        auto f = ReadFields(*conn, table);
        if (!f)
            return tl::unexpected(f.error());
        fields = std::move(*f);
        autoIndex = -1;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].AutoIncrement)
                autoIndex = static_cast<int>(i);
        return {};
    }

    std::string ColumnList() const
    {
        std::string cols;
        for (std::size_t i = 0; i < fields.size(); ++i)
            cols += (i ? ", " : "") + QuoteName(fields[i].Name);
        return cols;
    }

    // Reads the table again, keeping the position on the same row where it still exists.
    Status Reload()
    {
        if (!Open())
            return Fail(ErrorNumber::ObjectClosed, "The recordset's database is closed.");
        // When the global counter has moved, the fields may have changed. A pending buffer is
        // remapped by case-blind name, so a dropped field loses its value and a new field starts
        // as null.
        const bool schemaMoved = seenGlobal != conn->globalGen;
        if (schemaMoved) {
            std::vector<std::string> before;
            for (auto& f : fields)
                before.push_back(f.Name);
            if (auto st = LoadFields(); !st)
                return st;
            if (mode != EditMode::None) {
                std::vector<Value> remapped(fields.size());
                for (std::size_t i = 0; i < fields.size(); ++i)
                    for (std::size_t j = 0; j < before.size() && j < buffer.size(); ++j)
                        if (sqlite3_stricmp(fields[i].Name.c_str(), before[j].c_str()) == 0)
                            remapped[i] = buffer[j];
                buffer = std::move(remapped);
            }
        }
        const bool atEnd = pos >= static_cast<std::int64_t>(rows.size());
        const bool atStart = pos < 0;
        // The current rowid is taken before rows is replaced.
        const std::int64_t current = (!atEnd && !atStart) ? rows[static_cast<std::size_t>(pos)].RowId : 0;
        auto stmt = conn->Prepare("SELECT rowid, " + ColumnList() + " FROM " + QuoteName(table) + " ORDER BY rowid");
        if (!stmt)
            return tl::unexpected(stmt.error());
        StatementUse use(*stmt);
        std::vector<Row> fresh;
        const int columns = static_cast<int>(fields.size());
        for (;;) {
            int rc = sqlite3_step(*stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                return tl::unexpected(SqliteError(conn->db, rc, "Reading table " + table));
            Row row;
            row.RowId = sqlite3_column_int64(*stmt, 0);
            row.Values.reserve(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i)
                row.Values.push_back(ColumnValue(*stmt, i + 1));
            fresh.push_back(std::move(row));
        }
        rows = std::move(fresh);
        if (atStart) {
            pos = -1;
        } else if (atEnd) {
            pos = static_cast<std::int64_t>(rows.size());
        } else {
            // Rows are in rowid order, so a binary search finds the old row. With rowids 3, 5 and
            // 9 and the cursor on 5, a reload that finds only 3 and 9 puts pos on 9 (index 1) and
            // flags the current row as deleted. If 5 was the last rowid, pos lands on rows.size().
            auto it = std::lower_bound(rows.begin(), rows.end(), current,
                                       [](const Row& r, std::int64_t id) { return r.RowId < id; });
            pos = it - rows.begin();
            if (it == rows.end() || it->RowId != current)
                currentDeleted = true;
        }
        seenTable = conn->TableGen(key);
        seenGlobal = conn->globalGen;
        return {};
    }

    // Const members call this too, through s_, so even Eof or Fields may read the table again.
    // When the read fails, those members answer as they would for an empty or closed set.
    Status Sync()
    {
        if (!Open())
            return Fail(ErrorNumber::ObjectClosed, "The recordset is closed.");
        if (seenTable != conn->TableGen(key) || seenGlobal != conn->globalGen)
            return Reload();
        return {};
    }

    // True when the cache matched the table, so a write of our own that follows needs no reload.
    bool InStep() const { return seenTable == conn->TableGen(key) && seenGlobal == conn->globalGen; }

    // After a write of our own that the cache already shows; inStep: the cache was current before it.
    void Wrote(bool inStep)
    {
        // Without inStep, the old counter is kept, so the next Sync reads the table again and also
        // picks up changes made elsewhere.
        const std::uint64_t gen = conn->TouchTable(key);
        if (inStep)
            seenTable = gen;
    }

    Result<int> Index(std::string_view name) const
    {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (EqualsName(fields[i].Name, name))
                return static_cast<int>(i);
        return Fail(ErrorNumber::ItemNotFound,
                    "Item not found in this collection: field '" + std::string(name) + "' of " + table + ".");
    }

    // ItemNotFound unless index is the number of a field.
    Status CheckIndex(int index) const
    {
        if (index < 0 || index >= static_cast<int>(fields.size()))
            return Fail(ErrorNumber::ItemNotFound, "Item not found in this collection: field number " +
                                                       std::to_string(index) + " of " + table + ".");
        return {};
    }

    // Moves to the first row, or to the last one; NoCurrentRecord when there is none.
    Status MoveToEnd(bool last)
    {
        // The pending edit and the deleted flag are dropped even when the table is empty and the
        // call fails.
        if (auto st = Sync(); !st)
            return st;
        currentDeleted = false;
        mode = EditMode::None;
        if (rows.empty())
            return Fail(ErrorNumber::NoCurrentRecord, "No current record.");
        pos = last ? static_cast<std::int64_t>(rows.size()) - 1 : 0;
        return {};
    }

    // Moves to the first row from the start, or after the current row (next), whose field holds
    // value; NoMatch tells whether there was none.
    Status Find(std::string_view field, const Value& value, bool next);
};

Recordset::Recordset() : s_(std::make_unique<State>()) {}
Recordset::~Recordset() = default;
// The moved-from Recordset gets a fresh empty State, so s_ is never null and later calls on it
// report a closed set.
Recordset::Recordset(Recordset&& other) noexcept : s_(std::move(other.s_)) { other.s_ = std::make_unique<State>(); }
Recordset& Recordset::operator=(Recordset&& other) noexcept
{
    if (this != &other) {
        s_ = std::move(other.s_);
        other.s_ = std::make_unique<State>();
    }
    return *this;
}

bool Recordset::IsOpen() const { return s_->Open(); }
// Drops the State, and with it this recordset's share of the Connection.
void Recordset::Close() { s_ = std::make_unique<State>(); }
// Returns a static empty name while closed, so the returned reference stays valid.
const std::string& Recordset::TableName() const { return s_->Open() ? s_->table : NoName; }

Result<Recordset> Database::OpenRecordset(std::string_view table)
{
    if (!IsOpen())
        return Fail(ErrorNumber::ObjectClosed, "The database is closed.");
    // The lookup is case-blind, so the recordset keeps the table's name as it was created, not as
    // it was asked for.
    auto names = Query("SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE", {Value(table)});
    if (!names)
        return tl::unexpected(names.error());
    if (names->Rows.empty() || ReservedName(table))
        return Fail(ErrorNumber::TableNotFound, "Cannot find the input table '" + std::string(table) + "'.");
    Recordset rs;
    rs.s_->conn = conn_;
    rs.s_->table = names->Rows.front().front().AsText();
    rs.s_->key = NameKey(rs.s_->table);
    rs.s_->seenGlobal = 0; // forces the first load of fields and rows
    rs.s_->pos = -1;
    // With pos at -1, Reload takes its before-the-start path. pos 0 is then the first row, or the
    // end of an empty table, where Eof and Bof are both true.
    if (auto st = rs.s_->Reload(); !st)
        return tl::unexpected(st.error());
    rs.s_->pos = 0;
    return rs;
}

Status Recordset::MoveFirst() { return s_->MoveToEnd(false); }

Status Recordset::MoveLast() { return s_->MoveToEnd(true); }

// From before the start it goes to row 0. After a Delete, pos already indexes the following row,
// so clearing the flag is the whole move. Past the end it fails with NoCurrentRecord.
Status Recordset::MoveNext()
{
    if (auto st = s_->Sync(); !st)
        return st;
    s_->mode = EditMode::None;
    if (s_->currentDeleted) {
        s_->currentDeleted = false;
        return {};
    }
    if (s_->pos >= static_cast<std::int64_t>(s_->rows.size()))
        return Fail(ErrorNumber::NoCurrentRecord, "No current record.");
    ++s_->pos;
    return {};
}

// Clears the deleted flag and steps back. With rows A, B and C and B deleted at index 1, the rows
// become A and C, and this lands on A. It fails only from before the start.
Status Recordset::MovePrevious()
{
    if (auto st = s_->Sync(); !st)
        return st;
    s_->mode = EditMode::None;
    s_->currentDeleted = false;
    if (s_->pos < 0)
        return Fail(ErrorNumber::NoCurrentRecord, "No current record.");
    --s_->pos;
    return {};
}

bool Recordset::Eof() const
{
    if (!s_->Sync())
        return true;
    return s_->pos >= static_cast<std::int64_t>(s_->rows.size());
}

// True on an empty table, whatever the position.
bool Recordset::Bof() const
{
    if (!s_->Sync())
        return true;
    return s_->pos < 0 || s_->rows.empty();
}

std::int64_t Recordset::RecordCount() const
{
    if (!s_->Sync())
        return 0;
    return static_cast<std::int64_t>(s_->rows.size());
}

const std::vector<FieldDef>& Recordset::Fields() const
{
    if (!s_->Sync())
        return NoFields;
    return s_->fields;
}

bool Recordset::HasField(std::string_view name) const { return FieldIndex(name) >= 0; }

int Recordset::FieldIndex(std::string_view name) const
{
    if (!s_->Sync())
        return -1;
    auto i = s_->Index(name);
    return i ? *i : -1;
}

Result<Value> Recordset::GetField(std::string_view name) const
{
    if (auto st = s_->Sync(); !st)
        return tl::unexpected(st.error());
    auto i = s_->Index(name);
    if (!i)
        return tl::unexpected(i.error());
    return GetField(*i);
}

Result<Value> Recordset::GetField(int index) const
{
    if (auto st = s_->Sync(); !st)
        return tl::unexpected(st.error());
    if (auto st = s_->CheckIndex(index); !st)
        return tl::unexpected(st.error());
    const auto i = static_cast<std::size_t>(index);
    // While adding or editing, the buffer is read, so set values show before Update, AddNew shows
    // the defaults, and no current row is needed.
    if (s_->mode != EditMode::None)
        return s_->buffer[i];
    if (auto st = s_->CheckRow(); !st)
        return tl::unexpected(st.error());
    return s_->rows[static_cast<std::size_t>(s_->pos)].Values[i];
}

// Any error, such as a missing field or no current row, comes back as a null Value.
Value Recordset::Field(std::string_view name) const
{
    auto v = GetField(name);
    return v ? *v : Value();
}

Value Recordset::Field(int index) const
{
    auto v = GetField(index);
    return v ? *v : Value();
}

Status Recordset::SetField(std::string_view name, const Value& value)
{
    if (auto st = s_->Sync(); !st)
        return st;
    auto i = s_->Index(name);
    if (!i)
        return tl::unexpected(i.error());
    return SetField(*i, value);
}

// Changes only the buffer, after ConvertForField checks the value against the field's type and
// size. Nothing reaches the table before Update.
Status Recordset::SetField(int index, const Value& value)
{
    if (auto st = s_->Sync(); !st)
        return st;
    if (auto st = s_->CheckIndex(index); !st)
        return st;
    if (s_->mode == EditMode::None)
        return Fail(ErrorNumber::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    const FieldDef& f = s_->fields[static_cast<std::size_t>(index)];
    if (f.AutoIncrement)
        return Fail(ErrorNumber::Generic, "Field '" + f.Name + "' is numbered by the database and cannot be set.");
    auto converted = ConvertForField(value, f.Type, f.Size, f.Name);
    if (!converted)
        return tl::unexpected(converted.error());
    s_->buffer[static_cast<std::size_t>(index)] = std::move(*converted);
    return {};
}

// Needs no current row and replaces any pending edit. Each value starts as its field's
// DefaultValue.
Status Recordset::AddNew()
{
    if (auto st = s_->Sync(); !st)
        return st;
    s_->buffer.assign(s_->fields.size(), Value());
    for (std::size_t i = 0; i < s_->fields.size(); ++i)
        s_->buffer[i] = s_->fields[i].DefaultValue;
    s_->mode = EditMode::Adding;
    return {};
}

// Copies the current row into the buffer. Every move sets mode to None, so a move drops the edit.
Status Recordset::Edit()
{
    if (auto st = s_->Sync(); !st)
        return st;
    if (auto st = s_->CheckRow(); !st)
        return st;
    const Row& row = s_->rows[static_cast<std::size_t>(s_->pos)];
    s_->buffer = row.Values;
    s_->editRowId = row.RowId;
    s_->mode = EditMode::Editing;
    return {};
}

void Recordset::CancelUpdate() { s_->mode = EditMode::None; }

// Counting fields are left out of both statements. With fields Id (counting), Name and Size,
// adding gives INSERT INTO t (Name, Size) VALUES (?1, ?2), and editing gives UPDATE t SET Name=?1,
// Size=?2 WHERE rowid=?3.
Status Recordset::Update()
{
    if (auto st = s_->Sync(); !st)
        return st;
    State& s = *s_;
    if (s.mode == EditMode::None)
        return Fail(ErrorNumber::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    std::vector<std::size_t> cols;
    for (std::size_t i = 0; i < s.fields.size(); ++i)
        if (!s.fields[i].AutoIncrement)
            cols.push_back(i);
    std::string sql;
    if (s.mode == EditMode::Adding) {
        // A table whose only field counts is added with DEFAULT VALUES. Editing such a table has
        // nothing to write and just ends the edit.
        if (cols.empty()) {
            sql = "INSERT INTO " + QuoteName(s.table) + " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (std::size_t k = 0; k < cols.size(); ++k) {
                names += (k ? ", " : "") + QuoteName(s.fields[cols[k]].Name);
                marks += (k ? ", ?" : "?") + std::to_string(k + 1);
            }
            sql = "INSERT INTO " + QuoteName(s.table) + " (" + names + ") VALUES (" + marks + ")";
        }
    } else {
        if (cols.empty()) {
            s.mode = EditMode::None;
            return {};
        }
        sql = "UPDATE " + QuoteName(s.table) + " SET ";
        for (std::size_t k = 0; k < cols.size(); ++k)
            sql += (k ? ", " : "") + QuoteName(s.fields[cols[k]].Name) + "=?" + std::to_string(k + 1);
        sql += " WHERE rowid=?" + std::to_string(cols.size() + 1);
    }
    auto stmt = s.conn->Prepare(sql);
    if (!stmt)
        return tl::unexpected(stmt.error());
    // Taken before the step, from the counters as they stood before this write.
    const bool inStep = s.InStep();
    {
        StatementUse use(*stmt);
        for (std::size_t k = 0; k < cols.size(); ++k)
            Bind(*stmt, static_cast<int>(k + 1), s.buffer[cols[k]]);
        if (s.mode == EditMode::Editing)
            sqlite3_bind_int64(*stmt, static_cast<int>(cols.size() + 1), s.editRowId);
        int rc = sqlite3_step(*stmt);
        // On failure, mode and buffer stay, so the values can be changed and Update called again.
        if (rc != SQLITE_DONE)
            return tl::unexpected(SqliteError(s.conn->db, rc, "Writing a row of " + s.table));
    }
    if (s.mode == EditMode::Adding) {
        Row row;
        row.RowId = sqlite3_last_insert_rowid(s.conn->db);
        row.Values = std::move(s.buffer);
        if (s.autoIndex >= 0) {
            // The counting field is the rowid itself, so its value is the new rowid.
            row.Values[static_cast<std::size_t>(s.autoIndex)] = Value(row.RowId);
            s.lastAuto = row.RowId;
        }
        const bool atEnd = s.pos >= static_cast<std::int64_t>(s.rows.size());
        // Appending keeps rows in rowid order only when the new rowid is the largest; otherwise
        // the table is touched and the next Sync reads it again. A cursor past the end moves to
        // the new end.
        if (s.rows.empty() || s.rows.back().RowId < row.RowId) {
            s.rows.push_back(std::move(row));
            if (atEnd)
                s.pos = static_cast<std::int64_t>(s.rows.size());
            s.Wrote(inStep);
        } else {
            s.conn->TouchTable(s.key); // out of order: read the table again
        }
    } else {
        // No row changed because the row was deleted elsewhere. The edit ends with RecordDeleted,
        // and the next call reads the table again.
        if (sqlite3_changes(s.conn->db) == 0) {
            s.mode = EditMode::None;
            s.conn->TouchTable(s.key);
            return Fail(ErrorNumber::RecordDeleted, "Record is deleted.");
        }
        // Patches the cached row found by rowid. If the cache no longer holds it, the table is
        // touched instead.
        auto it = std::lower_bound(s.rows.begin(), s.rows.end(), s.editRowId,
                                   [](const Row& r, std::int64_t id) { return r.RowId < id; });
        if (it != s.rows.end() && it->RowId == s.editRowId) {
            it->Values = std::move(s.buffer);
            s.Wrote(inStep);
        } else {
            s.conn->TouchTable(s.key);
        }
    }
    s.mode = EditMode::None;
    return {};
}

Status Recordset::Delete()
{
    if (auto st = s_->Sync(); !st)
        return st;
    State& s = *s_;
    // Any pending edit is dropped before the row check, even when the check then fails.
    s.mode = EditMode::None;
    if (auto st = s.CheckRow(); !st)
        return st;
    auto stmt = s.conn->Prepare("DELETE FROM " + QuoteName(s.table) + " WHERE rowid=?1");
    if (!stmt)
        return tl::unexpected(stmt.error());
    const bool inStep = s.InStep();
    {
        StatementUse use(*stmt);
        sqlite3_bind_int64(*stmt, 1, s.rows[static_cast<std::size_t>(s.pos)].RowId);
        int rc = sqlite3_step(*stmt);
        if (rc != SQLITE_DONE)
            return tl::unexpected(SqliteError(s.conn->db, rc, "Deleting a row of " + s.table));
    }
    // After the erase, pos indexes the following row or the end. currentDeleted makes reads fail
    // with RecordDeleted until the next move.
    s.rows.erase(s.rows.begin() + s.pos);
    s.currentDeleted = true;
    s.Wrote(inStep);
    return {};
}

std::int64_t Recordset::LastAutoNumber() const { return s_->lastAuto; }

namespace {
// Nulls never match, not even each other. Two texts compare case-blind, and two numbers compare as
// doubles, so 3 matches 3.0. A text field compares with the AsText of a number. For a number
// field, wanted goes through ConvertForField as a Double, and a value that does not convert
// matches nothing.
bool Matches(const Value& field, const Value& wanted)
{
    if (field.IsNull() || wanted.IsNull())
        return false;
    if (field.IsText() && wanted.IsText())
        return shared::EqualsCaseBlind(field.AsText(), wanted.AsText());
    if (field.IsNumber() && wanted.IsNumber())
        return field.AsDouble() == wanted.AsDouble();
    if (field.IsText())
        return shared::EqualsCaseBlind(field.AsText(), wanted.AsText());
    auto asNumber = ConvertForField(wanted, FieldType::Double, 0, "");
    return asNumber && asNumber->AsDouble() == field.AsDouble();
}
} // namespace

Status Recordset::State::Find(std::string_view field, const Value& value, bool next)
{
    if (auto st = Sync(); !st)
        return st;
    auto i = Index(field);
    if (!i)
        return tl::unexpected(i.error());
    mode = EditMode::None;
    // After a deleted row the next row is the one in its place.
    const std::int64_t start = !next ? 0 : currentDeleted ? pos : pos + 1;
    for (std::int64_t r = std::max<std::int64_t>(start, 0); r < static_cast<std::int64_t>(rows.size()); ++r) {
        if (Matches(rows[static_cast<std::size_t>(r)].Values[static_cast<std::size_t>(*i)], value)) {
            pos = r;
            currentDeleted = false;
            noMatch = false;
            return {};
        }
    }
    // With no match, pos stays where it was, and only noMatch changes.
    noMatch = true;
    return {};
}

Status Recordset::FindFirst(std::string_view field, const Value& value) { return s_->Find(field, value, false); }

Status Recordset::FindNext(std::string_view field, const Value& value) { return s_->Find(field, value, true); }

bool Recordset::NoMatch() const { return s_->noMatch; }

} // namespace store::dao
