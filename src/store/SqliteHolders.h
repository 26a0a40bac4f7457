#pragma once
// Whether another program has a collection file open through SQLite, told by SQLite's own locks.
//
// A save puts a new file in the collection's place. A program that has the old one open goes on
// with the file it holds, but its journals go by name: in WAL mode its next change is written
// into "<file>-wal", which SQLite then plays into the new file, and the collection is spoilt for
// good. Such a program is seen by the locks SQLite keeps on the file (a reader's, a writer's, and
// those every connection in WAL mode holds for as long as it is open) and on "<file>-shm" (every
// connection in WAL mode has its open). A connection in the default journal mode that is not
// reading holds no lock and is not seen; its changes then go into the old file alone.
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

// Has SQLite finish what a program that ended without closing the collection file left beside it,
// as SQLite does at any opening while nobody holds the file: a committed change is kept, an
// unfinished one rolled back. Only where SQLite's locks show that no connection holds the file: a
// change under way of a program still running is its own. Returns what was finished (nothing when
// nothing was pending). Fails, leaving the files alone, with dao::ErrorNumber::FileInUse and
// ChangeBesideHeldMessage when a connection holds the file, with UnrecognizedFormat when the file
// is no collection (not Korvalo's to change); with SQLite's reason when it could not finish.
dao::Result<std::vector<std::filesystem::path>> FinishChangesLeftBeside(const std::filesystem::path& file);

// "The database <file> is not opened: another program has it open through SQLite, and a change of
// that program lies beside it ..."
std::string ChangeBesideHeldMessage(const std::filesystem::path& file,
                                    const std::vector<std::filesystem::path>& beside);

// "The database <file> has a change beside it that another program left ... : nothing is put in its
// place ..." What a save says of such a change: the new file would take it for its own.
std::string ChangeLeftBesideMessage(const std::filesystem::path& file,
                                    const std::vector<std::filesystem::path>& beside);

// "Another program that ended without closing the database <file> left ... : SQLite has finished it ..."
std::string LeftChangesFinishedRemark(const std::filesystem::path& file,
                                      const std::vector<std::filesystem::path>& finished);

} // namespace store
