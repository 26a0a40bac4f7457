#pragma once
// A recordset over one table: moves through its rows in the order they were added and adds,
// edits and deletes rows. It always shows the table's current rows: writes made through
// another recordset or Execute are seen at the next move or read.
//
// As with the old engine, a row added through AddNew / Update does not become the current
// row; MoveLast reaches it (and LastAutoNumber() gives its auto-increment id directly).

#include "store/dao/Database.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace store::dao {

class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool IsOpen() const;
    void Close();
    // The table's name as created.
    const std::string& TableName() const;

    // Moving. An empty recordset is at Bof and Eof at once.
    Status MoveFirst();
    Status MoveLast();
    Status MoveNext();
    Status MovePrevious();
    bool Eof() const;
    bool Bof() const;
    std::int64_t RecordCount() const;

    // Fields of the table in order (exact names as created).
    const std::vector<FieldDef>& Fields() const;
    bool HasField(std::string_view name) const;
    // -1 when there is no field of that name.
    int FieldIndex(std::string_view name) const;

    // The value of a field of the current row (of the edit buffer during AddNew / Edit).
    Result<Value> GetField(std::string_view name) const;
    Result<Value> GetField(int index) const;
    // The same, with any failure read as Null: for loaders that turn Null into 0 or "".
    Value Field(std::string_view name) const;
    Value Field(int index) const;

    // Sets a field of the edit buffer. The value is checked and converted for the field
    // (see ConvertForField); a refused value leaves the buffer as it was.
    Status SetField(std::string_view name, const Value& value);
    Status SetField(int index, const Value& value);

    // Starts a new row; the fields hold their defaults (Null where none).
    Status AddNew();
    // Starts editing the current row.
    Status Edit();
    // Writes the edit buffer. After AddNew the current row stays what it was.
    Status Update();
    void CancelUpdate();
    // Deletes the current row; it stays current (unreadable) until the next move.
    Status Delete();
    // Auto-increment id (row number) of the last row added through this recordset; 0 = none.
    std::int64_t LastAutoNumber() const;

    // Finds the first / next row whose field equals value (texts compared case-blind,
    // numbers by value). Without a match the position stays and NoMatch() is true.
    Status FindFirst(std::string_view field, const Value& value);
    Status FindNext(std::string_view field, const Value& value);
    bool NoMatch() const;

private:
    friend class Database;
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace store::dao
