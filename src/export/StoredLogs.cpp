#include "export/StoredLogs.h"

#include "logimport/LogKinds.h"
#include "logimport/Q3ArenaLog.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogHandler.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <unistd.h>

namespace fs = std::filesystem;

namespace exporting {

namespace {

constexpr std::uint64_t FnvOffset = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

void Mix(std::uint64_t& hash, const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= FnvPrime;
    }
}

// Hands the first size bytes of fd to use, block by block with their offset; false when they
// cannot all be read. A use that returns false has what it wanted: the rest is not read.
template <typename Use>
bool ForEachBlock(int fd, std::int64_t size, Use use)
{
    constexpr bool mayStop =
        std::is_same_v<std::invoke_result_t<Use, const unsigned char*, std::size_t, std::int64_t>, bool>;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(size, LogDigestBlock)));
    std::int64_t offset = 0;
    while (offset < size) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, LogDigestBlock));
        const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if constexpr (mayStop) {
            if (!use(buffer.data(), static_cast<std::size_t>(n), offset))
                return true;
        } else {
            use(buffer.data(), static_cast<std::size_t>(n), offset);
        }
        offset += n;
    }
    return true;
}

// Reads count bytes at offset, or says it could not.
bool MixRange(std::uint64_t& hash, int fd, std::int64_t offset, std::int64_t count)
{
    std::vector<unsigned char> buffer(static_cast<std::size_t>(count));
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::pread(fd, buffer.data() + got, buffer.size() - got, static_cast<off_t>(offset) + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    Mix(hash, buffer.data(), buffer.size());
    return true;
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? fs::path(path) : absolute).lexically_normal().string();
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return stamp;
}

// Where the first line within the first size bytes of the log open at fd that its reader (of
// logType) makes a frag row of ends, the lines cut as its reader cuts them; -1 when none does, or
// when that reader's lines cannot be told (a log converted before it is read) or read.
std::int64_t FirstFragLineEnd(int fd, std::int64_t size, int logType)
{
    bool (*addsFragRow)(std::string_view) = nullptr;
    if (logimport::ReadsAnyLineEnd(logType))
        addsFragRow = logimport::StdLogLineAddsFragRow;
    else if (logType == logimport::LogKindCode(shared::LogType::Quake3Arena))
        addsFragRow = logimport::Q3LineIsKill;
    if (addsFragRow == nullptr)
        return -1;
    logimport::LogLineSplitter lines = logimport::LogLineSplitter::OfLogFile(logType);
    std::int64_t found = -1;
    const auto onLine = [&](std::string_view line, std::int64_t end) {
        if (found < 0 && addsFragRow(line))
            found = end;
    };
    const bool read = ForEachBlock(fd, size, [&](const unsigned char* bytes, std::size_t count, std::int64_t) {
        lines.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count), onLine);
        return found < 0;
    });
    if (!read)
        return -1;
    if (found < 0)
        lines.Finish(onLine);
    return found;
}

// Where the first header line of a standard log within the first size bytes of the log open at
// fd begins and ends (its line end included), the lines cut as its reader cuts them; {-1, -1}
// when there is none or the bytes cannot be read.
std::pair<std::int64_t, std::int64_t> FirstStdLogHeader(int fd, std::int64_t size, int logType)
{
    logimport::LogLineSplitter lines = logimport::LogLineSplitter::OfLogFile(logType);
    logimport::LogFieldArray fields;
    std::pair<std::int64_t, std::int64_t> found{-1, -1};
    std::int64_t start = 0;
    const auto onLine = [&](std::string_view line, std::int64_t end) {
        if (found.second < 0) {
            logimport::LogReadEntries(line, fields);
            if (logimport::IsStdLogHeader(fields))
                found = {start, end};
        }
        start = end;
    };
    const bool read = ForEachBlock(fd, size, [&](const unsigned char* bytes, std::size_t count, std::int64_t) {
        lines.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count), onLine);
        return found.second < 0;
    });
    if (!read)
        return {-1, -1};
    if (found.second < 0)
        lines.Finish(onLine);
    return found.second <= size ? found : std::pair<std::int64_t, std::int64_t>{-1, -1};
}

