#include "store/WorkingCopy.h"

#include "shared/Descriptor.h"
#include "shared/FileKind.h"
#include "shared/FileReplacing.h"
#include "shared/ProgramFolder.h"
#include "store/DataBaseFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace store {

using namespace dao;

namespace {

// The names a copy of the working copy takes beside it, in turn: "kvtemp copy.kvd", "kvtemp copy
// 2.kvd", ...
fs::path WorkingCopyCopy(const fs::path& folder, int n)
{
    return folder / (std::string(WorkingCopyCopyName) + (n == 1 ? "" : " " + std::to_string(n)) + ".kvd");
}

constexpr int WorkingCopyCopyNames = 1000;

Result<fs::path> NoNameLeft(const fs::path& folder)
{
    return Fail(ErrorNumber::DatabaseExists, "Every name for a copy of it in " + folder.string() + " is taken.");
}

// Copies file to copy, which must not exist yet: nothing is written over a file that came
// meanwhile.
Status CopyFileTo(const fs::path& file, const fs::path& copy)
{
    std::error_code ec;
    fs::copy_file(file, copy, fs::copy_options::none, ec);
    Status made =
        ec ? Fail(ErrorNumber::DiskError, "Could not copy " + file.string() + ": " + ec.message()) : SyncFile(copy);
    if (!made)
        fs::remove(copy, ec);
    return made;
}

// Places a copy under the first name of a copy no file has yet. place returns no status when the
// name was taken meanwhile, and the next name is tried.
template <typename Place>
Result<fs::path> AtFirstFreeCopyName(const fs::path& folder, Place place)
{
    for (int n = 1; n <= WorkingCopyCopyNames; ++n) {
        const fs::path copy = WorkingCopyCopy(folder, n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(copy, ec)))
            continue;
        const std::optional<Status> placed = place(copy);
        if (!placed)
            continue;
        if (!*placed)
            return tl::unexpected(placed->error());
        return copy;
    }
    return NoNameLeft(folder);
}

