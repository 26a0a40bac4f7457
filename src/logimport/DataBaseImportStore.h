#pragma once
// The import's writers on the open collection database.

#include "logimport/ImportContext.h"

namespace logimport {

// The settings of an import from the collection's options.
ImportSettings ImportSettingsFromOptions(const store::Collection& collection, bool autoExecRunning);

class DataBaseImportStore : public ImportStore
{
public:
    StoreOutcome GameNameToDataBase(store::Collection& collection, ImportState& state, const std::string& name) override;
    StoreOutcome AddPlayerToPlayerDataBase(store::Collection& collection, const std::string& name) override;
    StoreOutcome TransferMapToDataBase(store::Collection& collection, ImportState& state) override;
};

} // namespace logimport
