#pragma once
// The working copy: the file in the program folder that an open collection lives in until it is
// saved. A start finds out whether one left behind holds work; a copy of it can be made and
// opened without touching it; the program that made it removes it when it ends.

#include "store/Collection.h"
#include "store/CollectionLock.h"
#include "store/dao/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace store {

inline constexpr std::string_view WorkingCopyName = "~kvtemp.kvd";
// What a copy of the working copy is called when the working copy is opened (a number follows
// when the name is taken).
inline constexpr std::string_view WorkingCopyCopyName = "kvtemp copy";

// The program folder's working copy.
std::filesystem::path WorkingCopyPath();
// True when file is the program folder's working copy.
bool IsWorkingCopy(const std::filesystem::path& file);

// What a start found of a working copy that a program which did not end (a crash, a kill, windows
// ended with unsaved work) left in the program folder.
struct LeftoverWorkingCopy
{
    enum class Found {
        None,     // no working copy
        InUse,    // a running Korvalo holds it, or may (another user's that cannot be read): left alone
        RunsCopy, // a killed unattended run's: removed, as the next opening would
        Kept,     // renamed to Copy
        NotKept,  // it could not be renamed or copied (Reason); it is left where it is
        NotAFile, // a named pipe, a socket or a device stood there (Reason says which): removed
    };
    Found What = Found::None;
    std::filesystem::path Copy;
    std::string Reason;
};

// At a start, before the first opening makes a new working copy: a working copy that no running
// Korvalo holds gets the first free name of a copy ("kvtemp copy.kvd", "kvtemp copy 2.kvd", ...),
// so that the work in it is not replaced. One that an unattended run made holds nothing of its
// own and is removed, and so is what stands there that is no file and no folder: it holds no
// work, and a read of a named pipe would wait for good.
LeftoverWorkingCopy KeepLeftoverWorkingCopy();
// What the person is told of it: where it is kept, or why it could not be, or what stood in its
// place; "" when there is nothing to tell.
std::string LeftoverWorkingCopyMessage(const LeftoverWorkingCopy& found);

// A copy of the working copy beside it, under a name no file has yet. The open collection's own
// working copy is copied through its database, which holds changes not yet in the file.
dao::Result<std::filesystem::path> CopyOfWorkingCopy(const Collection& collection,
                                                     const std::filesystem::path& workingCopy);

// At quit: closes the database, lets its file go and deletes the working copy. A file in its
// place that another program holds stays.
void DeleteWorkingCopy(Collection& collection);

// Why the collection may not make the program folder's working copy anew: "" when there is none,
// when it is the collection's own, or when no running program holds it; else a message naming the
// file and its owner.
std::string WorkingCopyHeldElsewhere(const Collection& collection);

// A working copy that an unattended run makes is the run's: the run's import is in its logs, which
// a run that does not save keeps, so the copy holds no work of its own. The run removes it when it
// ends, and a start removes one that a killed run left, without a word. The copy says itself that
// it is a run's: it is made under a second name, the working copy's own followed by
// RunsWorkingCopySuffix, and given the working copy's name as a second link, so that both names
// are the one file (no second file's worth of room) from the moment it has either. It is locked
// (WorkingCopyLock) from the moment the second name is made, and both names go together. Nothing is
// written into a file another user may own (the program folder's lock file), and a window's copy,
// which never has the second name, is never taken for a run's.
inline constexpr std::string_view RunsWorkingCopySuffix = "-run";
std::filesystem::path RunsWorkingCopyName(const std::filesystem::path& workingCopy);

// Makes the working copy of source for an unattended run, locked for this program. Fails with the
// reason when the copy cannot be made; then neither name is left. On a file system without hard
// links the copy is given the working copy's name alone: this program still knows it for its
// own (the signals below remove it), but a start after a kill outright takes it for a window's.
dao::Result<WorkingCopyLock> MakeRunsWorkingCopy(const std::filesystem::path& source,
                                                 const std::filesystem::path& workingCopy);
// The working copy is no longer a run's (the run handed it to the windows, or removed it): the
// second name goes, unless another running program holds it.
void ForgetRunsWorkingCopy();
// True when the working copy at workingCopy is a run's: it has the run's second name, or this
// program made it for its run.
bool IsRunsWorkingCopy(const std::filesystem::path& workingCopy);

// While it lives, SIGTERM, SIGINT and SIGHUP remove the run's working copy (both its names, also
// while it is being made) before they end the program as they would have without it. One at a
// time.
//
// They also remove a file that the run makes where no file was and that holds nothing of its own
// (its new untitled collection): while it is being made, whatever file is there, and once
// MadeFileOnSignalIs names it (its lstat), only that file, unchanged. One such file at a time;
// forgotten when the run lets it be.
void RemoveMadeFileOnSignal(const std::filesystem::path& file);
void MadeFileOnSignalIs(const struct stat& made);
void ForgetMadeFileOnSignal();
// A temporary file of the run's own (the converted log of a client-log import) that SIGTERM, SIGINT
// and SIGHUP remove too, while the working copy's removal is in place: a regular file at that path,
// never what a link there points at. One at a time; forgotten when the import lets it be.
void RemoveTemporaryFileOnSignal(const std::filesystem::path& file);
void ForgetTemporaryFileOnSignal();
// True when now (a file's lstat) is the file whose lstat was made, unchanged since: the same inode,
// size and time of change.
bool StillAsMade(const struct stat& now, const struct stat& made);

class RunsWorkingCopyOnSignal
{
public:
    RunsWorkingCopyOnSignal();
    ~RunsWorkingCopyOnSignal();
    RunsWorkingCopyOnSignal(const RunsWorkingCopyOnSignal&) = delete;
    RunsWorkingCopyOnSignal& operator=(const RunsWorkingCopyOnSignal&) = delete;
};

} // namespace store
