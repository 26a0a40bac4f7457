#include "export/RunLogFile.h"

#include "logimport/LogKinds.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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
    state.ModifiedNs = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    return state;
}

std::string FolderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The file's attribute flags (FS_IOC_GETFLAGS); 0 where the file system keeps none.
unsigned AttributeFlags(const std::string& path)
{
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
    if (fd_.get() < 0 || ::fstat(fd_.get(), &s) != 0) {
        error_ = std::strerror(errno);
        fd_.Reset();
        return;
    }
    if (!S_ISREG(s.st_mode)) {
        error_ = S_ISDIR(s.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
        fd_.Reset();
        return;
    }
    state_ = StateOf(s);
}

namespace {

enum class LeaseAnswer { Free, Written, NotTaken };

// A read lease is refused (EAGAIN) while any descriptor has the file open for writing, and only
// then; readers do not stand in its way. NotTaken: the run may not take one (a file of another
// user) or the file system grants none; why then says which.
LeaseAnswer ReadLease(int fd, int& why)
{
    // Someone opening the file for writing while the lease is held breaks it, and the kernel
    // tells the holder by SIGIO, which would end the program: the signal is ignored meanwhile.
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before
    {
    };
    if (::sigaction(SIGIO, &ignore, &before) != 0) {
        why = errno;
        return LeaseAnswer::NotTaken;
    }
    const int taken = ::fcntl(fd, F_SETLEASE, F_RDLCK);
    why = errno;
    if (taken == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::sigaction(SIGIO, &before, nullptr);
    if (taken == 0)
        return LeaseAnswer::Free;
    return why == EAGAIN ? LeaseAnswer::Written : LeaseAnswer::NotTaken;
}

bool AllDigits(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The "flags:" field of a /proc/<pid>/fdinfo/<fd> file (octal); nullopt when it cannot be read.
std::optional<long> DescriptorFlags(const fs::path& fdinfo)
{
    std::ifstream in(fdinfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags:", 0) == 0) {
            try {
                return std::stol(line.substr(6), nullptr, 8);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// A /proc mounted with hidepid=2 (invisible) lists only the caller's own processes, unless the
// caller may trace every process.
bool ProcHidesProcesses(const fs::path& proc)
{
    if (::geteuid() == 0)
        return false;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // "id parent major:minor root mountpoint options... - type source superoptions"
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        if (mountPoint != proc.string())
            continue;
        const auto options = line.find(" - ");
        if (options == std::string::npos)
            continue;
        const std::string super = line.substr(options);
        return super.find("hidepid=2") != std::string::npos || super.find("hidepid=invisible") != std::string::npos;
    }
    return false;
}

// Every descriptor of every process under proc that names the file: a writer answers Yes; a
// process whose descriptors cannot be read leaves the question open, one that ended meanwhile
// does not.
WritersAnswer ScanProcesses(const struct stat& file, const fs::path& proc)
{
    if (ProcHidesProcesses(proc))
        return {OpenForWriting::CannotTell,
                "the system hides the processes of other users (" + proc.string() + " is mounted with hidepid)"};
    std::error_code ec;
    fs::directory_iterator processes(proc, ec);
    if (ec)
        return {OpenForWriting::CannotTell, "the processes in " + proc.string() + " cannot be listed: " + ec.message()};
    for (; processes != fs::directory_iterator(); processes.increment(ec)) {
        if (ec)
            return {OpenForWriting::CannotTell,
                    "the processes in " + proc.string() + " cannot be listed: " + ec.message()};
        const fs::path process = processes->path();
        if (!AllDigits(process.filename().string()))
            continue;
        std::error_code fdError;
        fs::directory_iterator fds(process / "fd", fdError);
        for (; !fdError && fds != fs::directory_iterator(); fds.increment(fdError)) {
            struct stat s;
            // A descriptor closed since it was listed holds nothing any more.
            if (::stat(fds->path().c_str(), &s) != 0 || s.st_dev != file.st_dev || s.st_ino != file.st_ino)
                continue;
            const std::optional<long> flags = DescriptorFlags(process / "fdinfo" / fds->path().filename());
            if (!flags) {
                std::error_code gone;
                if (!fs::exists(fds->path(), gone))
                    continue;
                return {OpenForWriting::CannotTell,
                        "the open files of process " + process.filename().string() + " cannot be read"};
            }
            if ((*flags & O_ACCMODE) != O_RDONLY)
                return {OpenForWriting::Yes, {}};
        }
        if (fdError) {
            std::error_code gone;
            if (!fs::exists(process, gone) && !gone)
                continue;
            return {OpenForWriting::CannotTell, "the open files of process " + process.filename().string() +
                                                    " cannot be read: " + fdError.message()};
        }
    }
    return {OpenForWriting::No, {}};
}

} // namespace

std::string NetworkFileSystemName(unsigned long type)
{
    switch (type) {
    case 0x6969: return "NFS";
    case 0x517B: return "SMB";
    case 0xFF534D42: return "CIFS";
    case 0xFE534D42: return "SMB2";
    case 0x00C36400: return "Ceph";
    case 0x5346414F: return "AFS";
    case 0x01021997: return "9P";
    case 0x65735546: return "FUSE";
    default: return {};
    }
}

WritersAnswer FileOpenForWriting(int fd, const WriterCheckWays& ways)
{
    struct stat file;
    if (::fstat(fd, &file) != 0)
        return {OpenForWriting::CannotTell, std::string("the log cannot be looked at: ") + std::strerror(errno)};
    // Leases and descriptors know only this machine's programs: a server on another machine may
    // write a log on a shared file system unseen.
    struct statfs volume;
    const std::string network =
        ::fstatfs(fd, &volume) == 0 ? NetworkFileSystemName(static_cast<unsigned long>(volume.f_type)) : std::string();
    const WritersAnswer unseen{OpenForWriting::CannotTell,
                               "the log is on a network file system (" + network +
                                   "), where the programs of other machines that may write it cannot be seen"};
    std::string noLease;
    if (ways.TryLease) {
        int why = 0;
        switch (ReadLease(fd, why)) {
        case LeaseAnswer::Free: return network.empty() ? WritersAnswer{OpenForWriting::No, {}} : unseen;
        case LeaseAnswer::Written: return {OpenForWriting::Yes, {}};
        case LeaseAnswer::NotTaken:
            noLease = why == EACCES || why == EPERM
                          ? "the log belongs to another user, so the run may not take a lease on it"
                          : std::string("no lease can be taken on the log (") + std::strerror(why) + ")";
            break;
        }
    }
    WritersAnswer scanned = ScanProcesses(file, ways.ProcFolder);
    if (scanned.Answer == OpenForWriting::No && !network.empty())
        return unseen;
    if (scanned.Answer == OpenForWriting::CannotTell && !noLease.empty())
        scanned.Why = noLease + ", and " + scanned.Why;
    return scanned;
}

std::string WhyStateChanged(const LogFileState& state, const LogFileState& now)
{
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
    if (::stat(path.c_str(), &s) != 0)
        return errno == ENOENT ? "it is gone" : std::string("it cannot be looked at: ") + std::strerror(errno);
    if (std::string why = WhyStateChanged(state, StateOf(s)); !why.empty())
        return why;
    const shared::Descriptor probe(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat probed;
    if (probe.get() < 0 || ::fstat(probe.get(), &probed) != 0 || StateOf(probed) != state)
        return "another file has taken its name (the log was rotated or replaced)";
    const WritersAnswer written = writers(probe.get());
    if (written.Answer == OpenForWriting::Yes)
        return "another program has it open for writing (a server still writing it?)";
    if (written.Answer == OpenForWriting::CannotTell)
        return "the run cannot tell whether a program still writes it: " + written.Why;
    return {};
}

std::string WhyLogCannotBeDeleted(const std::string& path)
{
    const std::string folder = FolderOf(path);
    struct statvfs volume;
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
    if (me != 0 && ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
        ::stat(path.c_str(), &file) == 0 && file.st_uid != me && dir.st_uid != me)
        return "its folder " + folder + " lets only the log's owner delete it";
    return {};
}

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
        file = folder / (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt");
        shared::Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd.get() >= 0 || errno != EEXIST || n >= 1000)
            return fd;
    }
}

} // namespace

KeptLines KeepLinesOfLog(int fd, int logType, const std::vector<long long>& lines, const fs::path& folder,
                         const std::string& logPath)
{
    KeptLines kept;
    if (!CanKeepLinesOfLogType(logType)) {
        kept.Error = "the lines of this kind of log cannot be copied as its reader counted them";
        return kept;
    }
    const bool endsAtLf = logType != logimport::LogKindCode(shared::LogType::Standard);

    if (lines.empty()) {
        kept.Error = "no line was asked for";
        return kept;
    }

    // The lines as the reader cut them: at LF, or at CR with an LF right after it part of the
    // same line end. Whether a line is wanted is decided once, as it starts.
    std::string out;
    long long line = 1;
    auto next = lines.begin();
    const auto wantedFrom = [&](long long n) {
        next = std::lower_bound(next, lines.end(), n);
        return next != lines.end() && *next == n;
    };
    bool wanted = wantedFrom(line);
    bool endedLineWanted = false;
    bool afterCr = false;
    std::vector<char> buffer(1 << 16);
    off_t offset = 0;
    while (line <= lines.back() || afterCr) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            kept.Error = std::string("the log could not be read again: ") + std::strerror(errno);
            return kept;
        }
        if (got == 0)
            break;
        offset += got;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (afterCr) {
                afterCr = false;
                // The LF of a CR LF line end belongs to the line that ended.
                if (c == '\n') {
                    if (endedLineWanted)
                        out += c;
                    continue;
                }
            }
            if (wanted)
                out += c;
            if (endsAtLf ? c == '\n' : c == '\r') {
                ++line;
                endedLineWanted = wanted;
                wanted = wantedFrom(line);
                afterCr = !endsAtLf;
            }
        }
    }
    if (lines.back() > line) {
        kept.Error = "the log holds fewer lines than its reader counted";
        return kept;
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
        written.Reset();
        ::unlink(file.c_str());
        return kept;
    }
    kept.File = file;
    return kept;
}

} // namespace exporting
