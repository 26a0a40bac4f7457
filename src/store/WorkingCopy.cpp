#include "store/WorkingCopy.h"

#include "shared/Descriptor.h"
#include "shared/FileKind.h"
#include "shared/FileReplacing.h"
#include "shared/ProgramFolder.h"
#include "shared/SingleInstance.h"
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

fs::path RunRecordPath() { return shared::ProgramFolder() / shared::InstanceLockName; }

// The record's one line: "run <device> <inode>" of the run's working copy.
constexpr std::string_view RunRecordWord = "run ";

// Reads the device and inode the record names, and the record file's owner, without allocating:
// the signal handler calls it.
bool ReadRunRecord(const char* record, unsigned long long& device, unsigned long long& inode, uid_t& owner)
{
    const int fd = ::open(record, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat file
    {
    };
    const bool known = ::fstat(fd, &file) == 0;
    owner = file.st_uid;
    char text[64];
    const ssize_t length = known ? ::read(fd, text, sizeof text) : -1;
    ::close(fd);
    const auto wordLength = static_cast<ssize_t>(RunRecordWord.size());
    if (length <= wordLength || std::memcmp(text, RunRecordWord.data(), RunRecordWord.size()) != 0)
        return false;
    ssize_t at = wordLength;
    auto number = [&](unsigned long long& value) {
        value = 0;
        const ssize_t first = at;
        while (at < length && text[at] >= '0' && text[at] <= '9')
            value = value * 10 + static_cast<unsigned long long>(text[at++] - '0');
        return at > first;
    };
    if (!number(device) || at >= length || text[at++] != ' ')
        return false;
    return number(inode);
}

// The record counts only for a working copy of the record file's owner. Only that owner's
// programs write and forget the record (another user may read the file but not write it), so a
// record they could not forget, naming a file long gone, never makes another user's working copy
// that took the same inode pass for a run's.
bool RecordNames(const char* record, const char* workingCopy)
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    uid_t owner = 0;
    struct stat file
    {
    };
    return ReadRunRecord(record, device, inode, owner) && ::lstat(workingCopy, &file) == 0 && S_ISREG(file.st_mode) &&
           file.st_uid == owner && static_cast<unsigned long long>(file.st_dev) == device &&
           static_cast<unsigned long long>(file.st_ino) == inode;
}

