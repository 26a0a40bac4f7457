#pragma once
// The open database of a collection: the working copy, the user's file it came from, the
// table recordsets that stay open with it, and the collection's options.

#include "store/CollectionLock.h"
#include "store/FileState.h"
#include "store/KVOptions.h"
#include "store/dao/Database.h"
#include "store/dao/Recordset.h"

#include <optional>
#include <string>

namespace store {

struct DataBaseHandles
{
    dao::Database DB;             // the working copy while a collection is open
    std::string DataBaseFileName; // the user's file; "" while the collection has no file
    std::string WorkingDataBase;  // path of the working copy
    bool DataBaseChanged = false; // unsaved changes
    // Openings in progress: an opening that fails starts a new collection, which must not
    // start yet another one when it fails too.
    int OpeningDepth = 0;
    // The windows over the collection are closing because it goes (another opening, a new
    // collection, the end of the program): what their closing does for a collection that stays
    // (storing what is stored already, drawing it again) is not wanted then.
    bool Leaving = false;
    store::KVOptions KVOptions; // the program sets StartupKVOptions() when it starts
    // Held from the opening on, unless the collection is untitled; moves to the new file with
    // every save, and goes when the collection is closed.
    CollectionFileLock FileLock;
    // Held on the working copy from its making until it goes: a start that finds it held leaves
    // it to its program.
    WorkingCopyLock WorkingCopyHold;
    // The user's file as the working copy was taken from it, or as the last save left it; a save
    // under that name replaces the file only while it is still so. Nothing while the collection
    // has no file, or a save under a name chosen in Save As is under way.
    std::optional<CollectionFileState> FileAsTaken;
    // Maps whose frags the last load could not read: the file is damaged.
    int UnreadableFragTables = 0;

    // Open on the working copy between openings; RsMapFrags on one frag table at a time.
    dao::Recordset RsPlayers;
    dao::Recordset RsClans;
    dao::Recordset RsMaps;
    dao::Recordset RsGames;
    dao::Recordset RsWeapon;
    dao::Recordset RsTypeOfScore;
    dao::Recordset RsFormulars;
    dao::Recordset RsFElements;
    dao::Recordset RsMapFrags;
};

} // namespace store
