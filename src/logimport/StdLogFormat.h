#pragma once
// The standard log: TAB-separated lines of at most 11 fields, a header line ("StdLog" and a
// version above 1.1), keyword lines and frag lines. Its readers take CR LF, CR and LF alike.

#include "logimport/LogKinds.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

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

// Cuts a byte stream into log lines by the rule of the log kind (its code):
//  a kind whose lines end at LF (LogKind::LinesEndAtLf, the Linux standard log): a line ends at
//  LF; one CR right before the LF is dropped.
//  any other kind (the standard log): a line ends at CR, or CR LF taken as one line end; a lone
//  LF stays in the line.
//  AnyLineEnd(): a line ends at CR LF, at a lone CR or at a lone LF, for a standard log of either
//  kind (a log's line ends may change within it) and a server's log followed as it grows: both
//  kinds of standard log give the same lines.
// Bytes are fed in chunks of any size (a line end may be split between chunks). Only whole
// lines come out of Feed; Finish hands out a last line without its line end, which a whole
// file has and a growing file (read on later) must keep for the next read.
// A line longer than MaxLogLineBytes is dropped up to its next line end: onOverlong is called
// once for it, in line order, as soon as it passes the cap, and OverlongLines() counts it.
// The splitter never holds more than MaxLogLineBytes of a pending line.
// The callback gets each line (without its line end) as a view valid during the call.
class LogLineSplitter
{
public:
    explicit LogLineSplitter(int logType)
        : lfOnly_(FindLogKind(logType) != nullptr && FindLogKind(logType)->LinesEndAtLf)
    {
    }
    static LogLineSplitter AnyLineEnd()
    {
        LogLineSplitter splitter(LogKindCode(shared::LogType::Standard));
        splitter.anyEnd_ = true;
        return splitter;
    }

    template <typename OnLine, typename OnOverlong>
    void Feed(std::string_view bytes, OnLine&& onLine, OnOverlong&& onOverlong);
    template <typename OnLine>
    void Feed(std::string_view bytes, OnLine&& onLine)
    {
        Feed(bytes, onLine, [] {});
    }
    // Hands out the pending unterminated line, if any, and resets.
    template <typename OnLine>
    void Finish(OnLine&& onLine);
    // Bytes of the pending unterminated line (at most MaxLogLineBytes, plus a CR held back by a
    // kind whose lines end at LF until the next byte shows whether it ends the line).
    std::size_t PendingBytes() const { return pending_.size() + (heldCr_ ? 1 : 0); }
    // Lines dropped for passing MaxLogLineBytes since the splitter was made.
    std::size_t OverlongLines() const { return overlong_; }

private:
    // Adds a piece of the pending line; past the cap the line is dropped instead.
    template <typename OnOverlong>
    void AppendPending(std::string_view piece, OnOverlong& onOverlong);

    bool lfOnly_;
    bool anyEnd_ = false;   // a lone LF ends a line too (not lfOnly_ otherwise)
    bool skipLf_ = false;   // not lfOnly_: the previous chunk ended with CR; a leading LF belongs to it
    bool heldCr_ = false;   // lfOnly_: the previous chunk ended with CR, kept out of pending_
    bool dropping_ = false; // the pending line passed the cap: skip to its line end
    std::size_t overlong_ = 0;
    std::string pending_;
};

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
        onOverlong();
        return;
    }
    pending_.append(piece);
}

template <typename OnLine, typename OnOverlong>
void LogLineSplitter::Feed(std::string_view bytes, OnLine&& onLine, OnOverlong&& onOverlong)
{
    if (bytes.empty())
        return;
    const char terminator = lfOnly_ ? '\n' : '\r';
    if (skipLf_) {
        if (bytes.front() == '\n')
            bytes.remove_prefix(1);
        skipLf_ = false;
    }
    if (heldCr_) {
        heldCr_ = false;
        if (bytes.front() != '\n')
            AppendPending("\r", onOverlong);
    }
    // AnyLineEnd: the next CR and the next LF of the chunk, each looked for once and kept until a
    // line passes it (nullptr: none in the rest of the chunk).
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    bool endsFound = false;
    const auto findEnd = [&]() -> std::size_t {
        if (!anyEnd_)
            return bytes.find(terminator);
        const char* begin = bytes.data();
        if (!endsFound || (nextCr != nullptr && nextCr < begin))
            nextCr = static_cast<const char*>(std::memchr(begin, '\r', bytes.size()));
        if (!endsFound || (nextLf != nullptr && nextLf < begin))
            nextLf = static_cast<const char*>(std::memchr(begin, '\n', bytes.size()));
        endsFound = true;
        const char* first = nextCr == nullptr ? nextLf : nextLf == nullptr ? nextCr : std::min(nextCr, nextLf);
        return first == nullptr ? std::string_view::npos : static_cast<std::size_t>(first - begin);
    };
    while (!bytes.empty()) {
        const std::size_t end = findEnd();
        if (end == std::string_view::npos) {
            if (lfOnly_ && bytes.back() == '\r') {
                bytes.remove_suffix(1);
                heldCr_ = true;
            }
            AppendPending(bytes, onOverlong);
            return;
        }
        std::string_view line = bytes.substr(0, end);
        const bool endsAtLf = bytes[end] == '\n';
        bytes.remove_prefix(end + 1);
        if (lfOnly_) {
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
        } else if (endsAtLf) {
            // A lone LF (AnyLineEnd only; an LF after a CR was taken with the CR).
        } else if (bytes.empty()) {
            skipLf_ = true;
        } else if (bytes.front() == '\n') {
            bytes.remove_prefix(1);
        }
        if (dropping_) {
            dropping_ = false;
            continue;
        }
        if (!pending_.empty()) {
            AppendPending(line, onOverlong);
            if (dropping_) {
                dropping_ = false;
                continue;
            }
            line = pending_;
        } else if (line.size() > MaxLogLineBytes) {
            ++overlong_;
            onOverlong();
            continue;
        }
        onLine(line);
        pending_.clear();
    }
}

template <typename OnLine>
void LogLineSplitter::Finish(OnLine&& onLine)
{
    if (!dropping_ && (!pending_.empty() || heldCr_))
        onLine(std::string_view(pending_));
    pending_.clear();
    skipLf_ = false;
    heldCr_ = false;
    dropping_ = false;
}

} // namespace logimport