// Where the last line that gives a frag row to the map of the line ending at from ends, within
// the first size bytes of the log open at fd (of logType), the lines cut as its reader cuts them:
// the lines after from up to the first that may end a map are looked at. A line that may end a map
// ends the search even where the reader would not end the map there, so the end found is never
// past the map's last frag line. -1 when that reader's lines cannot be told or read.
std::int64_t LastFragLineEndOfMapAt(int fd, std::int64_t from, std::int64_t size, int logType)
{
    bool (*addsFragRow)(std::string_view) = nullptr;
    bool (*mayEndMap)(std::string_view) = nullptr;
    if (logimport::ReadsAnyLineEnd(logType)) {
        addsFragRow = logimport::StdLogLineAddsFragRow;
        mayEndMap = logimport::StdLogLineMayEndMap;
    } else if (logType == logimport::LogKindCode(shared::LogType::Quake3Arena)) {
        addsFragRow = logimport::Q3LineIsKill;
        mayEndMap = logimport::Q3LineMayEndMap;
    }
    if (addsFragRow == nullptr)
        return -1;
    logimport::LogLineSplitter lines = logimport::LogLineSplitter::OfLogFile(logType);
    std::int64_t last = from;
    bool ended = false;
    const auto onLine = [&](std::string_view line, std::int64_t end) {
        if (ended || end <= from)
            return;
        if (mayEndMap(line))
            ended = true;
        else if (addsFragRow(line))
            last = end;
    };
    const bool read = ForEachBlock(fd, size, [&](const unsigned char* bytes, std::size_t count, std::int64_t) {
        lines.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count), onLine);
        return !ended;
    });
    if (!read)
        return -1;
    if (!ended)
        lines.Finish(onLine);
    return last;
}

// How many lines that give a frag row the map of the line ending at from holds, that line
// included, up to the line that ends that map (a map change, the game's end; for a standard log a
// restart too, which drops the rows before it), the lines cut as the reader of logType cuts them
// within the first size bytes of the log open at fd. Nothing when no line ends at from, when the
// map is not ended by a whole line before those bytes end (a copy may be cut there), or when that
// reader's lines cannot be told or read. Every line the reader makes a frag row of is counted, and
// some it passes over may be (a kill line it cannot read): never fewer than the rows it stores.
std::optional<std::int64_t> FragLinesOfEndedMapAt(int fd, std::int64_t from, std::int64_t size, int logType)
{
    bool (*addsFragRow)(std::string_view) = nullptr;
    bool (*endsMap)(std::string_view) = nullptr;
    if (logimport::ReadsAnyLineEnd(logType)) {
        addsFragRow = logimport::StdLogLineAddsFragRow;
        endsMap = logimport::StdLogLineMayEndMap;
    } else if (logType == logimport::LogKindCode(shared::LogType::Quake3Arena)) {
        addsFragRow = logimport::Q3LineIsKill;
        // Not ShutdownGame: the reader goes on with the open map after it.
        endsMap = [](std::string_view line) {
            const std::string_view keyword = logimport::Q3SplitLogLine(line).Keyword;
            return keyword == "InitGame" || keyword == "Exit";
        };
    }
    if (addsFragRow == nullptr || from <= 0 || from > size)
        return std::nullopt;
    logimport::LogLineSplitter lines = logimport::LogLineSplitter::OfLogFile(logType);
    std::int64_t count = 0;
    bool atFrom = false;
    bool ended = false;
    std::int64_t endLineEnd = -1;
    const auto onLine = [&](std::string_view line, std::int64_t end) {
        if (ended || end < from)
            return;
        if (end == from) {
            atFrom = true;
            count += addsFragRow(line) ? 1 : 0;
        } else if (atFrom && endsMap(line)) {
            ended = true;
            endLineEnd = end;
        } else if (atFrom && addsFragRow(line)) {
            ++count;
        }
    };
    const bool read = ForEachBlock(fd, size, [&](const unsigned char* bytes, std::size_t length, std::int64_t) {
        lines.Feed(std::string_view(reinterpret_cast<const char*>(bytes), length), onLine);
        return !ended;
    });
    if (!read)
        return std::nullopt;
    if (!ended)
        lines.Finish(onLine);
    if (!ended)
        return std::nullopt;
    // The line that ends the map is whole: it has its line end, or more follows it.
    unsigned char last = 0;
    if (endLineEnd == size &&
        (::pread(fd, &last, 1, static_cast<off_t>(size - 1)) != 1 || (last != '\n' && last != '\r')))
        return std::nullopt;
    return count;
}

