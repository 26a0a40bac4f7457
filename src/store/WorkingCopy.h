#pragma once
// The working copy: the file in the program folder that an open collection lives in until it is
// saved. A start finds out whether one left behind holds work; a copy of it can be made and
// opened without touching it; the program that made it removes it when it ends.

#include "store/Collection.h"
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
    };
    Found What = Found::None;
    std::filesystem::path Copy;
    std::string Reason;
};

// At a start, before the first opening makes a new working copy: a working copy that no running
// Korvalo holds gets the first free name of a copy ("kvtemp copy.kvd", "kvtemp copy 2.kvd", ...),
// so that the work in it is not replaced. One that an unattended run made holds nothing of its
// own and is removed.
LeftoverWorkingCopy KeepLeftoverWorkingCopy();
// What the person is told of it: where it is kept, or why it could not be; "" when there is
// nothing to tell.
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

// The program folder's lock file records which working copy an unattended run made. A run's import
// is in its logs, which a run that does not save keeps, so the copy holds no work of its own: a
// run removes it when it ends, and a start removes one that a killed run left, without a word.
// Every opening forgets the record before it makes a copy; only a run's opening writes it.
void RecordRunsWorkingCopy(const std::filesystem::path& workingCopy);
void ForgetRunsWorkingCopy();
bool IsRunsWorkingCopy(const std::filesystem::path& workingCopy);
// A run's opening calls it just before it makes the working copy: until the record is forgotten,
// the signals below take the working copy there for this run's, also in the moment before the
// record names it.
void ExpectRunsWorkingCopy();

// While it lives, SIGTERM, SIGINT and SIGHUP remove the run's working copy (the one the record
// names, or the one this run is making) before they end the program as they would have without
// it. One at a time.
//
// They also remove a file that the run makes where no file was and that holds nothing of its own
// (its new untitled collection): while it is being made, whatever file is there, and once
// MadeFileOnSignalIs names it (its lstat), only that file, unchanged. One such file at a time;
// forgotten when the run lets it be.
void RemoveMadeFileOnSignal(const std::filesystem::path& file);
void MadeFileOnSignalIs(const struct stat& made);
void ForgetMadeFileOnSignal();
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
