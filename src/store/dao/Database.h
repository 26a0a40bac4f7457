#pragma once
// Our database layer over SQLite: a collection file with typed tables, recordsets,
// transactions and user-defined properties.
//
// Table, field and property names are matched without regard to letter case. Every value
// reaches SQLite as a bound parameter; table and field names are always quoted.
// A file that is not a collection of ours (a text file, an SQLite file of another program,
// a file of the old engine) is refused with ErrorNumber::UnrecognizedFormat and left as it is.

#include "store/dao/Error.h"
#include "store/dao/Value.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace store::dao {

// The type codes the collection has always used for fields and properties.
enum class FieldType : int {
    Boolean = 1, // true -1, false 0
    Integer = 3, // 16-bit signed
    Long = 4,    // 32-bit signed
    Double = 7,
    Text = 10, // with a maximum length in characters
    Memo = 12, // text without a length limit
};

// Length of a text field created without one.
inline constexpr int DefaultTextSize = 255;

struct FieldDef
{
    std::string Name;
    FieldType Type = FieldType::Long;
    int Size = 0;               // Text only; 0 = DefaultTextSize. Ignored for Memo.
    bool AutoIncrement = false; // Long only: rows are numbered 1, 2, 3, ...
    Value DefaultValue;         // Null = none; applies to rows added later
    // With AutoIncrement: a new row takes the largest number + 1, with no record kept of the
    // numbers given before (a number freed by deleting the last rows is given again). The same
    // numbers as a counter for a table that rows are only added to, without a sequence row to
    // find and update at each insert. Read back from a file as a counter.
    bool NumbersFromLastRow = false;
};

inline FieldDef BooleanField(std::string name) { return {std::move(name), FieldType::Boolean, 0, false, {}}; }
inline FieldDef IntegerField(std::string name) { return {std::move(name), FieldType::Integer, 0, false, {}}; }
inline FieldDef LongField(std::string name) { return {std::move(name), FieldType::Long, 0, false, {}}; }
inline FieldDef CounterField(std::string name) { return {std::move(name), FieldType::Long, 0, true, {}}; }
inline FieldDef RowNumberField(std::string name) { return {std::move(name), FieldType::Long, 0, true, {}, true}; }
inline FieldDef DoubleField(std::string name) { return {std::move(name), FieldType::Double, 0, false, {}}; }
inline FieldDef TextField(std::string name, int size) { return {std::move(name), FieldType::Text, size, false, {}}; }
inline FieldDef MemoField(std::string name) { return {std::move(name), FieldType::Memo, 0, false, {}}; }

struct TableDef
{
    std::string Name;
    std::vector<FieldDef> Fields; // in creation order
};

// A user-defined property of the database.
struct Property
{
    std::string Name;
    FieldType Type = FieldType::Text;
    Value Val;
};

struct QueryResult
{
    std::vector<std::string> Columns;
    std::vector<std::vector<Value>> Rows;
};

// Checks and converts a value for a field or property of the given type and size: numbers
// are rounded half to even into whole-number types, flags become -1 / 0, numbers become
// text for text fields. Refuses an empty text (ZeroLengthString), a text longer than size
// characters (FieldTooSmall), a number out of range (NumericOverflow) and a text that is
// not a number for a number type (ConversionError). Null passes.
Result<Value> ConvertForField(const Value& value, FieldType type, int size, std::string_view fieldName);

// Whether two table, field or property names are the same name (letter case ignored).
bool EqualsName(std::string_view a, std::string_view b);

class Recordset;
struct Connection;

// The current row of a streamed query; valid only inside the call that receives it.
class RowView
{
public:
    enum class Kind { Null, Integer, Double, Text };
    explicit RowView(void* statement) : stmt_(statement) {}
    int Columns() const;
    Kind KindOf(int column) const;
    std::int64_t Integer(int column) const; // the stored whole number (Integer columns)
    double Double(int column) const;
    std::string_view Text(int column) const; // the stored text (Text columns)
    Value Get(int column) const;

private:
    void* stmt_;
};

// The values of one row InsertRows adds, one call per field in the order of the fields.
class RowValues
{
public:
    void Integer(std::int64_t value)
    {
        if (Slot* s = Next()) {
            s->kind = Kind::Integer;
            s->integer = value;
        }
    }
    // A whole number for a text field: stored as the text of its digits, as Integer would
    // leave it there, without the field's conversion at every row.
    void Digits(std::int64_t value)
    {
        if (Slot* s = Next()) {
            if (digitsEnd_ - digitsAt_ < DigitsRoom)
                MoreDigitsRoom();
            const auto written = std::to_chars(digitsAt_, digitsEnd_, value);
            s->kind = Kind::Digits;
            s->digits = std::string_view(digitsAt_, static_cast<std::size_t>(written.ptr - digitsAt_));
            digitsAt_ = written.ptr;
        }
    }
    void Text(std::string_view value);
    void Null();
    void Add(const Value& value);

private:
    friend struct RowFeed;
    enum class Kind : unsigned char { Null, Integer, Digits, Double, Text };
    struct Slot
    {
        Kind kind = Kind::Null;
        std::int64_t integer = 0;
        double real = 0;
        std::string_view digits; // in the digit store: unchanged until the last row is written
        std::string text;
    };
    static constexpr std::ptrdiff_t DigitsRoom = 24; // any std::int64_t, sign included

