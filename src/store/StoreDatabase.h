#pragma once
// Small database helpers shared by the store's loaders and writers.

#include "shared/Types.h"
#include "store/dao/Database.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// Runs one INSERT and returns the id the database gave that row.
dao::Result<shared::Id> InsertRow(dao::Database& db, std::string_view sql, const std::vector<dao::Value>& params);

// The first column of the first row as a whole number; 0 when there is no row or the value is Null.
dao::Result<std::int64_t> QueryLong(const dao::Database& db, std::string_view sql,
                                    const std::vector<dao::Value>& params = {});

// Runs the database steps in one transaction, committed when they all succeed and rolled back
// otherwise; their failure (or the commit's) is returned.
dao::Status InTransaction(dao::Database& db, const std::function<dao::Status()>& steps);

bool HasField(const std::vector<dao::FieldDef>& fields, std::string_view name);

// The name of a map's frag table: the decimal digits of its MapID.
std::string FragTableName(shared::Id mapId);

// A whole number from a stored value the way the collection reads ids and frag fields: Null, text
// that is not a whole number (blanks around it allowed) and values outside 32 bits give 0; a double
// is rounded half to even.
std::int32_t ToInt32(const dao::Value& value);
std::int32_t ToInt32(const dao::RowView& row, int column);

} // namespace store
