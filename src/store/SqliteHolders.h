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

#include "shared/Descriptor.h"
#include "store/dao/Error.h"

#include <filesystem>
#include <string>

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

} // namespace store
