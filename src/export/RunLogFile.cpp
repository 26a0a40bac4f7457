/*
 * Checks a log that the run imports and may later delete. The constructor opens the log and
 * records its identity: device, inode, size and modification time. Before the log is deleted,
 * WhyLogChanged compares the file now under that name with the record and asks the WriterCheck
 * whether any process writes it. WhyLogCannotBeDeleted looks at the folder, its permissions and
 * the attribute flags. KeepLinesOfLog reads the still-open descriptor again, cuts it into lines as
 * the import's reader did, and copies the chosen lines into a new file that is synced before the
 * log may go. Every Why function returns an empty string when it finds no reason.
 */
#include "export/RunLogFile.h"

#include "logimport/LogKinds.h"
#include "logimport/StdLogFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace exporting {

namespace {

LogFileState StateOf(const struct stat& s)
{
    LogFileState state;
    state.Device = static_cast<std::uint64_t>(s.st_dev);
    state.Inode = static_cast<std::uint64_t>(s.st_ino);
    state.Size = static_cast<std::int64_t>(s.st_size);
    // The time is kept in nanoseconds, so two writes within one second still differ. For example,
    // 5 s and 200 ns gives 5000000200.
    state.ModifiedNs = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    return state;
}

std::string FolderOf(const std::string& path)
{
    // A bare name such as "server.log" has an empty parent, which statvfs and access would reject,
    // so "." stands for the current folder.
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The file's attribute flags (FS_IOC_GETFLAGS); 0 where the file system keeps none.
unsigned AttributeFlags(const std::string& path)
{
    // O_NOFOLLOW makes a symbolic link yield 0 rather than its target's flags. If open or the
    // ioctl fails, the answer is also 0, which reads as no attribute.
    const shared::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    int flags = 0;
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return 0;
    return static_cast<unsigned>(flags);
}

} // namespace

RunLogFile::RunLogFile(const std::string& path)
{
    // Non-blocking, so that a named pipe under a log's name cannot hold the run up.
    fd_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat s;
    // On any failure error_ holds the reason, the descriptor is closed and state_ keeps its zeros.
    if (fd_.get() < 0 || ::fstat(fd_.get(), &s) != 0) {
        error_ = std::strerror(errno);
        fd_.Reset();
        return;
    }
    // Only a regular file is kept open. A folder reports EISDIR's text, and any other kind, such
    // as a named pipe or a device, gets a fixed reason.
    if (!S_ISREG(s.st_mode)) {
        error_ = S_ISDIR(s.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
        fd_.Reset();
        return;
    }
    state_ = StateOf(s);
}

std::string WhyStateChanged(const LogFileState& state, const LogFileState& now)
{
    // The checks run from identity to size to modification time. A file rewritten in place with
    // the same size is caught only by its modification time.
    if (now.Device != state.Device || now.Inode != state.Inode)
        return "another file has taken its name (the log was rotated or replaced)";
    if (now.Size != state.Size)
        return "its size changed from " + std::to_string(state.Size) + " to " + std::to_string(now.Size) +
               " bytes (something was written to it)";
    if (now.ModifiedNs != state.ModifiedNs)
        return "it was written to";
    return {};
}

std::string WhyLogChanged(const std::string& path, const LogFileState& state, const WriterCheck& writers)
{
    struct stat s;
    // Checking by name first tells apart a log that is gone from one that was replaced.
    if (::stat(path.c_str(), &s) != 0)
        return errno == ENOENT ? "it is gone" : std::string("it cannot be looked at: ") + std::strerror(errno);
    if (std::string why = WhyStateChanged(state, StateOf(s)); !why.empty())
        return why;
    const shared::Descriptor probe(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat probed;
    // The probe is opened by name and compared again through fstat. This way the descriptor handed
    // to the writer check is the very file whose state matched, even if the name was swapped after
    // the stat above.
    if (probe.get() < 0 || ::fstat(probe.get(), &probed) != 0 || StateOf(probed) != state)
        return "another file has taken its name (the log was rotated or replaced)";
    const WritersAnswer written = writers(probe.get());
    if (written.Answer == OpenForWriting::Yes)
        return "another program has it open for writing (a server still writing it?)";
    // A writer check that cannot answer is treated as a reason, so the log is kept.
    if (written.Answer == OpenForWriting::CannotTell)
        return "the run cannot tell whether a program still writes it: " + written.Why;
    return {};
}

std::string WhyLogCannotBeDeleted(const std::string& path)
{
    const std::string folder = FolderOf(path);
    struct statvfs volume;
    // If statvfs fails, the function does not stop here: the access check below still decides.
    if (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
        return "its folder " + folder + " is on a read-only file system";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the run may not change its folder " + folder + " (" + std::strerror(errno) + ")";
    // Nobody, root included, may delete an immutable or append-only file (chattr +i, +a), nor a
    // file of an append-only folder; an immutable folder has failed the access check above.
    if (const unsigned flags = AttributeFlags(path); (flags & FS_IMMUTABLE_FL) != 0)
        return "the log is immutable (chattr +i): nobody may delete it while it carries that attribute";
    else if ((flags & FS_APPEND_FL) != 0)
        return "the log may only be appended to (chattr +a): nobody may delete it while it carries that attribute";
    if ((AttributeFlags(folder) & FS_APPEND_FL) != 0)
        return "its folder " + folder + " may only be added to (chattr +a): no file in it may be deleted";
    // In a sticky folder (such as /tmp) only the owner of the file or of the folder may delete it.
    struct stat dir;
    struct stat file;
    const uid_t me = ::geteuid();
    // The sticky-folder check is skipped for euid 0. It also passes when either stat fails.
    if (me != 0 && ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
        ::stat(path.c_str(), &file) == 0 && file.st_uid != me && dir.st_uid != me)
        return "its folder " + folder + " lets only the log's owner delete it";
    return {};
}

// Only these three kinds are accepted. For any other kind, KeepLinesOfLog returns an error instead
// of copying lines.
bool CanKeepLinesOfLogType(int logType)
{
    return logType == logimport::LogKindCode(shared::LogType::Standard) ||
           logType == logimport::LogKindCode(shared::LogType::StandardLf) ||
           logType == logimport::LogKindCode(shared::LogType::Quake3Arena);
}

namespace {

// A name for the kept lines beside the others of the program folder, never one already there.
shared::Descriptor NewKeptLinesFile(const fs::path& folder, const std::string& logPath, fs::path& file)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = "skipped-lines-" + fs::path(logPath).filename().string() + "-" + stamp;
    for (int n = 1;; ++n) {
        // The first name has no number, then -2, -3 and so on. O_EXCL never reuses an existing
        // file. After 1000 names the failed descriptor is returned, with errno set to EEXIST.
        file = folder / (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt");
        shared::Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd.get() >= 0 || errno != EEXIST || n >= 1000)
            return fd;
    }
}

} // namespace

// lines must be ascending, because lower_bound only moves forward. A repeated number is copied
// once. The descriptor is read with pread, so its file offset is left unchanged.
KeptLines KeepLinesOfLog(int fd, int logType, const std::vector<long long>& lines, const fs::path& folder,
                         const std::string& logPath)
{
    KeptLines kept;
    if (!CanKeepLinesOfLogType(logType)) {
        kept.Error = "the lines of this kind of log cannot be copied as its reader counted them";
        return kept;
    }
    if (lines.empty()) {
        kept.Error = "no line was asked for";
        return kept;
    }

    // The lines as the reader cut them, each with its line end (an LF right after a CR that ends
    // a standard log's line is part of it).
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    long long line = 0;
    std::int64_t lineStart = 0;
    auto next = lines.begin();
    const auto lineEnd = [&](std::int64_t end) {
        ++line;
        next = std::lower_bound(next, lines.end(), line);
        if (next != lines.end() && *next == line)
            ranges.emplace_back(lineStart, end);
        lineStart = end;
    };
    const auto onLine = [&](std::string_view, std::int64_t end) { lineEnd(end); };
    logimport::LogLineSplitter splitter = logimport::LogLineSplitter::OfLogFile(logType);
    std::vector<char> buffer(1 << 16);
    off_t offset = 0;
    // Reading stops once the highest asked line has been counted, so the rest of the log is not
    // read.
    while (line < lines.back()) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            kept.Error = std::string("the log could not be read again: ") + std::strerror(errno);
            return kept;
        }
        if (got == 0) {
            // At the end of the file, Finish gives a last line that has no line end its end.
            splitter.Finish(onLine, lineEnd);
            break;
        }
        offset += got;
        splitter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), onLine, lineEnd);
    }
    // If the log ended before the last asked line, no file is written.
    if (lines.back() > line) {
        kept.Error = "the log holds fewer lines than its reader counted";
        return kept;
    }
    std::string out;
    for (const auto& [from, to] : ranges) {
        const std::size_t at = out.size();
        // Each range is appended to out and read straight into place. A read of 0 bytes means the
        // file is now shorter than the ranges found above.
        out.resize(at + static_cast<std::size_t>(to - from));
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(to - from)) {
            const ssize_t n = ::pread(fd, out.data() + at + got, static_cast<std::size_t>(to - from) - got,
                                      static_cast<off_t>(from) + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                kept.Error = std::string("the log could not be read again: ") +
                             (n < 0 ? std::strerror(errno) : "it is shorter than it was");
                return kept;
            }
            got += static_cast<std::size_t>(n);
        }
    }

    fs::path file;
    shared::Descriptor written = NewKeptLinesFile(folder, logPath, file);
    if (written.get() < 0) {
        kept.Error = "the file " + file.string() + " could not be made: " + std::strerror(errno);
        return kept;
    }
    // The log may be deleted next: its skipped lines must be on the disk first.
    if (!shared::WriteAll(written.get(), out) || ::fsync(written.get()) != 0 || written.Close() != 0) {
        kept.Error = "the file " + file.string() + " could not be written: " + std::strerror(errno);
        // The descriptor is released before unlink, so a failed write leaves no partial file
        // behind.
        written.Reset();
        ::unlink(file.c_str());
        return kept;
    }
    kept.File = file;
    return kept;
}

} // namespace exporting