// Gives the working copy the first free name of a copy: renamed in one step where the file system
// can refuse to replace a file, else copied and then removed.
Result<fs::path> MoveWorkingCopyAside(const fs::path& workingCopy)
{
    const fs::path folder = workingCopy.parent_path();
    return AtFirstFreeCopyName(folder, [&](const fs::path& copy) -> std::optional<Status> {
        if (::renameat2(AT_FDCWD, workingCopy.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0) {
            shared::SyncFolder(folder);
            return Status{};
        }
        const int error = errno;
        if (error == EEXIST)
            return std::nullopt;
        if (error != EINVAL && error != ENOSYS)
            return Fail(ErrorNumber::DiskError, "Could not rename " + workingCopy.string() + " to " + copy.string() +
                                                    ": " + std::strerror(error));
        if (auto st = CopyFileTo(workingCopy, copy); !st)
            return st;
        std::error_code ec;
        fs::remove(workingCopy, ec);
        return Status{};
    });
}

// The run's working copy as this program made it, from the moment its first name is there: for
// the signal handler, and for a file system without hard links, where the copy has no second name.
// Lock-free, so that the signal handler may read it.
std::atomic<bool> ownValid{false};
std::atomic<unsigned long long> ownDevice{0};
std::atomic<unsigned long long> ownInode{0};
static_assert(std::atomic<unsigned long long>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// True when path is the run's working copy that this program made (either of its names).
bool IsOwnRunsCopy(const char* path)
{
    struct stat file
    {
    };
    return ownValid.load() && ::lstat(path, &file) == 0 && S_ISREG(file.st_mode) &&
           static_cast<unsigned long long>(file.st_dev) == ownDevice.load() &&
           static_cast<unsigned long long>(file.st_ino) == ownInode.load();
}

bool SameRegularFile(const fs::path& one, const fs::path& other)
{
    struct stat a
    {
    };
    struct stat b
    {
    };
    return ::lstat(one.c_str(), &a) == 0 && ::lstat(other.c_str(), &b) == 0 && S_ISREG(a.st_mode) &&
           S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies the contents of source into to, which is open for writing at its start, and gives it
// source's modes with the owner's reading and writing: the working copy is ours to change.
Status CopyInto(const fs::path& source, int to)
{
    const auto failed = [&](int error) {
        return Fail(ErrorNumber::DiskError, "Could not copy " + source.string() + ": " + std::strerror(error));
    };
    const shared::Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {
    };
    if (from.get() < 0 || ::fstat(from.get(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode)) {
        const std::string kind = shared::NonFileKind(source);
        return Fail(ErrorNumber::DiskError, "Could not copy " + source.string() + ": it is " +
                                                (kind.empty() ? std::string("no file") : kind) + ".");
    }
    bool inKernel = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t moved = 0;
        if (inKernel) {
            moved = ::copy_file_range(from.get(), nullptr, to, nullptr, std::size_t{1} << 30, 0);
            if (moved < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                inKernel = false;
                continue;
            }
        } else {
            buffer.resize(std::size_t{1} << 20);
            moved = shared::ReadSome(from.get(), buffer.data(), buffer.size());
            if (moved > 0 && !shared::WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(moved))))
                return failed(errno);
        }
        if (moved == 0)
            break;
        if (moved < 0 && errno != EINTR)
            return failed(errno);
    }
    if (::fchmod(to, (st.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0)
        return failed(errno);
    return {};
}

// Removes the working copy at path unless another program holds it: a running program's work is
// never taken from it.
void RemoveUnlessHeld(const std::string& path, const WorkingCopyLock& own)
{
    if (path.empty())
        return;
    if (!own.Covers(path) && WorkingCopyLock::HeldByAnother(path))
        return;
    std::error_code ec;
    fs::remove(path, ec);
    ForgetRunsWorkingCopy();
}

} // namespace

fs::path WorkingCopyPath() { return shared::ProgramFolder() / WorkingCopyName; }

bool IsWorkingCopy(const fs::path& file)
{
    std::error_code ec;
    return fs::equivalent(file, WorkingCopyPath(), ec) && !ec;
}

LeftoverWorkingCopy KeepLeftoverWorkingCopy()
{
    const fs::path workingCopy = WorkingCopyPath();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(workingCopy, ec))) {
        // A run killed while it made its copy left only the copy's second name.
        ForgetRunsWorkingCopy();
        return {};
    }
    struct stat there
    {
    };
    if (::lstat(workingCopy.c_str(), &there) == 0 &&
        (S_ISFIFO(there.st_mode) || S_ISSOCK(there.st_mode) || S_ISCHR(there.st_mode) || S_ISBLK(there.st_mode))) {
        const std::string kind = shared::NonFileKind(workingCopy);
        if (::unlink(workingCopy.c_str()) == 0)
            return {LeftoverWorkingCopy::Found::NotAFile, {}, kind};
    }
    if (WorkingCopyLock::HeldByAnother(workingCopy))
        return {LeftoverWorkingCopy::Found::InUse, {}, {}};
    if (IsRunsWorkingCopy(workingCopy)) {
        fs::remove(workingCopy, ec);
        if (!ec) {
            ForgetRunsWorkingCopy();
            return {LeftoverWorkingCopy::Found::RunsCopy, {}, {}};
        }
    }
    // A second name left beside a window's copy names another file: it goes.
    ForgetRunsWorkingCopy();
    auto moved = MoveWorkingCopyAside(workingCopy);
    if (!moved)
        return {LeftoverWorkingCopy::Found::NotKept, {}, moved.error().Description};
    return {LeftoverWorkingCopy::Found::Kept, *moved, {}};
}

std::string LeftoverWorkingCopyMessage(const LeftoverWorkingCopy& found)
{
    const std::string left =
        "The working copy " + WorkingCopyPath().string() +
        " was left by a Korvalo whose windows did not end as a quit does (a crash, a kill, a shutdown) and "
        "may hold work that was never saved. ";
    switch (found.What) {
    case LeftoverWorkingCopy::Found::Kept:
        return left + "It is kept as " + found.Copy.string() +
               ": open that file with File > Open to see the work, and save it under a name of your own to keep it.";
    case LeftoverWorkingCopy::Found::NotKept:
        return left + "It could not be kept under another name: " + found.Reason +
               " Copy it to another name before the next opening of a database replaces it.";
    case LeftoverWorkingCopy::Found::NotAFile:
        return "The working copy " + WorkingCopyPath().string() + " was " + found.Reason +
               ", no file: Korvalo read nothing from it and removed it.";
    case LeftoverWorkingCopy::Found::None:
    case LeftoverWorkingCopy::Found::InUse:
    case LeftoverWorkingCopy::Found::RunsCopy: break;
    }
    return {};
}

Result<fs::path> CopyOfWorkingCopy(const Collection& c, const fs::path& workingCopy)
{
    return AtFirstFreeCopyName(workingCopy.parent_path(), [&](const fs::path& copy) -> std::optional<Status> {
        return c.DB.IsOpen() && IsWorkingCopy(c.DB.Name()) ? c.DB.CopyTo(copy) : CopyFileTo(workingCopy, copy);
    });
}