// The digest of a log's first bytes, advanced through the blocks as they are read, offset by
// offset.
struct PrefixDigest
{
    std::uint64_t Hash = FnvOffset;
    std::int64_t At = 0; // the bytes mixed so far
    // Mixes the bytes of the block (its first at offset blockAt) up to offset to.
    void AdvanceTo(const unsigned char* block, std::int64_t blockAt, std::int64_t to)
    {
        if (to > At) {
            Mix(Hash, block + (At - blockAt), static_cast<std::size_t>(to - At));
            At = to;
        }
    }
};

// A record none of whose maps the collection holds any more stands for nothing.
bool Counts(const store::ReadLogRecord& r) { return r.Size > 0 && !(r.Maps > 0 && r.MapsHeld == 0); }

// Whether the first bytes of a log that are the recorded log's hold a line that gave a map that
// log stored a frag row: imported, the log could store that map twice. Connects, items and maps
// nobody played before it are shared by the logs of a server restarted each day, and say nothing.
// A start past the record's first stored line holds it (the record has a start at its end, so a
// log that holds that line matches there or later). A record that does not know where that line
// ends (of an older version, or of a log converted first) takes the bytes as holding it when they
// hold any frag row as the log's reader reads them (firstFragEnd): the recorded log's first
// stored frag is no earlier. Where that cannot be told, the record tells whole logs, starts and
// grown logs alone, and never keeps a log out for ever for what it shares with it.
bool HoldsAStoredLine(const store::ReadLogRecord& r, std::int64_t bytes,
                      const std::function<std::int64_t()>& firstFragEnd)
{
    if (r.FirstStoredLineEnd == 0)
        return false;
    if (r.FirstStoredLineEnd > 0)
        return bytes >= r.FirstStoredLineEnd;
    const std::int64_t end = firstFragEnd();
    return end > 0 && bytes >= end;
}

} // namespace

std::optional<std::uint64_t> LogDigest(int fd, std::int64_t size)
{
    if (size < 0)
        return std::nullopt;
    std::uint64_t hash = FnvOffset;
    std::uint64_t length = static_cast<std::uint64_t>(size);
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>(length & 0xff);
        Mix(hash, &byte, 1);
        length >>= 8;
    }
    const std::int64_t head = std::min(size, LogDigestBlock);
    if (!MixRange(hash, fd, 0, head))
        return std::nullopt;
    // The last block starts after the first, so that no byte is read twice.
    const std::int64_t tailStart = std::max(head, size - LogDigestBlock);
    if (tailStart < size && !MixRange(hash, fd, tailStart, size - tailStart))
        return std::nullopt;
    return hash;
}