// The same record kept in this program, for where the record file cannot be written (a lock file
// another user made): the program itself still knows its run's working copy when a signal ends
// it. Lock-free, so that the signal handler may read it.
std::atomic<bool> keptValid{false};
std::atomic<unsigned long long> keptDevice{0};
std::atomic<unsigned long long> keptInode{0};
static_assert(std::atomic<unsigned long long>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

bool KeptRecordNames(const char* workingCopy)
{
    struct stat file
    {
    };
    return keptValid.load() && ::lstat(workingCopy, &file) == 0 && S_ISREG(file.st_mode) &&
           static_cast<unsigned long long>(file.st_dev) == keptDevice.load() &&
           static_cast<unsigned long long>(file.st_ino) == keptInode.load();
}

void EmptyRecord(const char* record)
{
    const int fd = ::open(record, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::ftruncate(fd, 0);
        ::close(fd);
    }
}

// Removes the working copy at path unless another program holds it: a running program's work is
// never taken from it.
void RemoveUnlessHeld(const std::string& path, const WorkingCopyLock& own)
{
    if (path.empty())
        return;
    if (!own.Covers(path) && WorkingCopyLock::HeldByAnother(path))
        return;
    const bool runs = IsRunsWorkingCopy(path);
    std::error_code ec;
    fs::remove(path, ec);
    if (runs)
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
    if (!fs::exists(fs::symlink_status(workingCopy, ec)))
        return {};
    if (WorkingCopyLock::HeldByAnother(workingCopy))
        return {LeftoverWorkingCopy::Found::InUse, {}, {}};
    if (IsRunsWorkingCopy(workingCopy)) {
        fs::remove(workingCopy, ec);
        if (!ec) {
            ForgetRunsWorkingCopy();
            return {LeftoverWorkingCopy::Found::RunsCopy, {}, {}};
        }
    }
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
    return "The working copy " + copy.string() + " is in use by another Korvalo of this program folder (the file is " +
           shared::OwnerName(there.st_uid) +
           "'s): no database is opened, and that file is left as it is. Try again once that one has ended, or give "
           "each user a program folder of their own (KORVALO_HOME).";
}

void RecordRunsWorkingCopy(const fs::path& workingCopy)
{
    struct stat file
    {
    };
    keptValid = false;
    if (::stat(workingCopy.c_str(), &file) != 0)
        return;
    keptDevice = static_cast<unsigned long long>(file.st_dev);
    keptInode = static_cast<unsigned long long>(file.st_ino);
    keptValid = true;
    const std::string line =
        std::string(RunRecordWord) + std::to_string(file.st_dev) + " " + std::to_string(file.st_ino) + "\n";
    const shared::Descriptor fd(::open(RunRecordPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0 || ::ftruncate(fd.get(), 0) != 0)
        return;
    (void)!::write(fd.get(), line.data(), line.size());
}

namespace {

// Set from just before a run makes its working copy until its record is forgotten: the working
// copy there is this run's. No other Korvalo of the program folder runs meanwhile, and one made
// there before is removed first, or the making fails. Lock-free, so that the signal handler may
// read it.
std::atomic<bool> makingRunsCopy{false};
static_assert(std::atomic<bool>::is_always_lock_free);

bool MakesRunsCopy(const char* workingCopy)
{
    struct stat file
    {
    };
    return makingRunsCopy.load() && ::lstat(workingCopy, &file) == 0 && S_ISREG(file.st_mode);
}

} // namespace

void ExpectRunsWorkingCopy() { makingRunsCopy = true; }

void ForgetRunsWorkingCopy()
{
    keptValid = false;
    makingRunsCopy = false;
    EmptyRecord(RunRecordPath().c_str());
}

bool IsRunsWorkingCopy(const fs::path& workingCopy)
{
    return KeptRecordNames(workingCopy.c_str()) || RecordNames(RunRecordPath().c_str(), workingCopy.c_str());
}

namespace {

// What the handler needs, made before it is installed: it may neither allocate nor lock. A signal
// handler has no other way to its data than a variable of the file.
struct SignalPaths
{
    std::array<char, 4096> Record{};
    std::array<char, 4096> WorkingCopy{};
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

extern "C" void RemoveRunsCopyAndEnd(int signal)
{
    const int error = errno;
    // An empty record path: the paths did not fit, and nothing is known to be the run's by its
    // record.
    if (MakesRunsCopy(signalPaths.WorkingCopy.data()) ||
        (signalPaths.Record[0] != '\0' && (KeptRecordNames(signalPaths.WorkingCopy.data()) ||
                                           RecordNames(signalPaths.Record.data(), signalPaths.WorkingCopy.data())))) {
        ::unlink(signalPaths.WorkingCopy.data());
        ::unlink(signalPaths.Journal.data());
        EmptyRecord(signalPaths.Record.data());
    }
    RemoveMadeFileIfAsMade();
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

bool StillAsMade(const struct stat& now, const struct stat& made)
{
    return S_ISREG(now.st_mode) && now.st_dev == made.st_dev && now.st_ino == made.st_ino &&
           now.st_size == made.st_size && now.st_mtim.tv_sec == made.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == made.st_mtim.tv_nsec;
}

RunsWorkingCopyOnSignal::RunsWorkingCopyOnSignal()
{
    const std::string copy = WorkingCopyPath().string();
    if (!CopyPath(signalPaths.Record, RunRecordPath().string()) || !CopyPath(signalPaths.WorkingCopy, copy) ||
        !CopyPath(signalPaths.Journal, copy + "-journal"))
        signalPaths.Record[0] = '\0';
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
