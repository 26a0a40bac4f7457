#pragma once
// Whole-file writes that never leave a half-written file in the target's place: the new bytes go
// to a file beside the target ("<target>.<pid>.tmp"), are flushed to the disk and then renamed over
// the target in one step. A failure leaves an older target as it was and removes the side file.
// One process writes one target at a time. The new file gets its mode through the side file's own
// descriptor before the rename, and nothing is done by its name afterwards: in a folder another
// account may write (root run in an account's program folder), whatever that account renames
// there meanwhile (a link to a file of root's) is never followed.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace shared {

struct FileResult
{
    bool Ok = true;
    std::string Reason; // why it failed, as the system words it; "" when Ok
    int Error = 0;      // the system's error number of the failure, when it had one

    explicit operator bool() const { return Ok; }
};

// Flushes a folder's entries (a rename or a new file in it) to the disk.
void SyncFolder(const std::filesystem::path& folder);

// Who may read the file put in place: whom the umask lets read a new file, or every user as well
// whatever the umask (the program folder's files, which another user's Korvalo there reads).
enum class FileReaders { AsUmaskGives, All };

// Fills an open side file: "" when it did, else why not (errno need not be set).
using FileFill = std::function<std::string(int fd)>;

// The one writer every whole-file replacement goes through, relative to a folder's descriptor:
// the side file is made in `folder` (never through a link or over anything standing under its
// name), filled, given its mode, flushed and renamed over `name` in the same folder, and the
// folder is flushed.
FileResult ReplaceFileAt(int folder, std::string_view name, const FileFill& fill,
                         FileReaders readers = FileReaders::AsUmaskGives);

FileResult WriteFileReplacing(const std::filesystem::path& target, std::string_view bytes,
                              FileReaders readers = FileReaders::AsUmaskGives);
// The same into `name` of the folder open as `folder`.
FileResult WriteFileReplacingAt(int folder, std::string_view name, std::string_view bytes,
                                FileReaders readers = FileReaders::AsUmaskGives);

// Copies the whole of source over target the same way. The source is read only when it is a
// regular file, and never through a link in its own place.
FileResult CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                             FileReaders readers = FileReaders::AsUmaskGives);
// The same into `name` of the folder open as `folder`.
FileResult CopyFileReplacingAt(int folder, std::string_view name, const std::filesystem::path& source,
                               FileReaders readers = FileReaders::AsUmaskGives);
// The same from a source the caller opened (from its start; sourceName only words a failure).
FileResult CopyFileReplacingAt(int folder, std::string_view name, int source, const std::filesystem::path& sourceName,
                               FileReaders readers = FileReaders::AsUmaskGives);

// The side file a write of target by this process works in: "<target>.<pid>.tmp".
std::string SideFileName(std::string_view target);

// Whether the number of a side file's name ("<target>.<pid>.tmp") tells a leftover nobody will
// finish: that of a process that has ended, or this process's own (its own side files are whole or
// gone by the time it looks, so one of its number is an earlier process's); never that of one still
// running (or one this user may not signal), nor what is no number.
bool LeftoverSideFile(std::string_view pidDigits);

// Removes from the folder open as `dir` the side files ("<name>.<pid>.tmp", a regular file or a
// link) of the names given that a killed process left, when LeftoverSideFile tells so.
void RemoveSideFilesLeft(int dir, const std::set<std::string>& names);

} // namespace shared
