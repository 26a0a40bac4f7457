#include "export/StoredLogs.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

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

std::optional<store::ReadLogRecord> RecordOfLog(const std::string& path, const LogFileState& state, int fd)
{
    const auto digest = LogDigest(fd, state.Size);
    if (!digest)
        return std::nullopt;
    return store::ReadLogRecord{AbsolutePath(path), state.Device, state.Inode, state.Size, *digest, Now()};
}

StoredPart FindStoredPart(const std::vector<store::ReadLogRecord>& records, const std::string& path,
                          const LogFileState& state, int fd)
{
    StoredPart found;
    const std::string absolute = AbsolutePath(path);
    for (const store::ReadLogRecord& r : records) {
        // The same file, or the same name: a log copied back or moved keeps its bytes.
        const bool sameFile = r.Device == state.Device && r.Inode == state.Inode;
        if ((!sameFile && r.Path != absolute) || r.Size <= 0 || r.Size > state.Size)
            continue;
        // The largest stored part wins: it is what the collection holds last of this log.
        if (found.Is != StoredPart::Kind::None && found.Record.Size >= r.Size)
            continue;
        if (const auto digest = LogDigest(fd, r.Size); digest && *digest == r.Digest) {
            found.Is = r.Size == state.Size ? StoredPart::Kind::Whole : StoredPart::Kind::Grown;
            found.Record = r;
        }
    }
    return found;
}

} // namespace exporting
