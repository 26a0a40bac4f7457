#pragma once
// Whether a program still writes a log the run is to delete. On Linux a deleted file that a
// server holds open keeps taking its writes where no one can read them, so the run deletes only a
// log it can tell no process has open for writing.

#include <filesystem>
#include <functional>
#include <string>

namespace exporting {

// Whether a process (this one included) has the file open for writing; one that only reads it
// (tail -f) does not count.
enum class OpenForWriting { No, Yes, CannotTell };
struct WritersAnswer
{
    OpenForWriting Answer = OpenForWriting::CannotTell;
    // Why the run cannot tell, in words that go on after "cannot tell whether a program writes
    // it"; empty otherwise.
    std::string Why;
};

// How the question is asked. A read lease, refused only while a writer has the file open, can be
// taken by the file's owner (or a process with CAP_LEASE) on a file system with leases; failing
// that, the open descriptors of every process under ProcFolder are looked at, which answers "no
// writer" only when every process's descriptors could be read and the run lives in the machine's
// own PID namespace (ProcFolder/self/ns/pid names it), where it sees every process.
struct WriterCheckWays
{
    bool TryLease = true;
    std::filesystem::path ProcFolder = "/proc";
};

// fd: a read-only descriptor of the file. On a network file system only a writer found here
// answers: the programs of other machines are out of sight.
WritersAnswer FileOpenForWriting(int fd, const WriterCheckWays& ways = {});

// The name of a file system (a statfs f_type) that other machines may write to ("NFS", "CIFS",
// ...); empty for a local one.
std::string NetworkFileSystemName(unsigned long type);

// The writer check a run uses; a test stands another in to play a system that cannot tell.
using WriterCheck = std::function<WritersAnswer(int fd)>;
inline WritersAnswer SystemWriterCheck(int fd) { return FileOpenForWriting(fd); }

} // namespace exporting
