#include "store/SqliteHolders.h"

#include "store/dao/Database.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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

namespace {

std::string Listed(const std::vector<std::filesystem::path>& files)
{
    std::string text;
    for (const auto& f : files)
        text += (text.empty() ? "" : ", ") + f.string();
    return text;
}

std::string NotOpened(const std::filesystem::path& file)
{
    return "The database " + file.string() + " is not opened: ";
}

} // namespace

std::vector<std::filesystem::path> PendingChangesBeside(const std::filesystem::path& file)
{
    std::vector<std::filesystem::path> pending;
    for (const char* suffix : {"-journal", "-wal"}) {
        const std::filesystem::path beside(file.string() + suffix);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(beside, ec) || std::filesystem::file_size(beside, ec) == 0 || ec)
            continue;
        if (std::string(suffix) == "-journal") {
            std::ifstream in(beside, std::ios::binary);
            char first = 0;
            // One that cannot be read is taken for pending: SQLite would not open the file either.
            if (in.read(&first, 1) && first == 0)
                continue;
        }
        pending.push_back(beside);
    }
    return pending;
}

dao::Result<std::vector<std::filesystem::path>> FinishChangesLeftBeside(const std::filesystem::path& file)
{
    const std::vector<std::filesystem::path> pending = PendingChangesBeside(file);
    if (pending.empty())
        return pending;
    const std::string leftAlone = "Both are left as they are";
    auto underWay = [&] { return dao::Error{dao::ErrorNumber::FileInUse, ChangeBesideHeldMessage(file, pending)}; };
    // Asked and let go again: the lock would keep SQLite in this program from the file too.
    if (auto held = LockAgainstSqlite(file); !held)
        return tl::unexpected(held.error().Number == dao::ErrorNumber::FileInUse ? underWay() : held.error());
    if (!dao::HasCollectionHeader(file))
        return tl::unexpected(dao::Error{
            dao::ErrorNumber::UnrecognizedFormat,
            NotOpened(file) + "another program left an unfinished change beside it (" + Listed(pending) +
                "), and the file does not begin as a Korvalo collection, so Korvalo does not finish that change. " +
                leftAlone + "; open the file once with the program it belongs to."});
    if (auto finished = dao::FinishLeftChanges(file); !finished) {
        // A connection that took the file in the meantime keeps it.
        if (auto held = LockAgainstSqlite(file); !held && held.error().Number == dao::ErrorNumber::FileInUse)
            return tl::unexpected(underWay());
        return tl::unexpected(dao::Error{
            finished.error().Number,
            NotOpened(file) + "another program that ended without closing it left a change beside it (" +
                Listed(pending) + "), and SQLite could not finish it: " + finished.error().Description +
                " The files are left as SQLite left them; open the database once with sqlite3 as a user who may "
                "write it and its folder, then try again."});
    }
    // A connection that opened the file in the meantime keeps its write-ahead log.
    if (const auto left = PendingChangesBeside(file); !left.empty()) {
        if (auto held = LockAgainstSqlite(file); !held && held.error().Number == dao::ErrorNumber::FileInUse)
            return tl::unexpected(underWay());
        return tl::unexpected(dao::Error{
            dao::ErrorNumber::CannotOpenFile,
            NotOpened(file) + "another program that ended without closing it left a change beside it (" + Listed(left) +
                "), and SQLite left it there after opening the database. " + leftAlone +
                "; open the database once with sqlite3 as a user who may write it and its folder, then try again."});
    }
    return pending;
}

std::string ChangeBesideHeldMessage(const std::filesystem::path& file, const std::vector<std::filesystem::path>& beside)
{
    return NotOpened(file) +
           "another program has it open through SQLite, and a change of that program lies beside it (" +
           Listed(beside) +
           ") that is not in the file yet, so the file alone is not the whole collection. Both are left as they "
           "are; try again once that program has closed the database.";
}

std::string ChangeLeftBesideMessage(const std::filesystem::path& file, const std::vector<std::filesystem::path>& beside)
{
    return "The database " + file.string() + " has a change beside it (" + Listed(beside) +
           ") that another program left there and that is not in the file yet. Korvalo puts nothing in its "
           "place, since the new file would take that change for its own and be damaged, and the other program's "
           "work would be lost: the file and that change are left as they are. The next opening of the database "
           "finishes that change first.";
}

std::string LeftChangesFinishedRemark(const std::filesystem::path& file,
                                      const std::vector<std::filesystem::path>& finished)
{
    return "Another program that ended without closing the database " + file.string() + " left its change beside it (" +
           Listed(finished) +
           "). Nobody had the database open, so SQLite has finished that change as it would at any opening: what "
           "the program had committed is kept, what it had left unfinished is rolled back.";
}

} // namespace store