void DeleteWorkingCopy(Collection& c)
{
    CloseDataBase(c);
    c.FileLock.Release();
    RemoveUnlessHeld(c.WorkingDataBase, c.WorkingCopyHold);
    c.WorkingCopyHold.Release();
}

std::string WorkingCopyHeldElsewhere(const Collection& c)
{
    const fs::path copy = WorkingCopyPath();
    struct stat there
    {
    };
    if (::lstat(copy.c_str(), &there) != 0 || c.WorkingCopyHold.Covers(copy) || !WorkingCopyLock::HeldByAnother(copy))
        return {};
    // A run's copy (it has the second name) that this user may not even open is one a killed run of
    // another user left: a running one would hold the program folder's lock, which this program
    // holds. It holds no work, and goes as any run's copy.
    if (IsRunsWorkingCopy(copy) && ::access(copy.c_str(), R_OK) != 0 && errno == EACCES)
        return {};
    return "The working copy " + copy.string() + " is in use by another Korvalo of this program folder (the file is " +
           shared::OwnerName(there.st_uid) +
           "'s): no database is opened, and that file is left as it is. Try again once that one has ended, or give "
           "each user a program folder of their own (KORVALO_HOME).";
}

fs::path RunsWorkingCopyName(const fs::path& workingCopy)
{
    return workingCopy.string() + std::string(RunsWorkingCopySuffix);
}

