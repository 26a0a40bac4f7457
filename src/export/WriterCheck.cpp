#include "export/WriterCheck.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace exporting {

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

// The machine's own PID namespace as /proc/self/ns/pid names it (the kernel's fixed inode of the
// initial namespace).
constexpr std::string_view InitialPidNamespace = "pid:[4026531836]";

// Why the processes under proc are not all that may hold the file; empty when they are. In any
// other PID namespace (a container's, or one of unshare) the processes of the host and of other
// containers are out of sight, and a server there writes a shared log unseen.
std::string WhyProcessesAreOutOfSight(const fs::path& proc)
{
    std::error_code ec;
    const fs::path link = proc / "self" / "ns" / "pid";
    const std::string pidNamespace = fs::read_symlink(link, ec).string();
    if (ec)
        return "the run cannot tell whether " + proc.string() + " shows every process of the machine (" +
               link.string() + ": " + ec.message() + ")";
    if (pidNamespace != InitialPidNamespace)
        return "the run sees only the processes of its own PID namespace, " + pidNamespace +
               " (a container?), not those of the host or of other containers";
    return {};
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
    if (std::string why = WhyProcessesAreOutOfSight(proc); !why.empty())
        return {OpenForWriting::CannotTell, std::move(why)};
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

} // namespace exporting
