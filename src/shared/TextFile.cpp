#include "shared/TextFile.h"

#include "shared/Descriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

namespace {

// Where a line may end: the next CR and the next LF of a piece of text, each looked for again
// only once reading has passed it.
class LineEnds
{
public:
    LineEnds(const char* text, std::size_t end) : text_(text), end_(end) {}

    // The index of the first CR or LF at or after from (end when there is none).
    std::size_t From(std::size_t from)
    {
        Find('\r', from, cr_);
        Find('\n', from, lf_);
        return cr_ < lf_ ? cr_ : lf_;
    }

private:
    void Find(char c, std::size_t from, std::size_t& at)
    {
        if (at != Unknown && at >= from)
            return;
        const void* found = std::memchr(text_ + from, c, end_ - from);
        at = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_) : end_;
    }

    static constexpr std::size_t Unknown = static_cast<std::size_t>(-1);
    const char* text_;
    std::size_t end_;
    std::size_t cr_ = Unknown;
    std::size_t lf_ = Unknown;
};

} // namespace

CappedTextRead ReadCappedTextFile(const std::filesystem::path& file, std::size_t maxLineBytes,
                                  std::uintmax_t maxFileBytes, bool dropOverlong)
{
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return {};
    return ReadCappedText(in.get(), maxLineBytes, maxFileBytes, dropOverlong);
}

CappedTextRead ReadCappedText(int fd, std::size_t maxLineBytes, std::uintmax_t maxFileBytes, bool dropOverlong)
{
    CappedTextRead read;
    // Each read takes at most a chunk. A file of known size is asked for what is left of it and
    // one byte more, so a small file takes a buffer of its own size, and a read that comes back
    // short at that size has met its end.
    constexpr std::size_t chunkBytes = 1 << 16;
    struct stat status;
    const bool sizeKnown = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const std::uintmax_t size = sizeKnown ? static_cast<std::uintmax_t>(status.st_size) : 0;

    // The file is read straight into Bytes and checked there chunk by chunk; a dropped line is
    // taken out at once, so Bytes never holds more than the lines kept and one chunk.
    std::string& bytes = read.Bytes;
    std::uintmax_t total = 0;
    std::int64_t line = 1;
    std::size_t lineStart = 0; // where the current line starts in Bytes
    bool dropping = false;     // the current line passed the cap and is left out
    bool afterCr = false;      // the previous byte was a CR: an LF now belongs to its line end
    bool crEndedDrop = false;  // that CR ended a dropped line: its LF goes too
    for (bool atEnd = false; !atEnd;) {
        const std::uintmax_t left = size > total ? size - total : 0;
        const std::size_t want = sizeKnown && left < chunkBytes ? static_cast<std::size_t>(left) + 1 : chunkBytes;
        const std::size_t at = bytes.size();
        bytes.resize(at + want);
        const long result = ReadSome(fd, bytes.data() + at, want);
        if (result < 0) {
            read.Result = CappedTextRead::Outcome::ReadError;
            bytes.clear();
            return read;
        }
        const auto got = static_cast<std::size_t>(result);
        bytes.resize(at + got);
        if (got == 0)
            break;
        total += got;
        atEnd = sizeKnown && got < want && total == size;
        if (total > maxFileBytes) {
            read.Result = CappedTextRead::Outcome::FileTooLarge;
            bytes.clear();
            return read;
        }
        // The new bytes [at, end) are moved down to `kept` as lines are left out.
        char* text = bytes.data();
        const std::size_t end = at + got;
        LineEnds lineEnds(text, end);
        std::size_t kept = at;
        for (std::size_t i = at; i < end;) {
            if (afterCr) {
                afterCr = false;
                if (text[i] == '\n') {
                    if (!crEndedDrop)
                        text[kept++] = '\n';
                    lineStart = kept;
                    ++i;
                    continue;
                }
            }
            const std::size_t lineEnd = lineEnds.From(i);
            if (!dropping) {
                const std::size_t length = lineEnd - i;
                if (kept - lineStart + length > maxLineBytes) {
                    if (!dropOverlong) {
                        read.Result = CappedTextRead::Outcome::LineTooLong;
                        read.Line = line;
                        bytes.clear();
                        return read;
                    }
                    kept = lineStart;
                    read.Dropped.push_back(line);
                    dropping = true;
                } else {
                    if (kept != i)
                        std::memmove(text + kept, text + i, length);
                    kept += length;
                }
            }
            i = lineEnd;
            if (i == end)
                break;
            const char c = text[i++];
            afterCr = c == '\r';
            crEndedDrop = dropping;
            if (!dropping)
                text[kept++] = c;
            dropping = false;
            lineStart = kept;
            ++line;
        }
        bytes.resize(kept);
    }
    read.Result = CappedTextRead::Outcome::Read;
    return read;
}

} // namespace shared
