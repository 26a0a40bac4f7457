#pragma once
// Whether another program has a collection file open through SQLite, told by SQLite's own locks.
//
// A save puts a new file in the collection's place. A program that has the old one open goes on
// with the file it holds, but its journals go by name: in WAL mode its next change is written
// into "<file>-wal", which SQLite would then play into the new file and spoil it for good. Such a
// program is seen by the locks SQLite keeps on the file (a reader's, a writer's, and those a
// connection in WAL mode holds once it has read the file) and on "<file>-shm" (which a connection
// in WAL mode opens at its first read). A connection that has read nothing yet holds no lock and
// is not seen, whatever its mode; nor is one in the default journal mode between its changes.
// SQLite refuses the next change of a connection in the default mode whose file was replaced
// ("attempt to write a readonly database"); one in WAL mode writes it into "<file>-wal" and leaves
// that log there when it closes. Since a saved file is never in WAL mode, such a log beside it is
// never its change: the next opening sets it aside (FinishChangesLeftBeside) rather than have
// SQLite play it in.
//
// The same locks tell when a change beside the file (a hot journal, a write-ahead log) is a
// killed program's, which SQLite finishes at the next opening, rather than the change under way
// of a program that still has the file open.

#include "shared/Descriptor.h"
#include "store/dao/Error.h"

#include <filesystem>
#include <string>
#include <vector>

namespace store {

// Takes on file the locks SQLite takes to write it, as SQLite itself does (process-independent
// record locks over its lock bytes), so that no connection can open or read the file while they
// are held: the caller keeps the descriptor for the time of the replacement. A file that is not
// there needs none (an empty descriptor). Fails with dao::ErrorNumber::FileInUse and
// HeldBySqliteMessage when another connection (of any program, this one too) holds a lock on it
// or has its "-shm" open; with the system's reason when the locks cannot be asked for.
dao::Result<shared::Descriptor> LockAgainstSqlite(const std::filesystem::path& file);

// "The database <file> is open in another program ..."
std::string HeldBySqliteMessage(const std::filesystem::path& file);

// What a connection left beside file for SQLite to finish before the file alone is the whole
// collection: a rollback journal whose header says a change is under way (its first byte is not
// zero, as SQLite tells a hot journal), a write-ahead log with anything in it. A journal that a
// program keeps between its changes (journal_mode=PERSIST zeroes its header, TRUNCATE empties it)
// holds nothing pending.
std::vector<std::filesystem::path> PendingChangesBeside(const std::filesystem::path& file);

// True when a write-ahead log with anything in it lies beside file while the file's header says it
// is in a rollback journal mode (its bytes 18 and 19 are 1). SQLite writes "<file>-wal" only for a
// file whose header says WAL mode (2), so such a log was written by name for another file: an
// older one of that name that a save has replaced since. SQLite would still play it into this one.
bool HasStrayLogBeside(const std::filesystem::path& file);

// What an opening did with what lay beside the collection file.
struct ChangesBeside
{
    // The journals and logs whose change SQLite finished: what was committed is kept, the rest
    // rolled back.
    std::vector<std::filesystem::path> Finished;
    // The names a stray write-ahead log (see HasStrayLogBeside) and its "-shm" have now.
    std::vector<std::filesystem::path> SetAside;
};

// Has SQLite finish what a program that ended without closing the collection file left beside it,
// as SQLite does at any opening while nobody holds the file: a committed change is kept, an
// unfinished one rolled back. Only where SQLite's locks show that no connection holds the file: a
// change under way of a program still running is its own. A stray write-ahead log is never played
// in: it is renamed, with its "-shm", to "<name>.set-aside" (or "<name>.set-aside-2", ...: nothing
// is overwritten) while SQLite's locks keep every connection from reading the file. Returns what
// was finished and what was set aside (nothing when nothing was pending). Fails, leaving the files
// alone, with dao::ErrorNumber::FileInUse and ChangeBesideHeldMessage when a connection holds the
// file, with UnrecognizedFormat when the file is no collection (not Korvalo's to change); with
// SQLite's or the system's reason when it could not finish or set aside.
dao::Result<ChangesBeside> FinishChangesLeftBeside(const std::filesystem::path& file);

// "The database <file> is not opened: another program has it open through SQLite, and a change of
// that program lies beside it ..."
std::string ChangeBesideHeldMessage(const std::filesystem::path& file,
                                    const std::vector<std::filesystem::path>& beside);

// "The database <file> has a change beside it that another program left ... : nothing is put in its
// place ..." What a save says of such a change: the new file would take it for its own. With
// strayLog, the "-wal" among them is a stray log (see HasStrayLogBeside), which the next opening
// sets aside rather than finishes.
std::string ChangeLeftBesideMessage(const std::filesystem::path& file, const std::vector<std::filesystem::path>& beside,
                                    bool strayLog = false);

// "Another program that ended without closing the database <file> left ... : SQLite has finished it ..."
std::string LeftChangesFinishedRemark(const std::filesystem::path& file,
                                      const std::vector<std::filesystem::path>& finished);

// "Beside the database <file> lay a write-ahead log that another program wrote for an older file of
// that name ... it is now <file>-wal.set-aside ..."
std::string StrayLogSetAsideRemark(const std::filesystem::path& file,
                                   const std::vector<std::filesystem::path>& setAside);

} // namespace store