    explicit RowValues(std::size_t width) : slots_(width) {}
    // The next field's slot; null past the last field (the row is refused after it).
    Slot* Next()
    {
        const std::size_t at = count_++;
        return at < slots_.size() ? &slots_[at] : nullptr;
    }
    void MoreDigitsRoom();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    // The digits of every row of the call stay where they are written, so that the statement
    // can take them without a copy.
    std::vector<std::unique_ptr<char[]>> digitBlocks_;
    char* digitsAt_ = nullptr;
    char* digitsEnd_ = nullptr;
};

class Database
{
public:
    static constexpr std::size_t MaxRowFields = 32;

    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new, empty collection file and opens it. Fails with DatabaseExists when
    // something stands at the path. The locale is recorded with the file.
    Status Create(const std::filesystem::path& path, std::string_view locale);
    // Opens an existing collection file for reading and writing.
    Status Open(const std::filesystem::path& path);
    // Opens an existing collection file for reading only, to look into it: nothing is written to
    // it, not even its settings.
    Status OpenForReading(const std::filesystem::path& path);
    // Rolls back an open transaction and closes; recordsets on it become unusable.
    void Close();
    bool IsOpen() const;
    // The full path of the open file; "" when closed.
    std::string Name() const;
    std::string Locale() const;

    // Tables, in creation order, without the layer's own tables.
    Result<std::vector<std::string>> TableNames() const;
    bool TableExists(std::string_view table) const;
    Status CreateTable(const TableDef& def);
    // Adds a field to an existing table. An auto-increment field cannot be added.
    Status AddField(std::string_view table, const FieldDef& def);
    Status DeleteTable(std::string_view table);
    // Fields of a table in order, with their exact names, types, sizes and defaults.
    Result<std::vector<FieldDef>> Fields(std::string_view table) const;

    // A recordset over all rows of a table, in the order they were added.
    Result<Recordset> OpenRecordset(std::string_view table);

    // Statements of our own making; values only as bound parameters (?1, ?2, ... or ?).
    Result<std::int64_t> Execute(std::string_view sql, std::initializer_list<Value> params = {});
    Result<std::int64_t> Execute(std::string_view sql, const std::vector<Value>& params);
    Result<QueryResult> Query(std::string_view sql, std::initializer_list<Value> params = {}) const;
    Result<QueryResult> Query(std::string_view sql, const std::vector<Value>& params) const;
    // Streams the rows of a query to onRow without collecting them; onRow returns false to stop
    // early. For large reads such as the frag tables.
    Status QueryEach(std::string_view sql, const std::vector<Value>& params,
                     const std::function<bool(const RowView&)>& onRow) const;

    // Adds rowCount rows to table, for writers that add many rows to one table at a time. Each
    // row has the given fields in order (at most MaxRowFields); fill adds a row's values, one per
    // field, in that order, when the row is about to be written. All rows go in through one
    // statement: when a row is refused (a row with the wrong number of values, a failing
    // constraint) the work stops, its error is returned and none of the rows stay.
    Status InsertRows(std::string_view table, std::span<const std::string_view> fields, std::size_t rowCount,
                      const std::function<void(std::size_t row, RowValues& values)>& fill);

    // Transactions nest; a rollback undoes the innermost one.
    Status BeginTrans();
    Status CommitTrans();
    Status Rollback();
    int TransactionDepth() const;

    // User-defined properties: case-blind names, a fixed type, a value.
    Status CreateProperty(std::string_view name, FieldType type, const Value& value);
    Result<Property> GetProperty(std::string_view name) const;
    // Converts the value to the property's type; PropertyNotFound when it does not exist.
    Status SetProperty(std::string_view name, const Value& value);
    Result<std::vector<Property>> Properties() const;

    // Writes a consistent copy of the open database to target, which must not exist or be an empty
    // file (made beforehand with the modes the copy is to have).
    Status CopyTo(const std::filesystem::path& target) const;
    // Writes a compacted copy of the collection file source to target, which must not exist or be
    // an empty file.
    static Status Compact(const std::filesystem::path& source, const std::filesystem::path& target);

private:
    friend class Recordset;
    std::shared_ptr<Connection> conn_;
};

// Flushes a closed file to the disk, so that a rename can put it in place of another.
Status SyncFile(const std::filesystem::path& file);

// True when file begins as an SQLite file that carries a collection's application id, read from
// its header bytes alone: SQLite is not asked, so nothing beside the file is played into it.
bool HasCollectionHeader(const std::filesystem::path& file);

// Opens file through SQLite once, reads its schema and closes it again, which lets SQLite finish
// what a connection that ended without closing the file left beside it, as at any opening: a hot
// journal is rolled back, a write-ahead log's committed changes are played into the file and the
// log is removed. Fails with SQLite's reason (SQLITE_BUSY at once when another connection holds
// the file).
Status FinishLeftChanges(const std::filesystem::path& file);

} // namespace store::dao
