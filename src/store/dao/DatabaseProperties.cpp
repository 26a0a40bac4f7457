// The user-defined properties of a Database, kept in its table kv_properties.
#include "store/dao/Database.h"

#include "store/dao/DatabaseInternal.h"

namespace store::dao {

namespace {
// Text and Memo properties take any non-null value as its text, without ConvertForField's refusal
// of empty or overlong text; other types go through ConvertForField with size 0.
Result<Value> ConvertForProperty(const Value& value, FieldType type, std::string_view name)
{
    if (type == FieldType::Text || type == FieldType::Memo)
        return value.IsNull() ? value : Value(value.AsText());
    return ConvertForField(value, type, 0, name);
}

// A row of SELECT Name, Type, Value FROM kv_properties.
Property PropertyOf(const std::vector<Value>& row)
{
    // The Type column holds the integer code of FieldType, cast back as it is.
    return Property{row[0].AsText(), static_cast<FieldType>(row[1].AsLong()), row[2]};
}
} // namespace

Status Database::CreateProperty(std::string_view name, FieldType type, const Value& value)
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (name.empty())
        return Fail(ErrorNumber::InvalidName, "A property needs a name.");
    // The lookup ignores letter case, so "Color" is refused when "color" exists; any lookup
    // failure, not only PropertyNotFound, lets creation go on.
    if (GetProperty(name))
        return Fail(ErrorNumber::ObjectExists, "Property '" + std::string(name) + "' already exists.");
    auto converted = ConvertForProperty(value, type, name);
    if (!converted)
        return tl::unexpected(converted.error());
    // The map drops the empty query result, turning it into a Status.
    return RunQuery(*conn_, "INSERT INTO kv_properties(Name, Type, Value) VALUES(?1, ?2, ?3)",
                    {Value(name), Value(static_cast<int>(type)), *converted})
        .map([](auto&&) {});
}

Result<Property> Database::GetProperty(std::string_view name) const
{
    if (auto st = CheckOpen(conn_); !st)
        return tl::unexpected(st.error());
    // kv_properties.Name has COLLATE NOCASE, so this match ignores case and returns the name as
    // first stored.
    auto rows = RunQuery(*conn_, "SELECT Name, Type, Value FROM kv_properties WHERE Name=?1", {Value(name)});
    if (!rows)
        return tl::unexpected(rows.error());
    if (rows->Rows.empty())
        return Fail(ErrorNumber::PropertyNotFound, "Property not found: '" + std::string(name) + "'.");
    return PropertyOf(rows->Rows.front());
}

Status Database::SetProperty(std::string_view name, const Value& value)
{
    // GetProperty checks the connection is open, so conn_ is used below only when open.
    auto current = GetProperty(name);
    if (!current)
        return tl::unexpected(current.error());
    // The stored type is kept: the value is converted to it, never the type changed.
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
    // Rowid order lists properties as they were inserted, as nothing here deletes one.
    auto rows = RunQuery(*conn_, "SELECT Name, Type, Value FROM kv_properties ORDER BY rowid", {});
    if (!rows)
        return tl::unexpected(rows.error());
    std::vector<Property> out;
    for (auto& row : rows->Rows)
        out.push_back(PropertyOf(row));
    return out;
}

} // namespace store::dao
