#pragma once
// A run that deletes its logs records each in the collection with the save that stores its maps
// (store/ReadLogRecords.h). A later run compares the logs it meets with those records before it
// imports them, so that a log whose delete never came is not stored a second time.

#include "export/RunLogFile.h"
#include "store/ReadLogRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exporting {

// The bytes of the first and of the last block that the digest reads.
inline constexpr std::int64_t LogDigestBlock = 64 * 1024;

// A 64-bit FNV-1a digest of size and of the first and last LogDigestBlock bytes of the first size
// bytes of the file open at fd; nothing when those bytes cannot all be read. The blocks at both
// ends tell a log from another (a server writes a time stamp near the top of each game) without
// reading a large log whole.
std::optional<std::uint64_t> LogDigest(int fd, std::int64_t size);

// The record of a log the run read, as it was when the run opened it (state and fd).
std::optional<store::ReadLogRecord> RecordOfLog(const std::string& path, const LogFileState& state, int fd);

// What a log the run opened has in common with the recorded logs: nothing, the same bytes
// (Whole: an earlier run stored it and did not delete it), or the recorded bytes and more after
// them (Grown).
struct StoredPart
{
    enum class Kind { None, Whole, Grown };
    Kind Is = Kind::None;
    store::ReadLogRecord Record = {}; // the record that matched
};
StoredPart FindStoredPart(const std::vector<store::ReadLogRecord>& records, const std::string& path,
                          const LogFileState& state, int fd);

} // namespace exporting
