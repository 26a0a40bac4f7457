#include "logimport/DataBaseImportStore.h"

#include "logimport/ConvertName.h"
#include "store/Collection.h"
#include "store/MapWriter.h"
#include "store/Registration.h"

namespace logimport {

namespace {

StoreOutcome Outcome(const store::dao::Result<shared::Id>& result)
{
    if (!result)
        return {0, result.error().Description.empty() ? "database error " + std::to_string(result.error().Number)
                                                      : result.error().Description};
    return {*result, ""};
}

} // namespace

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
    StoreOutcome outcome = Outcome(store::GameNameToDataBase(collection, name));
    if (outcome.Ok())
        state.ImportGameID = outcome.Id;
    return outcome;
}

StoreOutcome DataBaseImportStore::AddPlayerToPlayerDataBase(store::Collection& collection, const std::string& name)
{
    return Outcome(store::AddPlayerToPlayerDataBase(collection, name));
}

StoreOutcome DataBaseImportStore::TransferMapToDataBase(store::Collection& collection, ImportState& state)
{
    return Outcome(store::TransferMapToDataBase(collection, state, ConvertName));
}

} // namespace logimport
