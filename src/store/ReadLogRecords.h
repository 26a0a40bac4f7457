#pragma once
// The records of the logs unattended runs stored in order to delete them. A run saves a log's
// maps and its record in one save, and deletes the log after it. When the log outlives that save
// (a run stopped before its delete, a server writing to the log meanwhile, a grown log refused
// until someone cuts it), or comes back as a copy (logrotate's copytruncate under a dated name,
// a cp, a backup put back), the record tells the next run that the collection holds its maps.
//
// A log is known by its bytes, wherever it lies and whatever its name or file: a record keeps the
// log's size and digests of its first bytes, up to line ends spread along the log (every line end
// of a log of few lines) and up to its end. A log whose first bytes are the recorded ones holds the
// recorded maps (and, longer, more after them); a log that is one of those starts (the log cut
// shorter at a line end) holds only maps the collection has. The path, device and inode say where
// the log was, for the messages; they match nothing.
//
// A record counts only while the collection holds the maps its log stored: deleting a game or a
// map drops every record none of whose maps are left, so that log, put back, is imported again.
//
// The most recent MaxReadLogRecords records are kept, and never fewer than the run writing them
// made: a run stopped before its deletes has a record of each of its logs.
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

// The digest of a log's first Size bytes (exporting::LogStartDigest).
struct LogStart
{
    std::int64_t Size = 0;
    std::uint64_t Digest = 0;
    bool operator==(const LogStart&) const = default;
};

struct ReadLogRecord
{
    std::string Path; // absolute
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;     // the bytes of the log the run read
    std::uint64_t Digest = 0;  // of those bytes' first and last blocks (exporting::LogDigest)
    std::string Recorded = {}; // when the run recorded it, local time "YYYY-MM-DD HH:MM:SS"
    // Its first bytes up to line ends along the log, ascending, the last one up to Size; none in
    // a record of an older version of the program, which only Digest tells.
    std::vector<LogStart> Starts = {};
    // The maps its import stored: their MapIDs run from FirstMap to LastMap. Maps 0: not known.
    std::int64_t FirstMap = 0;
    std::int64_t LastMap = 0;
    std::int64_t Maps = 0;
    // As loaded: how many of those maps the collection holds; -1 when Maps is not known.
    std::int64_t MapsHeld = -1;
    // Where the first line that gave one of those maps a frag row (a kill, a suicide, a death by
    // the world, a capture) ends: the log's bytes before it (quiet maps, connects) hold nothing of
    // a game a second import could store twice, and Starts holds a start there. 0 when the import
    // stored no map; -1 when not known (a record of an older version of the program, also of one
    // that noted the first line of a player instead, or a log its reader converted before reading
    // it).
    std::int64_t FirstStoredLineEnd = -1;
    // Where the line that gave the first of those maps its last row ends, with a start there and
    // starts spread from FirstStoredLineEnd to it: a log that shares the recorded bytes past the
    // first stored line and differs before this end holds another game (a server restarted on
    // the same map can repeat a first kill, second and all). -1 when not known (a record of an
    // older version of the program, or one whose import stored no map).
    std::int64_t FirstStoredMapEnd = -1;
    // As loaded, for a record that knows where its first stored line ends but not where that map
    // ends (of the previous version) and whose maps the collection all holds: the rows the
    // collection holds of the first of those maps, the one of that line: all its frag rows (kills,
    // suicides, score events, captures: what a standard log's frag lines give), and its kills and
    // suicides alone (what a Quake III Arena log's Kill lines give). -1 when not loaded.
    std::int64_t FirstMapFragRows = -1;
    std::int64_t FirstMapKillRows = -1;
    bool operator==(const ReadLogRecord&) const = default;
};

inline constexpr std::string_view ReadLogsTableName = "ReadLogs";

inline constexpr std::size_t MaxReadLogRecords = 1000;

dao::TableDef ReadLogsTableDef();

// The records of the collection, oldest first, each with the maps it still holds; none when it has
// no table of them.
dao::Result<std::vector<ReadLogRecord>> LoadReadLogRecords(const dao::Database& db);

// Adds the records in one transaction, making the table (or its newer fields) when missing, then
// lets the oldest go past MaxReadLogRecords, but none of these.
dao::Status RecordReadLogs(dao::Database& db, const std::vector<ReadLogRecord>& records);

// Drops the records none of whose maps the collection holds any more; part of deleting maps.
dao::Status DropReadLogRecordsOfDeletedMaps(dao::Database& db);

} // namespace store
