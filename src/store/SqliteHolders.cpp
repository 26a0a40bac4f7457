#include "store/SqliteHolders.h"

#include "store/dao/Database.h"

#include <cerrno>
#include <cstdio>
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

namespace {

// Whether file's header says it is in a rollback journal mode: its bytes 18 and 19 (the versions
// SQLite writes and reads it with) are 1; in WAL mode they are 2.
bool HeaderSaysRollback(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char header[20] = {};
    if (!in.read(header, sizeof header))
        return false;
    return header[18] == 1 && header[19] == 1;
}

// Gives from the name to, unless a file of that name is there: 0, else the system's reason (EEXIST
// when to is taken). Where the file system cannot rename without replacing, a second name is made
// and the first removed.
int RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

// Renames file's stray "-wal", and its "-shm" when there is one, to the first of
// "<name>.set-aside", "<name>.set-aside-2", ... that neither takes the place of a file: the two
// keep matching names. Returns their new names.
dao::Result<std::vector<std::filesystem::path>> SetAsideStrayLog(const std::filesystem::path& file)
{
    const std::filesystem::path wal(file.string() + "-wal");
    const std::filesystem::path shm(file.string() + "-shm");
    std::error_code ec;
    const bool withShm = std::filesystem::exists(std::filesystem::symlink_status(shm, ec));
    const std::string moveIt = "move that log away (with its -shm), then try again.";
    auto failed = [&](const std::string& what, int error, const std::string& toDo) {
        return tl::unexpected(dao::Error{dao::ErrorNumber::DiskError,
                                         NotOpened(file) +
                                             "a write-ahead log lies beside it that another program wrote for an "
                                             "older file of that name, and " +
                                             what + ": " + std::strerror(error) + ". The database is left as it is; " +
                                             toDo});
    };
    constexpr int Tries = 1000;
    for (int n = 1; n <= Tries; ++n) {
        const std::string mark = n == 1 ? ".set-aside" : ".set-aside-" + std::to_string(n);
        const std::filesystem::path walAside(wal.string() + mark);
        const std::filesystem::path shmAside(shm.string() + mark);
        if (withShm && std::filesystem::exists(std::filesystem::symlink_status(shmAside, ec)))
            continue;
        if (const int error = RenameWithoutReplacing(wal, walAside); error == EEXIST)
            continue;
        else if (error != 0)
            return failed(wal.string() + " could not be renamed to " + walAside.string(), error, moveIt);
        if (!withShm)
            return std::vector<std::filesystem::path>{walAside};
        // The log is out of the way: SQLite reads no -shm without it, and the next opening goes on.
        if (const int error = RenameWithoutReplacing(shm, shmAside); error != 0)
            return failed("it is set aside as " + walAside.string() + ", but " + shm.string() +
                              " could not be renamed to " + shmAside.string(),
                          error,
                          "try again, and it opens. " + shm.string() +
                              " belongs to the log set aside: have it moved beside it (as " + shmAside.string() +
                              ") by one who may.");
        return std::vector<std::filesystem::path>{walAside, shmAside};
    }
    return failed("no name " + wal.string() + ".set-aside-N up to " + std::to_string(Tries) + " is free", EEXIST,
                  moveIt);
}

} // namespace

bool HasStrayLogBeside(const std::filesystem::path& file)
{
    const std::filesystem::path wal(file.string() + "-wal");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(wal, ec) || std::filesystem::file_size(wal, ec) == 0 || ec)
        return false;
    return HeaderSaysRollback(file);
}

