#pragma once
// Errors of the database layer. Each carries the engine's error number, since callers test
// numbers (a missing property is created, a file that is no collection starts a new one).

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace store::dao {

namespace ErrorNumber {
constexpr int Generic = 3000;           // an engine failure without a closer number
constexpr int TableExists = 3010;       // "Table ... already exists."
constexpr int UpdateWithoutEdit = 3020; // a field set, or Update, outside AddNew / Edit
constexpr int NoCurrentRecord = 3021;
constexpr int FileNotFound = 3024;
constexpr int CommitWithoutBegin = 3034;
constexpr int DiskError = 3043;       // the disk refused a read or a write
constexpr int FileInUse = 3045;       // another program holds the file
constexpr int DatabaseCorrupt = 3049; // a collection file that is damaged
constexpr int CannotOpenFile = 3051;
constexpr int TableNotFound = 3078;
constexpr int InvalidName = 3125;
constexpr int FieldTooSmall = 3163; // text longer than its field
constexpr int RecordDeleted = 3167;
constexpr int FieldExists = 3191;
constexpr int ChangedElsewhere = 3197; // another program changed the file since it was read
constexpr int DatabaseExists = 3204;
constexpr int ItemNotFound = 3265; // no field or table of that name
constexpr int PropertyNotFound = 3270;
constexpr int ZeroLengthString = 3315;   // the empty text in a text or memo field
constexpr int UnrecognizedFormat = 3343; // the file is no database of ours
constexpr int NumericOverflow = 3349;    // a number outside its field's range
constexpr int ObjectExists = 3367;       // a property of that name exists
constexpr int ObjectClosed = 3420;       // the database or recordset is closed
constexpr int ConversionError = 3421;    // a value that does not fit the field's type
} // namespace ErrorNumber

struct Error
{
    int Number = ErrorNumber::Generic;
    std::string Description;
};

inline tl::unexpected<Error> Fail(int number, std::string description)
{
    return tl::unexpected<Error>(Error{number, std::move(description)});
}

template <typename T>
using Result = tl::expected<T, Error>;
using Status = tl::expected<void, Error>;

} // namespace store::dao
