#include "shared/TextFile.h"

#include <cstdio>
#include <memory>

namespace shared {

CappedTextRead ReadCappedTextFile(const std::filesystem::path& file, std::size_t maxLineBytes,
                                  std::uintmax_t maxFileBytes, bool dropOverlong)
{
    CappedTextRead read;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in)
        return read;
    constexpr std::size_t chunkBytes = 1 << 16;
    std::unique_ptr<char[]> chunk(new char[chunkBytes]);
    std::uintmax_t total = 0;
    std::int64_t line = 1;
    std::size_t lineStart = 0; // where the current line starts in Bytes
    bool dropping = false;     // the current line passed the cap and is left out
    bool afterCr = false;      // the previous byte was a CR: an LF now belongs to its line end
    bool crEndedDrop = false;  // that CR ended a dropped line: its LF goes too
    for (;;) {
        const std::size_t got = std::fread(chunk.get(), 1, chunkBytes, in.get());
        if (got == 0)
            break;
        total += got;
        if (total > maxFileBytes) {
            read.Result = CappedTextRead::Outcome::FileTooLarge;
            read.Bytes.clear();
            return read;
        }
        for (std::size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                if (!crEndedDrop)
                    read.Bytes += c;
                lineStart = read.Bytes.size();
                continue;
            }
            afterCr = c == '\r';
            if (c == '\n' || c == '\r') {
                crEndedDrop = dropping;
                if (!dropping)
                    read.Bytes += c;
                dropping = false;
                lineStart = read.Bytes.size();
                ++line;
                continue;
            }
            if (dropping)
                continue;
            if (read.Bytes.size() - lineStart >= maxLineBytes) {
                if (!dropOverlong) {
                    read.Result = CappedTextRead::Outcome::LineTooLong;
                    read.Line = line;
                    read.Bytes.clear();
                    return read;
                }
                read.Bytes.resize(lineStart);
                read.Dropped.push_back(line);
                dropping = true;
                continue;
            }
            read.Bytes += c;
        }
    }
    if (std::ferror(in.get())) {
        read.Result = CappedTextRead::Outcome::ReadError;
        read.Bytes.clear();
        return read;
    }
    read.Result = CappedTextRead::Outcome::Read;
    return read;
}

} // namespace shared