Result<WorkingCopyLock> MakeRunsWorkingCopy(const fs::path& source, const fs::path& workingCopy)
{
    const fs::path runsName = RunsWorkingCopyName(workingCopy);
    ForgetRunsWorkingCopy();
    // The copy is the run's from the moment it has a name: a signal between the making and the
    // note would leave it behind.
    sigset_t ending;
    sigset_t before;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    shared::Descriptor fd(::open(runsName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    const int openError = errno;
    struct stat made
    {
    };
    if (fd.get() >= 0 && ::fstat(fd.get(), &made) == 0) {
        ownDevice = static_cast<unsigned long long>(made.st_dev);
        ownInode = static_cast<unsigned long long>(made.st_ino);
        ownValid = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (fd.get() < 0)
        return Fail(ErrorNumber::DiskError,
                    "Could not copy " + source.string() + " to " + runsName.string() + ": " + std::strerror(openError));
    const auto undo = [&](const Error& e) -> Result<WorkingCopyLock> {
        ::unlink(runsName.c_str());
        ownValid = false;
        return tl::unexpected(e);
    };
    // Held from the start, so that no start takes it for a killed run's while it is being made.
    auto lock = WorkingCopyLock::Take(shared::Descriptor(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0)), runsName);
    if (auto copied = CopyInto(source, fd.get()); !copied)
        return undo(copied.error());
    if (::link(runsName.c_str(), workingCopy.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST)
            return undo(Error{ErrorNumber::DiskError, "Could not copy " + source.string() + ": " +
                                                          workingCopy.string() + " is there already."});
        // A file system without hard links: the copy takes the working copy's name alone.
        if (::renameat2(AT_FDCWD, runsName.c_str(), AT_FDCWD, workingCopy.c_str(), RENAME_NOREPLACE) != 0 &&
            ((errno != EINVAL && errno != ENOSYS) || ::rename(runsName.c_str(), workingCopy.c_str()) != 0))
            return undo(Error{ErrorNumber::DiskError, "Could not copy " + source.string() + " to " +
                                                          workingCopy.string() + ": " + std::strerror(errno)});
    }
    // Without the lock another start could not tell this program's working copy from a crash's;
    // the opening goes on all the same.
    return lock ? std::move(*lock) : WorkingCopyLock();
}

void ForgetRunsWorkingCopy()
{
    const fs::path runsName = RunsWorkingCopyName(WorkingCopyPath());
    // One that another running program holds is that one's copy in the making.
    if (IsOwnRunsCopy(runsName.c_str()) || !WorkingCopyLock::HeldByAnother(runsName))
        ::unlink(runsName.c_str());
    ownValid = false;
}

bool IsRunsWorkingCopy(const fs::path& workingCopy)
{
    return IsOwnRunsCopy(workingCopy.c_str()) || SameRegularFile(workingCopy, RunsWorkingCopyName(workingCopy));
}

namespace {

// What the handler needs, made before it is installed: it may neither allocate nor lock. A signal
// handler has no other way to its data than a variable of the file.
struct SignalPaths
{
    std::array<char, 4096> WorkingCopy{};
    std::array<char, 4096> RunsName{};
    std::array<char, 4096> Journal{};
};
SignalPaths signalPaths;
constexpr std::array<int, 3> EndingSignals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, EndingSignals.size()> before{};
std::array<bool, EndingSignals.size()> installed{};

bool CopyPath(std::array<char, 4096>& to, const std::string& path)
{
    if (path.size() >= to.size())
        return false;
    std::memcpy(to.data(), path.c_str(), path.size() + 1);
    return true;
}

// The file the run made that a signal removes too: its path and lstat are written before the flag
// is set, and read by the handler only once it is.
std::array<char, 4096> madeFile{};
struct stat madeFileStat
{
};
std::atomic<bool> madeFileSet{false};
std::atomic<bool> madeFileMade{false};

void RemoveMadeFileIfAsMade()
{
    struct stat now
    {
    };
    if (madeFileSet.load() && ::lstat(madeFile.data(), &now) == 0 &&
        (madeFileMade.load() ? StillAsMade(now, madeFileStat) : S_ISREG(now.st_mode)))
        ::unlink(madeFile.data());
}

// The run's temporary file a signal removes as well: its path is written before the flag is set.
std::array<char, 4096> temporaryFile{};
std::atomic<bool> temporaryFileSet{false};

void RemoveTemporaryFileIfRegular()
{
    struct stat now
    {
    };
    if (temporaryFileSet.load() && ::lstat(temporaryFile.data(), &now) == 0 && S_ISREG(now.st_mode))
        ::unlink(temporaryFile.data());
}

extern "C" void RemoveRunsCopyAndEnd(int signal)
{
    const int error = errno;
    // An empty path: the paths did not fit, and nothing is removed by them.
    if (signalPaths.WorkingCopy[0] != '\0') {
        if (IsOwnRunsCopy(signalPaths.WorkingCopy.data())) {
            ::unlink(signalPaths.WorkingCopy.data());
            ::unlink(signalPaths.Journal.data());
        }
        if (IsOwnRunsCopy(signalPaths.RunsName.data()))
            ::unlink(signalPaths.RunsName.data());
    }
    RemoveMadeFileIfAsMade();
    RemoveTemporaryFileIfRegular();
    errno = error;
    // The handler was reset to the default on entry: the signal ends the program once this returns.
    ::raise(signal);
}

} // namespace

void RemoveMadeFileOnSignal(const fs::path& file)
{
    madeFileSet = false;
    madeFileMade = false;
    if (CopyPath(madeFile, file.string()))
        madeFileSet = true;
}

void MadeFileOnSignalIs(const struct stat& made)
{
    madeFileMade = false;
    madeFileStat = made;
    madeFileMade = true;
}

void ForgetMadeFileOnSignal() { madeFileSet = false; }

void RemoveTemporaryFileOnSignal(const fs::path& file)
{
    temporaryFileSet = false;
    if (CopyPath(temporaryFile, file.string()))
        temporaryFileSet = true;
}

void ForgetTemporaryFileOnSignal() { temporaryFileSet = false; }

bool StillAsMade(const struct stat& now, const struct stat& made)
{
    return S_ISREG(now.st_mode) && now.st_dev == made.st_dev && now.st_ino == made.st_ino &&
           now.st_size == made.st_size && now.st_mtim.tv_sec == made.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == made.st_mtim.tv_nsec;
}

RunsWorkingCopyOnSignal::RunsWorkingCopyOnSignal()
{
    const std::string copy = WorkingCopyPath().string();
    if (!CopyPath(signalPaths.RunsName, RunsWorkingCopyName(copy).string()) ||
        !CopyPath(signalPaths.Journal, copy + "-journal") || !CopyPath(signalPaths.WorkingCopy, copy))
        signalPaths.WorkingCopy[0] = '\0';
    struct sigaction action
    {
    };
    action.sa_handler = &RemoveRunsCopyAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndingSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESETHAND;
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    for (std::size_t k = 0; k < EndingSignals.size(); ++k)
        installed[k] = ::sigaction(EndingSignals[k], nullptr, &before[k]) == 0 && before[k].sa_handler != SIG_IGN &&
                       ::sigaction(EndingSignals[k], &action, nullptr) == 0;
}

RunsWorkingCopyOnSignal::~RunsWorkingCopyOnSignal()
{
    ForgetMadeFileOnSignal();
    for (std::size_t k = 0; k < EndingSignals.size(); ++k) {
        if (installed[k])
            ::sigaction(EndingSignals[k], &before[k], nullptr);
    }
}

} // namespace store