dao::Result<ChangesBeside> FinishChangesLeftBeside(const std::filesystem::path& file)
{
    std::vector<std::filesystem::path> pending = PendingChangesBeside(file);
    ChangesBeside done;
    if (pending.empty())
        return done;
    const std::string leftAlone = "Both are left as they are";
    auto underWay = [&] { return dao::Error{dao::ErrorNumber::FileInUse, ChangeBesideHeldMessage(file, pending)}; };
    // Let go before SQLite is asked: the lock would keep SQLite in this program from the file too.
    auto lock = LockAgainstSqlite(file);
    if (!lock)
        return tl::unexpected(lock.error().Number == dao::ErrorNumber::FileInUse ? underWay() : lock.error());
    if (!dao::HasCollectionHeader(file))
        return tl::unexpected(dao::Error{
            dao::ErrorNumber::UnrecognizedFormat,
            NotOpened(file) + "another program left an unfinished change beside it (" + Listed(pending) +
                "), and the file does not begin as a Korvalo collection, so Korvalo does not finish that change. " +
                leftAlone + "; open the file once with the program it belongs to."});
    // Under the lock no connection reads the file, so none plays the stray log in while it is moved.
    if (HasStrayLogBeside(file)) {
        auto aside = SetAsideStrayLog(file);
        if (!aside)
            return tl::unexpected(aside.error());
        done.SetAside = std::move(*aside);
        pending = PendingChangesBeside(file);
    }
    lock = shared::Descriptor();
    if (pending.empty())
        return done;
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
    done.Finished = std::move(pending);
    return done;
}

std::string ChangeBesideHeldMessage(const std::filesystem::path& file, const std::vector<std::filesystem::path>& beside)
{
    return NotOpened(file) +
           "another program has it open through SQLite, and a change of that program lies beside it (" +
           Listed(beside) +
           ") that is not in the file yet, so the file alone is not the whole collection. Both are left as they "
           "are; try again once that program has closed the database.";
}

std::string ChangeLeftBesideMessage(const std::filesystem::path& file, const std::vector<std::filesystem::path>& beside,
                                    bool strayLog)
{
    if (!strayLog)
        return "The database " + file.string() + " has a change beside it (" + Listed(beside) +
               ") that another program left there and that is not in the file yet. Korvalo puts nothing in its "
               "place, since the new file would take that change for its own and be damaged, and the other "
               "program's work would be lost: the file and that change are left as they are. The next opening of "
               "the database finishes that change first.";
    // The log lies beside the file SQLite writes, which may be the one a link named file leads to.
    std::filesystem::path wal(file.string() + "-wal");
    std::vector<std::filesystem::path> others;
    for (const auto& f : beside) {
        if (f.string().ends_with("-wal"))
            wal = f;
        else
            others.push_back(f);
    }
    return "The database " + file.string() + " has a write-ahead log beside it (" + wal.string() +
           ") that another program wrote for an older file of that name, which has been replaced since: the "
           "database is not in WAL mode, so that log is no change of it" +
           (others.empty() ? std::string() : ", and another program left a change beside it (" + Listed(others) + ")") +
           ". Korvalo puts nothing in its place, since SQLite would play that log into the new file and damage it: "
           "the file and what lies beside it are left as they are. The next opening of the database sets that log "
           "aside under a name of its own, never played in" +
           (others.empty() ? std::string() : ", and finishes the other change") +
           "; the database itself takes nothing of that log.";
}

std::string LeftChangesFinishedRemark(const std::filesystem::path& file,
                                      const std::vector<std::filesystem::path>& finished)
{
    return "Another program that ended without closing the database " + file.string() + " left its change beside it (" +
           Listed(finished) +
           "). Nobody had the database open, so SQLite has finished that change as it would at any opening: what "
           "the program had committed is kept, what it had left unfinished is rolled back.";
}

std::string StrayLogSetAsideRemark(const std::filesystem::path& file,
                                   const std::vector<std::filesystem::path>& setAside)
{
    std::string names = setAside.empty() ? std::string() : setAside.front().string();
    if (setAside.size() > 1)
        names += " (with its shared-memory file, now " + setAside[1].string() + ")";
    return "Beside the database " + file.string() +
           " lay a write-ahead log that another program wrote for an older file of that name, which has been "
           "replaced since. The database is not in WAL mode, so that log is no change of it, and SQLite would have "
           "played it in and damaged the database. It is set aside, never played in: it is now " +
           names + ". The database itself is as it was, with nothing of that log in it.";
}

} // namespace store
