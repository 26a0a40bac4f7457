#pragma once
// What an unattended run asks the file system about a log it imports and may delete. A server
// keeps writing its log, or rotates it (a new file under the old name), while the run reads it:
// deleting by name would then lose what was written since, or a log nobody read. On Linux a
// deleted file the server still holds open keeps taking its writes where no one can read them,
// so the run deletes only a log that is still the file it read, unchanged, and that it can tell
// no process has open for writing.

#include "export/WriterCheck.h"
#include "shared/Descriptor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace exporting {

// A log file as the run found it when it opened it for the import.
struct LogFileState
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0; // modification time, nanoseconds since the epoch
    bool operator==(const LogFileState&) const = default;
};

// A log opened read-only by the run before its import, kept open for what the run reads of it
// afterwards (its skipped lines), whatever takes its name meanwhile.
class RunLogFile
{
public:
    explicit RunLogFile(const std::string& path);
    // Why the log cannot be read (the system's reason, or that it is a folder); empty when it can.
    const std::string& Error() const { return error_; }
    const LogFileState& State() const { return state_; }
    int Fd() const { return fd_.get(); }
    void Close() { fd_.Reset(); }

private:
    shared::Descriptor fd_;
    LogFileState state_;
    std::string error_;
};

// Why a log whose file is now in the state now is no longer what was read (state); empty when
// it is.
std::string WhyStateChanged(const LogFileState& state, const LogFileState& now);

// Why the log at path is no longer what was read (state), or is open for writing, or the run
// cannot tell whether it is; empty when it is unchanged and no process writes it.
std::string WhyLogChanged(const std::string& path, const LogFileState& state,
                          const WriterCheck& writers = SystemWriterCheck);

// Why this process could not delete the file at path (its folder is read-only or not ours to
// write, a sticky folder keeps another user's file, or the file or its folder is immutable or
// append-only); empty when it can.
std::string WhyLogCannotBeDeleted(const std::string& path);

// The lines of the log open at fd with these numbers (1-based, ascending, as its reader counted
// them by the line ends of logType), each whole with its line end, written into a new file of
// folder named after the log; the file's path, or why it was not written.
struct KeptLines
{
    std::filesystem::path File;
    std::string Error; // empty when written
};
KeptLines KeepLinesOfLog(int fd, int logType, const std::vector<long long>& lines, const std::filesystem::path& folder,
                         const std::string& logPath);

// The run can copy a log's lines as its reader counted them only for these kinds.
bool CanKeepLinesOfLogType(int logType);

} // namespace exporting
