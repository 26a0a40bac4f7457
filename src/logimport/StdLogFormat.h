#pragma once
// The standard log: TAB-separated lines of at most 11 fields, a header line ("StdLog" and a
// version above 1.1), keyword lines and frag lines. Its readers take CR LF, CR and LF alike.

#include "logimport/LogKinds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logimport {

constexpr int MaxLogFields = 11;
using LogFieldArray = std::array<std::string, MaxLogFields>;

struct LogSplit
{
    int fieldCount = 0;
    // Exactly 10 fields: the line is broken (a writer cut off a field). Such a line is
    // reported with its last text and not handled.
    bool errorLine = false;
    // For an error line, the text after the last cut (empty when the line ended with its
    // tenth TAB); this is what the error log receives after "Error: ".
    std::string_view errorText;
};

// Splits a line at its TABs into `fields`: at most 10 cuts, each giving the text before the
// TAB; a non-empty rest after the last cut is one more field (after the 10th cut the whole
// rest, TABs included, is field 10). Fields from the count up to 7 are cleared; 8 to 10 keep
// what an earlier line left there. `fields` must have room for 11 fields.
LogSplit LogReadEntries(std::string_view line, std::span<std::string> fields);

// A header line: field 2 exactly "StdLog" and a version in field 3 above 1.1.
bool IsStdLogHeader(std::span<const std::string> fields);

// The longest log line handed on, in bytes without its line end. A longer line is a broken
// writer or a hostile peer, not a log entry; holding it whole would let one line take any
// amount of memory.
constexpr std::size_t MaxLogLineBytes = 65536;

// The rules by which a log's lines end.
enum class LineEnds {
    Any, // CR LF, a lone CR or a lone LF: the standard logs' readers, whichever kind names them
    Lf,  // LF; one CR right before it is no part of the line (Quake III logs, the Linux standard log)
    Cr,  // CR, CR LF as one line end; a lone LF stays in the line
};

// The rule by which the reader of the kind stored under logType cuts a log file's lines: every
// standard log's reader takes any line end; the other kinds whose lines a run counts (a Quake III
// Arena server log) end at LF.
constexpr LineEnds LineEndsOfLogFile(int logType) { return ReadsAnyLineEnd(logType) ? LineEnds::Any : LineEnds::Lf; }

// Cuts a byte stream into log lines by one of those rules, and says where each line's end ends
// (its offset in the stream). The standard logs' reader, the real-time window, the records a run
// keeps of the logs it stored and the lines a run keeps of a log all cut by it, so that they agree
// on every line and its end. The Quake III Arena reader cuts its own lines (Q3LogFile), by the rule
// LineEnds::Lf that OfLogFile gives its kind, so the run's records and kept lines agree with it
// too. The client console log reader cuts its own as well: its lines become a converted log first,
// and a run's records look for no frag line in a console log.
//  LogLineSplitter(logType): LineEnds::Lf for a kind whose lines end at LF (LogKind::LinesEndAtLf,
//  the Linux standard log), else LineEnds::Cr: what the real-time window's peer sends.
//  AnyLineEnd(): LineEnds::Any, for a standard log of either kind (a log's line ends may change
//  within it) and a server's log followed as it grows: both kinds of standard log give the same
//  lines.
//  OfLogFile(logType): the rule of the kind's reader (LineEndsOfLogFile) over a file read to its
//  end, whose every line end is told whole: a CR that ends a chunk waits for the next byte, so
//  that an end's offset counts the LF of its CR LF. A splitter of a growing log instead hands a
//  line out at its CR at once; an LF that comes with the next read is taken as part of that end.
// Bytes are fed in chunks of any size (a line end may be split between chunks). Only whole
// lines come out of Feed; Finish hands out a last line without its line end, which a whole
// file has and a growing file (read on later) must keep for the next read.
// onLine takes the line (without its line end) as a view valid during the call, and may take the
// offset where its end ends as well.
// A line longer than MaxLogLineBytes is dropped up to its next line end, and OverlongLines()
// counts it. onOverlong is called once for it, in line order: one that takes no argument as soon
// as the line passes the cap; one that takes an offset where the line ends (or, at Finish, where
// the stream ends). The splitter never holds more than MaxLogLineBytes of a pending line.
class LogLineSplitter
{
public:
    explicit LogLineSplitter(int logType)
        : rule_(FindLogKind(logType) != nullptr && FindLogKind(logType)->LinesEndAtLf ? LineEnds::Lf : LineEnds::Cr)
    {
    }
    explicit LogLineSplitter(LineEnds rule, bool wholeFile = false) : rule_(rule), wholeFile_(wholeFile) {}
    static LogLineSplitter AnyLineEnd() { return LogLineSplitter(LineEnds::Any); }
    static LogLineSplitter OfLogFile(int logType) { return LogLineSplitter(LineEndsOfLogFile(logType), true); }

    template <typename OnLine, typename OnOverlong>
    void Feed(std::string_view bytes, OnLine&& onLine, OnOverlong&& onOverlong);
    template <typename OnLine>
    void Feed(std::string_view bytes, OnLine&& onLine)
    {
        Feed(bytes, onLine, [] {});
    }
    // Hands out the pending unterminated line, if any, and resets.
    template <typename OnLine, typename OnOverlong>
    void Finish(OnLine&& onLine, OnOverlong&& onOverlong);
    template <typename OnLine>
    void Finish(OnLine&& onLine)
    {
        Finish(onLine, [] {});
    }
    // Bytes of the pending unterminated line (at most MaxLogLineBytes, plus a CR held back until
    // the next byte shows whether it ends the line).
    std::size_t PendingBytes() const { return pending_.size() + (heldCr_ ? 1 : 0); }
    // Lines dropped for passing MaxLogLineBytes since the splitter was made.
    std::size_t OverlongLines() const { return overlong_; }

private:
    template <typename OnOverlong>
    static constexpr bool TakesEnd = std::is_invocable_v<OnOverlong&, std::int64_t>;