LogScan ScanLog(const std::string& path, const LogFileState& state, int fd,
                std::initializer_list<const std::vector<store::ReadLogRecord>*> recordSets, bool recordIt)
{
    LogScan scan;
    scan.State = state;
    scan.Fd = fd;
    // The starts the records ask for; the whole log when it is to be recorded.
    std::vector<std::int64_t> wanted;
    for (const std::vector<store::ReadLogRecord>* records : recordSets)
        for (const store::ReadLogRecord& r : *records)
            if (Counts(r))
                for (const store::LogStart& s : r.Starts)
                    if (s.Size > 0 && s.Size <= state.Size)
                        wanted.push_back(s.Size);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const std::int64_t size = recordIt ? state.Size : wanted.empty() ? 0 : wanted.back();

    store::ReadLogRecord record{AbsolutePath(path), state.Device, state.Inode, state.Size, 0, Now()};
    // A start at the first line end past each spacing bytes: a log cut at a line end is one of
    // them exactly when its lines are longer than the spacing, and within a spacing of one else.
    const std::int64_t spacing = std::max<std::int64_t>(1, state.Size / MaxLogStarts);
    std::int64_t next = spacing;
    // The digest of the first and last LogDigestBlock bytes (LogDigest), mixed as they pass.
    std::uint64_t ends = FnvOffset;
    std::uint64_t length = static_cast<std::uint64_t>(state.Size);
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>(length & 0xff);
        Mix(ends, &byte, 1);
        length >>= 8;
    }
    const std::int64_t head = std::min(state.Size, LogDigestBlock);
    const std::int64_t tailStart = std::max(head, state.Size - LogDigestBlock);

    PrefixDigest prefix;
    auto nextWanted = wanted.begin();
    const unsigned char* block = nullptr;
    std::int64_t blockAt = 0;
    // Every wanted start up to offset to, in order.
    const auto takeWanted = [&](std::int64_t to) {
        for (; nextWanted != wanted.end() && *nextWanted <= to; ++nextWanted) {
            prefix.AdvanceTo(block, blockAt, *nextWanted);
            scan.StartDigests.push_back({*nextWanted, prefix.Hash});
        }
    };
    logimport::LogLineSplitter lines(logimport::LineEnds::Any, true);
    const auto lineEnd = [&](std::int64_t end) {
        if (end < next || end >= state.Size)
            return;
        takeWanted(end);
        prefix.AdvanceTo(block, blockAt, end);
        record.Starts.push_back({end, prefix.Hash});
        next = end + spacing;
    };
    const auto onLine = [&](std::string_view, std::int64_t end) { lineEnd(end); };
    const bool read = ForEachBlock(fd, size, [&](const unsigned char* bytes, std::size_t count, std::int64_t at) {
        block = bytes;
        blockAt = at;
        const auto blockEnd = at + static_cast<std::int64_t>(count);
        if (recordIt) {
            if (at < head)
                Mix(ends, bytes, static_cast<std::size_t>(std::min(blockEnd, head) - at));
            if (blockEnd > tailStart) {
                const std::int64_t from = std::max(at, tailStart);
                Mix(ends, bytes + (from - at), static_cast<std::size_t>(blockEnd - from));
            }
            lines.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count), onLine, lineEnd);
        }
        takeWanted(blockEnd);
        prefix.AdvanceTo(bytes, at, blockEnd);
    });
    if (!read) {
        scan.StartDigests.clear();
        return scan;
    }
    scan.Read = true;
    if (recordIt) {
        record.Digest = ends;
        record.Starts.push_back({state.Size, prefix.Hash});
        scan.Record = std::move(record);
    }
    return scan;
}

std::optional<store::ReadLogRecord> RecordOfLog(const std::string& path, const LogFileState& state, int fd)
{
    return ScanLog(path, state, fd, {}, true).Record;
}

void NoteFirstStoredLine(store::ReadLogRecord& record, int fd, int logType, long long line, long long lastLine)
{
    record.FirstStoredLineEnd = -1;
    record.FirstStoredMapEnd = -1;
    if (line == 0)
        record.FirstStoredLineEnd = 0;
    if (line <= 0)
        return;
    const bool mapKnown = lastLine >= line;
    // The line ends from the first stored line to the first stored map's last, with the digests
    // of the bytes before them.
    std::vector<store::LogStart> ends;
    long long lines = 0;
    PrefixDigest prefix;
    const unsigned char* block = nullptr;
    std::int64_t blockAt = 0;
    const long long last = mapKnown ? lastLine : line;
    const auto lineEnd = [&](std::int64_t end) {
        if (++lines < line || lines > last)
            return;
        prefix.AdvanceTo(block, blockAt, end);
        ends.push_back({end, prefix.Hash});
    };
    const auto onLine = [&](std::string_view, std::int64_t end) { lineEnd(end); };
    logimport::LogLineSplitter splitter = logimport::LogLineSplitter::OfLogFile(logType);
    const bool read =
        ForEachBlock(fd, record.Size, [&](const unsigned char* bytes, std::size_t count, std::int64_t at) {
            block = bytes;
            blockAt = at;
            splitter.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count), onLine, lineEnd);
            if (lines >= last)
                return false;
            prefix.AdvanceTo(bytes, at, at + static_cast<std::int64_t>(count));
            return true;
        });
    // The last line may end at the log's last byte, a CR, or have no line end at all.
    if (read && lines < last)
        splitter.Finish(onLine, lineEnd);
    if (!read || ends.empty() || lines < line)
        return;
    record.FirstStoredLineEnd = ends.front().Size;
    std::vector<store::LogStart> added = {ends.front()};
    if (mapKnown && lines >= lastLine) {
        record.FirstStoredMapEnd = ends.back().Size;
        // Starts spread between the two, so that a log that goes on past the first stored line
        // with bytes of its own before the map's end is told from a copy cut there.
        const std::int64_t spacing = std::max<std::int64_t>(1, (ends.back().Size - ends.front().Size) / MaxLogStarts);
        std::int64_t next = ends.front().Size + spacing;
        for (const store::LogStart& s : ends)
            if (s.Size >= next && s.Size < ends.back().Size) {
                added.push_back(s);
                next = s.Size + spacing;
            }
        added.push_back(ends.back());
    }
    for (const store::LogStart& s : added) {
        const auto at = std::lower_bound(record.Starts.begin(), record.Starts.end(), s.Size,
                                         [](const store::LogStart& r, std::int64_t size) { return r.Size < size; });
        if (at == record.Starts.end() || at->Size != s.Size)
            record.Starts.insert(at, s);
    }
}

