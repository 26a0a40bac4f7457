#pragma once
// A run that deletes its logs records each in the collection with the save that stores its maps
// (store/ReadLogRecords.h). A later run compares the logs it meets with those records before it
// imports them, so that a log whose delete never came, or a copy of it, is not stored a second
// time.

#include "export/RunLogFile.h"
#include "store/ReadLogRecords.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace exporting {

// The bytes of the first and of the last block that the digest reads.
inline constexpr std::int64_t LogDigestBlock = 64 * 1024;

// A 64-bit FNV-1a digest of size and of the first and last LogDigestBlock bytes of the first size
// bytes of the file open at fd; nothing when those bytes cannot all be read. The blocks at both
// ends tell a log from another (a server writes a time stamp near the top of each game) without
// reading a large log whole. Records of older versions of the program hold only this one.
std::optional<std::uint64_t> LogDigest(int fd, std::int64_t size);

// At most this many starts of a log are recorded before its end, so that a record stays small
// whatever the log's length.
inline constexpr std::int64_t MaxLogStarts = 64;

// What one pass over the bytes of a log the run opened tells: the digests of its first bytes up
// to the starts that the records ask for, and, when asked, its own record.
struct LogScan
{
    LogFileState State;
    int Fd = -1;
    std::vector<store::LogStart> StartDigests = {}; // ascending
    std::optional<store::ReadLogRecord> Record = {};
    bool Read = false; // false: the bytes could not all be read, and it tells nothing
};
// The log at path, as the run opened it (state and fd), read once for the records of each set
// and, with recordIt, for its own record (RecordOfLog).
LogScan ScanLog(const std::string& path, const LogFileState& state, int fd,
                std::initializer_list<const std::vector<store::ReadLogRecord>*> recordSets, bool recordIt);

// The record of a log the run read, as it was when the run opened it (state and fd): its digest,
// and its starts at line ends spread over the log and at its end.
std::optional<store::ReadLogRecord> RecordOfLog(const std::string& path, const LogFileState& state, int fd);

// Notes in the record of the log open at fd where the first line that gave a stored map a frag
// row ends, with a start there: line is that line's number as the reader of logType
// counted the lines, 0 when the import stored no map, -1 when the reader cannot tell. lastLine is
// the line that gave the first stored map its last row: where it ends is noted too, with a start
// there and starts spread between the two; -1 when the reader cannot tell. A line the log does
// not hold (or bytes that cannot be read) leaves it not known.
void NoteFirstStoredLine(store::ReadLogRecord& record, int fd, int logType, long long line, long long lastLine = -1);

// What a log the run opened has in common with the recorded logs, compared by their bytes alone:
// - None: nothing;
// - Whole: the recorded bytes, no more (an earlier run stored it and did not delete it, or a copy);
// - Start: a start of the recorded bytes, ending at a recorded line end (the log cut shorter):
//   only maps the collection holds;
// - Grown: the recorded bytes and more after them;
// - BeginsAs: a start of the recorded bytes (Record's, up to Bytes) and then more that the record
//   cannot tell, where that start holds the first stored map's rows whole, or holds the line that
//   gave it its first frag row (a kill, a suicide, a death by the world, a capture) and the log
//   ends before the record can tell its last bytes (Untold: a copy cut shorter?): imported, the
//   log could store that map twice. A log that shares with the recorded one only lines before
//   that line (a server's start-up lines, maps nobody played, the connects of bots or of a listen
//   server's own player at the start of a map), or goes on past it with bytes of its own before
//   the map's last row (another day whose first kill repeats the recorded one's), is None. A
//   record that does not know where that map ends (of an older version) takes a start past that
//   line as BeginsAs, unless the log's own map of that line has a frag line ending past the
//   record's first start at which the log differs (the two differ while that map is open in both:
//   another game), or ends, before the log does, with fewer frag lines from that line on than the
//   collection holds frag rows of the record's first stored map (FirstMapFragRows, or for a
//   Quake III Arena log FirstMapKillRows: a copy holds every line that gave that map a row, so
//   that map is another game's). A record that does not know where that line ends (of an older
//   version, or of a log converted before its import) takes the start as holding it when the start
//   holds a frag row as the reader of logType reads the log; where that reader cannot say, it
//   never does: such a record tells Whole, Start and Grown alone;
// - MapsDeleted: Whole or Start, but some of the maps of its record were deleted from the
//   collection since: imported, the others would be stored twice.
// A record none of whose maps the collection holds matches nothing.
struct StoredPart
{
    enum class Kind { None, Whole, Start, Grown, BeginsAs, MapsDeleted };
    Kind Is = Kind::None;
    store::ReadLogRecord Record = {}; // the record that matched
    std::int64_t Bytes = 0;           // how many of the log's first bytes are known to be stored
    // Grown: those bytes end within a line of the log (the recorded log was a copy cut there), so
    // the rest of the log begins with the end of a line.
    bool EndsWithinLine = false;
    // BeginsAs: the log ends before the record's next start past Bytes (a copy cut shorter?);
    // else it goes on to that start and differs from the recorded log there.
    bool Untold = false;
    // Grown, a standard log: its reader reads from a header line on, which the rest lacks; where
    // the first such line of the stored bytes lies (its line end included), for the rest to be
    // put after. StandardLog tells such a log also when no header line was found.
    bool StandardLog = false;
    std::int64_t HeaderStart = -1;
    std::int64_t HeaderEnd = -1;
};
StoredPart FindStoredPart(const std::vector<store::ReadLogRecord>& records, const LogScan& scan, int logType);
// The same, the log read for these records alone.
StoredPart FindStoredPart(const std::vector<store::ReadLogRecord>& records, const LogFileState& state, int fd,
                          int logType);

// Whether the first size bytes of the file open at fd are the first bytes of the file open at
// other (all of them when as long).
bool IsStartOfFile(int fd, std::int64_t size, int other);

// Why the log at path, of which stored is known, is kept unread: some of it is stored and some
// may not be (Grown, BeginsAs, MapsDeleted). Empty for the other kinds. thisRun: the record is of
// a log this run has taken already, whose maps its save is to store.
std::string WhyNotImportedAgain(const std::string& path, const StoredPart& stored, bool thisRun = false);

} // namespace exporting
