#include "store/SqliteHolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace store {

namespace {

// SQLite's lock bytes on a database file (its unix file system layer): the pending byte, the
// reserved byte and the 510 shared bytes after them.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t LockBytes = 512;
// Its lock bytes in "-shm": the writer's, the checkpointer's, the recoverer's, the five readers'
// and the one every connection in WAL mode holds while it is open.
constexpr off_t ShmLockFirst = 120;
constexpr off_t ShmLockBytes = 9;

struct flock Range(short type, off_t start, off_t length)
{
    struct flock range
    {
    };
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}

// A file system without record locks, where SQLite cannot lock a file either.
bool NoLocksHere(int error) { return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP; }

dao::Error Held(const std::filesystem::path& file)
{
    return dao::Error{dao::ErrorNumber::FileInUse, HeldBySqliteMessage(file)};
}

dao::Error CannotAsk(const std::filesystem::path& file, int error)
{
    return dao::Error{dao::ErrorNumber::CannotOpenFile,
                      "Could not tell whether another program has " + file.string() + " open: " + std::strerror(error)};
}

// Whether a connection in WAL mode has the file's "-shm" open.
dao::Result<bool> ShmInUse(const std::filesystem::path& file)
{
    const std::filesystem::path shm(file.string() + "-shm");
    const shared::Descriptor fd(::open(shm.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    // One that cannot be opened (another user's) belongs to a connection whose locks on the
    // database file itself tell.
    if (fd.get() < 0)
        return false;
    struct flock range = Range(F_WRLCK, ShmLockFirst, ShmLockBytes);
    if (::fcntl(fd.get(), F_OFD_GETLK, &range) != 0) {
        if (NoLocksHere(errno))
            return false;
        return tl::unexpected(CannotAsk(file, errno));
    }
    return range.l_type != F_UNLCK;
}

} // namespace

dao::Result<shared::Descriptor> LockAgainstSqlite(const std::filesystem::path& file)
{
    shared::Descriptor fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    bool writable = true;
    if (fd.get() < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A file this user may not write can still be asked who holds it.
        writable = false;
        fd.Reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    }
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return shared::Descriptor();
        return tl::unexpected(CannotAsk(file, errno));
    }
    struct flock range = Range(F_WRLCK, PendingByte, LockBytes);
    if (::fcntl(fd.get(), writable ? F_OFD_SETLK : F_OFD_GETLK, &range) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES)
            return tl::unexpected(Held(file));
        if (!NoLocksHere(error))
            return tl::unexpected(CannotAsk(file, error));
        fd.Reset();
    } else if (!writable) {
        if (range.l_type != F_UNLCK)
            return tl::unexpected(Held(file));
        fd.Reset();
    }
    auto shm = ShmInUse(file);
    if (!shm)
        return tl::unexpected(shm.error());
    if (*shm)
        return tl::unexpected(Held(file));
    return dao::Result<shared::Descriptor>(std::move(fd));
}

std::string HeldBySqliteMessage(const std::filesystem::path& file)
{
    return "The database " + file.string() +
           " is open in another program (a database tool that reads or writes it through SQLite). Korvalo puts no "
           "saved file in its place while that program has it open, since that program would go on writing into "
           "it and spoil the saved file. It is left as it is; close it in that program and try again.";
}

} // namespace store