bool IsStartOfFile(int fd, std::int64_t size, int other)
{
    std::vector<unsigned char> theirs(static_cast<std::size_t>(std::min<std::int64_t>(size, LogDigestBlock)));
    bool same = true;
    const bool read = ForEachBlock(fd, size, [&](const unsigned char* bytes, std::size_t count, std::int64_t at) {
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(other, theirs.data() + got, count - got, static_cast<off_t>(at) + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        same = got == count && std::equal(bytes, bytes + count, theirs.begin());
        return same;
    });
    return read && same;
}

StoredPart FindStoredPart(const std::vector<store::ReadLogRecord>& records, const LogFileState& state, int fd,
                          int logType)
{
    return FindStoredPart(records, ScanLog({}, state, fd, {&records}, false), logType);
}

StoredPart FindStoredPart(const std::vector<store::ReadLogRecord>& records, const LogScan& scan, int logType)
{
    using Kind = StoredPart::Kind;
    const int fd = scan.Fd;
    const std::int64_t size = scan.State.Size;
    const auto startDigest = [&](std::int64_t bytes) -> std::optional<std::uint64_t> {
        const auto at = std::lower_bound(scan.StartDigests.begin(), scan.StartDigests.end(), bytes,
                                         [](const store::LogStart& s, std::int64_t b) { return s.Size < b; });
        if (at == scan.StartDigests.end() || at->Size != bytes)
            return std::nullopt;
        return at->Digest;
    };
    std::map<std::int64_t, std::optional<std::uint64_t>> digests; // LogDigest by size
    const auto digestOf = [&](std::int64_t bytes) {
        auto found = digests.find(bytes);
        if (found == digests.end())
            found = digests.emplace(bytes, LogDigest(fd, bytes)).first;
        return found->second;
    };

    std::optional<std::int64_t> fragEnd;
    const std::function<std::int64_t()> firstFragEnd = [&] {
        if (!fragEnd)
            fragEnd = FirstFragLineEnd(fd, scan.StartDigests.empty() ? 0 : scan.StartDigests.back().Size, logType);
        return *fragEnd;
    };

    // A record that does not know where its first stored map ends (of an older version) cannot
    // tell a day that repeats its first kill from a copy by that end. The log itself can: it
    // differs from the recorded log somewhere from the last start they share (same) to the next one
    // (differs), and where that map of the log, the one of the first stored line, has a frag line
    // ending past it, the two differ while that map is open in both: another game. (Were the
    // recorded map over before they differ, the log would end its map there too.) Where the log's
    // map ends before, it may be that map whole, and the log is refused as before.
    const auto differsWithinItsFirstMap = [&](const store::ReadLogRecord& r, const store::LogStart& same,
                                              const store::LogStart& differs) {
        const std::int64_t from = r.FirstStoredLineEnd > 0 ? r.FirstStoredLineEnd : firstFragEnd();
        if (from <= 0 || from > same.Size)
            return false;
        return LastFragLineEndOfMapAt(fd, from, size, logType) > differs.Size;
    };

    // Where even the log cannot tell it, the collection can. A copy of the recorded log holds every
    // line that gave the first stored map a row, so its map of the first stored line has at least
    // as many frag lines as the collection holds frag rows of that map. A log whose map of that
    // line ends with fewer is another game (a day whose first map is a warm-up of a few kills, or
    // is changed early, after the same first kill), and imported it stores nothing twice; one
    // whose map goes on to its end may be a copy cut within it, and one of as many lines or more
    // may hold that map whole: both are refused as before.
    const auto endsShortOfItsStoredMap = [&](const store::ReadLogRecord& r) {
        const bool q3 = logType == logimport::LogKindCode(shared::LogType::Quake3Arena);
        const std::int64_t held = q3 ? r.FirstMapKillRows : r.FirstMapFragRows;
        if (r.FirstStoredLineEnd <= 0 || held <= 0)
            return false;
        const auto lines = FragLinesOfEndedMapAt(fd, r.FirstStoredLineEnd, size, logType);
        return lines && *lines < held;
    };

    StoredPart found;
    // The log's first bytes are known as stored (Whole, Start) before any match that leaves some
    // of it out; among those, the one that knows most of the log wins.
    const auto rank = [](Kind k) {
        switch (k) {
        case Kind::Whole:
        case Kind::Start:
        case Kind::MapsDeleted: return 3;
        case Kind::Grown: return 2;
        case Kind::BeginsAs: return 1;
        case Kind::None: return 0;
        }
        return 0;
    };
    for (const store::ReadLogRecord& r : records) {
        if (!Counts(r))
            continue;
        StoredPart part{Kind::None, r, 0};
        if (r.Starts.empty()) {
            if (r.Size <= size && digestOf(r.Size) == r.Digest)
                part = {r.Size == size ? Kind::Whole : Kind::Grown, r, r.Size};
        } else {
            for (auto s = r.Starts.rbegin(); s != r.Starts.rend(); ++s) {
                if (s->Size > size || startDigest(s->Size) != s->Digest)
                    continue;
                // The log ends before the record's next start: whether its last bytes are the
                // recorded log's, nothing tells.
                const bool untold = s != r.Starts.rbegin() && size < std::prev(s)->Size;
                if (s->Size == r.Size)
                    part = {r.Size == size ? Kind::Whole : Kind::Grown, r, r.Size};
                else if (s->Size == size)
                    part = {Kind::Start, r, size};
                else if (HoldsAStoredLine(r, s->Size, firstFragEnd) &&
                         (r.FirstStoredMapEnd < 0
                              ? (untold || s == r.Starts.rbegin() || !differsWithinItsFirstMap(r, *s, *std::prev(s))) &&
                                    !endsShortOfItsStoredMap(r)
                              : s->Size >= r.FirstStoredMapEnd || untold))
                    // Past the first stored line, a log that differs from the recorded one before
                    // the first stored map's end is another game: only one that holds that map
                    // whole, or may be a copy cut before it ends, could store it twice.
                    part = {Kind::BeginsAs, r, s->Size, false, untold};
                break;
            }
        }
        // Bytes that stored no map cannot store one twice.
        if (part.Is == Kind::Grown && r.FirstStoredLineEnd == 0)
            part = {Kind::None, r, 0};
        if ((part.Is == Kind::Whole || part.Is == Kind::Start) && r.Maps > 0 && r.MapsHeld < r.Maps)
            part.Is = Kind::MapsDeleted;
        if (rank(part.Is) > rank(found.Is) || (rank(part.Is) == rank(found.Is) && part.Bytes > found.Bytes))
            found = part;
    }
    if (found.Is == Kind::Grown) {
        unsigned char last = 0;
        found.EndsWithinLine =
            ::pread(fd, &last, 1, static_cast<off_t>(found.Bytes - 1)) == 1 && last != '\n' && last != '\r';
        found.StandardLog = logimport::ReadsAnyLineEnd(logType);
        if (found.StandardLog && !found.EndsWithinLine)
            std::tie(found.HeaderStart, found.HeaderEnd) = FirstStdLogHeader(fd, found.Bytes, logType);
    }
    return found;
}

namespace {

// A path as one word of a shell command the operator copies: as it is when nothing in it means
// anything to the shell, else in single quotes (a quote in it closed, escaped and reopened), so a
// log's name never runs as a command of its own.
std::string ShellWord(const std::string& path)
{
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("/._-+,:@%=").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain)
        return path;
    std::string word = "'";
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

} // namespace

std::string WhyNotImportedAgain(const std::string& log, const StoredPart& stored, bool thisRun)
{
    const std::string bytes = std::to_string(stored.Bytes);
    const store::ReadLogRecord& r = stored.Record;
    switch (stored.Is) {
    case StoredPart::Kind::Grown: {
        const std::string start =
            "The log " + log + " is not imported: its first " + bytes +
            (thisRun ? " bytes are those of the log " + r.Path + ", which this run imports, and more follows them."
                     : " bytes are stored in the collection already (a run of " + r.Recorded + " read them as " +
                           r.Path + "), and more follows them.") +
            " Imported whole, it would store those maps twice.";
        if (stored.EndsWithinLine)
            return start + " Those bytes end within a line (" +
                   (thisRun ? "the log " + r.Path + " ends there" : std::string("the log that run read ended there")) +
                   "), so the rest cannot be imported on its own: the map stored from the cut line would stay "
                   "incomplete. Delete the maps stored from " +
                   r.Path + " in the program's window and save" +
                   (thisRun ? " once this run has saved" : std::string()) +
                   ", and the next run imports this log whole.";
        const std::string path = ShellWord(log);
        const std::string restFile = ShellWord(log + ".rest");
        const std::string rest = "tail -c +" + std::to_string(stored.Bytes + 1) + " " + path;
        const std::string put = " > " + restFile + " && mv " + restFile + " " + path;
        const std::string when = " To import the rest" + (thisRun ? " once this run has saved" : std::string());
        if (!stored.StandardLog)
            return start + when + ", take the first " + bytes +
                   " bytes out of the log while no server writes to it (for instance: " + rest + put +
                   "), then run again.";
        // A standard log is read from its header line on: the rest keeps the log's own.
        if (stored.HeaderStart < 0)
            return start + when + ", take the first " + bytes +
                   " bytes out of the log while no server writes to it and put a header line of a standard log "
                   "before the rest (a standard log is read from its header line on), then run again.";
        const std::string header =
            "head -c " + std::to_string(stored.HeaderEnd) + " " + path +
            (stored.HeaderStart > 0 ? " | tail -c " + std::to_string(stored.HeaderEnd - stored.HeaderStart)
                                    : std::string());
        return start + when + ", take the first " + bytes +
               " bytes out of the log but its header line (a standard log is read from its header line on) while "
               "no server writes to it (for instance: { " +
               header + " && " + rest + "; }" + put + "), then run again.";
    }
    case StoredPart::Kind::BeginsAs: {
        const std::string recorded =
            thisRun ? "the log " + r.Path + ", which this run imports"
                    : "the log " + r.Path + " that a run of " + r.Recorded + " stored in the collection";
        // Nothing here proves the log's maps stored: the operator is never told to delete it.
        const std::string tail = " Imported, it could store a map twice, so every run keeps it: compare its games "
                                 "with those of the collection in the program's window before importing it there.";
        const bool wholeMap = r.FirstStoredMapEnd > 0 && stored.Bytes >= r.FirstStoredMapEnd;
        const std::string held = wholeMap                   ? ", a whole map stored from it included"
                                 : r.FirstStoredLineEnd > 0 ? ", lines of a map stored from it included"
                                                            : ", frag lines among them";
        // What the bytes show: the log ends where the record cannot follow it, or it differs.
        const std::string rest =
            stored.Untold ? ", and it ends before the record can tell whether the rest of it is that log's too (a "
                            "copy cut shorter?)."
                          : ", and then it differs from that log (an edited copy" +
                                std::string(wholeMap ? "?)." : ", or another day that began alike?).");
        std::string why;
        if (r.FirstStoredLineEnd <= 0)
            why = " The record of that log does not say where its stored maps begin (it was made by an earlier "
                  "version of Korvalo), so the run cannot tell whether those lines are of one.";
        else if (!wholeMap && r.FirstStoredMapEnd < 0)
            why = " The record of that log does not say where the first map stored from it ends (it was made by an "
                  "earlier version of Korvalo), so the run cannot tell whether the log holds all of that map.";
        return "The log " + log + " is not imported: its first " + bytes + " bytes are those of " + recorded + held +
               rest + why + tail;
    }
    case StoredPart::Kind::MapsDeleted:
        return "The log " + log + " is not imported: a run of " + r.Recorded + " stored its " + std::to_string(r.Maps) +
               " maps, and " + std::to_string(r.Maps - r.MapsHeld) +
               " of them have been deleted from the collection since. Imported, it would store the other " +
               std::to_string(r.MapsHeld) +
               " a second time; deleted, it would take the deleted ones with it. Delete the rest of its game "
               "in the program's window to import it again, or delete the log.";
    case StoredPart::Kind::None:
    case StoredPart::Kind::Whole:
    case StoredPart::Kind::Start: return {};
    }
    return {};
}

} // namespace exporting
