#pragma once
// One program at a time works on a collection file: a lock on the file itself, which every
// Korvalo takes whatever its program folder. The lock belongs to the file (its inode), so a save
// that puts a finished file in place of the old one takes the lock on the finished file before
// the rename, and the file is never free in between. The system drops the lock of a program that
// ends in any way.

#include "shared/Descriptor.h"
#include "store/dao/Error.h"

#include <filesystem>

namespace store {

class CollectionFileLock
{
public:
    CollectionFileLock() = default;

    bool Held() const { return fd_.get() >= 0; }
    // True when the lock is held on the file that file names now.
    bool Covers(const std::filesystem::path& file) const;
    void Release() { fd_.Reset(); }

    // Locks the existing file. Fails with dao::ErrorNumber::FileInUse when another program (or
    // another opening in this one) holds it, and with the system's reason when it cannot be
    // locked at all.
    static dao::Result<CollectionFileLock> Take(const std::filesystem::path& file);

private:
    explicit CollectionFileLock(int fd) : fd_(fd) {}
    shared::Descriptor fd_;
};

// The working copy belongs to the Korvalo that made it for as long as that one has it open, so a
// start that finds one can tell a running program's work from what a crash left behind. The lock
// is on one byte far past any the database engine locks, and belongs to its own open file rather
// than to the process: it holds against another opening in the same process too, and the engine
// closing its own descriptors of the file does not drop it.
class WorkingCopyLock
{
public:
    WorkingCopyLock() = default;

    bool Held() const { return fd_.get() >= 0; }
    // True when the lock is held on the file that file names now.
    bool Covers(const std::filesystem::path& file) const;
    void Release() { fd_.Reset(); }

    // Locks the working copy for this program. Fails with dao::ErrorNumber::FileInUse when another
    // holds it, and with the system's reason when it cannot be locked at all.
    static dao::Result<WorkingCopyLock> Take(const std::filesystem::path& file);
    // The same for a working copy open as file (for reading and writing): held from the moment
    // it is made.
    static dao::Result<WorkingCopyLock> Take(shared::Descriptor file, const std::filesystem::path& name);
    // True when a running program holds the working copy file names, or may: a file that is there
    // but cannot be opened to ask (another user's) counts as held.
    static bool HeldByAnother(const std::filesystem::path& file);

private:
    explicit WorkingCopyLock(int fd) : fd_(fd) {}
    shared::Descriptor fd_;
};

// "The database <file> is in use by another Korvalo ..."
std::string CollectionInUseMessage(const std::filesystem::path& file);

} // namespace store
