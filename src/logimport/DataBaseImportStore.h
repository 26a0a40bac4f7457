#pragma once
// The import's writers on the open collection database.

#include "logimport/ImportContext.h"

#include <memory>

namespace logimport {

// The settings of an import from the collection's options.
ImportSettings ImportSettingsFromOptions(const store::Collection& collection, bool autoExecRunning);

// With WriteMapsInBackground on, a map's frag rows are written by a thread of the store's own
// while the import reads on; every other call (and SettleMaps) first waits for that map and
// settles it, so the database is only ever used by one thread at a time, and the collection in
// memory is only changed by the caller's thread. The collection and the import state a map was
// handed over with must outlive its settling (at the latest, the store's destruction).
class DataBaseImportStore : public ImportStore
{
public:
    DataBaseImportStore();
    ~DataBaseImportStore() override;
    DataBaseImportStore(const DataBaseImportStore&) = delete;
    DataBaseImportStore& operator=(const DataBaseImportStore&) = delete;

    StoreOutcome GameNameToDataBase(store::Collection& collection, ImportState& state,
                                    const std::string& name) override;
    StoreOutcome AddPlayerToPlayerDataBase(store::Collection& collection, const std::string& name) override;
    StoreOutcome AddWeaponToWeaponDataBase(store::Collection& collection, const std::string& name) override;
    StoreOutcome StoreMap(store::Collection& collection, const store::NewMap& map,
                          const std::vector<shared::FragRecord>& frags) override;
    StoreOutcome TransferMapToDataBase(store::Collection& collection, ImportState& state) override;
    void WriteMapsInBackground(bool on) override;
    void SettleMaps() override;

private:
    class RowWriter;
    bool background_ = false;
    std::unique_ptr<RowWriter> writer_; // while maps are written in the background
};

} // namespace logimport
