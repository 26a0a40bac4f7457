#pragma once
// What a log import works on: the collection, the import state, the writers that store what
// the import finds, and the person watching.

#include "logimport/ImportState.h"
#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/dao/Error.h"

#include <string>
#include <vector>

namespace store {
struct Collection;
struct NewMap;
}

namespace logimport {

// What a store writer came to: the new id, or why it failed.
struct StoreOutcome
{
    shared::Id Id = 0;
    std::string Error; // empty = stored
    // Handed to a store that writes it in the background: reported when the store settles it.
    bool Pending = false;
    bool Ok() const { return Error.empty(); }
};

// A store writer's result as an outcome; a failure without a description names its number.
StoreOutcome OutcomeOf(const store::dao::Result<shared::Id>& result);

// The writers an import needs of the store. Each keeps the database and the in-memory
// collection in step, and a failure leaves both as they were. The database-backed
// implementation is DataBaseImportStore; tests and the benchmark may put their own in its place.
class ImportStore
{
public:
    virtual ~ImportStore() = default;
    // Adds a new game and makes it the game of the running import (state.ImportGameID).
    virtual StoreOutcome GameNameToDataBase(store::Collection& collection, ImportState& state,
                                            const std::string& name) = 0;
    // Adds a player (name already converted, UTF-8, cut to the name field) and returns its id.
    virtual StoreOutcome AddPlayerToPlayerDataBase(store::Collection& collection, const std::string& name) = 0;
    // Adds a weapon (UTF-8, cut to the name field) and returns its id. By default on the
    // collection's open database.
    virtual StoreOutcome AddWeaponToWeaponDataBase(store::Collection& collection, const std::string& name);
    // Stores a map whose frags carry collection ids already (the Quake III reader resolves its own
    // names); returns its MapID. Whole or not at all. By default on the collection's open database.
    virtual StoreOutcome StoreMap(store::Collection& collection, const store::NewMap& map,
                                  const std::vector<shared::FragRecord>& frags);
    // Stores the open map of the state (rows 0 .. TempFragCount - 1, its name, patch and
    // teams) under state.ImportGameID; returns its MapID. Stored or not, the per-map part of
    // the state is cleared afterwards.
    virtual StoreOutcome TransferMapToDataBase(store::Collection& collection, ImportState& state) = 0;

    // While on, TransferMapToDataBase may return with the map's rows still being written (an
    // outcome marked Pending); the store settles that map, reporting it to the state it was
    // given (RecordMapOutcome), before its next call and at SettleMaps. Off by default: the
    // standard-log reader turns it on for one log and settles before it returns, while a line
    // handler fed line by line finds every map stored when its call returns.
    virtual void WriteMapsInBackground(bool) {}
    virtual void SettleMaps() {}
};

// Settings of one import run (read from the collection's options by the caller).
struct ImportSettings
{
    // A map is stored only when it has more frag and capture rows than this.
    long long MinKillsPerMap = 1;
    // The most rows the open map may hold; a line that would add rows beyond is dropped and
    // counted (ImportState::OpenMapLinesDropped). 0: no bound (a log file bounds its own maps).
    shared::Index MaxOpenMapRows = 0;
    // Unattended run: no message boxes, a log without a header ends the run.
    bool AutoExecRunning = false;
    // Where "logout.tmp" and "StdLogTemp.tmp" go; empty = the program folder.
    std::string DataDir;
    // The death-message file (a bare name in the program folder) for client logs and demos:
    // the collection's option, or the unattended run's file in such a run.
    std::string DeathDataFileName;
    // The file a client log's messages name in place of the console text read: the demo it was
    // extracted from. Empty: the console log itself.
    std::string ClientLogShownAs;
};

// What one log's import came to.
struct LogImportResult
{
    // The log was recognised as its kind (for a standard log: its header line was found).
    bool HeaderFound = false;
    bool Aborted = false;
    // An unattended run met a log of the wrong kind, or a client log whose death-message file
    // could not be used: the run must end.
    bool EndProgram = false;
    shared::Index MapsStored = 0;
    // The maps the reader met in the log (a standard log's map lines, a Quake III log's InitGame
    // lines), stored or not.
    shared::Index MapsFound = 0;
    // What could not be stored although it was read (a map, a player, the game, a weapon): the
    // collection holds the log only in part.
    shared::Index StoreFailures = 0;
    shared::Index LinesRead = 0;
    // The line of FirstStoredLineFile (numbered as the warnings' lines) that gave the first map
    // the import stored its first frag row (a kill, a suicide, a death by the world, a capture):
    // the lines before it hold no row a second import could store twice, whatever maps without
    // frags and players' connects they hold. 0 when no map was stored. The file is the one the
    // reader read: for a log converted first, not the log.
    shared::Index FirstStoredLine = 0;
    // The line of that file that gave the same map its last row: the lines up to it hold that map
    // whole. 0 when no map was stored.
    shared::Index FirstStoredMapLastLine = 0;
    std::string FirstStoredLineFile;
    // The messages of the import, in order: what was shown (in an unattended run, what would
    // have been shown).
    std::vector<std::string> Messages;
    // What the import tells that needs nobody (map names the log lacked): shown as a message in
    // the windows, a line of an unattended run's report.
    std::vector<std::string> Notes;
    std::vector<LogLineWarning> Warnings;
    bool Ok() const { return HeaderFound && !Aborted && MapsStored > 0; }
    // The lines the reader could not use and left out.
    shared::Index SkippedLines() const
    {
        shared::Index skipped = 0;
        for (const LogLineWarning& warning : Warnings)
            skipped += warning.LineSkipped ? 1 : 0;
        return skipped;
    }
};

struct ImportContext
{
    store::Collection& Collection;
    ImportState& State;
    ImportStore& Store;
    shared::UserInterface& Ui;
    ImportSettings Settings;
};

} // namespace logimport
