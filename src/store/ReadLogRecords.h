#pragma once
// The logs unattended runs read in order to delete them, remembered in the collection that holds
// their maps. The record goes into the collection with the same save as the maps, and the run
// deletes the log after that save: a run stopped in between, or a log written to meanwhile, leaves
// a log whose maps the collection already holds, and the record lets the next run tell so.
//
// The records live in a table of their own, made by the first run that needs it: a collection
// that never met such a run has none, and opens and saves as it always did.

#include "store/dao/Database.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct ReadLogRecord
{
    std::string Path; // absolute
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;     // the bytes of the log the run read
    std::uint64_t Digest = 0;  // of those bytes' first and last blocks (exporting::LogDigest)
    std::string Recorded = {}; // when the run recorded it, local time "YYYY-MM-DD HH:MM:SS"
    bool operator==(const ReadLogRecord&) const = default;
};

inline constexpr std::string_view ReadLogsTableName = "ReadLogs";

// The most records a collection keeps; past it, the oldest go. A log is recorded only until the
// run that read it deletes it, so the oldest records are of logs long gone.
inline constexpr std::size_t MaxReadLogRecords = 1000;

dao::TableDef ReadLogsTableDef();

// The records of the collection, oldest first; none when it has no table of them.
dao::Result<std::vector<ReadLogRecord>> LoadReadLogRecords(const dao::Database& db);

// Adds the records in one transaction, making the table when it is missing. A new record takes
// the place of any of the same path or the same file (device and inode): that file is no longer
// the one the older record names.
dao::Status RecordReadLogs(dao::Database& db, const std::vector<ReadLogRecord>& records);

} // namespace store
