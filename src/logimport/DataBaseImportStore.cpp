#include "logimport/DataBaseImportStore.h"

#include "logimport/ConvertName.h"
#include "store/Collection.h"
#include "store/MapWriter.h"
#include "store/Registration.h"

namespace logimport {

ImportSettings ImportSettingsFromOptions(const store::Collection& collection, bool autoExecRunning)
{
    ImportSettings settings;
    settings.MinKillsPerMap = collection.KVOptions.MinKillsPerMap;
    settings.AutoExecRunning = autoExecRunning;
    settings.DataDir = collection.KVOptions.DataDir;
    settings.DeathDataFileName = collection.KVOptions.DeathDataFileName;
    return settings;
}

StoreOutcome DataBaseImportStore::GameNameToDataBase(store::Collection& collection, ImportState& state,
                                                     const std::string& name)
{
    StoreOutcome outcome = OutcomeOf(store::GameNameToDataBase(collection, name));
    if (outcome.Ok())
        state.ImportGameID = outcome.Id;
    return outcome;
}

StoreOutcome DataBaseImportStore::AddPlayerToPlayerDataBase(store::Collection& collection, const std::string& name)
{
    return OutcomeOf(store::AddPlayerToPlayerDataBase(collection, name));
}

StoreOutcome DataBaseImportStore::TransferMapToDataBase(store::Collection& collection, ImportState& state)
{
    return OutcomeOf(store::TransferMapToDataBase(collection, state, ConvertName));
}

} // namespace logimport