    // Adds a piece of the pending line; past the cap the line is dropped instead.
    template <typename OnOverlong>
    void AppendPending(std::string_view piece, OnOverlong& onOverlong);
    // The line whose last piece (after what is pending) is piece ends at end.
    template <typename OnLine, typename OnOverlong>
    void EndLine(std::string_view piece, std::int64_t end, OnLine& onLine, OnOverlong& onOverlong);

    LineEnds rule_;
    bool wholeFile_ = false;
    bool skipLf_ = false;   // the previous chunk's last line ended at its CR: a leading LF belongs to it
    bool heldCr_ = false;   // the previous chunk ended with a CR kept out of pending_ (Lf, or wholeFile_)
    bool dropping_ = false; // the pending line passed the cap: skip to its line end
    std::size_t overlong_ = 0;
    std::int64_t offset_ = 0;
    std::string pending_;
};

// The first CR or LF in [p, end), or end: one pass over the bytes, sixteen at a time where the
// processor compares them so, else eight.
inline const char* FindCrOrLf(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
        if (found != 0)
            return p + __builtin_ctz(static_cast<unsigned>(found));
        p += 16;
    }
#else
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t lf = word ^ (ones * '\n');
        const std::uint64_t cr = word ^ (ones * '\r');
        if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs)
            break;
        p += 8;
    }
#endif
    for (; p < end; ++p)
        if (*p == '\n' || *p == '\r')
            return p;
    return end;
}

template <typename OnOverlong>
void LogLineSplitter::AppendPending(std::string_view piece, OnOverlong& onOverlong)
{
    if (dropping_)
        return;
    if (pending_.size() + piece.size() > MaxLogLineBytes) {
        pending_.clear();
        pending_.shrink_to_fit();
        dropping_ = true;
        ++overlong_;
        if constexpr (!TakesEnd<OnOverlong>)
            onOverlong();
        return;
    }
    pending_.append(piece);
}

template <typename OnLine, typename OnOverlong>
void LogLineSplitter::EndLine(std::string_view piece, std::int64_t end, OnLine& onLine, OnOverlong& onOverlong)
{
    std::string_view line = piece;
    if (!dropping_ && !pending_.empty()) {
        AppendPending(piece, onOverlong);
        line = pending_;
    } else if (!dropping_ && piece.size() > MaxLogLineBytes) {
        dropping_ = true;
        ++overlong_;
        if constexpr (!TakesEnd<OnOverlong>)
            onOverlong();
    }
    if (dropping_) {
        dropping_ = false;
        pending_.clear();
        if constexpr (TakesEnd<OnOverlong>)
            onOverlong(end);
        return;
    }
    if constexpr (std::is_invocable_v<OnLine&, std::string_view, std::int64_t>)
        onLine(line, end);
    else
        onLine(line);
    pending_.clear();
}

template <typename OnLine, typename OnOverlong>
void LogLineSplitter::Feed(std::string_view bytes, OnLine&& onLine, OnOverlong&& onOverlong)
{
    if (bytes.empty())
        return;
    // The offset of the byte at p is base + (p - begin).
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const std::int64_t base = offset_;
    offset_ += static_cast<std::int64_t>(bytes.size());
    const auto at = [&](const char* p) { return base + static_cast<std::int64_t>(p - begin); };
    const char* p = begin;
    if (skipLf_) {
        skipLf_ = false;
        if (*p == '\n')
            ++p;
    }
    if (heldCr_) {
        heldCr_ = false;
        if (*p == '\n') {
            ++p;
            EndLine({}, at(p), onLine, onOverlong);
        } else if (rule_ == LineEnds::Lf) {
            AppendPending("\r", onOverlong);
        } else {
            EndLine({}, at(p), onLine, onOverlong);
        }
    }
    while (p < end) {
        const char* found =
            rule_ == LineEnds::Any
                ? FindCrOrLf(p, end)
                : static_cast<const char*>(std::memchr(p, rule_ == LineEnds::Lf ? '\n' : '\r', end - p));
        if (found == nullptr || found == end) {
            // No line end in the rest: it is pending; a CR at its end may be the start of a CR LF.
            const bool crLast = rule_ == LineEnds::Lf && end[-1] == '\r';
            AppendPending(std::string_view(p, static_cast<std::size_t>(end - p - (crLast ? 1 : 0))), onOverlong);
            heldCr_ = crLast;
            return;
        }
        std::string_view line(p, static_cast<std::size_t>(found - p));
        const char* next = found + 1;
        if (*found == '\r') {
            if (next == end && wholeFile_) {
                // Whether an LF follows is for the next chunk to say.
                AppendPending(line, onOverlong);
                heldCr_ = true;
                return;
            }
            if (next == end)
                skipLf_ = true;
            else if (*next == '\n')
                ++next;
        } else if (rule_ == LineEnds::Lf && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        EndLine(line, at(next), onLine, onOverlong);
        p = next;
    }
}

template <typename OnLine, typename OnOverlong>
void LogLineSplitter::Finish(OnLine&& onLine, OnOverlong&& onOverlong)
{
    if (dropping_ || !pending_.empty() || heldCr_)
        EndLine({}, offset_, onLine, onOverlong);
    pending_.clear();
    skipLf_ = false;
    heldCr_ = false;
    dropping_ = false;
    offset_ = 0;
}

} // namespace logimport
